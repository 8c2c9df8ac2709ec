/*
 * Builds the pop-up windows by taking the foundation's template objects and restyling them in
 * place. Parts are looked up by name, the panel is fitted to a width limit, and then fonts,
 * colours and the button row are set. AddPopupMessage stores the two builders in the pop-up
 * component's prefab fields.
 */
#include "app/PopupStyle.h"

#include <stdexcept>

#include "app/FormColumn.h"
#include "app/Widgets.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/Text.h"
#include "foundation/PopupTemplates.h"

namespace Tavrisk {
namespace {

using Engine::Handle;
using Engine::SceneObject;
using Engine::Vector2;

// Throws std::logic_error instead of returning an empty handle, so a part missing from the
// template stops the build at once and callers can use the result unchecked.
Handle<SceneObject> Child(const Handle<SceneObject>& object, std::string_view path) {
    Handle<Engine::Transform> found = object->transform().Find(path);
    if (!found) {
        throw std::logic_error("PopupStyle: the template has no " + std::string(path));
    }
    return found->sceneObject().GetHandle();
}

// A panel centred in its parent, as wide as the parent allows up to `maxWidth`.
void FitPanel(const Handle<SceneObject>& panel, float maxWidth, float height) {
    Widgets::RectOf(panel).SetSizeDelta(Vector2(maxWidth, height));
    Handle<FormColumn> fit = panel->AddComponent<FormColumn>();
    fit->maxWidth = maxWidth;
    fit->Fit();
}

void StyleLabel(const Handle<Engine::Text>& label, int size, const Engine::Color& colour) {
    label->SetFontSize(size);
    label->SetColor(colour);
    label->SetAlignment(Engine::TextAnchor::MiddleCenter);
}

void StyleButton(const Handle<SceneObject>& button, const Engine::Color& fill, const Engine::Color& ink) {
    button->GetComponent<Engine::Image>()->SetColor(fill);
    StyleLabel(button->GetComponentInChildren<Engine::Text>(true), 18, ink);
}

}  // namespace

Handle<SceneObject> PopupStyle::BuildMessageWindow(Engine::Scene& scene, Handle<SceneObject> parent) {
    Handle<SceneObject> root = PopupTemplates::BuildMessageWindow(scene, parent);
    Handle<SceneObject> panel = Child(root, "Panel");
    FitPanel(panel, 560.0f, 280.0f);
    Handle<SceneObject> body = Child(panel, "Body");
    StyleLabel(body->GetComponent<Engine::Text>(), 18, Widgets::kInk);
    // The 92 matches the button row below: it starts 24 above the foot and is 52 high, so it ends
    // at 76 and leaves a gap of 16.
    Widgets::RectOf(body).SetOffsetMin(Vector2(24.0f, 92.0f));

    // The buttons share a row along the panel's foot; a hidden accept button leaves it to the cancel button.
    Handle<SceneObject> row =
        Widgets::Anchored(scene, "Buttons", panel, Vector2::zero, Vector2(1.0f, 0.0f), Vector2(0.5f, 0.0f),
                          Vector2(-48.0f, 52.0f), Vector2(0.0f, 24.0f));
    Handle<Engine::HorizontalLayoutGroup> group = row->AddComponent<Engine::HorizontalLayoutGroup>();
    group->SetSpacing(16.0f);
    // The order of the names is the order in the row: cancel first, then accept.
    for (const char* name : {"Cancel Button", "Accept Button"}) {
        Handle<SceneObject> button = Child(panel, name);
        button->transform().SetParent(&row->transform());
        // Equal minimum and maximum anchors pin the button to one corner, so its size no longer
        // stretches with its parent.
        Widgets::RectOf(button).SetAnchors(Vector2(0.0f, 1.0f), Vector2(0.0f, 1.0f));
    }
    // Looked up under the row, because the loop above has moved both buttons out of the panel.
    StyleButton(Child(row, "Cancel Button"), Widgets::kSecondary, Widgets::kInk);
    StyleButton(Child(row, "Accept Button"), Widgets::kPrimary, Engine::Color::white);
    return root;
}

Handle<SceneObject> PopupStyle::BuildLoadingWindow(Engine::Scene& scene, Handle<SceneObject> parent) {
    Handle<SceneObject> root = PopupTemplates::BuildLoadingWindow(scene, parent);
    Handle<SceneObject> box = Child(root, "Box");
    FitPanel(box, 420.0f, 120.0f);
    Widgets::Paint(box, Widgets::kField);
    StyleLabel(Child(box, "Description")->GetComponent<Engine::Text>(), 20, Widgets::kInk);
    return root;
}

Handle<PopupMessage> PopupStyle::AddPopupMessage(Handle<SceneObject> canvas) {
    Handle<PopupMessage> popups = PopupTemplates::AddPopupMessage(canvas);
    // With an empty handle nothing is assigned, and the component registered earlier keeps the
    // builders it has.
    if (popups) {
        popups->messagePrefab = &PopupStyle::BuildMessageWindow;
        popups->loadingPrefab = &PopupStyle::BuildLoadingWindow;
    }
    return popups;
}

}  // namespace Tavrisk
