// AvatarManagerApi: the REST client of the service's avatars ("/api/Avatar?userId="): read a text for the
// user's avatar, upload a file as the avatar (a multipart form with the one part "file"), and remove it.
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
#include "service/records/FileParameter.h"

namespace Tavrisk {

class AvatarManagerApi : public ClientBase {
public:
    // GET "/api/Avatar?userId=": a text for the avatar; 400 "Request failed." with a text.
    virtual Engine::Task<ApiResponse<std::optional<std::string>>> GetApiAvatarAsync(
        std::optional<std::string> userId, Engine::CancellationToken cancellationToken = {});
    // POST "/api/Avatar?userId=" with `file` as the form part "file" (named "file" when it has no name). The
    // stream is the request's once the form is built: a file behind it is closed then.
    virtual Engine::Task<ApiResponse<std::optional<std::string>>> PostApiAvatarAsync(
        std::optional<std::string> userId, std::shared_ptr<FileParameter> file,
        Engine::CancellationToken cancellationToken = {});
    // DELETE "/api/Avatar?userId=".
    virtual Engine::Task<ApiResponse<std::optional<std::string>>> DeleteApiAvatarAsync(
        std::optional<std::string> userId, Engine::CancellationToken cancellationToken = {});
};

}  // namespace Tavrisk
