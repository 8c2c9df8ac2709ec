/*
 * Changes the stencil comparison on a copy, not on the base material.
 */
#include "foundation/CutoutMaskUI.h"

namespace Tavrisk {

std::shared_ptr<Engine::Material> CutoutMaskUI::materialForRendering() const {
    const std::shared_ptr<Engine::Material> base = Image::materialForRendering();
    // A null base still yields a default-constructed material.
    auto copy = base ? std::make_shared<Engine::Material>(*base) : std::make_shared<Engine::Material>();
    copy->SetInt("_StencilComp", kStencilNotEqual);
    return copy;
}

}  // namespace Tavrisk
