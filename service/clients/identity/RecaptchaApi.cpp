/*
 * Sends a captcha token in the query and the origin in a header, and decodes a 200 into one
 * record.
 */
#include "service/clients/identity/RecaptchaApi.h"

namespace Tavrisk {

// The verdict is the decoded record, not the status, so callers must read it before acting on a
// 200.
Engine::Task<ApiResponse<std::shared_ptr<RecaptchaResponse>>> RecaptchaApi::GetApiRecaptchaVerifyAsync(
    std::optional<std::string> token, std::optional<std::string> swagger_Origin,
    Engine::CancellationToken cancellationToken) {
    using Verdict = std::shared_ptr<RecaptchaResponse>;
    return Send(Operation<ApiResponse<Verdict>>("GET", "/api/Recaptcha/Verify")
                    .Query("token", token)
                    .Header("Swagger-Origin", "swagger_Origin", swagger_Origin)
                    .Accept("text/plain")
                    .On({200}, Decoded<Verdict>()),
                std::move(cancellationToken));
}

}  // namespace Tavrisk
