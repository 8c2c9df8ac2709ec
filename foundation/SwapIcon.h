// SwapIcon: a toggle that swaps two graphics: its own check graphic is shown while it is on, `isOnGraphic`
// while it is off. The graphics are switched on each change of the value, not when the toggle is created.
// Main thread only.
#pragma once

#include "engine/core/Event.h"
#include "engine/core/Handle.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Toggle.h"

namespace Tavrisk {

class SwapIcon : public Engine::Toggle {
public:
    // Set in the scene: shown while the toggle is off.
    Engine::Handle<Engine::Graphic> isOnGraphic;

    void OnCreate() override;
    void OnDestroy() override;
    // Listener of the toggle's own value-changed event.
    void OnValueChanged(bool value);

private:
    void UpdateGraphics();
    Engine::ListenerToken listener_;
};

}  // namespace Tavrisk
