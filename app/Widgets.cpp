/*
 * Makes the pieces of forms, from bare rects to finished controls, with each call adding new
 * objects under the given parent and keeping no state of its own. A line sets just its height and
 * leaves its width to the layout group of the column it is put in. The controls build on such a
 * line: they add a graphic that catches the pointer, put captions inside it, and then attach the
 * interactive component and wire it to those parts. Captions ignore the pointer unless a control
 * turns that on again.
 */
#include "app/Widgets.h"

#include "engine/ui/LayoutGroup.h"

namespace Tavrisk {

using Engine::Handle;
using Engine::SceneObject;
using Engine::Vector2;

// Throws std::bad_cast when the object's transform is not a RectTransform, so it fits only objects
// made for the interface.
Engine::RectTransform& Widgets::RectOf(const Handle<SceneObject>& object) {
    return dynamic_cast<Engine::RectTransform&>(object->transform());
}

// Stretches over the parent and follows its size. An inset of 12 in a parent of 300 by 48 leaves
// 276 by 24; an inset above half the parent's size would turn the rect inside out.
Handle<SceneObject> Widgets::Fill(Engine::Scene& scene, const std::string& name, Handle<SceneObject> parent,
                                  float inset) {
    Handle<SceneObject> object = scene.CreateObject<Engine::RectTransform>(name, parent);
    Engine::RectTransform& rect = RectOf(object);
    rect.SetAnchors(Vector2::zero, Vector2::one);
    rect.SetOffsetMin(Vector2(inset, inset));
    rect.SetOffsetMax(Vector2(-inset, -inset));
    return object;
}

// `size` is a size delta: it is the real size when both anchors coincide, and is added to the span
// between them when they differ. The position is measured from the anchors to the pivot, so it
// depends on both.
Handle<SceneObject> Widgets::Anchored(Engine::Scene& scene, const std::string& name,
                                      Handle<SceneObject> parent, const Vector2& anchorMin,
                                      const Vector2& anchorMax, const Vector2& pivot, const Vector2& size,
                                      const Vector2& position) {
    Handle<SceneObject> object = scene.CreateObject<Engine::RectTransform>(name, parent);
    Engine::RectTransform& rect = RectOf(object);
    rect.SetAnchors(anchorMin, anchorMax);
    rect.SetPivot(pivot);
    rect.SetSizeDelta(size);
    rect.SetAnchoredPosition(position);
    return object;
}

// The width of zero is a placeholder for the parent's layout group to replace, as Column does. The
// height stays as given, because a column does not control it.
Handle<SceneObject> Widgets::Line(Engine::Scene& scene, const std::string& name, Handle<SceneObject> parent,
                                  float height) {
    Handle<SceneObject> object = scene.CreateObject<Engine::RectTransform>(name, parent);
    RectOf(object).SetSizeDelta(Vector2(0.0f, height));
    return object;
}

Handle<Engine::Image> Widgets::Paint(const Handle<SceneObject>& object, const Engine::Color& colour,
                                     bool catchesPointer) {
    Handle<Engine::Image> image = object->AddComponent<Engine::Image>();
    image->SetColor(colour);
    image->SetRaycastTarget(catchesPointer);
    return image;
}

// Centred in its parent, with a height of zero at first. `maxWidth` is both the starting width and
// the limit handed to the FormColumn component.
Handle<SceneObject> Widgets::Column(Engine::Scene& scene, const std::string& name, Handle<SceneObject> parent,
                                    float spacing, float maxWidth) {
    Handle<SceneObject> column = Anchored(scene, name, parent, Vector2(0.5f, 0.5f), Vector2(0.5f, 0.5f),
                                          Vector2(0.5f, 0.5f), Vector2(maxWidth, 0.0f));
    Handle<FormColumn> fit = column->AddComponent<FormColumn>();
    fit->maxWidth = maxWidth;
    Handle<Engine::VerticalLayoutGroup> group = column->AddComponent<Engine::VerticalLayoutGroup>();
    group->SetSpacing(spacing);
    group->SetChildControlWidth(true);
    group->SetChildForceExpandWidth(true);
    // Heights stay with the children, so that each line keeps the height it was created with; only
    // their widths follow the column.
    group->SetChildControlHeight(false);
    group->SetChildForceExpandHeight(false);
    return column;
}

// A line whose children lie side by side. Unlike a column it also controls their height, so they
// fill the line and need no size of their own.
Handle<SceneObject> Widgets::Row(Engine::Scene& scene, const std::string& name, Handle<SceneObject> parent,
                                 float height, float spacing) {
    Handle<SceneObject> row = Line(scene, name, parent, height);
    Handle<Engine::HorizontalLayoutGroup> group = row->AddComponent<Engine::HorizontalLayoutGroup>();
    group->SetSpacing(spacing);
    group->SetChildControlWidth(true);
    group->SetChildForceExpandWidth(true);
    group->SetChildControlHeight(true);
    group->SetChildForceExpandHeight(true);
    return row;
}

// Switches raycasts off, so a control that wants taps on its text has to turn them on after this
// call.
Handle<Engine::Text> Widgets::Label(const Handle<SceneObject>& object, const std::string& text, int size,
                                    const Engine::Color& colour, Engine::TextAnchor alignment) {
    Handle<Engine::Text> label = object->AddComponent<Engine::Text>();
    label->SetText(text);
    label->SetFontSize(size);
    label->SetColor(colour);
    label->SetAlignment(alignment);
    label->SetRaycastTarget(false);
    return label;
}

Handle<Engine::Text> Widgets::TextLine(Engine::Scene& scene, const std::string& name,
                                       Handle<SceneObject> parent, const std::string& text, int size,
                                       float height, const Engine::Color& colour,
                                       Engine::TextAnchor alignment) {
    return Label(Line(scene, name, parent, height), text, size, colour, alignment);
}

// The background catches the taps, and the label, inset by 4, lets them through to it.
Handle<IconButton> Widgets::Button(Engine::Scene& scene, const std::string& name, Handle<SceneObject> parent,
                                   const std::string& label, float height, const Engine::Color& fill,
                                   const Engine::Color& ink) {
    Handle<SceneObject> object = Line(scene, name, parent, height);
    Handle<Engine::Image> background = Paint(object, fill, true);
    Handle<Engine::Text> text =
        Label(Fill(scene, "Label", object, 4.0f), label, 18, ink, Engine::TextAnchor::MiddleCenter);
    Handle<IconButton> button = object->AddComponent<IconButton>();
    button->SetTargetGraphic(background);
    button->buttonText = text;
    // Both states use the same ink, so the label keeps its colour when the button's state changes;
    // Link gives them different ones.
    button->defaultColour = ink;
    button->activeColour = ink;
    return button;
}

// There is no background here: the text itself is the button's graphic, so the caption sits
// directly on the line object.
Handle<IconButton> Widgets::Link(Engine::Scene& scene, const std::string& name, Handle<SceneObject> parent,
                                 const std::string& label, float height, Engine::TextAnchor alignment) {
    Handle<SceneObject> object = Line(scene, name, parent, height);
    Handle<Engine::Text> text = Label(object, label, 16, kPrimary, alignment);
    // The label is what a tap finds.
    text->SetRaycastTarget(true);
    Handle<IconButton> button = object->AddComponent<IconButton>();
    button->SetTargetGraphic(text);
    button->buttonText = text;
    button->defaultColour = kPrimary;
    button->activeColour = kInk;
    return button;
}

Handle<CustomInputField> Widgets::TextField(Engine::Scene& scene, const std::string& name,
                                            Handle<SceneObject> parent, const std::string& placeholder,
                                            float height, Engine::InputField::ContentType type) {
    Handle<SceneObject> object = Line(scene, name, parent, height);
    Handle<Engine::Image> background = Paint(object, kField, true);
    // The hint and the entered text occupy the same box, with the text created second and so lying
    // over the hint.
    Handle<Engine::Text> hint = Label(Fill(scene, "Placeholder", object, 12.0f), placeholder, 18, kMuted,
                                      Engine::TextAnchor::MiddleLeft);
    Handle<Engine::Text> text =
        Label(Fill(scene, "Text", object, 12.0f), "", 18, kInk, Engine::TextAnchor::MiddleLeft);
    // Keeps a long entry on one line instead of wrapping it within the low field.
    text->SetHorizontalOverflow(Engine::Text::HorizontalWrapMode::Overflow);
    Handle<CustomInputField> field = object->AddComponent<CustomInputField>();
    field->SetTargetGraphic(background);
    field->SetContentType(type);
    field->SetPlaceholder(hint);
    field->SetTextComponent(text);
    return field;
}

Handle<Engine::Toggle> Widgets::CheckBox(Engine::Scene& scene, const std::string& name,
                                         Handle<SceneObject> parent, const std::string& label, float height) {
    Handle<SceneObject> object = Line(scene, name, parent, height);
    // The whole line catches the tap; the box and its label are drawn over it.
    Handle<Engine::Image> hit = Paint(object, Engine::Color(0.0f, 0.0f, 0.0f, 0.0f), true);
    const float box = height - 12.0f;
    Handle<SceneObject> square = Anchored(scene, "Box", object, Vector2(0.0f, 0.5f), Vector2(0.0f, 0.5f),
                                          Vector2(0.0f, 0.5f), Vector2(box, box));
    Paint(square, kField);
    Handle<Engine::Image> check = Paint(Fill(scene, "Checkmark", square, 5.0f), kPrimary);
    Handle<SceneObject> text = Fill(scene, "Label", object);
    // Moves the label's left edge past the box with a gap of 10; its right and top edges stay
    // where Fill put them.
    RectOf(text).SetOffsetMin(Vector2(box + 10.0f, 0.0f));
    Label(text, label, 16, kInk, Engine::TextAnchor::MiddleLeft);
    Handle<Engine::Toggle> toggle = object->AddComponent<Engine::Toggle>();
    toggle->SetTargetGraphic(hit);
    toggle->SetGraphic(check);
    // Set after the checkmark is attached, and without a notification, so the starting state does
    // not look like a user's change.
    toggle->SetIsOnWithoutNotify(false);
    return toggle;
}

}  // namespace Tavrisk
