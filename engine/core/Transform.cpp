/*
 * Keeps the tree of transforms and converts between local and world poses. Each transform sits in
 * one ordered list, its parent's children or the scene's roots, and Detach and Attach move it
 * between them. Only the local pose is stored here; world values are worked out on each call by
 * recursing up the parents, so their cost grows with depth.
 */
#include "engine/core/Transform.h"

#include <algorithm>
#include <cassert>
#include <stdexcept>
#include <string>

#include "engine/async/Dispatcher.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"

namespace Engine {

Transform::~Transform() = default;

Handle<Transform> Transform::parent() const {
    return parent_ ? Handle<Transform>(parent_) : Handle<Transform>();
}

bool Transform::IsChildOf(const Transform& ancestor) const {
    for (const Transform* t = this; t; t = t->parent_) {
        if (t == &ancestor)
            return true;
    }
    return false;
}

// The list is chosen by `parent_`, so callers must fetch it while `parent_` still matches the list
// that holds this transform.
std::vector<Transform*>& Transform::Siblings() const {
    return parent_ ? parent_->children_ : sceneObject().scene().roots_;
}

void Transform::Detach() {
    std::vector<Transform*>& siblings = Siblings();
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    // Cleared only after the erase, since Siblings() depends on it. Until Attach runs, the
    // transform is in no list.
    parent_ = nullptr;
}

void Transform::Attach(Transform* parent) {
    parent_ = parent;
    Siblings().push_back(this);
}

void Transform::SetParent(Transform* parent) {
    assert(Dispatcher::IsMainThread());
    SceneObject& self = sceneObject();
    if (self.destroyed_ || parent == parent_)
        return;
    if (parent) {
        const char* refusal = nullptr;
        if (parent->sceneObject().destroyed_) {
            refusal = "the new parent was destroyed";
        } else if (&parent->sceneObject().scene() != &self.scene()) {
            refusal = "the new parent is in another scene";
        } else if (parent->IsChildOf(*this)) {
            // A cycle would make the upward loops, such as the one in IsChildOf, run forever.
            refusal = "the new parent is the object itself or one of its children";
        }
        if (refusal) {
            Log::Write("Can't move \"" + self.name() + "\" under \"" + parent->name() + "\": " + refusal);
            return;
        }
    }
    Detach();
    Attach(parent);
    OnParentChanged();
    // The new ancestors may be active or inactive where the old ones were not, so the whole
    // subtree is refreshed once the links are final.
    self.scene().RefreshTree(self);
}

Handle<Transform> Transform::GetChild(int index) const {
    if (index < 0 || index >= childCount()) {
        throw std::out_of_range("child index " + std::to_string(index) + " outside 0.." +
                                std::to_string(childCount()) + " of \"" + name() + "\"");
    }
    return Handle<Transform>(children_[static_cast<std::size_t>(index)]);
}

// Walks one name per level: "a/b" takes the first child named "a", then its first child named "b".
// It doesn't go back to try a second "a" when the first has no "b". Inactive children are found
// too.
Handle<Transform> Transform::Find(std::string_view path) const {
    const Transform* current = this;
    while (true) {
        std::size_t slash = path.find('/');
        std::string_view step = path.substr(0, slash);
        const Transform* next = nullptr;
        for (const Transform* child : current->children_) {
            if (child->name() == step) {
                next = child;
                break;
            }
        }
        if (!next)
            return {};
        current = next;
        if (slash == std::string_view::npos)
            break;
        path.remove_prefix(slash + 1);
    }
    return Handle<Transform>(const_cast<Transform*>(current));
}

int Transform::GetSiblingIndex() const {
    const std::vector<Transform*>& siblings = Siblings();
    auto found = std::find(siblings.begin(), siblings.end(), this);
    return found == siblings.end() ? -1 : static_cast<int>(found - siblings.begin());
}

// The index counts positions after this transform has been taken out: in A, B, C, moving A to 1
// gives B, A, C. Values out of range are clamped to the ends.
void Transform::SetSiblingIndex(int index) {
    assert(Dispatcher::IsMainThread());
    if (sceneObject().destroyed_)
        return;
    std::vector<Transform*>& siblings = Siblings();
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    std::size_t at = static_cast<std::size_t>(std::clamp(index, 0, static_cast<int>(siblings.size())));
    siblings.insert(siblings.begin() + static_cast<std::ptrdiff_t>(at), this);
}

void Transform::SetAsLastSibling() {
    // The size is one past the last valid place once this transform is removed, and the clamp
    // brings it back to the end.
    SetSiblingIndex(static_cast<int>(Siblings().size()));
}

}  // namespace Engine

namespace Engine {

Matrix4x4 Transform::localToWorldMatrix() const {
    const Matrix4x4 local = Matrix4x4::TRS(localPosition_, localRotation_, localScale_);
    return parent_ ? parent_->localToWorldMatrix() * local : local;
}

Vector3 Transform::position() const {
    return parent_ ? parent_->TransformPoint(localPosition_) : localPosition_;
}

void Transform::SetPosition(const Vector3& p) {
    localPosition_ = parent_ ? parent_->InverseTransformPoint(p) : p;
}

Quaternion Transform::rotation() const {
    return parent_ ? parent_->rotation() * localRotation_ : localRotation_;
}

void Transform::SetRotation(const Quaternion& q) {
    SetLocalRotation(parent_ ? Quaternion::Inverse(parent_->rotation()) * q : q);
}

Vector3 Transform::lossyScale() const {
    if (!parent_)
        return localScale_;
    // Multiplies axis by axis and ignores rotation, so the result is only approximate when a
    // rotated child lies under an unevenly scaled parent.
    return Vector3::Scale(parent_->lossyScale(), localScale_);
}

void Transform::RotateAround(const Vector3& point, const Vector3& axis, float degrees) {
    const Quaternion turn = Quaternion::AngleAxis(degrees, axis);
    // Turns the offset from the point, then the orientation by the same world turn. With the point
    // at x = 1 and the object at x = 3, 180 degrees about the y axis puts it at x = -1.
    SetPosition(point + turn * (position() - point));
    SetRotation(turn * rotation());
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
    if (!worldPositionStays) {
        SetParent(parent);
        return;
    }
    // The world pose must be read before the move, because it is derived from the old parent.
    const Vector3 p = position();
    const Quaternion r = rotation();
    const Vector3 s = lossyScale();
    Transform* before = parent_;
    SetParent(parent);
    // An unchanged parent that differs from the requested one means the move was refused, so the
    // pose is left alone.
    if (parent_ == before && parent != before)
        return;  // refused
    SetPosition(p);
    SetRotation(r);
    if (parent_) {
        const Vector3 ps = parent_->lossyScale();
        // Undoes the new parent's scale: world scale 6 under a parent of 2 gives local 3. Under a
        // zero scale no local value could restore it, so the world value is kept and the division
        // avoided.
        auto div = [](float a, float b) { return b != 0.0f ? a / b : a; };
        localScale_ = Vector3(div(s.x, ps.x), div(s.y, ps.y), div(s.z, ps.z));
    } else {
        localScale_ = s;
    }
}

}  // namespace Engine
