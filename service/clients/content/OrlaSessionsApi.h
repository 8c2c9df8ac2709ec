// OrlaSessionsApi: the REST client of the service's anatomy sessions ("/OrlaSessions", without "/api"):
// lists them, creates one, and reads, replaces and deletes one by its code.
//
// Every operation is one description on ClientBase (ClientBase.h: checks, address, statuses, threads): it
// fails as a task, never by throwing from the call, and its token reaches only the send. Only 200 succeeds;
// every other status, 401 and 403 included, is unexpected. The code is escaped into one path segment, and
// "." or ".." is refused. No request carries "Authorization". A client may serve several calls at once; set
// its properties from one thread.
#pragma once

#include <memory>

#include "engine/async/Cancellation.h"
#include "engine/async/Task.h"
#include "service/clients/release/ResultTypes.h"
#include "service/core/ClientBase.h"
#include "service/records/AnatomySessionDto.h"

namespace Tavrisk {

class OrlaSessionsApi : public ClientBase {
public:
    // GET "/OrlaSessions": every session.
    virtual Engine::Task<ApiResponse<Clients::List<AnatomySessionDto>>> GetOrlaSessionsAsync(
        Engine::CancellationToken cancellationToken = {});
    // POST "/OrlaSessions" with the new session (an absent body is sent as null): the stored session.
    virtual Engine::Task<ApiResponse<std::shared_ptr<AnatomySessionDto>>> PostOrlaSessionsAsync(
        std::shared_ptr<AnatomySessionDto> body, Engine::CancellationToken cancellationToken = {});
    // GET "/OrlaSessions/{code}".
    virtual Engine::Task<ApiResponse<std::shared_ptr<AnatomySessionDto>>> GetOrlaSessions_codeAsync(
        Clients::Text code, Engine::CancellationToken cancellationToken = {});
    // PUT "/OrlaSessions/{code}" with the whole session (an absent body is sent as null); body not read.
    virtual Engine::Task<ApiResponse<>> PutOrlaSessions_codeAsync(
        Clients::Text code, std::shared_ptr<AnatomySessionDto> body,
        Engine::CancellationToken cancellationToken = {});
    // DELETE "/OrlaSessions/{code}"; body not read.
    virtual Engine::Task<ApiResponse<>> DeleteOrlaSessions_codeAsync(
        Clients::Text code, Engine::CancellationToken cancellationToken = {});
};

}  // namespace Tavrisk
