#include "app/ScanLibraryUIManager.h"

#include <gtest/gtest.h>

#include "app/LibraryTemplates.h"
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
        StepFrames(2);
    }
    static Engine::Handle<Engine::SceneObject> Object(const Engine::Handle<Engine::RectTransform>& rect) {
        return rect->sceneObject().GetHandle();
    }
    static float Height(const Engine::Handle<Engine::RectTransform>& rect) { return rect->rect().height; }

    float Padding() const {
        return static_cast<float>(manager_->contentLayout->padding().top + manager_->contentLayout->padding().bottom);
    }

    LibraryTemplates::Page page_;
    Engine::Handle<ScanLibraryUIManager> manager_;
};

TEST_F(ScanLibraryUIManagerTest, SectionsTakeTheirTitleAndContentHeights) {
    manager_->ToggleRecentScanActivity(true);
    StepFrames(2);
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
    manager_->ToggleRecentScanActivity(false);
    manager_->ResizeAll(true);
    EXPECT_FLOAT_EQ(Height(manager_->contentHolder), Height(manager_->scanLibraryParent) + Padding());

    manager_->ToggleRecentScanActivity(true);
    EXPECT_FLOAT_EQ(Height(manager_->contentHolder), Height(manager_->scanLibraryParent) + Padding())
        << "showing the strip changes no height by itself";
    manager_->ResizeAll(true);
    EXPECT_FLOAT_EQ(Height(manager_->contentHolder), Height(manager_->recentScansParent) +
                                                         manager_->contentLayout->spacing() +
                                                         Height(manager_->scanLibraryParent) + Padding());
}

TEST_F(ScanLibraryUIManagerTest, ClearingEmptiesBothContainers) {
    manager_->ClearContent();
    EXPECT_EQ(manager_->recentScansContent->childCount(), 0);
    EXPECT_EQ(manager_->scanLibraryContent->childCount(), 0);
}

}  // namespace
