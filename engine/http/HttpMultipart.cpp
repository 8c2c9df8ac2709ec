/*
 * Checks a multipart form and turns it into the bytes of a request body. CheckMultipart throws
 * std::invalid_argument on a boundary or part header text that would break the framing;
 * EncodeMultipart checks nothing itself, so a form has to pass the check before it is encoded.
 * Neither changes the form.
 */
#include <algorithm>
#include <stdexcept>
#include <string>
#include <string_view>

#include "engine/http/TextRules.h"
#include "engine/http/detail/HttpTransport.h"

namespace Engine::Http::Detail {

void CheckMultipart(const MultipartBody& form) {
    using TextRules::HasLineBreakOrNul;
    // Spaces may stand inside the boundary but not at its end: "a b" passes, "a " fails.
    const std::string_view b = form.boundary;
    const bool boundaryOk =
        !b.empty() && b.size() <= 70 && b.back() != ' ' && std::all_of(b.begin(), b.end(), [](char c) {
            return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                   std::string_view("'()+_,-./:=? ").find(c) != std::string_view::npos;
        });
    if (!boundaryOk)
        throw std::invalid_argument("The multipart boundary is not valid.");
    for (const auto& part : form.parts) {
        if (HasLineBreakOrNul(part.name) || (part.fileName && HasLineBreakOrNul(*part.fileName)) ||
            (part.contentType && HasLineBreakOrNul(*part.contentType)))
            throw std::invalid_argument("A multipart part's name, file name or type holds CR, LF or NUL.");
    }
}

std::string EncodeMultipart(const MultipartBody& form) {
    // A double quote would end the quoted name early; it is written percent-encoded, as browsers do.
    auto quoted = [](std::string_view text) {
        std::string out = "\"";
        for (char c : text)
            out += (c == '"') ? std::string("%22") : std::string(1, c);
        return out + "\"";
    };
    // An estimate that spares reallocations, not a bound: file names and types count only through
    // the flat 128.
    std::size_t size = form.boundary.size() + 8;
    for (const auto& part : form.parts)
        size += part.bytes.size() + part.name.size() + form.boundary.size() + 128;
    std::string out;
    out.reserve(size);
    for (const auto& part : form.parts) {
        out += "--" + form.boundary + "\r\n";
        out += "Content-Disposition: form-data; name=" + quoted(part.name);
        if (part.fileName)
            out += "; filename=" + quoted(*part.fileName);
        out += "\r\n";
        if (part.contentType)
            out += "Content-Type: " + *part.contentType + "\r\n";
        out += "\r\n";
        out += part.bytes;
        out += "\r\n";
    }
    // The two trailing hyphens mark the end of the form; a form without parts consists of this
    // line alone.
    out += "--" + form.boundary + "--\r\n";
    return out;
}

}  // namespace Engine::Http::Detail
