/*
 * Checks the crop box tool in two stages: first its geometry and events, then its effect on a
 * rendered picture. The bounds run from 0 to 1 while the box mesh and its handles use coordinates
 * from -0.5 to 0.5, so an expected position along x is the bound minus 0.5. The fixture hangs the
 * box under a volume, and its tests set bounds, then read back the mesh vertices, the handle
 * positions and the values passed to listeners. The last test renders a sphere before and after a
 * cut and compares pixels on both sides of the centre.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/SceneObject.h"
#include "engine/graphics/Camera.h"
#include "engine/graphics/Mesh.h"
#include "engine/graphics/MeshFilter.h"
#include "engine/graphics/MeshRenderer.h"
#include "engine/graphics/RenderTexture.h"
#include "engine/graphics/Texture2D.h"
#include "tests/engine/RenderTestSupport.h"
#include "tests/support/SceneFixture.h"
#include "tests/viewer/VolumeTestScenes.h"
#include "viewer/render/VolumeRenderer.h"
#include "viewer/render/VolumeShaders.h"
#include "viewer/scene/ViewerScene.h"
#include "viewer/tools/VertHandler.h"
#include "viewer/volume/VolumeComponent.h"

namespace Tavrisk {
namespace {

using namespace Engine;

class VertHandlerTest : public Engine::Testing::SceneFixture {
protected:
    // The mesh filter is in place and data is set before Step, because the handles and names the
    // tests read are made when the component starts.
    void SetUp() override {
        SceneFixture::SetUp();
        volume_ = ViewerScene::BuildVolume(scene(), "volume");
        Handle<SceneObject> box = scene().CreateObject("CropBox", volume_->sceneObject().GetHandle());
        box->AddComponent<MeshFilter>(VertHandler::BoxMesh());
        crop_ = box->AddComponent<VertHandler>();
        crop_->data = volume_->sceneObject().GetHandle();
        Step();
    }

    // Reads the mesh the box holds now, so a test sees vertices the handler has moved, not a new
    // unit box.
    std::vector<Vector3> Vertices() const {
        return crop_->sceneObject().GetComponent<MeshFilter>()->mesh()->vertices();
    }
    Vector3 HandleAt(VertHandler::Face face) const {
        return crop_->handle(face)->transform().localPosition();
    }

    Handle<VolumeComponent> volume_;
    Handle<VertHandler> crop_;
};

// Six faces with four vertices each give 24, and two triangles per face give 36 indices. Corners
// are repeated per face, which is why vertices 1 and 16 sit at the same point.
TEST(VertHandlerBoxTest, TheBoxHasItsSidesWhereTheHandlesExpectThemAndFacesOutwards) {
    auto mesh = VertHandler::BoxMesh();
    const auto& v = mesh->vertices();
    ASSERT_EQ(v.size(), 24u);
    // A few vertices by their sides: 4 is low z, high y, high x; 1 high z, low y, low x.
    EXPECT_EQ(v[4], Vector3(0.5f, 0.5f, -0.5f));
    EXPECT_EQ(v[1], Vector3(-0.5f, -0.5f, 0.5f));
    EXPECT_EQ(v[16], Vector3(-0.5f, -0.5f, 0.5f));
    const auto& t = mesh->triangles();
    ASSERT_EQ(t.size(), 36u);
    // The box is centred on the origin, so a triangle's centre also serves as its outward
    // direction, and a positive dot product means the winding is right.
    for (std::size_t i = 0; i < t.size(); i += 3) {
        const Vector3 a = v[t[i]], b = v[t[i + 1]], c = v[t[i + 2]];
        const Vector3 centre = (a + b + c) / 3.0f;
        // Wound as the engine's cube: the normal (b - a) x (c - a) points away from the centre.
        EXPECT_GT(Vector3::Dot(Vector3::Cross(b - a, c - a), centre), 0.0f) << i;
        // Each triangle lies in one face.
        const bool flat =
            (a.x == b.x && b.x == c.x) || (a.y == b.y && b.y == c.y) || (a.z == b.z && b.z == c.z);
        EXPECT_TRUE(flat) << i;
    }
}

TEST_F(VertHandlerTest, StartNamesTheVerticesBySideAndSpansTheWholeVolume) {
    ASSERT_EQ(crop_->handles().size(), 24u);
    // Vertex names and Face values use different axes: FRT in a vertex name means low z and RGT
    // high x, while the Front handle sits at high x and the Right handle at low z.
    EXPECT_EQ(crop_->handles()[4]->name(), "4_RGT_UPF_FRT");
    EXPECT_EQ(crop_->handles()[1]->name(), "1_LFT_DWN_BCK");
    EXPECT_EQ(crop_->handles()[4]->tag(), VertHandler::TAG_HANDLE);
    EXPECT_EQ(crop_->handle(VertHandler::Front)->name(), "forwardHandle");
    EXPECT_EQ(HandleAt(VertHandler::Front), Vector3(0.5f, 0, 0));
    EXPECT_EQ(HandleAt(VertHandler::Right), Vector3(0, 0, -0.5f));
    EXPECT_EQ(Vertices(), VertHandler::BoxMesh()->vertices());
    EXPECT_TRUE(volume_->invertCulling());
    EXPECT_FLOAT_EQ(crop_->XMax(), 1.0f);
}

// Setting the same value twice must raise the event twice; listeners cannot take an event as proof
// of a change.
TEST_F(VertHandlerTest, ABoundMovesItsFaceAndRaisesItsEventEveryTime) {
    std::vector<float> raised;
    crop_->xMaxChanged.AddListener([&](float v) { raised.push_back(v); });
    crop_->SetXMax(0.7f);
    crop_->SetXMax(0.7f);
    EXPECT_EQ(raised, (std::vector<float>{0.7f, 0.7f}));
    const auto v = Vertices();
    // These twelve are the whole high x side: four corners, each repeated for three faces. The
    // bound 0.7 puts them at 0.7 - 0.5 = 0.2.
    for (int i : {0, 2, 4, 6, 8, 10, 12, 13, 20, 21, 22, 23})
        EXPECT_NEAR(v[static_cast<std::size_t>(i)].x, 0.2f, 1e-6f) << i;
    for (int i : {1, 3, 5, 7})
        EXPECT_FLOAT_EQ(v[static_cast<std::size_t>(i)].x, -0.5f) << i;
    // The handle at the centre of its face; the up handle at the centre of the shortened top.
    EXPECT_NEAR(HandleAt(VertHandler::Front).x, 0.2f, 1e-6f);
    // The top now runs from -0.5 to 0.2 along x, so its centre is (-0.5 + 0.2) / 2 = -0.15.
    EXPECT_NEAR(HandleAt(VertHandler::Up).x, -0.15f, 1e-6f);
    EXPECT_NEAR(HandleAt(VertHandler::Up).y, 0.5f, 1e-6f);
}

TEST_F(VertHandlerTest, AFaceMovingTowardsItsOppositeStopsJustShortOfIt) {
    // The lower bound 0.5 puts the back face at 0. The upper bound 0.2 would put the front face at
    // -0.3, so it is held 0.001 above the back face.
    crop_->SetXMin(0.5f);
    crop_->SetXMax(0.2f);  // towards lower x, past the back face at 0
    EXPECT_NEAR(HandleAt(VertHandler::Front).x, 0.001f, 1e-6f);
    EXPECT_NEAR(Vertices()[0].x - Vertices()[1].x, 0.001f, 1e-6f);
    EXPECT_FLOAT_EQ(crop_->XMax(), 0.2f);  // the bound keeps what was asked

    // Without the reset the earlier lower bound would still limit the front face.
    crop_->ResetSlicer();
    crop_->SetXMax(0.3f);
    // This bound asks for 0.8 - 0.5 = 0.3. The face being moved gives way and the other stays, so
    // the back face ends at -0.2 - 0.001.
    crop_->SetXMin(0.8f);  // towards higher x, past the front face at -0.2
    EXPECT_NEAR(HandleAt(VertHandler::Back).x, -0.201f, 1e-6f);
    // The other axes likewise.
    crop_->ResetSlicer();
    crop_->SetYMin(0.9f);
    crop_->SetYMax(0.1f);
    EXPECT_NEAR(HandleAt(VertHandler::Up).y, HandleAt(VertHandler::Down).y + 0.001f, 1e-6f);
    crop_->ResetSlicer();
    crop_->SetZMax(0.1f);
    crop_->SetZMin(0.9f);
    // Right is the low z side, so here the gap is subtracted.
    EXPECT_NEAR(HandleAt(VertHandler::Right).z, HandleAt(VertHandler::Left).z - 0.001f, 1e-6f);
}

TEST_F(VertHandlerTest, ResetRaisesTheSixEventsInOrderAndRestoresTheBox) {
    // Both bounds change before the listeners are added, so only the events of the reset are
    // recorded.
    crop_->SetXMin(0.3f);
    crop_->SetZMax(0.6f);
    std::vector<std::pair<std::string, float>> raised;
    const auto listen = [&](FloatEvent& event, const char* name) {
        // The name is captured by value because the parameter is gone once listen returns; the
        // list is shared by reference so that one sequence shows the order across all six events.
        event.AddListener([&raised, name](float v) { raised.emplace_back(name, v); });
    };
    listen(crop_->xMinChanged, "xMin");
    listen(crop_->xMaxChanged, "xMax");
    listen(crop_->yMinChanged, "yMin");
    listen(crop_->yMaxChanged, "yMax");
    listen(crop_->zMinChanged, "zMin");
    listen(crop_->zMaxChanged, "zMax");
    crop_->ResetSlicer();
    const std::vector<std::pair<std::string, float>> expected{{"xMin", 0}, {"xMax", 1}, {"yMin", 0},
                                                              {"yMax", 1}, {"zMin", 0}, {"zMax", 1}};
    EXPECT_EQ(raised, expected);
    EXPECT_EQ(Vertices(), VertHandler::BoxMesh()->vertices());
}

// ---- What the 3D view shows ----

class VertHandlerPictureTest : public Engine::Testing::SceneFixture {};

TEST_F(VertHandlerPictureTest, AnUpperXBoundAtHalfRemovesHalfOfTheSphere) {
    TAVRISK_REQUIRE_GL();
    VolumeShaders::Register();
    ViewerScene::Options options;
    options.withLoader = false;
    options.sliceViews = {};
    options.targetWidth = options.targetHeight = 96;
    ViewerScene viewer = ViewerScene::Build(scene(), options);
    viewer.viewObject->transform().SetPosition({0, 0, -1.4f});
    Handle<SceneObject> box = scene().CreateObject("CropBox", viewer.volumeObject);
    box->AddComponent<MeshFilter>(VertHandler::BoxMesh());
    box->AddComponent<MeshRenderer>(VertHandler::CullingMaterial());
    Handle<VertHandler> crop = box->AddComponent<VertHandler>();
    crop->data = viewer.volumeObject;
    Step();
    viewer.volume->SetDataChannelWeight(Color(1, 0, 0, 0));
    viewer.volume->SetData(Tavrisk::Testing::SphereVolume());
    ASSERT_TRUE(viewer.volume->activate());

    // Steps the scene before reading the target, so that the last change to the bounds is in the
    // picture. The PNG is written only when the environment variable names a folder.
    const auto frame = [&](const char* name) {
        Step();
        if (const char* folder = std::getenv("TAVRISK_TEST_PICTURES"))
            viewer.viewTarget->WritePNG(std::filesystem::path(folder) / name);
        return viewer.viewTarget->ReadPixels();
    };
    // The channel weight is pure red, so sphere pixels are recognised by red as well as alpha.
    const auto opaque = [](const Color& c) { return c.a > 0.9f && c.r > 0.5f; };
    auto whole = frame("crop-whole.png");
    // The target is 96 pixels wide, so 48 is the middle and the samples lie 8 pixels to either
    // side. Both must show the sphere first, or the later missing half would prove nothing.
    EXPECT_TRUE(opaque(whole->GetPixel(48 - 8, 48)));
    EXPECT_TRUE(opaque(whole->GetPixel(48 + 8, 48)));

    // The bound 0.5 puts the cut at 0.5 - 0.5 = 0, through the centre of the volume.
    crop->SetXMax(0.5f);
    auto half = frame("crop-xmax-half.png");
    // The volume is not turned here: its +x is the view's right, which is cut away.
    EXPECT_TRUE(opaque(half->GetPixel(48 - 8, 48)));
    EXPECT_FALSE(opaque(half->GetPixel(48 + 8, 48)));
    EXPECT_COLOR_NEAR(half->GetPixel(48 + 8, 48), whole->GetPixel(90, 90));  // the background
    EXPECT_TRUE(opaque(half->GetPixel(48 - 8, 48 + 8)));
}

}  // namespace
}  // namespace Tavrisk
