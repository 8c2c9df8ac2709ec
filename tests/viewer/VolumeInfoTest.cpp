/*
 * Checks the static per-view record of flip, rotation and plane offset that VolumeInfo keeps,
 * together with the notifications sent when it changes. Since that state is shared by the whole
 * process, the fixture resets it before and after each test and then listens to all three events,
 * collecting what arrives in vectors. Tests call the Update functions and compare three things:
 * the static fields, the recorded events and the GetCurrent getters. Rotation needs most care,
 * because a turn count sits behind the degrees and for the sagittal view the two do not start out
 * in step.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

#include "engine/async/Dispatcher.h"
#include "engine/core/StaticState.h"
#include "viewer/data/VolumeInfo.h"

namespace {

using Tavrisk::ScanView;
using Tavrisk::VolumeInfo;

// The views that own fields. FieldsOf is only meaningful for these three.
constexpr ScanView kSliceViews[] = {ScanView::Coronal, ScanView::Sagittal, ScanView::Transverse};
// Views that hold no state: the 3D view, and a value outside the enumeration.
constexpr ScanView kStatelessViews[] = {ScanView::Volume, static_cast<ScanView>(7)};

// Records every notification of the three lists.
class VolumeInfoTest : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::Dispatcher::BindMainThread();
        Restart();
    }
    // The listeners capture this fixture, so they have to be gone before it is destroyed; the
    // reset removes them.
    void TearDown() override { Engine::StaticState::ResetAll(); }

    // Back to a fresh process's state, recording again from nothing.
    void Restart() {
        // The reset comes first because it also drops listeners; run after the AddListener calls,
        // it would leave the vectors empty for good.
        Engine::StaticState::ResetAll();
        flips.clear();
        rotations.clear();
        offsets.clear();
        VolumeInfo::onFlipChange().AddListener([this](ScanView v, bool f) { flips.emplace_back(v, f); });
        VolumeInfo::onRotationChange().AddListener(
            [this](ScanView v, float r) { rotations.emplace_back(v, r); });
        VolumeInfo::onPlaneOffsetChange().AddListener(
            [this](ScanView v, float o) { offsets.emplace_back(v, o); });
    }

    std::vector<std::pair<ScanView, bool>> flips;
    std::vector<std::pair<ScanView, float>> rotations;
    std::vector<std::pair<ScanView, float>> offsets;
};

// A copy of one view's fields at the time of the call; it does not follow later updates, so call
// FieldsOf again after each change.
struct Fields {
    bool flip;
    float rotation;
    float offset;
};
Fields FieldsOf(ScanView view) {
    switch (view) {
        case ScanView::Coronal:
            return {VolumeInfo::CorFlip, VolumeInfo::CorRotation, VolumeInfo::CorPlaneOffset};
        case ScanView::Sagittal:
            return {VolumeInfo::SagFlip, VolumeInfo::SagRotation, VolumeInfo::SagPlaneOffset};
        // Takes in every view other than coronal and sagittal, so a view without state would be
        // given the transverse fields.
        default:
            return {VolumeInfo::TranFlip, VolumeInfo::TranRotation, VolumeInfo::TranPlaneOffset};
    }
}

// Looks at degrees only. A changed turn count behind a rotation of 0 goes unnoticed here and shows
// up only through a later relative turn.
void ExpectUntouched(ScanView view) {
    const Fields f = FieldsOf(view);
    EXPECT_FALSE(f.flip);
    EXPECT_EQ(f.rotation, 0.0f);
    EXPECT_EQ(f.offset, 0.0f);
}

// All rotations read 0 degrees, yet one relative turn brings the sagittal view to (1 + 1) x 90 =
// 180 and the others to 90.
TEST_F(VolumeInfoTest, StartsLevelAndTheSagittalViewOneTurnAhead) {
    for (const ScanView view : kSliceViews)
        ExpectUntouched(view);
    EXPECT_EQ(VolumeInfo::CurrentView, ScanView::Volume);
    // The counts show through the first relative turn: the sagittal one started at 1.
    VolumeInfo::UpdateRotation(ScanView::Sagittal, 1, false);
    VolumeInfo::UpdateRotation(ScanView::Coronal, 1, false);
    VolumeInfo::UpdateRotation(ScanView::Transverse, 1, false);
    EXPECT_EQ(VolumeInfo::SagRotation, 180.0f);
    EXPECT_EQ(VolumeInfo::CorRotation, 90.0f);
    EXPECT_EQ(VolumeInfo::TranRotation, 90.0f);
}

// A relative turn adds to the stored count and keeps the remainder of a division by 4, which takes
// the sign of the sum as in C++: -5 gives -1, not 3. A total replaces the count as it is. Degrees
// are the count times 90.
TEST_F(VolumeInfoTest, RotationCountsTurnsModuloFourWithTheSignOfTheSum) {
    constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
    constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
    const struct {
        // Empty is not the same as 0: for the sagittal view the initial count is 1, while a total
        // of 0 would start it from 0.
        std::optional<std::int32_t> start;  // a total set first, else the initial count
        ScanView view;
        std::int32_t count;
        bool total;
        float rotation;
    } cases[] = {
        {std::nullopt, ScanView::Coronal, -1, false, -90.0f},   // sum -1 stays -1
        {std::nullopt, ScanView::Sagittal, 2, false, 270.0f},   // 1 + 2
        {std::nullopt, ScanView::Sagittal, 3, false, 0.0f},     // 1 + 3 = 4 gives 0
        {3, ScanView::Transverse, 2, false, 90.0f},             // sum 5 gives 1
        {-3, ScanView::Coronal, -2, false, -90.0f},             // sum -5 gives -1
        {-1, ScanView::Coronal, 1, false, 0.0f},                // back to level
        {std::nullopt, ScanView::Transverse, 7, true, 630.0f},  // a total is stored unreduced
        {std::nullopt, ScanView::Coronal, -6, true, -540.0f},   //
        {7, ScanView::Sagittal, 1, false, 0.0f},                // 8 gives 0
        {kMax, ScanView::Coronal, 1, false, 0.0f},              // the sum does not overflow: 2^31 gives 0
        {kMin, ScanView::Transverse, -1, false, -90.0f},        // -2^31 - 1 gives -1
        {std::nullopt, ScanView::Sagittal, kMax, true, 1.93273528e11f},  // 2147483647 x 90, in float
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "view " << static_cast<int>(c.view) << " count " << c.count
                                          << (c.total ? " total" : " relative"));
        // Without a fresh start the count of one case would feed into the next.
        Restart();
        if (c.start)
            VolumeInfo::UpdateRotation(c.view, *c.start, true);
        // Drops the event caused by setting the start value, so that exactly one is left to check.
        rotations.clear();
        VolumeInfo::UpdateRotation(c.view, c.count, c.total);
        // Compared with a float tolerance because 2147483647 x 90 has no exact float value.
        EXPECT_FLOAT_EQ(FieldsOf(c.view).rotation, c.rotation);
        ASSERT_EQ(rotations.size(), 1u);
        EXPECT_EQ(rotations[0].first, c.view);
        EXPECT_FLOAT_EQ(rotations[0].second, c.rotation);  // the listeners get degrees, not turns
        // A turn of one view must leave the degrees of the other two alone.
        for (const ScanView other : kSliceViews) {
            if (other != c.view) {
                EXPECT_EQ(FieldsOf(other).rotation, 0.0f);
            }
        }
    }
}

// Each view is updated from a fresh state, and both other views are checked, so a value written to
// the wrong view's field is caught whichever pair is mixed up.
TEST_F(VolumeInfoTest, EachSliceViewKeepsItsOwnFlagAndOffset) {
    for (const ScanView view : kSliceViews) {
        SCOPED_TRACE(static_cast<int>(view));
        Restart();
        VolumeInfo::UpdateFlip(view, true);
        // -0.375 is exact in binary, which lets the checks below use plain equality.
        VolumeInfo::UpdateSlice(view, -0.375f);
        EXPECT_TRUE(FieldsOf(view).flip);
        EXPECT_EQ(FieldsOf(view).offset, -0.375f);
        EXPECT_TRUE(VolumeInfo::GetCurrentFlip(view));
        EXPECT_EQ(VolumeInfo::GetCurrentSlice(view), -0.375f);
        for (const ScanView other : kSliceViews) {
            if (other != view) {
                ExpectUntouched(other);
            }
        }
        // One update, one event: a second notification or one for another view would make the
        // lists differ.
        EXPECT_EQ(flips, (std::vector<std::pair<ScanView, bool>>{{view, true}}));
        EXPECT_EQ(offsets, (std::vector<std::pair<ScanView, float>>{{view, -0.375f}}));

        // The flag follows the argument rather than toggling or sticking once set.
        VolumeInfo::UpdateFlip(view, false);
        EXPECT_FALSE(FieldsOf(view).flip);
    }
}

// The 3D view stores nothing: flips and offsets are still announced, turns are not.
TEST_F(VolumeInfoTest, ViewsWithoutStateStoreNothing) {
    for (const ScanView view : kStatelessViews) {
        SCOPED_TRACE(static_cast<int>(view));
        // Only the recordings are cleared, not the static state, so the checks after the loop see
        // the combined effect of both views.
        flips.clear();
        offsets.clear();
        rotations.clear();
        VolumeInfo::UpdateRotation(view, 1, false);
        VolumeInfo::UpdateRotation(view, 3, true);
        VolumeInfo::UpdateFlip(view, true);
        VolumeInfo::UpdateSlice(view, 0.25f);
        // Neither the relative turn nor the total may raise an event.
        EXPECT_TRUE(rotations.empty());
        EXPECT_EQ(flips, (std::vector<std::pair<ScanView, bool>>{{view, true}}));
        EXPECT_EQ(offsets, (std::vector<std::pair<ScanView, float>>{{view, 0.25f}}));
        for (const ScanView slice : kSliceViews)
            ExpectUntouched(slice);
        // The getters answer false and 0 even though true and 0.25 have just been announced for
        // this view.
        EXPECT_FALSE(VolumeInfo::GetCurrentFlip(view));
        EXPECT_EQ(VolumeInfo::GetCurrentRotation(view), 0.0f);
        EXPECT_EQ(VolumeInfo::GetCurrentSlice(view), 0.0f);
    }
    // The sagittal count was not disturbed either: its first relative turn still gives 180.
    VolumeInfo::UpdateRotation(ScanView::Sagittal, 1, false);
    // (1 + 1) x 90; a count changed by the calls above would give another angle.
    EXPECT_EQ(VolumeInfo::SagRotation, 180.0f);
}

// The getters called without a view read whatever CurrentView names at that moment. Two views are
// given different values first, so that an answer from the wrong one stands out.
TEST_F(VolumeInfoTest, CurrentGettersFollowTheFullScreenView) {
    VolumeInfo::UpdateFlip(ScanView::Coronal, true);
    VolumeInfo::UpdateRotation(ScanView::Coronal, 1, true);
    VolumeInfo::UpdateSlice(ScanView::Coronal, 0.5f);
    // Two turns set as a total, which is 180 degrees. The transverse flip is left off to contrast
    // with the coronal one.
    VolumeInfo::UpdateRotation(ScanView::Transverse, 2, true);
    VolumeInfo::UpdateSlice(ScanView::Transverse, -0.25f);

    EXPECT_FALSE(VolumeInfo::GetCurrentFlip());  // the volume view is full screen at start
    EXPECT_EQ(VolumeInfo::GetCurrentRotation(), 0.0f);
    EXPECT_EQ(VolumeInfo::GetCurrentSlice(), 0.0f);

    // Plain assignment is enough to switch; no update has to follow before the getters change
    // their answer.
    VolumeInfo::CurrentView = ScanView::Coronal;
    EXPECT_TRUE(VolumeInfo::GetCurrentFlip());
    EXPECT_EQ(VolumeInfo::GetCurrentRotation(), 90.0f);
    EXPECT_EQ(VolumeInfo::GetCurrentSlice(), 0.5f);

    VolumeInfo::CurrentView = ScanView::Transverse;
    EXPECT_FALSE(VolumeInfo::GetCurrentFlip());
    EXPECT_EQ(VolumeInfo::GetCurrentRotation(), 180.0f);
    EXPECT_EQ(VolumeInfo::GetCurrentSlice(), -0.25f);
}

// Two listeners are attached here, the fixture's and a local one, and removal by token must
// silence the local one only.
TEST_F(VolumeInfoTest, RemovedListenerIsNotCalledAndDirectRaisesReachListeners) {
    int calls = 0;
    const Engine::ListenerToken token =
        VolumeInfo::onRotationChange().AddListener([&](ScanView, float) { ++calls; });
    // Raises the event directly, without a turn; the 45 degrees reach both listeners as given,
    // although no whole number of quarter turns yields them.
    VolumeInfo::RotationChanged(ScanView::Sagittal, 45.0f);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(rotations, (std::vector<std::pair<ScanView, float>>{{ScanView::Sagittal, 45.0f}}));
    VolumeInfo::onRotationChange().RemoveListener(token);
    VolumeInfo::UpdateRotation(ScanView::Coronal, 1, false);
    EXPECT_EQ(calls, 1);
    // The fixture's listener heard both the direct raise and the later coronal turn, while the
    // local count stayed at 1.
    EXPECT_EQ(rotations.size(), 2u);
}

// Each kind of state is moved away from its start first, so a field left out of the reset would
// show.
TEST_F(VolumeInfoTest, ResetRestoresTheStartAndRemovesListeners) {
    VolumeInfo::UpdateFlip(ScanView::Sagittal, true);
    // A total of 0 leaves the degrees at 0 but moves the hidden count off its start of 1. Unless
    // the reset restores the count too, the turn at the end gives 90 instead of 180.
    VolumeInfo::UpdateRotation(ScanView::Sagittal, 0, true);
    VolumeInfo::UpdateSlice(ScanView::Transverse, 0.75f);
    VolumeInfo::CurrentView = ScanView::Sagittal;

    Engine::StaticState::ResetAll();
    // Zero includes the fixture's own listeners, so nothing is recorded from here on.
    EXPECT_EQ(VolumeInfo::onFlipChange().ListenerCount(), 0u);
    EXPECT_EQ(VolumeInfo::onRotationChange().ListenerCount(), 0u);
    EXPECT_EQ(VolumeInfo::onPlaneOffsetChange().ListenerCount(), 0u);
    for (const ScanView view : kSliceViews)
        ExpectUntouched(view);
    EXPECT_EQ(VolumeInfo::CurrentView, ScanView::Volume);
    VolumeInfo::UpdateRotation(ScanView::Sagittal, 1, false);
    EXPECT_EQ(VolumeInfo::SagRotation, 180.0f);
}

}  // namespace
