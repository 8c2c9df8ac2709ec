/*
 * Builds one fixed screen of controls out of scene objects and hands back handles to the parts a
 * caller inspects or drives. Place and Fill each create a child rectangle, Colored and Label each
 * put a graphic on one, and Build combines them control by control. A control's graphics are made
 * before they are wired in, because the setters take handles to existing components. OpenPopup
 * works later, through the pop-up component that Build attaches to the root last.
 */
#include "support/SampleCanvas.h"

#include "engine/graphics/Texture2D.h"
#include "engine/ui/RectTransform.h"
#include "foundation/PopupTemplates.h"

namespace Tavrisk::Support {
namespace {

using Engine::Color;
using Engine::Handle;
using Engine::Rect;
using Engine::SceneObject;
using Engine::Vector2;

// The cast is to a reference, so an object whose transform is of another type throws
// std::bad_cast. Objects passed here must come from CreateObject<Engine::RectTransform>.
Engine::RectTransform& RectOf(const Handle<SceneObject>& object) {
    return dynamic_cast<Engine::RectTransform&>(object->transform());
}

// A rectangle at `r` of its parent's rectangle, measured from the parent's lower-left corner.
Handle<SceneObject> Place(Engine::Scene& scene, const std::string& name, Handle<SceneObject> parent,
                          const Rect& r) {
    Handle<SceneObject> object = scene.CreateObject<Engine::RectTransform>(name, parent);
    Engine::RectTransform& rect = RectOf(object);
    // With both anchors and the pivot at the lower-left corner, the size delta is the whole size
    // and the anchored position is the corner itself: kButton covers x 80 to 280 and y 300 to 356.
    rect.SetAnchors(Vector2::zero, Vector2::zero);
    rect.SetPivot(Vector2::zero);
    rect.SetSizeDelta(r.size());
    rect.SetAnchoredPosition(r.position());
    return object;
}

// A rectangle covering its parent, `inset` in from each edge.
Handle<SceneObject> Fill(Engine::Scene& scene, const std::string& name, Handle<SceneObject> parent,
                         float inset) {
    Handle<SceneObject> object = scene.CreateObject<Engine::RectTransform>(name, parent);
    Engine::RectTransform& rect = RectOf(object);
    // Anchors on opposite corners make the offsets count from the parent's own edges, so the upper
    // one is negated to point inward. An inset of 8 in the 40 x 40 toggle leaves 24 x 24.
    rect.SetAnchors(Vector2::zero, Vector2::one);
    rect.SetOffsetMin(Vector2(inset, inset));
    rect.SetOffsetMax(Vector2(-inset, -inset));
    return object;
}

Handle<Engine::Image> Colored(const Handle<SceneObject>& object, const Color& color) {
    Handle<Engine::Image> image = object->AddComponent<Engine::Image>();
    image->SetColor(color);
    return image;
}

Handle<Engine::Text> Label(const Handle<SceneObject>& object, const std::string& text, int size,
                           const Color& color, Engine::TextAnchor alignment) {
    Handle<Engine::Text> label = object->AddComponent<Engine::Text>();
    label->SetText(text);
    label->SetFontSize(size);
    label->SetColor(color);
    label->SetAlignment(alignment);
    // Labels may cover a whole control, as "Press" does the button; they must not take the pointer
    // from it.
    label->SetRaycastTarget(false);
    return label;
}

}  // namespace

std::shared_ptr<Engine::Sprite> SampleCanvas::AsymmetricSprite() {
    auto texture = std::make_shared<Engine::Texture2D>(64, 32, Engine::TextureFormat::RGBA32);
    // Point sampling keeps the colours apart. Smoothing would blend the magenta column at x = 31
    // into the sprite's left edge and blur the borders between quarters.
    texture->SetFilterMode(Engine::FilterMode::Point);
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 64; ++x) {
            // The upper half adds 2 and the right half of the sprite's window adds 1, matching the
            // order of kSpriteQuarters: pixel (50, 20) gives 3, the upper right. For x below 32
            // the index goes unused.
            const int quarter = (y >= 16 ? 2 : 0) + (x >= 48 ? 1 : 0);
            texture->SetPixel(x, y, x < 32 ? Color::magenta : kSpriteQuarters[quarter]);
        }
    }
    texture->Apply();
    return Engine::Sprite::Create(texture, Rect(32.0f, 0.0f, 32.0f, 32.0f), Vector2(0.5f, 0.5f));
}

SampleCanvas SampleCanvas::Build(Engine::Scene& scene) {
    SampleCanvas s;
    s.root = scene.CreateObject<Engine::RectTransform>("Sample Canvas");
    s.canvas = s.root->AddComponent<Engine::Canvas>();

    Handle<SceneObject> panel = Place(scene, "Panel", s.root, kPanel);
    s.panel = Colored(panel, kPanelColor);

    s.image = Colored(Place(scene, "Image", s.root, kImage), Color::white);
    s.image->SetSprite(AsymmetricSprite());

    // The texts go from ASCII through accented Latin and typographic marks to Cyrillic, so the
    // labels need glyphs far beyond the basic set.
    static const char* const kLabelTexts[3] = {"Tavrisk viewer", "Scans – café, naïve: ’ok’",
                                               "Загрузка сканов"};
    for (int i = 0; i < 3; ++i) {
        s.labels[i] = Label(Place(scene, "Label " + std::to_string(i), s.root, kLabels[i]), kLabelTexts[i],
                            kLabelSizes[i], kInkColor, Engine::TextAnchor::MiddleLeft);
    }

    Handle<SceneObject> button = Place(scene, "Button", s.root, kButton);
    Handle<Engine::Image> buttonImage = Colored(button, kButtonColor);
    s.button = button->AddComponent<Engine::Button>();
    s.button->SetTargetGraphic(buttonImage);
    Label(Fill(scene, "Label", button, 0.0f), "Press", 20, Color::white, Engine::TextAnchor::MiddleCenter);

    Handle<SceneObject> toggle = Place(scene, "Toggle", s.root, kToggle);
    Handle<Engine::Image> box = Colored(toggle, Color::white);
    s.toggle = toggle->AddComponent<Engine::Toggle>();
    s.toggle->SetTargetGraphic(box);
    Handle<Engine::Image> check =
        Colored(Fill(scene, "Checkmark", toggle, 8.0f), Color(0.1f, 0.6f, 0.2f, 1.0f));
    // The mark lies over the box, so clicks have to pass through it to reach the toggle's target
    // graphic.
    check->SetRaycastTarget(false);
    s.toggle->SetGraphic(check);
    s.toggle->SetIsOnWithoutNotify(true);

    Handle<SceneObject> slider = Place(scene, "Slider", s.root, kSlider);
    Colored(Fill(scene, "Background", slider, 10.0f), Color(0.6f, 0.62f, 0.66f, 1.0f))
        ->SetRaycastTarget(false);
    // The same inset as the background, 10 on each side, so the fill runs exactly over the 280 x
    // 12 bar.
    Handle<SceneObject> fillArea = Fill(scene, "Fill Area", slider, 10.0f);
    Handle<SceneObject> fill = Fill(scene, "Fill", fillArea, 0.0f);
    Colored(fill, kButtonColor)->SetRaycastTarget(false);
    Handle<SceneObject> slideArea = Fill(scene, "Handle Slide Area", slider, 0.0f);
    // Full height, but 10 in at each end, which is half the handle's width of 20. A handle centred
    // on either end of this area therefore stays within the 300 wide slider.
    RectOf(slideArea).SetOffsetMin(Vector2(10.0f, 0.0f));
    RectOf(slideArea).SetOffsetMax(Vector2(-10.0f, 0.0f));
    Handle<SceneObject> handle = scene.CreateObject<Engine::RectTransform>("Handle", slideArea);
    RectOf(handle).SetSizeDelta(Vector2(20.0f, 0.0f));
    Handle<Engine::Image> handleImage = Colored(handle, Color(0.2f, 0.2f, 0.25f, 1.0f));
    s.slider = slider->AddComponent<Engine::Slider>();
    s.slider->SetFillRect(Handle<Engine::RectTransform>(&RectOf(fill)));
    s.slider->SetHandleRect(Handle<Engine::RectTransform>(&RectOf(handle)));
    s.slider->SetTargetGraphic(handleImage);
    // Set after the fill and handle rectangles are known to the slider.
    s.slider->SetValueWithoutNotify(0.3f);

    Handle<SceneObject> field = Place(scene, "Input Field", s.root, kInputField);
    Handle<Engine::Image> fieldImage = Colored(field, Color::white);
    s.inputField = field->AddComponent<Engine::InputField>();
    s.inputField->SetTargetGraphic(fieldImage);
    // Placeholder and text fill the same 380 x 28 rectangle, so both start at the same place in
    // the field.
    Handle<Engine::Text> placeholder = Label(Fill(scene, "Placeholder", field, 10.0f), "Type here", 20,
                                             Color(0.55f, 0.55f, 0.6f, 1.0f), Engine::TextAnchor::MiddleLeft);
    Handle<Engine::Text> text =
        Label(Fill(scene, "Text", field, 10.0f), "", 20, kInkColor, Engine::TextAnchor::MiddleLeft);
    s.inputField->SetPlaceholder(placeholder);
    s.inputField->SetTextComponent(text);

    s.popups = PopupTemplates::AddPopupMessage(s.root);
    return s;
}

// Gives an empty handle when `popups` yields no component, so callers must check the result.
Handle<PopupMessageWindow> SampleCanvas::OpenPopup(const std::string& body) const {
    PopupMessage* popup = popups.Get();
    return popup ? popup->CreateMessage(body, "Close", true) : Handle<PopupMessageWindow>{};
}

}  // namespace Tavrisk::Support
