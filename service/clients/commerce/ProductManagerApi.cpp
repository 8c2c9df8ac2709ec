/*
 * Builds the list, modify and delete requests for products as chains of verb, path, argument,
 * accepted type and status handlers, and hands each chain to Send, which yields the caller's task.
 * The methods keep no state of their own and can be called in any order.
 */
#include "service/clients/commerce/ProductManagerApi.h"

namespace Tavrisk {
namespace {
using Text = std::optional<std::string>;
}  // namespace

Engine::Task<ApiResponse<ProductManagerApi::Products>> ProductManagerApi::GetApiProductAsync(
    Engine::CancellationToken cancellationToken) {
    return Send(Operation<ApiResponse<Products>>("GET", "/api/Product")
                    .Accept("text/plain")
                    .On({200}, Decoded<Products>())
                    .OAuth(),
                std::move(cancellationToken));
}

Engine::Task<ApiResponse<Text>> ProductManagerApi::PostApiProductAsync(
    std::shared_ptr<ProductDto> body, Engine::CancellationToken cancellationToken) {
    // Presence::Optional admits a null product, so a missing body does not fail the call by
    // itself.
    return Send(Operation<ApiResponse<Text>>("POST", "/api/Product")
                    .Json("body", std::move(body), "application/json-patch+json", Presence::Optional)
                    .Accept("text/plain")
                    .On({200}, Decoded<Text>())
                    .On({400}, FailsDecoded<Text>("Error occurred in the Product modification."))
                    .OAuth(),
                std::move(cancellationToken));
}

Engine::Task<ApiResponse<Text>> ProductManagerApi::DeleteApiProductAsync(
    Text productId, Engine::CancellationToken cancellationToken) {
    // The path brings its own question mark ahead of productId. A null identifier fails the task,
    // since the argument is not marked optional.
    return Send(Operation<ApiResponse<Text>>("DELETE", "/api/Product?")
                    .Query("productId", productId)
                    .Accept("text/plain")
                    .On({200}, Decoded<Text>())
                    .On({400}, FailsDecoded<Text>("Error occurred in the Product Deletion."))
                    .OAuth(),
                std::move(cancellationToken));
}

}  // namespace Tavrisk
