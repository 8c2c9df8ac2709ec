// ProductManagerApi: the REST client of the service's products ("/api/Product"): list them (each element
// read as a StreamDto, the type the service declares), send one (a modification), and delete one.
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
#include "service/records/ProductDto.h"
#include "service/records/StreamDto.h"

namespace Tavrisk {

class ProductManagerApi : public ClientBase {
public:
    using Products = std::optional<std::vector<std::shared_ptr<StreamDto>>>;

    // GET "/api/Product".
    virtual Engine::Task<ApiResponse<Products>> GetApiProductAsync(
        Engine::CancellationToken cancellationToken = {});
    // POST "/api/Product" with the product ("application/json-patch+json"; an absent body is null).
    virtual Engine::Task<ApiResponse<std::optional<std::string>>> PostApiProductAsync(
        std::shared_ptr<ProductDto> body, Engine::CancellationToken cancellationToken = {});
    // DELETE "/api/Product?productId=".
    virtual Engine::Task<ApiResponse<std::optional<std::string>>> DeleteApiProductAsync(
        std::optional<std::string> productId, Engine::CancellationToken cancellationToken = {});
};

}  // namespace Tavrisk
