// AutoStreamManagerApi: the REST client of the service's automatic streams ("/api/AutoStream"), which pair a
// subscription level with a release stream: lists, creates and deletes them.
//
// Every operation is one description on ClientBase (ClientBase.h: checks, address, statuses, threads): it
// fails as a task, never by throwing from the call, and its token reaches only the send. The creation and
// the deletion succeed on 204 alone and send no Accept; no request carries "Authorization". A client may
// serve several calls at once; set its properties from one thread.
#pragma once

#include <memory>

#include "engine/async/Cancellation.h"
#include "engine/async/Task.h"
#include "service/clients/release/ResultTypes.h"
#include "service/core/ClientBase.h"
#include "service/records/AutoStream.h"

namespace Tavrisk {

class AutoStreamManagerApi : public ClientBase {
public:
    // GET "/api/AutoStream?id=": the pairings ("id" left out when absent).
    virtual Engine::Task<ApiResponse<Clients::List<AutoStream>>> GetApiAutoStreamAsync(
        Clients::Text id, Engine::CancellationToken cancellationToken = {});
    // POST "/api/AutoStream" with the new pairing.
    virtual Engine::Task<ApiResponse<>> PostApiAutoStreamAsync(
        std::shared_ptr<AutoStream> body, Engine::CancellationToken cancellationToken = {});
    // DELETE "/api/AutoStream?id=".
    virtual Engine::Task<ApiResponse<>> DeleteApiAutoStreamAsync(
        Clients::Text id, Engine::CancellationToken cancellationToken = {});
};

}  // namespace Tavrisk
