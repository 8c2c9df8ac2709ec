/*
 * Draws a scene's mesh renderers through its enabled cameras. Enabling and disabling keep one list
 * of cameras shared by all scenes; the hook set in OnCreate makes the scene's render phase run
 * RenderAll, which sorts that list by depth and renders camera by camera. A render gathers the
 * object's callbacks, culls renderers into draw items, sorts them, clears and draws, then passes
 * the picture through the image steps. View and projection are computed on request from the
 * object's pose and the fields, unless a custom matrix is set, and the screen conversions go
 * through the same two matrices.
 */
#include "engine/graphics/Camera.h"

#include <GLES3/gl32.h>

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/GraphicsContext.h"
#include "engine/graphics/Material.h"
#include "engine/graphics/MeshFilter.h"
#include "engine/graphics/MeshRenderer.h"
#include "engine/graphics/RenderTexture.h"
#include "engine/graphics/Shader.h"

namespace Engine {
namespace {

// The scene pointer is only compared, never followed. The handle tests empty once its camera is
// gone, which is how stale entries are found.
struct Entry {
    const Scene* scene;
    Handle<Camera> camera;
};

// Built on first use, and kept in order of enabling, which decides between cameras of equal depth.
std::vector<Entry>& EnabledCameras() {
    static std::vector<Entry> cameras;
    return cameras;
}

// The components on the camera's object that take part in its renders, enabled ones only.
std::vector<CameraCallbacks*> CallbacksOf(const SceneObject& object) {
    std::vector<CameraCallbacks*> result;
    for (const Handle<Component>& component : object.GetComponents<Component>()) {
        Component* c = component.Get();
        if (!c || !c->isActiveAndEnabled())
            continue;
        // CameraCallbacks is not a Component, so this casts sideways to the other base of the same
        // object and gives null for components that don't derive from it.
        if (auto* callbacks = dynamic_cast<CameraCallbacks*>(c))
            result.push_back(callbacks);
    }
    return result;
}

// Rounds the edges, not the size, so viewports that share an edge meet without gap or overlap: on
// a width of 101, the halves 0..0.5 and 0.5..1 become 0..51 and 51..101. A rectangle wholly
// outside 0..1 ends up with size 0.
Rect PixelRectIn(const Rect& normalised, int width, int height) {
    const float x0 = Mathf::Clamp01(normalised.xMin()), x1 = Mathf::Clamp01(normalised.xMax());
    const float y0 = Mathf::Clamp01(normalised.yMin()), y1 = Mathf::Clamp01(normalised.yMax());
    const float left = std::round(x0 * width), right = std::round(x1 * width);
    const float bottom = std::round(y0 * height), top = std::round(y1 * height);
    return {left, bottom, std::max(0.0f, right - left), std::max(0.0f, top - bottom)};
}

// One material of one renderer. The pointers are borrowed for the length of a single render;
// `distance` and `blended` are the sort keys.
struct DrawItem {
    MeshRenderer* renderer;
    Mesh* mesh;
    const Material* material;
    Shader* shader;
    int part;
    float distance;
    bool blended;
};

// Culling: the renderers on the mask's layers, with the materials they hold now, and the part each draws.
std::vector<DrawItem> Cull(const Scene& scene, int cullingMask, const Vector3& cameraPosition,
                           const std::shared_ptr<Shader>& replacement, const std::string& tag) {
    // Unsigned, so that bit 31 can be tested like the others; the default mask of -1 becomes all
    // 32 bits set.
    const auto mask = static_cast<unsigned int>(cullingMask);
    std::vector<DrawItem> items;
    for (const Handle<MeshRenderer>& handle : MeshRenderer::EnabledIn(scene)) {
        MeshRenderer* renderer = handle.Get();
        if (!renderer || !renderer->isActiveAndEnabled())
            continue;
        const int layer = renderer->sceneObject().layer();
        // The range test has to come first, because shifting by a negative count or by 32 and more
        // is undefined.
        if (layer < 0 || layer >= 32 || !(mask & (1u << layer)))
            continue;
        Handle<MeshFilter> filter = renderer->sceneObject().GetComponent<MeshFilter>();
        if (!filter || !filter->mesh())
            continue;
        // Measured to the object's origin, not to its surface, and equal for all materials of one
        // renderer, so the stable sort keeps blended materials of one object in their list order.
        const float distance = (renderer->transform().position() - cameraPosition).magnitude();
        for (const std::shared_ptr<Material>& material : renderer->materials()) {
            if (!material || !material->shader())
                continue;
            Shader* own = material->shader().get();
            Shader* shader = own;
            int part = 0;
            if (replacement) {
                shader = replacement.get();
                if (!tag.empty()) {
                    const std::string value = own->GetTag(tag);
                    // An object takes part only if its own shader has a value for the tag and the
                    // replacement has a part with that same value. A missing value gives -1 and
                    // drops the material, just as a failed search does.
                    part = value.empty() ? -1 : replacement->FindPart(tag, value);
                    if (part < 0)
                        continue;
                }
            }
            if (shader->part(part).state.writesNothing)
                continue;
            // Taken from the shader that will really draw, so under a replacement the object's own
            // blending has no say in the order.
            const bool blended = shader->part(part).state.blend.has_value();
            items.push_back(
                {renderer, filter->mesh().get(), material.get(), shader, part, distance, blended});
        }
    }
    return items;
}

}  // namespace

void CameraCallbacks::OnRenderImage(const std::shared_ptr<RenderTexture>& source,
                                    const std::shared_ptr<RenderTexture>& destination) {
    Graphics::Blit(source, destination);
}

Camera::~Camera() = default;

float Camera::aspect() const {
    const Rect pixels = pixelRect();
    // A viewport without height would divide by zero; 1 keeps the projection finite.
    return pixels.height > 0 ? pixels.width / pixels.height : 1.0f;
}

Matrix4x4 Camera::worldToCameraMatrix() const {
    if (customWorldToCamera_)
        return worldToCamera_;
    const Transform& t = transform();
    // Built with unit scale in place of the object's own, so scaled parents don't stretch the
    // view. The z flip then puts a point 5 units ahead at z = -5.
    const Matrix4x4 worldToLocal = Matrix4x4::TRS(t.position(), t.rotation(), Vector3::one).inverse();
    return Matrix4x4::Scale({1, 1, -1}) * worldToLocal;
}

void Camera::SetWorldToCameraMatrix(const Matrix4x4& matrix) {
    worldToCamera_ = matrix;
    // From here on the object's pose no longer affects the view, until the reset clears the flag.
    customWorldToCamera_ = true;
}

void Camera::ResetWorldToCameraMatrix() {
    customWorldToCamera_ = false;
}

Matrix4x4 Camera::projectionMatrix() const {
    // A custom matrix overrides field of view, size, aspect and clip distances here, yet
    // RenderInternal still hands the clip fields to the shaders.
    if (customProjection_)
        return projection_;
    const float a = aspect();
    // The size is half the height: size 5 with aspect 2 spans -10..10 across and -5..5 up.
    if (orthographic_)
        return Matrix4x4::Ortho(-orthographicSize_ * a, orthographicSize_ * a, -orthographicSize_,
                                orthographicSize_, nearClip_, farClip_);
    return Matrix4x4::Perspective(fieldOfView_, a, nearClip_, farClip_);
}

void Camera::SetProjectionMatrix(const Matrix4x4& matrix) {
    projection_ = matrix;
    customProjection_ = true;
}

void Camera::ResetProjectionMatrix() {
    customProjection_ = false;
}

std::shared_ptr<RenderTexture> Camera::Target() const {
    return targetTexture_ ? targetTexture_ : Graphics::ScreenTarget();
}

Rect Camera::pixelRect() const {
    if (targetTexture_)
        return PixelRectIn(rect_, targetTexture_->width(), targetTexture_->height());
    // Asks for the screen's size rather than its target, so that reading the viewport or aspect
    // doesn't create the screen texture.
    return PixelRectIn(rect_, Graphics::screenWidth(), Graphics::screenHeight());
}

// The target texture is shared with `other`, not duplicated. `rendering_` is left out because it
// belongs to this camera's own running render.
void Camera::CopyFrom(const Camera& other) {
    if (&other == this)
        return;
    transform().SetPosition(other.transform().position());
    transform().SetRotation(other.transform().rotation());
    fieldOfView_ = other.fieldOfView_;
    nearClip_ = other.nearClip_;
    farClip_ = other.farClip_;
    orthographic_ = other.orthographic_;
    orthographicSize_ = other.orthographicSize_;
    customWorldToCamera_ = other.customWorldToCamera_;
    worldToCamera_ = other.worldToCamera_;
    customProjection_ = other.customProjection_;
    projection_ = other.projection_;
    rect_ = other.rect_;
    clearFlags_ = other.clearFlags_;
    backgroundColor_ = other.backgroundColor_;
    cullingMask_ = other.cullingMask_;
    targetTexture_ = other.targetTexture_;
    depth_ = other.depth_;
}

void Camera::Render() {
    RenderInternal(nullptr, std::string());
}

void Camera::RenderWithShader(const std::shared_ptr<Shader>& shader, const std::string& replacementTag) {
    // RenderInternal reads a null shader as "no replacement", so without this stop the call would
    // turn into a normal render.
    if (!shader) {
        Log::Write("Camera::RenderWithShader: no shader");
        return;
    }
    RenderInternal(shader, replacementTag);
}

void Camera::RenderInternal(const std::shared_ptr<Shader>& replacement, const std::string& tag) {
    GraphicsContext::Require();
    // A callback can ask this same camera to render again, which would recurse without end.
    // Rendering a different camera from a callback is not stopped, as the flag is per camera.
    if (rendering_) {
        Log::Write("Camera \"" + name() + "\": a render was asked for while it renders; ignored");
        return;
    }
    rendering_ = true;
    // Clears the flag on every way out, exceptions included. RenderAll catches those and goes on,
    // so a flag left set would make the camera ignore all later frames.
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{rendering_};

    std::vector<CameraCallbacks*> callbacks = CallbacksOf(sceneObject());
    for (CameraCallbacks* c : callbacks)
        c->OnPreCull();

    // Read after OnPreCull, so a callback may still move the camera there. The matrices and draw
    // items are fixed before OnPreRender, while the target and viewport are read after it.
    const Matrix4x4 view = worldToCameraMatrix();
    const Matrix4x4 projection = projectionMatrix();
    // Taken from the inverse view matrix and not from the transform, so it stays right under a
    // custom world-to-camera matrix.
    const Vector3 cameraPosition = cameraToWorldMatrix().MultiplyPoint3x4(Vector3::zero);
    std::vector<DrawItem> items = Cull(sceneObject().scene(), cullingMask_, cameraPosition, replacement, tag);
    // Opaque first in their order, then blended ones from far to near.
    std::stable_sort(items.begin(), items.end(), [](const DrawItem& a, const DrawItem& b) {
        // Two opaque items compare as equal and keep their culling order. Opaque items at 3 and 9
        // and blended ones at 2 and 8 are drawn as 3, 9, 8, 2.
        if (a.blended != b.blended)
            return !a.blended;
        return a.blended && a.distance > b.distance;
    });

    for (CameraCallbacks* c : callbacks)
        c->OnPreRender();

    const std::shared_ptr<RenderTexture> target = Target();
    const Rect pixels = pixelRect();
    std::vector<CameraCallbacks*> imageSteps;
    for (CameraCallbacks* c : callbacks) {
        if (c->HasImageStep())
            imageSteps.push_back(c);
    }
    // With less than one pixel to fill, nothing is cleared or drawn and the image steps are
    // skipped, but OnPostRender still runs to match the OnPreRender already sent.
    if (pixels.width < 1 || pixels.height < 1) {
        for (CameraCallbacks* c : callbacks)
            c->OnPostRender();
        return;
    }
    const int width = static_cast<int>(pixels.width), height = static_cast<int>(pixels.height);

    // With image steps the camera draws into a pooled target, which the chain below hands on and gives back.
    TemporaryTarget steps;
    std::shared_ptr<RenderTexture> picture = target;
    Rect drawRect = pixels;
    if (!imageSteps.empty()) {
        steps = TemporaryTarget(width, height, 24, target->format());
        picture = steps.get();
        // The pooled target is only as large as the viewport, so drawing starts at its corner; the
        // viewport's offset comes back in the final copy.
        drawRect = Rect(0, 0, pixels.width, pixels.height);
    }

    if (picture->BindAsTarget()) {
        const auto x = static_cast<GLint>(drawRect.x), y = static_cast<GLint>(drawRect.y);
        glViewport(x, y, width, height);
        // glClear ignores the viewport but obeys the scissor, which keeps the clear from wiping
        // what other cameras drew elsewhere in the target.
        glEnable(GL_SCISSOR_TEST);
        glScissor(x, y, width, height);
        // The colour and depth masks also limit glClear, and an earlier draw may have left them
        // off.
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glDepthMask(GL_TRUE);
        GLbitfield clear = 0;
        if (clearFlags_ == CameraClearFlags::SolidColor) {
            glClearColor(backgroundColor_.r, backgroundColor_.g, backgroundColor_.b, backgroundColor_.a);
            clear = GL_COLOR_BUFFER_BIT;
        }
        if (clearFlags_ != CameraClearFlags::Nothing) {
            glClearDepthf(1.0f);
            clear |= GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT;
        }
        if (clear)
            glClear(clear);
        glDisable(GL_SCISSOR_TEST);

        DrawParameters parameters;
        parameters.view = view;
        parameters.projection = projection;
        parameters.cameraPosition = cameraPosition;
        parameters.nearClip = nearClip_;
        parameters.farClip = farClip_;
        parameters.targetWidth = width;
        parameters.targetHeight = height;
        for (const DrawItem& item : items) {
            // Only this matrix changes from item to item; the other parameters hold for the whole
            // render.
            parameters.objectToWorld = item.renderer->transform().localToWorldMatrix();
            if (item.shader->Use(item.part, *item.material, parameters))
                item.mesh->Draw();
        }
    }

    for (CameraCallbacks* c : callbacks)
        c->OnPostRender();

    if (imageSteps.empty())
        return;
    // The offset is tested on `pixels` because `drawRect` starts at 0, 0 whenever there are image
    // steps.
    const bool wholeTarget = drawRect.width == static_cast<float>(target->width()) &&
                             drawRect.height == static_cast<float>(target->height()) && pixels.x == 0 &&
                             pixels.y == 0;
    // `steps` holds the picture the next step reads; each step's result replaces it (giving the old one
    // back).
    for (std::size_t i = 0; i < imageSteps.size(); ++i) {
        const bool last = i + 1 == imageSteps.size();
        TemporaryTarget next;
        // With two steps on a whole target, the picture goes A to B, then B to the target. If the
        // viewport covers just a part, the last step writes a further temporary, which is then
        // copied into the rectangle.
        if (!(last && wholeTarget))
            next = TemporaryTarget(width, height, 24, target->format());
        imageSteps[i]->OnRenderImage(steps.get(), next ? next.get() : target);
        steps = std::move(next);
    }
    if (!wholeTarget) {
        Graphics::BlitToRect(steps.get(), target, pixels);
        steps.Release();
    }
}

bool Camera::DrawsAnythingWith(const std::shared_ptr<Shader>& shader,
                               const std::string& replacementTag) const {
    // Distance matters only for sorting, so any position will do for a yes or no answer.
    return !Cull(sceneObject().scene(), cullingMask_, Vector3::zero, shader, replacementTag).empty();
}

std::vector<Handle<Camera>> Camera::AllCameras(const Scene& scene) {
    auto& cameras = EnabledCameras();
    // Dead handles go first, since the sort below follows each handle without testing it.
    cameras.erase(std::remove_if(cameras.begin(), cameras.end(), [](const Entry& e) { return !e.camera; }),
                  cameras.end());
    std::vector<Handle<Camera>> result;
    for (const Entry& e : cameras) {
        if (e.scene == &scene)
            result.push_back(e.camera);
    }
    std::stable_sort(result.begin(), result.end(), [](const Handle<Camera>& a, const Handle<Camera>& b) {
        return a->depth() < b->depth();
    });
    return result;
}

void Camera::RenderAll(const Scene& scene, const std::function<void()>& afterEach) {
    // A copy, because callbacks may enable or disable cameras and so change the shared list during
    // the loop. Hence the fresh test of each camera below; one enabled meanwhile waits for the
    // next call.
    std::vector<Handle<Camera>> cameras = AllCameras(scene);
    if (cameras.empty() || !GraphicsContext::Available())
        return;  // the failure to make a context was logged once
    for (const Handle<Camera>& camera : cameras) {
        if (!camera || !camera->isActiveAndEnabled())
            continue;
        // A failing camera is logged and the rest still render; `afterEach` runs for the failed
        // one too.
        try {
            camera->Render();
        } catch (const std::exception& e) {
            Log::Write("Camera \"" + camera->name() + "\": " + e.what());
        }
        if (afterEach)
            afterEach();
    }
}

void Camera::OnCreate() {
    Scene* scene = &sceneObject().scene();
    // The hook captures the scene and not this camera, so it doesn't depend on this camera staying
    // alive.
    scene->SetPhaseHook(FramePhase::Render, kCameraHookOrder, [scene] { Camera::RenderAll(*scene); });
}

void Camera::OnEnable() {
    // Added at the end, so a camera that is switched off and on again comes after others of the
    // same depth.
    EnabledCameras().push_back({&sceneObject().scene(), GetHandle<Camera>()});
}

void Camera::OnDisable() {
    auto& cameras = EnabledCameras();
    cameras.erase(std::remove_if(cameras.begin(), cameras.end(),
                                 [this](const Entry& e) { return e.camera.Get() == this || !e.camera; }),
                  cameras.end());
}

}  // namespace Engine

namespace Engine {

Vector3 Camera::WorldToScreenPoint(const Vector3& world) const {
    const Vector3 view = worldToCameraMatrix().MultiplyPoint3x4(world);
    const Vector4 clip = projectionMatrix() * Vector4(view, 1.0f);
    const Rect r = pixelRect();
    // A perspective projection gives w = 0 for points in the camera's own plane, which have no
    // place on the screen; the viewport's lower-left corner stands in.
    if (clip.w == 0.0f)
        return Vector3(r.x, r.y, -view.z);
    const float nx = clip.x / clip.w, ny = clip.y / clip.w;
    // Camera space looks down -z, so the distance ahead is -z.
    return Vector3(r.x + (nx + 1.0f) * 0.5f * r.width, r.y + (ny + 1.0f) * 0.5f * r.height, -view.z);
}

// Undoes WorldToScreenPoint at two depths, -1 for the near plane and 1 for the far plane. The ray
// therefore starts on the near plane, and the same steps serve perspective and orthographic
// cameras. An empty viewport gives the ray through the middle of the view.
EventCamera::Ray Camera::ScreenPointToRay(const Vector2& screen) const {
    const Rect r = pixelRect();
    const float nx = r.width > 0 ? (screen.x - r.x) / r.width * 2.0f - 1.0f : 0.0f;
    const float ny = r.height > 0 ? (screen.y - r.y) / r.height * 2.0f - 1.0f : 0.0f;
    const Matrix4x4 toWorld = (projectionMatrix() * worldToCameraMatrix()).inverse();
    const Vector3 nearPoint = toWorld.MultiplyPoint(Vector3(nx, ny, -1.0f));
    const Vector3 farPoint = toWorld.MultiplyPoint(Vector3(nx, ny, 1.0f));
    return Ray{nearPoint, (farPoint - nearPoint).normalized()};
}

}  // namespace Engine
