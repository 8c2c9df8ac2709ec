// PlatformManagerApi: the REST client of the release service's platforms ("/api/Platform"): lists them,
// creates or modifies one, and deletes one by its identifier.
//
// Every operation is one description on ClientBase (ClientBase.h: checks, address, statuses, threads): it
// fails as a task, never by throwing from the call, and its token reaches only the send. Each asks for
// "text/plain" and reads JSON all the same; no request carries "Authorization". A client may serve several
// calls at once; set its properties from one thread.
#pragma once

#include <memory>

#include "engine/async/Cancellation.h"
#include "engine/async/Task.h"
#include "service/clients/release/ResultTypes.h"
#include "service/core/ClientBase.h"
#include "service/records/PlatformDto.h"

namespace Tavrisk {

class PlatformManagerApi : public ClientBase {
public:
    // GET "/api/Platform": the platforms.
    virtual Engine::Task<ApiResponse<Clients::List<PlatformDto>>> GetApiPlatformAsync(
        Engine::CancellationToken cancellationToken = {});
    // POST "/api/Platform" with the platform to create or modify (an absent body is sent as null).
    virtual Engine::Task<ApiResponse<Clients::Text>> PostApiPlatformAsync(
        std::shared_ptr<PlatformDto> body, Engine::CancellationToken cancellationToken = {});
    // DELETE "/api/Platform?platformId=".
    virtual Engine::Task<ApiResponse<Clients::Text>> DeleteApiPlatformAsync(
        Clients::Text platformId, Engine::CancellationToken cancellationToken = {});
};

}  // namespace Tavrisk
