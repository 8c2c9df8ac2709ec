// LauncherV2Api: the REST client of the service's launcher, version 2 ("/api/Launcher/V2"): registers a
// device under its hardware identifier, assigns a device's metadata, and reads the subscription that a
// hardware identifier belongs to.
//
// Every operation is one description on ClientBase (ClientBase.h: checks, address, statuses, threads): it
// fails as a task, never by throwing from the call, and its token reaches only the send. Each asks for
// "text/plain" and reads JSON all the same; a 400 carries the service's text; no request carries
// "Authorization". A client may serve several calls at once; set its properties from one thread.
#pragma once

#include <memory>

#include "engine/async/Cancellation.h"
#include "engine/async/Task.h"
#include "service/clients/release/ResultTypes.h"
#include "service/core/ClientBase.h"
#include "service/records/DeviceMetadataAssign.h"
#include "service/records/Subscription.h"

namespace Tavrisk {

class LauncherV2Api : public ClientBase {
public:
    // POST "/api/Launcher/V2/Device?hardwareId=" with an empty text body.
    virtual Engine::Task<ApiResponse<Clients::Text>> PostApiLauncherV2DeviceAsync(
        Clients::Text hardwareId, Engine::CancellationToken cancellationToken = {});
    // PUT "/api/Launcher/V2/Device" with the assignment (an absent body is sent as null).
    virtual Engine::Task<ApiResponse<Clients::Text>> PutApiLauncherV2DeviceAsync(
        std::shared_ptr<DeviceMetadataAssign> body, Engine::CancellationToken cancellationToken = {});
    // GET "/api/Launcher/V2/Subscription?hardwareId=": the subscription of the hardware.
    virtual Engine::Task<ApiResponse<std::shared_ptr<Subscription>>> GetApiLauncherV2SubscriptionAsync(
        Clients::Text hardwareId, Engine::CancellationToken cancellationToken = {});
};

}  // namespace Tavrisk
