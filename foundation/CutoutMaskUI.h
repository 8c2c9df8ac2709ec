// CutoutMaskUI: an image that, inside a mask, is drawn only where the mask is not, so that its shape is cut
// out of the masked area. Every request for its drawing material gets a new copy of the image's material with
// the stencil comparison "_StencilComp" set to 6 (not equal). Main thread only.
#pragma once

#include <memory>

#include "engine/graphics/Material.h"
#include "engine/ui/Image.h"

namespace Tavrisk {

class CutoutMaskUI : public Engine::Image {
public:
    static constexpr int kStencilNotEqual = 6;

    std::shared_ptr<Engine::Material> materialForRendering() const override;
};

}  // namespace Tavrisk
