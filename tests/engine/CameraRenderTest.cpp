/*
 * Renders small scenes through cameras into offscreen targets and compares single pixels with
 * expected colours, covering projection, culling, depth, layers, replacement shaders, callbacks
 * and image steps. Most tests disable the camera, step a frame and then call Render themselves, so
 * the picture under test comes from that call alone. Expected pixel positions follow from the
 * camera's distance and view angle. Further tests check copied settings, view matrices, layer
 * names and screen points without reading any picture. Inverted culling and layer names are global
 * state, so the tests that change them put them back.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/Layers.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/StaticState.h"
#include "engine/graphics/Camera.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/ImageCodec.h"
#include "engine/graphics/Mesh.h"
#include "engine/graphics/MeshFilter.h"
#include "engine/graphics/MeshRenderer.h"
#include "engine/graphics/RenderTexture.h"
#include "tests/engine/RenderTestSupport.h"
#include "tests/support/SceneFixture.h"
#include "tests/support/TempFolder.h"

namespace Engine {
namespace {

using Testing::UnlitMaterial;
using Testing::UnlitShader;

class CameraRenderTest : public Testing::SceneFixture {
protected:
    void SetUp() override {
        SceneFixture::SetUp();
        TAVRISK_REQUIRE_GL();
        unlit_ = UnlitShader("Test/Unlit");
    }

    // The camera keeps its initial rotation and so looks along +z. Blue is the default background
    // because the objects drawn here are red or green, which makes an undrawn pixel easy to tell.
    // A null target sends the picture to the screen target.
    Handle<Camera> MakeCamera(const Vector3& position, std::shared_ptr<RenderTexture> target,
                              const Color& background = Color::blue) {
        auto object = scene().CreateObject("camera");
        object->transform().SetPosition(position);
        Handle<Camera> camera = object->AddComponent<Camera>();
        camera->SetTargetTexture(std::move(target));
        camera->SetBackgroundColor(background);
        return camera;
    }

    // The material may be null when a test assigns one before it renders, as the face culling test
    // does.
    Handle<SceneObject> MakeObject(const std::string& name, const Vector3& position,
                                   std::shared_ptr<Material> material,
                                   std::shared_ptr<Mesh> mesh = Mesh::Cube()) {
        auto object = scene().CreateObject(name);
        object->transform().SetPosition(position);
        object->AddComponent<MeshFilter>(std::move(mesh));
        object->AddComponent<MeshRenderer>(std::move(material));
        return object;
    }

    // Each call reads back the whole target, so tests that check several pixels of one picture
    // keep the result of ReadPixels instead.
    static Color At(RenderTexture& target, int x, int y) { return target.ReadPixels()->GetPixel(x, y); }

    // The mean position (x right, row down from the top) of the PNG pixels that are mostly red.
    static Vector2 RedCentreInPng(RenderTexture& target) {
        std::vector<std::uint8_t> bytes;
        {
            // The folder lives only for this block, so the bytes are copied out of the file before
            // it goes and decoding works from memory.
            const Tavrisk::Testing::TempFolder folder;
            const auto path = folder / "view.png";
            EXPECT_TRUE(target.WritePNG(path));
            std::ifstream file(path, std::ios::binary);
            bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
        }
        auto image = ImageCodec::Decode(bytes);
        // A picture that cannot be decoded gives (-1, -1), which is outside the image and so fails
        // the position checks of the callers.
        if (!image)
            return {-1, -1};
        Vector2 sum;
        int count = 0;
        for (int row = 0; row < image->height; ++row) {
            for (int x = 0; x < image->width; ++x) {
                // Pixels are 4 bytes each with the top row first. Widening the row before the
                // multiplication keeps the index out of int arithmetic.
                const std::uint8_t* p =
                    &image->pixels[(static_cast<std::size_t>(row) * image->width + x) * 4];
                if (p[0] > 200 && p[1] < 50 && p[2] < 50) {
                    sum += Vector2(static_cast<float>(x), static_cast<float>(row));
                    ++count;
                }
            }
        }
        // Without a red pixel the sum is not divided by zero; the result is the same (-1, -1) as
        // for an unreadable picture.
        return count ? sum / static_cast<float>(count) : Vector2(-1, -1);
    }

    std::shared_ptr<Shader> unlit_;
};

TEST_F(CameraRenderTest, TheFrameRendersACubeWithItsColourAtTheCentreAndTheClearColourInTheCorners) {
    auto target = std::make_shared<RenderTexture>(128, 128, 24);
    MakeCamera({0, 0, -3}, target);
    MakeObject("cube", Vector3::zero, UnlitMaterial(unlit_, Color::green));
    Step();  // the render phase draws every enabled camera
    auto pixels = target->ReadPixels();
    // The cube's front face is 2.5 units away, where the half height of the view is 2.5 x tan(30
    // degrees) = 1.44. Half a unit is then about 22 pixels, so the cube covers roughly 42 to 86
    // and the corners stay clear.
    EXPECT_COLOR_NEAR(pixels->GetPixel(64, 64), Color::green);
    for (auto [x, y] : {std::pair{1, 1}, {126, 1}, {1, 126}, {126, 126}})
        EXPECT_COLOR_NEAR(pixels->GetPixel(x, y), Color::blue);
}

TEST_F(CameraRenderTest, AnObjectAtWorldPlusXPlusYSeenAlongPlusZIsAtTheUpperRightOfThePng) {
    auto target = std::make_shared<RenderTexture>(128, 128, 24);
    Handle<Camera> camera = MakeCamera(Vector3::zero, target, Color::black);
    // A disabled camera takes no part in the frame, so Step leaves the target alone and each
    // picture comes from an explicit Render.
    camera->SetEnabled(false);
    MakeObject("marker", {2, 2, 10}, UnlitMaterial(unlit_, Color::red));
    Step();
    camera->Render();
    const Vector2 centre = RedCentreInPng(*target);
    // tan(30 degrees) x 10 = 5.77 world units to the edge: 2 units is 35 % of the way, 22 pixels.
    EXPECT_NEAR(centre.x, 64 + 22, 3);
    EXPECT_NEAR(centre.y, 64 - 22, 3);  // rows counted down from the top

    // A mirrored projection (P x diag(-1, 1, 1, 1)) puts it on the left, at the same height.
    camera->SetProjectionMatrix(camera->projectionMatrix() * Matrix4x4::Scale({-1, 1, 1}));
    Graphics::SetInvertCulling(true);  // mirroring reverses the winding of faces
    camera->Render();
    // The switch is global, so it is put back before the next unmirrored render.
    Graphics::SetInvertCulling(false);
    const Vector2 mirrored = RedCentreInPng(*target);
    EXPECT_NEAR(mirrored.x, 64 - 22, 3);
    EXPECT_NEAR(mirrored.y, 64 - 22, 3);

    // The custom matrix stays in force until this call; afterwards the marker is on the right
    // again, with no change to the object.
    camera->ResetProjectionMatrix();
    camera->Render();
    EXPECT_NEAR(RedCentreInPng(*target).x, 64 + 22, 3);
}

TEST_F(CameraRenderTest, EachProgramCullsItsOwnFacesAndTheGlobalSwitchSwapsThem) {
    struct Case {
        CullMode cull;
        bool invert;
        bool visible;
    };
    // The cases come in pairs: inverting exchanges the results of Back and Front and makes no
    // difference to Off.
    const Case cases[] = {{CullMode::Back, false, true},   {CullMode::Back, true, false},
                          {CullMode::Front, false, false}, {CullMode::Front, true, true},
                          {CullMode::Off, false, true},    {CullMode::Off, true, true}};
    auto target = std::make_shared<RenderTexture>(64, 64, 24);
    Handle<Camera> camera = MakeCamera({0, 0, -5}, target);
    camera->SetEnabled(false);
    // A quad facing the camera; its front face winds clockwise on screen.
    Handle<SceneObject> quad = MakeObject("quad", Vector3::zero, nullptr, Mesh::FullScreenQuad());
    Step();
    for (const Case& c : cases) {
        RenderState state;
        state.cull = c.cull;
        // The cull mode is part of the shader's state, so each mode gets its own shader, with the
        // mode's number in the name to keep them apart.
        auto shader = UnlitShader("Test/Cull" + std::to_string(static_cast<int>(c.cull)), {}, state);
        quad->GetComponent<MeshRenderer>()->SetMaterial(UnlitMaterial(shader, Color::red));
        Graphics::SetInvertCulling(c.invert);
        camera->Render();
        // Switched back before the check, so the global setting does not leak into the next case
        // or the next test.
        Graphics::SetInvertCulling(false);
        EXPECT_COLOR_NEAR(At(*target, 32, 32), c.visible ? Color::red : Color::blue)
            << "cull " << static_cast<int>(c.cull) << " invert " << c.invert;
    }
}

TEST_F(CameraRenderTest, NearerObjectsHideFartherOnesAndOrthographicSizeIsHalfTheViewHeight) {
    auto target = std::make_shared<RenderTexture>(128, 128, 24);
    Handle<Camera> camera = MakeCamera({0, 0, -5}, target);
    camera->SetEnabled(false);
    // The nearer cube is created first: if objects were drawn in that order without a depth test,
    // the red one would cover it.
    MakeObject("near", {0, 0, 0}, UnlitMaterial(unlit_, Color::green));
    MakeObject("far", {0, 0, 2}, UnlitMaterial(unlit_, Color::red))->transform().SetLocalScale({3, 3, 1});
    Step();
    camera->SetOrthographic(true);
    camera->SetOrthographicSize(
        2);  // 4 units of height: the unit cube spans rows 48..80, the far one 16..112
    camera->Render();
    auto pixels = target->ReadPixels();
    // At 32 pixels per unit the rows check each edge from both sides: 78 is inside the near cube's
    // limit of 80 and 83 is past it, 110 is inside the far cube's limit of 112 and 115 is past it.
    EXPECT_COLOR_NEAR(pixels->GetPixel(64, 64), Color::green);
    EXPECT_COLOR_NEAR(pixels->GetPixel(64, 78), Color::green);
    EXPECT_COLOR_NEAR(pixels->GetPixel(64, 83), Color::red);
    EXPECT_COLOR_NEAR(pixels->GetPixel(64, 110), Color::red);
    EXPECT_COLOR_NEAR(pixels->GetPixel(64, 115), Color::blue);
}

TEST_F(CameraRenderTest, TheCullingMaskSelectsLayers) {
    const int tessaril = Layers::NameToLayer("Tessaril");
    ASSERT_EQ(tessaril, 8);
    auto target = std::make_shared<RenderTexture>(64, 64, 24);
    Handle<Camera> camera = MakeCamera({0, 0, -3}, target);
    camera->SetEnabled(false);
    Handle<SceneObject> cube = MakeObject("cube", Vector3::zero, UnlitMaterial(unlit_, Color::green));
    cube->SetLayer(tessaril);
    Step();
    // This mask has only bit 0 set, so the cube on layer 8 is skipped and the background shows.
    camera->SetCullingMask(Layers::GetMask({"Default"}));
    camera->Render();
    EXPECT_COLOR_NEAR(At(*target, 32, 32), Color::blue);
    // The mask holds one bit per layer, so layer 8 is selected by 1 << 8 = 256.
    camera->SetCullingMask(1 << tessaril);
    camera->Render();
    EXPECT_COLOR_NEAR(At(*target, 32, 32), Color::green);
    // A disabled renderer is not drawn.
    cube->GetComponent<MeshRenderer>()->SetEnabled(false);
    camera->Render();
    EXPECT_COLOR_NEAR(At(*target, 32, 32), Color::blue);
}

TEST_F(CameraRenderTest, AReplacementDrawsOnlyObjectsWithTheTagWithThePartOfTheSameValue) {
    auto target = std::make_shared<RenderTexture>(128, 64, 24);
    Handle<Camera> camera = MakeCamera({0, 0, -4}, target);
    camera->SetEnabled(false);
    // The two objects carry different tag names as well as values, so each replacement below can
    // match at most one of them.
    auto culled = UnlitShader("Test/CullingGeometry", {{"VolumeTag", "Culling"}});
    auto opaque = UnlitShader("Test/Opaque", {{"RenderType", "Opaque"}});
    MakeObject("tagged", {-1.5f, 0, 0}, UnlitMaterial(culled, Color::red));
    MakeObject("opaque", {1.5f, 0, 0}, UnlitMaterial(opaque, Color::green));
    Step();
    // The cubes cover columns 32..48 and 80..96.

    const auto constant = [](const char* rgba) {
        // Builds a fragment shader that outputs the given expression. It declares _Color in each
        // case, so the expression can also read the object's material colour.
        return std::string(
                   "#version 300 es\nprecision highp float;\nuniform vec4 _Color;\nout vec4 c;\n"
                   "void main() { c = ") +
               rgba + "; }\n";
    };
    // Its first part offers another value, its second the tagged object's: that one must be used, with the
    // object's own material properties (red becomes blue through the swizzle).
    auto replacement =
        Shader::Register(ShaderSource{.name = "Test/CullDepth",
                                      .vertex = Testing::kUnlitVertex,
                                      .fragment = constant("vec4(1.0, 1.0, 0.0, 1.0)"),
                                      .tags = {{"VolumeTag", "Other"}},
                                      .extraParts = {ShaderPart{.vertex = Testing::kUnlitVertex,
                                                                .fragment = constant("_Color.bgra"),
                                                                .tags = {{"VolumeTag", "Culling"}}}}});
    // Black differs from the yellow of the wrong part and the blue of the right one, so each
    // outcome shows its own colour.
    camera->SetBackgroundColor(Color::black);
    camera->RenderWithShader(replacement, "VolumeTag");
    auto pixels = target->ReadPixels();
    // Red is (1, 0, 0, 1), and .bgra turns it into (0, 0, 1, 1). The other cube has no VolumeTag
    // and is not drawn, which leaves the background at column 88.
    EXPECT_COLOR_NEAR(pixels->GetPixel(40, 32), Color::blue);
    EXPECT_COLOR_NEAR(pixels->GetPixel(88, 32), Color::black);

    auto depth = Shader::Register(ShaderSource{.name = "Test/OpaqueDepth",
                                               .vertex = Testing::kUnlitVertex,
                                               .fragment = constant("vec4(1.0)"),
                                               .tags = {{"RenderType", "Opaque"}}});
    // With the other tag the roles swap: the right cube matches the value Opaque and turns white,
    // while the left one has no RenderType and is left out.
    camera->RenderWithShader(depth, "RenderType");
    pixels = target->ReadPixels();
    EXPECT_COLOR_NEAR(pixels->GetPixel(40, 32), Color::black);
    EXPECT_COLOR_NEAR(pixels->GetPixel(88, 32), Color::white);

    // An empty tag draws everything with the first part.
    camera->RenderWithShader(depth, "");
    pixels = target->ReadPixels();
    EXPECT_COLOR_NEAR(pixels->GetPixel(40, 32), Color::white);
    EXPECT_COLOR_NEAR(pixels->GetPixel(88, 32), Color::white);

    // A plain render afterwards uses the objects' own shaders again.
    camera->Render();
    // Red here shows that the replacement applied only to its own call and did not change the
    // object's material.
    EXPECT_COLOR_NEAR(At(*target, 40, 32), Color::red);
}

TEST_F(CameraRenderTest, APartDeclaredToWriteNothingIsLeftOutButAReplacementStillDrawsItsObject) {
    auto target = std::make_shared<RenderTexture>(128, 64, 24);
    Handle<Camera> camera = MakeCamera({0, 0, -4}, target, Color::black);
    camera->SetEnabled(false);
    // The declaration is what counts: this program would write red, and no draw may run it.
    RenderState nothing;
    // Only this flag marks the part as writing nothing; the fragment shader itself stays an
    // ordinary one that outputs a colour.
    nothing.writesNothing = true;
    auto silent = UnlitShader("Test/Silent", {{"VolumeTag", "Culling"}}, nothing);
    MakeObject("silent", {-1.5f, 0, 0}, UnlitMaterial(silent, Color::red));
    MakeObject("shown", {1.5f, 0, 0}, UnlitMaterial(unlit_, Color::green));
    Step();
    camera->Render();
    EXPECT_COLOR_NEAR(At(*target, 40, 32), Color::black);
    EXPECT_COLOR_NEAR(At(*target, 88, 32), Color::green);
    // The question is about the given shader: its only part is declared to write nothing, so the
    // answer is no even though the scene has objects to draw.
    EXPECT_FALSE(camera->DrawsAnythingWith(silent, ""));

    // A culling pass draws the object with its own part, which writes.
    auto culling = UnlitShader("Test/Culling", {{"VolumeTag", "Culling"}});
    // The silent object matches by its tag value, and the part that would draw it belongs to the
    // replacement, so the flag on its own shader does not matter.
    ASSERT_TRUE(camera->DrawsAnythingWith(culling, "VolumeTag"));
    camera->RenderWithShader(culling, "VolumeTag");
    // The colour comes from the silent object's own material. The other object has no VolumeTag
    // and leaves black.
    EXPECT_COLOR_NEAR(At(*target, 40, 32), Color::red);
    EXPECT_COLOR_NEAR(At(*target, 88, 32), Color::black);
}

// Records the callbacks and, in its image step, writes the inverted picture.
class Recorder : public Component, public CameraCallbacks {
public:
    Recorder(std::vector<std::string>* events, std::string name, std::shared_ptr<Material> effect)
        : events_(events), name_(std::move(name)), effect_(std::move(effect)) {}
    void OnPreCull() override { events_->push_back(name_ + " PreCull"); }
    void OnPreRender() override { events_->push_back(name_ + " PreRender"); }
    void OnPostRender() override { events_->push_back(name_ + " PostRender"); }
    // Without an effect the component still gets the other callbacks but takes no part in the
    // image steps.
    bool HasImageStep() const override { return effect_ != nullptr; }
    void OnRenderImage(const std::shared_ptr<RenderTexture>& source,
                       const std::shared_ptr<RenderTexture>& destination) override {
        events_->push_back(name_ + " RenderImage");
        // Read before the blit, so the recorded colour is that of the camera's picture and not of
        // the inverted result.
        sourceCentre = source->ReadPixels()->GetPixel(source->width() / 2, source->height() / 2);
        sourceSize = {static_cast<float>(source->width()), static_cast<float>(source->height())};
        Graphics::Blit(source, destination, effect_);
    }
    Color sourceCentre;
    Vector2 sourceSize;

private:
    // Not owned: the test's list must still exist whenever a callback runs. Sharing one list is
    // what makes the order across several recorders visible.
    std::vector<std::string>* events_;
    std::string name_;
    std::shared_ptr<Material> effect_;
};

TEST_F(CameraRenderTest, CallbacksRunInOrderAndTheImageStepWritesTheTarget) {
    // A full-screen pass should cover the viewport whatever was drawn there, so it ignores winding
    // and stored depth and leaves the depth buffer unchanged.
    RenderState state;
    state.cull = CullMode::Off;
    state.depthTest = CompareFunction::Always;
    state.depthWrite = false;
    // The vertex shader uses the mesh positions directly as clip coordinates, so no camera matrix
    // affects the blit.
    auto invert = std::make_shared<Material>(Shader::Register(ShaderSource{.name = "Test/Invert",
                                                                           .vertex = R"(#version 300 es
in vec3 _Vertex;
in vec2 _UV;
out vec2 uv;
void main() { uv = _UV; gl_Position = vec4(_Vertex, 1.0); }
)",
                                                                           .fragment = R"(#version 300 es
precision highp float;
uniform sampler2D _MainTex;
in vec2 uv;
out vec4 c;
void main() { c = vec4(1.0 - texture(_MainTex, uv).rgb, 1.0); }
)",
                                                                           .state = state}));
    auto target = std::make_shared<RenderTexture>(128, 128, 24);
    Handle<Camera> camera = MakeCamera({0, 0, -3}, target);
    camera->SetEnabled(false);
    std::vector<std::string> events;
    // Three variants on one camera: a step with an effect, one with callbacks only, and a disabled
    // one that must not appear in the events.
    Handle<Recorder> first = camera->sceneObject().AddComponent<Recorder>(&events, "a", invert);
    Handle<Recorder> second = camera->sceneObject().AddComponent<Recorder>(&events, "b", nullptr);
    Handle<Recorder> off = camera->sceneObject().AddComponent<Recorder>(&events, "off", invert);
    off->SetEnabled(false);
    MakeObject("cube", Vector3::zero, UnlitMaterial(unlit_, Color::green));
    Step();
    EXPECT_TRUE(events.empty());  // a disabled camera does not render with the frame

    camera->Render();
    // Each phase runs for all enabled recorders, in the order they were added, before the next
    // phase begins. The image step comes after the last PostRender, and only "a" has one.
    EXPECT_EQ(events, (std::vector<std::string>{"a PreCull", "b PreCull", "a PreRender", "b PreRender",
                                                "a PostRender", "b PostRender", "a RenderImage"}));
    EXPECT_COLOR_NEAR(first->sourceCentre, Color::green);  // the image step reads the camera picture
    EXPECT_EQ(first->sourceSize, Vector2(128, 128));
    auto pixels = target->ReadPixels();
    // Inverting green (0, 1, 0) gives magenta (1, 0, 1), and the blue background in the corner
    // becomes yellow.
    EXPECT_COLOR_NEAR(pixels->GetPixel(64, 64), Color::magenta);
    EXPECT_COLOR_NEAR(pixels->GetPixel(2, 2), Color::yellow);

    // In a partial viewport the steps see the viewport's size and write only into it.
    camera->SetRect(Rect(0.5f, 0, 0.5f, 1));
    camera->SetBackgroundColor(Color::red);  // inverted: cyan
    camera->Render();
    // The right half of 128 columns is 64 wide, starting at column 64, so column 70 below is
    // inside the viewport and column 2 is outside.
    EXPECT_EQ(first->sourceSize, Vector2(64, 128));
    pixels = target->ReadPixels();
    EXPECT_COLOR_NEAR(pixels->GetPixel(70, 2), Color::cyan);
    EXPECT_COLOR_NEAR(pixels->GetPixel(2, 2), Color::yellow);  // the earlier picture, untouched
}

// An image step that fails part-way, after it has seen the pooled picture it reads.
class ThrowingStep : public Component, public CameraCallbacks {
public:
    bool HasImageStep() const override { return true; }
    void OnRenderImage(const std::shared_ptr<RenderTexture>& source,
                       const std::shared_ptr<RenderTexture>&) override {
        // Holding the target keeps its address from being reused, so the comparison at the end of
        // the test identifies this very object.
        seen = source;
        throw std::runtime_error("step failed");
    }
    std::shared_ptr<RenderTexture> seen;
};

TEST_F(CameraRenderTest, AnImageStepThatThrowsLeavesNoTemporaryTargetCheckedOut) {
    auto target = std::make_shared<RenderTexture>(32, 32, 24);
    Handle<Camera> camera = MakeCamera({0, 0, -3}, target);
    camera->SetEnabled(false);
    camera->SetRect(Rect(0, 0, 0.5f, 1));  // a partial viewport: the chain also takes a result target
    Handle<ThrowingStep> step = camera->sceneObject().AddComponent<ThrowingStep>();
    EXPECT_THROW(camera->Render(), std::runtime_error);
    // Makes sure the exception came from the step itself, after the camera had passed it a
    // picture, and not from something earlier.
    ASSERT_NE(step->seen, nullptr);
    // Both the picture and the result target went back: the pool hands them out again.
    auto a = RenderTexture::GetTemporary(16, 32, 24, target->format());
    // The size matches the viewport, half of 32 columns by 32 rows. Both targets are held at once
    // because either returned one may be handed out first; one request alone could miss the
    // picture the step saw.
    auto b = RenderTexture::GetTemporary(16, 32, 24, target->format());
    EXPECT_TRUE(a == step->seen || b == step->seen);
}

TEST_F(CameraRenderTest, TheScreenTargetTakesCamerasWithoutATargetAndTheViewportIsInItsPixels) {
    Graphics::SetScreenSize(64, 32);
    Handle<Camera> camera = MakeCamera({0, 0, -3}, nullptr, Color::white);
    camera->SetRect(Rect(0.5f, 0, 0.5f, 1));
    // The rectangle is given in fractions of the target: 0.5 of 64 columns starts the viewport at
    // 32, and 32 x 32 pixels give an aspect of 1.
    EXPECT_EQ(camera->pixelRect(), Rect(32, 0, 32, 32));
    EXPECT_EQ(camera->pixelWidth(), 32);
    EXPECT_FLOAT_EQ(camera->aspect(), 1.0f);
    // The camera is left enabled here, so the frame itself draws it into the screen target.
    Step();
    auto screen = Graphics::ScreenTarget();
    ASSERT_EQ(screen->width(), 64);
    auto pixels = screen->ReadPixels();
    EXPECT_COLOR_NEAR(pixels->GetPixel(48, 16), Color::white);
    EXPECT_COLOR_NEAR(pixels->GetPixel(16, 16), Color::clear);  // outside the viewport: untouched
}

TEST_F(CameraRenderTest, CopyFromTakesEverySettingIncludingPoseAndCustomMatrices) {
    auto target = std::make_shared<RenderTexture>(32, 32);
    Handle<Camera> source = MakeCamera({1, 2, 3}, target, Color::red);
    source->transform().SetRotation(Quaternion::Euler({10, 20, 30}));
    source->SetFieldOfView(45);
    source->SetNearClipPlane(0.5f);
    source->SetFarClipPlane(50);
    source->SetOrthographic(true);
    source->SetOrthographicSize(7);
    source->SetRect(Rect(0.1f, 0.2f, 0.3f, 0.4f));
    source->SetClearFlags(CameraClearFlags::Depth);
    source->SetCullingMask(1 << 8);
    source->SetDepth(3);
    // Perspective combined with a mirror is a matrix that the orthographic settings above would
    // not produce, so finding it in the copy shows that the custom matrix itself was taken over.
    const Matrix4x4 projection = Matrix4x4::Perspective(30, 2, 1, 10) * Matrix4x4::Scale({-1, 1, 1});
    source->SetProjectionMatrix(projection);

    // Starts with another position, background and target than the source, so the matches below
    // come from CopyFrom.
    Handle<Camera> copy = MakeCamera(Vector3::zero, nullptr);
    copy->CopyFrom(*source);
    EXPECT_EQ(copy->transform().position(), Vector3(1, 2, 3));
    EXPECT_EQ(copy->transform().rotation(), source->transform().rotation());
    EXPECT_EQ(copy->worldToCameraMatrix(), source->worldToCameraMatrix());
    EXPECT_EQ(copy->projectionMatrix(), projection);
    EXPECT_EQ(copy->fieldOfView(), 45);
    EXPECT_EQ(copy->nearClipPlane(), 0.5f);
    EXPECT_EQ(copy->farClipPlane(), 50);
    EXPECT_TRUE(copy->orthographic());
    EXPECT_EQ(copy->orthographicSize(), 7);
    EXPECT_EQ(copy->rect(), Rect(0.1f, 0.2f, 0.3f, 0.4f));
    EXPECT_EQ(copy->clearFlags(), CameraClearFlags::Depth);
    EXPECT_EQ(copy->backgroundColor(), Color::red);
    EXPECT_EQ(copy->cullingMask(), 1 << 8);
    EXPECT_EQ(copy->targetTexture(), target);
    EXPECT_EQ(copy->depth(), 3);

    // A custom world-to-camera matrix travels too, and the reset brings back the one of the pose.
    source->SetWorldToCameraMatrix(Matrix4x4::Translate({5, 0, 0}));
    copy->CopyFrom(*source);
    EXPECT_EQ(copy->worldToCameraMatrix(), Matrix4x4::Translate({5, 0, 0}));
    copy->ResetWorldToCameraMatrix();
    copy->ResetProjectionMatrix();
    // After the reset the view matrix follows the copied pose again. The camera stands at (1, 2,
    // 3), so that point maps to the origin.
    EXPECT_EQ(copy->worldToCameraMatrix().MultiplyPoint3x4({1, 2, 3}), Vector3::zero);
    EXPECT_NE(copy->projectionMatrix(), projection);
}

TEST_F(CameraRenderTest, TheWorldToCameraMatrixFlipsTheLeftHandedWorldIntoGlCameraSpace) {
    Handle<Camera> camera = MakeCamera({0, 0, -10}, nullptr);
    const Matrix4x4 view = camera->worldToCameraMatrix();
    // In front of the camera is -z in camera space; right and up keep their signs.
    EXPECT_EQ(view.MultiplyPoint3x4({0, 0, 0}), Vector3(0, 0, -10));
    EXPECT_EQ(view.MultiplyPoint3x4({1, 2, -10}), Vector3(1, 2, 0));
    camera->transform().SetRotation(Quaternion::Euler({0, 90, 0}));  // now looking along +x
    // Facing +x, the point (5, 0, -10) is 5 units straight ahead of the camera at (0, 0, -10),
    // hence z -5.
    EXPECT_EQ(camera->worldToCameraMatrix().MultiplyPoint3x4({5, 0, -10}), Vector3(0, 0, -5));
}

TEST(LayersTest, NamesAndMasks) {
    EXPECT_EQ(Layers::NameToLayer("Default"), 0);
    EXPECT_EQ(Layers::NameToLayer("Tessaril"), 8);
    EXPECT_EQ(Layers::NameToLayer("NoSuchLayer"), -1);
    EXPECT_EQ(Layers::NameToLayer(""), -1);
    EXPECT_EQ(Layers::LayerToName(8), "Tessaril");
    EXPECT_EQ(Layers::LayerToName(40), "");
    // An unknown name adds no bit, so the mask is 1 + 256 = 257.
    EXPECT_EQ(Layers::GetMask({"Default", "Tessaril", "NoSuchLayer"}), (1 << 0) | (1 << 8));
    Layers::SetLayerName(8, "");
    EXPECT_EQ(Layers::NameToLayer("Tessaril"), -1);
    // Layer names are global; the reset brings back the initial ones, so the emptied name does not
    // reach later tests.
    StaticState::ResetAll();
    EXPECT_EQ(Layers::NameToLayer("Tessaril"), 8);
}

}  // namespace
}  // namespace Engine

namespace Engine {
namespace {

// Screen points of a camera without drawing anything: what the UI's event camera relies on.
TEST(CameraScreenPointTest, WorldPointsAndRaysMeetOnTheScreen) {
    Scene scene;
    auto object = scene.CreateObject("camera");
    object->transform().SetPosition({0, 0, -10});
    Handle<Camera> camera = object->AddComponent<Camera>();
    // The target only supplies the screen size, 200 x 100, from which the pixel coordinates and
    // the aspect of 2 follow.
    camera->SetTargetTexture(std::make_shared<RenderTexture>(200, 100, 0));

    const Vector3 centre = camera->WorldToScreenPoint({0, 0, 0});
    EXPECT_NEAR(centre.x, 100, 1e-3);
    EXPECT_NEAR(centre.y, 50, 1e-3);
    // The third component is the distance ahead of the camera, from z -10 to 0, and not a depth
    // value between 0 and 1.
    EXPECT_NEAR(centre.z, 10, 1e-3);
    // World +x, +y lies to the upper right of the centre.
    const Vector3 upperRight = camera->WorldToScreenPoint({1, 1, 0});
    // Screen y grows upwards here, unlike the rows of a PNG. The point is 1 / 5.77 of the half
    // height away, about 8.7 pixels, which puts it near (108.7, 58.7).
    EXPECT_GT(upperRight.x, 100);
    EXPECT_GT(upperRight.y, 50);

    const EventCamera::Ray ray = camera->ScreenPointToRay(Vector2(upperRight.x, upperRight.y));
    // The ray through that screen point passes (1, 1, 0).
    const float t = (0.0f - ray.origin.z) / ray.direction.z;
    // The parameter t is where the ray's z reaches 0, the plane of the original point. Dividing by
    // direction.z makes this work for a direction of any length, as long as the ray is not
    // parallel to that plane.
    const Vector3 hit = ray.origin + ray.direction * t;
    EXPECT_NEAR(hit.x, 1, 1e-3);
    EXPECT_NEAR(hit.y, 1, 1e-3);
}

}  // namespace
}  // namespace Engine
