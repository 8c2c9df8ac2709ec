/*
 * Checks the heights that the library page's manager gives its two sections and the holder around
 * them, where rows and tiles land on the screen, and that clearing empties both containers. Each
 * test starts from a newly built page holding two rows and one recent entry. The containers get
 * their own heights from the layout during a frame and ResizeAll builds the section and holder
 * heights on them, so the fixture steps frames before a test resizes anything. Most expected sums
 * are read from the live layout, so they follow a change of title height, spacing or padding.
 */
#include <gtest/gtest.h>

#include <vector>

#include "app/LibraryTemplates.h"
#include "app/ScanLibraryUIManager.h"
#include "engine/core/Prefab.h"
#include "engine/ui/Canvas.h"
#include "tests/support/UiFixture.h"

namespace {

using Tavrisk::LibraryTemplates;
using Tavrisk::ScanLibraryUIManager;

// The library page's layout with two rows and one recent entry in its containers.
class ScanLibraryUIManagerTest : public Engine::Testing::UiFixture {
protected:
    void SetUp() override {
        UiFixture::SetUp();
        page_ = LibraryTemplates::BuildLibraryPage(scene(), canvasObject(), {});
        manager_ = page_.layout;
        for (int i = 0; i < 2; ++i)
            Engine::Instantiate(&LibraryTemplates::BuildScanRow, Object(manager_->scanLibraryContent));
        Engine::Instantiate(&LibraryTemplates::BuildRecentScanEntry, Object(manager_->recentScansContent));
        // The new children are laid out in these frames; a height read before them would not yet
        // reflect the rows and the tile.
        StepFrames(2);
    }
    static Engine::Handle<Engine::SceneObject> Object(const Engine::Handle<Engine::RectTransform>& rect) {
        return rect->sceneObject().GetHandle();
    }
    static float Height(const Engine::Handle<Engine::RectTransform>& rect) { return rect->rect().height; }

    // Only the vertical ends count, since the tests add this to heights.
    float Padding() const {
        return static_cast<float>(manager_->contentLayout->padding().top +
                                  manager_->contentLayout->padding().bottom);
    }

    LibraryTemplates::Page page_;
    Engine::Handle<ScanLibraryUIManager> manager_;
};

TEST_F(ScanLibraryUIManagerTest, SectionsTakeTheirTitleAndContentHeights) {
    manager_->ToggleRecentScanActivity(true);
    StepFrames(2);
    // Taken after the frames and just before the resize, so a difference found below can only come
    // from ResizeAll.
    const float holderBefore = Height(manager_->contentHolder);
    manager_->ResizeAll(false);
    EXPECT_FLOAT_EQ(Height(manager_->scanLibraryParent),
                    Height(manager_->scanLibraryTitle) + Height(manager_->scanLibraryContent));
    EXPECT_FLOAT_EQ(Height(manager_->scanLibraryContent), 2 * LibraryTemplates::kRowHeight + 8.0f)
        << "the rows' container fits its rows";
    EXPECT_FLOAT_EQ(Height(manager_->recentScansParent),
                    Height(manager_->recentScansTitle) + LibraryTemplates::kTileSize.y);
    EXPECT_FLOAT_EQ(Height(manager_->contentHolder), holderBefore) << "ResizeAll(false) leaves the holder";
}

TEST_F(ScanLibraryUIManagerTest, TheHolderAddsTheStripAndOneSpacingOnlyWhenShown) {
    // With the strip hidden, neither its height nor the spacing may enter the holder's height.
    manager_->ToggleRecentScanActivity(false);
    manager_->ResizeAll(true);
    EXPECT_FLOAT_EQ(Height(manager_->contentHolder), Height(manager_->scanLibraryParent) + Padding());

    manager_->ToggleRecentScanActivity(true);
    EXPECT_FLOAT_EQ(Height(manager_->contentHolder), Height(manager_->scanLibraryParent) + Padding())
        << "showing the strip changes no height by itself";
    // The toggle alone leaves the holder as it was, so the strip counts only from this call on.
    // Two sections have one gap between them, hence a single spacing in the sum.
    manager_->ResizeAll(true);
    EXPECT_FLOAT_EQ(Height(manager_->contentHolder), Height(manager_->recentScansParent) +
                                                         manager_->contentLayout->spacing() +
                                                         Height(manager_->scanLibraryParent) + Padding());
}

TEST_F(ScanLibraryUIManagerTest, RowsAndTilesLieInsideThePageWithoutOverlapping) {
    // As after a refresh: the containers fit their children in the frame, the resize follows.
    manager_->ToggleRecentScanActivity(true);
    StepFrames(2);
    manager_->ResizeAll(true);
    StepFrames(1);
    const auto screenRect = [](const Engine::Transform& t) {
        // Corners 0 and 2 are diagonal opposites, lower left and upper right, so their difference
        // is the width and height.
        const auto corners = dynamic_cast<const Engine::RectTransform&>(t).GetWorldCorners();
        return Engine::Rect(corners[0].x, corners[0].y, corners[2].x - corners[0].x,
                            corners[2].y - corners[0].y);
    };
    std::vector<Engine::Rect> placed;
    // The strip's container comes first, so placed[0] is the tile and placed[1] and placed[2] are
    // the rows. The order checks at the end rely on this.
    for (const auto& container : {manager_->recentScansContent, manager_->scanLibraryContent}) {
        for (int i = 0; i < container->childCount(); ++i)
            placed.push_back(screenRect(*container->GetChild(i)));
    }
    ASSERT_EQ(placed.size(), 3u);
    const Engine::Rect screen(0, 0, 800, 600);
    for (std::size_t i = 0; i < placed.size(); ++i) {
        EXPECT_GT(placed[i].width, 100.0f);
        // The far corner is tested one pixel in, so a rectangle that ends exactly on the edge
        // passes: an xMax of 800 is tested as 799.
        EXPECT_TRUE(screen.Contains(Engine::Vector2(placed[i].xMin(), placed[i].yMin())) &&
                    screen.Contains(Engine::Vector2(placed[i].xMax() - 1, placed[i].yMax() - 1)))
            << i;
        for (std::size_t j = i + 1; j < placed.size(); ++j)
            EXPECT_FALSE(placed[i].Overlaps(placed[j])) << i << " and " << j;
    }
    // The tile lies above the rows, the first row above the second.
    EXPECT_GE(placed[0].yMin(), placed[1].yMax());
    // y grows upward here, so the higher row has the larger yMin; edges that just touch pass.
    EXPECT_GE(placed[1].yMin(), placed[2].yMax());
    DrawCanvases();
    SavePicture("library-layout");
}

TEST_F(ScanLibraryUIManagerTest, ClearingEmptiesBothContainers) {
    manager_->ClearContent();
    EXPECT_EQ(manager_->recentScansContent->childCount(), 0);
    EXPECT_EQ(manager_->scanLibraryContent->childCount(), 0);
}

}  // namespace
