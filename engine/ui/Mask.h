// Mask: clips everything below its object to the shape of the graphic on that object (its rectangle, or
// the pixels of its sprite that are not fully transparent). The graphic itself is drawn only while
// `showMaskGraphic` is on (the default). Masks nest: a child mask clips within its parent's shape.
//
// The canvas pass draws masks with the stencil buffer: the mask's shape raises the stencil value by one,
// its children draw where the value equals their depth of masks, and a graphic whose drawing material sets
// the integer "_StencilComp" draws with that comparison against its depth instead (6, not equal: only where
// the mask is not, which cuts the mask's shape out of it). A target without stencil bits draws the children
// unclipped, with one log line. Main thread only.
#pragma once

#include "engine/core/Component.h"

namespace Engine {

class Mask : public Component {
public:
    bool showMaskGraphic() const { return showMaskGraphic_; }
    void SetShowMaskGraphic(bool on) { showMaskGraphic_ = on; }

private:
    bool showMaskGraphic_ = true;
};

}  // namespace Engine
