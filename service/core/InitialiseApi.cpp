#include "service/core/InitialiseApi.h"

#include <string>

#include "engine/core/StaticState.h"

namespace Tavrisk {
namespace {

bool& DevelopmentFlag() {
    static bool* const flag = [] {
        static bool value = false;
        Engine::StaticState::Register([] { value = false; });
        return &value;
    }();
    return *flag;
}

}  // namespace

bool InitialiseApi::Development() {
    return DevelopmentFlag();
}

void InitialiseApi::OnCreate() {
    // The engine has no background-running switch: its frame loop only runs while the host steps it, so
    // there is nothing to turn off here.
    Settings::ApiSettings::ActiveUrl() = std::string(BaseAddressFor(kDevelopmentBuild));
    DevelopmentFlag() = kDevelopmentBuild;
}

}  // namespace Tavrisk
