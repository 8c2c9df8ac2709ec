// The library page as the whole app lays it out, against the demo scan store: the recent-scans strip and
// the library stack from the top without overlapping in every state of the strip (hidden, one to four
// entries, entries of scans whose data is gone, a download running), every entry and row lies inside its
// own section, and a download's bars are drawn only inside their card and row. Checked on the rectangles
// and on the drawn picture. Set TAVRISK_PICTURES to a folder to keep the pictures.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/RecentScanItem.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/RenderTexture.h"
#include "engine/graphics/Texture2D.h"
#include "engine/math/Rect.h"
#include "engine/ui/CanvasRenderer.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Text.h"
#include "tests/app/RoadFixture.h"

namespace {

using Engine::Rect;
using Engine::Vector2;
using Tavrisk::ScanItem;
using Tavrisk::Support::Answer;

class LibraryPageTest : public Tavrisk::Testing::RoadFixture {
protected:
    static Rect ScreenRect(const Engine::Transform& transform) {
        const auto corners = dynamic_cast<const Engine::RectTransform&>(transform).GetWorldCorners();
        return Rect(corners[0].x, corners[0].y, corners[2].x - corners[0].x, corners[2].y - corners[0].y);
    }
    static bool Inside(const Rect& inner, const Rect& outer) {
        constexpr float slack = 0.5f;
        return inner.xMin() >= outer.xMin() - slack && inner.yMin() >= outer.yMin() - slack &&
               inner.xMax() <= outer.xMax() + slack && inner.yMax() <= outer.yMax() + slack;
    }
    static bool Apart(const Rect& a, const Rect& b) {
        return a.xMax() <= b.xMin() + 0.5f || b.xMax() <= a.xMin() + 0.5f || a.yMax() <= b.yMin() + 0.5f ||
               b.yMax() <= a.yMin() + 0.5f;
    }

    std::shared_ptr<Engine::Texture2D> Draw(const std::string& name) {
        const Vector2 size = Engine::Canvas::screenSize();
        auto target = std::make_shared<Engine::RenderTexture>(
            static_cast<int>(size.x), static_cast<int>(size.y), 24, Engine::TextureFormat::RGBA32);
        main().canvas->SetTargetTexture(target);
        Engine::CanvasRenderer::Render(*main().canvas);
        main().canvas->SetTargetTexture(nullptr);
        if (const char* folder = std::getenv("TAVRISK_PICTURES"); folder && *folder)
            target->WritePNG(std::string(folder) + "/library-" + name + ".png");
        return target->ReadPixels();
    }

    // Signs in (after a restart when asked), with `recent` stored as the strip, and lets the page settle.
    void SignInWithStrip(const std::string& recent) {
        Engine::Preferences::SetString("RecentScans", recent);
        Restart();
        SignIn();
        Settle();
    }
    void Settle() {
        for (int i = 0; i < 10; ++i)
            Frame();
    }

    // The page's sections stack, each holds its own title and children, and nothing drawn in the accent of
    // the download bars lies outside a card or a row.
    void CheckStacking(const std::string& name, std::size_t entries) {
        SCOPED_TRACE(name);
        const auto& layout = app_->library().layout;
        const bool stripShown = layout->recentScansParent->sceneObject().activeInHierarchy();
        ASSERT_EQ(stripShown, entries > 0);
        ASSERT_EQ(static_cast<std::size_t>(layout->recentScansContent->childCount()), entries);
        const Rect library = ScreenRect(*layout->scanLibraryParent);
        const Rect libraryTitle = ScreenRect(*layout->scanLibraryTitle);
        EXPECT_TRUE(Inside(libraryTitle, library));
        const Rect page = ScreenRect(app_->library().scroll->transform());
        const auto across = [&](const Rect& r) {
            return r.xMin() >= page.xMin() - 0.5f && r.xMax() <= page.xMax() + 0.5f;
        };
        std::vector<Rect> boxes;  // cards and rows: where a bar may be drawn
        std::vector<Rect> rows;
        for (const auto& row : app_->Rows()) {
            const Rect r = ScreenRect(row->transform());
            EXPECT_TRUE(Inside(r, library)) << "a row leaves the library";
            EXPECT_TRUE(across(r)) << "a row runs off the page's side";
            EXPECT_TRUE(Apart(r, libraryTitle)) << "a row covers the title";
            for (const Rect& other : rows)
                EXPECT_TRUE(Apart(r, other)) << "two rows overlap";
            rows.push_back(r);
            boxes.push_back(r);
        }
        if (stripShown) {
            const Rect strip = ScreenRect(*layout->recentScansParent);
            EXPECT_TRUE(Apart(strip, library)) << "the strip overlaps the library";
            EXPECT_GE(strip.yMin(), library.yMax() - 0.5f) << "the strip lies above the library";
            const Rect stripTitle = ScreenRect(*layout->recentScansTitle);
            EXPECT_TRUE(Inside(stripTitle, strip));
            std::vector<Rect> cards;
            for (int i = 0; i < layout->recentScansContent->childCount(); ++i) {
                const Engine::Transform& card = *layout->recentScansContent->GetChild(i);
                const Rect c = ScreenRect(card);
                EXPECT_TRUE(Inside(c, strip)) << "card " << i << " leaves the strip";
                EXPECT_TRUE(across(c)) << "card " << i << " runs off the page's side";
                EXPECT_TRUE(Apart(c, stripTitle)) << "card " << i << " covers the strip's title";
                for (const Rect& other : cards) {
                    EXPECT_TRUE(Apart(c, other)) << "two cards overlap";
                }
                const auto entry = card.sceneObject().GetComponent<Tavrisk::RecentScanItem>();
                ASSERT_TRUE(entry);
                if (entry->progressBar->sceneObject().activeInHierarchy()) {
                    EXPECT_TRUE(Inside(ScreenRect(entry->progressBar->transform()), c))
                        << "the mirror bar leaves its card";
                }
                cards.push_back(c);
                boxes.push_back(c);
            }
        }
        const auto picture = Draw(name);
        ASSERT_TRUE(picture);
        int stray = 0;
        for (int y = 0; y < picture->height(); ++y) {
            for (int x = 0; x < picture->width(); ++x) {
                const Engine::Color c = picture->GetPixel(x, y);
                // The bars' fill and label colour.
                if (std::abs(c.r - 0.15f) > 0.04f || std::abs(c.g - 0.45f) > 0.04f ||
                    std::abs(c.b - 0.85f) > 0.04f)
                    continue;
                const Vector2 at(x + 0.5f, y + 0.5f);
                bool inBox = false;
                for (const Rect& box : boxes)
                    inBox = inBox || box.Contains(at);
                stray += inBox ? 0 : 1;
            }
        }
        EXPECT_EQ(stray, 0) << "pixels of a download bar outside every card and row";
    }

    void Resize(int width, int height) {
        Engine::Graphics::SetScreenSize(width, height);
        Engine::Canvas::SetScreenSize(Vector2(static_cast<float>(width), static_cast<float>(height)));
        Settle();
    }

    // Every part a card shows lies inside the card and clear of the others, and its texts fit on one line.
    void CheckCards() {
        const auto& layout = app_->library().layout;
        for (int i = 0; i < layout->recentScansContent->childCount(); ++i) {
            SCOPED_TRACE("card " + std::to_string(i));
            const Engine::Transform& card = *layout->recentScansContent->GetChild(i);
            const Rect c = ScreenRect(card);
            const auto entry = card.sceneObject().GetComponent<Tavrisk::RecentScanItem>();
            ASSERT_TRUE(entry);
            std::vector<std::pair<std::string, Rect>> parts{
                {"thumbnail", ScreenRect(entry->thumbnailDisplay->transform())},
                {"name", ScreenRect(entry->fileNameDisplay->transform())},
                {"status", ScreenRect(entry->statusDisplay->transform())}};
            if (entry->progressBar->sceneObject().activeInHierarchy())
                parts.emplace_back("bar", ScreenRect(entry->progressBar->transform()));
            if (entry->deleteButton->activeInHierarchy())
                parts.emplace_back("delete", ScreenRect(entry->deleteButton->transform()));
            for (std::size_t a = 0; a < parts.size(); ++a) {
                EXPECT_TRUE(Inside(parts[a].second, c)) << parts[a].first << " leaves its card";
                for (std::size_t b = a + 1; b < parts.size(); ++b)
                    EXPECT_TRUE(Apart(parts[a].second, parts[b].second))
                        << parts[a].first << " overlaps " << parts[b].first;
            }
            for (const auto& text : card.sceneObject().GetComponentsInChildren<Engine::Text>()) {
                if (text->text().empty() || !text->sceneObject().activeInHierarchy())
                    continue;
                SCOPED_TRACE(text->text());
                EXPECT_EQ(text->layout().lineWidths.size(), 1u) << "on one line";
                EXPECT_LE(text->preferredWidth(), ScreenRect(text->transform()).width + 0.5f) << "cut off";
            }
        }
    }

    // A row's texts each stay on one line inside their boxes, the status and the bar's label beside it do
    // not run into each other, and the delete button covers none of them.
    void CheckRows() {
        for (const auto& row : app_->Rows()) {
            SCOPED_TRACE(row->fileNameDisplay->text());
            std::vector<const Engine::Text*> texts{row->fileNameDisplay.Get(), row->statusDisplay.Get()};
            const bool running = row->progressBar->sceneObject().activeInHierarchy();
            if (running)
                texts.push_back(row->progressBar->displayText.Get());
            for (const Engine::Text* text : texts) {
                SCOPED_TRACE(text->text());
                EXPECT_EQ(text->layout().lineWidths.size(), 1u) << "on one line";
                EXPECT_LE(text->preferredWidth(), ScreenRect(text->transform()).width + 0.5f) << "cut off";
            }
            if (running) {
                const float statusEnd =
                    ScreenRect(row->statusDisplay->transform()).xMin() + row->statusDisplay->preferredWidth();
                const Engine::Text& label = *row->progressBar->displayText;
                EXPECT_LE(statusEnd, ScreenRect(label.transform()).xMax() - label.preferredWidth())
                    << "the status runs into the bar's label";
            }
            if (row->deleteButton->activeInHierarchy()) {
                const Rect remove = ScreenRect(row->deleteButton->transform());
                EXPECT_TRUE(Apart(remove, ScreenRect(row->fileNameDisplay->transform())));
                EXPECT_TRUE(Apart(remove, ScreenRect(row->statusDisplay->transform())));
            }
        }
    }

    std::string DemoIds(std::size_t count) {
        std::string json = "[";
        for (std::size_t i = 0; i < count; ++i)
            json += (i ? ",\"" : "\"") + app_->service()->Scans().at(i).id + "\"";
        return json + "]";
    }
};

TEST_F(LibraryPageTest, TheStripAndTheLibraryStackInEveryState) {
    Start(std::chrono::milliseconds(150), 64);  // a package of several reads, slowly
    SignIn();
    Settle();
    CheckStacking("strip-hidden", 0);

    // Entries of scans that were never downloaded here, or whose data is gone: rows shown as available.
    SignInWithStrip(DemoIds(1));
    CheckStacking("strip-one", 1);
    SignInWithStrip(DemoIds(3));
    CheckStacking("strip-three", 3);

    // A download running: the row's bar and its card's mirror, each in its own box.
    Engine::Handle<ScanItem> row = app_->Rows().front();
    ASSERT_TRUE(Tap(row));
    ASSERT_TRUE(Until([&] { return row->progressBar->value() > 0.05f && row->progressBar->value() < 0.9f; }));
    Settle();
    ASSERT_EQ(row->status(), ScanItem::FileStatus::DOWNLOADING);
    CheckStacking("strip-downloading", 3);
    ASSERT_TRUE(Until([&] { return !ScanItem::DownloadingItem(); }));
    Settle();
    CheckStacking("strip-downloaded", 3);
}

// A card and a row of a downloaded scan (delete shown) and of a download running (bar shown), at a small
// laptop window, a wide one and a phone held upright.
TEST_F(LibraryPageTest, NothingInsideACardOrARowOverlapsAtEachSize) {
    Start(std::chrono::milliseconds(150), 64);
    SignInWithStrip(DemoIds(3));
    const auto rows = app_->Rows();
    ASSERT_EQ(rows.size(), 3u);
    // The smallest package first, then the largest, left running.
    const Engine::Handle<ScanItem> done = rows.back();
    const Engine::Handle<ScanItem> running = rows.front();
    ASSERT_TRUE(Tap(done));
    ASSERT_TRUE(Until([&] { return done->status() == ScanItem::FileStatus::DOWNLOADED; }));
    ASSERT_TRUE(Tap(running));
    ASSERT_TRUE(
        Until([&] { return running->progressBar->value() > 0.05f && running->progressBar->value() < 0.9f; }));
    struct Size {
        const char* name;
        int width, height;
    };
    for (const Size& size :
         {Size{"800x600", 800, 600}, Size{"1280x800", 1280, 800}, Size{"phone", 390, 844}}) {
        SCOPED_TRACE(size.name);
        Resize(size.width, size.height);
        ASSERT_EQ(running->status(), ScanItem::FileStatus::DOWNLOADING);
        CheckCards();
        CheckRows();
        CheckStacking(std::string("cards-") + size.name, 3);
    }
    Resize(800, 600);
    // A download left running would answer into the next test's app.
    ASSERT_TRUE(Until([&] { return !ScanItem::DownloadingItem(); }));
}

TEST_F(LibraryPageTest, AFullStripOfFourStacksAboveTheLibrary) {
    Start();
    std::string items;
    std::string ids = "[";
    for (const char* id : {"d4", "c3", "b2", "a1"}) {
        // One name longer than a card's line at its largest size.
        const std::string name =
            id == std::string("c3") ? "Abdomen series two.vxl" : std::string(id) + ".vxl";
        items += std::string(items.empty() ? "" : ",") + R"({"Id":")" + id + R"(","FileName":")" + name +
                 R"(","Status":"UPLOADED","FileMeta":"vxl","CreatedAt":"2024-04-0)" + (id + 1) +
                 R"(T10:00:00Z","Size":100})";
        ids += std::string(ids.size() > 1 ? "," : "") + "\"" + id + "\"";
    }
    server().On("GET", "/api/Cadro/V2/Simple", Answer::Json(200, "{\"Items\":[" + items + "]}"));
    server().On("POST", "/api/Cadro/V2/Thumbnails", Answer::Json(200, "[]"));
    SignInWithStrip(ids + "]");
    ASSERT_EQ(app_->Rows().size(), 4u);
    CheckStacking("strip-four", 4);
    CheckCards();
    CheckRows();
    // Wrapped on a phone held upright, the strip is still above the library and every card on the page.
    Resize(390, 844);
    CheckStacking("strip-four-phone", 4);
    CheckCards();
    CheckRows();
    Resize(1280, 800);
    CheckStacking("strip-four-1280x800", 4);
}

TEST_F(LibraryPageTest, TheLibraryScrollsByWheelAndDragToItsLastRowAndNoFurther) {
    Start();
    std::string items;
    for (int i = 0; i < 12; ++i) {
        const std::string id = "s" + std::to_string(10 + i);
        items += std::string(items.empty() ? "" : ",") + R"({"Id":")" + id + R"(","FileName":")" + id +
                 R"(.vxl","Status":"UPLOADED","FileMeta":"vxl","CreatedAt":"2024-04-)" +
                 std::to_string(10 + i) + R"(T10:00:00Z","Size":100})";
    }
    server().On("GET", "/api/Cadro/V2/Simple", Answer::Json(200, "{\"Items\":[" + items + "]}"));
    server().On("POST", "/api/Cadro/V2/Thumbnails", Answer::Json(200, "[]"));
    SignIn();
    Settle();
    const auto scroll = app_->library().scroll;
    ASSERT_TRUE(scroll);
    ASSERT_EQ(app_->Rows().size(), 12u);
    ASSERT_GT(scroll->maxScrollOffset(), 0.0f) << "twelve rows do not fit the page";
    const Rect viewport = ScreenRect(scroll->transform());
    const auto lastRow = [&] { return ScreenRect(app_->Rows().back()->transform()); };
    EXPECT_LT(lastRow().yMin(), viewport.yMin()) << "the last row starts below the page's foot";

    // The wheel, many steps down: the last row comes up to the foot and stops there.
    for (int i = 0; i < 60; ++i) {
        Engine::EventSystem::current().PointerScroll(-1, viewport.center(), Vector2(0, -1));
        Frame();
    }
    Settle();
    EXPECT_FLOAT_EQ(scroll->scrollOffset(), scroll->maxScrollOffset());
    EXPECT_GE(lastRow().yMin(), viewport.yMin() - 0.5f) << "the last row is shown";
    EXPECT_NEAR(lastRow().yMin(), viewport.yMin(), 24.0f) << "and no further";

    // A drag down pulls the page back to its top, and no further.
    for (int i = 0; i < 4; ++i) {
        Engine::EventSystem::current().DragPath(Vector2(viewport.center().x, viewport.yMax() - 40),
                                                Vector2(viewport.center().x, viewport.yMin() + 40), 10);
        Settle();
    }
    for (int i = 0; i < 120; ++i)
        Frame();  // past any fling
    EXPECT_FLOAT_EQ(scroll->scrollOffset(), 0.0f);
    EXPECT_EQ(app_->Rows().front()->status(), ScanItem::FileStatus::UPLOADED) << "a drag taps no row";
}

}  // namespace
