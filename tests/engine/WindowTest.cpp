// A real window on a virtual X server (Xvfb) that the test starts itself: the sample canvas is shown, a click
// sent through the window system presses its button, typed text lands in its input field, and the window's
// frame read back shows the sample.
//
// Skipped, with a message, where Xvfb is not installed, unless the variable CI is set: CI must run it.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "engine/async/Dispatcher.h"
#include "engine/core/Clock.h"
#include "engine/graphics/Camera.h"
#include "engine/graphics/GraphicsContext.h"
#include "engine/input/Input.h"
#include "engine/ui/CanvasRenderer.h"
#include "engine/window/Window.h"
#include "support/SampleCanvas.h"
#include "tests/engine/RenderTestSupport.h"
#include "tests/support/SceneFixture.h"
#include "tests/support/VirtualDisplay.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace Engine::Testing {
namespace {

using Tavrisk::Support::SampleCanvas;

using Tavrisk::Testing::FindProgram;
using Tavrisk::Testing::RunProgram;
using Tavrisk::Testing::VirtualDisplay;

// Writes a picture to $TAVRISK_PICTURES/<name>.png when that variable is set, to look at.
void SavePicture(const Texture2D& picture, const std::string& name) {
    const char* folder = std::getenv("TAVRISK_PICTURES");
    if (!folder || !*folder)
        return;
    const std::vector<std::uint8_t> png = picture.EncodeToPNG();
    if (FILE* f = std::fopen((std::string(folder) + "/" + name + ".png").c_str(), "wb")) {
        std::fwrite(png.data(), 1, png.size(), f);
        std::fclose(f);
    }
}

class WindowTest : public SceneFixture {
protected:
    // Runs frames until `done` holds, at most about five seconds of real time (the window system's
    // events arrive on their own time).
    bool FramesUntil(Window& window, const std::function<bool()>& done) {
        for (int i = 0; i < 500; ++i) {
            clock().Advance(kFrame);
            window.RunFrame(scene());
            if (done())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }
};

TEST_F(WindowTest, TheSampleOpensTakesAClickAndTypedTextAndShowsItsFrame) {
    const std::filesystem::path xvfb = FindProgram("Xvfb");
    if (xvfb.empty()) {
        if (std::getenv("CI"))
            FAIL() << "Xvfb is not installed (scripts/setup installs it); CI must run the window test";
        GTEST_SKIP() << "Xvfb is not installed: the window test does not run here";
    }
    ASSERT_FALSE(FindProgram("xdotool").empty()) << "xdotool is not installed (scripts/setup installs it)";
    if (GraphicsContext::Alive())
        GTEST_SKIP() << "the window test needs a process of its own (ctest runs each test alone)";
    VirtualDisplay display(xvfb);
    ASSERT_EQ(display.error(), "");
#if defined(__SANITIZE_ADDRESS__)
    // The window system (X11, Mesa's EGL platform, D-Bus) keeps blocks for the process from libraries it
    // loads and unloads, which the leak checker cannot name, so no suppression can match them; this test
    // leaves its allocations out of the leak check (every other test of the same code keeps it).
    __lsan_disable();
    struct Resume {
        ~Resume() { __lsan_enable(); }
    } resume;
#endif

    Canvas::SetScreenSize(Vector2(SampleCanvas::kWidth, SampleCanvas::kHeight));
    SampleCanvas sample = SampleCanvas::Build(scene());
    std::unique_ptr<Window> window =
        Window::Open(Window::Options{.title = "Tavrisk sample",
                                     .width = static_cast<int>(SampleCanvas::kWidth),
                                     .height = static_cast<int>(SampleCanvas::kHeight),
                                     .resizable = true});
    ASSERT_TRUE(window);
    EXPECT_EQ(window->pixelWidth(), 800);
    EXPECT_EQ(window->pixelHeight(), 600);
    EXPECT_EQ(Canvas::screenSize(), Vector2(800, 600));
    EXPECT_NE(GraphicsContext::Require().version().find("OpenGL ES 3"), std::string::npos);
    Input::Attach(scene());
    CanvasRenderer::Attach(scene());
    scene().Begin();
    int clicks = 0;
    sample.button->onClick().AddListener([&] { ++clicks; });
    window->RunFrame(scene());
    const std::string id = std::to_string(window->nativeId());
    ASSERT_NE(id, "0");

    // The frame shows the sample: the panel and the button where they were laid out.
    const auto frame = window->ReadFrame();
    ASSERT_TRUE(frame);
    const auto at = [&](const Vector2& p) {
        return frame->GetPixel(static_cast<int>(p.x), static_cast<int>(p.y));
    };
    EXPECT_COLOR_NEAR(at(SampleCanvas::kPanel.position() + Vector2(10, 10)), SampleCanvas::kPanelColor);
    EXPECT_COLOR_NEAR(at(SampleCanvas::kButton.position() + Vector2(6, 6)), SampleCanvas::kButtonColor);
    EXPECT_COLOR_NEAR(at(Vector2(4, 4)), Color::black);
    SavePicture(*frame, "window");

    // A click at the button's centre, in the window's coordinates (y down).
    const auto windowPoint = [](const Rect& r) {
        const Vector2 c = r.center();
        return std::vector<std::string>{std::to_string(static_cast<int>(c.x)),
                                        std::to_string(static_cast<int>(SampleCanvas::kHeight - c.y))};
    };
    std::vector<std::string> point = windowPoint(SampleCanvas::kButton);
    ASSERT_EQ(RunProgram({"xdotool", "mousemove", "--window", id, point[0], point[1], "click", "1"}), 0);
    EXPECT_TRUE(FramesUntil(*window, [&] { return clicks > 0; })) << "the click did not reach the button";
    EXPECT_EQ(clicks, 1);

    // Typed text goes to the input field once a click has focused it.
    point = windowPoint(SampleCanvas::kInputField);
    ASSERT_EQ(RunProgram({"xdotool", "mousemove", "--window", id, point[0], point[1], "click", "1"}), 0);
    ASSERT_TRUE(FramesUntil(*window, [&] { return sample.inputField->isFocused(); }));
    ASSERT_EQ(RunProgram({"xdotool", "type", "--delay", "30", "scan 15"}), 0);
    EXPECT_TRUE(FramesUntil(*window, [&] { return sample.inputField->text() == "scan 15"; }))
        << "the field holds \"" << sample.inputField->text() << "\"";
    SavePicture(*window->ReadFrame(), "window-typed");

    // A resize reaches the canvases and the cameras that draw into the screen.
    Handle<Camera> camera = scene().CreateObject("Camera")->AddComponent<Camera>();
    ASSERT_EQ(RunProgram({"xdotool", "windowsize", id, "640", "480"}), 0);
    EXPECT_TRUE(FramesUntil(*window, [] { return Canvas::screenSize() == Vector2(640, 480); }));
    EXPECT_EQ(window->pixelWidth(), 640);
    EXPECT_EQ(sample.canvas->rectTransform()->rect().size(), Vector2(640, 480));
    EXPECT_NEAR(camera->aspect(), 640.0f / 480.0f, 1e-4f);
    EXPECT_EQ(window->ReadFrame()->width(), 640);

    // The wheel scrolls; with Ctrl held it pinches: two fingers about the pointer, spreading for wheel up,
    // lifted a few frames after the last step.
    ASSERT_EQ(RunProgram({"xdotool", "mousemove", "--window", id, "600", "150", "click", "5"}), 0);
    EXPECT_TRUE(FramesUntil(*window, [] { return Input::mouseScrollDelta().y < 0.0f; }));
    ASSERT_EQ(RunProgram({"xdotool", "keydown", "ctrl", "click", "4", "click", "4", "keyup", "ctrl"}), 0);
    float spread = 0.0f;
    EXPECT_TRUE(FramesUntil(*window, [&] {
        const std::vector<Touch> fingers = Input::activeTouches();
        if (fingers.size() == 2)
            spread = std::max(spread, Vector2::Distance(fingers[0].position, fingers[1].position));
        return spread > 200.0f;
    }));
    EXPECT_TRUE(FramesUntil(*window, [] { return Input::touchCount() == 0; }));

    // Left alone, the window's own loop sleeps with nothing due; work that a worker posts wakes it (here,
    // work that closes the window, so a loop that missed it would never end). The loop keeps real time, so
    // the worker waits real time for it to fall asleep.
    Clock::Install(nullptr);
    std::thread worker([&window] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        Dispatcher::PostToMainQuietly([&window] { window->RequestClose(); });
    });
    window->Run(scene());
    worker.join();
    EXPECT_TRUE(window->closeRequested());
    window->CancelClose();

    // Asked to quit by the system (SIGTERM, which SDL turns into its quit event), the loop ends.
    raise(SIGTERM);
    window->Run(scene());
    EXPECT_TRUE(window->closeRequested());
    window.reset();
    EXPECT_FALSE(GraphicsContext::Available());
}

}  // namespace
}  // namespace Engine::Testing
