// UiFixture: a SceneFixture with an 800 x 600 screen and a begun overlay canvas, and helpers that build
// rectangles and controls under it, and that draw the canvases into a render texture of the screen's size
// and read it back (needs the graphics context). Main thread only.
#pragma once

#include <algorithm>
#include <memory>
#include <string>

#include "engine/core/SceneObject.h"
#include "engine/graphics/RenderTexture.h"
#include "engine/graphics/Texture2D.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "tests/support/SceneFixture.h"

namespace Engine::Testing {

// The smallest pixel rectangle holding every pixel of a picture that passes a test, and how many do.
struct PixelExtent {
    int xMin = 1 << 30, yMin = 1 << 30, xMax = -1, yMax = -1;
    int count = 0;
    bool empty() const { return count == 0; }
    int width() const { return count ? xMax - xMin + 1 : 0; }
    int height() const { return count ? yMax - yMin + 1 : 0; }
    float centreX() const { return static_cast<float>(xMin + xMax + 1) * 0.5f; }
    float centreY() const { return static_cast<float>(yMin + yMax + 1) * 0.5f; }
    // Whether the pixels lie inside `r` (pixel units), `slack` pixels allowed beyond each edge.
    bool Inside(const Rect& r, int slack = 1) const {
        return empty() || (xMin >= r.xMin() - slack && xMax < r.xMax() + slack && yMin >= r.yMin() - slack &&
                           yMax < r.yMax() + slack);
    }
    template <class Test>
    static PixelExtent Where(const Texture2D& picture, Test&& test) {
        PixelExtent e;
        for (int y = 0; y < picture.height(); ++y) {
            for (int x = 0; x < picture.width(); ++x) {
                if (!test(x, y))
                    continue;
                ++e.count;
                e.xMin = std::min(e.xMin, x);
                e.yMin = std::min(e.yMin, y);
                e.xMax = std::max(e.xMax, x);
                e.yMax = std::max(e.yMax, y);
            }
        }
        return e;
    }
};

class UiFixture : public SceneFixture {
protected:
    void SetUp() override;

    Handle<SceneObject> canvasObject() const { return canvas_; }
    RectTransform& canvasRect() const;

    // A rectangle under `parent` (the canvas when empty) with fixed anchors at its parent's lower-left
    // corner: pivot (0, 0), so `position` is its lower-left corner in the parent's rectangle.
    Handle<SceneObject> MakeRect(const std::string& name, const Vector2& position, const Vector2& size,
                                 Handle<SceneObject> parent = {});
    // The same with an Image that catches the pointer.
    Handle<SceneObject> MakeImage(const std::string& name, const Vector2& position, const Vector2& size,
                                  Handle<SceneObject> parent = {});
    // A component `T` (a control) on a new image rectangle.
    template <class T>
    Handle<T> MakeControl(const std::string& name, const Vector2& position, const Vector2& size,
                          Handle<SceneObject> parent = {}) {
        Handle<SceneObject> object = MakeImage(name, position, size, parent);
        return object->AddComponent<T>();
    }

    static RectTransform& RectOf(const Handle<SceneObject>& object);

    // ---- Pictures ----
    // Draws every canvas (the canvas pass) into the fixture's target, of the screen's size with stencil bits,
    // cleared to transparent black first, and reads it back (bottom row first).
    std::shared_ptr<Texture2D> DrawCanvases();
    const std::shared_ptr<RenderTexture>& target() const { return target_; }
    // Writes the last picture to $TAVRISK_PICTURES/<name>.png when that variable is set, to look at.
    void SavePicture(const std::string& name) const;

private:
    Handle<SceneObject> canvas_;
    std::shared_ptr<RenderTexture> target_;
};

}  // namespace Engine::Testing
