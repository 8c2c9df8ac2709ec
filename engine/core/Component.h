// Component: the behaviour attached to a scene object; the system's classes derive from it and override the
// steps they need.
//
// Steps, all run by the scene on the main thread:
// - OnCreate: once, the first time the object is active in the hierarchy after the scene began (at Begin for
//   the scene's first objects, at once for a component added later).
// - OnEnable / OnDisable: whenever (enabled && object active in the hierarchy) turns on / off.
// - OnStart: once, before the first update, when the component is first enabled on an active object.
// - OnUpdate / OnLateUpdate: every frame while started, enabled and active.
// - OnDestroy: at the end of the frame in which it (or its object) was destroyed, after OnDisable when it was
//   enabled; only for a component whose OnCreate ran.
// - OnApplicationPause / OnApplicationFocus / OnRectSizeChanged: when the scene (or a rectangle) sends them.
// A destroyed component gets no further step of any kind apart from those two closing ones. An exception that
// escapes a step is written to the log; the scene goes on with the next component.
//
// Main thread only.
#pragma once

#include <string>

#include "engine/core/Handle.h"
#include "engine/core/Routine.h"

namespace Engine {

class SceneObject;
class Transform;

class Component : public Object {
public:
    ~Component() override;

    // ---- Steps ----
    virtual void OnCreate() {}
    virtual void OnEnable() {}
    virtual void OnStart() {}
    virtual void OnUpdate() {}
    virtual void OnLateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnApplicationPause(bool paused) { (void)paused; }
    virtual void OnApplicationFocus(bool focused) { (void)focused; }
    virtual void OnRectSizeChanged() {}

    // ---- Enabled flag (default on) ----
    void SetEnabled(bool enabled);
    bool isEnabled() const { return enabled_; }
    // Enabled, on an object active in the hierarchy, and not destroyed.
    bool isActiveAndEnabled() const;

    // ---- Where it lives ----
    SceneObject& sceneObject() const { return *object_; }
    Transform& transform() const;
    // The object's name.
    const std::string& name() const;
    // A handle to this component as `T` (empty when it is not a `T`).
    template <class T = Component>
    Handle<T> GetHandle() {
        return Handle<Component>(this).template As<T>();
    }

    // ---- Routines ----
    // Runs `routine` at once up to its first wait; the scene resumes it later. Refused, with a log line, on
    // an inactive object or a destroyed component: nothing of the routine runs then. The handle tests false
    // once the routine has ended (at once for one that never waits) or was stopped.
    RoutineHandle StartRoutine(Routine routine);
    // Stops a routine started on this component; it is never resumed.
    void StopRoutine(const RoutineHandle& routine);
    void StopAllRoutines();

protected:
    Component() = default;

private:
    friend class Scene;
    friend class SceneObject;

    SceneObject* object_ = nullptr;
    bool enabled_ = true;
    // Which steps have run: creation, enable (without a disable since), start, the closing steps.
    bool created_ = false;
    bool enableStepActive_ = false;
    bool started_ = false;
    bool finished_ = false;
};

}  // namespace Engine
