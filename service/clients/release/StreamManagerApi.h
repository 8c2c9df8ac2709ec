// StreamManagerApi: the REST client of the service's release streams ("/api/Stream"): lists, creates and
// deletes streams, adds users to a stream by e-mail and removes them, lists a stream's users, and reads the
// texts kept for one user.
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
#include "service/records/AddUserStream.h"
#include "service/records/StreamDto.h"
#include "service/records/UsersInStream.h"

namespace Tavrisk {

class StreamManagerApi : public ClientBase {
public:
    // GET "/api/Stream": the streams.
    virtual Engine::Task<ApiResponse<Clients::List<StreamDto>>> GetApiStreamAsync(
        Engine::CancellationToken cancellationToken = {});
    // POST "/api/Stream" with the new stream (an absent body is sent as null).
    virtual Engine::Task<ApiResponse<Clients::Text>> PostApiStreamAsync(
        std::shared_ptr<StreamDto> body, Engine::CancellationToken cancellationToken = {});
    // DELETE "/api/Stream?streamId=".
    virtual Engine::Task<ApiResponse<Clients::Text>> DeleteApiStreamAsync(
        Clients::Text streamId, Engine::CancellationToken cancellationToken = {});
    // GET "/api/Stream/User?userId=": the texts kept for the user.
    virtual Engine::Task<ApiResponse<Clients::Texts>> GetApiStreamUserAsync(
        Clients::Text userId, Engine::CancellationToken cancellationToken = {});
    // POST "/api/Stream/User" with the e-mail and stream name (an absent body is sent as null).
    virtual Engine::Task<ApiResponse<Clients::Text>> PostApiStreamUserAsync(
        std::shared_ptr<AddUserStream> body, Engine::CancellationToken cancellationToken = {});
    // DELETE "/api/Stream/User?streamName=&email=".
    virtual Engine::Task<ApiResponse<Clients::Text>> DeleteApiStreamUserAsync(
        Clients::Text streamName, Clients::Text email, Engine::CancellationToken cancellationToken = {});
    // GET "/api/Stream/User/List?streamName=": the users of the stream.
    virtual Engine::Task<ApiResponse<Clients::List<UsersInStream>>> GetApiStreamUserListAsync(
        Clients::Text streamName, Engine::CancellationToken cancellationToken = {});
};

}  // namespace Tavrisk
