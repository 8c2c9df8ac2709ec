// Texts attached to enumeration members, for enumerations of any layer: namespace-level ones that describe
// themselves with a free function, and ones nested in a class with a hidden friend.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

#include "foundation/EnumHelper.h"
#include "foundation/NetworkUtilities.h"

namespace Sample {

// The signed 16-bit base makes casts such as static_cast<Colour>(-1) well defined and keeps them
// negative. TWICE and ALIAS_OF_TWICE are both 3, so a lookup by value cannot tell which of the two
// was meant.
enum class Colour : std::int16_t { RED = 0, GREEN = 1, UNNAMED_TEXTLESS = 2, TWICE = 3, ALIAS_OF_TWICE = 3 };

// The order of the entries counts for shared values: a name lookup of 3 is expected to give
// "TWICE", the entry listed before its alias.
constexpr EnumHelper::Member<Colour> kColours[] = {
    {Colour::RED, "RED", "red"},
    {Colour::GREEN, "GREEN", "Green Light"},
    {Colour::UNNAMED_TEXTLESS, "UNNAMED_TEXTLESS", std::nullopt},
    {Colour::TWICE, "TWICE", "twice"},
    {Colour::ALIAS_OF_TWICE, "ALIAS_OF_TWICE", "alias"},
};
// The unnamed parameter carries no data. Its type lets argument-dependent lookup find this
// overload from the namespace of the enumeration, so the function has to stay in Sample beside
// Colour.
constexpr std::span<const EnumHelper::Member<Colour>> EnumMembers(Colour) {
    return kColours;
}

// Holds an enumeration whose member table is private. The nested type has Holder as its associated
// class, which is how the friend below is found.
class Holder {
public:
    enum Mode : std::uint8_t { OFF = 0, ON = 7 };

private:
    static constexpr EnumHelper::Member<Mode> kModes[] = {{OFF, "OFF", "Off"}, {ON, "ON", "On"}};
    // Defined inside the class, this friend is invisible to ordinary lookup and found through a
    // Mode argument alone. As a friend it may read the private kModes.
    friend constexpr std::span<const EnumHelper::Member<Mode>> EnumMembers(Mode) { return kModes; }
};

enum class Undescribed { A };

}  // namespace Sample

using Sample::Colour;

static_assert(EnumHelper::Described<Colour>);
static_assert(EnumHelper::Described<Sample::Holder::Mode>);
// EnumMembers(Colour) lies in the same namespace, but a scoped enumeration does not convert to
// another one, so that overload must not make Undescribed count as described.
static_assert(!EnumHelper::Described<Sample::Undescribed>);
static_assert(!EnumHelper::Described<int>);
// The texts are constants, usable where a constant is needed.
static_assert(EnumHelper::EnumText(Colour::GREEN) == std::string_view("Green Light"));

namespace {

struct TextCase {
    Colour value;
    std::optional<std::string_view> name;
    std::optional<std::string_view> text;  // none: ToEnumString throws
};

// Name and text are separate expectations because they fail separately: the value 3 has a name but
// no single text, while 4 and -1 have neither.
const TextCase kCases[] = {
    {Colour::RED, "RED", "red"},
    {Colour::GREEN, "GREEN", "Green Light"},
    // A member without a text.
    {Colour::UNNAMED_TEXTLESS, "UNNAMED_TEXTLESS", std::nullopt},
    // Two members of one value that both carry a text: not exactly one text.
    {Colour::TWICE, "TWICE", std::nullopt},
    // Values no member has.
    {static_cast<Colour>(4), std::nullopt, std::nullopt},
    {static_cast<Colour>(-1), std::nullopt, std::nullopt},
};

}  // namespace

TEST(EnumHelperTest, ToEnumStringGivesTheOneTextOrThrows) {
    for (const TextCase& c : kCases) {
        SCOPED_TRACE(static_cast<int>(c.value));
        EXPECT_EQ(EnumHelper::EnumName(c.value), c.name);
        EXPECT_EQ(EnumHelper::EnumText(c.value), c.text);
        if (c.text) {
            EXPECT_EQ(EnumHelper::ToEnumString(c.value), std::string(*c.text));
        } else {
            EXPECT_THROW(EnumHelper::ToEnumString(c.value), std::invalid_argument);
        }
    }
}

TEST(EnumHelperTest, ErrorNamesTheMemberOrTheNumber) {
    try {
        EnumHelper::ToEnumString(Colour::UNNAMED_TEXTLESS);
        // Reached when nothing was thrown; without it a silent return would pass the test.
        FAIL() << "no exception";
    } catch (const std::invalid_argument& e) {
        EXPECT_NE(std::string(e.what()).find("UNNAMED_TEXTLESS (2)"), std::string::npos) << e.what();
    }
    try {
        EnumHelper::ToEnumString(static_cast<Colour>(-1));
        FAIL() << "no exception";
    } catch (const std::invalid_argument& e) {
        EXPECT_NE(std::string(e.what()).find("-1"), std::string::npos) << e.what();
    }
}

TEST(EnumHelperTest, EnumerationNestedInAClassIsFoundThroughItsClass) {
    EXPECT_EQ(EnumHelper::ToEnumString(Sample::Holder::ON), "On");
    EXPECT_EQ(EnumHelper::ToEnumString(Sample::Holder::OFF), "Off");
    // 1 lies between OFF (0) and ON (7) but belongs to no member.
    EXPECT_THROW(EnumHelper::ToEnumString(static_cast<Sample::Holder::Mode>(1)), std::invalid_argument);
    ASSERT_EQ(EnumHelper::Members<Sample::Holder::Mode>().size(), 2u);
    EXPECT_EQ(EnumHelper::Members<Sample::Holder::Mode>()[1].name, "ON");
}

TEST(EnumHelperTest, LinksCarryAbsoluteWebAddresses) {
    using Urls = Tavrisk::NetworkUtilities::Urls;
    for (Urls link : {Urls::REGISTER_ACCOUNT, Urls::REQUEST_HELP}) {
        const std::string address = EnumHelper::ToEnumString(link);
        // The start position 0 lets rfind match at the very beginning and nowhere else, so this is
        // a prefix test.
        EXPECT_EQ(address.rfind("https://", 0), 0u) << address;
        EXPECT_EQ(address.find_first_of(" \"\n"), std::string::npos) << address;
    }
    EXPECT_NE(EnumHelper::ToEnumString(Urls::REGISTER_ACCOUNT), EnumHelper::ToEnumString(Urls::REQUEST_HELP));
    // Pins the numbers, so reordering the links fails here.
    EXPECT_EQ(static_cast<int>(Urls::REGISTER_ACCOUNT), 0);
    EXPECT_EQ(static_cast<int>(Urls::REQUEST_HELP), 1);
}
