/*
 * Moves, shows and turns a cross made of two lines, and sets the mouse cursor while it is hovered
 * or held. A press picks the arm nearest to the pointer's direction and stores it in face; the
 * drag that follows turns the cross so that this arm points at the pointer. The hover and hold
 * flags together decide when the default cursor returns.
 */
#include "viewer/tools/Crosshairs.h"

#include <cmath>

#include "engine/core/SceneObject.h"
#include "engine/math/Mathf.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RectTransformUtility.h"
#include "engine/window/Cursor.h"

namespace Tavrisk {
namespace {

using Engine::Vector2;
using Engine::Vector3;

// The local position of the first child of `line`, when it has one.
bool FirstChildPosition(const Engine::Handle<Engine::RectTransform>& line, Vector3& position) {
    // On false the output is left untouched, so callers use it only after a true result.
    if (!line || line->childCount() < 1)
        return false;
    Engine::Handle<Engine::Transform> child = line->GetChild(0);
    if (!child)
        return false;
    position = child->localPosition();
    return true;
}

}  // namespace

void Crosshairs::Hide() {
    if (rightTransform)
        rightTransform->sceneObject().SetActive(false);
    if (upTransform)
        upTransform->sceneObject().SetActive(false);
}

void Crosshairs::Show() {
    if (rightTransform)
        rightTransform->sceneObject().SetActive(true);
    if (upTransform)
        upTransform->sceneObject().SetActive(true);
}

// The lines are placed from each other's first child, not from newPos, which is just recorded.
// Moving a line leaves its child's local position unchanged, so the second step is not affected by
// the first.
void Crosshairs::UpdateCrosshairs(const Vector2& newPos) {
    Vector3 child;
    if (rightTransform && FirstChildPosition(upTransform, child))
        rightTransform->SetLocalPosition({0, child.y, 0});
    if (upTransform && FirstChildPosition(rightTransform, child))
        upTransform->SetLocalPosition({child.x, 0, 0});
    currentPos = newPos;
}

void Crosshairs::UpdateH(float newVal, float magnified) {
    if (rightTransform)
        rightTransform->SetLocalPosition({0, newVal * magnified, 0});
}

void Crosshairs::UpdateV(float newVal, float magnified) {
    if (upTransform)
        upTransform->SetLocalPosition({newVal * magnified, 0, 0});
}

void Crosshairs::ResetCrosshairs() {
    transform().SetLocalRotation(Engine::Quaternion::identity);
}

Vector2 Crosshairs::ToPointer(const Vector2& pointer, const Engine::EventCamera* camera) const {
    const Vector2 cross = Engine::RectTransformUtility::WorldToScreenPoint(camera, transform().position());
    return pointer - cross;
}

// Sets an absolute angle, so repeated drags do not add up error. Left and down are mirrored onto
// right and up: with face down and the pointer at (10, -10), the flipped (-10, 10) lies at 135
// degrees, less 90 gives a turn of 45.
void Crosshairs::RotateCrosshair(const Vector2& pointer, const Engine::EventCamera* camera) {
    Vector2 d = ToPointer(pointer, camera);
    if (face == directions::left || face == directions::down)
        d = Vector2(-d.x, -d.y);
    // At the very centre there is no direction, so the present rotation is kept.
    if (d.x == 0.0f && d.y == 0.0f)
        return;
    // The angle of the dragged arm's axis: right lies along +x, up along +y.
    float degrees = std::atan2(d.y, d.x) * Engine::Mathf::Rad2Deg;
    if (face == directions::up || face == directions::down)
        degrees -= 90.0f;
    transform().SetLocalRotation(Engine::Quaternion::AngleAxis(degrees, Vector3::forward));
}

void Crosshairs::OnPointerDown(Engine::PointerEventData& eventData) {
    isHolding = true;
    const Vector2 d = ToPointer(eventData.position, eventData.pressEventCamera());
    const Vector3 right3 = transform().localRotation() * Vector3::right;
    const Vector3 up3 = transform().localRotation() * Vector3::up;
    const float r = d.x * right3.x + d.y * right3.y;
    const float u = d.x * up3.x + d.y * up3.y;
    // The order must match the enumerators of directions, as the index is cast to one. Unrotated,
    // an offset of (3, -8) gives {3, -3, -8, 8}, so index 3 is chosen.
    const float projections[4] = {r, -r, u, -u};
    for (int i = 0; i < 4; ++i) {
        bool greatest = true;
        // The greatest must be strict: a press on a diagonal or the centre ties, and face keeps
        // its earlier value.
        for (int j = 0; j < 4; ++j)
            if (j != i && !(projections[i] > projections[j]))
                greatest = false;
        if (greatest) {
            face = static_cast<directions>(i);
            return;
        }
    }
}

void Crosshairs::OnDrag(Engine::PointerEventData& eventData) {
    RotateCrosshair(eventData.position, eventData.pressEventCamera());
}

void Crosshairs::OnEndDrag(Engine::PointerEventData&) {
}

void Crosshairs::OnPointerUp(Engine::PointerEventData&) {
    isHolding = false;
    if (!isHovering)
        Engine::Cursor::Set(Engine::CursorShape::Default);
}

void Crosshairs::OnPointerEnter(Engine::PointerEventData&) {
    isHovering = true;
    // The cross can be dragged: say so.
    Engine::Cursor::Set(Engine::CursorShape::Move);
}

void Crosshairs::OnPointerExit(Engine::PointerEventData&) {
    isHovering = false;
    if (!isHolding)
        Engine::Cursor::Set(Engine::CursorShape::Default);
}

}  // namespace Tavrisk
