// Transform: an object's place in the scene's hierarchy (its parent and its ordered children) and its pose
// (position, rotation and scale, local to the parent; world values are derived on demand).
//
// The world is left-handed: x right, y up, z forward.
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

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/math/Matrix4x4.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"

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

    // ---- Pose, local to the parent ----
    const Vector3& localPosition() const { return localPosition_; }
    void SetLocalPosition(const Vector3& p) { localPosition_ = p; }
    const Quaternion& localRotation() const { return localRotation_; }
    void SetLocalRotation(const Quaternion& q) { localRotation_ = q.normalized(); }
    const Vector3& localScale() const { return localScale_; }
    void SetLocalScale(const Vector3& s) { localScale_ = s; }
    Vector3 localEulerAngles() const { return localRotation_.eulerAngles(); }
    void SetLocalEulerAngles(const Vector3& e) { localRotation_ = Quaternion::Euler(e); }

    // ---- Pose in the world ----
    Vector3 position() const;
    void SetPosition(const Vector3& p);
    Quaternion rotation() const;
    void SetRotation(const Quaternion& q);
    Vector3 eulerAngles() const { return rotation().eulerAngles(); }
    void SetEulerAngles(const Vector3& e) { SetRotation(Quaternion::Euler(e)); }
    // The world scale, ignoring any skew that rotated parents with non-uniform scales make.
    Vector3 lossyScale() const;
    Vector3 forward() const { return rotation() * Vector3::forward; }
    Vector3 up() const { return rotation() * Vector3::up; }
    Vector3 right() const { return rotation() * Vector3::right; }

    Matrix4x4 localToWorldMatrix() const;
    Matrix4x4 worldToLocalMatrix() const { return localToWorldMatrix().inverse(); }
    Vector3 TransformPoint(const Vector3& p) const { return localToWorldMatrix().MultiplyPoint3x4(p); }
    Vector3 InverseTransformPoint(const Vector3& p) const { return worldToLocalMatrix().MultiplyPoint3x4(p); }
    Vector3 TransformDirection(const Vector3& d) const { return rotation() * d; }
    Vector3 InverseTransformDirection(const Vector3& d) const { return Quaternion::Inverse(rotation()) * d; }
    // Turns by Euler angles in degrees, about the object's own axes.
    void Rotate(const Vector3& eulerDegrees) {
        SetLocalRotation(localRotation_ * Quaternion::Euler(eulerDegrees));
    }
    // Turns about an axis through a world point.
    void RotateAround(const Vector3& point, const Vector3& axis, float degrees);

    // Like SetParent, but keeps the world pose (instead of the local one) when `worldPositionStays`.
    void SetParent(Transform* parent, bool worldPositionStays);

protected:
    // Runs after the object got a new parent (or was first placed under one when made), before the enable and
    // disable steps that the move causes. A RectTransform re-anchors itself to the new parent's rectangle.
    virtual void OnParentChanged() {}

private:
    friend class Scene;
    friend class SceneObject;

    std::vector<Transform*>& Siblings() const;
    void Detach();
    void Attach(Transform* parent);

    // Non-owning: the scene owns every object, and an object leaves these lists when it is destroyed.
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;

    Vector3 localPosition_ = Vector3::zero;
    Quaternion localRotation_ = Quaternion::identity;
    Vector3 localScale_ = Vector3::one;
};

}  // namespace Engine
