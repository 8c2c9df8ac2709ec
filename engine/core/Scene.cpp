/*
 * Keeps the objects of a scene and drives their components through the steps of each frame.
 * RunFrame goes through the phases in a fixed order and calls the steps on snapshots of the
 * component list, so a step may add or destroy things. Refresh compares a component's flags with
 * its object's activity and runs the creation, enable and disable steps that are due. Destroying
 * marks objects and components at once, but their closing steps and the release of memory wait for
 * the Destruction phase, which is why raw pointers hold through the earlier phases. Exceptions
 * from steps and hooks are logged and the frame goes on.
 */
#include "engine/core/Scene.h"

#include <algorithm>
#include <cassert>
#include <exception>

#include "engine/async/Dispatcher.h"
#include "engine/core/Clock.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace Engine {
namespace {

// Kept in order of construction, so the last entry, which Active returns, is the newest scene
// still living.
std::vector<Scene*>& LivingScenes() {
    static std::vector<Scene*> scenes;
    return scenes;
}

// One component's failure must not stop the frame for the others.
template <class F>
void Guarded(const Component& component, const char* step, F&& run) {
    try {
        run();
    } catch (const std::exception& e) {
        Log::Write(std::string("Exception in ") + step + " of \"" + component.name() + "\": " + e.what());
    } catch (...) {
        Log::Write(std::string("Exception in ") + step + " of \"" + component.name() + "\"");
    }
}

void GuardedHook(FramePhase phase, const std::function<void()>& hook) {
    try {
        hook();
    } catch (const std::exception& e) {
        Log::Write(std::string("Exception in the hook of frame phase ") + ToString(phase) + ": " + e.what());
    } catch (...) {
        Log::Write(std::string("Exception in the hook of frame phase ") + ToString(phase));
    }
}

}  // namespace

const char* ToString(FramePhase phase) {
    switch (phase) {
        case FramePhase::Input:
            return "Input";
        case FramePhase::Update:
            return "Update";
        case FramePhase::Routines:
            return "Routines";
        case FramePhase::MainThread:
            return "MainThread";
        case FramePhase::LateUpdate:
            return "LateUpdate";
        case FramePhase::Render:
            return "Render";
        case FramePhase::EndOfFrame:
            return "EndOfFrame";
        case FramePhase::Destruction:
            return "Destruction";
    }
    return "unknown";
}

// The scheduler gets a scene that is still being constructed; its constructor just stores the
// reference.
Scene::Scene() : routines_(std::make_unique<RoutineScheduler>(*this)) {
    assert(Dispatcher::IsMainThread());
    LivingScenes().push_back(this);
}

Scene::~Scene() {
    assert(Dispatcher::IsMainThread());
    auto& scenes = LivingScenes();
    // Taken off the list first, so that Active no longer returns this scene to the closing steps.
    scenes.erase(std::remove(scenes.begin(), scenes.end(), this), scenes.end());
    closing_ = true;
    routines_->StopEverything();
    // Everything is marked before the first closing step runs, so no step finds a neighbour that
    // still counts as living.
    for (auto& object : objects_) {
        object->destroyed_ = true;
        for (auto& component : object->components_)
            component->destroyed_ = true;
    }
    // Nothing can be added now (closing_), so the lists keep their size while the closing steps run.
    for (auto& object : objects_) {
        for (auto& component : object->components_)
            Finish(*component);
    }
    // Catches routines that a closing step may have started.
    routines_->StopEverything();
}

Scene* Scene::Active() {
    assert(Dispatcher::IsMainThread());
    auto& scenes = LivingScenes();
    return scenes.empty() ? nullptr : scenes.back();
}

// ---- Objects ----

Handle<SceneObject> Scene::Create(std::string name, Handle<SceneObject> parent,
                                  std::shared_ptr<Transform> transform) {
    assert(Dispatcher::IsMainThread());
    if (closing_)
        return {};
    SceneObject* parentObject = nullptr;
    // A default-made handle asks for a root object. Any other handle whose object is gone is
    // refused, rather than quietly making a root.
    if (!(parent == Handle<SceneObject>{})) {
        parentObject = parent.Get();
        if (!parentObject || &parentObject->scene() != this) {
            Log::Write("Object \"" + name + "\" not made: its parent was destroyed or is in another scene");
            return {};
        }
    }
    auto object = std::make_shared<SceneObject>(SceneObject::Key{}, *this, std::move(name));
    objects_.push_back(object);
    transform->object_ = object.get();
    object->transform_ = transform.get();
    object->components_.push_back(transform);
    // The object and its transform are linked both ways before this, and Added comes last: it may
    // run OnCreate at once, which must find the object in its place in the hierarchy.
    transform->Attach(parentObject ? parentObject->transform_ : nullptr);
    if (parentObject)
        transform->OnParentChanged();
    Added(*transform);
    return Handle<SceneObject>(object.get());
}

// With several matches the one created first wins, since objects_ keeps creation order. Objects
// inactive in the hierarchy are passed over.
Handle<SceneObject> Scene::FindWithTag(const std::string& tag) const {
    assert(Dispatcher::IsMainThread());
    for (const auto& object : objects_) {
        if (!object->destroyed_ && object->tag_ == tag && object->activeInHierarchy()) {
            return Handle<SceneObject>(object.get());
        }
    }
    return {};
}

std::vector<Handle<SceneObject>> Scene::FindObjectsWithTag(const std::string& tag) const {
    assert(Dispatcher::IsMainThread());
    std::vector<Handle<SceneObject>> found;
    for (const auto& object : objects_) {
        if (!object->destroyed_ && object->tag_ == tag && object->activeInHierarchy()) {
            found.emplace_back(object.get());
        }
    }
    return found;
}

// A second call returns early, so an object is queued once. The raw pointer in the queue stays
// valid because objects_ holds the object until RunDestruction ends.
void Scene::DestroyObject(SceneObject& object) {
    assert(Dispatcher::IsMainThread());
    if (object.destroyed_)
        return;
    // It leaves the hierarchy now; its children go with it.
    object.transform_->Detach();
    MarkDestroyed(object);
    doomedObjects_.push_back(&object);
}

void Scene::MarkDestroyed(SceneObject& object) {
    object.destroyed_ = true;
    for (auto& component : object.components_) {
        // Already queued by DestroyComponent, which has stopped its routines.
        if (component->destroyed_)
            continue;
        component->destroyed_ = true;
        routines_->StopAll(*component);
    }
    // Children stay attached to their destroyed parent, because RunDestruction walks the same
    // links to run their closing steps.
    for (Transform* child : object.transform_->children_)
        MarkDestroyed(child->sceneObject());
}

void Scene::DestroyComponent(Component& component) {
    assert(Dispatcher::IsMainThread());
    if (component.destroyed_)
        return;
    // The object refers to its transform by a raw pointer, and the walks through the hierarchy
    // follow it without a check.
    if (dynamic_cast<Transform*>(&component)) {
        Log::Write("The Transform of \"" + component.name() +
                   "\" can't be destroyed; destroy the object instead");
        return;
    }
    component.destroyed_ = true;
    routines_->StopAll(component);
    doomedComponents_.push_back(&component);
}

// Runs the closing steps once, even when a component was destroyed by itself and then again with
// its object. A component whose object was never active has had no OnCreate and gets no OnDestroy
// either.
void Scene::Finish(Component& component) {
    if (component.finished_)
        return;
    component.finished_ = true;
    if (component.enableStepActive_) {
        component.enableStepActive_ = false;
        Guarded(component, "OnDisable", [&] { component.OnDisable(); });
    }
    if (component.created_)
        Guarded(component, "OnDestroy", [&] { component.OnDestroy(); });
}

void Scene::RunDestruction() {
    // Closing steps may destroy more; those go in the same phase.
    while (!doomedObjects_.empty() || !doomedComponents_.empty()) {
        // The queue is swapped out because closing steps may add to it. Components leave their
        // objects after the whole batch has finished, so those in one batch can still reach each
        // other.
        std::vector<Component*> components = std::exchange(doomedComponents_, {});
        for (Component* component : components)
            Finish(*component);
        for (Component* component : components) {
            auto& list = component->object_->components_;
            std::erase_if(list, [&](const std::shared_ptr<Component>& c) { return c.get() == component; });
        }
        std::vector<SceneObject*> objects = std::exchange(doomedObjects_, {});
        for (SceneObject* object : objects) {
            // The list grows while it is walked, which puts a parent before its children: for A
            // with children B and C, and D under B, the order is A, B, C, D.
            std::vector<SceneObject*> tree{object};
            for (std::size_t i = 0; i < tree.size(); ++i) {
                for (Transform* child : tree[i]->transform_->children_)
                    tree.push_back(&child->sceneObject());
            }
            for (SceneObject* member : tree) {
                // By index, as a closing step could change the size of the list.
                for (std::size_t i = 0; i < member->components_.size(); ++i)
                    Finish(*member->components_[i]);
            }
        }
    }
    // Left until both queues are empty: later rounds still use pointers to objects of earlier
    // ones. Selecting by the flag also removes children, which were not queued themselves.
    std::erase_if(objects_, [](const std::shared_ptr<SceneObject>& object) { return object->destroyed_; });
}

// ---- Steps ----

void Scene::Added(Component& component) {
    Refresh(component);
}

// Can be called at any time, since it acts on differences alone. Each flag is set before its step
// runs, so a nested call from inside the step does not repeat it, and a step that throws is not
// tried again. Refreshes skipped while steps are not allowed are made up by RefreshAll.
void Scene::Refresh(Component& component) {
    if (component.destroyed_ || !StepsAllowed())
        return;
    SceneObject& object = *component.object_;
    bool active = object.activeInHierarchy();
    // Creation depends on the object's activity and not on enabled_, so a component that is turned
    // off still gets OnCreate.
    if (active && !component.created_) {
        component.created_ = true;
        Guarded(component, "OnCreate", [&] { component.OnCreate(); });
        // A duplicate that destroyed itself here gets nothing more; anything else was brought in line by
        // the calls that changed it.
        if (component.destroyed_)
            return;
        // Read again, because OnCreate may have deactivated its own object.
        active = object.activeInHierarchy();
    }
    if (!component.created_)
        return;
    bool wanted = active && component.enabled_;
    if (wanted && !component.enableStepActive_) {
        component.enableStepActive_ = true;
        Guarded(component, "OnEnable", [&] { component.OnEnable(); });
    } else if (!wanted && component.enableStepActive_) {
        component.enableStepActive_ = false;
        Guarded(component, "OnDisable", [&] { component.OnDisable(); });
    }
    // Tests the object and not `wanted`: turning a component off leaves its routines running.
    if (!object.activeInHierarchy())
        routines_->StopAll(component);
}

void Scene::RefreshTree(SceneObject& root) {
    if (!StepsAllowed())
        return;
    // The tree is collected before any step runs, since a step may move objects to another parent.
    // Parents come before their children.
    std::vector<SceneObject*> tree{&root};
    for (std::size_t i = 0; i < tree.size(); ++i) {
        for (Transform* child : tree[i]->transform_->children_)
            tree.push_back(&child->sceneObject());
    }
    for (SceneObject* object : tree) {
        if (object->destroyed_)
            continue;
        std::vector<Component*> components;
        for (auto& c : object->components_)
            components.push_back(c.get());
        for (Component* component : components)
            Refresh(*component);
    }
}

void Scene::RefreshAll() {
    for (Component* component : AllComponents())
        Refresh(*component);
}

std::vector<Component*> Scene::AllComponents() const {
    // Raw pointers are safe for the length of a phase: memory goes only in the Destruction phase.
    std::vector<Component*> all;
    // Objects come in creation order, each with its transform first. Callers check destroyed_
    // again at each component, because an earlier step in the same walk may have destroyed it.
    for (const auto& object : objects_) {
        if (object->destroyed_)
            continue;
        for (const auto& component : object->components_) {
            if (!component->destroyed_)
                all.push_back(component.get());
        }
    }
    return all;
}

// ---- Running ----

void Scene::Begin() {
    assert(Dispatcher::IsMainThread());
    if (begun_)
        return;
    // Set ahead of RefreshAll, which is to run the creation steps held back until now.
    begun_ = true;
    frameStartClock_ = Clock::Current().Now();
    Time::Begin(frameStartClock_);
    RefreshAll();
    // Every creation step has run before the first start step.
    for (Component* component : AllComponents()) {
        // A component that is not enabled yet is left for the Update phase of the frame in which
        // it is.
        if (component->destroyed_ || component->started_ || !component->enableStepActive_)
            continue;
        component->started_ = true;
        Guarded(*component, "OnStart", [&] { component->OnStart(); });
    }
}

void Scene::RunHook(FramePhase phase) {
    // A snapshot: a hook may set or remove hooks of its own phase, which counts from the next frame.
    const std::map<int, std::function<void()>> hooks = hooks_[static_cast<int>(phase)];
    // The map goes by rising key, so a hook of order -10 runs before one of order 0. A hook that
    // throws does not keep the next from running.
    for (const auto& [order, hook] : hooks)
        GuardedHook(phase, hook);
}

// There is one hook for each phase and order: a second one replaces the first, and an empty
// function removes it.
void Scene::SetPhaseHook(FramePhase phase, int order, std::function<void()> hook) {
    assert(Dispatcher::IsMainThread());
    auto& hooks = hooks_[static_cast<int>(phase)];
    if (hook)
        hooks[order] = std::move(hook);
    else
        hooks.erase(order);
}

void Scene::RunFrame() {
    assert(Dispatcher::IsMainThread());
    // phase_ is set for the length of a frame and so doubles as the guard against a nested call,
    // which would run the Destruction phase under the steps of the outer frame.
    if (phase_) {
        Log::Write("RunFrame called inside a frame; ignored");
        return;
    }
    if (!begun_)
        Begin();
    frameStartClock_ = Clock::Current().Now();
    Time::StartFrame(frameStartClock_);

    phase_ = FramePhase::Input;
    RunHook(FramePhase::Input);

    phase_ = FramePhase::Update;
    RunHook(FramePhase::Update);
    // Start steps for whatever was enabled since the last frame; they all run before the first
    // update. started_ is set beforehand, so a start step that throws is not repeated.
    for (Component* component : AllComponents()) {
        if (component->destroyed_ || component->started_ || !component->enableStepActive_)
            continue;
        component->started_ = true;
        Guarded(*component, "OnStart", [&] { component->OnStart(); });
    }
    // Taken after the start steps: what those or the updates add waits for the next frame.
    for (Component* component : AllComponents()) {
        // Looks at the flags at the moment of the call: an earlier update may have disabled or
        // destroyed this component.
        if (component->destroyed_ || !component->started_ || !component->enableStepActive_)
            continue;
        Guarded(*component, "OnUpdate", [&] { component->OnUpdate(); });
    }

    phase_ = FramePhase::Routines;
    RunHook(FramePhase::Routines);
    routines_->RunRoutinePhase();

    phase_ = FramePhase::MainThread;
    RunHook(FramePhase::MainThread);
    // An exception that left RunFrame here would leave phase_ set, and every later frame would be
    // ignored as nested.
    try {
        Dispatcher::DrainMain();
    } catch (const std::exception& e) {
        Log::Write(std::string("Exception in a main-thread continuation: ") + e.what());
    } catch (...) {
        Log::Write("Exception in a main-thread continuation");
    }

    phase_ = FramePhase::LateUpdate;
    RunHook(FramePhase::LateUpdate);
    for (Component* component : AllComponents()) {
        // Components added during this frame's updates have not started, so they are skipped here
        // too.
        if (component->destroyed_ || !component->started_ || !component->enableStepActive_)
            continue;
        Guarded(*component, "OnLateUpdate", [&] { component->OnLateUpdate(); });
    }

    phase_ = FramePhase::Render;
    RunHook(FramePhase::Render);

    phase_ = FramePhase::EndOfFrame;
    RunHook(FramePhase::EndOfFrame);
    routines_->RunEndOfFramePhase();

    phase_ = FramePhase::Destruction;
    RunHook(FramePhase::Destruction);
    RunDestruction();
    phase_.reset();
}

// Turns the scene time of the next step into clock time. With a frame begun at clock 100.0 and
// scene time 40.0, a wait ending at 42.5 gives 102.5; a routine that steps every frame gives
// 100.0, which is already due.
std::optional<double> Scene::NextRoutineStep() const {
    const std::optional<double> sceneTime = routines_->NextStepTime();
    if (!sceneTime)
        return std::nullopt;
    return frameStartClock_ + (*sceneTime - Time::time());
}

void Scene::SetApplicationPaused(bool paused) {
    assert(Dispatcher::IsMainThread());
    for (Component* component : AllComponents()) {
        // started_ is not asked for, so a component can get this before its OnStart.
        if (component->destroyed_ || !component->enableStepActive_)
            continue;
        Guarded(*component, "OnApplicationPause", [&] { component->OnApplicationPause(paused); });
    }
}

// Reaches the components of this one object; its children are not told.
void Scene::SendRectSizeChanged(SceneObject& object) {
    assert(Dispatcher::IsMainThread());
    if (object.destroyed_)
        return;
    // A step may add components to the object; those wait for the next change.
    std::vector<Component*> components;
    for (const auto& c : object.components_)
        components.push_back(c.get());
    for (Component* component : components) {
        if (component->destroyed_ || !component->enableStepActive_)
            continue;
        Guarded(*component, "OnRectSizeChanged", [&] { component->OnRectSizeChanged(); });
    }
}

void Scene::SetApplicationFocus(bool focused) {
    assert(Dispatcher::IsMainThread());
    for (Component* component : AllComponents()) {
        if (component->destroyed_ || !component->enableStepActive_)
            continue;
        Guarded(*component, "OnApplicationFocus", [&] { component->OnApplicationFocus(focused); });
    }
}

// Scopes nest by count. An Instantiate inside another scope takes the depth from 1 to 2 and back
// without running steps.
Scene::BuildScope::BuildScope(Scene& scene) : scene_(scene) {
    assert(Dispatcher::IsMainThread());
    ++scene_.buildDepth_;
}

Scene::BuildScope::~BuildScope() {
    // The end of the outermost scope refreshes the whole scene, which leaves components already in
    // line untouched.
    if (--scene_.buildDepth_ == 0)
        scene_.RefreshAll();
}

}  // namespace Engine
