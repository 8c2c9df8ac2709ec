/*
 * Checks that the DICOM data types start from known defaults and that the static queries answer
 * from the one shared record, DICOM::info. Static assertions pin enumeration numbers and the Ref
 * holder at compile time; the tests then fill, replace and reset the shared record and read it
 * back through getScanOrientation and getScanPlaneNormals. Because that record outlives a test,
 * the fixture resets the static state both before and after each one.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/async/Dispatcher.h"
#include "engine/core/StaticState.h"
#include "viewer/data/DICOM.h"
#include "viewer/data/Ref.h"
#include "viewer/data/Volume.h"

namespace {

using Tavrisk::DICOM;
using Orientation = DICOM::ScanOrientation;
using Position = DICOM::PatientPosition;

// The stored numbers of the enumerations are what readers and tables exchange.
static_assert(static_cast<int>(Orientation::Sagtial) == 1 && static_cast<int>(Orientation::NoTag) == 4);
// Checked at compile time, so renumbering one of these members stops the build instead of silently
// changing what a stored number means.
static_assert(static_cast<int>(Position::HFS) == 1 && static_cast<int>(Position::RFS) == 11 &&
              static_cast<int>(Position::PFDL) == 15);
static_assert(static_cast<int>(DICOM::PhotometricInterpretationCode::YBR_RCT) == 12);
static_assert(static_cast<int>(DICOM::FormatCode::DICOM_TYPE_INT16) == 4 &&
              static_cast<int>(DICOM::FormatCode::DICOM_TYPE_RGB24) == 128 &&
              static_cast<int>(DICOM::FormatCode::DICOM_TYPE_UINT16) == 512 &&
              static_cast<int>(DICOM::FormatCode::DICOM_TYPE_UINT32) == 768 &&
              static_cast<int>(DICOM::FormatCode::DICOM_TYPE_RGBA32) == 2304);
static_assert(static_cast<int>(Tavrisk::PlanarConfiguration::Separated) == 2);
static_assert(static_cast<int>(Tavrisk::VolumeTextureFormat::RHalf) == 2 &&
              static_cast<int>(Tavrisk::VolumeTextureFormat::ARGB32) == 6 &&
              static_cast<int>(Tavrisk::VolumeTextureFormat::RGBAFloat) == 8);

// A holder made without an initialiser must read as T's default, never as leftover memory: reading an
// indeterminate member here would not compile.
template <class T>
constexpr T DefaultInitialisedValue() {
    // The missing braces matter: `holder{}` would value-initialise the holder and could hide a
    // member that has no default of its own.
    Tavrisk::Ref<T> holder;
    return holder.value;
}
static_assert(DefaultInitialisedValue<bool>() == false);
static_assert(DefaultInitialisedValue<int>() == 0);
static_assert(DefaultInitialisedValue<float>() == 0.0f);
static_assert(sizeof(Tavrisk::Ref<int>) == sizeof(int), "a holder carries its value and nothing else");

class DICOMTest : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::Dispatcher::BindMainThread();
        Engine::StaticState::ResetAll();
    }
    void TearDown() override { Engine::StaticState::ResetAll(); }
};

// The enumerations start at ordinary values (HFP, Transverse, MONOCHROME1), so a field nobody set
// looks the same as one a reader set to that value. The optional fields do tell the two apart, and
// the format has a value of its own for unknown.
void ExpectEmpty(const DICOM::DcmInfo& info) {
    EXPECT_EQ(info.nx, 0);
    EXPECT_EQ(info.ny, 0);
    EXPECT_EQ(info.nz, 0);
    EXPECT_EQ(info.dx, 0.0f);
    EXPECT_EQ(info.dy, 0.0f);
    EXPECT_EQ(info.dz, 0.0f);
    EXPECT_EQ(info.numVoxels, 0);
    EXPECT_EQ(info.bytesPerVoxel, 0);
    EXPECT_EQ(info.bytesPerChannel, 0);
    EXPECT_EQ(info.numChannels, 0);
    EXPECT_EQ(info.bitsStored, 0);
    EXPECT_EQ(info.pixelRepresentation, 0);
    EXPECT_EQ(info.pixelDataLength, 0);
    EXPECT_FALSE(info.imageOrientationPatient.has_value());
    EXPECT_FALSE(info.averageSpacing.has_value());
    EXPECT_FALSE(info.seriesUUID.has_value());
    EXPECT_EQ(info.patientPosition, Position::HFP);
    EXPECT_EQ(info.ScanOrientation, Orientation::Transverse);
    EXPECT_EQ(info.photometricInterpretation, DICOM::PhotometricInterpretationCode::MONOCHROME1);
    EXPECT_EQ(info.planarConfiguration, Tavrisk::PlanarConfiguration::Native);
    EXPECT_EQ(info.format, DICOM::FormatCode::DICOM_TYPE_UNKNOWN);
    EXPECT_FALSE(info.windowingWidth.has_value());
    EXPECT_FALSE(info.windowingCenter.has_value());
    EXPECT_EQ(info.rescaleSlope, 0.0f);
    EXPECT_EQ(info.rescaleIntercept, 0.0f);
    EXPECT_EQ(info.smallestImagePixelValue, 0.0f);
    EXPECT_EQ(info.largestImagePixelValue, 0.0f);
}

TEST_F(DICOMTest, NewDescriptionIsEmptyHeadFirstProneTransverse) {
    ExpectEmpty(DICOM::DcmInfo{});
}

TEST_F(DICOMTest, ShownDescriptionStartsEmpty) {
    // An earlier test may have filled the record, so this relies on the reset in SetUp.
    ExpectEmpty(DICOM::info);
    EXPECT_EQ(DICOM::getScanOrientation(), Orientation::Transverse);
    EXPECT_EQ(DICOM::info.patientPosition, Position::HFP);
}

// A VXL reader sets only counts, sizes and format: orientation and position stay at their defaults.
TEST_F(DICOMTest, CountsAndSizesAloneLeaveHeadFirstProneTransverse) {
    DICOM::DcmInfo vxl;
    vxl.nx = 64;
    vxl.ny = 48;
    vxl.nz = 32;
    vxl.dx = 0.5f;
    vxl.dy = 0.5f;
    vxl.dz = 1.25f;
    vxl.format = DICOM::FormatCode::DICOM_TYPE_INT16;
    DICOM::info = vxl;
    EXPECT_EQ(DICOM::getScanOrientation(), Orientation::Transverse);
    EXPECT_EQ(DICOM::info.patientPosition, Position::HFP);
    // The default orientation has no axes to offer: callers get an empty optional, not an identity
    // set.
    EXPECT_FALSE(DICOM::getScanPlaneNormals().has_value());
}

TEST_F(DICOMTest, QueriesReadTheRecordNowInstalledAndResetEmptiesIt) {
    DICOM::DcmInfo filled;
    filled.nx = 512;
    filled.ScanOrientation = Orientation::Coronal;
    filled.patientPosition = Position::PFDR;
    // The first three numbers are the row direction (1, 0, 0) and the last three the column
    // direction (0, 0, -1), which is a coronal slice in DICOM's patient axes and so agrees with
    // the orientation set above.
    filled.imageOrientationPatient = std::vector<float>{1, 0, 0, 0, 0, -1};
    filled.seriesUUID = "1.2.3";
    DICOM::info = filled;
    EXPECT_EQ(DICOM::getScanOrientation(), Orientation::Coronal);

    DICOM::info = DICOM::DcmInfo{};  // a load begins
    EXPECT_EQ(DICOM::getScanOrientation(), Orientation::Transverse);

    // Filled again so that the reset has something to clear; otherwise the check would pass on the
    // record already emptied above.
    DICOM::info = filled;
    Engine::StaticState::ResetAll();
    ExpectEmpty(DICOM::info);
}

TEST_F(DICOMTest, ScanPlaneNormalsByOrientation) {
    using Axes = std::array<std::int32_t, 9>;
    // Read in threes, the nine numbers are unit axes: the coronal row is (0, 1, 0), (1, 0, 0), (0,
    // 0, 1). Only the sagittal and coronal cases expect axes. The last two entries are raw numbers
    // cast to the enumeration, one past NoTag (4) and one negative, and must give an empty result
    // too.
    const struct {
        Orientation orientation;
        std::optional<Axes> axes;
    } cases[] = {
        {Orientation::Transverse, std::nullopt},
        {Orientation::Sagtial, Axes{0, 1, 0, 0, 0, 1, 1, 0, 0}},
        {Orientation::Coronal, Axes{0, 1, 0, 1, 0, 0, 0, 0, 1}},
        {Orientation::None, std::nullopt},
        {Orientation::NoTag, std::nullopt},
        {static_cast<Orientation>(5), std::nullopt},
        {static_cast<Orientation>(-1), std::nullopt},
    };
    for (const auto& c : cases) {
        // The cases share one expectation, so the trace adds the orientation's number to a failure
        // message.
        SCOPED_TRACE(static_cast<int>(c.orientation));
        // Starting each pass from an empty record makes the orientation the only thing that
        // differs between cases.
        DICOM::info = DICOM::DcmInfo{};
        DICOM::info.ScanOrientation = c.orientation;
        EXPECT_EQ(DICOM::getScanPlaneNormals(), c.axes);
    }
}

// Unlike a new DcmInfo, whose counts are 0, a new volume has counts of 1, and they agree with its
// voxel total: 1 * 1 * 1 = 1.
TEST_F(DICOMTest, NewVolumeIsOneVoxelOfSizeOneWithoutTexture) {
    const Tavrisk::Volume volume;
    EXPECT_EQ(volume.nx, 1);
    EXPECT_EQ(volume.ny, 1);
    EXPECT_EQ(volume.nz, 1);
    EXPECT_EQ(volume.dx, 1.0f);
    EXPECT_EQ(volume.dy, 1.0f);
    EXPECT_EQ(volume.dz, 1.0f);
    EXPECT_EQ(volume.numVoxels, 1);
    EXPECT_EQ(static_cast<int>(volume.format), 0);
    EXPECT_EQ(volume.texture, nullptr);
}

// The parentheses value-initialise the holder, so for bool and int the compile-time checks above
// are the stricter ones. This test adds class types: a shared pointer must start null and a vector
// empty.
TEST_F(DICOMTest, NewHolderOfAnyKindStartsAtItsDefault) {
    EXPECT_FALSE(Tavrisk::Ref<bool>().value);
    EXPECT_EQ(Tavrisk::Ref<int>().value, 0);
    EXPECT_EQ(Tavrisk::Ref<std::shared_ptr<std::vector<float>>>().value, nullptr);
    EXPECT_TRUE(Tavrisk::Ref<std::vector<float>>().value.empty());
}

}  // namespace
