/*
 * Describes the launcher's device and subscription calls as Operations and runs them through Send.
 * Inputs travel either in the query or as a JSON body, never both. A 200 is decoded into the
 * result, while a 400 is decoded as text and fails the task.
 */
#include "service/clients/release/LauncherV2Api.h"

namespace Tavrisk {
namespace {
using Clients::Text;
using TextResponse = ApiResponse<Text>;
}  // namespace

Engine::Task<TextResponse> LauncherV2Api::PostApiLauncherV2DeviceAsync(
    Text hardwareId, Engine::CancellationToken cancellationToken) {
    // The identifier travels in the query, so the body has a type but no content. A JSON answer of
    // "abc", quotes included, yields the text abc.
    return Send(Operation<TextResponse>("POST", "/api/Launcher/V2/Device")
                    .Query("hardwareId", hardwareId)
                    .Empty("text/plain")
                    .Accept("text/plain")
                    .On({200}, Decoded<Text>())
                    .On({400}, FailsDecoded<Text>("Error in request."))
                    .OAuth(),
                std::move(cancellationToken));
}

Engine::Task<TextResponse> LauncherV2Api::PutApiLauncherV2DeviceAsync(
    std::shared_ptr<DeviceMetadataAssign> body, Engine::CancellationToken cancellationToken) {
    // The body is one assignment object, not an array of patch operations, whatever the media type
    // suggests.
    return Send(Operation<TextResponse>("PUT", "/api/Launcher/V2/Device")
                    .Json("body", std::move(body), "application/json-patch+json", Presence::Optional)
                    .Accept("text/plain")
                    .On({200}, Decoded<Text>())
                    .On({400}, FailsDecoded<Text>("Error in request."))
                    .OAuth(),
                std::move(cancellationToken));
}

Engine::Task<ApiResponse<std::shared_ptr<Subscription>>> LauncherV2Api::GetApiLauncherV2SubscriptionAsync(
    Text hardwareId, Engine::CancellationToken cancellationToken) {
    // The two On entries decode different types: a Subscription on 200, plain text on 400.
    return Send(Operation<ApiResponse<std::shared_ptr<Subscription>>>("GET", "/api/Launcher/V2/Subscription")
                    .Query("hardwareId", hardwareId)
                    .Accept("text/plain")
                    .On({200}, Decoded<std::shared_ptr<Subscription>>())
                    .On({400}, FailsDecoded<Text>("Error in request."))
                    .OAuth(),
                std::move(cancellationToken));
}

}  // namespace Tavrisk
