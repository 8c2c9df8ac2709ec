// RecaptchaApi: the REST client that asks the service to verify a captcha token ("/api/Recaptcha/Verify").
//
// The one operation is a description on ClientBase (ClientBase.h: checks, address, statuses, threads): it
// fails as a task, never by throwing from the call, and its token reaches only the send. The request carries
// "Swagger-Origin" and no "Authorization". A client may serve several calls at once; set its properties from
// one thread.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "engine/async/Cancellation.h"
#include "engine/async/Task.h"
#include "service/core/ClientBase.h"
#include "service/records/RecaptchaResponse.h"

namespace Tavrisk {

class RecaptchaApi : public ClientBase {
public:
    // GET "/api/Recaptcha/Verify?token=" with "Swagger-Origin" (required; an empty text is sent empty); the
    // verdict is decoded although the request asks for "text/plain".
    virtual Engine::Task<ApiResponse<std::shared_ptr<RecaptchaResponse>>> GetApiRecaptchaVerifyAsync(
        std::optional<std::string> token, std::optional<std::string> swagger_Origin,
        Engine::CancellationToken cancellationToken = {});
};

}  // namespace Tavrisk
