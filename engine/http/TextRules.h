// TextRules: the small text rules of HTTP that the transport, the client template, the JSON binding and the
// service stand-in share: ASCII case-blind comparison, trimming of spaces and tabs, tokens, line breaks, and
// the UTF-8 form of a code point.
//
// ASCII only, as HTTP header names and the JSON keys of the records are; plain functions, any thread.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Engine::Http::TextRules {

// Whether `c` may stand in an HTTP token (a method or header name).
inline bool IsTokenChar(char c) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
        return true;
    return std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
}

// A non-empty run of token characters.
inline bool IsToken(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), IsTokenChar);
}

// CR, LF or NUL: what must never reach a request head.
inline bool HasLineBreakOrNul(std::string_view text) {
    return text.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

// Equal but for the case of ASCII letters.
inline bool EqualsNoCase(std::string_view a, std::string_view b) {
    auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return lower(x) == lower(y); });
}

// `text` without the spaces and tabs around it.
inline std::string_view Trim(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return {};
    const auto last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

// The headers that describe a body rather than the answer (the client template's split).
inline bool IsContentHeader(std::string_view name) {
    static constexpr std::array<std::string_view, 11> kNames = {"Allow",
                                                                "Content-Disposition",
                                                                "Content-Encoding",
                                                                "Content-Language",
                                                                "Content-Length",
                                                                "Content-Location",
                                                                "Content-MD5",
                                                                "Content-Range",
                                                                "Content-Type",
                                                                "Expires",
                                                                "Last-Modified"};
    return std::any_of(kNames.begin(), kNames.end(),
                       [&](std::string_view n) { return EqualsNoCase(n, name); });
}

// A Content-Length value: decimal digits only, at most 19 of them.
inline std::optional<std::uint64_t> ParseLength(std::string_view text) {
    if (text.empty() || text.size() > 19)
        return std::nullopt;
    std::uint64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
    }
    return value;
}

// What of a server's reason phrase may go into a failure's text or a log line: its printable ASCII, at most
// 80 characters of it, so that a hostile server cannot write control sequences or pages into a log.
inline std::string PrintableReason(std::string_view reason) {
    constexpr std::size_t kMax = 80;
    std::string kept;
    for (char c : reason) {
        if (kept.size() == kMax)
            break;
        if (c >= 0x20 && c < 0x7F)
            kept += c;
    }
    return std::string(Trim(kept));
}

// Appends the UTF-8 bytes of `point` (at most U+10FFFF; the caller has dealt with surrogates).
inline void AppendUtf8(std::string& out, char32_t point) {
    if (point < 0x80) {
        out += static_cast<char>(point);
    } else if (point < 0x800) {
        out += static_cast<char>(0xC0 | (point >> 6));
        out += static_cast<char>(0x80 | (point & 0x3F));
    } else if (point < 0x10000) {
        out += static_cast<char>(0xE0 | (point >> 12));
        out += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (point & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (point >> 18));
        out += static_cast<char>(0x80 | ((point >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (point & 0x3F));
    }
}

}  // namespace Engine::Http::TextRules
