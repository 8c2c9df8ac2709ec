// FloorCaster: the least a GPU ray caster of a scalar volume can do per sample, as the yardstick of the
// viewer's ray caster. A program of its own, sharing nothing with the viewer's: each ray runs front to back
// through the unit box at one sample per voxel, with one trilinear fetch, one transfer-function lookup
// (whose opacity is already per voxel) and a stop once the ray is opaque (0.996). No jitter, no windows, no
// cut ranges, no leaping. The count variant writes the samples a ray took into red: the number of voxels of
// its path until it is opaque, which every ray caster's figures are divided by.
//
// It draws its own scene (a camera and the box) with the pose, volume texture and transfer function it is
// given. Main thread only, with a graphics context.
#pragma once

#include <GLES3/gl32.h>

#include <memory>
#include <string>

#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/graphics/Camera.h"
#include "engine/graphics/Material.h"
#include "engine/graphics/Mesh.h"
#include "engine/graphics/MeshFilter.h"
#include "engine/graphics/MeshRenderer.h"
#include "engine/graphics/RenderTexture.h"
#include "engine/graphics/Shader.h"
#include "engine/graphics/Texture2D.h"
#include "engine/graphics/Texture3D.h"

namespace Bench {

inline constexpr const char* kFloorVertex = R"glsl(#version 300 es
in vec3 _Vertex;
uniform mat4 _MatrixMVP;
uniform mat4 _WorldToObject;
uniform vec3 _WorldSpaceCameraPos;
out vec3 boxPosition;
flat out vec3 eye;
void main() {
    boxPosition = _Vertex;
    eye = (_WorldToObject * vec4(_WorldSpaceCameraPos, 1.0)).xyz;
    gl_Position = _MatrixMVP * vec4(_Vertex, 1.0);
}
)glsl";

inline constexpr const char* kFloorFragment = R"glsl(#version 300 es
precision highp float;
precision highp sampler3D;
in vec3 boxPosition;
flat in vec3 eye;
out vec4 fragColor;
uniform sampler3D volume;
uniform sampler2D transfer;
uniform float voxels;       // along each axis: a step of 1 / voxels is one voxel
uniform vec2 valueToLookup; // scale and bias of a value onto the transfer function
void main() {
    vec3 dir = normalize(boxPosition - eye);
    vec3 a = (vec3(-0.5) - eye) / dir, b = (vec3(0.5) - eye) / dir;
    vec3 lo = min(a, b), hi = max(a, b);
    float enter = max(max(max(lo.x, lo.y), lo.z), 0.0);
    float leave = min(min(hi.x, hi.y), hi.z);
    float step = 1.0 / voxels;
    int n = int((leave - enter) / step);
    vec3 p = eye + enter * dir + 0.5;
    vec3 dp = dir * step;
    vec4 sum = vec4(0.0);
    int taken = 0;
    for (int i = 0; i < n; ++i) {
        ++taken;
        vec4 c = texture(transfer, vec2(texture(volume, p).r * valueToLookup.x + valueToLookup.y, 0.5));
        sum += (1.0 - sum.a) * vec4(c.rgb * c.a, c.a);
        if (sum.a > 0.996)
            break;
        p += dp;
    }
#ifdef COUNT
    fragColor = vec4(float(taken), 0.0, 0.0, 1.0);
#else
    fragColor = sum;
#endif
}
)glsl";

class FloorCaster {
public:
    // The box has `voxels` per axis and the world scale `scale`; values v look up the transfer function at
    // v x valueScale + valueBias.
    FloorCaster(std::shared_ptr<Engine::Texture3D> volume, std::shared_ptr<Engine::Texture2D> transfer,
                int voxels, float valueScale, float valueBias, int width, int height) {
        Engine::RenderState state;
        state.cull = Engine::CullMode::Front;  // one fragment per pixel: where the ray leaves the box
        state.depthTest = Engine::CompareFunction::Always;
        state.depthWrite = false;
        auto shader = Engine::Shader::Register(Engine::ShaderSource{.name = "Bench/FloorCaster",
                                                                    .vertex = kFloorVertex,
                                                                    .fragment = kFloorFragment,
                                                                    .state = state,
                                                                    .keywords = {"COUNT"}});
        material_ = std::make_shared<Engine::Material>(shader);
        material_->SetTexture("volume", std::move(volume));
        material_->SetTexture("transfer", std::move(transfer));
        material_->SetFloat("voxels", static_cast<float>(voxels));
        material_->SetVector("valueToLookup", Engine::Vector4(valueScale, valueBias, 0, 0));

        box_ = scene_.CreateObject("box");
        box_->AddComponent<Engine::MeshFilter>(Engine::Mesh::Cube());
        box_->AddComponent<Engine::MeshRenderer>()->SetMaterial(material_);
        auto eye = scene_.CreateObject("eye");
        camera_ = eye->AddComponent<Engine::Camera>();
        camera_->SetEnabled(false);
        camera_->SetBackgroundColor(Engine::Color(0, 0, 0, 0));
        camera_->SetTargetTexture(
            std::make_shared<Engine::RenderTexture>(width, height, 0, Engine::TextureFormat::RGBAFloat));
        scene_.Begin();
    }

    // The pose of the viewer's camera and volume object.
    void Follow(const Engine::Camera& view, const Engine::Transform& volume) {
        auto target = camera_->targetTexture();
        camera_->CopyFrom(view);
        camera_->SetTargetTexture(target);
        camera_->SetCullingMask(~0);
        camera_->SetBackgroundColor(Engine::Color(0, 0, 0, 0));
        box_->transform().SetPosition(volume.position());
        box_->transform().SetRotation(volume.rotation());
        box_->transform().SetLocalScale(volume.lossyScale());
    }

    void Render() {
        camera_->Render();
        glFinish();
    }

    // The samples of one frame: one per voxel of each ray's path until it is opaque.
    double CountSamples() {
        material_->EnableKeyword("COUNT");
        Render();
        material_->DisableKeyword("COUNT");
        double total = 0;
        for (const Engine::Color& c : camera_->targetTexture()->ReadPixels()->GetPixels())
            total += c.r;
        return total;
    }

    const std::shared_ptr<Engine::RenderTexture>& picture() const { return camera_->targetTexture(); }

private:
    Engine::Scene scene_;
    Engine::Handle<Engine::SceneObject> box_;
    Engine::Handle<Engine::Camera> camera_;
    std::shared_ptr<Engine::Material> material_;
};

}  // namespace Bench
