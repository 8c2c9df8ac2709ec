/*
 * Emits one quad from the graphic's rectangle, texture window and colour, or nothing without a
 * rectangle.
 */
#include "engine/ui/RawImage.h"

#include "engine/ui/RectTransform.h"

namespace Engine {

void RawImage::PopulateMesh(UIMesh& mesh) const {
    if (const RectTransform* rt = rectTransform())
        mesh.AddQuad(rt->rect(), uvRect_, color());
}

}  // namespace Engine
