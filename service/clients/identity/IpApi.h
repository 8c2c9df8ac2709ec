// IpApi: the REST client of the service's IP-address endpoint ("/api/IP"), answered with a list of texts.
//
// The one operation is a description on ClientBase (ClientBase.h: checks, address, statuses, threads): it
// fails as a task, never by throwing from the call, and its token reaches only the send. The request carries
// "Swagger-Origin" and no "Authorization". A client may serve several calls at once; set its properties from
// one thread.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/async/Cancellation.h"
#include "engine/async/Task.h"
#include "service/core/ClientBase.h"

namespace Tavrisk {

class IpApi : public ClientBase {
public:
    // GET "/api/IP" with "Swagger-Origin" (required; an empty text is sent empty); the texts are decoded
    // although the request asks for "text/plain".
    virtual Engine::Task<ApiResponse<std::optional<std::vector<std::string>>>> GetApiIpAsync(
        std::optional<std::string> swagger_Origin, Engine::CancellationToken cancellationToken = {});
};

}  // namespace Tavrisk
