// Canvas: the root of a user-interface tree, on an object with a RectTransform.
//
// A root canvas (one whose object has no parent) sizes its rectangle to the screen divided by `scaleFactor`.
// In overlay mode it also places it so that its world space is the screen's pixel space (lower-left corner at
// the origin, scaled by `scaleFactor`), and screen points map straight to world points. In camera mode the
// rectangle stays where the scene put it and screen points reach it along the rays of its `EventCamera`.
// A canvas on an object below another canvas is part of that canvas's tree.
//
// The screen size is process-wide (`Canvas::SetScreenSize`, 1920 x 1080 unless set); every root canvas
// follows it. Enabled canvases are listed for the event system's hit tests (`Canvas::All()`), which puts
// overlay canvases above camera canvases, then orders by `sortingOrder` and then by the root's sibling index.
//
// The canvas pass (CanvasRenderer) draws every enabled root canvas after the cameras: an overlay canvas into
// its `targetTexture` when one is given (cleared to transparent first) or else into the screen target, a
// camera-mode canvas through its camera into the camera's target.
//
// Main thread only.
#pragma once

#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/math/Vector2.h"
#include "engine/ui/EventCamera.h"

namespace Engine {

class RectTransform;
class RenderTexture;

class Canvas : public Component {
public:
    enum class RenderMode { ScreenSpaceOverlay = 0, ScreenSpaceCamera = 1 };

    static Vector2 screenSize();
    // Resizes every root canvas. Sizes below one pixel become one pixel.
    static void SetScreenSize(const Vector2& size);
    // The enabled canvases, topmost first (the order hit tests use).
    static std::vector<Handle<Canvas>> All();

    RenderMode renderMode() const { return renderMode_; }
    void SetRenderMode(RenderMode mode);
    float scaleFactor() const { return scaleFactor_; }
    // Values of zero or less are refused (the scale stays).
    void SetScaleFactor(float scale);
    int sortingOrder() const { return sortingOrder_; }
    void SetSortingOrder(int order) { sortingOrder_ = order; }

    // The camera of a camera-mode canvas: a component that implements EventCamera (the Camera does).
    void SetWorldCamera(const Handle<Component>& camera) { worldCamera_ = camera; }
    // The camera that maps screen points for this canvas: none for an overlay canvas, or when the camera is
    // gone or is not an EventCamera.
    EventCamera* eventCamera() const;

    // Where an overlay canvas is drawn: nullptr (the default) for the screen target.
    const std::shared_ptr<RenderTexture>& targetTexture() const { return targetTexture_; }
    void SetTargetTexture(std::shared_ptr<RenderTexture> target) { targetTexture_ = std::move(target); }

    bool isRootCanvas() const;
    // The canvas at the root of this one's tree (itself for a root canvas).
    Handle<Canvas> rootCanvas();
    RectTransform* rectTransform() const;

    // Sizes and places a root canvas's rectangle for the current screen (done on enable and on every change).
    void Refresh();

    void OnEnable() override;
    void OnDisable() override;

private:
    RenderMode renderMode_ = RenderMode::ScreenSpaceOverlay;
    float scaleFactor_ = 1.0f;
    int sortingOrder_ = 0;
    Handle<Component> worldCamera_;
    std::shared_ptr<RenderTexture> targetTexture_;
};

}  // namespace Engine
