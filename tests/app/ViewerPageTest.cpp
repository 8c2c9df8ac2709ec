// The viewer page as the whole app lays it out with a scan open, at the sizes users meet (a small laptop
// window, a wide one, a phone held upright): every title sits on one line inside its box, the views do not
// overlap, and the transfer-function window opens where it covers no view and moves by its title. Set
// TAVRISK_PICTURES to a folder to keep the pictures.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "app/ViewerPage.h"
#include "engine/graphics/Graphics.h"
#include "engine/input/Input.h"
#include "engine/math/Rect.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "tests/app/RoadFixture.h"
#include "viewer/controls/SimpleWindow.h"
#include "viewer/controls/SliderSettings.h"
#include "viewer/tools/TransferFunctionPainter.h"
#include "viewer/volume/VolumeComponent.h"

namespace {

using Engine::Rect;
using Engine::Vector2;
using Tavrisk::ScanItem;
using Tavrisk::Support::DemoApp;
using Page = Tavrisk::MainPageController::MainPage;

struct PageSize {
    const char* name;
    int width, height;
};
// The tests go through these in order on one open page, so each later size is reached by a resize
// from the one before. The phone is the only one taller than wide.
constexpr PageSize kSizes[] = {{"800x600", 800, 600}, {"1280x800", 1280, 800}, {"phone", 390, 844}};

// Takes the opposite corners 0 and 2 of the box as its position and size, which holds for boxes
// that are not rotated. A transform that is no RectTransform makes the cast throw std::bad_cast.
Rect ScreenRect(const Engine::Transform& transform) {
    const auto corners = dynamic_cast<const Engine::RectTransform&>(transform).GetWorldCorners();
    return Rect(corners[0].x, corners[0].y, corners[2].x - corners[0].x, corners[2].y - corners[0].y);
}
bool Inside(const Rect& inner, const Rect& outer) {
    constexpr float slack = 0.5f;
    return inner.xMin() >= outer.xMin() - slack && inner.yMin() >= outer.yMin() - slack &&
           inner.xMax() <= outer.xMax() + slack && inner.yMax() <= outer.yMax() + slack;
}
// Two boxes are apart when they are divided along at least one axis. Touching counts as apart, and
// so does an overlap of up to 0.5: with a ending at 100, b may begin at 99.5 but not at 99.
bool Apart(const Rect& a, const Rect& b) {
    return a.xMax() <= b.xMin() + 0.5f || b.xMax() <= a.xMin() + 0.5f || a.yMax() <= b.yMin() + 0.5f ||
           b.yMax() <= a.yMin() + 0.5f;
}
std::string Describe(const Rect& r) {
    return "(" + std::to_string(r.x) + ", " + std::to_string(r.y) + ", " + std::to_string(r.width) + " x " +
           std::to_string(r.height) + ")";
}

class ViewerPageTest : public Tavrisk::Testing::RoadFixture {
protected:
    // Signs in, downloads the first scan and opens it on the viewer page.
    void OpenFirstScan() {
        DemoApp::Options options;
        options.demo.scanSize = 24;
        options.demo.packagePause = std::chrono::milliseconds(1);
        options.pictureSize = 128;
        app_ = std::make_unique<DemoApp>(options);
        Launch();
        SignIn();
        // One row is tapped twice: the first tap downloads the scan, and once its status is
        // DOWNLOADED the second opens it.
        const Engine::Handle<ScanItem> row = app_->Rows().front();
        ASSERT_TRUE(Tap(row));
        ASSERT_TRUE(Until([&] { return row->status() == ScanItem::FileStatus::DOWNLOADED; }));
        ASSERT_TRUE(Tap(row));
        // The page counts as open once the volume is there as well and the page's background has
        // gone fully transparent; measuring earlier could catch the page while it is still
        // changing.
        ASSERT_TRUE(Until([&] {
            return PageIs(Page::SCAN_VIEW) && Tavrisk::VolumeComponent::active() &&
                   main().scanView->background->alpha() == 0.0f;
        }));
    }
    void Resize(const PageSize& size) {
        // The graphics side and the canvas are each told the screen size, so both calls are
        // needed, and the frames of Settle then let the layout follow before anything is measured.
        Engine::Graphics::SetScreenSize(size.width, size.height);
        Engine::Canvas::SetScreenSize(
            Vector2(static_cast<float>(size.width), static_cast<float>(size.height)));
        Settle();
    }
    void Settle() {
        for (int i = 0; i < 3; ++i)
            Frame();
    }
    void Picture(const std::string& name) {
        if (const char* folder = std::getenv("TAVRISK_PICTURES"); folder && *folder) {
            ASSERT_TRUE(app_->WriteScreen(std::string(folder) + "/viewer-" + name + ".png"));
        }
    }
    Tavrisk::ViewerPage& page() { return app_->viewer(); }
    // The pictures of the four views, the main one first.
    std::vector<Rect> Views() {
        std::vector<Rect> views{ScreenRect(page().mainView->transform())};
        for (const auto& thumbnail : page().thumbnails)
            views.push_back(ScreenRect(thumbnail->transform()));
        return views;
    }
    // Every label on the page: the views' titles, the bar's buttons, the panels' texts.
    std::vector<const Engine::Text*> Titles() {
        std::vector<const Engine::Text*> titles;
        // Empty texts are left out, as they have no line to measure. The plain pointers are good
        // only while the page's objects live.
        for (const auto& text : page().root->GetComponentsInChildren<Engine::Text>())
            if (!text->text().empty())
                titles.push_back(text.Get());
        return titles;
    }
};

TEST_F(ViewerPageTest, EveryTitleFitsItsBoxOnOneLineAtEachSize) {
    OpenFirstScan();
    // The painter's window is open, so that its title is measured too.
    ASSERT_TRUE(DemoApp::Tap(frame(), [&] { return page().painterButton->Click(); }));
    for (const PageSize& size : kSizes) {
        SCOPED_TRACE(size.name);
        Resize(size);
        Picture(std::string(size.name) + "-painter");
        const std::vector<const Engine::Text*> titles = Titles();
        // Without a lower bound the loop below would pass on an empty list.
        ASSERT_GE(titles.size(), 7u) << "four view titles, two bar buttons and the painter's title at least";
        for (const Engine::Text* title : titles) {
            SCOPED_TRACE(title->text());
            const Rect box = ScreenRect(title->transform());
            EXPECT_EQ(title->layout().lineWidths.size(), 1u) << "on one line";
            // preferredWidth is in the text's own units and the box in screen units, so the scale
            // comes in: a width of 100 at scale 0.5 needs 50.
            EXPECT_LE(title->preferredWidth() * title->transform().lossyScale().x, box.width + 0.5f)
                << "inside its box " << Describe(box);
        }
    }
}

TEST_F(ViewerPageTest, TheViewsStayApartAndReadableAtEachSize) {
    OpenFirstScan();
    for (const PageSize& size : kSizes) {
        SCOPED_TRACE(size.name);
        Resize(size);
        Picture(size.name);
        const std::vector<Rect> views = Views();
        const Rect whole = ScreenRect(app_->viewer().root->transform());
        for (std::size_t i = 0; i < views.size(); ++i) {
            EXPECT_TRUE(Inside(views[i], whole)) << i << Describe(views[i]);
            for (std::size_t j = i + 1; j < views.size(); ++j)
                EXPECT_TRUE(Apart(views[i], views[j])) << i << " and " << j;
        }
        EXPECT_TRUE(
            Apart(ScreenRect(page().backButton->transform()), ScreenRect(page().painterButton->transform())))
            << "the bar's buttons share the bar";
        // Entry 0 is the main view, so the slices start at 1. The upright phone is left out; at
        // 800x600 a slice needs a height of 150, at 1280x800 one of 200.
        if (size.width > size.height) {
            for (std::size_t i = 1; i < views.size(); ++i)
                EXPECT_GE(views[i].height, size.height / 4.0f) << "a slice view a quarter of the height";
        }
    }
}

// Drags finger 0 from `from` by `by` in a few frames.
void Drag(const Vector2& from, const Vector2& by, const DemoApp::Frame& frame) {
    // Each touch state gets a frame of its own, so the app sees a press, a movement and a release
    // rather than one jump. Positions are taken from the start point: with by (-60, -40) the
    // finger goes (-15, -10) further each time and ends at from + by.
    Engine::Input::BeginTouch(0, from);
    frame();
    for (int i = 1; i <= 4; ++i) {
        Engine::Input::MoveTouch(0, from + by * (static_cast<float>(i) / 4));
        frame();
    }
    Engine::Input::EndTouch(0);
    frame();
}

Vector2 Centre(const Rect& r) {
    return Vector2(r.x + r.width / 2, r.y + r.height / 2);
}

TEST_F(ViewerPageTest, ThePaintersWindowOpensOverNoViewAndMovesByItsTitle) {
    OpenFirstScan();
    Tavrisk::SimpleWindow& window = *page().tools.painterWindow;
    const auto windowRect = [&] { return ScreenRect(window.transform()); };
    // The same button opens and closes the window. Each size below calls this four times, open,
    // closed, open, closed, so the next size starts with the window closed.
    const auto toggle = [&] {
        ASSERT_TRUE(DemoApp::Tap(frame(), [&] { return page().painterButton->Click(); }));
        Settle();
    };
    for (const PageSize& size : kSizes) {
        SCOPED_TRACE(size.name);
        Resize(size);
        toggle();
        ASSERT_TRUE(window.sceneObject().activeInHierarchy());
        const Rect opened = windowRect();
        const Rect viewsArea = ScreenRect(page().layout->area->transform());
        EXPECT_TRUE(Inside(opened, viewsArea)) << Describe(opened);
        // The colour panel joins the four views as entry 4, the number a failure message prints
        // for it.
        std::vector<Rect> covered = Views();
        covered.push_back(ScreenRect(page().tools.colourPanel->transform()));
        for (std::size_t i = 0; i < covered.size(); ++i)
            EXPECT_TRUE(Apart(opened, covered[i]))
                << "window " << Describe(opened) << " over " << i << Describe(covered[i]);
        EXPECT_GE(opened.width, 230 * Tavrisk::ViewerPageLayout::kSmallestWindowScale - 0.5f)
            << "big enough to aim at";

        // A drag on the title moves the window with the finger; one on its pickers paints and leaves it.
        const Vector2 by(-60, -40);
        Drag(Centre(ScreenRect(*window.dragRectTransform)), by, frame());
        Rect moved = windowRect();
        EXPECT_NEAR(moved.x, opened.x + by.x, 1.0f);
        EXPECT_NEAR(moved.y, opened.y + by.y, 1.0f);
        EXPECT_NEAR(moved.width, opened.width, 0.5f) << "its size kept";
        // Starts on the picture inside the window, so the drag is the painter's. The window is
        // compared with moved, where the title drag left it, not with opened.
        Drag(Centre(ScreenRect(page().tools.painter->transferFunctionImage->transform())), Vector2(30, 0),
             frame());
        EXPECT_NEAR(windowRect().x, moved.x, 0.5f);
        EXPECT_NEAR(windowRect().y, moved.y, 0.5f);

        // Closed and opened again, it is back where it covers nothing.
        toggle();
        ASSERT_FALSE(window.sceneObject().activeInHierarchy());
        toggle();
        // The window was closed 60 and 40 away from here, so the 0.5 tolerance passes only if
        // opening places it anew.
        EXPECT_NEAR(windowRect().x, opened.x, 0.5f);
        EXPECT_NEAR(windowRect().y, opened.y, 0.5f);
        Picture(std::string(size.name) + "-painter-open");
        toggle();
    }
}

}  // namespace
