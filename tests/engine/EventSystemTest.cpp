#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventSystem.h"
#include "tests/support/UiFixture.h"

namespace Engine {
namespace {

std::vector<std::string>& Journal() {
    static std::vector<std::string> journal;
    return journal;
}

// Writes every pointer event it gets as "<object> <event>".
class Recorder : public Component,
                 public IPointerEnterHandler,
                 public IPointerExitHandler,
                 public IPointerDownHandler,
                 public IPointerUpHandler,
                 public IPointerClickHandler {
public:
    void OnPointerEnter(PointerEventData&) override { Note("enter"); }
    void OnPointerExit(PointerEventData&) override { Note("exit"); }
    void OnPointerDown(PointerEventData&) override { Note("down"); }
    void OnPointerUp(PointerEventData&) override { Note("up"); }
    void OnPointerClick(PointerEventData&) override { Note("click"); }

protected:
    void Note(const std::string& what) { Journal().push_back(name() + " " + what); }
};

class DragRecorder : public Recorder, public IBeginDragHandler, public IDragHandler, public IEndDragHandler {
public:
    void OnBeginDrag(PointerEventData& e) override {
        Note("begin@" + std::to_string(static_cast<int>(e.position.x)));
    }
    void OnDrag(PointerEventData& e) override {
        Note("drag@" + std::to_string(static_cast<int>(e.position.x)));
    }
    void OnEndDrag(PointerEventData&) override { Note("end"); }
};

class Throwing : public Component, public IPointerDownHandler {
public:
    void OnPointerDown(PointerEventData&) override { throw std::runtime_error("broken handler"); }
};

class EventSystemTest : public Testing::UiFixture {
protected:
    void SetUp() override {
        UiFixture::SetUp();
        Journal().clear();
    }
    template <class T = Recorder>
    Handle<SceneObject> Target(const std::string& name, const Vector2& position, const Vector2& size,
                               Handle<SceneObject> parent = {}) {
        Handle<SceneObject> o = MakeImage(name, position, size, parent);
        o->AddComponent<T>();
        return o;
    }
    EventSystem& events() { return EventSystem::current(); }
    std::vector<std::string> TakeJournal() {
        std::vector<std::string> j = Journal();
        Journal().clear();
        return j;
    }
};

TEST_F(EventSystemTest, TopmostTargetBySiblingOrder) {
    Handle<SceneObject> back = Target("back", Vector2(0, 0), Vector2(200, 200));
    Handle<SceneObject> front = Target("front", Vector2(100, 100), Vector2(200, 200));
    Handle<SceneObject> child = Target("child", Vector2(150, 0), Vector2(50, 50), back);

    EXPECT_EQ(events().Raycast(Vector2(150, 150)).gameObject, front);
    EXPECT_EQ(events().Raycast(Vector2(50, 50)).gameObject, back);
    EXPECT_EQ(events().Raycast(Vector2(160, 10)).gameObject, child);  // above its parent
    EXPECT_EQ(events().RaycastAll(Vector2(160, 10)).size(), 2u);

    events().Tap(Vector2(150, 150));
    EXPECT_EQ(TakeJournal(), (std::vector<std::string>{"front enter", "front down", "front up", "front click",
                                                       "front exit"}));

    front->transform().SetAsFirstSibling();
    EXPECT_EQ(events().Raycast(Vector2(150, 150)).gameObject, back);
    // Inactive objects and graphics that do not catch the pointer are passed over.
    back->SetActive(false);
    EXPECT_EQ(events().Raycast(Vector2(150, 150)).gameObject, front);
    front->GetComponent<Image>()->SetRaycastTarget(false);
    EXPECT_FALSE(events().Raycast(Vector2(150, 150)).isValid());
}

TEST_F(EventSystemTest, CanvasesOrderBySortingOrder) {
    Handle<SceneObject> low = Target("low", Vector2(0, 0), Vector2(100, 100));
    Handle<SceneObject> otherCanvas = scene().CreateObject<RectTransform>("Other");
    auto canvas = otherCanvas->AddComponent<Canvas>();
    Handle<SceneObject> high = Target("high", Vector2(0, 0), Vector2(100, 100), otherCanvas);
    EXPECT_EQ(events().Raycast(Vector2(50, 50)).gameObject, high);  // a later root is on top
    canvas->SetSortingOrder(-1);
    EXPECT_EQ(events().Raycast(Vector2(50, 50)).gameObject, low);
}

TEST_F(EventSystemTest, EnterAndExitFollowThePointerAndItsAncestors) {
    Handle<SceneObject> parent = Target("parent", Vector2(0, 0), Vector2(400, 200));
    Target("left", Vector2(0, 0), Vector2(100, 100), parent);
    Target("right", Vector2(200, 0), Vector2(100, 100), parent);
    const int mouse = EventSystem::kMousePointerId;

    events().PointerMove(mouse, Vector2(50, 50), false);
    EXPECT_EQ(TakeJournal(), (std::vector<std::string>{"left enter", "parent enter"}));
    events().PointerMove(mouse, Vector2(60, 50), false);
    EXPECT_TRUE(TakeJournal().empty());
    events().PointerMove(mouse, Vector2(250, 50), false);
    EXPECT_EQ(TakeJournal(), (std::vector<std::string>{"left exit", "right enter"}));
    events().PointerMove(mouse, Vector2(350, 150), false);
    EXPECT_EQ(TakeJournal(), (std::vector<std::string>{"right exit"}));
    events().PointerMove(mouse, Vector2(700, 500), false);
    EXPECT_EQ(TakeJournal(), (std::vector<std::string>{"parent exit"}));
}

TEST_F(EventSystemTest, DragSequenceWithThreshold) {
    Handle<SceneObject> area = Target<DragRecorder>("area", Vector2(0, 0), Vector2(400, 200));
    events().SetPixelDragThreshold(10);

    events().PointerDown(1, Vector2(100, 100), true);
    events().PointerMove(1, Vector2(105, 100), true);  // within the threshold: no drag yet
    events().PointerMove(1, Vector2(130, 100), true);
    events().PointerMove(1, Vector2(150, 100), true);
    events().PointerUp(1, Vector2(150, 100), true);
    // The drag is on the object that took the press, so the release still clicks.
    EXPECT_EQ(TakeJournal(),
              (std::vector<std::string>{"area enter", "area down", "area begin@130", "area drag@130",
                                        "area drag@150", "area up", "area click", "area end", "area exit"}));

    // A drag handled by a parent takes the press away from the button inside it: no click.
    Handle<SceneObject> button = Target("button", Vector2(50, 50), Vector2(100, 100), area);
    events().DragPath(Vector2(100, 100), Vector2(200, 100), 2);
    EXPECT_EQ(TakeJournal(), (std::vector<std::string>{
                                 "button enter", "area enter", "button down", "area begin@150", "button up",
                                 "area drag@150", "button exit", "area drag@200", "area end", "area exit"}));
}

TEST_F(EventSystemTest, HandlerFailureIsLoggedAndTheOthersStillRun) {
    Handle<SceneObject> target = Target("target", Vector2(0, 0), Vector2(100, 100));
    target->AddComponent<Throwing>();
    target->AddComponent<Recorder>();
    Log::Capture capture;
    Log::Quiet quiet;
    events().Tap(Vector2(50, 50));
    const std::vector<std::string> journal = TakeJournal();
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "target down"), 2);
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "target click"), 2);
    EXPECT_EQ(capture.Lines().size(), 1u);
    EXPECT_TRUE(capture.Contains("broken handler"));
}

TEST_F(EventSystemTest, InputTouchesDriveTheEventSystem) {
    Input::Attach(scene());
    auto button = MakeControl<Button>("button", Vector2(100, 100), Vector2(100, 100));
    int clicks = 0;
    button->onClick().AddListener([&] { ++clicks; });

    Input::BeginTouch(0, Vector2(150, 150));
    Step();
    EXPECT_EQ(button->currentSelectionState(), Selectable::SelectionState::Pressed);
    Input::MoveTouch(0, Vector2(155, 150));
    Step();
    Input::EndTouch(0);
    Step();
    EXPECT_EQ(clicks, 1);

    // A cancelled touch never clicks; a tap staged within one frame still does (began, then ended).
    Input::BeginTouch(1, Vector2(150, 150));
    Step();
    Input::CancelTouch(1);
    Step();
    Input::BeginTouch(2, Vector2(150, 150));
    Input::EndTouch(2);
    StepFrames(2);
    EXPECT_EQ(clicks, 2);

    // The mouse, once used, drives it when no finger is down.
    Input::SetMousePosition(Vector2(120, 120));
    Input::PressMouseButton(0);
    Step();
    Input::ReleaseMouseButton(0);
    Step();
    EXPECT_EQ(clicks, 3);
}

}  // namespace
}  // namespace Engine
