/*
 * Checks a request before it is sent and works out the address a redirect leads to, both with
 * libcurl's URL parser. A bad address or redirect target throws HttpError with InvalidAddress,
 * while a malformed method, header or content type throws std::invalid_argument. Both entry points
 * start curl themselves, so they work before a transport exists.
 */
#include <curl/curl.h>

#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <string_view>

#include "engine/http/HttpError.h"
#include "engine/http/TextRules.h"
#include "engine/http/detail/HttpTransport.h"
#include "engine/http/detail/TransportThread.h"

namespace Engine::Http::Detail {
namespace {

using namespace TextRules;

// Frees the handle on every way out, including the many throws below.
struct UrlDeleter {
    void operator()(CURLU* url) const { curl_url_cleanup(url); }
};
using UrlHandle = std::unique_ptr<CURLU, UrlDeleter>;

// A missing part and a failed read both give an empty string, so callers cannot tell them apart.
// The text belongs to curl and is released once copied.
std::string UrlPart(CURLU* url, CURLUPart part) {
    char* text = nullptr;
    if (curl_url_get(url, part, &text, 0) != CURLUE_OK || text == nullptr)
        return {};
    std::string result(text);
    curl_free(text);
    return result;
}

bool IsWebScheme(const std::string& scheme) {
    return scheme == "http" || scheme == "https";
}

[[noreturn]] void ThrowInvalidAddress(const std::string& why) {
    throw HttpError(HttpErrorKind::InvalidAddress, why);
}

}  // namespace

void ValidateRequest(const HttpRequest& request) {
    InitialiseCurl();
    if (!IsToken(request.method))
        throw std::invalid_argument("The request method is not a valid token.");
    UrlHandle url(curl_url());
    if (!url)
        throw std::bad_alloc();
    // The check for NUL must come first, because c_str() would let curl see only the text before
    // it. With flags 0 curl guesses no scheme, so an address without one fails here.
    if (HasLineBreakOrNul(request.url) ||
        curl_url_set(url.get(), CURLUPART_URL, request.url.c_str(), 0) != CURLUE_OK)
        ThrowInvalidAddress("the address is not an absolute http or https address.");
    if (!IsWebScheme(UrlPart(url.get(), CURLUPART_SCHEME)))
        ThrowInvalidAddress("only http and https addresses are allowed.");
    for (const auto& h : request.headers) {
        if (!IsToken(h.name))
            throw std::invalid_argument("A request header name is not a valid token.");
        // The comparison ignores case, so "content-length" is refused as well; a second copy could
        // contradict the one the transport sets.
        for (const char* framing : {"Content-Length", "Transfer-Encoding", "Host"}) {
            if (EqualsNoCase(h.name, framing))
                throw std::invalid_argument("The transport sets the header \"" + std::string(framing) +
                                            "\" itself; a request may not carry it.");
        }
        // A line break would end this header early and turn the rest of the value into another
        // one.
        if (HasLineBreakOrNul(h.value))
            throw std::invalid_argument("The value of the request header \"" + h.name +
                                        "\" holds CR, LF or NUL.");
    }
    // A body of another kind passes with no check here.
    if (const auto* bytes = std::get_if<BytesBody>(&request.body)) {
        if (bytes->contentType && HasLineBreakOrNul(*bytes->contentType))
            throw std::invalid_argument("The content type holds CR, LF or NUL.");
    } else if (const auto* form = std::get_if<MultipartBody>(&request.body)) {
        CheckMultipart(*form);
    }
}

std::string ResolveRedirect(const std::string& from, const std::string& location) {
    InitialiseCurl();
    UrlHandle url(curl_url());
    if (!url)
        throw std::bad_alloc();
    if (curl_url_set(url.get(), CURLUPART_URL, from.c_str(), 0) != CURLUE_OK)
        ThrowInvalidAddress("the address is not an absolute http or https address.");
    // Read now, because the next curl_url_set replaces the address in the handle, and the
    // downgrade check needs the old scheme.
    const std::string fromScheme = UrlPart(url.get(), CURLUPART_SCHEME);
    // Setting a relative address on a handle that holds one resolves it against that one.
    if (HasLineBreakOrNul(location) || Trim(location).empty() ||
        curl_url_set(url.get(), CURLUPART_URL, std::string(Trim(location)).c_str(),
                     CURLU_URLENCODE | CURLU_ALLOW_SPACE) != CURLUE_OK)
        ThrowInvalidAddress("the redirect target is not a valid address.");
    // A relative target keeps the old scheme: from path /x/y, "z" leads to /x/z under the same
    // scheme and host.
    const std::string toScheme = UrlPart(url.get(), CURLUPART_SCHEME);
    // The server would choose the credentials that the next request sends.
    if (!UrlPart(url.get(), CURLUPART_USER).empty() || !UrlPart(url.get(), CURLUPART_PASSWORD).empty())
        ThrowInvalidAddress("a redirect target with user information is refused.");
    if (!IsWebScheme(toScheme))
        ThrowInvalidAddress("a redirect may lead only to http or https.");
    // The opposite step, from http to https, passes.
    if (fromScheme == "https" && toScheme == "http")
        ThrowInvalidAddress("a redirect from https to http is refused.");
    // This is curl's rebuilt absolute address, not the server's text; a space in the path comes
    // back as %20.
    return UrlPart(url.get(), CURLUPART_URL);
}

}  // namespace Engine::Http::Detail
