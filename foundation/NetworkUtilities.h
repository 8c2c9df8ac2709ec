// NetworkUtilities: the app's web links, opening them, and plain web downloads. Each `Urls` member carries
// its web address as its member text (`EnumHelper::ToEnumString(NetworkUtilities::Urls::REGISTER_ACCOUNT)`).
//
// The constants may be read from any thread; OpenLink and GetDataFromURL are called on the main thread.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/async/Task.h"
#include "foundation/EnumHelper.h"

namespace Tavrisk {

class NetworkUtilities {
public:
    enum class Urls : std::int32_t {
        REGISTER_ACCOUNT = 0,  // the account sign-up and pricing page of the maker's web site
        REQUEST_HELP = 1,      // the contact page of the product's web site
    };

    // Opens the address of `link` in the in-app browser.
    static void OpenLink(Urls link);
    static void OpenLink(std::string_view url);

    // The body of one GET of `URL` with every double quote removed, read whole as bytes, whatever the status
    // of the answer (an error page comes back like any other body). None, and no request, for a blank
    // address. No authorisation header and no connectivity probe. Fails with Engine::Http::HttpError when no
    // answer comes, and with its InvalidAddress kind for a text that is not an absolute http(s) address.
    // Continues on the main thread after each wait when called there.
    static Engine::Task<std::optional<std::vector<std::uint8_t>>> GetDataFromURL(std::string URL);

private:
    static constexpr EnumHelper::Member<Urls> kAddresses[] = {
        {Urls::REGISTER_ACCOUNT, "REGISTER_ACCOUNT", "https://www.brenmoor.example/pricing"},
        {Urls::REQUEST_HELP, "REQUEST_HELP", "https://www.lumora.example/contact"},
    };
    friend constexpr std::span<const EnumHelper::Member<Urls>> EnumMembers(Urls) { return kAddresses; }
};

}  // namespace Tavrisk
