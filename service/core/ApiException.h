// ApiException: the failure of a REST call that got an answer it does not accept (an unexpected status, a
// missing body, a body that does not decode), or of a call that the call wrapper found no connection for
// (ErrorCode 0).
//
// ApiException<> derives from std::exception, and ApiException<TResult> derives from ApiException<> and adds
// the error body decoded as the operation's declared error type, so `catch (const ApiException<>&)` catches
// every form. The message is composed once by the constructor:
//     message + "\n\nStatus: " + statusCode + "\nResponse: \n" + the response cut to 512 UTF-16 code units
// ("(null)" when there is no response). The cut never splits a character: an astral character (a surrogate
// pair) that would straddle unit 512 is left out whole, so the cut text holds 511 units; bytes of the
// response that are not valid UTF-8 appear as U+FFFD, each counting one unit. `Response` keeps the whole text
// as given.
//
// The message holds part of the response body, so the log never shows it: LogDescription() gives the type
// name and the status alone (an unobserved failed task is logged through it).
//
// Built once (on the worker that handled the answer) and never changed; copies share the state, so any thread
// may read it and copying never throws.
#pragma once

#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "engine/async/LoggableFailure.h"
#include "service/core/ApiResponse.h"
#include "service/records/JsonBinding.h"

namespace Tavrisk {

template <class TResult = void>
class ApiException;

template <>
class ApiException<void> : public std::exception, public Engine::LoggableFailure {
public:
    // The cut of the response text in the message, in UTF-16 code units.
    static constexpr std::size_t kResponseUnitsInMessage = 512;

    // An empty `message` stands for an absent one; an empty `headers` for a failure that got no answer.
    ApiException(std::string message, std::int32_t statusCode, std::optional<std::string> response,
                 std::optional<HeaderMap> headers, std::exception_ptr innerException = nullptr);

    // The composed message.
    const char* what() const noexcept override;
    std::int32_t ErrorCode() const noexcept { return state_->errorCode; }
    // The whole body text as read; empty when the body was decoded from the stream; absent on some paths.
    const std::optional<std::string>& Response() const noexcept { return state_->response; }
    const std::optional<HeaderMap>& Headers() const noexcept { return state_->headers; }
    // The cause (the JSON reader's failure when a body does not decode), or null.
    std::exception_ptr InnerException() const noexcept { return state_->inner; }

    // "HTTP Response: \n\n" + Response + "\n\n" + the exception's own text: its type name, ": ", the message,
    // and the inner exception's text after " ---> " when there is one. (No call trace: this platform keeps
    // none.)
    virtual std::string ToString() const;
    // "<type name> (status <ErrorCode>)": nothing of the body.
    std::string LogDescription() const override;

protected:
    ApiException(std::string typeName, std::string message, std::int32_t statusCode,
                 std::optional<std::string> response, std::optional<HeaderMap> headers,
                 std::exception_ptr innerException);

private:
    struct State {
        std::string typeName;
        std::string message;
        std::int32_t errorCode = 0;
        std::optional<std::string> response;
        std::optional<HeaderMap> headers;
        std::exception_ptr inner;
    };
    std::shared_ptr<const State> state_;
};

template <class TResult>
class ApiException : public ApiException<void> {
public:
    ApiException(std::string message, std::int32_t statusCode, std::optional<std::string> response,
                 std::optional<HeaderMap> headers, TResult result,
                 std::exception_ptr innerException = nullptr)
        : ApiException<void>("Tavrisk::ApiException<" + JsonBinding::TypeName<TResult>() + ">",
                             std::move(message), statusCode, std::move(response), std::move(headers),
                             std::move(innerException)),
          result_(std::make_shared<const TResult>(std::move(result))) {}

    // The error body decoded as the operation's declared error type.
    const TResult& Result() const noexcept { return *result_; }

private:
    std::shared_ptr<const TResult> result_;
};

}  // namespace Tavrisk
