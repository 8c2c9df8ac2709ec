// InitialiseApi: the start-up component that puts the service's base address in force.
//
// In its creation step, which runs before any component's start step, it sets ApiSettings::ActiveUrl to the
// address of the build (the development address in a development build, which is the same host) and records
// whether this is a development build. A development build is one compiled with TAVRISK_DEVELOPMENT_BUILD=1,
// or, when that flag is not given, one compiled without NDEBUG (a debug build). Nothing changes either value
// afterwards; the test reset clears `Development`. Main thread only.
#pragma once

#include <string_view>

#include "engine/core/Component.h"
#include "service/core/ApiSettings.h"

#ifndef TAVRISK_DEVELOPMENT_BUILD
#ifdef NDEBUG
#define TAVRISK_DEVELOPMENT_BUILD 0
#else
#define TAVRISK_DEVELOPMENT_BUILD 1
#endif
#endif

namespace Tavrisk {

class InitialiseApi : public Engine::Component {
public:
    // Whether this binary is a development build.
    static constexpr bool kDevelopmentBuild = TAVRISK_DEVELOPMENT_BUILD != 0;

    // True once a component has started in a development build; false before start-up and in a release
    // build.
    static bool Development();

    // The base address for a development or a release build.
    static constexpr std::string_view BaseAddressFor(bool developmentBuild) {
        return developmentBuild ? Settings::ApiSettings::ApiDevelopmentURL
                                : Settings::ApiSettings::ApiBaseURL;
    }

    void OnCreate() override;
};

}  // namespace Tavrisk
