// HttpRequest: what HttpClient::SendAsync sends: a method, an absolute http or https address, headers in
// order and a body.
//
// Headers go out exactly in the order given, an empty value as an empty value. The transport adds only what
// the framing needs (Host, Content-Length) and the body's content type; it sends no Accept, Expect or
// User-Agent header of its own. A body is none, bytes with their content type sent verbatim, or a multipart
// form whose boundary the caller chooses. Names with characters outside the HTTP token set, and values with
// CR, LF or NUL, are refused before anything is sent. A plain value; any thread.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace Engine::Http {

// One header line: name and value as sent or received (names keep their case).
struct HttpHeader {
    std::string name;
    std::string value;
    bool operator==(const HttpHeader&) const = default;
};

// ---- Bodies ----

// No content at all: no Content-Type, and no Content-Length except the "0" that POST, PUT and PATCH carry.
struct NoBody {};

// Bytes sent as they are; `contentType` is the whole Content-Type value (none: no Content-Type header).
struct BytesBody {
    std::string bytes;
    std::optional<std::string> contentType;
};

// One part of a multipart form.
struct MultipartPart {
    std::string name;                        // the form field's name
    std::optional<std::string> fileName;     // sent as the part's filename when present
    std::optional<std::string> contentType;  // the part's Content-Type line when present
    std::string bytes;
};

// A multipart form, sent with "Content-Type: multipart/form-data; boundary=<boundary>" (no quotes). The
// boundary must be 1 to 70 characters of letters, digits and "'()+_,-./:=?" (a UUID serves).
struct MultipartBody {
    std::string boundary;
    std::vector<MultipartPart> parts;
};

using HttpBody = std::variant<NoBody, BytesBody, MultipartBody>;

// ---- Request ----

struct HttpRequest {
    std::string method = "GET";  // sent as given ("GET", "POST", "PUT", "DELETE", ...)
    std::string url;             // absolute http:// or https:// address
    std::vector<HttpHeader> headers;
    HttpBody body;

    HttpRequest() = default;
    HttpRequest(std::string requestMethod, std::string address)
        : method(std::move(requestMethod)), url(std::move(address)) {}

    HttpRequest& AddHeader(std::string name, std::string value) {
        headers.push_back({std::move(name), std::move(value)});
        return *this;
    }
    HttpRequest& SetBytes(std::string bytes, std::optional<std::string> contentType) {
        body = BytesBody{std::move(bytes), std::move(contentType)};
        return *this;
    }
    HttpRequest& SetMultipart(MultipartBody form) {
        body = std::move(form);
        return *this;
    }
};

}  // namespace Engine::Http
