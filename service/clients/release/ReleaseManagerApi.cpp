/*
 * Covers releases, live releases and a release's size, with each request written as one Operation
 * that Send carries out. The reads decode lists of records and map 200 alone. The calls that
 * change something return the service's text on 200 and fail with a decoded text on 400, each
 * under a message set here. No state is kept here between calls, so any ordering between them is
 * up to the caller.
 */
#include "service/clients/release/ReleaseManagerApi.h"

namespace Tavrisk {
namespace {
using Clients::List;
using Clients::Text;
using TextResponse = ApiResponse<Text>;
}  // namespace

Engine::Task<ApiResponse<List<ReleasesId>>> ReleaseManagerApi::GetApiReleaseAsync(
    Text releaseId, Engine::CancellationToken cancellationToken) {
    // releaseId is not marked optional, so this asks about a given release, although the answer is
    // still a list.
    return Send(Operation<ApiResponse<List<ReleasesId>>>("GET", "/api/Release?")
                    .Query("releaseId", releaseId)
                    .Accept("text/plain")
                    .On({200}, Decoded<List<ReleasesId>>())
                    .OAuth(),
                std::move(cancellationToken));
}

Engine::Task<TextResponse> ReleaseManagerApi::PostApiReleaseAsync(
    std::shared_ptr<ReleasesDto> body, Engine::CancellationToken cancellationToken) {
    // Presence::Optional lets a null body through to the service, which then decides; it is not
    // refused beforehand.
    return Send(Operation<TextResponse>("POST", "/api/Release")
                    .Json("body", std::move(body), "application/json-patch+json", Presence::Optional)
                    .Accept("text/plain")
                    .On({200}, Decoded<Text>())
                    .On({400}, FailsDecoded<Text>("Error occurred in the release creation."))
                    .OAuth(),
                std::move(cancellationToken));
}

Engine::Task<TextResponse> ReleaseManagerApi::DeleteApiReleaseAsync(
    Text releaseId, Engine::CancellationToken cancellationToken) {
    return Send(Operation<TextResponse>("DELETE", "/api/Release?")
                    .Query("releaseId", releaseId)
                    .Accept("text/plain")
                    .On({200}, Decoded<Text>())
                    .On({400}, FailsDecoded<Text>("Error occurred in the release deletion."))
                    .OAuth(),
                std::move(cancellationToken));
}

Engine::Task<ApiResponse<List<ReleasesLive>>> ReleaseManagerApi::GetApiReleaseLiveAsync(
    bool showPendingLive, Engine::CancellationToken cancellationToken) {
    // A plain bool has no absent state, so the caller's choice is part of every request, false
    // included.
    return Send(Operation<ApiResponse<List<ReleasesLive>>>("GET", "/api/Release/Live?")
                    .Query("showPendingLive", showPendingLive)
                    .Accept("text/plain")
                    .On({200}, Decoded<List<ReleasesLive>>())
                    .OAuth(),
                std::move(cancellationToken));
}

Engine::Task<TextResponse> ReleaseManagerApi::PostApiReleaseLiveAsync(
    std::shared_ptr<ReleasesLiveDto> body, Engine::CancellationToken cancellationToken) {
    // Same shape as the release creation, but with its own path, record type and failure message.
    return Send(Operation<TextResponse>("POST", "/api/Release/Live")
                    .Json("body", std::move(body), "application/json-patch+json", Presence::Optional)
                    .Accept("text/plain")
                    .On({200}, Decoded<Text>())
                    .On({400}, FailsDecoded<Text>("Error occurred in the Live Release creation."))
                    .OAuth(),
                std::move(cancellationToken));
}

Engine::Task<TextResponse> ReleaseManagerApi::DeleteApiReleaseLiveAsync(
    Text liveReleaseId, Engine::CancellationToken cancellationToken) {
    // The key is liveReleaseId, not the releaseId used for releases. Both are Text, so the
    // compiler cannot catch one passed for the other.
    return Send(Operation<TextResponse>("DELETE", "/api/Release/Live?")
                    .Query("liveReleaseId", liveReleaseId)
                    .Accept("text/plain")
                    .On({200}, Decoded<Text>())
                    .On({400}, FailsDecoded<Text>("Error occurred in the live release deletion."))
                    .OAuth(),
                std::move(cancellationToken));
}

Engine::Task<TextResponse> ReleaseManagerApi::PutApiReleaseSizeAsync(
    Text releaseId, std::int64_t sizeBytes, Engine::CancellationToken cancellationToken) {
    // The size is 64 bits wide because a release may exceed what 32 signed bits hold: 3000000000
    // bytes is already above 2147483647. Both values go in the query, which leaves the body empty.
    return Send(Operation<TextResponse>("PUT", "/api/Release/Size?")
                    .Query("releaseId", releaseId)
                    .Query("sizeBytes", sizeBytes)
                    .Empty("text/plain")
                    .Accept("text/plain")
                    .On({200}, Decoded<Text>())
                    .On({400}, FailsDecoded<Text>("Error occurred in the release creation."))
                    .OAuth(),
                std::move(cancellationToken));
}

}  // namespace Tavrisk
