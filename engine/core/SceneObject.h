// SceneObject: one object of the scene, with a name, a layer (default 0), a tag (default "Untagged"), its own
// active flag, a Transform and an ordered list of components.
//
// Made by `Scene::CreateObject`, owned by the scene, held by others through `Handle<SceneObject>`. Searches
// skip destroyed components. Main thread only.
#pragma once

#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Transform.h"

namespace Engine {

class Scene;

class SceneObject : public Object {
public:
    // Only the scene makes objects.
    class Key {
        friend class Scene;
        Key() = default;
    };
    SceneObject(Key, Scene& scene, std::string name);
    ~SceneObject() override;

    // ---- Identity ----
    const std::string& name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    int layer() const { return layer_; }
    void SetLayer(int layer) { layer_ = layer; }
    const std::string& tag() const { return tag_; }
    void SetTag(std::string tag) { tag_ = std::move(tag); }
    Scene& scene() const { return *scene_; }
    Transform& transform() const { return *transform_; }
    Handle<SceneObject> GetHandle() { return Handle<SceneObject>(this); }

    // ---- Active flags ----
    // Turns the object's own flag on or off; components below follow with their enable or disable steps (and
    // their creation step, the first time), and routines of components that become inactive stop.
    void SetActive(bool active);
    bool activeSelf() const { return activeSelf_; }
    // Active itself and every ancestor active.
    bool activeInHierarchy() const;

    // ---- Components ----
    // Adds a `T` built from `args`. After the scene began, on an object active in the hierarchy, its creation
    // and enable steps run before this returns. Empty on a destroyed object.
    template <class T, class... Args>
    Handle<T> AddComponent(Args&&... args) {
        static_assert(std::is_base_of_v<Component, T>, "a component derives from Component");
        static_assert(!std::is_base_of_v<Transform, T>, "an object gets its one Transform when it is made");
        auto component = std::make_shared<T>(std::forward<Args>(args)...);
        T* raw = component.get();
        if (!Adopt(std::move(component)))
            return {};
        return Handle<T>(raw);
    }

    // The first component that is a `T` (or derives from it).
    template <class T>
    Handle<T> GetComponent() const {
        for (const auto& c : components_) {
            if (c->destroyed_)
                continue;
            if (T* t = dynamic_cast<T*>(c.get()))
                return Handle<T>(t);
        }
        return {};
    }
    template <class T>
    std::vector<Handle<T>> GetComponents() const {
        std::vector<Handle<T>> found;
        for (const auto& c : components_) {
            if (c->destroyed_)
                continue;
            if (T* t = dynamic_cast<T*>(c.get()))
                found.emplace_back(t);
        }
        return found;
    }
    // This object first, then its descendants depth first in sibling order; objects inactive in the hierarchy
    // are skipped unless `includeInactive`.
    template <class T>
    Handle<T> GetComponentInChildren(bool includeInactive = false) const {
        Handle<T> found;
        Walk(includeInactive, [&](const SceneObject& o) {
            found = o.GetComponent<T>();
            return !found;
        });
        return found;
    }
    template <class T>
    std::vector<Handle<T>> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<Handle<T>> found;
        Walk(includeInactive, [&](const SceneObject& o) {
            for (auto& h : o.GetComponents<T>())
                found.push_back(std::move(h));
            return true;
        });
        return found;
    }

private:
    friend class Scene;
    friend class Transform;

    bool Adopt(std::shared_ptr<Component> component);
    // Visits this object and its descendants until `visit` returns false; returns false when stopped.
    template <class F>
    bool Walk(bool includeInactive, F&& visit) const {
        if (!includeInactive && !activeInHierarchy())
            return true;
        if (!visit(*this))
            return false;
        for (Transform* child : transform_->children_) {
            if (!child->sceneObject().Walk(includeInactive, visit))
                return false;
        }
        return true;
    }

    Scene* scene_;
    std::string name_;
    int layer_ = 0;
    std::string tag_ = "Untagged";
    bool activeSelf_ = true;
    Transform* transform_ = nullptr;
    std::vector<std::shared_ptr<Component>> components_;
};

}  // namespace Engine
