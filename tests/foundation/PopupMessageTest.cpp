/*
 * Drives the pop-up windows as a user would: a test asks the single PopupMessage for a window,
 * then clicks, taps or finishes it, and compares the handle, the windows below the container and
 * the uniqueMessages list. Handles are expected to read as empty straight after a window closes,
 * while the container's children are counted after a further Step. Only plain messages take part
 * in deduplication; questions stay out of the list. A second fixture works a ProgressBar without
 * any PopupMessage and records the signals it raises.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/StaticState.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "foundation/PopupMessage.h"
#include "foundation/PopupTemplates.h"
#include "tests/support/UiFixture.h"

namespace Tavrisk {
namespace {

using Engine::Handle;
using Engine::SceneObject;
using Engine::Vector2;

class PopupMessageTest : public Engine::Testing::UiFixture {
protected:
    // The fixture's canvas must exist before the pop-ups are added to it. The fatal assertion
    // makes a failed creation skip the test body, which would otherwise use an empty handle.
    void SetUp() override {
        UiFixture::SetUp();
        popups = PopupTemplates::AddPopupMessage(canvasObject());
        ASSERT_TRUE(popups);
    }

    // Goes through the static instance, not the popups member, so it must not be called once that
    // instance has been reset.
    PopupMessage& message() { return *PopupMessage::Message(); }

    // The windows on screen: every window component still alive below the container.
    template <class T>
    std::vector<Handle<T>> Open() const {
        return popups->messageContainer->GetComponentsInChildren<T>();
    }
    std::vector<Handle<PopupMessageWindow>> OpenMessages() const { return Open<PopupMessageWindow>(); }

    static std::string LabelOf(const Handle<Engine::Button>& button) {
        return button->sceneObject().GetComponentInChildren<Engine::Text>(true)->text();
    }
    // A tap beside the window's panel, on its background.
    static void TapBackground() { Engine::EventSystem::current().Tap(Vector2(10.0f, 10.0f)); }

    Handle<PopupMessage> popups;
};

TEST_F(PopupMessageTest, TheFirstInstanceIsTheMessageAndAnotherDestroysItself) {
    EXPECT_TRUE(PopupMessage::Message() == popups);
    Handle<PopupMessage> second = PopupTemplates::AddPopupMessage(canvasObject());
    // The duplicate is gone by the time AddPopupMessage returns, so the caller gets an empty
    // handle without a frame being stepped.
    EXPECT_FALSE(second);
    EXPECT_TRUE(PopupMessage::Message() == popups);

    // The instance is kept in static state, and this reset is what empties it. From here on
    // message() would dereference an empty handle.
    Engine::StaticState::ResetAll();
    EXPECT_FALSE(PopupMessage::Message());
}

TEST_F(PopupMessageTest, AMessageShowsItsBodyAndOneButton) {
    // Only the body is given, so the checks below pin the defaults: the label "Close", a hidden
    // accept button and a background that can be pressed.
    Handle<PopupMessageWindow> window = message().CreateMessage("Invalid Credentials");
    EXPECT_EQ(window->bodyText->text(), "Invalid Credentials");
    EXPECT_EQ(LabelOf(window->cancelButton), "Close");
    EXPECT_FALSE(window->acceptButton->sceneObject().activeInHierarchy());
    EXPECT_TRUE(window->backGroundButton->interactable());
    EXPECT_EQ(window->sceneObject().transform().parent().Get(), &popups->messageContainer->transform());
}

TEST_F(PopupMessageTest, TheSameBodyWhileOpenReturnsTheOpenWindow) {
    Handle<PopupMessageWindow> first = message().CreateMessage("Offline", "Close", true);
    Handle<PopupMessageWindow> again = message().CreateMessage("Offline", "Dismiss", false);
    EXPECT_TRUE(again == first);
    EXPECT_EQ(LabelOf(first->cancelButton), "Close");  // the second request's texts are ignored
    EXPECT_EQ(OpenMessages().size(), 1u);
    // The list holds one entry for the two requests, so a repeated request neither opens a window
    // nor registers its body again.
    EXPECT_EQ(message().uniqueMessages().size(), 1u);

    // Bodies are compared exactly.
    Handle<PopupMessageWindow> other = message().CreateMessage("offline");
    // "offline" differs from "Offline" only in its first letter, which is enough for a second
    // window.
    EXPECT_FALSE(other == first);
    EXPECT_EQ(OpenMessages().size(), 2u);
}

// However a window goes away, a later request with its body makes exactly one new window, and the request
// after that finds the new one: closed windows never make requests stack duplicates.
TEST_F(PopupMessageTest, AClosedWindowNoLongerTakesPartInDeduplication) {
    struct Case {
        const char* name;
        std::function<void(PopupMessageWindow&)> close;
    };
    // Each way of closing takes a different path: the window's own button, a tap sent through the
    // event system, and a direct Close() with no input at all. All three must remove the body from
    // uniqueMessages.
    const Case cases[] = {
        {"cancel button", [](PopupMessageWindow& w) { ASSERT_TRUE(w.cancelButton->Click()); }},
        {"background", [](PopupMessageWindow&) { TapBackground(); }},
        {"destroyed by other code", [](PopupMessageWindow& w) { w.Close(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Handle<PopupMessageWindow> first = message().CreateMessage("Server Error");
        c.close(*first);
        // No Step comes between closing and these checks: both the handle and the list must be up
        // to date at once, or a request in the same frame would be handed a closed window.
        EXPECT_FALSE(first);
        EXPECT_TRUE(message().uniqueMessages().empty());

        Handle<PopupMessageWindow> second = message().CreateMessage("Server Error");
        ASSERT_TRUE(second);
        // An emptied handle must not compare equal to the handle of the window that replaces it.
        EXPECT_FALSE(second == first);
        EXPECT_TRUE(message().CreateMessage("Server Error") == second);
        EXPECT_EQ(OpenMessages().size(), 1u);
        EXPECT_EQ(message().uniqueMessages().size(), 1u);
        // Every case uses the same body, so a window left open here would be returned to the next
        // case as its "first" one.
        second->Close();
        Step();
    }
}

TEST_F(PopupMessageTest, ButtonsRaiseTheirEventsAndCloseTheWindow) {
    struct Case {
        const char* accept;
        bool pressAccept;
        bool acceptShown;
        int accepts, cancels;
    };
    // Blank accept text, whether spaces or nothing, hides the accept button and leaves cancelling
    // as the only answer. With "   " the button is not shown, the cancel button is pressed, and
    // the counts end at 0 accepts and 1 cancel.
    const Case cases[] = {
        {"Yes", true, true, 1, 0},
        {"Yes", false, true, 0, 1},
        {"   ", false, false, 0, 1},
        {"", false, false, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("accept text '") + c.accept + "'");
        Handle<PopupMessageWindow> window = message().CreateMessageResponse("Logout?", "No", c.accept, false);
        // The listeners refer to these two locals, so the window has to be gone before the
        // iteration ends. The check after the click confirms it.
        int accepts = 0, cancels = 0;
        window->onAccept.AddListener([&] { ++accepts; });
        window->onCancel.AddListener([&] { ++cancels; });
        EXPECT_EQ(window->acceptButton->sceneObject().activeInHierarchy(), c.acceptShown);
        EXPECT_EQ(LabelOf(window->cancelButton), "No");
        if (c.acceptShown) {
            EXPECT_EQ(LabelOf(window->acceptButton), c.accept);
        }

        // The background of a question window does nothing.
        TapBackground();
        // This also guards the lines below, which dereference the window again to reach its
        // buttons.
        EXPECT_TRUE(window);

        Engine::Button& pressed = c.pressAccept ? *window->acceptButton : *window->cancelButton;
        EXPECT_TRUE(pressed.Click());
        // Exactly one event is raised by a press, and it has been delivered by the time Click()
        // returns; no frame is stepped before the counts are read.
        EXPECT_EQ(accepts, c.accepts);
        EXPECT_EQ(cancels, c.cancels);
        EXPECT_FALSE(window);
        Step();
    }
}

TEST_F(PopupMessageTest, QuestionsAreNeverDeduplicated) {
    Handle<PopupMessageWindow> a = message().CreateMessageResponse("Delete Scan", "No", "Yes", false);
    Handle<PopupMessageWindow> b = message().CreateMessageResponse("Delete Scan", "No", "Yes", false);
    EXPECT_FALSE(a == b);
    EXPECT_EQ(OpenMessages().size(), 2u);
    // Questions are left out of this list altogether, which is why the message requested next
    // cannot find one of them even though the body is the same.
    EXPECT_TRUE(message().uniqueMessages().empty());
    // Nor does an open question stand in for a message with its body.
    Handle<PopupMessageWindow> m = message().CreateMessage("Delete Scan");
    EXPECT_FALSE(m == a || m == b);
}

TEST_F(PopupMessageTest, LoadingWindowsAreModalAndCloseOneByOne) {
    // The button sits where the loading windows cover it, so whether Click() gets through tells
    // whether a window still blocks input.
    Handle<Engine::Button> below = MakeControl<Engine::Button>("below", Vector2(350, 250), Vector2(100, 100));
    below->transform().SetAsFirstSibling();  // under the pop-ups, as the screens are
    int presses = 0;
    below->onClick().AddListener([&] { ++presses; });

    Handle<LoadingPopupScreen> first = message().CreateLoadingMessage("Logging in...");
    Handle<LoadingPopupScreen> second = message().CreateLoadingMessage("Signing in...");
    EXPECT_EQ(first->description->text(), "Logging in...");
    EXPECT_EQ(Open<LoadingPopupScreen>().size(), 2u);
    // Click() returns false when something else takes the press. The counter confirms that the
    // listener did not run either.
    EXPECT_FALSE(below->Click());
    EXPECT_EQ(presses, 0);

    second->UpdateText("Still signing in...");
    EXPECT_EQ(second->description->text(), "Still signing in...");
    second->Finish();
    EXPECT_FALSE(second);
    EXPECT_TRUE(first);
    // One loading window is still open, and it has to block by itself. If finishing either window
    // lifted the block, this click would get through.
    EXPECT_FALSE(below->Click());
    first->Finish();
    // Input is free again straight after the last Finish(), without a frame in between.
    EXPECT_TRUE(below->Click());
    EXPECT_EQ(presses, 1);
}

TEST_F(PopupMessageTest, AProgressWindowStartsItsBarAndGoesWithIt) {
    // The caller receives the bar itself, not a window around it, so the bar is the only means of
    // updating and ending this pop-up.
    Handle<ProgressBar> bar = message().CreateProgressMessage(0.25f, "Loading...");
    EXPECT_TRUE(bar->sceneObject().activeInHierarchy());
    EXPECT_FLOAT_EQ(bar->value(), 0.25f);
    EXPECT_EQ(bar->displayText->text(), "Loading...");
    bar->UpdateProgess(0.5f, "50%");
    EXPECT_FLOAT_EQ(bar->value(), 0.5f);
    EXPECT_EQ(bar->displayText->text(), "50%");
    // The bar only shows progress: a drag across it changes nothing.
    bar->Drag(Vector2(160, 300), Vector2(640, 300));
    // The value stays at the 0.5 set by the update above. A bar that took input would have
    // followed the drag instead.
    EXPECT_FLOAT_EQ(bar->value(), 0.5f);

    bar->FinishProgress(true);
    EXPECT_FALSE(bar);
    EXPECT_TRUE(Open<ProgressBar>().empty());
    Step();
    // An empty container shows that the whole window went, not just the bar component that was
    // searched for above.
    EXPECT_EQ(popups->messageContainer->transform().childCount(), 0);
}

// A window whose set-up fails is destroyed before the failure reaches the caller, and is never listed.
TEST_F(PopupMessageTest, AFailedSetUpLeavesNothingBehind) {
    // Builds the normal window and then takes away its label, so set-up fails when an object
    // already exists below the container and has to be cleaned up.
    auto withoutBody = [](Engine::Scene& scene, Handle<SceneObject> parent) {
        Handle<SceneObject> window = PopupTemplates::BuildMessageWindow(scene, parent);
        window->GetComponent<PopupMessageWindow>()->bodyText = {};
        return window;
    };
    // Serves as both the message and the progress template: the object is created, but the
    // component that the caller looks for is not on it.
    auto withoutComponent = [](Engine::Scene& scene, Handle<SceneObject> parent) {
        return scene.CreateObject<Engine::RectTransform>("bare", parent);
    };
    auto withoutDescription = [](Engine::Scene& scene, Handle<SceneObject> parent) {
        Handle<SceneObject> window = PopupTemplates::BuildLoadingWindow(scene, parent);
        window->GetComponent<LoadingPopupScreen>()->description = {};
        return window;
    };
    // arrange breaks one template and create makes the request that uses it. They are kept apart
    // so that only the request is inside the EXPECT_THROW.
    struct Case {
        const char* name;
        std::function<void(PopupMessage&)> arrange;
        std::function<void(PopupMessage&)> create;
    };
    const Case cases[] = {
        {"message without a body label", [&](PopupMessage& p) { p.messagePrefab = withoutBody; },
         [](PopupMessage& p) { p.CreateMessage("x"); }},
        {"question without a component", [&](PopupMessage& p) { p.messagePrefab = withoutComponent; },
         [](PopupMessage& p) { p.CreateMessageResponse("x"); }},
        {"loading without a description", [&](PopupMessage& p) { p.loadingPrefab = withoutDescription; },
         [](PopupMessage& p) { p.CreateLoadingMessage("x"); }},
        {"progress without a component", [&](PopupMessage& p) { p.progressPrefab = withoutComponent; },
         [](PopupMessage& p) { p.CreateProgressMessage(0, "x"); }},
        {"no template", [](PopupMessage& p) { p.loadingPrefab = nullptr; },
         [](PopupMessage& p) { p.CreateLoadingMessage("x"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // This is a second handle to the same component, not a new one. What arrange changes
        // therefore lasts beyond the case, and the templates must be restored at the end of the
        // loop.
        Handle<PopupMessage> fresh = popups;
        c.arrange(*fresh);
        // A missing label, component or template all surface as the same exception type, so
        // callers need to handle just one.
        EXPECT_THROW(c.create(*fresh), std::logic_error);
        EXPECT_TRUE(message().uniqueMessages().empty());
        Step();
        // A half-built window left behind would be counted here, and would also spoil the count of
        // the cases that follow.
        EXPECT_EQ(popups->messageContainer->transform().childCount(), 0);
        // Put the default templates back for the next case.
        fresh->messagePrefab = &PopupTemplates::BuildMessageWindow;
        fresh->loadingPrefab = &PopupTemplates::BuildLoadingWindow;
        fresh->progressPrefab = &PopupTemplates::BuildProgressWindow;
    }

    // Comes last because the container is not put back: no window can be created after this.
    popups->messageContainer = {};
    EXPECT_THROW(message().CreateMessage("x"), std::logic_error);
}

// ---- ProgressBar on its own (as the scan rows use it) ----

class ProgressBarTest : public Engine::Testing::UiFixture {
protected:
    // Both listeners are attached before the bar is handed out, so texts and values record
    // everything a test does to it. Without a label displayText stays empty, which is the case the
    // last test needs.
    Handle<ProgressBar> MakeBar(bool withLabel) {
        Handle<ProgressBar> bar;
        Engine::Scene::BuildScope building(scene());
        bar = MakeControl<ProgressBar>("bar", Vector2(0, 0), Vector2(200, 20));
        if (withLabel)
            bar->displayText =
                MakeRect("label", Vector2(0, 30), Vector2(200, 20))->AddComponent<Engine::Text>();
        bar->onTextChanged.AddListener([this](const std::string& t) { texts.push_back(t); });
        bar->onValueChanged().AddListener([this](float v) { values.push_back(v); });
        return bar;
    }
    std::vector<std::string> texts;
    std::vector<float> values;
};

TEST_F(ProgressBarTest, WholeNumbersRoundMidpointsAwayFromZero) {
    struct Case {
        float given, shown;
    };
    // 2.5 is the value that tells the rounding rules apart: rounding midpoints to even would give
    // 2, while 3.5 gives 4 under either rule. 12 is held to the maximum of 10, and -1.5 ends at
    // the minimum of 0.
    const Case cases[] = {{2.5f, 3.0f}, {3.5f, 4.0f}, {2.4f, 2.0f}, {12.0f, 10.0f}, {-1.5f, 0.0f}};
    Handle<ProgressBar> bar = MakeBar(true);
    bar->SetMaxValue(10.0f);
    bar->SetWholeNumbers(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.given);
        bar->UpdateProgess(c.given, "x");
        EXPECT_EQ(bar->value(), c.shown);
    }
}

TEST_F(ProgressBarTest, TheValueSignalFollowsEveryChange) {
    Handle<ProgressBar> bar = MakeBar(true);
    bar->UpdateProgess(0.5f, "half");
    bar->SetValue(0.75f);  // set directly
    bar->UpdateProgess(0.75f, "same");
    // Three calls but two values: the last update repeats 0.75, which is no change and raises
    // nothing. Its text is new, so "same" is still signalled, whereas SetValue adds no text.
    EXPECT_EQ(values, (std::vector<float>{0.5f, 0.75f}));
    EXPECT_EQ(texts, (std::vector<std::string>{"half", "same"}));
}

TEST_F(ProgressBarTest, FinishWithoutDestroyHidesAndResets) {
    Handle<ProgressBar> bar = MakeBar(true);
    bar->StartProgress(0.6f, "Downloading");
    bar->FinishProgress(false);
    EXPECT_TRUE(bar);
    EXPECT_FALSE(bar->sceneObject().activeSelf());
    EXPECT_EQ(bar->value(), 0.0f);
    // Clearing the text on finish is signalled like any other change, so listeners see an empty
    // string last.
    EXPECT_EQ(texts.back(), "");
    EXPECT_EQ(bar->displayText->text(), "");

    bar->StartProgress(0.1f, "Again");
    // A hidden bar can be used again: StartProgress shows the same object and sets its new value.
    EXPECT_TRUE(bar->sceneObject().activeSelf());
    EXPECT_FLOAT_EQ(bar->value(), 0.1f);
}

TEST_F(ProgressBarTest, ABarWithoutLabelNeverRaisesTextChanged) {
    Handle<ProgressBar> bar = MakeBar(false);
    bar->StartProgress(0.3f, "a");
    bar->UpdateText("b");
    bar->FinishProgress(false);
    EXPECT_TRUE(texts.empty());
    // The value signal does not depend on the label: 0.3 comes from the start and 0 from the reset
    // on finishing.
    EXPECT_EQ(values, (std::vector<float>{0.3f, 0.0f}));
}

}  // namespace
}  // namespace Tavrisk
