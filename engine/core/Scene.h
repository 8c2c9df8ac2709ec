// Scene: owns every object and component, and runs their steps, the routines and the frame loop.
//
// Life of a scene: build objects and add components (nothing runs yet); `Begin()` runs the creation step of
// every component on an active object (each followed by its enable step), then the start step of each; then
// `RunFrame()` once per frame. One frame runs these phases in order:
//   Input (hook) · Update (start steps of new components, then updates) · Routines · MainThread (the
//   dispatcher's continuations) · LateUpdate · Render (hooks) · EndOfFrame (routines) · Destruction
// A phase may hold several hooks, each under an order: they run at the phase's start, lowest order first. The
// render phase draws the cameras (`kCameraHookOrder`) and then the canvases (`kCanvasHookOrder`), so that
// the user interface lies over every camera's picture.
// `Destroy` marks an object (with its children and components) or a component at once: its handles test false
// and it gets no further step; its disable step (when enabled) and destruction step run, and its memory goes,
// in the Destruction phase of the current frame (outside a frame: of the next one). Destroying the scene runs
// the disable and destruction steps of everything still in it.
//
// `Scene::Active()` is the most recently made scene that still lives (the app has one; tests make their own).
// Main thread only.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Routine.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"

namespace Engine {

enum class FramePhase { Input, Update, Routines, MainThread, LateUpdate, Render, EndOfFrame, Destruction };
// The phase's name ("Render"), for log lines.
const char* ToString(FramePhase phase);

// Orders of the render phase's hooks.
inline constexpr int kCameraHookOrder = 0;
inline constexpr int kCanvasHookOrder = 100;

class Scene {
public:
    Scene();
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    // The most recently made scene that still lives, or nullptr.
    static Scene* Active();

    // ---- Objects ----
    // Makes an active object with a `TransformType` (a Transform, or a type derived from it) under `parent`
    // (empty: a root). Empty when `parent` was destroyed or the scene is going away.
    template <class TransformType = Transform>
    Handle<SceneObject> CreateObject(std::string name, Handle<SceneObject> parent = {}) {
        static_assert(std::is_base_of_v<Transform, TransformType>);
        return Create(std::move(name), parent, std::make_shared<TransformType>());
    }
    // The first active object with `tag`, in order of creation.
    Handle<SceneObject> FindWithTag(const std::string& tag) const;
    std::vector<Handle<SceneObject>> FindObjectsWithTag(const std::string& tag) const;
    // The first component that is a `T` on an active object, in order of creation.
    template <class T>
    Handle<T> FindObjectOfType() const {
        for (const auto& o : objects_) {
            if (o->destroyed_ || !o->activeInHierarchy())
                continue;
            if (Handle<T> found = o->GetComponent<T>())
                return found;
        }
        return {};
    }

    // Destroys an object (with its children and components) or a component; nothing for a dead handle. A
    // Transform is destroyed only with its object (asked alone, a log line and nothing else).
    template <class T>
    void Destroy(const Handle<T>& handle) {
        T* target = handle.Get();
        if (!target)
            return;
        if constexpr (std::is_base_of_v<SceneObject, T>) {
            DestroyObject(*target);
        } else {
            static_assert(std::is_base_of_v<Component, T>, "only objects and components are destroyed");
            DestroyComponent(*target);
        }
    }

    // ---- Running ----
    // Runs the creation and start steps of what the scene holds; once. RunFrame begins the scene when needed.
    void Begin();
    bool begun() const { return begun_; }
    void RunFrame();
    // The clock time (Clock::Current) at which a routine next needs a frame: the last frame's start when one
    // steps every frame; none when no routine waits for a frame or for time. For a loop that sleeps between
    // frames.
    std::optional<double> NextRoutineStep() const;
    // The phase running now; none outside a frame.
    std::optional<FramePhase> phase() const { return phase_; }
    // Sets the work of a phase under `order`, run at the phase's start after the hooks of lower orders (the
    // input layer sets Input, the cameras and the canvas pass set Render); an empty function removes it. The
    // two-argument form uses order 0.
    void SetPhaseHook(FramePhase phase, std::function<void()> hook) {
        SetPhaseHook(phase, 0, std::move(hook));
    }
    void SetPhaseHook(FramePhase phase, int order, std::function<void()> hook);

    // Sends OnApplicationPause / OnApplicationFocus to every live, active and enabled component.
    void SetApplicationPaused(bool paused);
    void SetApplicationFocus(bool focused);
    // Sends OnRectSizeChanged to the live components of `object` whose enable step ran (and has not been
    // undone); the RectTransform calls it when its rectangle changes size.
    void SendRectSizeChanged(SceneObject& object);

    // While one lives, components added to this scene wait for their creation and enable steps until the
    // outermost scope ends (Instantiate builds a whole prefab this way).
    class BuildScope {
    public:
        explicit BuildScope(Scene& scene);
        ~BuildScope();
        BuildScope(const BuildScope&) = delete;
        BuildScope& operator=(const BuildScope&) = delete;

    private:
        Scene& scene_;
    };

private:
    friend class SceneObject;
    friend class Transform;
    friend class Component;

    Handle<SceneObject> Create(std::string name, Handle<SceneObject> parent,
                               std::shared_ptr<Transform> transform);
    void DestroyObject(SceneObject& object);
    void DestroyComponent(Component& component);
    void MarkDestroyed(SceneObject& object);
    void Finish(Component& component);
    void RunDestruction();

    bool StepsAllowed() const { return begun_ && buildDepth_ == 0 && !closing_; }
    // Brings a component's steps in line with its flags: creation, enable or disable, routines stopped.
    void Refresh(Component& component);
    void RefreshTree(SceneObject& root);
    void RefreshAll();
    void Added(Component& component);
    void RunHook(FramePhase phase);
    std::vector<Component*> AllComponents() const;

    std::vector<std::shared_ptr<SceneObject>> objects_;  // in order of creation
    std::vector<Transform*> roots_;                      // in sibling order
    std::vector<SceneObject*> doomedObjects_;            // destroyed, waiting for the Destruction phase
    std::vector<Component*> doomedComponents_;
    std::unique_ptr<RoutineScheduler> routines_;
    double frameStartClock_ = 0.0;  // Clock::Current at the last frame's start
    std::map<int, std::function<void()>> hooks_[8];
    std::optional<FramePhase> phase_;
    bool begun_ = false;
    bool closing_ = false;
    int buildDepth_ = 0;
};

}  // namespace Engine
