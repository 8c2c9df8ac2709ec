/*
 * Opens web addresses in the in-app browser and downloads raw bytes through a coroutine.
 */
#include "foundation/NetworkUtilities.h"

#include <algorithm>
#include <cctype>
#include <memory>

#include "engine/http/HttpClient.h"
#include "engine/platform/InAppBrowser.h"

namespace Tavrisk {

void NetworkUtilities::OpenLink(Urls link) {
    OpenLink(EnumHelper::ToEnumString(link));
}

void NetworkUtilities::OpenLink(std::string_view url) {
    Engine::InAppBrowser::OpenURL(url);
}

// `URL` is taken by value, so the coroutine owns its text across the waits and can edit it in
// place.
Engine::Task<std::optional<std::vector<std::uint8_t>>> NetworkUtilities::GetDataFromURL(std::string URL) {
    // all_of is true for an empty range, so an empty text counts as blank too.
    const bool blank =
        std::all_of(URL.begin(), URL.end(), [](unsigned char c) { return std::isspace(c) != 0; });
    if (blank)
        co_return std::nullopt;
    std::erase(URL, '"');
    Engine::Http::HttpClient client;
    std::shared_ptr<Engine::Http::HttpResponse> response =
        co_await client.SendAsync(Engine::Http::HttpRequest("GET", URL));
    std::vector<std::uint8_t> body = co_await response->ReadAsBytesAsync();
    co_return std::optional<std::vector<std::uint8_t>>(std::move(body));
}

}  // namespace Tavrisk
