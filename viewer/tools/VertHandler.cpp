/*
 * Moves the faces of a box mesh from six handles and recomputes vertices, normals and handle
 * centres to match. The side table ties the steps together: it gives BoxMesh its corner
 * coordinates, OnStart the suffixes for the vertex objects' names, and UpdatePos the axis on which
 * a handle's position is copied into those vertices. A setter stores its bound, raises its event,
 * places both handles of its axis and ends in UpdatePos, which writes the mesh. Until OnStart has
 * run, setters only store and raise, since there is no mesh or handle to move.
 */
#include "viewer/tools/VertHandler.h"

#include <string>

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/graphics/Material.h"
#include "engine/graphics/Mesh.h"
#include "engine/graphics/MeshFilter.h"
#include "engine/graphics/Shader.h"
#include "viewer/controls/SliderMembers.h"
#include "viewer/render/VolumeShaders.h"
#include "viewer/shaders/VolumePrograms.h"
#include "viewer/volume/VolumeComponent.h"

namespace Tavrisk {
namespace {

using Engine::Handle;
using Engine::SceneObject;
using Engine::Vector3;

// One side of the box: the vertices on it, the suffix they carry, the face handle's name and its axis.
struct Side {
    // UpdatePos searches for this inside the vertex object's name, so no suffix may be contained
    // in another.
    const char* suffix;
    // The two sides of an axis split the 24 vertices between them, so each vertex lies on exactly
    // one side per axis.
    std::array<int, 12> vertices;
    const char* handleName;
    int axis;
};

// In the order of VertHandler::Face.
constexpr std::array<Side, 6> kSides{{
    {"_RGT", {4, 5, 6, 7, 10, 11, 12, 15, 18, 19, 20, 21}, "rightHandle", 2},
    {"_LFT", {0, 1, 2, 3, 8, 9, 13, 14, 16, 17, 22, 23}, "leftHandle", 2},
    {"_UPF", {2, 3, 4, 5, 8, 9, 10, 11, 17, 18, 21, 22}, "upHandle", 1},
    {"_DWN", {0, 1, 6, 7, 12, 13, 14, 15, 16, 19, 20, 23}, "downHandle", 1},
    {"_FRT", {0, 2, 4, 6, 8, 10, 12, 13, 20, 21, 22, 23}, "forwardHandle", 0},
    {"_BCK", {1, 3, 5, 7, 9, 11, 14, 15, 16, 17, 18, 19}, "backHandle", 0},
}};

bool OnSide(const Side& side, int vertex) {
    for (int v : side.vertices)
        if (v == vertex)
            return true;
    return false;
}

// The side of `vertex` on `axis`: the high or the low one.
int SideOf(int vertex, int axis) {
    // Vertex 4 on axis 1 passes over the two z sides and matches entry 2, "_UPF".
    for (int s = 0; s < 6; ++s)
        if (kSides[static_cast<std::size_t>(s)].axis == axis &&
            OnSide(kSides[static_cast<std::size_t>(s)], vertex))
            return s;
    // Reached for a vertex above 23. A caller that indexes with the result must rule that out
    // first.
    return -1;
}

// Returns a reference, so assigning through it changes one component and leaves the other two. An
// axis other than 0 or 1 means z.
float& Axis(Vector3& v, int axis) {
    return axis == 0 ? v.x : (axis == 1 ? v.y : v.z);
}
float At(const Vector3& v, int axis) {
    return axis == 0 ? v.x : (axis == 1 ? v.y : v.z);
}

// Per-vertex normals as the sum of the normals of the triangles that use each vertex.
std::vector<Vector3> Normals(const std::vector<Vector3>& vertices, const std::vector<int>& triangles) {
    std::vector<Vector3> normals(vertices.size(), Vector3::zero);
    for (std::size_t t = 0; t + 2 < triangles.size(); t += 3) {
        const auto a = static_cast<std::size_t>(triangles[t]), b = static_cast<std::size_t>(triangles[t + 1]),
                   c = static_cast<std::size_t>(triangles[t + 2]);
        // A negative index has become a huge size_t by now, so this one test rejects both ends of
        // the range.
        if (a >= vertices.size() || b >= vertices.size() || c >= vertices.size())
            continue;
        // Left at its full length, twice the triangle's area, so larger triangles weigh more in a
        // shared vertex's normal.
        const Vector3 n = Vector3::Cross(vertices[b] - vertices[a], vertices[c] - vertices[a]);
        normals[a] = normals[a] + n;
        normals[b] = normals[b] + n;
        normals[c] = normals[c] + n;
    }
    // A vertex that no triangle uses, or only degenerate ones, keeps a zero normal instead of
    // dividing by zero.
    for (Vector3& n : normals)
        n = n.magnitude() > 0.0f ? n / n.magnitude() : n;
    return normals;
}

// The six bounds are slider panels' members too.
const bool kSliderMembers = [] {
    using V = VertHandler;
    // The constant exists only for its initialiser, which registers the ordinary setters: a slider
    // change therefore raises the event and moves the face just as a direct call does.
    SliderMembers::RegisterProperty<V>("XMin", &V::XMin, &V::SetXMin);
    SliderMembers::RegisterProperty<V>("XMax", &V::XMax, &V::SetXMax);
    SliderMembers::RegisterProperty<V>("YMin", &V::YMin, &V::SetYMin);
    SliderMembers::RegisterProperty<V>("YMax", &V::YMax, &V::SetYMax);
    SliderMembers::RegisterProperty<V>("ZMin", &V::ZMin, &V::SetZMin);
    SliderMembers::RegisterProperty<V>("ZMax", &V::ZMax, &V::SetZMax);
    return true;
}();

}  // namespace

// ---- The box ----

std::shared_ptr<Engine::Mesh> VertHandler::BoxMesh() {
    // Vertex 4 is on the right, up and front sides and becomes (0.5, 0.5, -0.5): Left is the high
    // z side, Right the low one.
    std::vector<Vector3> vertices(24);
    for (int i = 0; i < 24; ++i)
        vertices[static_cast<std::size_t>(i)] =
            Vector3(OnSide(kSides[Front], i) ? 0.5f : -0.5f, OnSide(kSides[Up], i) ? 0.5f : -0.5f,
                    OnSide(kSides[Left], i) ? 0.5f : -0.5f);
    // The four vertices of each face, in order round it.
    static constexpr int kFaces[6][4] = {{0, 2, 3, 1},     {8, 4, 5, 9},     {10, 6, 7, 11},
                                         {12, 13, 14, 15}, {16, 17, 18, 19}, {20, 21, 22, 23}};
    std::vector<int> triangles;
    for (const auto& f : kFaces) {
        // The box is centred on the origin, so the centre of a face also points along its outward
        // normal and can serve to test the winding.
        const Vector3 centre = (vertices[f[0]] + vertices[f[1]] + vertices[f[2]] + vertices[f[3]]) * 0.25f;
        int a = f[0], b = f[1], c = f[2], d = f[3];
        // Outward as the engine's meshes are wound: (b - a) x (c - a) along the outward normal.
        if (Vector3::Dot(Vector3::Cross(vertices[b] - vertices[a], vertices[c] - vertices[a]), centre) < 0.0f)
            std::swap(b, d);
        triangles.insert(triangles.end(), {a, b, c, a, c, d});
    }
    auto mesh = std::make_shared<Engine::Mesh>();
    // Must come before the two moves below, which empty the vectors that Normals reads.
    mesh->SetNormals(Normals(vertices, triangles));
    mesh->SetVertices(std::move(vertices));
    mesh->SetTriangles(std::move(triangles));
    return mesh;
}

std::shared_ptr<Engine::Material> VertHandler::CullingMaterial() {
    static constexpr const char* kName = "Tavrisk/CropBox";
    std::shared_ptr<Engine::Shader> shader = Engine::Shader::Find(kName);
    // Registered on the first call and found by name afterwards, while each call still makes a
    // material of its own.
    if (!shader)
        shader = Engine::Shader::Register(
            Engine::ShaderSource{.name = kName,
                                 .vertex = Shaders::kMeshVertex,
                                 .fragment = "#version 300 es\nvoid main() { discard; }\n",
                                 .tags = {{"VolumeTag", VolumeShaders::CullingTagValue}},
                                 .state = {.writesNothing = true}});
    return std::make_shared<Engine::Material>(shader);
}

// ---- Bounds ----

void VertHandler::SetBound(float& field, FloatEvent& changed, int axis, float value) {
    // Stored before the event, so a listener that reads the bound gets the new value; the face
    // itself has not moved yet at that point.
    field = value;
    changed.Invoke(value);
    UpdateAxis(axis);
}

void VertHandler::UpdateAxis(int axis) {
    // Before start there are no handles to move; the start sets every bound again.
    const auto place = [&](Face face, float value) {
        if (const Handle<SceneObject>& h = handle(face)) {
            Vector3 p = h->transform().localPosition();
            // Bounds are fractions of a box centred on its origin: 0.25 goes to local -0.25, and 1
            // to 0.5.
            Axis(p, axis) = value - 0.5f;
            h->transform().SetLocalPosition(p);
        }
    };
    // Both handles are placed from the stored bounds, which UpdatePos never rewrites. With xMax
    // 0.5, SetXMin(0.9) leaves the back face at -0.001; a later SetXMax(0.95) lets it out to its
    // own 0.4.
    switch (axis) {
        case 0:
            place(Front, xMax_);
            place(Back, xMin_);
            break;
        case 1:
            place(Up, yMax_);
            place(Down, yMin_);
            break;
        default:
            place(Left, zMax_);
            place(Right, zMin_);
            break;
    }
    // UpdatePos dereferences mesh_, which is null until OnStart has found one.
    if (mesh_)
        UpdatePos();
}

void VertHandler::ResetSlicer() {
    SetXMin(0);
    SetXMax(1);
    SetYMin(0);
    SetYMax(1);
    SetZMin(0);
    SetZMax(1);
    UpdatePos();
}

// ---- Start and update ----

void VertHandler::OnStart() {
    Handle<Engine::MeshFilter> filter = sceneObject().GetComponent<Engine::MeshFilter>();
    if (!filter || !filter->mesh()) {
        Engine::Log::Write("VertHandler on \"" + sceneObject().name() + "\" has no mesh");
        return;
    }
    mesh_ = filter->mesh();
    verts_ = mesh_->vertices();
    faceSums_.fill(Vector3::zero);
    const Vector3 scale = data ? data->transform().localScale() : Vector3(1, 1, 1);
    Engine::Transform& self = transform();
    Engine::Scene& scene = sceneObject().scene();

    handles_.clear();
    for (int i = 0; i < static_cast<int>(verts_.size()); ++i) {
        Vector3& v = verts_[static_cast<std::size_t>(i)];
        // Taken before v is scaled below, so the object goes to the vertex's place in the unscaled
        // mesh.
        const Vector3 world = self.TransformPoint(v);
        Handle<SceneObject> object;
        // A child already named by the bare index is reused instead of creating a second one.
        if (Handle<Engine::Transform> child = self.Find(std::to_string(i)))
            object = child->sceneObject().GetHandle();
        else
            object = scene.CreateObject(std::to_string(i));
        object->transform().SetPosition(world);
        object->transform().SetParent(&self, true);
        object->SetTag(TAG_HANDLE);
        // Higher indices are on no side: SideOf would return -1 and index out of the arrays. Such
        // vertices get an object but no suffix, so no face moves them.
        if (i <= 23) {
            std::string name = object->name();
            for (int axis : {2, 1, 0}) {
                // The scale matters only for the face sums, and so for where the handles are first
                // put; UpdatePos later overwrites verts_ with the objects' local positions.
                Axis(v, axis) *= axis == 0 ? scale.x : (axis == 1 ? scale.y : scale.z);
                const int side = SideOf(i, axis);
                faceSums_[static_cast<std::size_t>(side)] = faceSums_[static_cast<std::size_t>(side)] + v;
                name += kSides[static_cast<std::size_t>(side)].suffix;
            }
            object->SetName(std::move(name));
        }
        handles_.push_back(object);
    }

    for (std::size_t f = 0; f < 6; ++f) {
        if (faceHandles_[f])
            continue;
        Handle<SceneObject> h = scene.CreateObject(kSides[f].handleName);
        // Each side has 12 vertices, six on either half of both other axes, so the mean is the
        // centre of the face.
        h->transform().SetPosition(self.position() + faceSums_[f] / 12.0f);
        h->transform().SetParent(&self, true);
        h->transform().SetLocalScale(h->transform().localScale() * handleSize);
        faceHandles_[f] = h;
    }
    // Gives the first UpdatePos a position to compare with when it decides which way a face moved.
    for (std::size_t f = 0; f < 6; ++f)
        previous_[f] = faceHandles_[f]->transform().localPosition();

    SetXMin(0);
    SetXMax(1);
    SetYMin(0);
    SetYMax(1);
    SetZMin(0);
    SetZMax(1);
    UpdatePos();
}

void VertHandler::UpdatePos() {
    // All six are needed, because every face is measured against its opposite; before start this
    // makes the call do nothing.
    for (const Handle<SceneObject>& h : faceHandles_)
        if (!h)
            return;
    if (data)
        if (Handle<VolumeComponent> volume = data->GetComponent<VolumeComponent>())
            volume->SetInvertCulling(true);

    // Each face that moved towards its opposite stops `offset` short of it, on its own axis only.
    const auto keepApart = [&](Face face, Face opposite, bool high) {
        const int axis = kSides[face].axis;
        Engine::Transform& t = faceHandles_[face]->transform();
        Vector3 p = t.localPosition();
        float& mine = Axis(p, axis);
        const float before = At(previous_[face], axis);
        const float limit =
            At(faceHandles_[opposite]->transform().localPosition(), axis) + (high ? offset : -offset);
        // Only the face that moved inwards is stopped. With the right face at -0.5 and offset
        // 0.001, a left face dragged from 0.5 to -0.7 ends at -0.499. A face that stayed or moved
        // outwards is left alone.
        if (high && mine < before && !(mine > limit))
            mine = limit;
        else if (!high && mine > before && !(mine < limit))
            mine = limit;
        t.SetLocalPosition(p);
    };
    // The limit is read from the opposite handle's current position, so if both faces of a pair
    // moved, the second is held against the already corrected first.
    keepApart(Up, Down, true);
    keepApart(Down, Up, false);
    keepApart(Left, Right, true);
    keepApart(Right, Left, false);
    keepApart(Front, Back, true);
    keepApart(Back, Front, false);

    for (std::size_t i = 0; i < handles_.size() && i < verts_.size(); ++i) {
        if (!handles_[i])
            continue;
        Engine::Transform& t = handles_[i]->transform();
        // The suffixes in the name are the only link between a vertex and its faces; renaming the
        // object cuts it loose.
        const std::string& name = handles_[i]->name();
        Vector3 p = t.localPosition();
        // Only the handle's component on its own axis is copied, so dragging a handle sideways
        // does not skew the box.
        for (std::size_t f = 0; f < 6; ++f)
            if (name.find(kSides[f].suffix) != std::string::npos)
                Axis(p, kSides[f].axis) = At(faceHandles_[f]->transform().localPosition(), kSides[f].axis);
        t.SetLocalPosition(p);
        verts_[i] = p;
    }
    // Saved after keepApart, so the next call compares with the corrected positions and not with
    // where a handle was dragged.
    for (std::size_t f = 0; f < 6; ++f)
        previous_[f] = faceHandles_[f]->transform().localPosition();

    mesh_->SetVertices(verts_);
    mesh_->SetNormals(Normals(verts_, mesh_->triangles()));

    // Brings each handle back to the middle of its face: with x cut to -0.5..0, the up handle
    // moves to x = -0.25.
    for (std::size_t f = 0; f < 6; ++f) {
        Vector3 sum = Vector3::zero;
        for (int v : kSides[f].vertices)
            if (static_cast<std::size_t>(v) < verts_.size())
                sum = sum + verts_[static_cast<std::size_t>(v)];
        faceHandles_[f]->transform().SetLocalPosition(sum / 12.0f);
    }
}

}  // namespace Tavrisk
