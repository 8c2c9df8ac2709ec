// ConversionManagerApi: the REST client of the service's advertising conversions ("/api/Conversion"): list
// the GoogleAdsConversion records, create one, remove one by its identifier, and list
// "/api/Conversion/Product".
//
// Every operation is one description on ClientBase (ClientBase.h: checks, address, statuses, threads): it
// fails as a task, never by throwing from the call, and its token reaches only the send. No request carries
// "Authorization". A client may serve several calls at once; set its properties from one thread.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/async/Cancellation.h"
#include "engine/async/Task.h"
#include "service/core/ClientBase.h"
#include "service/records/GoogleAdsConversion.h"

namespace Tavrisk {

class ConversionManagerApi : public ClientBase {
public:
    using Conversions = std::optional<std::vector<std::shared_ptr<GoogleAdsConversion>>>;

    // GET "/api/Conversion".
    virtual Engine::Task<ApiResponse<Conversions>> GetApiConversionAsync(
        Engine::CancellationToken cancellationToken = {});
    // POST "/api/Conversion" with the record; succeeds on 204 alone.
    virtual Engine::Task<ApiResponse<>> PostApiConversionAsync(
        std::shared_ptr<GoogleAdsConversion> body, Engine::CancellationToken cancellationToken = {});
    // DELETE "/api/Conversion?id="; succeeds on 204 alone.
    virtual Engine::Task<ApiResponse<>> DeleteApiConversionAsync(
        std::optional<std::string> id, Engine::CancellationToken cancellationToken = {});
    // GET "/api/Conversion/Product".
    virtual Engine::Task<ApiResponse<Conversions>> GetApiConversionProductAsync(
        Engine::CancellationToken cancellationToken = {});
};

}  // namespace Tavrisk
