#include "foundation/EmailValidator.h"

#define PCRE2_CODE_UNIT_WIDTH 16
#include <pcre2.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

namespace Tavrisk::Tools {
namespace {

// Work and memory allowed to one match. A real address needs a tiny part of either; text built to make the
// pattern backtrack reaches a limit quickly and counts as not valid.
constexpr std::uint32_t kMatchLimit = 200'000;
constexpr std::uint32_t kDepthLimit = 100'000;
constexpr std::uint32_t kHeapLimitKiB = 16 * 1024;

struct CodeDeleter {
    void operator()(pcre2_code* code) const { pcre2_code_free(code); }
};
struct CompileContextDeleter {
    void operator()(pcre2_compile_context* context) const { pcre2_compile_context_free(context); }
};
struct MatchContextDeleter {
    void operator()(pcre2_match_context* context) const { pcre2_match_context_free(context); }
};
struct MatchDataDeleter {
    void operator()(pcre2_match_data* data) const { pcre2_match_data_free(data); }
};

// The compiled pattern and the limits of a match; made once and only read afterwards, which PCRE2 allows
// from any number of threads at once.
class CompiledPattern {
public:
    CompiledPattern() {
        std::unique_ptr<pcre2_compile_context, CompileContextDeleter> compile(
            pcre2_compile_context_create(nullptr));
        if (!compile) {
            throw std::bad_alloc();
        }
        // "$" may then stand before one final line feed, and nothing else counts as a line end.
        pcre2_set_newline(compile.get(), PCRE2_NEWLINE_LF);

        // The pattern is ASCII, so each of its bytes is one UTF-16 code unit.
        std::u16string pattern(EmailValidator::ValidEmailRegex.begin(),
                               EmailValidator::ValidEmailRegex.end());
        int error = 0;
        PCRE2_SIZE offset = 0;
        // PCRE2_ALT_BSUX reads "\uHHHH" as a code point and "\xHH" as exactly two hexadecimal digits.
        code_.reset(pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(),
                                  PCRE2_CASELESS | PCRE2_UTF | PCRE2_ALT_BSUX, &error, &offset,
                                  compile.get()));
        if (!code_) {
            PCRE2_UCHAR message[256];
            pcre2_get_error_message(error, message, 256);
            std::string text;
            for (const PCRE2_UCHAR* c = message; *c != 0; ++c) {
                text.push_back(static_cast<char>(*c));
            }
            throw std::logic_error("EmailValidator: the pattern does not compile at " +
                                   std::to_string(offset) + ": " + text);
        }

        match_.reset(pcre2_match_context_create(nullptr));
        if (!match_) {
            throw std::bad_alloc();
        }
        pcre2_set_match_limit(match_.get(), kMatchLimit);
        pcre2_set_depth_limit(match_.get(), kDepthLimit);
        pcre2_set_heap_limit(match_.get(), kHeapLimitKiB);
    }

    // True only for a match; no match, a limit reached or any other failure of the match is false.
    bool Matches(const std::u16string& subject) const {
        std::unique_ptr<pcre2_match_data, MatchDataDeleter> data(
            pcre2_match_data_create_from_pattern(code_.get(), nullptr));
        if (!data) {
            return false;
        }
        const int rc = pcre2_match(code_.get(), reinterpret_cast<PCRE2_SPTR>(subject.data()), subject.size(),
                                   0, 0, data.get(), match_.get());
        return rc >= 0;
    }

private:
    std::unique_ptr<pcre2_code, CodeDeleter> code_;
    std::unique_ptr<pcre2_match_context, MatchContextDeleter> match_;
};

const CompiledPattern& Pattern() {
    static const CompiledPattern pattern;
    return pattern;
}

// Strict UTF-8 decoding: overlong forms, surrogates, values beyond U+10FFFF and cut sequences are refused.
std::optional<char32_t> NextCodePoint(std::string_view text, std::size_t& i) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    if (lead < 0x80) {
        ++i;
        return lead;
    }
    int length = 0;
    char32_t cp = 0;
    char32_t least = 0;
    if ((lead & 0xE0) == 0xC0) {
        length = 2;
        cp = lead & 0x1F;
        least = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        cp = lead & 0x0F;
        least = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        cp = lead & 0x07;
        least = 0x10000;
    } else {
        return std::nullopt;
    }
    if (text.size() - i < static_cast<std::size_t>(length)) {
        return std::nullopt;
    }
    for (int k = 1; k < length; ++k) {
        const unsigned char next = byte(i + k);
        if ((next & 0xC0) != 0x80) {
            return std::nullopt;
        }
        cp = (cp << 6) | (next & 0x3F);
    }
    if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        return std::nullopt;
    }
    i += length;
    return cp;
}

std::optional<std::u16string> ToUtf16(std::string_view text) {
    std::u16string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const std::optional<char32_t> cp = NextCodePoint(text, i);
        if (!cp) {
            return std::nullopt;
        }
        if (*cp < 0x10000) {
            out.push_back(static_cast<char16_t>(*cp));
        } else {
            const char32_t v = *cp - 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (v >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (v & 0x3FF)));
        }
    }
    return out;
}

// White space as Unicode has it: the separators of categories Zs, Zl and Zp, and the controls TAB to CR
// and NEL.
bool IsWhiteSpace(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
           c == 0x3000;
}

bool IsBlank(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        const std::optional<char32_t> cp = NextCodePoint(text, i);
        if (!cp || !IsWhiteSpace(*cp)) {
            return false;
        }
    }
    return true;
}

}  // namespace

EmailValidator::EmailCheck EmailValidator::CheckEmail(std::string_view email) {
    if (IsBlank(email)) {
        return {true, false};
    }
    return {false, EmailIsValid(email)};
}

bool EmailValidator::EmailIsValid(std::string_view emailAddress) {
    const std::optional<std::u16string> subject = ToUtf16(emailAddress);
    return subject.has_value() && Pattern().Matches(*subject);
}

}  // namespace Tavrisk::Tools
