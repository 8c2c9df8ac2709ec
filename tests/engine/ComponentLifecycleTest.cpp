/*
 * Puts components that log their own steps into a scene, begins and steps that scene, and compares
 * the log with the expected order of steps. The log is one list shared by the recorders of a test,
 * so order can be checked across objects as well as within one. Creation and enabling come first,
 * then start, update and late update, with disabling and destruction held back until the end of a
 * frame when something is destroyed. Tests often clear the list after set-up, so that what follows
 * holds just the steps under test. Small recorder subclasses act from inside a step, where
 * ordering mistakes are most likely.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "tests/support/SceneFixture.h"

namespace Engine {
namespace {

using Events = std::vector<std::string>;

// Writes "<id>:<step>" for every step it gets.
class Recorder : public Component {
public:
    // The list is kept by reference, so it must outlive any recorder that can still receive a
    // step.
    Recorder(Events& events, std::string id) : events_(events), id_(std::move(id)) {}
    // Separates the release of memory from the destroy step, which comes through OnDestroy. A test
    // that wants to see the release points freed_ at its own flag.
    ~Recorder() override {
        if (freed_)
            *freed_ = true;
    }
    void OnCreate() override { Note("create"); }
    void OnEnable() override { Note("enable"); }
    void OnStart() override { Note("start"); }
    void OnUpdate() override { Note("update"); }
    void OnLateUpdate() override { Note("late"); }
    void OnDisable() override { Note("disable"); }
    void OnDestroy() override { Note("destroy"); }
    void OnApplicationPause(bool paused) override { Note(paused ? "pause" : "resume"); }
    void OnApplicationFocus(bool focused) override { Note(focused ? "focus" : "blur"); }

    bool* freed_ = nullptr;

protected:
    void Note(const char* step) { events_.push_back(id_ + ":" + step); }
    Events& events_;
    std::string id_;
};

class LifecycleTest : public Testing::SceneFixture {
protected:
    // Makes one object per recorder, named like the recorder, so an id in the log also identifies
    // the object. Without a parent the object is a root.
    Handle<Recorder> Add(const std::string& id, Handle<SceneObject> parent = {}) {
        return scene().CreateObject(id, parent)->AddComponent<Recorder>(events, id);
    }
    // A missing event fails the test but does not stop it; the result is then events.size(), one
    // past the last real index.
    std::size_t IndexOf(const std::string& event) const {
        auto found = std::find(events.begin(), events.end(), event);
        EXPECT_NE(found, events.end()) << "missing " << event;
        return static_cast<std::size_t>(found - events.begin());
    }
    bool Has(const std::string& event) const {
        return std::find(events.begin(), events.end(), event) != events.end();
    }
    // Keeps the steps of one id, in order and without the prefix: for "b", "b:create" becomes
    // "create". The colon is part of the match, so "d" does not pick up "dup:create".
    Events Of(const std::string& id) const {
        Events mine;
        for (const auto& e : events) {
            if (e.rfind(id + ":", 0) == 0)
                mine.push_back(e.substr(id.size() + 1));
        }
        return mine;
    }

    Events events;
};

TEST_F(LifecycleTest, BeginRunsEveryCreationBeforeAnyStartAndStartBeforeTheFirstUpdate) {
    Handle<Recorder> a = Add("a");
    Add("b", a->sceneObject().GetHandle());
    Add("c");
    EXPECT_TRUE(events.empty()) << "nothing runs before the scene begins";

    scene().Begin();
    // firstStart begins past the end so that min can lower it. With no start at all the comparison
    // below would still pass; the exact list for "b" catches that case.
    std::size_t lastCreate = 0, firstStart = events.size();
    for (std::size_t i = 0; i < events.size(); ++i) {
        if (events[i].ends_with(":create"))
            lastCreate = i;
        if (events[i].ends_with(":start"))
            firstStart = std::min(firstStart, i);
    }
    EXPECT_LT(lastCreate, firstStart);
    EXPECT_EQ(Of("b"), (Events{"create", "enable", "start"}));

    Step();
    EXPECT_EQ(Of("b"), (Events{"create", "enable", "start", "update", "late"}));
}

TEST_F(LifecycleTest, ComponentAddedAtRunTimeIsCreatedAtOnceAndStartedBeforeItsFirstUpdate) {
    scene().Begin();
    Step();
    Handle<Recorder> late = Add("late");
    // Creation and enabling ran inside AddComponent, before any further step. Start waits for the
    // next frame.
    EXPECT_EQ(Of("late"), (Events{"create", "enable"}));
    Step();
    EXPECT_EQ(Of("late"), (Events{"create", "enable", "start", "update", "late"}));
}

// Adds a recorder to its own object in its first update.
class Spawner : public Recorder {
public:
    using Recorder::Recorder;
    // Runs each frame, but the handle check lets it add just one recorder. The same list is passed
    // on, so both write to one log.
    void OnUpdate() override {
        Recorder::OnUpdate();
        if (!spawned)
            spawned = sceneObject().AddComponent<Recorder>(events_, "spawned");
    }
    Handle<Recorder> spawned;
};

TEST_F(LifecycleTest, ComponentAddedDuringUpdatesWaitsForTheNextFrameForStartAndUpdate) {
    auto spawner = scene().CreateObject("s")->AddComponent<Spawner>(events, "s");
    // There is no Begin here: the first Step also brings the scene's components through creation
    // and start. The spawner therefore updates in this very frame, and the new recorder must not
    // join in before the next.
    Step();
    ASSERT_TRUE(spawner->spawned);
    EXPECT_EQ(Of("spawned"), (Events{"create", "enable"}));
    Step();
    EXPECT_EQ(Of("spawned"), (Events{"create", "enable", "start", "update", "late"}));
}

// Destroys `target` in its update.
class Destroyer : public Recorder {
public:
    using Recorder::Recorder;
    void OnUpdate() override {
        Recorder::OnUpdate();
        sceneObject().scene().Destroy(target);
    }
    Handle<SceneObject> target;
};

TEST_F(LifecycleTest, DestroyedObjectIsGoneAtOnceAndClosesAtTheEndOfTheFrame) {
    // The destroyer is made first, so it updates before its target would.
    auto destroyer = scene().CreateObject("d")->AddComponent<Destroyer>(events, "d");
    Handle<Recorder> target = Add("t");
    Handle<Recorder> child = Add("child", target->sceneObject().GetHandle());
    Handle<SceneObject> targetObject = target->sceneObject().GetHandle();
    bool freed = false;
    // The child is watched rather than the target, which also shows that destroying an object
    // releases what lies below it.
    child->freed_ = &freed;
    destroyer->target = targetObject;
    // The hook runs inside the frame, after the updates and before the destroyed objects are
    // closed. This is the one point where the handles are already false while the memory still
    // exists. It captures locals by reference, so it must not run after this test returns.
    scene().SetPhaseHook(FramePhase::Render, [&] {
        events.push_back("render");
        EXPECT_FALSE(targetObject) << "false from the moment of Destroy";
        EXPECT_FALSE(child);
        EXPECT_FALSE(freed) << "memory stays until the end of the frame";
    });
    // Begin is called separately so that the creation, enable and start events can be cleared,
    // leaving those of a single frame.
    scene().Begin();
    events.clear();

    Step();
    EXPECT_EQ(Of("t"), (Events{"disable", "destroy"})) << "no update or late update after Destroy";
    EXPECT_EQ(Of("child"), (Events{"disable", "destroy"}));
    EXPECT_GT(IndexOf("t:destroy"), IndexOf("render"));
    EXPECT_GT(IndexOf("child:disable"), IndexOf("d:late"));
    EXPECT_TRUE(freed);
}

TEST_F(LifecycleTest, DestroyOutsideAFrameClosesAtTheEndOfTheNextFrame) {
    Handle<Recorder> r = Add("r");
    scene().Begin();
    scene().Destroy(r->sceneObject().GetHandle());
    EXPECT_FALSE(r);
    EXPECT_FALSE(Has("r:destroy"));
    // The object was started at Begin and this is its first frame, yet no update shows up: the
    // destruction takes effect before the updates, the closing steps after them.
    Step();
    EXPECT_EQ(Of("r"), (Events{"create", "enable", "start", "disable", "destroy"}));
}

TEST_F(LifecycleTest, DestroyedComponentLeavesItsObjectAndTheTransformStays) {
    Handle<Recorder> r = Add("r");
    // Taken while the handle still resolves; after Destroy the handle is false and could not lead
    // back to the object.
    SceneObject& object = r->sceneObject();
    Step();
    events.clear();
    scene().Destroy(r);
    // The lookup stops finding the component at once, although its disable and destroy steps come
    // with the next Step.
    EXPECT_FALSE(object.GetComponent<Recorder>());
    {
        Log::Quiet quiet;
        Log::Capture log;
        // The request is refused with a log message, and the checks at the end show that the
        // object and its transform are still alive.
        scene().Destroy(Handle<Transform>(&object.transform()));
        EXPECT_TRUE(log.Contains("can't be destroyed"));
    }
    Step();
    EXPECT_EQ(Of("r"), (Events{"disable", "destroy"}));
    EXPECT_TRUE(object.GetHandle());
    EXPECT_TRUE(Handle<Transform>(&object.transform()));
}

// Keeps the first instance; a later one destroys itself in its creation step.
class Singleton : public Recorder {
public:
    using Recorder::Recorder;
    // Static, so it outlives a scene and a test. OnDestroy has to clear it, or a later test would
    // take its first instance for a duplicate.
    static inline Singleton* instance = nullptr;
    // The base call comes first so that a duplicate's creation is recorded too. The early return
    // keeps the duplicate from taking over the instance pointer.
    void OnCreate() override {
        Recorder::OnCreate();
        if (instance && instance != this) {
            sceneObject().scene().Destroy(GetHandle());
            return;
        }
        instance = this;
    }
    // A duplicate also gets this step, so the pointer is cleared just when it refers to this
    // object. Otherwise closing the duplicate would forget the real instance.
    void OnDestroy() override {
        Recorder::OnDestroy();
        if (instance == this)
            instance = nullptr;
    }
};

TEST_F(LifecycleTest, DuplicateDestroyedInItsOwnCreationNeverEnablesOrStarts) {
    scene().CreateObject("first")->AddComponent<Singleton>(events, "first");
    scene().CreateObject("dup")->AddComponent<Singleton>(events, "dup");
    scene().Begin();
    Step();
    // Destroy without disable: the component was created but never enabled, so there is nothing to
    // disable.
    EXPECT_EQ(Of("dup"), (Events{"create", "destroy"}));
    EXPECT_EQ(Of("first"), (Events{"create", "enable", "start", "update", "late"}));
    // Added at run time, the duplicate is refused the same way.
    auto again = scene().CreateObject("again")->AddComponent<Singleton>(events, "again");
    // OnCreate ran inside AddComponent and destroyed the component, so the returned handle is
    // already false. Callers that add such a component must check it.
    EXPECT_FALSE(again);
    Step();
    EXPECT_EQ(Of("again"), (Events{"create", "destroy"}));
}

TEST_F(LifecycleTest, ActiveFlagsOfParentsDriveEnableAndDisable) {
    Handle<SceneObject> parent = scene().CreateObject("parent");
    Handle<Recorder> child = Add("child", parent);
    Handle<Recorder> off = Add("off", parent);
    off->SetEnabled(false);
    Step();

    events.clear();
    // The change reaches children inside this call, without waiting for a frame. The child's own
    // flag stays true; just its state in the hierarchy changes.
    parent->SetActive(false);
    EXPECT_EQ(events, (Events{"child:disable"}));
    EXPECT_TRUE(child->sceneObject().activeSelf());
    EXPECT_FALSE(child->sceneObject().activeInHierarchy());
    EXPECT_FALSE(child->isActiveAndEnabled());
    Step();
    EXPECT_EQ(events, (Events{"child:disable"})) << "no update while inactive";

    events.clear();
    parent->SetActive(true);
    EXPECT_EQ(events, (Events{"child:enable"})) << "a component switched off stays off";

    // Moving under an inactive object is a deactivation too.
    Handle<SceneObject> hidden = scene().CreateObject("hidden");
    hidden->SetActive(false);
    events.clear();
    child->transform().SetParent(&hidden->transform());
    EXPECT_EQ(events, (Events{"child:disable"}));
    // Back at the root no inactive parent is left, so the child is enabled again.
    child->transform().SetParent(nullptr);
    EXPECT_EQ(events, (Events{"child:disable", "child:enable"}));
}

TEST_F(LifecycleTest, ComponentOnAnInactiveObjectIsCreatedWhenItIsFirstActivated) {
    Handle<Recorder> r = Add("r");
    r->sceneObject().SetActive(false);
    scene().Begin();
    Step();
    EXPECT_TRUE(events.empty());
    // Creation was put off while the object was inactive and now runs inside this call, followed
    // by enabling. Start still waits for the next frame.
    r->sceneObject().SetActive(true);
    EXPECT_EQ(Of("r"), (Events{"create", "enable"}));
    Step();
    EXPECT_EQ(Of("r"), (Events{"create", "enable", "start", "update", "late"}));
}

// Which steps run at Begin for each combination of the flags.
struct FlagCase {
    // Serves as the suffix of the test's name and as the text printed for the parameter.
    const char* name;
    bool parentActive, selfActive, enabled;
    Events expected;
};

// GoogleTest finds this by its name and argument type. Without it a failure would print the struct
// as raw bytes.
void PrintTo(const FlagCase& c, std::ostream* out) {
    *out << c.name;
}

class LifecycleFlagsTest : public LifecycleTest, public ::testing::WithParamInterface<FlagCase> {};

TEST_P(LifecycleFlagsTest, BeginRunsTheStepsTheFlagsAllow) {
    const FlagCase& c = GetParam();
    Handle<SceneObject> parent = scene().CreateObject("p");
    Handle<Recorder> r = Add("r", parent);
    // All flags are set before Begin, so no step has run yet and the list shows what Begin alone
    // does with the combination.
    parent->SetActive(c.parentActive);
    r->sceneObject().SetActive(c.selfActive);
    r->SetEnabled(c.enabled);
    scene().Begin();
    EXPECT_EQ(Of("r"), c.expected);
    EXPECT_EQ(r->isActiveAndEnabled(), c.parentActive && c.selfActive && c.enabled);
}

// An inactive object or parent holds back creation itself, while a switched-off component on an
// active object is created and goes no further. The last argument turns the names into test name
// suffixes, which must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(Flags, LifecycleFlagsTest,
                         ::testing::Values(FlagCase{"AllOn", true, true, true, {"create", "enable", "start"}},
                                           FlagCase{"SwitchedOff", true, true, false, {"create"}},
                                           FlagCase{"ObjectInactive", true, false, true, {}},
                                           FlagCase{"ParentInactive", false, true, true, {}},
                                           FlagCase{"AllOff", false, false, false, {}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LifecycleTest, DisabledComponentStartsWhenFirstEnabled) {
    Handle<Recorder> r = Add("r");
    r->SetEnabled(false);
    Step();
    // Being switched off delays enabling and start but not creation. Start then runs once, in the
    // first frame that finds the component enabled.
    EXPECT_EQ(Of("r"), (Events{"create"}));
    r->SetEnabled(true);
    Step();
    EXPECT_EQ(Of("r"), (Events{"create", "enable", "start", "update", "late"}));
}

TEST_F(LifecycleTest, PauseAndFocusReachOnlyLiveActiveEnabledComponents) {
    Add("on");
    Add("off")->SetEnabled(false);
    Add("hidden")->sceneObject().SetActive(false);
    Handle<Recorder> gone = Add("gone");
    Step();
    // No Step follows, so this component is destroyed but not yet closed. It must be passed over
    // all the same.
    scene().Destroy(gone);
    events.clear();
    scene().SetApplicationPaused(true);
    scene().SetApplicationFocus(false);
    EXPECT_EQ(events, (Events{"on:pause", "on:blur"}));
}

class Thrower : public Recorder {
public:
    using Recorder::Recorder;
    // Does not call the base, so "bad:update" is never recorded.
    void OnUpdate() override { throw std::runtime_error("broken update"); }
};

TEST_F(LifecycleTest, ExceptionInAStepIsLoggedAndTheOthersGoOn) {
    scene().CreateObject("bad")->AddComponent<Thrower>(events, "bad");
    Add("good");
    Log::Quiet quiet;
    Log::Capture log;
    Step();
    EXPECT_TRUE(log.Contains("broken update"));
    EXPECT_TRUE(log.Contains("\"bad\""));
    EXPECT_TRUE(Has("good:update"));
    // A throw ends just that step: the same component still gets its late update in the same
    // frame.
    EXPECT_TRUE(Has("bad:late"));
}

TEST_F(LifecycleTest, DestroyingTheSceneClosesWhatIsLeft) {
    Handle<Recorder> r;
    {
        // A new scene becomes the active one as soon as it is constructed, and the fixture's scene
        // is active again after this block.
        Scene local;
        EXPECT_EQ(Scene::Active(), &local);
        r = local.CreateObject("r")->AddComponent<Recorder>(events, "r");
        // Inactive before Begin, so it is never created and leaves no closing steps.
        local.CreateObject("never")->AddComponent<Recorder>(events, "never")->sceneObject().SetActive(false);
        local.Begin();
        events.clear();
    }
    EXPECT_EQ(events, (Events{"r:disable", "r:destroy"}))
        << "a component never created gets no destruction step";
    // The handle outlives its scene and reads as false instead of dangling.
    EXPECT_FALSE(r);
    EXPECT_EQ(Scene::Active(), &scene());
}

}  // namespace
}  // namespace Engine
