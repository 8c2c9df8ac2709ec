// NakamaApi: the REST client that fetches the keys of the Nakama service ("/api/Nakama/Keys").
//
// The one operation is a description on ClientBase (ClientBase.h: checks, address, statuses, threads): it
// fails as a task, never by throwing from the call, and its token reaches only the send. The request carries
// no "Authorization". A client may serve several calls at once; set its properties from one thread.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/async/Cancellation.h"
#include "engine/async/Task.h"
#include "service/core/ClientBase.h"
#include "service/records/NakamaInfo.h"

namespace Tavrisk {

class NakamaApi : public ClientBase {
public:
    using Keys = std::optional<std::vector<std::shared_ptr<NakamaInfo>>>;

    // GET "/api/Nakama/Keys" with "dicom-context" when `dicom_context` is given (an empty text is sent
    // empty); the keys are decoded although the request asks for "text/plain".
    virtual Engine::Task<ApiResponse<Keys>> GetApiNakamaKeysAsync(
        std::optional<std::string> dicom_context, Engine::CancellationToken cancellationToken = {});
};

}  // namespace Tavrisk
