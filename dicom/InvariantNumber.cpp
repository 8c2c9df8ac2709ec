/*
 * Turns texts into numbers with std::from_chars, which ignores the locale. Each parser trims and
 * handles signs itself, then demands that the whole remaining text be used, so "12a" is no number.
 * The float parsers share ParseDecimal and differ in what they strip beforehand. Failure is an
 * empty result, not an exception.
 */
#include "dicom/InvariantNumber.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

namespace Tavrisk {

namespace {

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

template <class T>
std::optional<T> ParseInteger(std::string_view text) {
    text = InvariantNumber::Trim(text);
    // from_chars does not accept a plus sign, so one is taken off here; a second one is refused
    // below.
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    if (text.empty() || text.front() == '+')
        return std::nullopt;
    T value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Covers both a value too large for T and characters left over after the digits.
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

// Digits with at most one decimal point and an optional exponent; nothing else (so no "nan", "inf", hex).
std::optional<float> ParseDecimal(std::string_view text, bool negative) {
    // The caller has already taken off the sign. from_chars would accept a minus here, so without
    // this test "--5" would be read as a number.
    if (text.empty() || text.front() == '-' || text.front() == '+')
        return std::nullopt;
    const char first = text.front();
    if (!(first >= '0' && first <= '9') && first != '.')
        return std::nullopt;
    float value = 0.0f;
    const auto [end, error] =
        std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
    // A value beyond the float range reads as infinity, as a float parse of such a text gives.
    if (error == std::errc::result_out_of_range && end == text.data() + text.size())
        value = std::numeric_limits<float>::infinity();
    else if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return negative ? -value : value;
}

}  // namespace

std::string_view InvariantNumber::Trim(std::string_view text) {
    while (!text.empty() && IsSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsSpace(text.back()))
        text.remove_suffix(1);
    return text;
}

std::optional<std::int32_t> InvariantNumber::ParseInt32(std::string_view text) {
    return ParseInteger<std::int32_t>(text);
}

std::optional<std::int64_t> InvariantNumber::ParseInt64(std::string_view text) {
    return ParseInteger<std::int64_t>(text);
}

std::optional<float> InvariantNumber::ParseFloat(std::string_view text) {
    text = Trim(text);
    bool negative = false;
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    return ParseDecimal(text, negative);
}

std::optional<float> InvariantNumber::ParseAnyStyle(std::string_view text) {
    text = Trim(text);
    bool negative = false;
    // Takes one sign from the chosen end, then trims again so that "- 5" works. Without a sign
    // there, the text and `negative` stay as they are.
    auto takeSign = [&](bool leading) {
        if (text.empty())
            return;
        const char c = leading ? text.front() : text.back();
        if (c != '-' && c != '+')
            return;
        negative = c == '-';
        leading ? text.remove_prefix(1) : text.remove_suffix(1);
        text = Trim(text);
    };
    // Parentheses stand in for a minus: "(1,234.5)" becomes "1,234.5" with `negative` set, and
    // ends as -1234.5.
    if (text.size() >= 2 && text.front() == '(' && text.back() == ')') {
        negative = true;
        text = Trim(text.substr(1, text.size() - 2));
    } else {
        // The trailing sign is looked for unless a leading minus was found. "5-" gives -5, whereas
        // "-5-" keeps its last minus and fails in ParseDecimal.
        takeSign(true);
        if (!negative)
            takeSign(false);
    }
    // The invariant currency sign, before or after the number.
    constexpr std::string_view kCurrency = "\xC2\xA4";
    if (text.starts_with(kCurrency))
        text = Trim(text.substr(kCurrency.size()));
    else if (text.ends_with(kCurrency))
        text = Trim(text.substr(0, text.size() - kCurrency.size()));
    // Thousands separators stand only in the integer part.
    std::string digits;
    digits.reserve(text.size());
    bool inFraction = false;
    for (char c : text) {
        if (c == '.' || c == 'e' || c == 'E')
            inFraction = true;
        // A comma after the point or exponent is kept, which makes ParseDecimal refuse the text:
        // "1,234" is 1234, but "1.5,0" is no number.
        if (c == ',' && !inFraction)
            continue;
        digits.push_back(c);
    }
    std::optional<float> value = ParseDecimal(digits, negative);
    // A text beyond the float range arrives here as infinity and is turned down, unlike in
    // ParseFloat.
    if (value && !std::isfinite(*value))
        return std::nullopt;
    return value;
}

int InvariantNumber::CompareIgnoringCase(std::string_view a, std::string_view b) {
    const std::size_t n = a.size() < b.size() ? a.size() : b.size();
    for (std::size_t i = 0; i < n; ++i) {
        // Compared as unsigned, so bytes above 127 come after ASCII whether or not char is signed.
        unsigned char x = static_cast<unsigned char>(a[i]);
        unsigned char y = static_cast<unsigned char>(b[i]);
        if (x >= 'A' && x <= 'Z')
            x = static_cast<unsigned char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = static_cast<unsigned char>(y - 'A' + 'a');
        if (x != y)
            return x < y ? -1 : 1;
    }
    if (a.size() == b.size())
        return 0;
    // With equal beginnings the shorter text comes first: "scan" before "scan2".
    return a.size() < b.size() ? -1 : 1;
}

}  // namespace Tavrisk
