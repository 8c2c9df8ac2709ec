/*
 * Turns canvas trees into triangles and draws them with GL, clipping masks through the stencil
 * buffer. For each canvas, RenderCanvas has a Collector walk the tree and append world-space
 * vertices, indices and one Item per draw in paint order; it then binds and clears the target,
 * uploads both buffers, lets Batch merge neighbouring items and hands each result to Draw.
 * RenderAll does this for the enabled root canvases, Render for a single one, and both start by
 * resetting the shared statistics. The order of items must survive each step, since both overlap
 * and the stencil counts depend on it.
 */
#include "engine/ui/CanvasRenderer.h"

#include <GLES3/gl32.h>

#include <algorithm>
#include <cassert>
#include <set>
#include <vector>

#include "engine/async/Dispatcher.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/StaticState.h"
#include "engine/graphics/Camera.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/GraphicsContext.h"
#include "engine/graphics/Material.h"
#include "engine/graphics/RenderTexture.h"
#include "engine/graphics/Shader.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Mask.h"
#include "engine/ui/RectTransform.h"

namespace Engine {
namespace {

// Vertices arrive in world space (see Append), so one view-projection matrix serves a batch whose
// graphics have different transforms.
const char* const kVertex = R"(#version 300 es
in vec3 _Vertex;
in vec2 _UV;
in vec4 _Color;
uniform mat4 _MatrixVP;
out vec2 uv;
out vec4 tint;
void main() {
    uv = _UV;
    tint = _Color;
    gl_Position = _MatrixVP * vec4(_Vertex, 1.0);
}
)";

// With the addend (1, 1, 1, 0) a texel of (0, 0, 0, a) becomes (1, 1, 1, a): the tint gives the
// colour and the texel only its alpha. A discarded fragment leaves the stencil alone as well as
// the colour, which is what shapes a mask by its texture.
const char* const kFragment = R"(#version 300 es
precision mediump float;
uniform sampler2D _MainTex;
uniform vec4 _TextureSampleAdd;
in vec2 uv;
in vec4 tint;
out vec4 color;
void main() {
#ifdef UI_PLAIN
    color = tint;
#else
    color = (texture(_MainTex, uv) + _TextureSampleAdd) * tint;
#endif
#ifdef UI_ALPHA_CLIP
    if (color.a < 0.001)
        discard;
#endif
}
)";

// The variant for graphics without a texture: the same colour as sampling plain white, without the fetch
// that costs a software rasteriser most of a fragment.
const char* const kPlainKeyword = "UI_PLAIN";
// Masks drop what they do not cover; a variant of its own, since a program that can discard loses the
// software rasteriser's faster paths for every other graphic.
const char* const kAlphaClipKeyword = "UI_ALPHA_CLIP";

enum class StencilOp { Keep, Increment, Decrement };

// One graphic's part of the pass: its range of indices and how it is drawn.
struct Item {
    std::shared_ptr<Texture> texture;
    std::shared_ptr<Material> material;
    bool coverage = false;
    // GL comparison; 0 for no stencil test.
    GLenum stencilFunc = 0;
    int stencilRef = 0;
    StencilOp stencilOp = StencilOp::Keep;
    bool colorWrite = true;
    bool alphaClip = false;
    // Fully opaque plain colour: drawn without blending, which saves reading the target.
    bool opaque = false;
    std::uint32_t firstIndex = 0;
    std::uint32_t indexCount = 0;

    // Whatever Draw reads from an item, apart from its index range, has to be compared here; a
    // field left out would let Batch draw a graphic with its neighbour's state.
    bool SameState(const Item& o) const {
        return texture == o.texture && material == o.material && coverage == o.coverage &&
               stencilFunc == o.stencilFunc && stencilRef == o.stencilRef && stencilOp == o.stencilOp &&
               colorWrite == o.colorWrite && alphaClip == o.alphaClip && opaque == o.opaque;
    }
};

// The layout has to agree with the attribute pointers set in GLBuffers. Opacity is already
// multiplied into the colour, so graphics that differ only in translucency can still share a draw.
struct Vertex {
    float position[3];
    float uv[2];
    float color[4];
};

struct PassState {
    bool batching = true;
    CanvasRenderer::Stats stats;
    bool loggedNoContext = false;
    bool loggedNoStencil = false;
};

PassState& State() {
    static PassState* state = [] {
        static PassState s;
        StaticState::Register([] { s = PassState{}; });
        return &s;
    }();
    return *state;
}

// The GL objects of the pass, kept for the process.
struct Buffers {
    GLObject vertexArray;
    GLObject vertices;
    GLObject indices;
};

Buffers& GLBuffers() {
    static Buffers buffers;
    if (!buffers.vertexArray) {
        buffers.vertexArray = GLObject::Make(GLKind::VertexArray);
        buffers.vertices = GLObject::Make(GLKind::Buffer);
        buffers.indices = GLObject::Make(GLKind::Buffer);
        glBindVertexArray(buffers.vertexArray.get());
        glBindBuffer(GL_ARRAY_BUFFER, buffers.vertices.get());
        // The vertex array object records this index buffer binding, so it has to be bound first.
        // The GL_ARRAY_BUFFER binding is not part of it, which is why RenderCanvas binds that
        // buffer again before uploading.
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers.indices.get());
        const auto stride = static_cast<GLsizei>(sizeof(Vertex));
        // Slots 0, 1 and 2 carry `_Vertex`, `_UV` and `_Color`. The shader text gives no
        // locations, so a program drawn with these buffers must have its inputs at those numbers.
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(offsetof(Vertex, position)));
        glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(offsetof(Vertex, uv)));
        glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(offsetof(Vertex, color)));
        for (GLuint i = 0; i < 3; ++i)
            glEnableVertexAttribArray(i);
        glBindVertexArray(0);
    }
    return buffers;
}

const std::shared_ptr<Material>& DefaultMaterial() {
    static std::shared_ptr<Material> material;
    if (!material)
        material = std::make_shared<Material>(CanvasRenderer::DefaultShader());
    return material;
}

// "_StencilComp" as the materials number it: 0 disabled, 1 never, 2 less, 3 equal, 4 less or equal,
// 5 greater, 6 not equal, 7 greater or equal, 8 always.
GLenum StencilFunction(int comp) {
    static constexpr GLenum kFunctions[9] = {0,          GL_NEVER,    GL_LESS,   GL_EQUAL, GL_LEQUAL,
                                             GL_GREATER, GL_NOTEQUAL, GL_GEQUAL, GL_ALWAYS};
    // Values outside 0 to 8 come back as 0 too, which means no stencil test.
    return comp >= 0 && comp <= 8 ? kFunctions[comp] : GLenum(0);
}

// Gathers the items and vertices of one canvas tree.
class Collector {
public:
    std::vector<Vertex> vertices;
    std::vector<std::uint32_t> indices;
    std::vector<Item> items;
    int graphics = 0;
    bool usesStencil = false;

    // Appends one object and then its children, depth first, so that later items paint over
    // earlier ones. `maskDepth` is the number of masks drawn above this object, and also the
    // stencil value a pixel must hold to lie inside all of them. With `root` set, the canvas's own
    // enabled flag is not looked at, so Render draws a canvas that is switched off as long as its
    // object is active.
    void Walk(Transform& t, float parentAlpha, int maskDepth, bool root) {
        SceneObject& object = t.sceneObject();
        if (!object.activeInHierarchy())
            return;
        if (!root) {
            // A nested canvas that is switched off hides its part of the tree.
            for (const auto& c : object.GetComponents<Canvas>()) {
                if (!c->isEnabled())
                    return;
            }
        }
        float own = 1.0f;
        bool ignoreParents = false;
        for (const auto& group : object.GetComponents<CanvasGroup>()) {
            if (!group->isActiveAndEnabled())
                continue;
            own *= group->alpha();
            ignoreParents = ignoreParents || group->ignoreParentGroups();
        }
        // A group of 0.4 under a parent opacity of 0.5 gives 0.2, or 0.4 when it ignores its
        // parents.
        const float alpha = ignoreParents ? own : parentAlpha * own;

        Handle<Mask> mask = object.GetComponent<Mask>();
        const bool masking = mask && mask->isActiveAndEnabled();
        bool maskDrawn = false;
        Item maskItem;
        for (const auto& graphic : object.GetComponents<Graphic>()) {
            if (!graphic->isActiveAndEnabled())
                continue;
            // The first enabled graphic that yields a mesh becomes the mask's shape. If it yields
            // none, the next graphic is tried, and if none does, the children are drawn unclipped
            // by this mask. Further graphics on the same object are drawn at `maskDepth`, so this
            // mask does not clip them.
            if (masking && !maskDrawn) {
                maskDrawn = AddMask(*graphic, t, alpha, maskDepth, mask->showMaskGraphic(), maskItem);
                continue;
            }
            AddGraphic(*graphic, t, alpha, maskDepth);
        }
        const int childDepth = maskDrawn ? maskDepth + 1 : maskDepth;
        for (int i = 0; i < t.childCount(); ++i) {
            if (Transform* child = t.GetChild(i).Get())
                Walk(*child, alpha, childDepth, false);
        }
        if (maskDrawn) {
            // Take the mask's shape back out of the stencil for what follows its tree.
            Item pop = maskItem;
            // The copy keeps the mask's index range, so the same triangles are drawn a second
            // time. Take a pixel covered once by an outer and once by an inner mask: the outer
            // raises it from 0 to 1, the inner from 1 to 2, and the inner's children test for 2.
            // The inner's removal then matches 2 and leaves 1, and the outer's matches 1 and
            // leaves 0.
            pop.stencilFunc = GL_EQUAL;
            pop.stencilRef = maskDepth + 1;
            pop.stencilOp = StencilOp::Decrement;
            pop.colorWrite = false;
            items.push_back(pop);
        }
    }

private:
    // Appends the graphic's mesh in world space; false when it has none.
    bool Append(const Graphic& graphic, const Transform& t, float alpha, Item& item) {
        mesh_.Clear();
        graphic.PopulateMesh(mesh_);
        if (mesh_.empty())
            return false;
        const Matrix4x4 m = t.localToWorldMatrix();
        const auto base = static_cast<std::uint32_t>(vertices.size());
        bool opaque = true;
        for (const UIVertex& v : mesh_.vertices) {
            const Vector3 p = m.MultiplyPoint3x4(v.position);
            const float a = v.color.a * alpha;
            opaque = opaque && a >= 1.0f;
            vertices.push_back(
                Vertex{{p.x, p.y, p.z}, {v.uv.x, v.uv.y}, {v.color.r, v.color.g, v.color.b, a}});
        }
        // Counted in indices, not bytes. Each mesh is appended right after the last one, which
        // gives Batch the adjacent ranges it needs for merging.
        item.firstIndex = static_cast<std::uint32_t>(indices.size());
        item.indexCount = static_cast<std::uint32_t>(mesh_.indices.size());
        // Mesh indices start at zero for each graphic; with 4 vertices already collected, 0, 1, 2
        // become 4, 5, 6.
        for (std::uint32_t i : mesh_.indices)
            indices.push_back(base + i);
        item.texture = graphic.mainTexture();
        item.coverage = graphic.mainTextureIsCoverage();
        // Reads `item.material`, so callers must set it before calling Append. A graphic with a
        // material of its own is never treated as opaque, since its shader may produce any alpha.
        item.opaque = opaque && !item.texture && !item.material;
        ++graphics;
        return true;
    }

    void AddGraphic(const Graphic& graphic, const Transform& t, float groupAlpha, int maskDepth) {
        const float alpha = groupAlpha * graphic.canvasAlpha();
        // Leaves before any mesh is built when the product is zero, negative or NaN.
        if (!(alpha * graphic.color().a > 0.0f))
            return;
        Item item;
        item.material = graphic.materialForRendering();
        // A material with `_StencilComp` chooses its own comparison, while the reference still
        // comes from the mask depth. Below one mask, 3 draws where the stencil equals 1 (inside),
        // 6 where it does not (outside), and 0 switches the test off so that the graphic escapes
        // the mask.
        if (item.material && item.material->HasProperty("_StencilComp")) {
            item.stencilFunc = StencilFunction(item.material->GetInt("_StencilComp"));
            item.stencilRef = maskDepth;
        } else if (maskDepth > 0) {
            item.stencilFunc = GL_EQUAL;
            item.stencilRef = maskDepth;
        }
        if (!Append(graphic, t, alpha, item))
            return;
        usesStencil = usesStencil || item.stencilFunc != 0;
        items.push_back(std::move(item));
    }

    bool AddMask(const Graphic& graphic, const Transform& t, float groupAlpha, int maskDepth, bool show,
                 Item& item) {
        // Unlike AddGraphic, there is no early exit on opacity, so a fully transparent mask still
        // clips. A `_StencilComp` in the material is not consulted either, because the counting
        // relies on the comparison set here.
        item.material = graphic.materialForRendering();
        // An outermost mask marks its shape wherever it falls; a nested one counts only where the
        // stencil already holds its depth, so its area is the overlap with the masks above.
        item.stencilFunc = maskDepth == 0 ? GL_ALWAYS : GL_EQUAL;
        item.stencilRef = maskDepth;
        item.stencilOp = StencilOp::Increment;
        item.colorWrite = show;
        item.alphaClip = true;
        // The shape counts whatever the opacity; only the colour it shows fades.
        if (!Append(graphic, t, groupAlpha * graphic.canvasAlpha(), item))
            return false;
        usesStencil = true;
        items.push_back(item);
        return true;
    }

    UIMesh mesh_;
};

// The batches: consecutive items with one state and adjacent indices merge.
std::vector<Item> Batch(const std::vector<Item>& items, bool batching) {
    // Only the last batch is a candidate for merging, so nothing is reordered: states A, B, A stay
    // three draws even though the outer two match. Three quads of 6 indices in one state, starting
    // at 0, 6 and 12, become one draw of 18.
    std::vector<Item> batches;
    for (const Item& item : items) {
        if (batching && !batches.empty()) {
            Item& last = batches.back();
            if (last.SameState(item) && last.firstIndex + last.indexCount == item.firstIndex) {
                last.indexCount += item.indexCount;
                continue;
            }
        }
        batches.push_back(item);
    }
    return batches;
}

void Draw(const Item& batch, const DrawParameters& parameters) {
    const std::shared_ptr<Material>& source = batch.material ? batch.material : DefaultMaterial();
    const std::shared_ptr<Shader> shader =
        source->shader() ? source->shader() : CanvasRenderer::DefaultShader();
    // Keywords, texture and addend are set per batch on a copy, because the source material may be
    // shared with other graphics.
    Material material = *source;
    if (!batch.texture && !batch.material)
        material.EnableKeyword(kPlainKeyword);
    material.SetMainTexture(batch.texture);
    material.SetVector("_TextureSampleAdd", batch.coverage ? Vector4(1, 1, 1, 0) : Vector4(0, 0, 0, 0));
    if (batch.alphaClip)
        material.EnableKeyword(kAlphaClipKeyword);
    if (!shader->Use(0, material, parameters))
        return;
    // A test that always passes and writes nothing still costs llvmpipe a depth fetch per fragment.
    const RenderState& state = shader->part(0).state;
    if (state.depthTest == CompareFunction::Always && !state.depthWrite)
        glDisable(GL_DEPTH_TEST);
    // The coverage of what is drawn builds up in the target's alpha, so a read-back canvas composes.
    if (batch.opaque)
        glDisable(GL_BLEND);
    else if (state.blend)
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    if (batch.stencilFunc != 0) {
        glEnable(GL_STENCIL_TEST);
        glStencilFunc(batch.stencilFunc, batch.stencilRef, 0xFF);
        const GLenum op = batch.stencilOp == StencilOp::Increment   ? GL_INCR
                          : batch.stencilOp == StencilOp::Decrement ? GL_DECR
                                                                    : GL_KEEP;
        // The arguments are for stencil failure, depth failure and success: the count changes only
        // where a fragment passes both tests.
        glStencilOp(GL_KEEP, GL_KEEP, op);
        glStencilMask(0xFF);
    } else {
        glDisable(GL_STENCIL_TEST);
    }
    const GLboolean write = batch.colorWrite ? GL_TRUE : GL_FALSE;
    // The colour mask does not hold back stencil writes, so hidden masks and their removal still
    // count while painting nothing.
    glColorMask(write, write, write, write);
    // With a buffer bound, the last argument is a byte offset: a first index of 6 becomes 24.
    glDrawElements(
        GL_TRIANGLES, static_cast<GLsizei>(batch.indexCount), GL_UNSIGNED_INT,
        reinterpret_cast<void*>(static_cast<std::uintptr_t>(batch.firstIndex) * sizeof(std::uint32_t)));
    ++State().stats.drawCalls;
}

// The targets given to canvases are cleared once per pass, before the first canvas draws into them.
void RenderCanvas(Canvas& canvas, std::set<RenderTexture*>& cleared) {
    PassState& s = State();
    Collector collector;
    collector.Walk(canvas.transform(), 1.0f, 0, true);
    // Counted before the target is bound, so a canvas with nothing to draw is included.
    ++s.stats.canvases;
    s.stats.graphics += collector.graphics;

    std::shared_ptr<RenderTexture> target;
    DrawParameters parameters;
    Rect viewport;
    // A camera-mode canvas whose camera is gone, or is an EventCamera but not a Camera, ends up
    // with null here and is drawn by the overlay branch below.
    Camera* camera = canvas.renderMode() == Canvas::RenderMode::ScreenSpaceCamera
                         ? dynamic_cast<Camera*>(canvas.eventCamera())
                         : nullptr;
    if (camera) {
        target = camera->targetTexture() ? camera->targetTexture() : Graphics::ScreenTarget();
        viewport = camera->pixelRect();
        parameters.view = camera->worldToCameraMatrix();
        parameters.projection = camera->projectionMatrix();
    } else {
        target = canvas.targetTexture() ? canvas.targetTexture() : Graphics::ScreenTarget();
        viewport =
            Rect(0.0f, 0.0f, static_cast<float>(target->width()), static_cast<float>(target->height()));
        const Vector2 screen = Canvas::screenSize();
        // The projection spans the screen size while the viewport spans the target, so a 960 x 540
        // target shows the whole of a 1920 x 1080 screen at half size.
        parameters.projection = Matrix4x4::Ortho(0.0f, screen.x, 0.0f, screen.y, -10000.0f, 10000.0f);
    }
    parameters.targetWidth = static_cast<int>(viewport.width);
    parameters.targetHeight = static_cast<int>(viewport.height);
    if (!target->BindAsTarget())
        return;
    glViewport(static_cast<GLint>(viewport.x), static_cast<GLint>(viewport.y),
               static_cast<GLsizei>(viewport.width), static_cast<GLsizei>(viewport.height));
    // glClear obeys the scissor box and the colour mask, so both are opened before the clear
    // below.
    glDisable(GL_SCISSOR_TEST);
    const bool own = canvas.targetTexture() && !camera;
    // `insert` reports true only for a texture new to this pass, so a second canvas with the same
    // target draws over the first instead of wiping it. The clear comes before the exit for empty
    // canvases, so a canvas without graphics still leaves its texture transparent.
    if (own && cleared.insert(target.get()).second) {
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    if (collector.items.empty())
        return;
    // The target is taken to have a stencil buffer when it has at least 24 depth bits.
    const bool stencil = target->depthBits() >= 24;
    if (collector.usesStencil) {
        if (stencil) {
            // The stencil clear obeys the write mask, so the mask is opened first. Clearing for
            // each canvas that uses the stencil lets its mask depths count from 0.
            glStencilMask(0xFF);
            glClearStencil(0);
            glClear(GL_STENCIL_BUFFER_BIT);
        } else if (!s.loggedNoStencil) {
            s.loggedNoStencil = true;
            Log::Write("Canvas \"" + canvas.name() + "\": its target has no stencil bits; masks do not clip");
        }
    }

    Buffers& buffers = GLBuffers();
    // Must come before the index upload, because the GL_ELEMENT_ARRAY_BUFFER binding belongs to
    // the bound vertex array object.
    glBindVertexArray(buffers.vertexArray.get());
    glBindBuffer(GL_ARRAY_BUFFER, buffers.vertices.get());
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(collector.vertices.size() * sizeof(Vertex)),
                 collector.vertices.data(), GL_STREAM_DRAW);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(collector.indices.size() * sizeof(std::uint32_t)),
                 collector.indices.data(), GL_STREAM_DRAW);
    // Batched once with merging forced on, just for the count, and then again with the current
    // setting for the actual draws.
    s.stats.runs += static_cast<int>(Batch(collector.items, true).size());
    for (Item& batch : Batch(collector.items, s.batching)) {
        // Without a stencil the test is dropped, so graphics under a mask appear unclipped and a
        // mask with a visible graphic is still painted.
        if (!stencil)
            batch.stencilFunc = 0;
        if (!stencil && !batch.colorWrite)
            continue;  // a mask's hidden shape has nothing to write without a stencil
        Draw(batch, parameters);
    }
    // The last batch may have been a mask's removal, with colour writes off and the stencil test
    // on. Left like that, later clears and draws would lose their colour.
    glBindVertexArray(0);
    glDisable(GL_STENCIL_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
}

}  // namespace

std::shared_ptr<Shader> CanvasRenderer::DefaultShader() {
    static std::shared_ptr<Shader> shader;
    if (!shader) {
        // Depth is neither tested against nor written, so paint order alone decides what is on
        // top. With culling off, graphics mirrored by a negative scale or seen from behind still
        // show.
        RenderState state;
        state.cull = CullMode::Off;
        state.depthTest = CompareFunction::Always;
        state.depthWrite = false;
        state.blend = BlendState{BlendFactor::SrcAlpha, BlendFactor::OneMinusSrcAlpha};
        shader = Shader::Register(ShaderSource{.name = "UI/Default",
                                               .vertex = kVertex,
                                               .fragment = kFragment,
                                               .tags = {{"RenderType", "Transparent"}},
                                               .state = state,
                                               .keywords = {kPlainKeyword, kAlphaClipKeyword}});
    }
    return shader;
}

void CanvasRenderer::Attach(Scene& scene) {
    scene.SetPhaseHook(FramePhase::Render, kCanvasHookOrder, [] {
        // Checked here because RenderAll requires the context and would throw out of the scene's
        // frame. The flag keeps the log to one line until the pass state is reset.
        if (!GraphicsContext::Available()) {
            PassState& s = State();
            if (!s.loggedNoContext) {
                s.loggedNoContext = true;
                Log::Write("The canvas pass draws nothing: " + GraphicsContext::FailureReason());
            }
            return;
        }
        RenderAll();
    });
}

void CanvasRenderer::RenderAll() {
    assert(Dispatcher::IsMainThread());
    GraphicsContext::Require();
    State().stats = Stats{};
    std::vector<Handle<Canvas>> canvases = Canvas::All();
    std::set<RenderTexture*> cleared;
    // All returns the topmost canvas first, so the reverse walk paints bottom to top. A canvas
    // nested in another's tree is drawn by the Walk of its root, and skipping it here keeps it
    // from being drawn twice. `cleared` lives across the loop so that canvases can share a
    // texture.
    for (auto it = canvases.rbegin(); it != canvases.rend(); ++it) {
        if (Canvas* c = it->Get(); c && c->isRootCanvas())
            RenderCanvas(*c, cleared);
    }
}

// The set of cleared targets is new on each call, so rendering a canvas again starts from a
// transparent texture when it has one of its own.
void CanvasRenderer::Render(Canvas& canvas) {
    assert(Dispatcher::IsMainThread());
    GraphicsContext::Require();
    State().stats = Stats{};
    std::set<RenderTexture*> cleared;
    RenderCanvas(canvas, cleared);
}

// Read as each canvas is drawn, so a change applies from the next canvas on; `runs` is the same
// either way.
void CanvasRenderer::SetBatching(bool on) {
    State().batching = on;
}

bool CanvasRenderer::batching() {
    return State().batching;
}

// Refers to the live counters, which the next RenderAll or Render resets; copy them to compare two
// passes.
const CanvasRenderer::Stats& CanvasRenderer::lastStats() {
    return State().stats;
}

}  // namespace Engine
