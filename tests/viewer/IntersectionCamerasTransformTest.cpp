/*
 * Checks how a rig object is re-parented and the volume turned as the loader's events arrive. The
 * fixture puts the volume under a world object, links the rig to it and sets a patient position
 * that calls for a turn. The tests then raise the static events by hand and read parents,
 * rotations and scales: a good load hangs the rig under the turned volume, a failed one moves it
 * beside the levelled volume, and a new path levels the volume but keeps the rig under it.
 */
#include <gtest/gtest.h>

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/math/Quaternion.h"
#include "tests/support/SceneFixture.h"
#include "viewer/data/OrientationUtils.h"
#include "viewer/scene/IntersectionCamerasTransform.h"
#include "viewer/scene/ViewerScene.h"
#include "viewer/volume/VolumeComponent.h"
#include "viewer/volume/VolumeFileLoader.h"

namespace Tavrisk {
namespace {

using namespace Engine;

class IntersectionCamerasTransformTest : public Engine::Testing::SceneFixture {
protected:
    void SetUp() override {
        SceneFixture::SetUp();
        world_ = scene().CreateObject("world");
        volume_ = ViewerScene::BuildVolume(scene(), "volume");
        volume_->transform().SetParent(&world_->transform(), false);
        // Uneven on purpose of the scale checks: a rig that kept its world scale under this parent
        // would read 1/2, 1/3, 1/4 locally.
        volume_->transform().SetLocalScale({2, 3, 4});
        rig_ = scene().CreateObject("rig");
        rig_->AddComponent<IntersectionCamerasTransform>()->vc = volume_;
        Step();
        // A scan whose orientation turns the volume.
        DICOM::info.patientPosition = DICOM::PatientPosition::FFS;
        turn_ = Quaternion::Euler(OrientationUtils::CalculateScanObjectTransformation());
        // With a turn close to identity, the checks for a turned and a levelled volume could not
        // be told apart.
        ASSERT_GT(Quaternion::Angle(turn_, Quaternion::identity), 1.0f);
    }

    Transform* RigParent() const { return rig_->transform().parent().Get(); }

    Handle<SceneObject> world_, rig_;
    Handle<VolumeComponent> volume_;
    Quaternion turn_;
};

TEST_F(IntersectionCamerasTransformTest, ALoadTurnsTheVolumeAndPutsTheRigUnderItInItsWorldPose) {
    VolumeFileLoader::LoadingComplete().Invoke(true);
    EXPECT_EQ(RigParent(), &volume_->transform());
    EXPECT_LT(Quaternion::Angle(volume_->transform().rotation(), turn_), 0.01f);
    // This is the world rotation: under the turned parent, the rig's local rotation has to cancel
    // the turn.
    EXPECT_LT(Quaternion::Angle(rig_->transform().rotation(), Quaternion::identity), 0.01f);  // kept
    EXPECT_EQ(rig_->transform().localScale(), Vector3(1, 1, 1));
    // Later moves of the volume carry the rig.
    world_->transform().SetPosition({5, 0, 0});
    // The move passes from the world object through the volume to the rig, which is two levels
    // below it.
    EXPECT_NEAR(rig_->transform().position().x, 5.0f, 1e-5f);
}

TEST_F(IntersectionCamerasTransformTest, AFailedLoadLeavesTheRigBesideALevelledVolume) {
    // The good load comes first, so the failed one has both a turn and a parent to undo.
    VolumeFileLoader::LoadingComplete().Invoke(true);
    VolumeFileLoader::LoadingComplete().Invoke(false);
    EXPECT_EQ(RigParent(), &world_->transform());
    EXPECT_LT(Quaternion::Angle(volume_->transform().rotation(), Quaternion::identity), 0.01f);
    EXPECT_EQ(rig_->transform().localScale(), Vector3(1, 1, 1));
}

TEST_F(IntersectionCamerasTransformTest, ANewScanPathLevelsTheVolumeWithTheRigUnderIt) {
    VolumeFileLoader::LoadingComplete().Invoke(true);
    VolumeFileLoader::dataPathChanged().Invoke("next.vxl");
    EXPECT_EQ(RigParent(), &volume_->transform());
    EXPECT_LT(Quaternion::Angle(volume_->transform().rotation(), Quaternion::identity), 0.01f);
    // A destroyed rig is not called by the events it stays subscribed to.
    scene().Destroy(rig_);
    Step();
    // Passes if the call returns without touching the destroyed rig.
    VolumeFileLoader::LoadingComplete().Invoke(true);
}

}  // namespace
}  // namespace Tavrisk
