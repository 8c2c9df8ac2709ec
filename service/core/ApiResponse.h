// ApiResponse: the result of a REST call that the service answered with a status the operation treats as
// success.
//
// ApiResponse<> carries the status and the header map; ApiResponse<TResult> adds the decoded body. Built once
// by the client operation (on the worker that handled the answer) and never changed, so any thread may read
// it.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace Tavrisk {

// Header name (as the HTTP client reports it, compared exactly) to its values: the response headers and the
// content headers of one answer, a content header replacing a response header of the same name.
using HeaderMap = std::map<std::string, std::vector<std::string>>;

template <class TResult = void>
class ApiResponse;

template <>
class ApiResponse<void> {
public:
    ApiResponse(std::int32_t statusCode, HeaderMap headers)
        : statusCode_(statusCode), headers_(std::move(headers)) {}

    std::int32_t StatusCode() const { return statusCode_; }
    const HeaderMap& Headers() const { return headers_; }

private:
    std::int32_t statusCode_;
    HeaderMap headers_;
};

template <class TResult>
class ApiResponse : public ApiResponse<void> {
public:
    ApiResponse(std::int32_t statusCode, HeaderMap headers, TResult result)
        : ApiResponse<void>(statusCode, std::move(headers)), result_(std::move(result)) {}

    // The decoded body.
    const TResult& Result() const { return result_; }

private:
    TResult result_;
};

}  // namespace Tavrisk
