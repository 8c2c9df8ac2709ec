/*
 * Sends one GET to the configured probe address and reduces the outcome to a bool; the try block
 * also covers building the client and the request, so an exception there gives false too.
 */
#include "service/core/ConnectionCheck.h"

#include <memory>
#include <string>

#include "engine/http/HttpClient.h"
#include "service/core/ConnectionSettings.h"

namespace Tavrisk {
Engine::Task<bool> ConnectionCheck::InternetAvailable() {
    try {
        Engine::Http::HttpClient client;
        Engine::Http::HttpRequest request("GET", Settings::ConnectionSettings::ProbeAddress());
        const std::shared_ptr<Engine::Http::HttpResponse> response =
            co_await client.SendAsync(std::move(request)).ConfigureAwait(false);
        // Released unread: only the status counts.
        co_return response->IsSuccessStatusCode();
    } catch (...) {
        co_return false;
    }
}

}  // namespace Tavrisk
