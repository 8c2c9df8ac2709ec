// Transform: an object's place in the scene's hierarchy (its parent and its ordered children).
//
// Every scene object has exactly one, made with it as its first component; it cannot be destroyed on its own.
// Objects without a parent are the scene's roots, which keep a sibling order of their own. A destroyed object
// leaves its parent's children at once (so `childCount` drops at once; destroy children from the last index
// down, or while `childCount() > 0` with `GetChild(0)`). Changing the parent can change what is active in the
// hierarchy, and the enable and disable steps follow.
//
// Main thread only.
#pragma once

#include <string_view>
#include <vector>

#include "engine/Component.h"
#include "engine/Handle.h"

namespace Engine {

class Scene;

class Transform : public Component {
public:
    Transform() = default;
    ~Transform() override;

    // ---- Parent ----
    // Empty for a root.
    Handle<Transform> parent() const;
    // Moves the object under `parent` as its last child (nullptr: the last root). Refused with a log line
    // when `parent` is this object or one of its descendants, belongs to another scene, or either side was
    // destroyed.
    void SetParent(Transform* parent);
    // True when `ancestor` is this transform or one of its ancestors.
    bool IsChildOf(const Transform& ancestor) const;

    // ---- Children, in sibling order ----
    int childCount() const { return static_cast<int>(children_.size()); }
    // Throws std::out_of_range for an index outside [0, childCount).
    Handle<Transform> GetChild(int index) const;
    // The first direct child named `path`, or for "a/b" the child "b" of the child "a"; inactive children
    // count. Empty when there is none.
    Handle<Transform> Find(std::string_view path) const;

    // ---- Place among its siblings ----
    int GetSiblingIndex() const;
    // Clamped to the sibling range.
    void SetSiblingIndex(int index);
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling();

private:
    friend class Scene;
    friend class SceneObject;

    std::vector<Transform*>& Siblings() const;
    void Detach();
    void Attach(Transform* parent);

    // Non-owning: the scene owns every object, and an object leaves these lists when it is destroyed.
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
};

}  // namespace Engine
