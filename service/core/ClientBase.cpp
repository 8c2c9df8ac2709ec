/*
 * Builds the request for a described operation, sends it, and supplies the body readers and
 * failure handlers that deal with the answer. Prepare is the step that reads the client object; it
 * copies what later steps need into Prepared, so Exchange and the handlers are static and work
 * without the client. Exchange turns the response into an AnswerContext, which the handlers take
 * by reference and which must therefore outlive their tasks. Text bodies go from ReadBody through
 * DecodeText, while JSON bodies can stay in pieces from ReadPieces to ParsePieces.
 */
#include "service/core/ClientBase.h"

#include <openssl/rand.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <fstream>
#include <istream>
#include <iterator>
#include <map>
#include <streambuf>

#include "engine/http/TextRules.h"
#include "service/core/ApiEncryption.h"
#include "service/core/ApiSettings.h"
#include "service/core/UserAccount.h"

namespace Tavrisk {
namespace {

// The ranges are spelled out because the standard character tests depend on the locale, and a byte
// of a multi-byte UTF-8 character must never count as a letter here.
bool IsUnreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~';
}

using Engine::Http::TextRules::AppendUtf8;
using Engine::Http::TextRules::EqualsNoCase;
using Engine::Http::TextRules::IsTokenChar;

// Looks in both lists and ignores case, unlike the map from MergeHeaders, whose names are compared
// exactly.
bool HasHeader(const Engine::Http::HttpResponse& response, std::string_view name) {
    for (const auto* list : {&response.Headers(), &response.ContentHeaders()}) {
        for (const Engine::Http::HttpHeader& header : *list) {
            if (EqualsNoCase(header.name, name)) {
                return true;
            }
        }
    }
    return false;
}

// Empty text counts as blank too, since all_of is true for an empty range; the file name check in
// Prepare relies on that.
bool IsBlank(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) {
        return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
    });
}

// "type/subtype" followed by any "; name=value" parameters (a value a token or a quoted string), with
// optional white space around the separators: what a part's Content-Type may hold.
bool IsMediaType(std::string_view text) {
    // One cursor is shared by the two lambdas and the main loop. For "text/plain; charset=utf-8"
    // it passes "text", "/", "plain", then ";", the space, "charset", "=" and "utf-8", and ends at
    // the size of the text.
    std::size_t at = 0;
    const auto skipSpace = [&] {
        while (at < text.size() && (text[at] == ' ' || text[at] == '\t')) {
            ++at;
        }
    };
    const auto token = [&] {
        const std::size_t start = at;
        while (at < text.size() && IsTokenChar(text[at])) {
            ++at;
        }
        // False when the cursor did not move, so an empty name such as the one before the slash in
        // "/plain" is refused.
        return at > start;
    };
    skipSpace();
    // The bounds test has to come before text[at++], which both reads the separator and steps over
    // it.
    if (!token() || at >= text.size() || text[at++] != '/' || !token()) {
        return false;
    }
    skipSpace();
    // Each round must begin at a ";" and take a whole parameter, so "text/plain;" fails for want
    // of a name after the separator.
    while (at < text.size()) {
        if (text[at++] != ';') {
            return false;
        }
        skipSpace();
        if (!token() || at >= text.size() || text[at++] != '=') {
            return false;
        }
        if (at < text.size() && text[at] == '"') {
            for (++at; at < text.size() && text[at] != '"'; ++at) {
                // A backslash makes the loop skip the character after it, so an escaped quote does
                // not end the value. A backslash at the very end pushes the cursor past the size,
                // which the next test treats as an unclosed quote.
                at += text[at] == '\\' ? 1 : 0;
            }
            // Running out of text means the closing quote is absent; otherwise the increment steps
            // over that quote.
            if (at++ >= text.size()) {
                return false;
            }
        } else if (!token()) {
            return false;
        }
        skipSpace();
    }
    return true;
}

// UTF-16 bytes after their byte-order mark as UTF-8; unpaired surrogates and a trailing odd byte become
// U+FFFD, as a text reader replaces what it cannot decode.
std::string Utf16ToUtf8(std::string_view bytes, bool bigEndian) {
    std::string out;
    out.reserve(bytes.size());
    // Joins two bytes into one code unit in the given byte order. The caller must make sure that i
    // + 1 is inside the text.
    auto unit = [&](std::size_t i) {
        const auto hi = static_cast<unsigned char>(bytes[bigEndian ? i : i + 1]);
        const auto lo = static_cast<unsigned char>(bytes[bigEndian ? i + 1 : i]);
        return static_cast<char16_t>((hi << 8) | lo);
    };
    std::size_t i = 0;
    while (i + 1 < bytes.size()) {
        const char16_t u = unit(i);
        i += 2;
        // A high surrogate needs a whole unit after it. If that unit is no low surrogate it is not
        // consumed: the high one becomes U+FFFD and the next round decodes the following unit by
        // itself.
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < bytes.size()) {
            const char16_t next = unit(i);
            if (next >= 0xDC00 && next <= 0xDFFF) {
                i += 2;
                // Each half carries ten bits above the base 0x10000. For D83D DE00 this is 0x10000
                // + (0x3D << 10) + 0x200 = 0x1F600.
                AppendUtf8(out, 0x10000 + ((static_cast<char32_t>(u) - 0xD800) << 10) + (next - 0xDC00));
                continue;
            }
        }
        AppendUtf8(out, (u >= 0xD800 && u <= 0xDFFF) ? char32_t{0xFFFD} : char32_t{u});
    }
    if (i < bytes.size()) {
        AppendUtf8(out, 0xFFFD);
    }
    return out;
}

}  // namespace

namespace Detail {

// Signed and unsigned values have separate overloads so that the whole range of either keeps its
// value, including unsigned numbers above the signed maximum.
std::string NumberText(std::int64_t value) {
    return std::to_string(value);
}

std::string NumberText(std::uint64_t value) {
    return std::to_string(value);
}

std::string NumberText(double value) {
    // The shortest text that reads back as the same double takes at most 24 characters, so 32
    // always suffice and the error code needs no test. to_chars ignores the locale, so the decimal
    // separator stays a point.
    std::array<char, 32> text{};
    const auto result = std::to_chars(text.data(), text.data() + text.size(), value);
    return std::string(text.data(), result.ptr);
}

}  // namespace Detail

ClientBase::ClientBase() : baseUrl_(Settings::ApiSettings::ActiveUrl()) {
}

std::string ClientBase::EscapeDataString(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (char ch : text) {
        // Where char is signed, a byte above 0x7F would be negative and c >> 4 would index outside
        // kHex. Escaping works byte by byte: "é" in UTF-8 becomes "%C3%A9", and a space becomes
        // "%20", not "+".
        const auto c = static_cast<unsigned char>(ch);
        if (IsUnreserved(c)) {
            out += ch;
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

HeaderMap ClientBase::MergeHeaders(const std::vector<Engine::Http::HttpHeader>& headers,
                                   const std::vector<Engine::Http::HttpHeader>& contentHeaders) {
    HeaderMap map;
    for (const Engine::Http::HttpHeader& header : headers) {
        map[header.name].push_back(header.value);
    }
    // Content headers are gathered in a map of their own first, so that repeated ones keep all
    // their values. Response values [a] and content values [b, c] under one name end as [b, c];
    // pushing straight into the first map would give [a, b, c].
    HeaderMap content;
    for (const Engine::Http::HttpHeader& header : contentHeaders) {
        content[header.name].push_back(header.value);
    }
    for (auto& [name, values] : content) {
        map[name] = std::move(values);
    }
    return map;
}

std::string ClientBase::Base64(std::span<const std::uint8_t> bytes) {
    return Api::Encryption::ToBase64(bytes);
}

std::string ClientBase::NewBoundary() {
    std::array<unsigned char, 16> bytes{};
    // RAND_bytes reports success with 1 alone; on any other result the call fails rather than use
    // a boundary made of the zeroed array.
    if (RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) != 1) {
        throw std::runtime_error("The random source failed.");
    }
    // The masks keep the random low bits and force the high ones: 0xAB becomes 0x4B in byte 6, and
    // 0xFF becomes 0xBF in byte 8.
    bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0F) | 0x40);  // version 4
    bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3F) | 0x80);  // RFC 4122 variant
    static constexpr char kHex[] = "0123456789abcdef";
    std::string text;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // A dash before bytes 4, 6, 8 and 10 gives groups of 8, 4, 4, 4 and 12 digits, 36
        // characters in all.
        if (i == 4 || i == 6 || i == 8 || i == 10) {
            text += '-';
        }
        text += kHex[bytes[i] >> 4];
        text += kHex[bytes[i] & 15];
    }
    return text;
}

ClientBase::Prepared ClientBase::Prepare(const std::vector<OperationParameter>& parameters,
                                         const OperationBody& body, const std::string& verb,
                                         const std::string& path, const std::optional<std::string>& accept,
                                         bool bearer) const {
    using Place = OperationParameter::Place;

    // 1. Required path and query parameters, then a required body.
    for (const OperationParameter& p : parameters) {
        // Header parameters are left to the header loop further down, so an absent query value or
        // body is reported before an absent header.
        if (p.place != Place::Header && p.presence == Presence::Required && !p.value) {
            throw ArgumentNullException(p.name);
        }
    }
    if (body.kind == OperationBody::Kind::Json && body.presence == Presence::Required && body.absent) {
        throw ArgumentNullException(body.name);
    }

    // 2. The address.
    std::string url = baseUrl_.value_or(std::string());
    // The path brings its own leading slash, so a base ending in one or more slashes still joins
    // it with exactly one.
    while (!url.empty() && url.back() == '/') {
        url.pop_back();
    }
    std::string literal = path;
    for (const OperationParameter& p : parameters) {
        if (p.place != Place::Path) {
            continue;
        }
        // The value can be dereferenced because path parameters are added as Required and the
        // first loop has already refused absent ones.
        if (p.value->empty()) {
            throw std::invalid_argument("The path parameter '" + p.name +
                                        "' cannot be empty: it would change the address called.");
        }
        // Dots are unreserved, so EscapeDataString would let these two values through unchanged. A
        // longer value such as "..." is no dot segment and passes.
        if (*p.value == "." || *p.value == "..") {
            throw std::invalid_argument("The path parameter '" + p.name +
                                        "' cannot be a dot segment: it would change the address called.");
        }
        const std::string placeholder = "{" + p.key + "}";
        const std::string escaped = EscapeDataString(*p.value);
        // The search resumes behind the inserted text and replaces every occurrence of the
        // placeholder. Braces inside a value are escaped as %7B and %7D, so a value can never be
        // mistaken for a later parameter's placeholder.
        for (std::size_t at = literal.find(placeholder); at != std::string::npos;
             at = literal.find(placeholder, at + escaped.size())) {
            literal.replace(at, placeholder.size(), escaped);
        }
    }
    url += literal;
    const bool hasQuery = std::any_of(parameters.begin(), parameters.end(),
                                      [](const OperationParameter& p) { return p.place == Place::Query; });
    if (hasQuery) {
        // A path that already ends in "?" gets no second one.
        if (url.empty() || url.back() != '?') {
            url += '?';
        }
        for (const OperationParameter& p : parameters) {
            if (p.place == Place::Query && p.value) {
                url += EscapeDataString(p.key) + "=" + EscapeDataString(*p.value) + "&";
            }
        }
        // Something is always there to remove: "/a?k=v&" becomes "/a?k=v", and "/a?" with all
        // values absent becomes "/a".
        url.pop_back();
    }

    // 3. The request: headers, body, verb, Accept, bearer.
    Prepared prepared;
    // Copied now, so changing the client's reading mode later does not affect a call already under
    // way.
    prepared.readResponseAsString = readResponseAsString_;
    Engine::Http::HttpRequest& request = prepared.request;
    for (const OperationParameter& p : parameters) {
        if (p.place != Place::Header) {
            continue;
        }
        if (!p.value) {
            if (p.presence == Presence::Required) {
                throw ArgumentNullException(p.name);
            }
            continue;
        }
        request.AddHeader(p.key, *p.value);
    }
    switch (body.kind) {
        case OperationBody::Kind::None:
            break;
        case OperationBody::Kind::Json:
            // The JSON writer runs here, so what it throws ends the call before anything is sent.
            request.SetBytes(body.write(), body.contentType);
            break;
        case OperationBody::Kind::Empty:
            request.SetBytes(std::string(), body.contentType + "; charset=utf-8");
            break;
        case OperationBody::Kind::Multipart: {
            Engine::Http::MultipartBody form;
            form.boundary = NewBoundary();
            for (const OperationFile& f : body.files) {
                if (!f.file || !f.file->Data()) {
                    throw ArgumentNullException(f.name);
                }
                Engine::Http::MultipartPart part;
                part.name = f.name;
                // The default stands in for an absent name only; a name given as empty text stays
                // empty and is refused by the next check.
                part.fileName = f.file->FileName().value_or("file");
                if (IsBlank(*part.fileName)) {
                    throw std::invalid_argument("The file name of a form part is empty or only white space.");
                }
                // An absent or empty type leaves the part's own type unset instead of failing the
                // format check.
                if (f.file->ContentType() && !f.file->ContentType()->empty()) {
                    if (!IsMediaType(*f.file->ContentType())) {
                        throw std::invalid_argument("The format of the part's content type is invalid.");
                    }
                    part.contentType = f.file->ContentType();
                }
                std::istream& data = *f.file->Data();
                // Reads from the stream's current position to its end and does not rewind, so a
                // caller that wants to send the same file again must rewind or reopen it first.
                part.bytes.assign(std::istreambuf_iterator<char>(data), std::istreambuf_iterator<char>());
                // The request owns the data once it is attached: a file behind the stream is closed now,
                // however the call goes on to end.
                if (auto* file = dynamic_cast<std::filebuf*>(data.rdbuf())) {
                    file->close();
                }
                if (data.bad()) {
                    throw std::ios_base::failure("The file's data could not be read.");
                }
                form.parts.push_back(std::move(part));
            }
            request.SetMultipart(std::move(form));
            break;
        }
    }
    request.method = verb;
    if (accept) {
        request.AddHeader("Accept", *accept);
    }
    if (bearer) {
        request.AddHeader("Authorization", "Bearer " + UserAccount::AccessToken().value_or(std::string()));
    }
    request.url = std::move(url);
    return prepared;
}

// The client is held by reference across the wait, so the caller must keep it alive until this
// task ends. The request and the token are parameters by value and live in the coroutine itself.
Engine::Task<AnswerContext> ClientBase::Exchange(Engine::Http::HttpClient& client, Prepared prepared,
                                                 Engine::CancellationToken cancellationToken) {
    std::shared_ptr<Engine::Http::HttpResponse> response =
        co_await client.SendAsync(std::move(prepared.request), std::move(cancellationToken))
            .ConfigureAwait(false);
    AnswerContext answer;
    // The headers and status are taken before the response pointer is moved into the answer, after
    // which it is null here.
    answer.headers = MergeHeaders(response->Headers(), response->ContentHeaders());
    answer.status = static_cast<std::int32_t>(response->StatusCode());
    answer.readResponseAsString = prepared.readResponseAsString;
    answer.response = std::move(response);
    co_return std::move(answer);
}

Engine::Task<ClientBase::BodyText> ClientBase::ReadBody(
    std::shared_ptr<Engine::Http::HttpResponse> response) {
    BodyText body;
    body.text = DecodeText(co_await response->ReadAsStringAsync().ConfigureAwait(false));
    // This flag lets callers tell an absent body from an empty one: with a Content-Length of 0 the
    // text is "" but the answer still has content.
    body.noContent =
        body.text.empty() && !HasHeader(*response, "Content-Length") && !HasHeader(*response, "Content-Type");
    co_return std::move(body);
}

Engine::Task<ClientBase::BodyPieces> ClientBase::ReadPieces(
    std::shared_ptr<Engine::Http::HttpResponse> response) {
    BodyPieces body;
    body.pieces = co_await response->ReadAsPiecesAsync().ConfigureAwait(false);
    body.noContent = body.pieces.empty() && !HasHeader(*response, "Content-Length") &&
                     !HasHeader(*response, "Content-Type");
    co_return std::move(body);
}

JsonBinding::Value ClientBase::ParsePieces(std::deque<std::string> pieces) {
    const bool utf16 = !pieces.empty() && pieces.front().size() >= 2 &&
                       (pieces.front().starts_with("\xFF\xFE") || pieces.front().starts_with("\xFE\xFF"));
    if (utf16) {
        // Rare enough to be read whole.
        std::string text;
        // UTF-16 pieces are joined before decoding because a code unit or a surrogate pair may lie
        // across two of them. Swapping with an empty string releases each piece's memory at once,
        // which clear() need not do.
        for (std::string& piece : pieces) {
            text += piece;
            std::string().swap(piece);
        }
        return JsonBinding::Parse(DecodeText(std::move(text)));
    }
    return JsonBinding::Parse(std::move(pieces));
}

std::string ClientBase::DecodeText(std::string bytes) {
    if (bytes.starts_with("\xEF\xBB\xBF")) {
        bytes.erase(0, 3);
        return bytes;
    }
    if (bytes.size() >= 2) {
        // The casts matter where char is signed, since 0xFF would then compare as -1. The mark
        // picks the byte order: FF FE 41 00 and FE FF 00 41 both decode to "A".
        const auto b0 = static_cast<unsigned char>(bytes[0]);
        const auto b1 = static_cast<unsigned char>(bytes[1]);
        if (b0 == 0xFF && b1 == 0xFE) {
            return Utf16ToUtf8(std::string_view(bytes).substr(2), false);
        }
        if (b0 == 0xFE && b1 == 0xFF) {
            return Utf16ToUtf8(std::string_view(bytes).substr(2), true);
        }
    }
    // Bytes without a known mark are returned as they are, with no check that they are valid
    // UTF-8.
    return bytes;
}

// Accepts the two words in any case with blanks around them, so " True\n" is true, while "1" and
// empty text throw. The error is std::invalid_argument, not an ApiException, and reaches the
// caller in place of the result or failure being built.
bool ClientBase::ParseBoolean(const std::optional<std::string>& text) {
    if (!text) {
        throw std::invalid_argument("An absent text cannot be converted to a truth value.");
    }
    std::string_view word = *text;
    // This set is not the one IsBlank uses: it includes the NUL character but neither form feed
    // nor vertical tab.
    const auto isBlank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\0'; };
    while (!word.empty() && isBlank(word.front())) {
        word.remove_prefix(1);
    }
    while (!word.empty() && isBlank(word.back())) {
        word.remove_suffix(1);
    }
    if (EqualsNoCase(word, "true")) {
        return true;
    }
    if (EqualsNoCase(word, "false")) {
        return false;
    }
    throw std::invalid_argument("The text was not recognized as a valid truth value.");
}

// The text is always passed as present, so a body decoded from pieces shows as an empty response
// in the message and not as "(null)".
void ClientBase::ThrowNullBody(const AnswerContext& answer, std::string text) {
    throw ApiException<>("Response was null which was not expected.", answer.status, std::move(text),
                         answer.headers);
}

SuccessHandler<ApiResponse<>> ClientBase::NoResult() {
    return [](const AnswerContext& answer) -> Engine::Task<ApiResponse<>> {
        co_return ApiResponse<>(answer.status, answer.headers);
    };
}

// An answer without content still gives a present, empty Response here, whereas UnexpectedStatus
// leaves it absent.
Engine::Task<void> ClientBase::FailWithText(std::string message, const AnswerContext& answer) {
    BodyText body = co_await ReadBody(answer.response).ConfigureAwait(false);
    throw ApiException<>(std::move(message), answer.status, std::move(body.text), answer.headers);
}

FailureHandler ClientBase::Fails(std::string message) {
    // Each call copies the captured message instead of moving it, so one handler can serve several
    // answers, or several statuses in a row of the table.
    return
        [message = std::move(message)](const AnswerContext& answer) { return FailWithText(message, answer); };
}

FailureHandler ClientBase::UnexpectedStatus() {
    return [](const AnswerContext& answer) -> Engine::Task<void> {
        BodyText body = co_await ReadBody(answer.response).ConfigureAwait(false);
        std::optional<std::string> text;
        // Without content the text stays absent, and the exception's message then shows "(null)"
        // for the response.
        if (!body.noContent) {
            text = std::move(body.text);
        }
        throw ApiException<>(
            "The HTTP status code of the response was not expected (" + std::to_string(answer.status) + ").",
            answer.status, std::move(text), answer.headers);
    };
}

}  // namespace Tavrisk
