/*
 * Sends one GET whose only input is a header and decodes a 200 as a list of texts.
 */
#include "service/clients/identity/IpApi.h"

namespace Tavrisk {

Engine::Task<ApiResponse<std::optional<std::vector<std::string>>>> IpApi::GetApiIpAsync(
    std::optional<std::string> swagger_Origin, Engine::CancellationToken cancellationToken) {
    using Texts = std::optional<std::vector<std::string>>;
    // Header takes the name sent on the wire first and the C++ parameter's name second.
    return Send(Operation<ApiResponse<Texts>>("GET", "/api/IP")
                    .Header("Swagger-Origin", "swagger_Origin", swagger_Origin)
                    .Accept("text/plain")
                    .On({200}, Decoded<Texts>()),
                std::move(cancellationToken));
}

}  // namespace Tavrisk
