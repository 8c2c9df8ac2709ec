// Builders shared by the renderer tests: small volume textures (sphere, ramp), a volume object with its
// parameter block (the viewer scene's own), and a recorder of the hidden cameras' renders.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/graphics/Camera.h"
#include "engine/graphics/Mesh.h"
#include "engine/graphics/MeshFilter.h"
#include "engine/graphics/MeshRenderer.h"
#include "engine/graphics/Texture2D.h"
#include "engine/graphics/Texture3D.h"
#include "engine/math/Half.h"
#include "viewer/scene/ViewerScene.h"
#include "viewer/volume/VolumeComponent.h"

namespace Tavrisk::Testing {

// An RHalf volume of n^3 voxels with value(x, y, z) (voxel centres at (i + 0.5) / n, 0..1).
inline std::shared_ptr<Engine::Texture3D> MakeVolume(int n,
                                                     const std::function<float(float, float, float)>& value) {
    auto texture = Engine::Texture3D::Create(n, n, n, Engine::TextureFormat::RHalf);
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(n) * n * n * 2);
    std::size_t i = 0;
    for (int z = 0; z < n; ++z)
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x, i += 2) {
                const auto f = [n](int k) { return (static_cast<float>(k) + 0.5f) / static_cast<float>(n); };
                const std::uint16_t h = Engine::Half::FromFloat(value(f(x), f(y), f(z)));
                bytes[i] = static_cast<std::uint8_t>(h & 0xff);
                bytes[i + 1] = static_cast<std::uint8_t>(h >> 8);
            }
    texture->SetPixelData(std::move(bytes));
    texture->Apply();
    return texture;
}

// Value 1 inside a centred sphere of radius `radius` (in the 0..1 box), 0 elsewhere.
inline std::shared_ptr<Engine::Texture3D> SphereVolume(int n = 32, float radius = 0.35f) {
    return MakeVolume(n, [radius](float x, float y, float z) {
        const float dx = x - 0.5f, dy = y - 0.5f, dz = z - 0.5f;
        return dx * dx + dy * dy + dz * dz <= radius * radius ? 1.0f : 0.0f;
    });
}

// The value rises from 0.1 to 0.9 along x.
inline std::shared_ptr<Engine::Texture3D> RampVolume(int n = 32) {
    return MakeVolume(n, [](float x, float, float) { return 0.1f + 0.8f * x; });
}

// Two ramps along x of different gradients: below y = 0.5 the value rises from 0.1 to 0.9 (gradient 0.05
// at 32 voxels, as the programs take it: central differences, not halved), above it from 0.3 to 0.7
// (gradient 0.025).
inline std::shared_ptr<Engine::Texture3D> TwoSlopeVolume(int n = 32) {
    return MakeVolume(n,
                      [](float x, float y, float) { return y < 0.5f ? 0.1f + 0.8f * x : 0.3f + 0.4f * x; });
}

// A 2 x 1 transfer function of one colour.
inline std::shared_ptr<Engine::Texture2D> FlatTransferFunction(const Engine::Color& colour) {
    auto tf = std::make_shared<Engine::Texture2D>(2, 1);
    tf->SetPixel(0, 0, colour);
    tf->SetPixel(1, 0, colour);
    tf->Apply();
    return tf;
}

// A 2 x 2 two-dimensional transfer function: red along the bottom row (low gradients), green along the top.
inline std::shared_ptr<Engine::Texture2D> GradientRowsTransferFunction() {
    auto tf = std::make_shared<Engine::Texture2D>(2, 2);
    for (int x = 0; x < 2; ++x) {
        tf->SetPixel(x, 0, Engine::Color::red);
        tf->SetPixel(x, 1, Engine::Color::green);
    }
    tf->Apply();
    return tf;
}

// The render benchmark's scenes, in raw values seen through the window 400..4000 (`kSceneWindow`) with
// `SceneTransferFunction`, which hides everything below 600. Both are a box whose own values stay hidden
// but for a thin slab, with a sphere of radius 0.35 in it whose values fall from 4000 at the centre to 1000
// at its surface:
//   - sphere in box: the box runs from 400 to 600 along z, so its last four voxels of 256 show as a thin
//     slab behind the sphere, and the sphere's edge is a step;
//   - soft sphere: the box is 500 throughout, and the sphere's edge falls on to it over three voxels of 256.
inline constexpr float kSceneWindowMin = 400.0f, kSceneWindowMax = 4000.0f;

inline float SphereInBoxValue(float x, float y, float z) {
    const float dx = x - 0.5f, dy = y - 0.5f, dz = z - 0.5f;
    const float r = std::sqrt(dx * dx + dy * dy + dz * dz);
    return r <= 0.35f ? 4000.0f - 3000.0f * r / 0.35f : 400.0f + 200.0f * (z - 0.5f / 256) * 256 / 255;
}

inline float SoftSphereValue(float x, float y, float z) {
    const float dx = x - 0.5f, dy = y - 0.5f, dz = z - 0.5f;
    const float r = std::sqrt(dx * dx + dy * dy + dz * dz);
    if (r <= 0.35f)
        return 4000.0f - 3000.0f * r / 0.35f;
    const float edge = std::min((r - 0.35f) * 256 / 3, 1.0f);
    return 1000.0f - 500.0f * edge;
}

// Transparent below 600 of the 400..4000 window, then a warm ramp of opacity 0.1 per voxel (256 texels,
// point sampled).
inline std::shared_ptr<Engine::Texture2D> SceneTransferFunction() {
    auto tf = std::make_shared<Engine::Texture2D>(256, 1);
    for (int x = 0; x < 256; ++x) {
        const float value = 400.0f + 3600.0f * (static_cast<float>(x) + 0.5f) / 256.0f;
        const float t = static_cast<float>(x) / 255.0f;
        tf->SetPixel(x, 0,
                     value < 600 ? Engine::Color(0, 0, 0, 0)
                                 : Engine::Color(1, 0.4f + 0.6f * t, 0.2f + 0.8f * t, 0.1f));
    }
    tf->SetFilterMode(Engine::FilterMode::Point);
    tf->Apply();
    return tf;
}

// A volume object (unit cube mesh, renderer, parameter block) at `position`.
inline Engine::Handle<VolumeComponent> MakeVolumeObject(
    Engine::Scene& scene, const std::string& name, const Engine::Vector3& position = Engine::Vector3::zero) {
    return ViewerScene::BuildVolume(scene, name, position);
}

// Calls `onRender` each time the camera on its object renders (before its draws).
class RenderRecorder : public Engine::Component, public Engine::CameraCallbacks {
public:
    explicit RenderRecorder(std::function<void(Engine::Camera&)> onRender) : onRender_(std::move(onRender)) {}
    void OnPreRender() override { onRender_(*sceneObject().GetComponent<Engine::Camera>()); }

private:
    std::function<void(Engine::Camera&)> onRender_;
};

}  // namespace Tavrisk::Testing
