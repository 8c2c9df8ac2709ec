// Prefab and Instantiate: templates that the system copies (pop-up windows, scan rows) are factory functions
// that build the object under a parent, not clones.
//
// `Instantiate` runs the factory inside a `Scene::BuildScope`, so that, as with objects loaded with a scene,
// the whole object is built and configured before the creation and enable steps of its components run; they
// run (on an active parent) before Instantiate returns, and the start steps before the first update. The
// factory only builds; callers use the object after Instantiate has returned.
//
// Main thread only.
#pragma once

#include <functional>
#include <stdexcept>

#include "engine/core/Handle.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"

namespace Engine {

using Prefab = std::function<Handle<SceneObject>(Scene&, Handle<SceneObject> parent)>;

// Builds `prefab` under `parent` in the parent's scene (with an empty parent: as a root of
// `Scene::Active()`). Throws std::invalid_argument for an empty prefab, std::logic_error when the parent was
// destroyed or there is no scene.
inline Handle<SceneObject> Instantiate(const Prefab& prefab, Handle<SceneObject> parent = {}) {
    if (!prefab)
        throw std::invalid_argument("Instantiate: the prefab is empty");
    Scene* scene = nullptr;
    if (parent == Handle<SceneObject>{}) {
        scene = Scene::Active();
        if (!scene)
            throw std::logic_error("Instantiate: there is no scene");
    } else {
        if (!parent)
            throw std::logic_error("Instantiate: the parent was destroyed");
        scene = &parent->scene();
    }
    Handle<SceneObject> made;
    {
        Scene::BuildScope building(*scene);
        made = prefab(*scene, parent);
    }
    return made;
}

}  // namespace Engine
