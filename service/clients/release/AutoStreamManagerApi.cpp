/*
 * Builds each call on automatic streams as one Operation, chained from verb, path, inputs and
 * accepted statuses, and hands it with the token to Send. The On entries map a status to a result
 * or a failure. No method here touches a field, so calls share nothing through this code.
 */
#include "service/clients/release/AutoStreamManagerApi.h"

namespace Tavrisk {
namespace {
using Clients::List;
using Clients::Text;
}  // namespace

Engine::Task<ApiResponse<List<AutoStream>>> AutoStreamManagerApi::GetApiAutoStreamAsync(
    Text id, Engine::CancellationToken cancellationToken) {
    return Send(Operation<ApiResponse<List<AutoStream>>>("GET", "/api/AutoStream?")
                    .Query("id", id, Presence::Optional)
                    .Accept("application/json")
                    .On({200}, Decoded<List<AutoStream>>())
                    .OAuth(),
                std::move(cancellationToken));
}

Engine::Task<ApiResponse<>> AutoStreamManagerApi::PostApiAutoStreamAsync(
    std::shared_ptr<AutoStream> body, Engine::CancellationToken cancellationToken) {
    // The body lacks Presence::Optional, so a null pairing is not an input this description
    // allows.
    return Send(Operation<ApiResponse<>>("POST", "/api/AutoStream")
                    .Json("body", std::move(body), "application/json")
                    .On({204}, NoResult())
                    .OAuth(),
                std::move(cancellationToken));
}

Engine::Task<ApiResponse<>> AutoStreamManagerApi::DeleteApiAutoStreamAsync(
    Text id, Engine::CancellationToken cancellationToken) {
    // A 400 is decoded as text yet still fails the task. The <error_code> part is literal text in
    // this message.
    return Send(Operation<ApiResponse<>>("DELETE", "/api/AutoStream?")
                    .Query("id", id)
                    .On({204}, NoResult())
                    .On({400}, FailsDecoded<Text>("Error in execution. Header: [ErrorCode:<error_code>]"))
                    .OAuth(),
                std::move(cancellationToken));
}

}  // namespace Tavrisk
