// Widgets: the builders of the app's own controls, in code: rectangles, labels, buttons, text fields,
// switches, rows and centred columns, in the app's colours.
//
// Controls meant for a layout group are made with a height and no width (the group gives the width);
// labels never catch the pointer, so taps reach the control below them. Main thread only.
#pragma once

#include <string>

#include "app/FormColumn.h"
#include "engine/core/Handle.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/math/Color.h"
#include "engine/math/Vector2.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextAnchor.h"
#include "engine/ui/Toggle.h"
#include "foundation/CustomInputField.h"
#include "foundation/IconButton.h"

namespace Tavrisk {

class Widgets {
public:
    // ---- Colours ----
    static constexpr Engine::Color kPage{0.92f, 0.94f, 0.97f, 1.0f};
    static constexpr Engine::Color kInk{0.12f, 0.13f, 0.16f, 1.0f};
    static constexpr Engine::Color kMuted{0.45f, 0.47f, 0.52f, 1.0f};
    static constexpr Engine::Color kField{1.0f, 1.0f, 1.0f, 1.0f};
    static constexpr Engine::Color kPrimary{0.13f, 0.38f, 0.78f, 1.0f};
    static constexpr Engine::Color kSecondary{0.80f, 0.84f, 0.90f, 1.0f};
    static constexpr Engine::Color kBar{0.17f, 0.20f, 0.27f, 1.0f};

    static Engine::RectTransform& RectOf(const Engine::Handle<Engine::SceneObject>& object);

    // ---- Rectangles ----
    // A rectangle covering its parent, `inset` in from each edge.
    static Engine::Handle<Engine::SceneObject> Fill(Engine::Scene& scene, const std::string& name,
                                                    Engine::Handle<Engine::SceneObject> parent,
                                                    float inset = 0.0f);
    // A rectangle with the given anchors, pivot, size and position from its anchor point.
    static Engine::Handle<Engine::SceneObject> Anchored(
        Engine::Scene& scene, const std::string& name, Engine::Handle<Engine::SceneObject> parent,
        const Engine::Vector2& anchorMin, const Engine::Vector2& anchorMax, const Engine::Vector2& pivot,
        const Engine::Vector2& size, const Engine::Vector2& position = Engine::Vector2::zero);
    // A rectangle `height` tall for a column (the column sets its width).
    static Engine::Handle<Engine::SceneObject> Line(Engine::Scene& scene, const std::string& name,
                                                    Engine::Handle<Engine::SceneObject> parent, float height);
    static Engine::Handle<Engine::Image> Paint(const Engine::Handle<Engine::SceneObject>& object,
                                               const Engine::Color& colour, bool catchesPointer = false);

    // ---- Groups ----
    // A column centred in `parent`, as wide as the parent allows up to `maxWidth`, its children one below
    // the other `spacing` apart.
    static Engine::Handle<Engine::SceneObject> Column(Engine::Scene& scene, const std::string& name,
                                                      Engine::Handle<Engine::SceneObject> parent,
                                                      float spacing = 12.0f, float maxWidth = 420.0f);
    // A row `height` tall for a column, its children side by side sharing the width.
    static Engine::Handle<Engine::SceneObject> Row(Engine::Scene& scene, const std::string& name,
                                                   Engine::Handle<Engine::SceneObject> parent, float height,
                                                   float spacing = 12.0f);

    // ---- Controls ----
    static Engine::Handle<Engine::Text> Label(const Engine::Handle<Engine::SceneObject>& object,
                                              const std::string& text, int size,
                                              const Engine::Color& colour = kInk,
                                              Engine::TextAnchor alignment = Engine::TextAnchor::MiddleLeft);
    // A line holding a label.
    static Engine::Handle<Engine::Text> TextLine(
        Engine::Scene& scene, const std::string& name, Engine::Handle<Engine::SceneObject> parent,
        const std::string& text, int size, float height, const Engine::Color& colour = kInk,
        Engine::TextAnchor alignment = Engine::TextAnchor::MiddleCenter);
    // A filled button with a centred label, `height` tall.
    static Engine::Handle<IconButton> Button(Engine::Scene& scene, const std::string& name,
                                             Engine::Handle<Engine::SceneObject> parent,
                                             const std::string& label, float height,
                                             const Engine::Color& fill = kPrimary,
                                             const Engine::Color& ink = Engine::Color::white);
    // A button drawn as its label alone (a link).
    static Engine::Handle<IconButton> Link(Engine::Scene& scene, const std::string& name,
                                           Engine::Handle<Engine::SceneObject> parent,
                                           const std::string& label, float height,
                                           Engine::TextAnchor alignment = Engine::TextAnchor::MiddleCenter);
    // A single-line text field with a placeholder, `height` tall.
    static Engine::Handle<CustomInputField> TextField(
        Engine::Scene& scene, const std::string& name, Engine::Handle<Engine::SceneObject> parent,
        const std::string& placeholder, float height,
        Engine::InputField::ContentType type = Engine::InputField::ContentType::Standard);
    // A check box with its label to the right, `height` tall.
    static Engine::Handle<Engine::Toggle> CheckBox(Engine::Scene& scene, const std::string& name,
                                                   Engine::Handle<Engine::SceneObject> parent,
                                                   const std::string& label, float height);
};

}  // namespace Tavrisk
