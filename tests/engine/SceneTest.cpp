/*
 * Covers the scene from single handles up to whole frames: identity and lifetime of objects, the
 * transform tree, searches, phase order, time and prefabs. Destruction has two stages: handles,
 * child lists and searches drop an object at once, while OnDestroy follows in a later step of the
 * frame. Tests about the first stage therefore look before any Step(), and those about the second
 * step once more. Tests that depend on frame time call scene().Begin() themselves, since time
 * counts from there.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/async/Dispatcher.h"
#include "engine/core/Component.h"
#include "engine/core/Log.h"
#include "engine/core/Prefab.h"
#include "engine/core/Routine.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/StaticState.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "tests/support/SceneFixture.h"

namespace Engine {
namespace {

class Base : public Component {};
// Is a Base too, so searches for Base have to match it, while Other matches neither.
class Derived : public Base {};
class Other : public Component {};

class SceneTest : public Testing::SceneFixture {
protected:
    // An empty parent handle makes a root object.
    Handle<SceneObject> Make(const std::string& name, Handle<SceneObject> parent = {}) {
        return scene().CreateObject(name, parent);
    }
    // The names of a parent's children, in sibling order.
    static std::vector<std::string> Children(const Transform& parent) {
        std::vector<std::string> names;
        for (int i = 0; i < parent.childCount(); ++i)
            names.push_back(parent.GetChild(i)->name());
        return names;
    }
};

// ---- Handles ----

TEST_F(SceneTest, HandlesNameOneObjectAndTurnFalseWhenItIsDestroyed) {
    Handle<SceneObject> object = Make("o");
    Handle<Derived> derived = object->AddComponent<Derived>();
    Handle<Base> asBase = derived;
    Handle<Component> fromThis = derived->GetHandle();

    EXPECT_TRUE(asBase == derived);
    EXPECT_TRUE(fromThis == derived);
    EXPECT_TRUE(object->GetComponent<Base>() == derived);
    EXPECT_TRUE(fromThis.As<Derived>() == derived);
    // A cast to a type the component does not have gives an empty handle instead of throwing.
    EXPECT_FALSE(fromThis.As<Other>());
    // A second component of the same type on the same object is still a different one: equality
    // follows identity, not type or owner.
    EXPECT_FALSE(derived == object->AddComponent<Derived>());
    EXPECT_TRUE(Handle<Base>() == Handle<Derived>());

    scene().Destroy(object);
    EXPECT_FALSE(derived.IsAlive());
    EXPECT_FALSE(asBase);
    EXPECT_EQ(derived.Get(), nullptr);
    // Get() answers a dead handle with null, but going through the arrow throws, so a stale handle
    // cannot be used unnoticed.
    EXPECT_THROW((void)derived->name(), std::logic_error);
    EXPECT_TRUE(asBase == derived) << "still the same object once dead";
    EXPECT_FALSE(asBase == Handle<Base>()) << "a dead handle is not an empty one";
    // The frame releases what was destroyed. The handle has to keep reading false afterwards
    // without relying on the object's memory.
    Step();
    EXPECT_FALSE(derived) << "and after its memory went";
}

TEST_F(SceneTest, HandleOfAComponentMadeInItsConstructorIsEmpty) {
    struct Early : Component {
        // A handle built from `this` inside the constructor comes out empty and does not fill in
        // later. A component needs to take its own handle after AddComponent has returned, as with
        // GetHandle() in the test above.
        Early() : self(this) {}
        Handle<Early> self;
    };
    Handle<Early> early = Make("o")->AddComponent<Early>();
    EXPECT_TRUE(early);
    EXPECT_FALSE(early->self);
}

// ---- Hierarchy ----

TEST_F(SceneTest, SiblingOrderAndFindByName) {
    Handle<SceneObject> root = Make("root");
    for (const char* name : {"a", "b", "c"})
        Make(name, root);
    // Builds the chain root / b / inner / deep, used for the path searches further down.
    Handle<SceneObject> deep =
        Make("deep", Make("inner", root->transform().Find("b")->sceneObject().GetHandle()));
    Transform& parent = root->transform();
    ASSERT_EQ(Children(parent), (std::vector<std::string>{"a", "b", "c"}));

    Transform& c = parent.Find("c")->transform();
    c.SetSiblingIndex(0);
    EXPECT_EQ(Children(parent), (std::vector<std::string>{"c", "a", "b"}));
    EXPECT_EQ(c.GetSiblingIndex(), 0);
    c.SetAsLastSibling();
    EXPECT_EQ(Children(parent), (std::vector<std::string>{"a", "b", "c"}));
    c.SetAsFirstSibling();
    // Too large an index is clamped to the end: c, a, b becomes c, b, a. The -5 below is clamped
    // to 0 in the same way and gives b, c, a.
    parent.Find("a")->SetSiblingIndex(99);
    EXPECT_EQ(Children(parent), (std::vector<std::string>{"c", "b", "a"}));
    parent.Find("b")->SetSiblingIndex(-5);
    EXPECT_EQ(Children(parent), (std::vector<std::string>{"b", "c", "a"}));

    EXPECT_TRUE(parent.Find("b/inner/deep") == Handle<Transform>(&deep->transform()));
    EXPECT_FALSE(parent.Find("deep")) << "only direct children, or a path";
    EXPECT_FALSE(parent.Find("b/missing"));
    // The trailing slash leaves an empty last name, which matches no child.
    EXPECT_FALSE(parent.Find("b/inner/deep/"));
    // Three children allow the indices 0 to 2. Sibling indices are clamped when set, but reading
    // past the end throws.
    EXPECT_THROW(parent.GetChild(3), std::out_of_range);
    EXPECT_TRUE(deep->transform().IsChildOf(parent));
    EXPECT_TRUE(deep->transform().parent()->parent() == parent.Find("b"));

    // Inactive children are found; a destroyed one leaves at once.
    parent.Find("c")->sceneObject().SetActive(false);
    EXPECT_TRUE(parent.Find("c"));
    scene().Destroy(parent.Find("c")->sceneObject().GetHandle());
    EXPECT_EQ(Children(parent), (std::vector<std::string>{"b", "a"}));
    EXPECT_FALSE(parent.Find("c"));
}

TEST_F(SceneTest, RootsKeepASiblingOrderAndReparentingMovesToTheEnd) {
    Handle<SceneObject> first = Make("first");
    Handle<SceneObject> second = Make("second");
    Handle<SceneObject> third = Make("third");
    EXPECT_EQ(third->transform().GetSiblingIndex(), 2);
    // The roots now run third, first, second, which puts `first` at 1.
    third->transform().SetAsFirstSibling();
    EXPECT_EQ(first->transform().GetSiblingIndex(), 1);

    Make("existing", second);
    // Leaves the roots as third, second, so `second` drops from index 2 to 1. Among the children
    // the newcomer goes behind "existing".
    first->transform().SetParent(&second->transform());
    EXPECT_EQ(Children(second->transform()), (std::vector<std::string>{"existing", "first"}));
    EXPECT_EQ(second->transform().GetSiblingIndex(), 1);
    // Back among the roots it does not regain its old place but goes last, at index 2.
    first->transform().SetParent(nullptr);
    EXPECT_FALSE(first->transform().parent());
    EXPECT_EQ(first->transform().GetSiblingIndex(), 2);
}

TEST_F(SceneTest, ParentCannotBeTheObjectOrOneOfItsDescendants) {
    Handle<SceneObject> top = Make("top");
    Handle<SceneObject> child = Make("child", top);
    Log::Quiet quiet;
    Log::Capture log;
    // Accepting this would tie the two into a ring with no root, and a walk up the parents would
    // not end. The refusal leaves the tree as it was: `top` is still a root with one child.
    top->transform().SetParent(&child->transform());
    top->transform().SetParent(&top->transform());
    EXPECT_FALSE(top->transform().parent());
    EXPECT_EQ(top->transform().childCount(), 1);
    EXPECT_TRUE(log.Contains("Can't move \"top\" under \"child\""));

    Handle<SceneObject> gone = Make("gone");
    scene().Destroy(gone);
    // A dead parent is not treated like an empty one, which would silently turn the orphan into a
    // root.
    EXPECT_FALSE(Make("orphan", gone)) << "no object under a destroyed parent";
    EXPECT_TRUE(log.Contains("\"orphan\" not made"));
}

TEST_F(SceneTest, AHookThatThrowsIsLoggedWithItsPhaseByNameAndTheFrameGoesOn) {
    Log::Quiet quiet;
    Log::Capture log;
    int laterHooks = 0;
    scene().SetPhaseHook(FramePhase::LateUpdate, [] { throw std::runtime_error("broken hook"); });
    // EndOfFrame comes after LateUpdate, so the count shows that the same frame carried on past
    // the exception.
    scene().SetPhaseHook(FramePhase::EndOfFrame, [&] { ++laterHooks; });
    Step();
    EXPECT_TRUE(log.Contains("Exception in the hook of frame phase LateUpdate: broken hook"));
    EXPECT_EQ(laterHooks, 1);
}

// ---- Searches ----

TEST_F(SceneTest, ComponentSearchesFollowTypeOrderAndActivity) {
    Handle<SceneObject> root = Make("root");
    Handle<SceneObject> hidden = Make("hidden", root);
    Handle<SceneObject> shown = Make("shown", root);
    // Added before the Derived on the same object, and the order counts: a search for Base returns
    // the first match, not the closest type.
    Handle<Base> base = root->AddComponent<Base>();
    Handle<Derived> onRoot = root->AddComponent<Derived>();
    Handle<Derived> inHidden = hidden->AddComponent<Derived>();
    Handle<Derived> inShown = shown->AddComponent<Derived>();
    hidden->SetActive(false);

    EXPECT_TRUE(root->GetComponent<Base>() == base) << "the first that is a Base";
    EXPECT_TRUE(root->GetComponent<Derived>() == onRoot);
    EXPECT_EQ(root->GetComponents<Base>().size(), 2u);
    EXPECT_FALSE(root->GetComponent<Other>());
    EXPECT_TRUE(root->GetComponent<Transform>());

    EXPECT_TRUE(shown->GetComponentInChildren<Derived>() == inShown);
    // The object the search starts from is filtered by activity as well, not just those below it.
    EXPECT_FALSE(hidden->GetComponentInChildren<Derived>());
    EXPECT_TRUE(hidden->GetComponentInChildren<Derived>(true) == inHidden);
    auto active = root->GetComponentsInChildren<Derived>();
    ASSERT_EQ(active.size(), 2u);
    // The object itself comes before its children. Here `hidden` is skipped, and passing true
    // brings it back for a count of three.
    EXPECT_TRUE(active[0] == onRoot);
    EXPECT_TRUE(active[1] == inShown);
    EXPECT_EQ(root->GetComponentsInChildren<Derived>(true).size(), 3u);

    scene().Destroy(onRoot);
    EXPECT_TRUE(root->GetComponent<Derived>() == Handle<Derived>())
        << "destroyed components are skipped at once";
    // `hidden` precedes `shown` among the children, so getting `inShown` proves that inactive
    // objects are passed over.
    EXPECT_TRUE(scene().FindObjectOfType<Derived>() == inShown);
}

TEST_F(SceneTest, FindWithTagSeesOnlyLiveActiveObjects) {
    Handle<SceneObject> a = Make("a");
    Handle<SceneObject> b = Make("b");
    Handle<SceneObject> c = Make("c");
    Handle<SceneObject> d = Make("d");
    EXPECT_EQ(a->tag(), "Untagged");
    EXPECT_EQ(a->layer(), 0);
    for (auto& o : {a, b, c, d})
        o->SetTag("Player");
    a->SetActive(false);
    scene().Destroy(b);

    EXPECT_TRUE(scene().FindWithTag("Player") == c);
    auto all = scene().FindObjectsWithTag("Player");
    // Four objects are tagged, one is then inactive and one destroyed, which leaves c and d in the
    // order they were made.
    ASSERT_EQ(all.size(), 2u);
    EXPECT_TRUE(all[1] == d);
    EXPECT_FALSE(scene().FindWithTag("Enemy"));
}

TEST_F(SceneTest, ActiveSceneIsTheNewestLivingOne) {
    EXPECT_EQ(Scene::Active(), &scene());
    {
        // Leaving this scope destroys the newer scene, and the older one has to become active
        // again by itself.
        Scene newer;
        EXPECT_EQ(Scene::Active(), &newer);
    }
    EXPECT_EQ(Scene::Active(), &scene());
}

// ---- Frame ----

// Notes its update and late update, and starts an end-of-frame routine on its first update.
class PhaseProbe : public Component {
public:
    explicit PhaseProbe(std::vector<std::string>& events) : events_(events) {}
    void OnStart() override {
        // The lambda is a temporary that is gone after this statement, while its coroutine lives
        // on. It therefore captures nothing and receives the list as a parameter, whose reference
        // is kept in the coroutine frame.
        StartRoutine([](std::vector<std::string>& events) -> Routine {
            while (true) {
                co_await NextFrame();
                events.push_back("routine");
                co_await EndOfFrame();
                events.push_back("end of frame");
            }
        }(events_));
    }
    void OnUpdate() override {
        events_.push_back("update");
        Dispatcher::PostToMain([this] { events_.push_back("continuation"); });
    }
    void OnLateUpdate() override { events_.push_back("late update"); }
    void OnDestroy() override { events_.push_back("destroy"); }

private:
    // The list must outlive the probe, because even OnDestroy writes to it. The test destroys the
    // probe and steps a frame while its local list still exists.
    std::vector<std::string>& events_;
};

TEST_F(SceneTest, FramePhasesRunInOrder) {
    std::vector<std::string> events;
    auto probe = Make("probe")->AddComponent<PhaseProbe>(events);
    scene().SetPhaseHook(FramePhase::Input, [&] { events.push_back("input"); });
    scene().SetPhaseHook(FramePhase::Render, [&] {
        events.push_back("render");
        EXPECT_EQ(scene().phase(), FramePhase::Render);
    });
    scene().Begin();
    // Outside a frame there is no current phase, so the result is empty even though the scene has
    // begun.
    EXPECT_FALSE(scene().phase());
    Step();
    EXPECT_EQ(events, (std::vector<std::string>{"input", "update", "routine", "continuation", "late update",
                                                "render", "end of frame"}));

    events.clear();
    // Destroyed between frames, the probe gets no update or routine step in the next one, just its
    // OnDestroy after rendering.
    scene().Destroy(probe->sceneObject().GetHandle());
    Step();
    EXPECT_EQ(events, (std::vector<std::string>{"input", "render", "destroy"}));

    // Setting a null function removes the hook.
    scene().SetPhaseHook(FramePhase::Input, nullptr);
    events.clear();
    Step();
    EXPECT_EQ(events, (std::vector<std::string>{"render"}));
}

TEST_F(SceneTest, TimeIsFixedAtTheStartOfEachFrameFromTheClock) {
    clock().Advance(100);  // the clock's origin is not the scene's
    scene().Begin();
    EXPECT_EQ(Time::time(), 0.0);
    EXPECT_EQ(Time::frameCount(), 0);
    Step(0.25);
    EXPECT_DOUBLE_EQ(Time::time(), 0.25);
    EXPECT_DOUBLE_EQ(Time::deltaTime(), 0.25);
    EXPECT_EQ(Time::frameCount(), 1);
    // Moves the clock without running a frame. The live reading becomes 0.25 + 0.5 = 0.75, while
    // the frame's time stays at 0.25.
    clock().Advance(0.5);
    EXPECT_DOUBLE_EQ(Time::time(), 0.25) << "fixed within a frame";
    EXPECT_DOUBLE_EQ(Time::realtimeSinceStartup(), 0.75) << "read live";
    Step(0.1);
    EXPECT_NEAR(Time::time(), 0.85, 1e-9);
    // The delta runs from frame start to frame start, so it includes the half second in between:
    // 0.85 - 0.25 = 0.6.
    EXPECT_NEAR(Time::deltaTime(), 0.6, 1e-9);
    EXPECT_EQ(Time::frameCount(), 2);
    StaticState::ResetAll();
    EXPECT_EQ(Time::time(), 0.0);
    EXPECT_EQ(Time::frameCount(), 0);
}

// ---- Prefabs ----

class Needs : public Component {
public:
    // Finds its partner only if that component is already on the object when this runs.
    void OnCreate() override { partner = sceneObject().GetComponent<Other>(); }
    std::string label = "unset";
    std::string labelAtCreation;
    Handle<Other> partner;
};

class Labelled : public Needs {
public:
    void OnCreate() override {
        // The base step must be called explicitly, or `partner` would stay empty.
        Needs::OnCreate();
        labelAtCreation = label;
    }
};

TEST_F(SceneTest, InstantiateBuildsTheWholeObjectBeforeItsCreationSteps) {
    scene().Begin();
    Handle<SceneObject> list = Make("list");
    Prefab row = [](Scene& s, Handle<SceneObject> parent) {
        Handle<SceneObject> made = s.CreateObject("row", parent);
        // The label is set after AddComponent returns and Other is added later still. Had OnCreate
        // run inside AddComponent, it would have seen "unset" and no partner, so Instantiate must
        // hold it back until this function has finished.
        made->AddComponent<Labelled>()->label = "configured";
        made->AddComponent<Other>();
        s.CreateObject("icon", made);
        return made;
    };
    Handle<SceneObject> made = Instantiate(row, list);
    ASSERT_TRUE(made);
    Handle<Labelled> labelled = made->GetComponent<Labelled>();
    EXPECT_TRUE(labelled->partner) << "the creation step sees components added after it";
    EXPECT_EQ(labelled->labelAtCreation, "configured");
    EXPECT_TRUE(made->transform().parent() == Handle<Transform>(&list->transform()));
    EXPECT_TRUE(made->transform().Find("icon"));

    EXPECT_TRUE(Instantiate(row)->transform().parent() == Handle<Transform>())
        << "a root of the active scene";
    EXPECT_THROW(Instantiate(Prefab()), std::invalid_argument);
    scene().Destroy(list);
    // Stricter than CreateObject, which logs and returns an empty handle for a destroyed parent:
    // here the call throws.
    EXPECT_THROW(Instantiate(row, list), std::logic_error);
}

}  // namespace
}  // namespace Engine
