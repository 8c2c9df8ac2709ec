/*
 * Lists, creates and removes conversions, with a second list under a product path. Each method
 * builds one Operation, giving the verb, path, input and the handling of expected statuses, and
 * passes it with the cancellation token to Send, whose task it returns without waiting.
 */
#include "service/clients/commerce/ConversionManagerApi.h"

namespace Tavrisk {

Engine::Task<ApiResponse<ConversionManagerApi::Conversions>> ConversionManagerApi::GetApiConversionAsync(
    Engine::CancellationToken cancellationToken) {
    return Send(Operation<ApiResponse<Conversions>>("GET", "/api/Conversion")
                    .Accept("application/json")
                    .On({200}, Decoded<Conversions>())
                    .OAuth(),
                std::move(cancellationToken));
}

Engine::Task<ApiResponse<>> ConversionManagerApi::PostApiConversionAsync(
    std::shared_ptr<GoogleAdsConversion> body, Engine::CancellationToken cancellationToken) {
    // Success is 204, which brings no content, so no result is decoded and the caller learns just
    // that the creation went through.
    return Send(Operation<ApiResponse<>>("POST", "/api/Conversion")
                    .Json("body", std::move(body))
                    .On({204}, NoResult())
                    .OAuth(),
                std::move(cancellationToken));
}

Engine::Task<ApiResponse<>> ConversionManagerApi::DeleteApiConversionAsync(
    std::optional<std::string> id, Engine::CancellationToken cancellationToken) {
    // The id travels in the query, not the path. 204 is the success, while a 400 has its own entry
    // so that its body is decoded as an optional text.
    return Send(Operation<ApiResponse<>>("DELETE", "/api/Conversion")
                    .Query("id", id)
                    .On({204}, NoResult())
                    .On({400}, FailsDecoded<std::optional<std::string>>(
                                   "Error in execution. Header: [ErrorCode:<error_code>]"))
                    .OAuth(),
                std::move(cancellationToken));
}

Engine::Task<ApiResponse<ConversionManagerApi::Conversions>>
ConversionManagerApi::GetApiConversionProductAsync(Engine::CancellationToken cancellationToken) {
    // Decodes to the same Conversions type as the plain list, so callers can handle both answers
    // alike; the path is the sole difference.
    return Send(Operation<ApiResponse<Conversions>>("GET", "/api/Conversion/Product")
                    .Accept("application/json")
                    .On({200}, Decoded<Conversions>())
                    .OAuth(),
                std::move(cancellationToken));
}

}  // namespace Tavrisk
