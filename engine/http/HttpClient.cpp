/*
 * Starts HTTP requests with settings each client copies when it is made, so later changes to the
 * shared defaults, guarded by a mutex, reach only clients created afterwards.
 */
#include "engine/http/HttpClient.h"

#include <exception>
#include <mutex>
#include <utility>

#include "engine/http/detail/HttpTransport.h"

namespace Engine::Http {
namespace {

std::mutex defaultsMutex;
HttpSettings defaults;

}  // namespace

HttpClient::HttpClient() : settings_(DefaultSettings()) {
}

HttpSettings HttpClient::DefaultSettings() {
    std::lock_guard lock(defaultsMutex);
    return defaults;
}

void HttpClient::SetDefaultSettings(const HttpSettings& settings) {
    std::lock_guard lock(defaultsMutex);
    defaults = settings;
}

// Validation errors come back as a failed task, not a throw from the call. Validation precedes the
// token check, so a bad request reports its own error even when already cancelled.
Task<std::shared_ptr<HttpResponse>> HttpClient::SendAsync(HttpRequest request,
                                                          CancellationToken cancellationToken) {
    using Result = Task<std::shared_ptr<HttpResponse>>;
    try {
        Detail::ValidateRequest(request);
    } catch (...) {
        return Result::FromException(std::current_exception());
    }
    if (cancellationToken.IsCancellationRequested())
        return Result::FromException(std::make_exception_ptr(OperationCanceledException()));
    return Detail::StartTransfer(std::move(request), settings_, std::move(cancellationToken));
}

}  // namespace Engine::Http
