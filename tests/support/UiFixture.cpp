/*
 * Hangs test rectangles under one canvas and renders the canvases off screen. Rectangles are
 * placed from their parent's lower-left corner, so a test can give plain pixel positions.
 * DrawCanvases fills the shared target, which SavePicture writes out later.
 */
#include "tests/support/UiFixture.h"

#include <cstdlib>

#include "engine/ui/CanvasRenderer.h"

namespace Engine::Testing {

void UiFixture::SetUp() {
    SceneFixture::SetUp();
    Canvas::SetScreenSize(Vector2(800.0f, 600.0f));
    canvas_ = scene().CreateObject<RectTransform>("Canvas");
    canvas_->AddComponent<Canvas>();
    scene().Begin();
}

RectTransform& UiFixture::canvasRect() const {
    return RectOf(canvas_);
}

RectTransform& UiFixture::RectOf(const Handle<SceneObject>& object) {
    // The reference form of the cast throws std::bad_cast for an object whose transform is not a
    // RectTransform.
    return dynamic_cast<RectTransform&>(object->transform());
}

Handle<SceneObject> UiFixture::MakeRect(const std::string& name, const Vector2& position, const Vector2& size,
                                        Handle<SceneObject> parent) {
    Handle<SceneObject> object = scene().CreateObject<RectTransform>(name, parent ? parent : canvas_);
    RectTransform& rt = RectOf(object);
    // With both anchors at one point the size delta is the whole size: position (300, 200) and
    // size (100, 100) cover x 300 to 400 and y 200 to 300.
    rt.SetAnchors(Vector2::zero, Vector2::zero);
    rt.SetPivot(Vector2::zero);
    rt.SetSizeDelta(size);
    rt.SetAnchoredPosition(position);
    return object;
}

Handle<SceneObject> UiFixture::MakeImage(const std::string& name, const Vector2& position,
                                         const Vector2& size, Handle<SceneObject> parent) {
    Handle<SceneObject> object = MakeRect(name, position, size, parent);
    object->AddComponent<Image>();
    return object;
}

std::shared_ptr<Texture2D> UiFixture::DrawCanvases() {
    const Vector2 screen = Canvas::screenSize();
    const int w = static_cast<int>(screen.x), h = static_cast<int>(screen.y);
    // The target is reused between draws and replaced when the screen size changes.
    if (!target_ || target_->width() != w || target_->height() != h)
        target_ = std::make_shared<RenderTexture>(w, h, 24, TextureFormat::RGBA32);
    for (const Handle<Canvas>& canvas : Canvas::All())
        canvas->SetTargetTexture(target_);
    CanvasRenderer::RenderAll();
    return target_->ReadPixels();
}

void UiFixture::SavePicture(const std::string& name) const {
    const char* folder = std::getenv("TAVRISK_PICTURES");
    // Does nothing when the variable is unset or empty, or before the first draw.
    if (folder && *folder && target_)
        target_->WritePNG(std::string(folder) + "/" + name + ".png");
}

}  // namespace Engine::Testing
