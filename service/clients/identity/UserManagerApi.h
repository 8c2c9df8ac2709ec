// UserManagerApi: the REST client of the service's user management ("/api/User"): read, change, create and
// delete a user, remove or force a user's second factor, and verify a user by e-mail link or one-time code.
//
// Every operation is one description on ClientBase (ClientBase.h: checks, address, statuses, threads): it
// fails as a task, never by throwing from the call, and its token reaches only the send. No request carries
// "Authorization". A client may serve several calls at once; set its properties from one thread.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "engine/async/Cancellation.h"
#include "engine/async/Task.h"
#include "service/core/ClientBase.h"
#include "service/records/CreateUser.h"
#include "service/records/UpdateUser.h"

namespace Tavrisk {

class UserManagerApi : public ClientBase {
public:
    // GET "/api/User?userId=": the user as text ("userId" left out when absent).
    virtual Engine::Task<ApiResponse<std::optional<std::string>>> GetApiUserAsync(
        std::optional<std::string> userId, Engine::CancellationToken cancellationToken = {});
    // PUT "/api/User?userId=" with the changes ("application/json-patch+json"; an absent body is null).
    virtual Engine::Task<ApiResponse<std::optional<std::string>>> PutApiUserAsync(
        std::optional<std::string> userId, std::shared_ptr<UpdateUser> body,
        Engine::CancellationToken cancellationToken = {});
    // DELETE "/api/User?userId=".
    virtual Engine::Task<ApiResponse<std::optional<std::string>>> DeleteApiUserAsync(
        std::optional<std::string> userId, Engine::CancellationToken cancellationToken = {});
    // POST "/api/User" with the new user; the 200 answer is taken as plain text.
    virtual Engine::Task<ApiResponse<std::optional<std::string>>> PostApiUserAsync(
        std::shared_ptr<CreateUser> body, Engine::CancellationToken cancellationToken = {});
    // DELETE "/api/User/MFA?userId=": removes the user's second factor.
    virtual Engine::Task<ApiResponse<std::optional<std::string>>> DeleteApiUserMfaAsync(
        std::optional<std::string> userId, Engine::CancellationToken cancellationToken = {});
    // PUT "/api/User/MFA/Force?userId=": forces a second factor on the user; 400 carries ProblemDetails.
    virtual Engine::Task<ApiResponse<>> PutApiUserMfaForceAsync(
        std::optional<std::string> userId, Engine::CancellationToken cancellationToken = {});
    // GET "/api/User/Verify?userId=&email=&token=&redirectUrl=": the e-mail link's verification.
    virtual Engine::Task<ApiResponse<>> GetApiUserVerifyAsync(
        std::optional<std::string> userId, std::optional<std::string> email, std::optional<std::string> token,
        std::optional<std::string> redirectUrl, Engine::CancellationToken cancellationToken = {});
    // GET "/api/User/Verify/OTP?userId=&otp=": verification by one-time code.
    virtual Engine::Task<ApiResponse<>> GetApiUserVerifyOtpAsync(
        std::optional<std::string> userId, std::optional<std::string> otp,
        Engine::CancellationToken cancellationToken = {});
    // GET "/api/User/Verify/Resend?userId=": sends the verification again.
    virtual Engine::Task<ApiResponse<>> GetApiUserVerifyResendAsync(
        std::optional<std::string> userId, Engine::CancellationToken cancellationToken = {});
};

}  // namespace Tavrisk
