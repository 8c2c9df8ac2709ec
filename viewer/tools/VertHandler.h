// VertHandler: turns the box mesh of its object into the crop box of the volume. Six bounds (XMin .. ZMax,
// fractions 0 to 1 of the box along each axis) place six face handles; the box's 24 vertices follow them and
// the mesh is rebuilt. The box is culling geometry: its material's program carries "VolumeTag" = "Culling"
// and draws nothing itself, and every update switches the volume's `invertCulling` on, so the ray caster
// keeps only what lies inside the box.
//
// The mesh must be the 24-vertex cube of `BoxMesh()` (four vertices a face, at +-0.5, in the order the side
// table of the source file lists). At start each vertex gets a child object named by its index and its
// sides ("4_RGT_UPF_FRT"), tagged "VertHandle", and the six face handles are made ("rightHandle" at low z,
// "leftHandle" high z, "upHandle" high y, "downHandle" low y, "forwardHandle" high x, "backHandle" low x);
// then the bounds are set to 0 and 1. Setting a bound raises its event with the value (also when unchanged)
// and moves its face; a face moving towards its opposite stops `offset` short of it. Main thread only.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/math/Vector3.h"
#include "foundation/Events.h"

namespace Engine {
class Material;
class Mesh;
class SceneObject;
}  // namespace Engine

namespace Tavrisk {

class VertHandler : public Engine::Component {
public:
    static constexpr const char* TAG_HANDLE = "VertHandle";

    // The box mesh the crop box expects: 24 vertices at +-0.5, outward-facing triangles.
    static std::shared_ptr<Engine::Mesh> BoxMesh();
    // A material of the crop box's program: it draws nothing and is drawn by the culling passes only.
    static std::shared_ptr<Engine::Material> CullingMaterial();

    // ---- Bounds ----
    float XMin() const { return xMin_; }
    void SetXMin(float value) { SetBound(xMin_, xMinChanged, 0, value); }
    float XMax() const { return xMax_; }
    void SetXMax(float value) { SetBound(xMax_, xMaxChanged, 0, value); }
    float YMin() const { return yMin_; }
    void SetYMin(float value) { SetBound(yMin_, yMinChanged, 1, value); }
    float YMax() const { return yMax_; }
    void SetYMax(float value) { SetBound(yMax_, yMaxChanged, 1, value); }
    float ZMin() const { return zMin_; }
    void SetZMin(float value) { SetBound(zMin_, zMinChanged, 2, value); }
    float ZMax() const { return zMax_; }
    void SetZMax(float value) { SetBound(zMax_, zMaxChanged, 2, value); }

    FloatEvent xMinChanged, xMaxChanged, yMinChanged, yMaxChanged, zMinChanged, zMaxChanged;

    // ---- Scene values ----
    // The volume's data cube, with its VolumeComponent; its local scale is read at start.
    Engine::Handle<Engine::SceneObject> data;
    float handleSize = 0.1f;
    float offset = 0.001f;

    // Every bound back to the whole box (six events, xMin first), then one more update.
    void ResetSlicer();
    // Keeps opposite faces apart, moves the vertices to the faces, rebuilds the mesh, re-centres the handles.
    void UpdatePos();

    // The face handles (empty before start) and the vertex objects in vertex order.
    enum Face { Right, Left, Up, Down, Front, Back };
    const Engine::Handle<Engine::SceneObject>& handle(Face face) const {
        return faceHandles_[static_cast<std::size_t>(face)];
    }
    const std::vector<Engine::Handle<Engine::SceneObject>>& handles() const { return handles_; }
    const std::vector<Engine::Vector3>& verts() const { return verts_; }

    void OnStart() override;

private:
    // Stores, raises (also for an unchanged value), then moves the faces of `axis`.
    void SetBound(float& field, FloatEvent& changed, int axis, float value);
    void UpdateAxis(int axis);

    float xMin_ = 0.0f, xMax_ = 1.0f, yMin_ = 0.0f, yMax_ = 1.0f, zMin_ = 0.0f, zMax_ = 1.0f;
    std::shared_ptr<Engine::Mesh> mesh_;
    std::vector<Engine::Vector3> verts_;
    std::vector<Engine::Handle<Engine::SceneObject>> handles_;
    std::array<Engine::Vector3, 6> faceSums_{};
    std::array<Engine::Handle<Engine::SceneObject>, 6> faceHandles_;
    std::array<Engine::Vector3, 6> previous_{};
};

}  // namespace Tavrisk
