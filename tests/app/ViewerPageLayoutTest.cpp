// The viewer page's views draw only while the page is on the screen: off it, their four pictures would be
// drawn again in every frame of the other pages.
#include <gtest/gtest.h>

#include "app/ViewerPage.h"
#include "engine/graphics/Camera.h"
#include "tests/app/RoadFixture.h"
#include "viewer/volume/VolumeComponent.h"
#include "viewer/volume/VolumeFileLoader.h"

namespace Tavrisk::Testing {
namespace {

class ViewerPageLayoutTest : public RoadFixture {
protected:
    // How many of the page's four view cameras draw.
    int Drawing() {
        const ViewerScene& viewer = app_->viewer().viewer;
        int on = viewer.viewCamera && viewer.viewCamera->isActiveAndEnabled() ? 1 : 0;
        for (const ViewerScene::Slice& slice : viewer.slices)
            on += slice.camera && slice.camera->isActiveAndEnabled() ? 1 : 0;
        return on;
    }
};

TEST_F(ViewerPageLayoutTest, TheViewsDrawOnlyWhileThePageIsOnTheScreen) {
    Start();
    Frame();
    EXPECT_EQ(Drawing(), 0) << "the sign-in page is shown";
    SignIn();
    EXPECT_EQ(Drawing(), 0) << "the library is shown";

    Engine::Handle<ScanItem> row = app_->Rows().front();
    ASSERT_TRUE(Tap(row));
    ASSERT_TRUE(Until([&] { return !ScanItem::DownloadingItem(); }));
    bool loaded = false;
    VolumeFileLoader::LoadingComplete().AddListener([&](bool ok) { loaded = ok; });
    ASSERT_TRUE(Tap(row));
    ASSERT_TRUE(Until([&] { return loaded && PageIs(Page::SCAN_VIEW) && VolumeComponent::active(); }));
    // The page slides in from beyond the edge: its views start as soon as part of it shows.
    EXPECT_TRUE(Until([&] { return Drawing() == 4; }));

    // On the way out the page slides off; once it is gone its views stop.
    ASSERT_TRUE(DemoApp::Tap(frame(), [&] { return app_->viewer().backButton->Click(); }));
    ASSERT_TRUE(Until([&] { return PageIs(Page::SCAN_LIBRARY); }));
    EXPECT_TRUE(Until([&] { return Drawing() == 0; }));
}

}  // namespace
}  // namespace Tavrisk::Testing
