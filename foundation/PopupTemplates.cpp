/*
 * Builds the default window templates in code, as trees of rectangles, images, buttons and labels,
 * with the window component on the root and its handles pointing at the parts. AddPopupMessage
 * makes one canvas-covering object that is both the PopupMessage and its window container, and
 * hands it the three builders as templates; PopupMessage then runs them whenever a window is
 * wanted. The builders set no texts, which come from the window's own set-up afterwards. Creation
 * order matters, since later siblings lie above earlier ones.
 */
#include "foundation/PopupTemplates.h"

#include <string>

#include "engine/math/Color.h"
#include "engine/math/Vector2.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace Tavrisk {
namespace {

using Engine::Handle;
using Engine::SceneObject;
using Engine::Vector2;

Engine::RectTransform& RectOf(const Handle<SceneObject>& object) {
    // The reference cast throws std::bad_cast when the transform is not a RectTransform, so pass
    // only objects made with one, as Stretched and Centred do.
    return dynamic_cast<Engine::RectTransform&>(object->transform());
}

// A rectangle that covers its parent.
Handle<SceneObject> Stretched(Engine::Scene& scene, const std::string& name, Handle<SceneObject> parent) {
    Handle<SceneObject> object = scene.CreateObject<Engine::RectTransform>(name, parent);
    Engine::RectTransform& rect = RectOf(object);
    rect.SetAnchors(Vector2::zero, Vector2::one);
    // With the anchors on the parent's opposite corners, the size delta is added to the parent's
    // size; zero makes both equal.
    rect.SetSizeDelta(Vector2::zero);
    rect.SetAnchoredPosition(Vector2::zero);
    return object;
}

// A rectangle of `size` centred at `offset` from the middle of its parent.
Handle<SceneObject> Centred(Engine::Scene& scene, const std::string& name, Handle<SceneObject> parent,
                            const Vector2& size, const Vector2& offset = Vector2::zero) {
    Handle<SceneObject> object = scene.CreateObject<Engine::RectTransform>(name, parent);
    Engine::RectTransform& rect = RectOf(object);
    rect.SetAnchors(Vector2(0.5f, 0.5f), Vector2(0.5f, 0.5f));
    // Both anchors share one point, so the size delta is the whole size here.
    rect.SetSizeDelta(size);
    rect.SetAnchoredPosition(offset);
    return object;
}

// A label that does not catch the pointer, so that taps reach the control below it.
Handle<Engine::Text> Label(Engine::Scene& scene, const std::string& name, Handle<SceneObject> parent) {
    Handle<Engine::Text> text = Stretched(scene, name, parent)->AddComponent<Engine::Text>();
    text->SetRaycastTarget(false);
    text->SetColor(Engine::Color(0.1f, 0.1f, 0.1f, 1.0f));
    return text;
}

Handle<Engine::Button> LabelledButton(Engine::Scene& scene, const std::string& name,
                                      Handle<SceneObject> parent, const Vector2& offset) {
    Handle<SceneObject> object = Centred(scene, name, parent, Vector2(220.0f, 64.0f), offset);
    Handle<Engine::Image> image = object->AddComponent<Engine::Image>();
    // A filled button with a light label, so that it shows on the white panel.
    image->SetColor(Engine::Color(0.13f, 0.38f, 0.78f, 1.0f));
    Handle<Engine::Button> button = object->AddComponent<Engine::Button>();
    button->SetTargetGraphic(image);
    // The label sits below the button's object, which is where PopupMessageWindow looks for the
    // text to set.
    Label(scene, "Label", object)->SetColor(Engine::Color::white);
    return button;
}

// The dimmed, screen-covering backdrop of a modal window.
Handle<Engine::Image> Backdrop(const Handle<SceneObject>& object) {
    Handle<Engine::Image> image = object->AddComponent<Engine::Image>();
    image->SetColor(Engine::Color(0.0f, 0.0f, 0.0f, 0.6f));
    return image;
}

}  // namespace

Handle<SceneObject> PopupTemplates::BuildMessageWindow(Engine::Scene& scene, Handle<SceneObject> parent) {
    Handle<SceneObject> root = Stretched(scene, "Popup Message", parent);

    Handle<SceneObject> background = Stretched(scene, "Background", root);
    Backdrop(background);
    Handle<Engine::Button> backgroundButton = background->AddComponent<Engine::Button>();
    // A question window's background does nothing; a message window makes it close the window.
    backgroundButton->SetInteractable(false);

    Handle<SceneObject> panel = Centred(scene, "Panel", root, Vector2(640.0f, 320.0f));
    panel->AddComponent<Engine::Image>();
    Handle<Engine::Text> body = Label(scene, "Body", panel);
    // The offsets inset the label from the panel's lower left and upper right corners: 640 - 24 -
    // 24 = 592 wide and 320 - 100 - 24 = 196 high, leaving the lowest 100 units for the buttons.
    RectOf(body->sceneObject().GetHandle()).SetOffsetMin(Vector2(24.0f, 100.0f));
    RectOf(body->sceneObject().GetHandle()).SetOffsetMax(Vector2(-24.0f, -24.0f));

    // Each button is 220 by 64, so from the panel's centre they span x -270 to -50 and 50 to 270,
    // and y -142 to -78. The panel ends at -160 and the body starts at -60, which leaves 18 units
    // on both sides.
    Handle<Engine::Button> cancel = LabelledButton(scene, "Cancel Button", panel, Vector2(-160.0f, -110.0f));
    Handle<Engine::Button> accept = LabelledButton(scene, "Accept Button", panel, Vector2(160.0f, -110.0f));

    Handle<PopupMessageWindow> window = root->AddComponent<PopupMessageWindow>();
    window->bodyText = body;
    window->cancelButton = cancel;
    window->acceptButton = accept;
    window->backGroundButton = backgroundButton;
    // Either button closes the window once its event has been raised.
    window->onCancel.AddListener([window] {
        // The capture is a handle, so a second press after closing finds nothing to close.
        if (PopupMessageWindow* w = window.Get())
            w->Close();
    });
    window->onAccept.AddListener([window] {
        if (PopupMessageWindow* w = window.Get())
            w->Close();
    });
    return root;
}

Handle<SceneObject> PopupTemplates::BuildLoadingWindow(Engine::Scene& scene, Handle<SceneObject> parent) {
    Handle<SceneObject> root = Stretched(scene, "Loading Popup", parent);
    // The root itself carries the backdrop and has no button, so a tap does not close this window;
    // its owner has to.
    Backdrop(root);
    Handle<Engine::Text> description =
        Label(scene, "Description", Centred(scene, "Box", root, Vector2(480.0f, 120.0f)));
    // Light on the dimmed backdrop.
    description->SetColor(Engine::Color::white);
    Handle<LoadingPopupScreen> screen = root->AddComponent<LoadingPopupScreen>();
    screen->description = description;
    return root;
}

Handle<SceneObject> PopupTemplates::BuildProgressWindow(Engine::Scene& scene, Handle<SceneObject> parent) {
    Handle<SceneObject> root = Stretched(scene, "Progress Popup", parent);
    Backdrop(root);
    Handle<SceneObject> track = Centred(scene, "Bar", root, Vector2(480.0f, 32.0f));
    Handle<Engine::Image> trackImage = track->AddComponent<Engine::Image>();
    trackImage->SetRaycastTarget(false);
    trackImage->SetColor(Engine::Color(0.8f, 0.84f, 0.9f, 1.0f));
    Handle<SceneObject> fill = Stretched(scene, "Fill", track);
    Handle<Engine::Image> fillImage = fill->AddComponent<Engine::Image>();
    fillImage->SetRaycastTarget(false);
    // The filled part stands out from the track.
    fillImage->SetColor(Engine::Color(0.13f, 0.38f, 0.78f, 1.0f));
    // Centred 56 units above the bar's middle: the text spans 32 to 80 and the bar -16 to 16, a
    // gap of 16.
    Handle<Engine::Text> label =
        Label(scene, "Label", Centred(scene, "Text", root, Vector2(480.0f, 48.0f), Vector2(0.0f, 56.0f)));
    label->SetColor(Engine::Color::white);

    Handle<ProgressBar> bar = root->AddComponent<ProgressBar>();
    bar->SetFillRect(Handle<Engine::RectTransform>(&RectOf(fill)));
    // The range matches the 0 to 1 that CreateProgressMessage takes; with whole numbers on, a bar
    // of this range could show 0 or 1 but not 0.4.
    bar->SetMinValue(0.0f);
    bar->SetMaxValue(1.0f);
    bar->SetWholeNumbers(false);
    // The bar shows progress; the user does not drag it.
    bar->SetInteractable(false);
    bar->displayText = label;
    return root;
}

Handle<PopupMessage> PopupTemplates::AddPopupMessage(Handle<SceneObject> canvas) {
    Handle<SceneObject> container = Engine::Instantiate(
        [](Engine::Scene& scene, Handle<SceneObject> parent) {
            Handle<SceneObject> object = Stretched(scene, "Popups", parent);
            Handle<PopupMessage> popups = object->AddComponent<PopupMessage>();
            // The component's own object is the container, so each window becomes its child and
            // stretches over the same area.
            popups->messageContainer = object;
            popups->messagePrefab = &PopupTemplates::BuildMessageWindow;
            popups->loadingPrefab = &PopupTemplates::BuildLoadingWindow;
            popups->progressPrefab = &PopupTemplates::BuildProgressWindow;
            return object;
        },
        canvas);
    // An empty result from Instantiate is passed on as an empty handle, so callers should test it.
    return container ? container->GetComponent<PopupMessage>() : Handle<PopupMessage>{};
}

}  // namespace Tavrisk
