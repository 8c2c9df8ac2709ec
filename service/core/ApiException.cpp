/*
 * Builds the text of a failed call once, at construction, and keeps it with the status, response,
 * headers and inner error in one state object that the accessors read. The message holds only a
 * cut form of the response, measured in UTF-16 units, which is why the text is decoded and encoded
 * again here. ToString gives the whole response and follows inner errors through TextOf, which
 * calls ToString again for nested ApiExceptions.
 */
#include "service/core/ApiException.h"

namespace Tavrisk {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Continuation bytes have 10 as their top two bits, so 0x80 to 0xBF pass.
bool IsContinuation(unsigned char c) {
    return (c & 0xC0) == 0x80;
}

// Decodes one code point at `pos`, advancing past it; a byte that does not start a valid UTF-8 sequence
// (overlong forms, encoded surrogates and values past U+10FFFF included) gives U+FFFD and is passed alone.
char32_t DecodeUtf8(std::string_view text, std::size_t& pos) {
    const auto at = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = at(pos);
    const std::size_t left = text.size() - pos;
    if (lead < 0x80) {
        ++pos;
        return lead;
    }
    std::size_t length = 0;
    // Narrowing the second byte rules out bad values before decoding: after E0 it bars overlong
    // forms, after ED surrogates, after F0 overlong forms again, and after F4 values past
    // U+10FFFF. Leads that match no branch keep length 0 and fail.
    unsigned char low = 0x80, high = 0xBF;  // the range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    }
    // The length test comes before the reads, so a sequence cut off at the end of the text is not
    // read past.
    bool valid = length != 0 && left >= length && at(pos + 1) >= low && at(pos + 1) <= high;
    for (std::size_t i = 2; valid && i < length; ++i) {
        valid = IsContinuation(at(pos + i));
    }
    if (!valid) {
        ++pos;
        return kReplacement;
    }
    // The mask keeps the lead's payload bits, and each further byte adds six. E2 82 AC gives 2,
    // then 0x82, then 0x20AC.
    char32_t cp = lead & (0xFF >> (length + 1));
    for (std::size_t i = 1; i < length; ++i) {
        cp = (cp << 6) | (at(pos + i) & 0x3F);
    }
    pos += length;
    return cp;
}

// Expects a valid code point, as DecodeUtf8 returns. The replacement character takes three bytes,
// so a damaged text can grow in bytes though not in units.
void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

// The first `maxUnits` UTF-16 code units of a UTF-8 text, as valid UTF-8; a character whose two units would
// straddle the cut is left out.
std::string CutToUtf16Units(std::string_view text, std::size_t maxUnits) {
    std::string out;
    std::size_t units = 0;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const char32_t cp = DecodeUtf8(text, pos);
        const std::size_t width = cp >= 0x10000 ? 2 : 1;
        // Stops at the first character that does not fit instead of trying later, narrower ones,
        // so the result is a true prefix. With a limit of 5 and 4 units used, a two-unit character
        // ends the text at 4.
        if (units + width > maxUnits) {
            break;
        }
        units += width;
        AppendUtf8(out, cp);
    }
    return out;
}

// An absent response shows as "(null)", an empty one as nothing.
std::string ComposeMessage(const std::string& message, std::int32_t statusCode,
                           const std::optional<std::string>& response) {
    return message + "\n\nStatus: " + std::to_string(statusCode) + "\nResponse: \n" +
           (response ? CutToUtf16Units(*response, ApiException<>::kResponseUnitsInMessage)
                     : std::string("(null)"));
}

// Rethrowing is how the type behind an exception_ptr is found. The ApiException handler has to
// stay first, as the first matching handler wins and the general one would give only what().
std::string TextOf(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const ApiException<>& e) {
        return e.ToString();
    } catch (const std::exception& e) {
        return JsonBinding::Detail::Demangle(typeid(e)) + ": " + e.what();
    } catch (...) {
        return "an exception of unknown type";
    }
}

}  // namespace

ApiException<void>::ApiException(std::string message, std::int32_t statusCode,
                                 std::optional<std::string> response, std::optional<HeaderMap> headers,
                                 std::exception_ptr innerException)
    : ApiException("Tavrisk::ApiException", std::move(message), statusCode, std::move(response),
                   std::move(headers), std::move(innerException)) {
}

ApiException<void>::ApiException(std::string typeName, std::string message, std::int32_t statusCode,
                                 std::optional<std::string> response, std::optional<HeaderMap> headers,
                                 std::exception_ptr innerException) {
    auto state = std::make_shared<State>();
    state->typeName = std::move(typeName);
    // Composed before the response is moved into the state on a later line; after that move the
    // text would be gone.
    state->message = ComposeMessage(message, statusCode, response);
    state->errorCode = statusCode;
    state->response = std::move(response);
    state->headers = std::move(headers);
    state->inner = std::move(innerException);
    state_ = std::move(state);
}

const char* ApiException<void>::what() const noexcept {
    return state_->message.c_str();
}

// Gives only type and status, leaving out the message because it contains response text.
std::string ApiException<void>::LogDescription() const {
    return state_->typeName + " (status " + std::to_string(state_->errorCode) + ")";
}

// The response comes first and uncut, with an absent one shown as empty; the message after it
// repeats the cut form.
std::string ApiException<void>::ToString() const {
    std::string own = state_->typeName + ": " + state_->message;
    if (state_->inner) {
        own += " ---> " + TextOf(state_->inner) + "\n   --- End of inner exception stack trace ---";
    }
    return "HTTP Response: \n\n" + state_->response.value_or("") + "\n\n" + own;
}

}  // namespace Tavrisk
