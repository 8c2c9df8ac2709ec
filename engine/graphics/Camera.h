// Camera: renders the scene's mesh renderers on the layers of its culling mask into its target texture (or,
// without one, into the screen target of Graphics), seen from its object's pose.
//
// Projection: perspective (vertical field of view, near and far clip distances, aspect from the pixel
// viewport) or orthographic (half the view height in `orthographicSize`). The world-to-camera matrix maps the
// left-handed world into GL camera space (right-handed, looking down -z) by flipping z, so that what lies to
// the world's +x and +y of the view axis shows at the right and top of the picture. Both matrices can be set
// outright and go back to the computed ones with their resets.
//
// Enabled cameras render every frame in the scene's render phase, in order of `depth` (lower first); any
// camera renders once more on demand with `Render()` or `RenderWithShader()`. Each render calls, on the
// enabled components of the camera's object that derive from CameraCallbacks: OnPreCull, then (after the
// visible renderers are chosen) OnPreRender, the draws, OnPostRender, and the image step: when one of them
// has an image step, the camera draws into a temporary target and the components write the camera's target in
// turn (the first reads the camera picture, each later one the result of the one before).
//
// Rendering needs the graphics context: on-demand renders throw GraphicsError without one; the frame's
// renders write one log line and draw nothing. Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/math/Color.h"
#include "engine/math/Matrix4x4.h"
#include "engine/math/Rect.h"
#include "engine/ui/EventCamera.h"

namespace Engine {

class RenderTexture;
class Scene;
class Shader;

enum class CameraClearFlags {
    SolidColor,  // colour (backgroundColor) and depth
    Depth,       // depth only
    Nothing
};

// What components on a camera's object may take part in its renders with. Derive from it beside Component.
class CameraCallbacks {
public:
    virtual ~CameraCallbacks() = default;
    virtual void OnPreCull() {}
    virtual void OnPreRender() {}
    virtual void OnPostRender() {}
    // True when OnRenderImage is to run for this component.
    virtual bool HasImageStep() const { return false; }
    // Writes `destination` from the camera picture `source` (both of the camera's pixel size). The default
    // is a plain copy.
    virtual void OnRenderImage(const std::shared_ptr<RenderTexture>& source,
                               const std::shared_ptr<RenderTexture>& destination);
};

class Camera : public Component, public EventCamera {
public:
    Camera() = default;
    ~Camera() override;

    // ---- Screen points (pixels, (0, 0) at the lower-left of the target; z the distance ahead) ----
    Vector3 WorldToScreenPoint(const Vector3& world) const override;
    Ray ScreenPointToRay(const Vector2& screen) const override;

    // ---- Projection ----
    // Defaults: 60 degrees, 0.3 to 1000, perspective, orthographic size 5.
    float fieldOfView() const { return fieldOfView_; }
    void SetFieldOfView(float degrees) { fieldOfView_ = degrees; }
    float nearClipPlane() const { return nearClip_; }
    void SetNearClipPlane(float distance) { nearClip_ = distance; }
    float farClipPlane() const { return farClip_; }
    void SetFarClipPlane(float distance) { farClip_ = distance; }
    bool orthographic() const { return orthographic_; }
    void SetOrthographic(bool orthographic) { orthographic_ = orthographic; }
    float orthographicSize() const { return orthographicSize_; }
    void SetOrthographicSize(float size) { orthographicSize_ = size; }
    // pixelWidth / pixelHeight.
    float aspect() const;

    Matrix4x4 worldToCameraMatrix() const;
    void SetWorldToCameraMatrix(const Matrix4x4& matrix);
    void ResetWorldToCameraMatrix();
    Matrix4x4 cameraToWorldMatrix() const { return worldToCameraMatrix().inverse(); }
    Matrix4x4 projectionMatrix() const;
    void SetProjectionMatrix(const Matrix4x4& matrix);
    void ResetProjectionMatrix();

    // ---- Viewport ----
    // Normalised within the target, (0, 0, 1, 1) by default; drawn clamped to 0..1.
    const Rect& rect() const { return rect_; }
    void SetRect(const Rect& rect) { rect_ = rect; }
    // The viewport in pixels of the target (rounded to whole pixels).
    Rect pixelRect() const;
    int pixelWidth() const { return static_cast<int>(pixelRect().width); }
    int pixelHeight() const { return static_cast<int>(pixelRect().height); }
    // The same as pixelWidth/Height: there is no dynamic resolution scaling.
    int scaledPixelWidth() const { return pixelWidth(); }
    int scaledPixelHeight() const { return pixelHeight(); }

    // ---- What it draws and where ----
    CameraClearFlags clearFlags() const { return clearFlags_; }
    void SetClearFlags(CameraClearFlags flags) { clearFlags_ = flags; }
    // Opaque black by default.
    const Color& backgroundColor() const { return backgroundColor_; }
    void SetBackgroundColor(const Color& color) { backgroundColor_ = color; }
    // Layer bits; every layer (-1) by default.
    int cullingMask() const { return cullingMask_; }
    void SetCullingMask(int mask) { cullingMask_ = mask; }
    // nullptr: the screen target.
    const std::shared_ptr<RenderTexture>& targetTexture() const { return targetTexture_; }
    void SetTargetTexture(std::shared_ptr<RenderTexture> target) { targetTexture_ = std::move(target); }
    float depth() const { return depth_; }
    void SetDepth(float depth) { depth_ = depth; }

    // ---- Rendering ----
    void Render();
    // Draws only the objects whose own shader's first part carries `replacementTag`, each with the first
    // part of `shader` that has the same value for it (objects without a matching part are left out). An
    // empty tag draws every object with the first part of `shader`. The objects' materials give the
    // properties and keywords.
    void RenderWithShader(const std::shared_ptr<Shader>& shader, const std::string& replacementTag);
    // Whether RenderWithShader would draw anything: a pass that would only clear can be left out.
    bool DrawsAnythingWith(const std::shared_ptr<Shader>& shader, const std::string& replacementTag) const;
    // Copies every setting of `other`: its object's world position and rotation, the projection kind and
    // values, custom matrices (or their absence), viewport, clear flags and colour, culling mask, target
    // and depth.
    void CopyFrom(const Camera& other);

    // The enabled cameras of `scene`, in render order (depth, then order of enabling).
    static std::vector<Handle<Camera>> AllCameras(const Scene& scene);
    // Renders the enabled cameras of `scene` (calling `afterEach`, when given, after each camera's render):
    // the scene's render phase runs it each frame.
    static void RenderAll(const Scene& scene, const std::function<void()>& afterEach = {});

    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    void RenderInternal(const std::shared_ptr<Shader>& replacement, const std::string& tag);
    std::shared_ptr<RenderTexture> Target() const;

    float fieldOfView_ = 60.0f;
    float nearClip_ = 0.3f;
    float farClip_ = 1000.0f;
    bool orthographic_ = false;
    float orthographicSize_ = 5.0f;
    bool customWorldToCamera_ = false;
    Matrix4x4 worldToCamera_;
    bool customProjection_ = false;
    Matrix4x4 projection_;
    Rect rect_{0, 0, 1, 1};
    CameraClearFlags clearFlags_ = CameraClearFlags::SolidColor;
    Color backgroundColor_ = Color::black;
    int cullingMask_ = -1;
    std::shared_ptr<RenderTexture> targetTexture_;
    float depth_ = 0.0f;
    bool rendering_ = false;
};

}  // namespace Engine
