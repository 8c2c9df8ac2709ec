// EmailValidator: the local check of an e-mail address on the sign-in and forgot-password screens.
//
// The address must match `ValidEmailRegex` as a whole, ignoring case: a local part of dot-separated runs of
// letters, digits, the characters ! # $ % & ' * + - / = ? ^ _ ` { | } ~ and the characters U+00A0 to U+D7FF,
// U+F900 to U+FDCF and U+FDF0 to U+FFEF, or a quoted string; "@"; one or more domain labels each followed by
// "."; a last label; an optional final "." (and the final "$" lets one line feed end the text). Texts are
// UTF-8; a text that is not valid UTF-8 is not an address. The pattern is compiled once, on first use, and
// each match runs under a limit of work and memory: reaching the limit means "not valid", so that no input,
// however long or ill-formed, can hang or exhaust the app. Any thread.
#pragma once

#include <string_view>

namespace Tavrisk::Tools {

class EmailValidator {
public:
    // The pattern as the regular-expression engine reads it: "\d" is a decimal digit 0-9, "\xHH" and "\uHHHH"
    // are the code points of those hexadecimal numbers.
    static constexpr std::string_view ValidEmailRegex =
        R"re(^((([a-z]|\d|[!#\$%&'\*\+\-\/=\?\^_`{\|}~]|[\u00A0-\uD7FF\uF900-\uFDCF\uFDF0-\uFFEF])re"
        R"re()+(\.([a-z]|\d|[!#\$%&'\*\+\-\/=\?\^_`{\|}~]|[\u00A0-\uD7FF\uF900-\uFDCF\uFDF0-\uFFEF])re"
        R"re()+)*)|((\x22)((((\x20|\x09)*(\x0d\x0a))?(\x20|\x09)+)?(([\x01-\x08\x0b\x0c\x0e-\x1f\x7f])re"
        R"re(|\x21|[\x23-\x5b]|[\x5d-\x7e]|[\u00A0-\uD7FF\uF900-\uFDCF\uFDF0-\uFFEF])|)re"
        R"re((\\([\x01-\x09\x0b\x0c\x0d-\x7f]|[\u00A0-\uD7FF\uF900-\uFDCF\uFDF0-\uFFEF]))))*(((\x20|)re"
        R"re(\x09)*(\x0d\x0a))?(\x20|\x09)+)?(\x22)))@((([a-z]|\d|)re"
        R"re([\u00A0-\uD7FF\uF900-\uFDCF\uFDF0-\uFFEF])|(([a-z]|\d|)re"
        R"re([\u00A0-\uD7FF\uF900-\uFDCF\uFDF0-\uFFEF])([a-z]|\d|-|\.|_|~|)re"
        R"re([\u00A0-\uD7FF\uF900-\uFDCF\uFDF0-\uFFEF])*([a-z]|\d|)re"
        R"re([\u00A0-\uD7FF\uF900-\uFDCF\uFDF0-\uFFEF])))\.)+(([a-z]|)re"
        R"re([\u00A0-\uD7FF\uF900-\uFDCF\uFDF0-\uFFEF])|(([a-z]|)re"
        R"re([\u00A0-\uD7FF\uF900-\uFDCF\uFDF0-\uFFEF])([a-z]|\d|-|\.|_|~|)re"
        R"re([\u00A0-\uD7FF\uF900-\uFDCF\uFDF0-\uFFEF])*([a-z]|)re"
        R"re([\u00A0-\uD7FF\uF900-\uFDCF\uFDF0-\uFFEF])))\.?$)re";

    struct EmailCheck {
        bool isEmpty = false;  // nothing, or only white space, was entered
        bool isValid = false;  // the text is an address
    };

    // (true, false) for an empty text or one of white space only (as Unicode defines it); otherwise
    // (false, EmailIsValid(email)).
    static EmailCheck CheckEmail(std::string_view email);

    // Whether the whole text matches the pattern, ignoring case.
    static bool EmailIsValid(std::string_view emailAddress);
};

}  // namespace Tavrisk::Tools
