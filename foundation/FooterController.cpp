/*
 * Creation and focus changes run the same rewrite, which builds the text once and sets it on each
 * footer whose handle yields a label.
 */
#include "foundation/FooterController.h"

#include <chrono>
#include <ctime>
#include <string>

#include "engine/core/Clock.h"

namespace Tavrisk {
namespace {

int LocalYear() {
    const std::time_t now = std::chrono::system_clock::to_time_t(Engine::WallClock::Now());
    std::tm local{};
    localtime_r(&now, &local);
    // tm_year counts years from 1900, so 127 gives 2027.
    return local.tm_year + 1900;
}

}  // namespace

void FooterController::ResetFooters() {
    const std::string text = "Tavrisk " + std::to_string(LocalYear());
    for (const auto& footer : footers) {
        if (Engine::Text* label = footer.Get())
            label->SetText(text);
    }
}

void FooterController::OnCreate() {
    ResetFooters();
}

void FooterController::OnApplicationFocus(bool focused) {
    (void)focused;
    ResetFooters();
}

}  // namespace Tavrisk
