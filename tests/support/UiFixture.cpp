#include "tests/support/UiFixture.h"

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
    return dynamic_cast<RectTransform&>(object->transform());
}

Handle<SceneObject> UiFixture::MakeRect(const std::string& name, const Vector2& position, const Vector2& size,
                                        Handle<SceneObject> parent) {
    Handle<SceneObject> object = scene().CreateObject<RectTransform>(name, parent ? parent : canvas_);
    RectTransform& rt = RectOf(object);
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

}  // namespace Engine::Testing
