// What the conformance tables of the release and content clients share: the service's fixed messages and
// the bodies that several tables send.
#pragma once

#include <exception>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

#include "service/core/ArgumentNullException.h"
#include "support/ServiceStandIn.h"
#include "tests/support/ClientConformance.h"

namespace Tavrisk::Testing::ReleaseContent {

using Text = std::optional<std::string>;

inline constexpr const char* kUnauthorized = "OAuth - Unauthorized";
inline constexpr const char* kForbidden = "OAuth - Forbidden";
inline constexpr const char* kRequestError = "Error in request.";
inline constexpr const char* kExecutionError = "Error in execution. Header: [ErrorCode:<error_code>]";
inline constexpr const char* kPatchJson = "application/json-patch+json";
inline constexpr const char* kJson = "application/json";
inline constexpr const char* kText = "text/plain";
// The empty body of an operation that takes none.
inline constexpr const char* kEmptyJson = "application/json; charset=utf-8";
inline constexpr const char* kEmptyText = "text/plain; charset=utf-8";
// A value that needs escaping, as it travels.
inline constexpr const char* kAwkward = "a b/c&d=e";
inline constexpr const char* kAwkwardEscaped = "a%20b%2Fc%26d%3De";

// A 204 that carries a body all the same. HTTP gives a 204 no content, so the client reads none; the
// connection closes after it, so that the stray bytes cannot be taken for the start of the next answer.
inline Support::Answer NoContentWithBody(int status, std::string body) {
    Support::Answer answer = Support::Answer::Text(status, std::move(body));
    answer.WithHeader("Connection", "close");
    return answer;
}

// The refusal of a path value that is a dot segment: std::invalid_argument naming the parameter, no
// ArgumentNullException.
inline Conformance::Expect RefusedDotSegment(std::string name) {
    return Conformance::Expect([name](const Conformance::Outcome& outcome) {
        try {
            if (outcome.failure) {
                std::rethrow_exception(outcome.failure);
            }
            ADD_FAILURE() << "expected the refusal of a dot segment, got success";
        } catch (const ArgumentNullException& e) {
            ADD_FAILURE() << "expected the refusal of a dot segment, got " << e.what();
        } catch (const std::invalid_argument& e) {
            EXPECT_NE(std::string(e.what()).find("'" + name + "' cannot be a dot segment"), std::string::npos)
                << e.what();
        } catch (...) {
            ADD_FAILURE() << "another failure: " << Conformance::Detail::Described(outcome.failure);
        }
    });
}

}  // namespace Tavrisk::Testing::ReleaseContent
