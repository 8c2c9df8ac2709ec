// ApiSettings: the base address of the REST service.
//
// The address is a constant of the build; InitialiseApi copies it into `ActiveUrl` when the app starts, and
// every client copies `ActiveUrl` when it is constructed, so a later change reaches only clients made
// afterwards. `ActiveUrl` is absent until start-up (a client made before then builds addresses from the path
// alone). The test reset makes it absent again. Main thread only.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace Tavrisk::Settings {

class ApiSettings {
public:
    ApiSettings() = delete;

    // The service's host: an absolute HTTPS address without a path and without a trailing slash.
    static constexpr std::string_view ApiBaseURL = "https://api.tavrisk.example";
    // Development builds talk to the same service.
    static constexpr std::string_view ApiDevelopmentURL = ApiBaseURL;

    // The base address in force; absent until start-up sets it.
    static std::optional<std::string>& ActiveUrl();
};

}  // namespace Tavrisk::Settings
