/*
 * Records a change to an object's flag or component list first, then calls the scene, which brings
 * the components' steps in line with it.
 */
#include "engine/core/SceneObject.h"

#include <cassert>

#include "engine/async/Dispatcher.h"
#include "engine/core/Scene.h"

namespace Engine {

SceneObject::SceneObject(Key, Scene& scene, std::string name) : scene_(&scene), name_(std::move(name)) {
}

SceneObject::~SceneObject() = default;

void SceneObject::SetActive(bool active) {
    assert(Dispatcher::IsMainThread());
    if (activeSelf_ == active)
        return;
    activeSelf_ = active;
    if (!destroyed_)
        scene_->RefreshTree(*this);
}

bool SceneObject::activeInHierarchy() const {
    // Starts at the object's own transform, so its own flag counts too.
    for (const Transform* t = transform_; t; t = t->parent_) {
        if (!t->sceneObject().activeSelf_)
            return false;
    }
    return true;
}

bool SceneObject::Adopt(std::shared_ptr<Component> component) {
    assert(Dispatcher::IsMainThread());
    if (destroyed_ || scene_->closing_)
        return false;
    component->object_ = this;
    // Taken before the move, which leaves `component` empty; `object_` is set by then because
    // Added may run the creation step.
    Component& added = *component;
    components_.push_back(std::move(component));
    scene_->Added(added);
    return true;
}

}  // namespace Engine
