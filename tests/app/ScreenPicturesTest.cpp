// Pictures of the sign-in, second-factor and password-reset pages, drawn headless and read back, on a phone
// held upright and in a desktop window: every control the road uses lies inside the screen and inside its
// column, no two of them overlap, their labels fit their rectangles and are drawn inside them, and a pop-up
// window covers the page. Set TAVRISK_PICTURES to a folder to keep the pictures.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/graphics/GraphicsContext.h"
#include "engine/graphics/RenderTexture.h"
#include "engine/graphics/Texture2D.h"
#include "engine/ui/CanvasRenderer.h"
#include "tests/app/ScreenFixture.h"
#include "tests/support/UiFixture.h"

namespace {

using Engine::Handle;
using Engine::Rect;
using Engine::Vector2;
using Engine::Testing::PixelExtent;
using Pages = Tavrisk::LoginController::Pages;

// One screen to test on: the size is in pixels and the scale is the canvas scale factor. The
// phone's 1080 pixels at 2.75 give about 393 canvas units, close to the 390 of phonePoints. The
// name ends up in test names, so it must be letters, digits or underscores.
struct Screen {
    const char* name;
    Vector2 size;
    float scale;
};
// A phone at its pixel density and at one point a pixel, a small laptop window and a wide one.
constexpr Screen kScreens[] = {{"phone", {1080.0f, 1920.0f}, 2.75f},
                               {"phonePoints", {390.0f, 844.0f}, 1.0f},
                               {"laptop", {800.0f, 600.0f}, 1.0f},
                               {"desktop", {1280.0f, 800.0f}, 1.0f}};

class ScreenPicturesTest : public Tavrisk::Testing::ScreenFixture,
                           public ::testing::WithParamInterface<Screen> {
protected:
    // The base goes first because it sets an 800 by 600 screen and builds app_, whose canvas is
    // needed here. A failed ASSERT in SetUp keeps the test body from running.
    void SetUp() override {
        ScreenFixture::SetUp();
        ASSERT_TRUE(Engine::GraphicsContext::Available()) << Engine::GraphicsContext::FailureReason();
        Engine::Canvas::SetScreenSize(GetParam().size);
        app_.canvas->SetScaleFactor(GetParam().scale);
        StepFrames(2);
    }

    // The enum value is used directly as the page index, so the order of Pages has to match the
    // order of the pages in the group.
    void Show(Pages page) {
        app_.loginPages->FocusWithoutTransition(static_cast<int>(page), false);
        // Past any fade a page change started.
        StepFrames(20);
    }

    // The rectangle of `object` in screen pixels.
    static Rect ScreenRect(const Engine::SceneObject& object) {
        // The cast to a reference throws if the object has no RectTransform, so only interface
        // objects may be passed.
        const auto& rect = dynamic_cast<const Engine::RectTransform&>(object.transform());
        const auto corners = rect.GetWorldCorners();
        return Rect(corners[0].x, corners[0].y, corners[2].x - corners[0].x, corners[2].y - corners[0].y);
    }
    // Lets the checks pass a button, field, label or toggle directly; the rectangle is that of the
    // object it sits on.
    template <class T>
    static Rect ScreenRect(const Handle<T>& component) {
        return ScreenRect(component->sceneObject());
    }

    // Renders the canvases into a picture and returns its pixels. The target is as large as the
    // screen, so a pixel's coordinates are also screen coordinates and can be compared with
    // ScreenRect.
    std::shared_ptr<Engine::Texture2D> Draw(const std::string& name) {
        const Vector2 size = Engine::Canvas::screenSize();
        target_ = std::make_shared<Engine::RenderTexture>(static_cast<int>(size.x), static_cast<int>(size.y),
                                                          24, Engine::TextureFormat::RGBA32);
        for (const Handle<Engine::Canvas>& canvas : Engine::Canvas::All())
            canvas->SetTargetTexture(target_);
        Engine::CanvasRenderer::RenderAll();
        // Unset and empty both mean that no file is written; otherwise the file is named after the
        // page and the screen, such as sign-in-phone.png.
        if (const char* folder = std::getenv("TAVRISK_PICTURES"); folder && *folder)
            target_->WritePNG(std::string(folder) + "/" + name + "-" + GetParam().name + ".png");
        std::shared_ptr<Engine::Texture2D> picture = target_->ReadPixels();
        // Thrown, because an ASSERT can only be used in a function returning void. The callers
        // dereference the result without a check.
        if (!picture) {
            throw std::runtime_error("the picture could not be read back");
        }
        return picture;
    }

    // The controls a page's road uses: inside the screen, apart from each other, each label fitting and drawn
    // inside its control.
    void CheckControls(const std::vector<Handle<Tavrisk::IconButton>>& buttons,
                       const std::vector<Handle<Tavrisk::CustomInputField>>& fields,
                       const std::vector<Handle<Engine::Toggle>>& toggles, const Engine::Texture2D& picture) {
        const Rect screen(0.0f, 0.0f, Engine::Canvas::screenSize().x, Engine::Canvas::screenSize().y);
        // Names travel with the rectangles so that a failure says which controls are meant.
        std::vector<std::pair<std::string, Rect>> rects;
        for (const auto& b : buttons)
            rects.emplace_back(b->name(), ScreenRect(b));
        for (const auto& f : fields)
            rects.emplace_back(f->name(), ScreenRect(f));
        for (const auto& t : toggles)
            rects.emplace_back(t->name(), ScreenRect(t));
        for (std::size_t i = 0; i < rects.size(); ++i) {
            const auto& [name, r] = rects[i];
            // The limits are in screen pixels at any scale, and they also catch a control that the
            // layout has squeezed to nothing.
            EXPECT_GT(r.width, 40.0f) << name;
            EXPECT_GT(r.height, 20.0f) << name;
            EXPECT_TRUE(r.xMin() >= 0.0f && r.yMin() >= 0.0f && r.xMax() <= screen.width &&
                        r.yMax() <= screen.height)
                << name << " leaves the screen";
            // Starting at i + 1 compares each pair once and no control with itself.
            for (std::size_t j = i + 1; j < rects.size(); ++j)
                EXPECT_FALSE(r.Overlaps(rects[j].second)) << name << " overlaps " << rects[j].first;
        }
        for (const auto& b : buttons) {
            // A button without a text has no label to measure and skips the checks below.
            const Handle<Engine::Text>& label = b->buttonText ? b->buttonText : Handle<Engine::Text>{};
            if (!label)
                continue;
            const Rect labelRect = ScreenRect(label);
            // preferredWidth is in canvas units and the rectangle in pixels, hence the scale: 100
            // units need 275 pixels on the phone. One pixel of slack absorbs rounding.
            EXPECT_LE(label->preferredWidth() * GetParam().scale, labelRect.width + 1.0f)
                << b->name() << " label";
            // The label's ink: pixels of its colour near the control, all inside it.
            const Engine::Color ink = label->color();
            // The search reaches 6 canvas units past the label, 16.5 pixels on the phone, so that
            // ink spilling out of it is found too. Anything else of that colour within the margin
            // is counted as the label's ink.
            const float m = 6.0f * GetParam().scale;
            const Rect near(labelRect.x - m, labelRect.y - m, labelRect.width + 2 * m,
                            labelRect.height + 2 * m);
            const PixelExtent drawn = PixelExtent::Where(picture, [&](int x, int y) {
                // A pixel is judged by its centre, half a pixel in from its corner.
                if (!near.Contains(Vector2(x + 0.5f, y + 0.5f)))
                    return false;
                const Engine::Color c = picture.GetPixel(x, y);
                // 0.06 is about 15 steps of 255 per channel, so edge pixels blended further into
                // the background do not count as ink.
                return std::abs(c.r - ink.r) < 0.06f && std::abs(c.g - ink.g) < 0.06f &&
                       std::abs(c.b - ink.b) < 0.06f;
            });
            // Guards the next check, which would say little about a label that was not drawn at
            // all.
            EXPECT_GT(drawn.count, 10) << b->name() << " label is drawn";
            EXPECT_TRUE(drawn.Inside(ScreenRect(b), 1)) << b->name() << " label leaves its control";
        }
    }

    // A message window covers the page: the dimmed backdrop reaches every corner of the screen.
    void CheckPopupCovers(const Engine::Texture2D& picture) {
        // The last column and row, since pixel indices start at 0.
        const int w = picture.width() - 1, h = picture.height() - 1;
        // The first element names the pair type, which lets the others be plain braces. The fifth
        // point lies halfway along one edge.
        for (const auto& [x, y] : {std::pair{0, 0}, {w, 0}, {0, h}, {w, h}, {w / 2, 2}}) {
            EXPECT_LT(picture.GetPixel(x, y).r, 0.5f) << x << "," << y << " is not dimmed";
        }
    }

    // Keeps the latest target alive after Draw returns, as the canvases stay pointed at it; the
    // next Draw replaces it.
    std::shared_ptr<Engine::RenderTexture> target_;
};

TEST_P(ScreenPicturesTest, SignInForm) {
    app_.emailInput->Type("ada@example.com");
    app_.passwordInput->Type("secret");
    app_.passwordInput->EndEdit();
    Show(Pages::LOGIN);
    auto picture = Draw("sign-in");
    CheckControls({app_.loginButton, app_.forgotPasswordLink, app_.googleButton, app_.microsoftButton,
                   app_.appleButton, app_.signUpLink},
                  {app_.emailInput, app_.passwordInput}, {app_.rememberMe, app_.showPassword}, *picture);
    // Opened only after the controls were checked, because the window and its backdrop would hide
    // their labels in the picture.
    app_.popups->CreateMessage("Invalid Credentials\n1 login attempt remaining.");
    StepFrames(2);
    CheckPopupCovers(*Draw("sign-in-popup"));
}

TEST_P(ScreenPicturesTest, SecondFactorBySms) {
    // Has to be in place before the SMS step is started further down.
    server_.On("GET", "/api/MFA/SMS", Tavrisk::Support::Answer::Empty(204));
    app_.mfa->InitialiseMfaRequest("+44 **** ***789");
    StepFrames(2);
    Show(Pages::MFA_REQUEST);
    CheckControls({app_.smsChoice, app_.authenticatorChoice}, {}, {}, *Draw("second-factor-choice"));
    auto sent = app_.mfa->InitialiseSMSVerification();
    // The SMS step has to complete before its page is shown and a code is typed.
    ASSERT_TRUE(StepUntilComplete(sent));
    Show(Pages::MFA_SMS);
    app_.smsCodeInput->Type("123456");
    StepFrames(2);
    CheckControls({app_.smsSubmit, app_.resendButton}, {app_.smsCodeInput}, {}, *Draw("second-factor-sms"));
    // The loading window is a different kind from the message windows, and it has to dim the whole
    // page as well.
    app_.popups->CreateLoadingMessage("Verifying Code...");
    StepFrames(2);
    CheckPopupCovers(*Draw("second-factor-loading"));
}

TEST_P(ScreenPicturesTest, PasswordReset) {
    Show(Pages::FORGOT_PASSWORD);
    app_.resetEmailInput->Type("ada@example.com");
    StepFrames(2);
    CheckControls({app_.resetButton, app_.resetBackLink}, {app_.resetEmailInput}, {},
                  *Draw("password-reset"));
    // A much longer text than the sign-in message, so the backdrop is also checked behind a window
    // with several lines.
    app_.popups->CreateMessage(
        "A reset link has been sent to your email, if you don\u2019t receive an email within a few minutes "
        "please "
        "check your junk mail and try again.");
    StepFrames(2);
    CheckPopupCovers(*Draw("password-reset-popup"));
}

// Three tests on four screens make twelve runs; the screen's name ends each one, as in
// Screens/ScreenPicturesTest.SignInForm/phone.
INSTANTIATE_TEST_SUITE_P(Screens, ScreenPicturesTest, ::testing::ValuesIn(kScreens),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
