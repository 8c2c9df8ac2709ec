#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "foundation/EmailValidator.h"

using Tavrisk::Tools::EmailValidator;

namespace {

struct EmailCase {
    std::string text;
    bool isEmpty;
    bool isValid;
};

const EmailCase kCases[] = {
    // Blank texts: nothing, ASCII white space, and Unicode white space (no-break space, ideographic space).
    {"", true, false},
    {"   ", true, false},
    {"\t\r\n", true, false},
    {"\u00A0\u3000", true, false},
    // Plain addresses, in any case.
    {"user@example.com", false, true},
    {"USER@EXAMPLE.COM", false, true},
    {"First.Last+tag@mail.department.example.co.uk", false, true},
    {"!#$%&'*+-/=?^_`{|}~@example.com", false, true},
    {"a`b@example.com", false, true},
    {"user@example.com.", false, true},  // optional final dot
    {"user@exa_mple.c0m", false, true},  // "_" inside a label; a digit inside the last one
    {"\"john  doe\"@example.org", false, true},
    {"\"a\\\"b\"@example.org", false, true},  // quoted pair
    // Characters from U+00A0 up count as letters (but not those beyond U+FFFF).
    {"j\u00FCrgen@b\u00FCcher.de", false, true},
    {"\u4F60\u597D@\u4F8B\u5B50.\u4E2D\u56FD", false, true},
    {"\U0001F600@example.com", false, false},
    // One line feed may end the text, nothing more.
    {"user@example.com\n", false, true},
    {"user@example.com\n\n", false, false},
    {"user@example.com\r\n", false, false},
    {"user@example.com\r", false, false},
    {"\nuser@example.com", false, false},
    // White space around an address is not trimmed.
    {" user@example.com", false, false},
    {"user@example.com ", false, false},
    // Not addresses.
    {"user@localhost", false, false},  // domain without a dot
    {"user", false, false},
    {"@example.com", false, false},
    {"user@", false, false},
    {"user@@example.com", false, false},
    {"a..b@example.com", false, false},
    {".user@example.com", false, false},
    {"user.@example.com", false, false},
    {"user@-example.com", false, false},
    {"user@example-.com", false, false},
    {"user@example.123", false, false},  // the last label starts with a letter
    {"user@example.com-", false, false},
    {"us er@example.com", false, false},
    {"user@exam ple.com", false, false},
    {"\"unclosed@example.com", false, false},
    {std::string("user\0@example.com", 17), false, false},
    // Text that is not UTF-8.
    {"\xC3@example.com", false, false},
    {"\xC0\xAA@example.com", false, false},      // overlong form
    {"\xED\xA0\x80@example.com", false, false},  // a surrogate
    {"\xFF", false, false},
};

}  // namespace

TEST(EmailValidatorTest, ChecksBlankAndValidTexts) {
    for (const EmailCase& c : kCases) {
        SCOPED_TRACE(testing::PrintToString(c.text));
        const EmailValidator::EmailCheck check = EmailValidator::CheckEmail(c.text);
        EXPECT_EQ(check.isEmpty, c.isEmpty);
        EXPECT_EQ(check.isValid, c.isValid);
        if (!c.isEmpty) {
            EXPECT_EQ(EmailValidator::EmailIsValid(c.text), c.isValid);
        }
    }
}

TEST(EmailValidatorTest, PatternIsTheOneOfTheAppWithItsTwoGraveAccents) {
    EXPECT_EQ(EmailValidator::ValidEmailRegex.size(), 905u);
    EXPECT_EQ(std::count(EmailValidator::ValidEmailRegex.begin(), EmailValidator::ValidEmailRegex.end(), '`'),
              2);
    EXPECT_EQ(EmailValidator::ValidEmailRegex.substr(0, 4), "^(((");
    EXPECT_EQ(EmailValidator::ValidEmailRegex.substr(EmailValidator::ValidEmailRegex.size() - 4), "\\.?$");
}

TEST(EmailValidatorTest, AddressOfTheLongestLegalLengthIsValid) {
    // 254 characters: a 64-character local part, two 63-character labels and a last label of 61.
    const std::string label(63, 'd');
    const std::string address = std::string(64, 'l') + "@" + label + "." + label + "." + std::string(61, 'c');
    ASSERT_EQ(address.size(), 254u);
    EXPECT_TRUE(EmailValidator::EmailIsValid(address));
}

// Texts of 100,000 characters, among them shapes that make the pattern backtrack without end: each check
// returns, none is an address, and nothing crashes or exhausts memory.
TEST(EmailValidatorTest, HundredThousandCharacterTextsEndAsNotValid) {
    constexpr std::size_t kLength = 100'000;
    const auto repeat = [&](std::string head, const std::string& unit, const std::string& tail) {
        while (head.size() + unit.size() + tail.size() <= kLength) {
            head += unit;
        }
        head.append(kLength - head.size() - tail.size(), unit[0]);
        return head + tail;
    };
    const std::vector<std::string> texts = {
        repeat("", "a", "@example.com"),        // one enormous local part
        repeat("", "a.", "@example.com"),       // many dot-separated runs
        repeat("a@", "a.", "com"),              // many domain labels
        repeat("a@", "a.", "-"),                // labels, then a character no label may end with
        repeat("a@", "a-", "!"),                // one endless label, then a wrong character
        repeat("\"", " \t", "\"@example.com"),  // an endless quoted string
        repeat("", "@", ""),
    };
    for (const std::string& text : texts) {
        SCOPED_TRACE(text.substr(0, 16));
        ASSERT_EQ(text.size(), kLength);
        const EmailValidator::EmailCheck check = EmailValidator::CheckEmail(text);
        EXPECT_FALSE(check.isEmpty);
        EXPECT_FALSE(check.isValid);
    }
    // A short address after the long texts is checked as before.
    EXPECT_TRUE(EmailValidator::EmailIsValid("user@example.com"));
}

TEST(EmailValidatorTest, ChecksFromSeveralThreadsAtOnceAgree) {
    std::vector<std::thread> threads;
    std::vector<int> valid(4, 0);
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&valid, t] {
            for (int i = 0; i < 50; ++i) {
                valid[t] += EmailValidator::EmailIsValid("user" + std::to_string(i) + "@example.com") ? 1 : 0;
                valid[t] -= EmailValidator::EmailIsValid("user" + std::to_string(i) + "@localhost") ? 1 : 0;
            }
        });
    }
    for (std::thread& t : threads) {
        t.join();
    }
    EXPECT_EQ(valid, std::vector<int>(4, 50));
}
