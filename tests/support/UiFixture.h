// UiFixture: a SceneFixture with an 800 x 600 screen and a begun overlay canvas, and helpers that build
// rectangles and controls under it. Main thread only.
#pragma once

#include <string>

#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/core/SceneObject.h"
#include "tests/support/SceneFixture.h"

namespace Engine::Testing {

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

private:
    Handle<SceneObject> canvas_;
};

}  // namespace Engine::Testing
