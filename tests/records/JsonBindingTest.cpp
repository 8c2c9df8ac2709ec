/*
 * Sends JSON through the binding into records and back out, comparing the exact text written or
 * the member path that an error names. The records declared here supply member kinds, rules and
 * loops, and their macro lists fix keys and writing order. One table of rows covers the rules for
 * single members, and a single loop runs it. Later tests build values or object graphs by hand to
 * reach the depth limit, loops and comparison, then parse long texts cut into pieces and expect
 * the same outcome as for the whole text.
 */
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <sstream>

#include "service/records/GeneratedAccessToken.h"
#include "service/records/JsonBinding.h"
#include "service/records/Login.h"
#include "service/records/ProblemDetails.h"
#include "service/records/UserDto.h"
#include "tests/records/PinnedTimeZone.h"

namespace Tavrisk {

// Records of every member kind, and a record that can loop, for the rules that the service's own records do
// not all reach. (In Tavrisk itself, like every record, so that their comparison is found.)
struct BindingTestPart {
    std::optional<std::string> Name;
    std::int64_t Size = 0;
};
// Name is left out of the output while it is empty, whereas Size is written even when it is zero,
// so {"Size":3} comes back unchanged.
TAVRISK_JSON_RECORD(BindingTestPart, TAVRISK_JSON_MEMBER(Name), TAVRISK_JSON_MEMBER(Size))

struct BindingTestSample {
    // Has no rule of its own: it may be absent, and is then not written, but an explicit null is
    // refused.
    std::shared_ptr<BindingTestPart> Child;
    // Differs from Child by NullAllowed: null can be read, and an empty pointer is written as null
    // instead of being left out.
    std::shared_ptr<BindingTestPart> Info;
    // Required in both directions: a missing or null Id fails the reading, and an empty one fails
    // the writing.
    std::optional<std::string> Id;
    // Null in place of the list means no list, while a null inside the list stays as an element
    // and is written back as null.
    std::optional<std::vector<std::shared_ptr<BindingTestPart>>> Parts;
    std::optional<std::vector<std::optional<std::string>>> Names;
    float Ratio = 0;
    std::optional<std::int64_t> Big;
    std::int32_t Count = 0;
    TokenProvider Kind = TokenProvider::_0;
    DateTime When;
    // Shares its key with Upper except for letter case, which lets a row show that an exact match
    // goes before a case-blind one.
    std::optional<std::string> Lower;
    std::optional<std::string> Upper;
};
// Members are written in the order listed here, whatever their order in the input. SampleWritten
// spells out the same order, so a change here must be made there too.
TAVRISK_JSON_RECORD(BindingTestSample, TAVRISK_JSON_MEMBER(Child),
                    TAVRISK_JSON_MEMBER(Info, ::Tavrisk::JsonBinding::Rule::NullAllowed),
                    TAVRISK_JSON_MEMBER(Id, ::Tavrisk::JsonBinding::Rule::Required),
                    TAVRISK_JSON_MEMBER(Parts), TAVRISK_JSON_MEMBER(Names), TAVRISK_JSON_MEMBER(Ratio),
                    TAVRISK_JSON_MEMBER(Big), TAVRISK_JSON_MEMBER(Count), TAVRISK_JSON_MEMBER(Kind),
                    TAVRISK_JSON_MEMBER(When), TAVRISK_JSON_KEYED(Lower, "value"),
                    TAVRISK_JSON_KEYED(Upper, "Value"))

struct BindingTestNode {
    std::optional<std::string> Id;
    // Next and Children are two separate ways back to an earlier node, so a loop can run through a
    // plain member or through a list element.
    std::shared_ptr<BindingTestNode> Next;
    std::optional<std::vector<std::shared_ptr<BindingTestNode>>> Children;
};
TAVRISK_JSON_RECORD(BindingTestNode, TAVRISK_JSON_MEMBER(Id), TAVRISK_JSON_MEMBER(Next),
                    TAVRISK_JSON_MEMBER(Children))

}  // namespace Tavrisk

namespace JB = Tavrisk::JsonBinding;
using Tavrisk::JsonBindingException;

namespace {

// Reads into a shared_ptr, the form in which nested records are held, and writes from that
// pointer. The result shows which members were bound and which were left out.
template <class R>
std::string ReadThenWrite(const JB::Value& json) {
    return JB::Dump(JB::Write(JB::Read<std::shared_ptr<R>>(json)));
}

// Naming the record type here gives three functions with one signature, so rows for different
// records fit in one table.
const auto kToken = ReadThenWrite<Tavrisk::GeneratedAccessToken>;
const auto kUser = ReadThenWrite<Tavrisk::UserDto>;
const auto kSample = ReadThenWrite<Tavrisk::BindingTestSample>;

// What a UserDto writes although nothing was read into it; its empty optional members are absent.
// The braces are left to the rows, so that a row can put a member in front.
const std::string kUserDefaults =
    R"("EmailConfirmed":false,"MfaRequired":false,"MfaForced":false,"UserTypeId":0,"Authenticator":false,)"
    R"("PrimaryMfa":0)";

// What a BindingTestSample with Id "i" writes: `info` (an empty Info is written as null), then `after` the
// Id, among the members that are always written, and `tail` at the end.
std::string SampleWritten(const std::string& info = "null", const std::string& after = "", int count = 0,
                          int kind = 0, const std::string& tail = "") {
    // `after` has to end with a comma and `tail` has to begin with one. With kind 2 and the other
    // defaults the result is
    // {"Info":null,"Id":"i","Ratio":0.0,"Count":0,"Kind":2,"When":"0001-01-01T00:00:00"}. Big
    // would stand between Ratio and Count, where nothing can be inserted, so its row gives the
    // whole text.
    return R"({"Info":)" + info + R"(,"Id":"i",)" + after + R"("Ratio":0.0,"Count":)" +
           std::to_string(count) + R"(,"Kind":)" + std::to_string(kind) + R"(,"When":"0001-01-01T00:00:00")" +
           tail + "}";
}

struct BindingCase {
    const char* name;
    std::function<std::string(const JB::Value&)> readAndWrite;
    const char* input;
    // What the record read writes back; none when the reading must fail.
    std::optional<std::string> written;
    // For a failure: the path that the error names.
    const char* failurePath = "";
};

// Built at the first call and shared afterwards. In the row with both "Value" and "VALUE", the
// first matches Upper exactly; the second matches neither key exactly and goes to Lower, the
// earlier of the two that fit case-blind. The output is therefore "value":"L","Value":"U".
const std::vector<BindingCase>& BindingCases() {
    // Number rows sit right at the limits: 2147483648 is one more than an int32 holds, and
    // 9223372036854775808 one more than an int64. 1e39 exceeds the largest float, about 3.4e38. An
    // integer member goes by the way the number is written, so 5.0 and 1e2 are refused although
    // their values are whole.
    static const std::vector<BindingCase> cases = {
        // Absent, null and present members.
        {"absent value member stays zero", kToken, R"({"access_token":"a"})",
         R"({"access_token":"a","expires_in":0})"},
        {"present members", kToken, R"({"access_token":"a","expires_in":5,"refresh_token":"r"})",
         R"({"access_token":"a","expires_in":5,"refresh_token":"r"})"},
        {"null into a value member fails", kToken, R"({"expires_in":null})", std::nullopt, "expires_in"},
        {"null text is no text", kToken, R"({"access_token":null})", R"({"expires_in":0})"},
        {"null optional is no value", kUser, R"({"TrialEnd":null})", "{" + kUserDefaults + "}"},
        {"null into a bool fails", kUser, R"({"MfaRequired":null})", std::nullopt, "MfaRequired"},
        {"null nested record fails", kSample, R"({"Id":"i","Child":null})", std::nullopt, "Child"},
        {"absent nested record stays empty", kSample, R"({"Id":"i"})", SampleWritten()},
        {"null-allowed record reads and writes null", kSample, R"({"Id":"i","Info":null})", SampleWritten()},
        {"null-allowed record reads a record", kSample, R"({"Id":"i","Info":{"Size":1}})",
         SampleWritten(R"({"Size":1})")},
        {"null list is no list", kSample, R"({"Id":"i","Parts":null,"Names":null})", SampleWritten()},
        {"list of records keeps a null element", kSample, R"({"Id":"i","Parts":[{"Size":3},null]})",
         SampleWritten("null", R"("Parts":[{"Size":3},null],)")},
        {"null in a list of texts is no text", kSample, R"({"Id":"i","Names":["a",null]})",
         SampleWritten("null", R"("Names":["a",null],)")},
        // Keys.
        {"key in other letter case binds", kToken, R"({"EXPIRES_IN":7,"Access_Token":"a"})",
         R"({"access_token":"a","expires_in":7})"},
        {"key differing by more than case is skipped", kToken, R"({"expiresIn":7})", R"({"expires_in":0})"},
        {"lower-case key binds a member", kUser, R"({"firstname":"Ann"})",
         R"({"FirstName":"Ann",)" + kUserDefaults + "}"},
        {"exact key wins over a case-blind one", kSample, R"({"Id":"i","Value":"U","VALUE":"L"})",
         SampleWritten("null", "", 0, 0, R"(,"value":"L","Value":"U")")},
        {"unknown members are skipped", kToken, R"({"x":{"y":[1,2]},"expires_in":1})", R"({"expires_in":1})"},
        // Required members.
        {"required member missing fails", kSample, R"({"Count":1})", std::nullopt, ""},
        {"required member null fails", kSample, R"({"Id":null})", std::nullopt, "Id"},
        // Numbers: never truncated, never out of range, never from text.
        {"fraction into an integer fails", kToken, R"({"expires_in":5.5})", std::nullopt, "expires_in"},
        {"integral fraction into an integer fails", kToken, R"({"expires_in":5.0})", std::nullopt,
         "expires_in"},
        {"exponent into an integer fails", kToken, R"({"expires_in":1e2})", std::nullopt, "expires_in"},
        {"int32 beyond range fails", kToken, R"({"expires_in":2147483648})", std::nullopt, "expires_in"},
        {"int32 below range fails", kToken, R"({"expires_in":-2147483649})", std::nullopt, "expires_in"},
        {"int32 limit reads", kSample, R"({"Id":"i","Count":-2147483648})",
         SampleWritten("null", "", INT32_MIN)},
        {"int64 limit reads", kSample, R"({"Id":"i","Big":9223372036854775807})",
         R"({"Info":null,"Id":"i","Ratio":0.0,"Big":9223372036854775807,"Count":0,"Kind":0,"When":"0001-01-01T00:00:00"})"},
        {"int64 beyond range fails", kSample, R"({"Id":"i","Big":9223372036854775808})", std::nullopt, "Big"},
        {"float beyond range fails", kSample, R"({"Id":"i","Ratio":1e39})", std::nullopt, "Ratio"},
        {"text of digits into an integer fails", kToken, R"({"expires_in":"5"})", std::nullopt, "expires_in"},
        {"enumeration reads its number", kSample, R"({"Id":"i","Kind":2})", SampleWritten("null", "", 0, 2)},
        {"enumeration refuses text", kSample, R"({"Id":"i","Kind":"_2"})", std::nullopt, "Kind"},
        // Shapes and dates.
        {"number into a text fails", kToken, R"({"access_token":5})", std::nullopt, "access_token"},
        {"array into a record fails", kSample, R"({"Id":"i","Child":[]})", std::nullopt, "Child"},
        {"error path reaches into lists", kSample, R"({"Id":"i","Parts":[{},{"Size":"x"}]})", std::nullopt,
         "Parts[1].Size"},
        {"malformed date fails", kSample, R"({"Id":"i","When":"yesterday"})", std::nullopt, "When"},
        {"top-level array into a record fails", kToken, R"([])", std::nullopt, ""},
    };
    return cases;
}

}  // namespace

TEST(JsonBindingTest, ReadsByTheRulesOfEachMember) {
    for (const BindingCase& c : BindingCases()) {
        SCOPED_TRACE(c.name);
        // A row without a written text must fail. Reading that succeeds runs on to ADD_FAILURE, so
        // a missing exception is reported too.
        if (!c.written) {
            try {
                c.readAndWrite(JB::Parse(c.input));
                ADD_FAILURE() << "reading did not fail";
            } catch (const JsonBindingException& e) {
                // An empty path stands for the top-level value itself: a missing Id is reported
                // there, while a null Id is reported at "Id".
                EXPECT_EQ(e.Path(), c.failurePath) << e.what();
            }
            // There is no expected text to dereference for a failing row.
            continue;
        }
        EXPECT_EQ(c.readAndWrite(JB::Parse(c.input)), *c.written);
    }
}

TEST(JsonBindingTest, WritesTheLoginOfEachSignInStep) {
    Tavrisk::Login login;
    login.Email = "a@b.c";
    login.Password = "pw";
    // Token is left out while it has no value, but TokenProvider is written even at its default,
    // as a number.
    EXPECT_EQ(JB::Dump(JB::Write(login)), R"({"Email":"a@b.c","Password":"pw","TokenProvider":0})");
    login.Token = "123456";
    login.TokenProvider = Tavrisk::TokenProvider::_2;
    EXPECT_EQ(JB::Dump(JB::Write(login)),
              R"({"Email":"a@b.c","Password":"pw","Token":"123456","TokenProvider":2})");
    // An enumeration can also be the whole value, outside any record, and is still a plain number
    // in both directions.
    EXPECT_EQ(JB::Dump(JB::Write(Tavrisk::TokenProvider::_1)), "1");
    EXPECT_EQ(JB::Read<Tavrisk::TokenProvider>(JB::Parse("1")), Tavrisk::TokenProvider::_1);
}

TEST(JsonBindingTest, WritingRefusesAnEmptyRequiredMemberAndNonFiniteFloats) {
    Tavrisk::BindingTestSample sample;
    // Id is required and still empty, so writing is refused before any text exists.
    EXPECT_THROW(JB::Write(sample), JsonBindingException);
    // With Id filled in, the infinite Ratio is the one thing left to refuse, and the path below
    // confirms that it was the cause.
    sample.Id = "i";
    sample.Ratio = std::numeric_limits<float>::infinity();
    try {
        JB::Write(sample);
        ADD_FAILURE() << "writing did not fail";
    } catch (const JsonBindingException& e) {
        EXPECT_EQ(e.Path(), "Ratio");
    }
    sample.Ratio = 0.1f;
    // Widened to a double, 0.1f would print as 0.10000000149011612. The short text shows that the
    // float's own precision decides the digits, and the next check that these digits still give
    // back the same float.
    EXPECT_EQ(JB::Write(sample)["Ratio"].dump(), "0.1");
    EXPECT_EQ(JB::Read<Tavrisk::BindingTestSample>(JB::Write(sample)).Ratio, 0.1f);
}

TEST(JsonBindingTest, ProblemDetailsKeepsFurtherMembersAndWritesThemBack) {
    // The keys are in lower case while the declared ones begin with a capital, so type, title and
    // status bind case-blind. The other two match no member and are kept, traceId with its null.
    const auto details = JB::Read<std::shared_ptr<Tavrisk::ProblemDetails>>(JB::Parse(
        R"({"type":"t","title":"Bad","status":400,"errors":{"Code":["too short"]},"traceId":null})"));
    // Stops the test here on a null pointer, since every line below dereferences it.
    ASSERT_TRUE(details);
    EXPECT_EQ(details->Type, "t");
    EXPECT_EQ(details->Title, "Bad");
    EXPECT_EQ(details->Status, 400);
    EXPECT_FALSE(details->Detail);
    // Also guards the begin() below, which must not be dereferenced on an empty container.
    ASSERT_EQ(details->AdditionalProperties.size(), 2u);
    EXPECT_EQ(details->AdditionalProperties.begin()->first, "errors");
    // Declared members come first under their declared spelling, then the kept ones under the
    // spelling they were read with. Detail has no value and is left out.
    EXPECT_EQ(JB::Dump(JB::Write(details)),
              R"({"Type":"t","Title":"Bad","Status":400,"errors":{"Code":["too short"]},"traceId":null})");

    // With no declared key in the input, everything lands among the further members and the output
    // equals the input.
    const auto unknown = JB::Read<Tavrisk::ProblemDetails>(JB::Parse(R"({"a":1,"b":[true]})"));
    EXPECT_EQ(unknown.Type, std::nullopt);
    EXPECT_EQ(unknown.Status, std::nullopt);
    EXPECT_EQ(JB::Dump(JB::Write(unknown)), R"({"a":1,"b":[true]})");

    // A further member under a declared key would bind to that member when read back.
    Tavrisk::ProblemDetails clash;
    // Differs from the declared Title in letter case alone, which is enough because keys are
    // matched case-blind.
    clash.AdditionalProperties["TITLE"] = 1;
    EXPECT_THROW(JB::Write(clash), JsonBindingException);
}

namespace {

// Puts `inner` inside `depth` pairs of brackets: Nested(2, "[", "]") is [[]].
std::string Nested(int depth, const char* open, const char* close, const char* inner = "") {
    std::string text;
    for (int i = 0; i < depth; ++i) {
        text += open;
    }
    text += inner;
    for (int i = 0; i < depth; ++i) {
        text += close;
    }
    return text;
}

// A chain of `depth` BindingTestNode objects linked through Next.
JB::Value NodeChain(int depth) {
    // The innermost object already counts as one level, hence the loop from 1: NodeChain(3) is
    // {"Next":{"Next":{}}}.
    JB::Value json = JB::Value::object();
    for (int i = 1; i < depth; ++i) {
        JB::Value outer = JB::Value::object();
        // Builds from the inside out, and moves the chain so that it is not copied again at every
        // level.
        outer["Next"] = std::move(json);
        json = std::move(outer);
    }
    return json;
}

}  // namespace

TEST(JsonBindingTest, ReadingStopsPastSixtyFourLevels) {
    // The limit is inclusive: 64 open arrays are read, and the 65th is refused.
    EXPECT_NO_THROW(JB::Parse(Nested(64, "[", "]")));
    EXPECT_THROW(JB::Parse(Nested(65, "[", "]")), JsonBindingException);
    // Far past the limit the outcome must be the same exception, not a stack used up by nesting.
    EXPECT_THROW(JB::Parse(Nested(100000, "[", "]")), JsonBindingException);

    // The binding counts on its own for values built without Parse.
    EXPECT_NO_THROW(JB::Read<Tavrisk::BindingTestNode>(NodeChain(64)));
    try {
        JB::Read<Tavrisk::BindingTestNode>(NodeChain(65));
        ADD_FAILURE() << "reading did not fail";
    } catch (const JsonBindingException& e) {
        // The 65th object is reached over 64 links, so the path is one "Next" followed by 63 times
        // ".Next".
        std::string path = "Next";
        for (int i = 0; i < 63; ++i) {
            path += ".Next";
        }
        EXPECT_EQ(e.Path(), path);
    }
    // Further members that ProblemDetails keeps count as well: the object and 64 arrays make 65.
    const JB::Value deep = JB::Parse(R"({"x":)" + Nested(63, "[", "]") + "}");
    // One object and 63 arrays make exactly 64 levels, which is still accepted.
    EXPECT_NO_THROW(JB::Read<Tavrisk::ProblemDetails>(deep));
    JB::Value deeper = deep;
    // Wraps the value in a 64th array. This is done on the value because Parse would refuse a text
    // of that depth before the record was reached.
    deeper["x"] = JB::Value::array({deep["x"]});
    EXPECT_THROW(JB::Read<Tavrisk::ProblemDetails>(deeper), JsonBindingException);
}

TEST(JsonBindingTest, WritingAGraphThatLoopsFailsAndAnAcyclicOneWrites) {
    auto a = std::make_shared<Tavrisk::BindingTestNode>();
    auto b = std::make_shared<Tavrisk::BindingTestNode>();
    // The loop takes two steps, from a over Next to b, and from b over its list back to a.
    a->Next = b;
    b->Children = std::vector<std::shared_ptr<Tavrisk::BindingTestNode>>{a};
    try {
        JB::Write(a);
        ADD_FAILURE() << "writing did not fail";
    } catch (const JsonBindingException& e) {
        // Refused where the loop closes, not by running into the depth limit.
        EXPECT_NE(std::string(e.what()).find("loop"), std::string::npos) << e.what();
        // The path names the member that leads back to a record still being written: from a over
        // Next to b, then the first list element, which is a again.
        EXPECT_EQ(e.Path(), "Next.Children[0]");
    }
    b->Children.reset();  // break the cycle so that both are freed

    // The same record twice, not on its own path, is no loop.
    auto leaf = std::make_shared<Tavrisk::BindingTestNode>();
    leaf->Id = "leaf";
    // Both elements are one object. The first is finished when the second begins, so it is not on
    // the current path and is written out twice.
    a->Children = std::vector<std::shared_ptr<Tavrisk::BindingTestNode>>{leaf, leaf};
    EXPECT_EQ(JB::Dump(JB::Write(a)), R"({"Next":{},"Children":[{"Id":"leaf"},{"Id":"leaf"}]})");

    // A chain too deep to read back is not written either.
    auto head = std::make_shared<Tavrisk::BindingTestNode>();
    // Starts with one node and adds 64 around it, making 65.
    for (int i = 1; i < 65; ++i) {
        auto outer = std::make_shared<Tavrisk::BindingTestNode>();
        // The old head moves into the new node, which then becomes the head, so the chain grows at
        // the front.
        outer->Next = std::move(head);
        head = std::move(outer);
    }
    EXPECT_THROW(JB::Write(head), JsonBindingException);
    // Without its outermost node the chain has 64 levels, and writing accepts what reading would
    // accept.
    EXPECT_NO_THROW(JB::Write(head->Next));
}

TEST(JsonBindingTest, RecordsCompareByValueAndCyclesEnd) {
    Tavrisk::BindingTestSample a, b;
    a.Child = std::make_shared<Tavrisk::BindingTestPart>();
    b.Child = std::make_shared<Tavrisk::BindingTestPart>();
    // The two children are separate objects with equal contents, so comparison must look through
    // the pointers instead of comparing addresses.
    EXPECT_EQ(a, b);
    b.Child->Size = 1;
    EXPECT_NE(a, b);
    // An empty pointer on one side must count as a difference and must not be dereferenced.
    b.Child = nullptr;
    EXPECT_NE(a, b);

    auto x = std::make_shared<Tavrisk::BindingTestNode>();
    auto y = std::make_shared<Tavrisk::BindingTestNode>();
    // Each node is its own successor, so following Next never reaches an end. The comparison has
    // to stop when it meets the same pair again, and the two are equal if no difference was found
    // by then.
    x->Next = x;
    y->Next = y;
    EXPECT_EQ(*x, *y);
    y->Id = "y";
    EXPECT_NE(*x, *y);
    // A node that points to itself holds its own reference count above zero; clearing the link
    // lets it be freed.
    x->Next.reset();
    y->Next.reset();
}

TEST(JsonBindingTest, ParseTellsEmptyTextsAndRefusesBadOnes) {
    // Text with nothing in it, or nothing but white space after an optional byte order mark, reads
    // as null and is not an error.
    EXPECT_TRUE(JB::Parse("").is_null());
    EXPECT_TRUE(JB::Parse(" \r\n\t").is_null());
    EXPECT_TRUE(JB::Parse("\xEF\xBB\xBF ").is_null());
    // The stream overload must treat blank input and a leading byte order mark just as the string
    // overload does.
    std::istringstream empty("  \n");
    EXPECT_TRUE(JB::Parse(empty).is_null());
    std::istringstream body("\xEF\xBB\xBF{\"expires_in\":3}");
    EXPECT_EQ(JB::Read<Tavrisk::GeneratedAccessToken>(JB::Parse(body)).ExpiresIn, 3);

    // An object left open, text after a complete value, a literal cut short, and a UTF-8 lead byte
    // without its continuation byte.
    for (const char* bad : {"{", "{} x", "nul", "\"\xC3\x28\""}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(JB::Parse(bad), JsonBindingException);
    }
    // The empty value of a type that has one; a bool has none.
    EXPECT_EQ(JB::Read<std::shared_ptr<Tavrisk::UserDto>>(JB::Parse("null")), nullptr);
    // The blank text parses as null without complaint; the refusal comes from the binding, because
    // a bool cannot hold null.
    EXPECT_THROW(JB::Read<bool>(JB::Parse("")), JsonBindingException);
    EXPECT_EQ(JB::Read<std::optional<std::vector<std::string>>>(JB::Parse(R"(["a","b"])")),
              (std::vector<std::string>{"a", "b"}));
    // Text that is not UTF-8 is refused when written.
    EXPECT_THROW(JB::Dump(JB::Write(std::string("\xFF"))), JsonBindingException);
}

namespace {

// The last piece may be shorter: "abcde" in twos gives "ab", "cd" and "e". `size` must not be
// zero, or the loop would never advance.
std::deque<std::string> InPieces(const std::string& text, std::size_t size) {
    std::deque<std::string> pieces;
    for (std::size_t at = 0; at < text.size(); at += size) {
        pieces.push_back(text.substr(at, size));
    }
    return pieces;
}

// Runs through the alphabet again and again, so a piece that is lost, doubled or out of order
// normally changes the text, which a single repeated letter would show by length alone.
std::string Letters(std::size_t count) {
    std::string text;
    for (std::size_t i = 0; i < count; ++i) {
        text += static_cast<char>('a' + i % 26);
    }
    return text;
}

}  // namespace

// A text in pieces reads as the same text read whole, whatever the pieces' size: long texts (which are
// decoded beside the library's lexer) with every escape and UTF-8 form at piece borders, and the same
// refusals for what is not JSON.
TEST(JsonBindingTest, PiecesParseAsTheWholeText) {
    const std::string l = Letters(70000);
    // The special characters stand between two long runs of letters, away from both ends of the
    // text. Among them are surrogate pairs, an escaped zero, and raw UTF-8 at the edges of its
    // valid ranges, such as the characters just before and just after the surrogates.
    const std::string mixed = l + R"(\n\t\"\\\/\b\f\r\u00e9\u20AC\ud83d\ude00\u0000\uDBFF\uDFFF)" +
                              "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\xED\x9F\xBF\xEE\x80\x80\xE0\xA0\x80"
                              "\xF0\x90\x80\x80\xF4\x8F\xBF\xBF\x7F" +
                              l;
    // Places long texts as a member's value, as the whole document, as a key, and deep inside
    // lists. The third row repeats a long key, so the rule for repeated members is covered as
    // well. The last row has lengths one below, at and one above 65,536.
    const std::vector<std::string> good = {
        "{\"k\":\"" + l + "\"}",
        "\"" + mixed + "\"",
        "{\"" + l + "\":1,\"b\":\"" + mixed + "\",\"" + l + "\":\"" + l + "x\"}",
        "[{\"a\":[\"" + l + "\",\"s\",{\"b\":\"" + mixed + "\"}]},\"" + l + "\",1.5,true,null,\"\"]",
        "\xEF\xBB\xBF [\"" + Letters(65535) + "\",\"" + Letters(65536) + "\",\"" + Letters(65537) + "\"] ",
    };
    std::vector<std::string> bad;
    // Raw control characters, broken escapes, surrogates without their partner, and bytes that are
    // not valid UTF-8: overlong forms, encoded surrogates, values past the Unicode range and a
    // sequence cut short. All come after 70,000 letters, deep inside a long text.
    for (const char* fault : {"\x01", "\x1F", "\\x", "\\u12G4", "\\ud800x", "\\ud800\\u0041", "\\udc00",
                              "\xC0\x80", "\xC1\xBF", "\xE0\x80\x80", "\xED\xA0\x80", "\xF4\x90\x80\x80",
                              "\xF5\x80\x80\x80", "\xFF", "\x80", "\xE2\x82"}) {
        bad.push_back("{\"k\":\"" + l + fault + "\"}");
    }
    // Ends inside the text, with no closing quote, so the fault is the end of the input itself.
    bad.push_back("{\"k\":\"" + l);
    // Past a long text taken out, a refusal still comes, its column counting that text as "".
    const std::vector<std::string> badAfterALongText = {"\"" + l + "\" x", "{\"k\":\"" + l + "\" \"k\"}",
                                                        "[\"" + l + "\",\"\x01\"]"};
    // Size 1 splits every escape and every multi-byte character, and 7 shifts the borders through
    // them. 1 << 20 is larger than any row, so there the whole text is a single piece.
    for (const std::size_t size : {std::size_t{1}, std::size_t{7}, std::size_t{4096}, std::size_t{1} << 20}) {
        SCOPED_TRACE("pieces of " + std::to_string(size));
        for (std::size_t i = 0; i < good.size(); ++i) {
            SCOPED_TRACE("good row " + std::to_string(i));
            const JB::Value whole = JB::Parse(good[i]);
            EXPECT_EQ(JB::Parse(InPieces(good[i], size)), whole);
        }
        for (std::size_t i = 0; i < bad.size(); ++i) {
            SCOPED_TRACE("bad row " + std::to_string(i));
            std::string wholeError = "none";
            try {
                JB::Parse(bad[i]);
            } catch (const JsonBindingException& e) {
                wholeError = e.what();
            }
            // A row that parses whole would leave "none" here and have no error to compare with.
            ASSERT_NE(wholeError, "none");
            try {
                JB::Parse(InPieces(bad[i], size));
                ADD_FAILURE() << "read: " << wholeError;
            } catch (const JsonBindingException& e) {
                // The complete messages are compared, so any position they give must also count
                // from the start of the text and not from the start of a piece.
                EXPECT_TRUE(e.what() == wholeError) << e.what() << "\nreading it whole: " << wholeError;
            }
        }
        for (const std::string& text : badAfterALongText) {
            // Checks no more than the exception type, since the column in the message may differ
            // from that of the whole text.
            EXPECT_THROW(JB::Parse(InPieces(text, size)), JsonBindingException);
        }
    }
    // Pieces large enough to have their pages handed back as the reader passes them.
    const std::string large = "[\"" + Letters(700000) + "\",\"" + mixed + "\"]";
    // The 700,000 letters are longer than two pieces, so that one text begins in the first piece
    // and ends in the third.
    EXPECT_EQ(JB::Parse(InPieces(large, 300000)), JB::Parse(large));
    // What the long texts decode to, checked once against the text itself.
    const JB::Value read = JB::Parse(InPieces(good[1], 4096));
    // A reference into `read`, which must therefore stay alive and unchanged while `text` is used.
    const std::string& text = read.get_ref<const std::string&>();
    EXPECT_EQ(text.substr(0, l.size()), l);
    // 22 bytes: eight single characters, then 2, 3 and 4 bytes of UTF-8, the zero byte, and 4
    // more. The length is passed because the zero byte would otherwise end the literal.
    EXPECT_EQ(text.substr(l.size(), 22),
              std::string("\n\t\"\\/\b\f\r\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\0\xF4\x8F\xBF\xBF", 22));
}

// A repeated member keeps the place of the first and the value of the last; members keep their order.
TEST(JsonBindingTest, RepeatedMembersKeepTheFirstPlaceAndTheLastValue) {
    // The outer z stays in front with its later value 4, and the q inside the list shows that the
    // rule holds at inner levels too.
    EXPECT_EQ(JB::Dump(JB::Parse(R"({"z":1,"a":{"y":[1,{"q":2,"q":3}]},"z":4})")),
              R"({"z":4,"a":{"y":[1,{"q":3}]}})");
}

TEST(JsonBindingTest, TypeNamesAreNamespaceQualified) {
    // Pointers and optionals are left out of the name, since they say how a value is held; a
    // vector stays, with the name of its element inside.
    EXPECT_EQ(JB::TypeName<std::shared_ptr<Tavrisk::UserDto>>(), "Tavrisk::UserDto");
    EXPECT_EQ(JB::TypeName<std::optional<std::vector<std::shared_ptr<Tavrisk::BindingTestPart>>>>(),
              "std::vector<Tavrisk::BindingTestPart>");
    EXPECT_EQ(JB::TypeName<std::optional<std::string>>(), "std::string");
    EXPECT_EQ(JB::TypeName<Tavrisk::TokenProvider>(), "Tavrisk::TokenProvider");
    EXPECT_EQ(JB::TypeName<bool>(), "bool");
}

TEST(JsonBindingTest, DateTimeMembersKeepTheirKind) {
    PinnedTimeZone zone;
    // Supplies the required Id along with the date, because the reading would otherwise fail
    // before When could be checked.
    const auto read = [](const char* when) {
        return JB::Read<Tavrisk::BindingTestSample>(
                   JB::Parse(std::string(R"({"Id":"i","When":")") + when + "\"}"))
            .When;
    };
    EXPECT_EQ(read("2023-05-04T10:11:12Z").Kind(), Tavrisk::DateTimeKind::Utc);
    EXPECT_EQ(read("2023-05-04T10:11:12").Kind(), Tavrisk::DateTimeKind::Unspecified);
    // An offset of zero is not the same as Z: it is still an offset, so the time is turned into
    // local time, 12:11:12 in summer, and the kind is Local.
    const Tavrisk::DateTime local = read("2023-05-04T10:11:12+00:00");
    EXPECT_EQ(local.Kind(), Tavrisk::DateTimeKind::Local);
    EXPECT_EQ(local.ToIso8601(), "2023-05-04T12:11:12+02:00");
}
