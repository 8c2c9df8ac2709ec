/*
 * Builds the main scene and checks how its page controllers move between pages. FocusPage sets
 * triggers on the animators of the old and the new page, and the reactions to them move or fade
 * the pages in later frames; FocusWithoutTransition puts them in place at once. Listeners receive
 * the new index unless the call asks for silence. The tests read trigger logs, anchors, sibling
 * order and group alpha, mostly without waiting for real time.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/MainPageController.h"
#include "app/MainScene.h"
#include "app/ScanViewController.h"
#include "app/SubPageController.h"
#include "app/Widgets.h"
#include "engine/core/Animator.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransform.h"
#include "tests/support/SceneFixture.h"

namespace {

using Engine::Animator;
using Engine::Handle;
using Engine::SceneObject;
using Engine::Vector2;
using Tavrisk::MainPageController;
using Tavrisk::MainScene;
using Tavrisk::SubPageController;
using Tavrisk::Widgets;
using MainPage = MainPageController::MainPage;

class NavigationTest : public Engine::Testing::SceneFixture {
protected:
    void SetUp() override {
        SceneFixture::SetUp();
        // Gives the canvas a known size before a scene is built on it.
        Engine::Canvas::SetScreenSize(Vector2(800.0f, 600.0f));
    }

    // The main scene, begun and one frame on.
    MainScene BuildScene() {
        MainScene s = MainScene::Build(scene());
        scene().Begin();
        Step();
        return s;
    }

    // Keeps each index the controller announces in `announced_`.
    void Record(Tavrisk::NavigationController& controller) {
        controller.onPageChanged.AddListener([this](int page) { announced_.push_back(page); });
    }

    // The page must carry an Animator: the component is dereferenced without a check.
    static Animator& AnimatorOf(const Handle<SceneObject>& page) { return *page->GetComponent<Animator>(); }

    std::vector<int> announced_;
};

TEST_F(NavigationTest, TheSceneStartsOnTheSignInFormWithOneControllerRegistered) {
    MainScene s = BuildScene();
    EXPECT_EQ(MainPageController::Instance(), s.mainPages);
    EXPECT_EQ(MainPageController::subPageControllers().at(MainPage::LOGIN), s.loginPages);
    EXPECT_EQ(s.mainPages->GetPage(), MainPage::LOGIN);
    EXPECT_EQ(s.loginPages->GetPageIndex(), 0);
    // A shown main page has its anchors from 0 to 1 and fills the screen; a hidden one is parked a
    // full screen away, from 1 to 2. With three main pages, sibling index 2 is the last and so
    // drawn over the others.
    EXPECT_EQ(Widgets::RectOf(s.loginPage).anchorMin(), Vector2::zero);
    EXPECT_EQ(Widgets::RectOf(s.libraryPage).anchorMin(), Vector2::one);
    EXPECT_EQ(s.loginPage->transform().GetSiblingIndex(), 2) << "the shown page is drawn on top";
}

TEST_F(NavigationTest, ASecondMainControllerDestroysItself) {
    MainScene s = BuildScene();
    Handle<SceneObject> other = scene().CreateObject<Engine::Transform>("Other");
    Handle<MainPageController> second = other->AddComponent<MainPageController>();
    // Both handles are already empty when AddComponent returns: the second controller takes its
    // whole object with it, and the first stays registered.
    EXPECT_FALSE(second);
    EXPECT_FALSE(other);
    EXPECT_EQ(MainPageController::Instance(), s.mainPages);
    EXPECT_THROW(MainScene::Build(scene()), std::logic_error) << "one app scene per process";
}

TEST_F(NavigationTest, FocusPageSetsTheTriggersByDirectionAndAnnouncesOnce) {
    MainScene s = BuildScene();
    // Starts on the middle page, so that a move in either direction is possible, and does so
    // silently before recording begins.
    s.mainPages->FocusWithoutTransition(MainPage::SCAN_LIBRARY, false);
    Record(*s.mainPages);
    for (const auto& page : {s.loginPage, s.libraryPage, s.viewerPage})
        AnimatorOf(page).ClearTriggerLog();

    s.mainPages->FocusPage(2, true);
    // Going from 1 to 2, the old page leaves to the left and the new one enters from the right.
    // Going back from 2 to 1 mirrors this with OutRight and InLeft.
    EXPECT_EQ(AnimatorOf(s.libraryPage).triggerLog(), std::vector<std::string>{"OutLeft"});
    EXPECT_EQ(AnimatorOf(s.viewerPage).triggerLog(), std::vector<std::string>{"InRight"});
    EXPECT_EQ(s.viewerPage->transform().GetSiblingIndex(), 2);
    EXPECT_EQ(announced_, std::vector<int>{2});

    s.mainPages->FocusPage(1, true);
    EXPECT_EQ(AnimatorOf(s.viewerPage).triggerLog().back(), "OutRight");
    EXPECT_EQ(AnimatorOf(s.libraryPage).triggerLog().back(), "InLeft");

    // The page already shown: no trigger, no event; without notify: no event.
    s.mainPages->FocusPage(1, true);
    s.mainPages->FocusWithoutTransition(1, true);
    // The two entries are OutLeft and InLeft from the moves above; focusing the shown page again,
    // in either way, has added none.
    EXPECT_EQ(AnimatorOf(s.libraryPage).triggerLog().size(), 2u);
    s.mainPages->FocusPage(0, false);
    EXPECT_EQ(s.mainPages->GetPageIndex(), 0);
    EXPECT_EQ(announced_, (std::vector<int>{2, 1}));

    // The triggers' reactions move the pages in the animators' next update.
    Step();
    // The login page now fills the screen and the library page, shown before, is parked; neither
    // had to move until this frame.
    EXPECT_EQ(Widgets::RectOf(s.loginPage).anchorMax(), Vector2::one);
    EXPECT_EQ(Widgets::RectOf(s.libraryPage).anchorMin(), Vector2::one);
}

TEST_F(NavigationTest, FocusWithoutTransitionPlacesEveryMainPage) {
    MainScene s = BuildScene();
    s.mainPages->FocusWithoutTransition(1);
    for (const auto& [page, shown] :
         {std::pair{s.loginPage, false}, {s.libraryPage, true}, {s.viewerPage, false}}) {
        const Engine::RectTransform& rect = Widgets::RectOf(page);
        EXPECT_EQ(rect.anchorMin(), shown ? Vector2::zero : Vector2::one) << page->name();
        EXPECT_EQ(rect.anchorMax(), shown ? Vector2::one : Vector2(2.0f, 2.0f)) << page->name();
    }
    EXPECT_EQ(s.libraryPage->transform().GetSiblingIndex(), 2);
}

TEST_F(NavigationTest, SubPagesShowOneGroupAtATime) {
    MainScene s = BuildScene();
    Record(*s.loginPages);
    s.loginPages->FocusWithoutTransition(3);
    const auto& groups = s.loginPages->pageCanvasGroups();
    // The loops and indexes below reach up to sub-page 4, so the count is settled first.
    ASSERT_EQ(groups.size(), 5u);
    for (std::size_t k = 0; k < groups.size(); ++k) {
        EXPECT_EQ(groups[k]->alpha(), k == 3 ? 1.0f : 0.0f) << k;
        // Alpha alone is not enough: a transparent group that still blocks raycasts would catch
        // the taps meant for the shown one.
        EXPECT_EQ(groups[k]->blocksRaycasts(), k == 3) << k;
    }
    EXPECT_EQ(announced_, std::vector<int>{3});

    // With transition: "Out" on the old page, "In" on the new; the reactions fade them over 0.2 s.
    AnimatorOf(s.loginSubPages[3]).ClearTriggerLog();
    s.loginPages->FocusPage(4, false);
    EXPECT_EQ(AnimatorOf(s.loginSubPages[3]).triggerLog(), std::vector<std::string>{"Out"});
    EXPECT_EQ(AnimatorOf(s.loginSubPages[4]).triggerLog(), std::vector<std::string>{"In"});
    // Twenty frames outlast the fade of 0.2 s, so both groups have reached their end values.
    StepFrames(20);
    EXPECT_FLOAT_EQ(groups[4]->alpha(), 1.0f);
    EXPECT_FLOAT_EQ(groups[3]->alpha(), 0.0f);
    EXPECT_FALSE(groups[3]->blocksRaycasts());
    EXPECT_EQ(announced_, std::vector<int>{3});
}

TEST_F(NavigationTest, TheScanViewMaskStaysForMostOfTheSlideThenFades) {
    // Built by hand rather than with BuildScene(), because the clip has to be there before
    // Begin(): its length of 0.5 s is what the view reports as 500 ms.
    MainScene s = MainScene::Build(scene());
    AnimatorOf(s.viewerPage).AddClip("TransitionOutRight", 0.5f);
    scene().Begin();
    Step();
    ASSERT_EQ(s.scanView->transitionOutMilliseconds(), 500);
    Engine::CanvasGroup& mask = *s.scanView->background;
    EXPECT_EQ(mask.alpha(), 0.0f);

    s.mainPages->FocusPage(MainPage::SCAN_VIEW);
    // Taken before any frame has run, so the times below count from the page change.
    const double changed = clock().Now();
    EXPECT_EQ(mask.alpha(), 1.0f);
    // 0.9 of the clip: opaque until 450 ms have passed.
    StepFrames(44, 0.01);
    // 44 frames of 0.01 s make 0.44 s, just short of the 0.45 s at which the fade may begin.
    EXPECT_EQ(mask.alpha(), 1.0f);
    ASSERT_TRUE(StepUntilReal([&] { return mask.alpha() < 1.0f; }, 10, 0.01));
    // The small tolerance absorbs the rounding of many added steps of 0.01 s.
    EXPECT_GE(clock().Now() - changed, 0.45 - 1e-9);
    ASSERT_TRUE(StepUntilReal([&] { return mask.alpha() == 0.0f; }, 10, 0.01));
    // The 0.45 s of waiting and a fade of 0.2 s give 0.65 s; the margin of 0.03 s is three frames.
    EXPECT_NEAR(clock().Now() - changed, 0.65, 0.03);

    // Any other page leaves the mask alone.
    s.mainPages->FocusPage(MainPage::SCAN_LIBRARY);
    StepFrames(5);
    EXPECT_EQ(mask.alpha(), 0.0f);
}

}  // namespace
