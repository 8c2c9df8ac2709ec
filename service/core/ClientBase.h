// ClientBase: the one engine behind every REST client of the service. A client derives from it and describes
// each operation in a few lines (an `Operation`: verb, path, parameters, body, Accept, bearer, status table);
// `Send` builds, sends and answers it the same way for all of them.
//
// A call, in order:
//   1. required path and query parameters and a required JSON body are checked (ArgumentNullException naming
//      the parameter; nothing is sent);
//   2. the address: BaseUrl with every trailing "/" removed (empty when absent), the path with each
//      "{placeholder}" replaced by its escaped value, then "key=value&" per query parameter that has a value
//      (an optional one is left out when absent) and the last character ("&", or the "?" when no pair was
//      written) removed; values are converted by ConvertToString and escaped by EscapeDataString; a path
//      value that is empty, "." or ".." fails with std::invalid_argument, since it would drop a segment or
//      be taken as a dot segment and move the call to another address;
//   3. a new HttpClient with the default settings and a new request: header parameters (a required one
//      that is absent fails here, an empty value is sent empty), the body (JSON text with the operation's
//      content type; the empty text with "<type>; charset=utf-8"; or a multipart form with a random UUID
//      boundary), the verb, the Accept header when the operation names one, and "Authorization: Bearer
//      <token>" with the token that UserAccount holds at this moment ("Bearer " alone before sign-in);
//   4. the request is sent with the caller's token, completing on the response headers (the token reaches
//      only the send); the header map merges the response headers with the content headers, a content header
//      replacing a response header of the same (exactly compared) name;
//   5. the status is matched exactly against the table; its handler gives the result or raises; any other
//      status raises "The HTTP status code of the response was not expected (<status>).".
// Failures of the transport (no answer, an unusable address, cancellation during the send) pass through
// unchanged; so do errors of the JSON writer for a request body and of the text conversions.
//
// An answer has *no content* when it brought zero body bytes and neither a Content-Length nor a Content-Type
// header. Zero bytes with either header are an empty content: the empty text, which the JSON reader takes as
// null (a null-body failure, or a deserialization failure for a truth value). A body to decode is gathered
// by the transport's asynchronous reads and then parsed, not parsed from a blocking stream: the pool workers
// that would block on such a stream are the ones that complete the reads. Decoding, about one copy of a body
// is held at a time: its pieces are let go (their pages handed back) as the parse passes them, a long text
// is decoded straight into a text of its own size and moves on into the record (a 50 MB body peaks near
// 1.2 times its size in the process). Read as text (ReadResponseAsString), the text is held beside what is
// made of it, since it travels with the result. Every body read whole is capped by the transport
// (HttpSettings::maxBodyBytes, 64 MiB by default: HttpError BodyTooLarge past it).
//
// Threads: `Send` runs on the calling thread up to the send (the main thread for every caller in the app), so
// the address, the token and the request body are taken there; everything after it (header map, handlers,
// body reads, the result or failure) runs on pool workers, and an awaiting caller continues on its own
// thread. A call takes what it needs from the client when it starts, so the client object may go before the
// call ends, and one client may serve several calls at once. The client's own properties are set from one
// thread.
#pragma once

#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "engine/async/Cancellation.h"
#include "engine/async/Task.h"
#include "engine/core/TypeTraits.h"
#include "engine/http/HttpClient.h"
#include "engine/http/HttpRequest.h"
#include "engine/http/HttpResponse.h"
#include "foundation/EnumHelper.h"
#include "service/core/ApiException.h"
#include "service/core/ApiResponse.h"
#include "service/core/ArgumentNullException.h"
#include "service/core/ObjectResponseResult.h"
#include "service/records/FileParameter.h"
#include "service/records/JsonBinding.h"

namespace Tavrisk {

// ---- Operation descriptions ----

// Whether an absent parameter fails the call (Required) or is left out (Optional).
enum class Presence { Required, Optional };

// One path, query or header parameter with its value already converted to text.
struct OperationParameter {
    enum class Place { Path, Query, Header };
    Place place = Place::Query;
    // The placeholder name, the query key or the header name.
    std::string key;
    // The parameter's name in the argument-null error ("email", "swagger_Origin").
    std::string name;
    // The converted value; absent when the argument was absent.
    std::optional<std::string> value;
    Presence presence = Presence::Required;
};

// One file of a multipart body under its part name.
struct OperationFile {
    std::string name;
    std::shared_ptr<FileParameter> file;
};

// The request body of an operation.
struct OperationBody {
    enum class Kind { None, Json, Empty, Multipart };
    Kind kind = Kind::None;
    // Json: the whole Content-Type value; Empty: the media type, sent with "; charset=utf-8".
    std::string contentType;
    // Json: the parameter's name, whether it must be present, whether it is absent, and its writer (run on
    // the calling thread when the request is built).
    std::string name;
    Presence presence = Presence::Optional;
    bool absent = false;
    std::function<std::string()> write;
    // Multipart: the files in order.
    std::vector<OperationFile> files;
};

// What a status handler works from: the answer, its header map and the client's reading mode.
struct AnswerContext {
    std::shared_ptr<Engine::Http::HttpResponse> response;
    HeaderMap headers;
    std::int32_t status = 0;
    bool readResponseAsString = false;
};

// A handler that gives the operation's result, and one that always raises.
template <class R>
using SuccessHandler = std::function<Engine::Task<R>(const AnswerContext&)>;
using FailureHandler = std::function<Engine::Task<void>(const AnswerContext&)>;

// One row of the status table: the statuses (compared exactly) that share one handler.
template <class R>
struct StatusCase {
    StatusCase(std::vector<int> codes, SuccessHandler<R> success)
        : statuses(std::move(codes)), handler(std::move(success)) {}
    StatusCase(std::vector<int> codes, FailureHandler failure)
        : statuses(std::move(codes)), handler(std::move(failure)) {}

    std::vector<int> statuses;
    std::variant<SuccessHandler<R>, FailureHandler> handler;
};

// Everything that varies from one operation to the next, written as one chain per operation:
//     Operation<ApiResponse<std::shared_ptr<UserDto>>>("GET", "/api/Me")
//         .Accept("application/json").Bearer()
//         .On({200}, Decoded<std::shared_ptr<UserDto>>()).On({401}, Fails("OAuth - Unauthorized"))
// `R` is ApiResponse<> or ApiResponse<TResult>. Parameters are converted to text as they are added.
template <class R>
class Operation {
public:
    // `path` starts with "/"; "{name}" marks a path placeholder; a "?" is added when there are query
    // parameters.
    Operation(std::string verb, std::string path) : verb(std::move(verb)), path(std::move(path)) {}

    // Path, query and header parameters, in the order of the operation's parameter list.
    template <class V>
    Operation& Path(std::string name, const V& value);
    template <class V>
    Operation& Query(std::string key, const V& value, Presence presence = Presence::Required);
    template <class V>
    Operation& Header(std::string header, std::string name, const V& value,
                      Presence presence = Presence::Required);

    // `body` written as JSON text with `contentType` as the whole Content-Type; an absent body is an
    // argument error when required and the text null otherwise.
    template <class B>
    Operation& Json(std::string name, B body, std::string contentType = "application/json",
                    Presence presence = Presence::Required);
    // The empty text, sent as "<mediaType>; charset=utf-8": POST and PUT without a body parameter.
    Operation& Empty(std::string mediaType = "application/json");
    // One file of a multipart form (a random UUID boundary) under its part name. When the request is built,
    // an absent file fails naming the part, a blank file name or a part type that is no media type fails with
    // std::invalid_argument, and a file behind the data stream is closed once it has been read.
    Operation& File(std::string name, std::shared_ptr<FileParameter> file);

    Operation& Accept(std::string mediaType) {
        accept = std::move(mediaType);
        return *this;
    }
    // "Authorization: Bearer <UserAccount::AccessToken()>".
    Operation& Bearer() {
        bearer = true;
        return *this;
    }
    // A row of the status table.
    Operation& On(std::vector<int> codes, SuccessHandler<R> handler) {
        statuses.emplace_back(std::move(codes), std::move(handler));
        return *this;
    }
    Operation& On(std::vector<int> codes, FailureHandler handler) {
        statuses.emplace_back(std::move(codes), std::move(handler));
        return *this;
    }
    // The two rows that most of the service's operations list: 401 "OAuth - Unauthorized" and 403
    // "OAuth - Forbidden", each with the body as text.
    Operation& OAuth();

    std::string verb;
    std::string path;
    std::vector<OperationParameter> parameters;
    OperationBody body;
    std::optional<std::string> accept;
    bool bearer = false;
    std::vector<StatusCase<R>> statuses;
};

// ---- The client template ----

class ClientBase {
    template <class R>
    friend class Operation;

public:
    // BaseUrl from Settings::ApiSettings::ActiveUrl as it is now; ReadResponseAsString false.
    ClientBase();
    virtual ~ClientBase() = default;
    ClientBase(const ClientBase&) = default;
    ClientBase& operator=(const ClientBase&) = default;

    const std::optional<std::string>& BaseUrl() const { return baseUrl_; }
    void SetBaseUrl(std::optional<std::string> baseUrl) { baseUrl_ = std::move(baseUrl); }
    // Whether decoded bodies are read as text first (their text then travels with the result or failure).
    bool ReadResponseAsString() const { return readResponseAsString_; }
    void SetReadResponseAsString(bool value) { readResponseAsString_ = value; }

    // ---- Value conversion and escaping
    // The text of a path, query or header value (invariant culture): "" for an absent value; an enumeration
    // member's attached text, else its number; "true"/"false"; Base64 for bytes; the elements of a list
    // joined with ","; texts as they are; numbers in their shortest exact form.
    template <class T>
    static std::string ConvertToString(const T& value);
    // URI data escaping: every byte but A-Z, a-z, 0-9, "-", ".", "_" and "~" as "%XX" (upper-case hex).
    static std::string EscapeDataString(std::string_view text);
    // The header map of an answer (see the top of this file).
    static HeaderMap MergeHeaders(const std::vector<Engine::Http::HttpHeader>& headers,
                                  const std::vector<Engine::Http::HttpHeader>& contentHeaders);

protected:
    // ---- Status handlers
    // Success without a body read: ApiResponse<>.
    static SuccessHandler<ApiResponse<>> NoResult();
    // Success with the body decoded as T; an absent value is the null-body failure (not for bool).
    template <class T>
    static SuccessHandler<ApiResponse<T>> Decoded();
    // Success with the body read as text (absent without content) and converted to T
    // (std::optional<std::string> or bool).
    template <class T>
    static SuccessHandler<ApiResponse<T>> AsText();
    // ApiException with `message` and the body as text ("" without content).
    static FailureHandler Fails(std::string message);
    // ApiException<E> with `message` and the body decoded as E; an absent value is the null-body failure.
    template <class E>
    static FailureHandler FailsDecoded(std::string message);
    // ApiException<E> with `message` and the body read as text (absent without content) converted to E.
    template <class E>
    static FailureHandler FailsAsText(std::string message);

    // ---- Sending
    template <class R>
    Engine::Task<R> Send(Operation<R> operation, Engine::CancellationToken cancellationToken) const;

    // The body reader: the body decoded as T. No content gives the empty value of T (false for bool) and "".
    // Reading as text, the text travels in the result and in the failure "Could not deserialize the response
    // body string as <T>."; otherwise the text is "" and the failure reads "... body stream as <T>.". Only
    // the JSON reader's errors become ApiException (with the reader's error inside); read errors pass
    // through. The token is not used: a body read is never cancelled.
    template <class T>
    Engine::Task<ObjectResponseResult<T>> ReadObjectResponseAsync(
        std::shared_ptr<Engine::Http::HttpResponse> response, HeaderMap headers,
        Engine::CancellationToken cancellationToken) const;

private:
    // ---- Building blocks shared by every operation (ClientBase.cpp)
    struct BodyText {
        std::string text;
        bool noContent = false;
    };
    // The whole body, and whether the answer had no content at all.
    static Engine::Task<BodyText> ReadBody(std::shared_ptr<Engine::Http::HttpResponse> response);
    // The same as pieces, for the JSON reader.
    struct BodyPieces {
        std::deque<std::string> pieces;
        bool noContent = false;
    };
    static Engine::Task<BodyPieces> ReadPieces(std::shared_ptr<Engine::Http::HttpResponse> response);
    // The JSON value of a body's pieces, each let go once the reader is past it; decoded as DecodeText does.
    static JsonBinding::Value ParsePieces(std::deque<std::string> pieces);
    // Text as a UTF-8 reader sees it: a UTF-8 byte-order mark is dropped, a UTF-16 one turns the bytes into
    // UTF-8. Every body read as text goes through it.
    static std::string DecodeText(std::string bytes);
    // A text result converted to T.
    template <class T>
    static T ConvertText(const std::optional<std::string>& text);
    static bool ParseBoolean(const std::optional<std::string>& text);
    template <class T>
    static Engine::Task<ObjectResponseResult<T>> ReadObject(
        std::shared_ptr<Engine::Http::HttpResponse> response, HeaderMap headers, bool asString);
    [[noreturn]] static void ThrowNullBody(const AnswerContext& answer, std::string text);
    // The failures; `answer` lives in the calling Send until they end.
    static Engine::Task<void> FailWithText(std::string message, const AnswerContext& answer);
    template <class E>
    static Engine::Task<void> FailWithDecoded(std::string message, const AnswerContext& answer);
    template <class E>
    static Engine::Task<void> FailWithConvertedText(std::string message, const AnswerContext& answer);
    static FailureHandler UnexpectedStatus();

    // Request building on the calling thread (steps 1 to 3).
    struct Prepared {
        Engine::Http::HttpRequest request;
        bool readResponseAsString = false;
    };
    Prepared Prepare(const std::vector<OperationParameter>& parameters, const OperationBody& body,
                     const std::string& verb, const std::string& path,
                     const std::optional<std::string>& accept, bool bearer) const;
    // Sends with `client` and builds the answer's context (step 4), off the calling thread once sent.
    static Engine::Task<AnswerContext> Exchange(Engine::Http::HttpClient& client, Prepared prepared,
                                                Engine::CancellationToken cancellationToken);

    static std::string NewBoundary();
    static std::string Base64(std::span<const std::uint8_t> bytes);

    std::optional<std::string> baseUrl_;
    bool readResponseAsString_ = false;
};

// ---- Implementation ----

namespace Detail {
using Engine::IsOptional;
using Engine::IsSharedPtr;
using Engine::IsVector;

template <class T>
bool IsAbsent(const T& value) {
    if constexpr (IsOptional<T>::value || IsSharedPtr<T>::value) {
        return !value;
    } else {
        return false;
    }
}

std::string NumberText(std::int64_t value);
std::string NumberText(std::uint64_t value);
std::string NumberText(double value);
}  // namespace Detail

template <class T>
std::string ClientBase::ConvertToString(const T& value) {
    using namespace Detail;
    if constexpr (IsOptional<T>::value || IsSharedPtr<T>::value) {
        return value ? ConvertToString(*value) : std::string();
    } else if constexpr (std::is_enum_v<T>) {
        if constexpr (EnumHelper::Described<T>) {
            if (const std::optional<std::string_view> text = EnumHelper::EnumText(value)) {
                return std::string(*text);
            }
        }
        using U = std::underlying_type_t<T>;
        if constexpr (std::is_signed_v<U>) {
            return NumberText(static_cast<std::int64_t>(static_cast<U>(value)));
        } else {
            return NumberText(static_cast<std::uint64_t>(static_cast<U>(value)));
        }
    } else if constexpr (std::is_same_v<T, bool>) {
        return value ? "true" : "false";
    } else if constexpr (std::is_same_v<T, std::vector<std::uint8_t>>) {
        return Base64(value);
    } else if constexpr (IsVector<T>::value) {
        std::string joined;
        for (std::size_t i = 0; i < value.size(); ++i) {
            if (i > 0) {
                joined += ',';
            }
            joined += ConvertToString(value[i]);
        }
        return joined;
    } else if constexpr (std::is_convertible_v<const T&, std::string_view>) {
        return std::string(std::string_view(value));
    } else if constexpr (std::is_integral_v<T> && std::is_signed_v<T>) {
        return NumberText(static_cast<std::int64_t>(value));
    } else if constexpr (std::is_integral_v<T>) {
        return NumberText(static_cast<std::uint64_t>(value));
    } else if constexpr (std::is_floating_point_v<T>) {
        return NumberText(static_cast<double>(value));
    } else {
        static_assert(std::is_void_v<T>, "no text form for this parameter type");
    }
}

namespace Detail {
template <class V>
std::optional<std::string> ConvertedOrAbsent(const V& value) {
    if (IsAbsent(value)) {
        return std::nullopt;
    }
    return ClientBase::ConvertToString(value);
}
}  // namespace Detail

template <class R>
template <class V>
Operation<R>& Operation<R>::Path(std::string name, const V& value) {
    std::string key = name;
    parameters.push_back({OperationParameter::Place::Path, std::move(key), std::move(name),
                          Detail::ConvertedOrAbsent(value), Presence::Required});
    return *this;
}

template <class R>
template <class V>
Operation<R>& Operation<R>::Query(std::string key, const V& value, Presence presence) {
    std::string name = key;
    parameters.push_back({OperationParameter::Place::Query, std::move(key), std::move(name),
                          Detail::ConvertedOrAbsent(value), presence});
    return *this;
}

template <class R>
template <class V>
Operation<R>& Operation<R>::Header(std::string header, std::string name, const V& value, Presence presence) {
    parameters.push_back({OperationParameter::Place::Header, std::move(header), std::move(name),
                          Detail::ConvertedOrAbsent(value), presence});
    return *this;
}

template <class R>
template <class B>
Operation<R>& Operation<R>::Json(std::string name, B value, std::string contentType, Presence presence) {
    body = OperationBody{};
    body.kind = OperationBody::Kind::Json;
    body.contentType = std::move(contentType);
    body.name = std::move(name);
    body.presence = presence;
    body.absent = Detail::IsAbsent(value);
    body.write = [value = std::move(value)] { return JsonBinding::Dump(JsonBinding::Write(value)); };
    return *this;
}

template <class R>
Operation<R>& Operation<R>::Empty(std::string mediaType) {
    body = OperationBody{};
    body.kind = OperationBody::Kind::Empty;
    body.contentType = std::move(mediaType);
    return *this;
}

template <class R>
Operation<R>& Operation<R>::File(std::string name, std::shared_ptr<FileParameter> file) {
    body.kind = OperationBody::Kind::Multipart;
    body.files.push_back({std::move(name), std::move(file)});
    return *this;
}

template <class R>
Operation<R>& Operation<R>::OAuth() {
    return On({401}, ClientBase::Fails("OAuth - Unauthorized"))
        .On({403}, ClientBase::Fails("OAuth - Forbidden"));
}

template <class T>
T ClientBase::ConvertText(const std::optional<std::string>& text) {
    if constexpr (std::is_same_v<T, std::optional<std::string>>) {
        return text;
    } else if constexpr (std::is_same_v<T, bool>) {
        return ParseBoolean(text);
    } else {
        static_assert(std::is_void_v<T>, "a text result is a text or a truth value");
    }
}

template <class T>
Engine::Task<ObjectResponseResult<T>> ClientBase::ReadObject(
    std::shared_ptr<Engine::Http::HttpResponse> response, HeaderMap headers, bool asString) {
    if (!response) {
        co_return ObjectResponseResult<T>(T{}, std::string());
    }
    const std::int32_t status = response->StatusCode();
    if (asString) {
        BodyText body = co_await ReadBody(response).ConfigureAwait(false);
        if (body.noContent) {
            co_return ObjectResponseResult<T>(T{}, std::string());
        }
        try {
            T object = JsonBinding::Read<T>(JsonBinding::Parse(body.text));
            co_return ObjectResponseResult<T>(std::move(object), body.text);
        } catch (const JsonBindingException&) {
            throw ApiException<>(
                "Could not deserialize the response body string as " + JsonBinding::TypeName<T>() + ".",
                status, body.text, std::move(headers), std::current_exception());
        }
    }
    BodyPieces body = co_await ReadPieces(response).ConfigureAwait(false);
    if (body.noContent) {
        co_return ObjectResponseResult<T>(T{}, std::string());
    }
    try {
        // About one copy at a time: each piece of the body goes once parsed, the parse's texts move into
        // the record.
        T object = JsonBinding::Read<T>(ParsePieces(std::move(body.pieces)));
        co_return ObjectResponseResult<T>(std::move(object), std::string());
    } catch (const JsonBindingException&) {
        throw ApiException<>(
            "Could not deserialize the response body stream as " + JsonBinding::TypeName<T>() + ".", status,
            std::string(), std::move(headers), std::current_exception());
    }
}

template <class T>
Engine::Task<ObjectResponseResult<T>> ClientBase::ReadObjectResponseAsync(
    std::shared_ptr<Engine::Http::HttpResponse> response, HeaderMap headers,
    Engine::CancellationToken) const {
    return ReadObject<T>(std::move(response), std::move(headers), readResponseAsString_);
}

template <class T>
SuccessHandler<ApiResponse<T>> ClientBase::Decoded() {
    return [](const AnswerContext& answer) -> Engine::Task<ApiResponse<T>> {
        ObjectResponseResult<T> read =
            co_await ReadObject<T>(answer.response, answer.headers, answer.readResponseAsString)
                .ConfigureAwait(false);
        if constexpr (!std::is_same_v<T, bool>) {
            if (!read.Object()) {
                ThrowNullBody(answer, read.Text());
            }
        }
        co_return ApiResponse<T>(answer.status, answer.headers, read.Object());
    };
}

template <class T>
SuccessHandler<ApiResponse<T>> ClientBase::AsText() {
    return [](const AnswerContext& answer) -> Engine::Task<ApiResponse<T>> {
        BodyText body = co_await ReadBody(answer.response).ConfigureAwait(false);
        std::optional<std::string> text;
        if (!body.noContent) {
            text = std::move(body.text);
        }
        co_return ApiResponse<T>(answer.status, answer.headers, ConvertText<T>(text));
    };
}

template <class E>
Engine::Task<void> ClientBase::FailWithDecoded(std::string message, const AnswerContext& answer) {
    ObjectResponseResult<E> read =
        co_await ReadObject<E>(answer.response, answer.headers, answer.readResponseAsString)
            .ConfigureAwait(false);
    if constexpr (!std::is_same_v<E, bool>) {
        if (!read.Object()) {
            ThrowNullBody(answer, read.Text());
        }
    }
    throw ApiException<E>(std::move(message), answer.status, read.Text(), answer.headers, read.Object());
}

template <class E>
Engine::Task<void> ClientBase::FailWithConvertedText(std::string message, const AnswerContext& answer) {
    BodyText body = co_await ReadBody(answer.response).ConfigureAwait(false);
    std::optional<std::string> text;
    if (!body.noContent) {
        text = std::move(body.text);
    }
    E converted = ConvertText<E>(text);
    throw ApiException<E>(std::move(message), answer.status, std::move(text), answer.headers,
                          std::move(converted));
}

// The handlers copy their message into the coroutine, which thus never reads the handler object itself.
template <class E>
FailureHandler ClientBase::FailsDecoded(std::string message) {
    return [message = std::move(message)](const AnswerContext& answer) {
        return FailWithDecoded<E>(message, answer);
    };
}

template <class E>
FailureHandler ClientBase::FailsAsText(std::string message) {
    return [message = std::move(message)](const AnswerContext& answer) {
        return FailWithConvertedText<E>(message, answer);
    };
}

template <class R>
Engine::Task<R> ClientBase::Send(Operation<R> operation, Engine::CancellationToken cancellationToken) const {
    // Up to the send this runs on the calling thread; `this` is not touched after it.
    Prepared prepared = Prepare(operation.parameters, operation.body, operation.verb, operation.path,
                                operation.accept, operation.bearer);
    // Declared before the answer, so that the response goes first and the client last.
    Engine::Http::HttpClient client;
    const AnswerContext answer =
        co_await Exchange(client, std::move(prepared), std::move(cancellationToken)).ConfigureAwait(false);
    for (const StatusCase<R>& row : operation.statuses) {
        bool listed = false;
        for (int status : row.statuses) {
            listed = listed || status == answer.status;
        }
        if (!listed) {
            continue;
        }
        if (const auto* success = std::get_if<SuccessHandler<R>>(&row.handler)) {
            co_return co_await (*success)(answer).ConfigureAwait(false);
        }
        co_await std::get<FailureHandler>(row.handler)(answer).ConfigureAwait(false);
        throw std::logic_error("A failure handler returned without raising.");
    }
    co_await UnexpectedStatus()(answer).ConfigureAwait(false);
    throw std::logic_error("A failure handler returned without raising.");
}

}  // namespace Tavrisk
