/*
 * Lists, stores and deletes platforms by describing each request as an Operation and handing it to
 * Send. The listing yields records, while the two changing calls yield the service's text. Those
 * two also map a 400 to a failure with a message of their own; the listing has no such entry.
 */
#include "service/clients/release/PlatformManagerApi.h"

namespace Tavrisk {
namespace {
using Clients::List;
using Clients::Text;
using TextResponse = ApiResponse<Text>;
}  // namespace

Engine::Task<ApiResponse<List<PlatformDto>>> PlatformManagerApi::GetApiPlatformAsync(
    Engine::CancellationToken cancellationToken) {
    return Send(Operation<ApiResponse<List<PlatformDto>>>("GET", "/api/Platform")
                    .Accept("text/plain")
                    .On({200}, Decoded<List<PlatformDto>>())
                    .OAuth(),
                std::move(cancellationToken));
}

Engine::Task<TextResponse> PlatformManagerApi::PostApiPlatformAsync(
    std::shared_ptr<PlatformDto> body, Engine::CancellationToken cancellationToken) {
    // Nothing outside the body tells a creation from a modification, so a 400 to either one fails
    // with this same message.
    return Send(Operation<TextResponse>("POST", "/api/Platform")
                    .Json("body", std::move(body), "application/json-patch+json", Presence::Optional)
                    .Accept("text/plain")
                    .On({200}, Decoded<Text>())
                    .On({400}, FailsDecoded<Text>("Error occurred in the platform modification."))
                    .OAuth(),
                std::move(cancellationToken));
}

Engine::Task<TextResponse> PlatformManagerApi::DeleteApiPlatformAsync(
    Text platformId, Engine::CancellationToken cancellationToken) {
    // Success needs a 200 with a body to decode; an empty 204 is not mapped.
    return Send(Operation<TextResponse>("DELETE", "/api/Platform?")
                    .Query("platformId", platformId)
                    .Accept("text/plain")
                    .On({200}, Decoded<Text>())
                    .On({400}, FailsDecoded<Text>("Error occurred in the platform Deletion."))
                    .OAuth(),
                std::move(cancellationToken));
}

}  // namespace Tavrisk
