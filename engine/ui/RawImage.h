// RawImage: a graphic that shows a texture (any: a 2D texture, or a render texture such as a camera's
// target) through `uvRect`, the window of texture coordinates it shows ((0, 0, 1, 1), the whole texture,
// unless set). Without a texture it is a plain rectangle in its colour. Main thread only.
#pragma once

#include <memory>

#include "engine/math/Rect.h"
#include "engine/ui/Graphic.h"

namespace Engine {

class Texture;

class RawImage : public Graphic {
public:
    const std::shared_ptr<Texture>& texture() const { return texture_; }
    void SetTexture(std::shared_ptr<Texture> texture) { texture_ = std::move(texture); }
    const Rect& uvRect() const { return uvRect_; }
    void SetUvRect(const Rect& r) { uvRect_ = r; }

    std::shared_ptr<Texture> mainTexture() const override { return texture_; }
    void PopulateMesh(UIMesh& mesh) const override;

private:
    std::shared_ptr<Texture> texture_;
    Rect uvRect_{0.0f, 0.0f, 1.0f, 1.0f};
};

}  // namespace Engine
