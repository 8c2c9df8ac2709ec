// ReleaseManagerApi: the REST client of the service's releases ("/api/Release"): lists, creates and deletes
// releases and live releases, and updates the recorded size of a release.
//
// Every operation is one description on ClientBase (ClientBase.h: checks, address, statuses, threads): it
// fails as a task, never by throwing from the call, and its token reaches only the send. Each asks for
// "text/plain" and reads JSON all the same; no request carries "Authorization". A client may serve several
// calls at once; set its properties from one thread.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/async/Cancellation.h"
#include "engine/async/Task.h"
#include "service/clients/release/ResultTypes.h"
#include "service/core/ClientBase.h"
#include "service/records/ReleasesDto.h"
#include "service/records/ReleasesId.h"
#include "service/records/ReleasesLive.h"
#include "service/records/ReleasesLiveDto.h"

namespace Tavrisk {

class ReleaseManagerApi : public ClientBase {
public:
    // GET "/api/Release?releaseId=": the releases.
    virtual Engine::Task<ApiResponse<Clients::List<ReleasesId>>> GetApiReleaseAsync(
        Clients::Text releaseId, Engine::CancellationToken cancellationToken = {});
    // POST "/api/Release" with the new release (an absent body is sent as null).
    virtual Engine::Task<ApiResponse<Clients::Text>> PostApiReleaseAsync(
        std::shared_ptr<ReleasesDto> body, Engine::CancellationToken cancellationToken = {});
    // DELETE "/api/Release?releaseId=".
    virtual Engine::Task<ApiResponse<Clients::Text>> DeleteApiReleaseAsync(
        Clients::Text releaseId, Engine::CancellationToken cancellationToken = {});
    // GET "/api/Release/Live?showPendingLive=": the live releases, those still pending when asked.
    virtual Engine::Task<ApiResponse<Clients::List<ReleasesLive>>> GetApiReleaseLiveAsync(
        bool showPendingLive, Engine::CancellationToken cancellationToken = {});
    // POST "/api/Release/Live" with the live release (an absent body is sent as null).
    virtual Engine::Task<ApiResponse<Clients::Text>> PostApiReleaseLiveAsync(
        std::shared_ptr<ReleasesLiveDto> body, Engine::CancellationToken cancellationToken = {});
    // DELETE "/api/Release/Live?liveReleaseId=".
    virtual Engine::Task<ApiResponse<Clients::Text>> DeleteApiReleaseLiveAsync(
        Clients::Text liveReleaseId, Engine::CancellationToken cancellationToken = {});
    // PUT "/api/Release/Size?releaseId=&sizeBytes=" with an empty text body.
    virtual Engine::Task<ApiResponse<Clients::Text>> PutApiReleaseSizeAsync(
        Clients::Text releaseId, std::int64_t sizeBytes, Engine::CancellationToken cancellationToken = {});
};

}  // namespace Tavrisk
