// SampleCanvas: a user interface of every kind of control the engine draws, for the picture tests, the
// window test and the canvas benchmark: a panel, an image of an asymmetric sprite, a label in three sizes,
// a button, a toggle, a slider, an input field, and the app's pop-up component, whose message window opens
// over them on request.
//
// Laid out for an 800 x 600 screen (Canvas::SetScreenSize) on an overlay canvas, each rectangle placed from
// the canvas's lower-left corner. Main thread only.
#pragma once

#include <memory>
#include <string>

#include "engine/core/Handle.h"
#include "engine/core/Scene.h"
#include "engine/graphics/Sprite.h"
#include "engine/math/Color.h"
#include "engine/math/Rect.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "foundation/PopupMessage.h"

namespace Tavrisk::Support {

class SampleCanvas {
public:
    static constexpr float kWidth = 800.0f;
    static constexpr float kHeight = 600.0f;

    // Where each part lies, in canvas units from the lower-left corner.
    static constexpr Engine::Rect kPanel{40.0f, 40.0f, 720.0f, 520.0f};
    static constexpr Engine::Rect kImage{80.0f, 400.0f, 96.0f, 96.0f};
    static constexpr Engine::Rect kLabels[3] = {
        {200.0f, 470.0f, 520.0f, 40.0f}, {200.0f, 436.0f, 520.0f, 28.0f}, {200.0f, 410.0f, 520.0f, 20.0f}};
    static constexpr int kLabelSizes[3] = {32, 20, 14};
    static constexpr Engine::Rect kButton{80.0f, 300.0f, 200.0f, 56.0f};
    static constexpr Engine::Rect kToggle{320.0f, 308.0f, 40.0f, 40.0f};
    static constexpr Engine::Rect kSlider{400.0f, 312.0f, 300.0f, 32.0f};
    static constexpr Engine::Rect kInputField{80.0f, 200.0f, 400.0f, 48.0f};

    // The colours a test can look for.
    static constexpr Engine::Color kPanelColor{0.85f, 0.88f, 0.92f, 1.0f};
    static constexpr Engine::Color kButtonColor{0.15f, 0.4f, 0.8f, 1.0f};
    static constexpr Engine::Color kInkColor{0.1f, 0.1f, 0.12f, 1.0f};
    // The quarters of the sprite: lower left, lower right, upper left, upper right.
    static constexpr Engine::Color kSpriteQuarters[4] = {{1.0f, 0.0f, 0.0f, 1.0f},
                                                         {0.0f, 1.0f, 0.0f, 1.0f},
                                                         {0.0f, 0.0f, 1.0f, 1.0f},
                                                         {1.0f, 1.0f, 0.0f, 1.0f}};

    // Builds the sample as a root of `scene` (not begun).
    static SampleCanvas Build(Engine::Scene& scene);

    // A 32 x 32 sprite of four coloured quarters (kSpriteQuarters), cut from the right half of a 64 x 32
    // texture whose left half is magenta, so that a wrong window of the texture shows too.
    static std::shared_ptr<Engine::Sprite> AsymmetricSprite();

    // Opens the message window with `body` over everything (needs the scene begun).
    Engine::Handle<PopupMessageWindow> OpenPopup(const std::string& body) const;

    Engine::Handle<Engine::SceneObject> root;
    Engine::Handle<Engine::Canvas> canvas;
    Engine::Handle<Engine::Image> panel;
    Engine::Handle<Engine::Image> image;
    Engine::Handle<Engine::Text> labels[3];
    Engine::Handle<Engine::Button> button;
    Engine::Handle<Engine::Toggle> toggle;
    Engine::Handle<Engine::Slider> slider;
    Engine::Handle<Engine::InputField> inputField;
    Engine::Handle<PopupMessage> popups;
};

}  // namespace Tavrisk::Support
