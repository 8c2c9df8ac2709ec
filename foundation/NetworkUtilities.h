// NetworkUtilities: the app's web links. Each `Urls` member carries its web address as its member text
// (`EnumHelper::ToEnumString(NetworkUtilities::Urls::REGISTER_ACCOUNT)`).
//
// Constants: read them from any thread.
#pragma once

#include <cstdint>
#include <span>

#include "foundation/EnumHelper.h"

namespace Tavrisk {

class NetworkUtilities {
public:
    enum class Urls : std::int32_t {
        REGISTER_ACCOUNT = 0,  // the account sign-up and pricing page of the maker's web site
        REQUEST_HELP = 1,      // the contact page of the product's web site
    };

private:
    static constexpr EnumHelper::Member<Urls> kAddresses[] = {
        {Urls::REGISTER_ACCOUNT, "REGISTER_ACCOUNT", "https://www.brenmoor.example/pricing"},
        {Urls::REQUEST_HELP, "REQUEST_HELP", "https://www.lumora.example/contact"},
    };
    friend constexpr std::span<const EnumHelper::Member<Urls>> EnumMembers(Urls) { return kAddresses; }
};

}  // namespace Tavrisk
