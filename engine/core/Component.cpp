/*
 * Connects a component to its object and scene: enabling asks the scene to refresh it, and
 * routines are handed to the scene's runner with the component as their owner. The functions that
 * change state assert the main thread.
 */
#include "engine/core/Component.h"

#include <cassert>

#include "engine/async/Dispatcher.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"

namespace Engine {

Component::~Component() = default;

void Component::SetEnabled(bool enabled) {
    assert(Dispatcher::IsMainThread());
    if (enabled_ == enabled)
        return;
    // Stored before the refresh, so the scene already sees the new state. A component with no
    // object yet only keeps the flag.
    enabled_ = enabled;
    if (object_)
        object_->scene().Refresh(*this);
}

bool Component::isActiveAndEnabled() const {
    return !destroyed_ && enabled_ && object_ && object_->activeInHierarchy();
}

// Needs an attached object; unlike `isActiveAndEnabled`, it does not test for one.
Transform& Component::transform() const {
    return object_->transform();
}

const std::string& Component::name() const {
    return object_->name();
}

RoutineHandle Component::StartRoutine(Routine routine) {
    assert(Dispatcher::IsMainThread());
    if (!routine.IsValid())
        return {};
    // This test comes first because the later messages call `name()`, which dereferences the
    // object. The enabled flag is not checked, so a disabled component can still start routines.
    if (!object_) {
        Log::Write("Routine couldn't be started because the component is not on an object yet");
        return {};
    }
    if (destroyed_) {
        Log::Write("Routine couldn't be started because the component on \"" + name() + "\" was destroyed");
        return {};
    }
    if (!object_->activeInHierarchy()) {
        Log::Write("Routine couldn't be started because the object \"" + name() + "\" is inactive");
        return {};
    }
    return object_->scene().routines_->Start(*this, std::move(routine));
}

void Component::StopRoutine(const RoutineHandle& routine) {
    assert(Dispatcher::IsMainThread());
    if (object_)
        object_->scene().routines_->Stop(routine, *this);
}

void Component::StopAllRoutines() {
    assert(Dispatcher::IsMainThread());
    if (object_)
        object_->scene().routines_->StopAll(*this);
}

}  // namespace Engine
