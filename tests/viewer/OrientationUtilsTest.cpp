#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "engine/async/Dispatcher.h"
#include "engine/core/StaticState.h"
#include "viewer/data/DICOM.h"
#include "viewer/data/OrientationUtils.h"

namespace {

using Engine::Vector3;
using Tavrisk::DICOM;
using Tavrisk::OrientationUtils;
using Tavrisk::ScanView;
using Orientation = DICOM::ScanOrientation;
using Position = DICOM::PatientPosition;

constexpr Orientation kOrientations[] = {Orientation::Transverse, Orientation::Sagtial, Orientation::Coronal,
                                         Orientation::None, Orientation::NoTag};
constexpr const char* kOrientationNames[] = {"Transverse", "Sagtial", "Coronal", "None", "NoTag"};
constexpr const char* kPositionNames[] = {"HFP", "HFS", "HFDR", "HFDL", "FFDR", "FFDL", "FFP",  "FFS",
                                          "LFP", "LFS", "RFP",  "RFS",  "AFDR", "AFDL", "PFDR", "PFDL"};

// One patient position with its expected answers for the five orientations (in `kOrientations` order).
struct Row {
    Position position;
    int group;  // of the plane-normal table
    // The views whose plane offset is inverted: 'c'oronal, 's'agittal, 't'ransverse. None and NoTag share
    // one.
    std::string_view inverted[4];
    // Euler angles in degrees for Transverse, Sagtial, Coronal; None and NoTag always give (0, 0, 0).
    Vector3 rotation[3];
};

// Transcribed cell by cell from the orientation tables.
const Row kRows[] = {
    {Position::HFP, 1, {"", "ct", "cst", ""}, {{0, 0, 180}, {180, 90, -90}, {-90, 0, 0}}},
    {Position::HFS, 1, {"", "st", "t", ""}, {{0, 0, 180}, {0, 90, -90}, {90, 0, 180}}},
    {Position::HFDR, 2, {"s", "st", "t", "s"}, {{0, 0, -90}, {0, 90, -90}, {90, 0, 180}}},
    {Position::HFDL, 2, {"s", "ct", "cst", "s"}, {{0, 0, -90}, {0, -90, 90}, {-90, 0, 0}}},
    {Position::FFDR, 2, {"cst", "st", "t", "cst"}, {{180, 0, -90}, {0, 90, -90}, {90, 0, 180}}},
    {Position::FFDL, 2, {"cst", "ct", "cst", "cst"}, {{0, 180, 90}, {0, -90, 90}, {-90, 0, 0}}},
    {Position::FFP, 1, {"st", "ct", "cst", "st"}, {{0, 180, 180}, {0, -90, 90}, {-90, 0, 0}}},
    {Position::FFS, 1, {"st", "st", "t", "st"}, {{0, 180, 180}, {0, 90, -90}, {90, 180, 0}}},
    {Position::LFP, 3, {"", "cst", "t", "cst"}, {{0, 0, 180}, {0, 90, 0}, {90, 0, 180}}},
    {Position::LFS, 3, {"cs", "c", "cst", "c"}, {{0, 0, 0}, {0, -90, 0}, {-90, 0, 0}}},
    {Position::RFP, 3, {"cs", "s", "cst", "s"}, {{0, 0, 0}, {0, 90, 180}, {-90, 0, 0}}},
    {Position::RFS, 3, {"", "t", "t", "t"}, {{0, 0, 180}, {180, 90, 0}, {90, 0, 180}}},
    {Position::AFDR, 4, {"cs", "ct", "ct", "ct"}, {{0, 0, 0}, {0, -90, 90}, {-90, 0, 90}}},
    {Position::AFDL, 4, {"", "st", "", ""}, {{0, 0, 180}, {0, 90, -90}, {90, -90, 0}}},
    {Position::PFDR, 4, {"", "st", "cs", "cs"}, {{0, 0, 180}, {0, 90, -90}, {-90, 0, -90}}},
    {Position::PFDL, 4, {"cs", "ct", "st", "st"}, {{0, 0, 0}, {0, -90, 90}, {90, 0, -90}}},
};

// Coronal, sagittal and transverse normals.
struct Normals {
    Vector3 coronal, sagittal, transverse;
};
constexpr Vector3 X{1, 0, 0}, Y{0, 1, 0}, Z{0, 0, 1};

// The plane-normal table, by group (1 to 4) and orientation (in `kOrientations` order).
Normals NormalsFor(int group, int orientation) {
    static const Normals kTable[4][5] = {
        {{Y, X, Z}, {X, Z, Y}, {Z, X, Y}, {Y, X, Z}, {Y, X, Z}},
        {{X, Y, Z}, {X, Z, Y}, {Z, X, Y}, {X, Y, Z}, {X, Y, Z}},
        {{Y, X, Z}, {Y, Z, X}, {Z, X, Y}, {Y, Z, X}, {Y, Z, X}},
        {{Y, X, Z}, {X, Z, Y}, {Z, Y, X}, {Z, Y, X}, {Z, Y, X}},
    };
    return kTable[group - 1][orientation];
}

void Install(Position position, Orientation orientation) {
    DICOM::info = DICOM::DcmInfo{};
    DICOM::info.patientPosition = position;
    DICOM::info.ScanOrientation = orientation;
}

// Every answer for the installed description: normals, inversion of both reset values, and rotation.
void ExpectAnswers(const Normals& normals, std::string_view inverted, const Vector3& rotation) {
    EXPECT_EQ(OrientationUtils::CalculatePlaneNormals(ScanView::Coronal), normals.coronal);
    EXPECT_EQ(OrientationUtils::CalculatePlaneNormals(ScanView::Sagittal), normals.sagittal);
    EXPECT_EQ(OrientationUtils::CalculatePlaneNormals(ScanView::Transverse), normals.transverse);
    EXPECT_EQ(OrientationUtils::CalculatePlaneNormals(ScanView::Volume), Vector3::zero);
    const struct {
        ScanView view;
        char letter;
    } views[] = {{ScanView::Coronal, 'c'}, {ScanView::Sagittal, 's'}, {ScanView::Transverse, 't'}};
    for (const auto& v : views) {
        const bool flips = inverted.find(v.letter) != std::string_view::npos;
        EXPECT_EQ(OrientationUtils::OrientationPlaneInverse(v.view, false), flips) << "view " << v.letter;
        EXPECT_EQ(OrientationUtils::OrientationPlaneInverse(v.view, true), !flips) << "view " << v.letter;
    }
    EXPECT_FALSE(OrientationUtils::OrientationPlaneInverse(ScanView::Volume, false));
    EXPECT_TRUE(OrientationUtils::OrientationPlaneInverse(ScanView::Volume, true));
    EXPECT_EQ(OrientationUtils::CalculateScanObjectTransformation(), rotation);
}

class OrientationUtilsTest : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::Dispatcher::BindMainThread();
        Engine::StaticState::ResetAll();
    }
    void TearDown() override { Engine::StaticState::ResetAll(); }
};

TEST_F(OrientationUtilsTest, EveryPositionAndOrientationCell) {
    for (const Row& row : kRows) {
        for (int o = 0; o < 5; ++o) {
            SCOPED_TRACE(std::string(kPositionNames[static_cast<int>(row.position)]) + " / " +
                         kOrientationNames[o]);
            Install(row.position, kOrientations[o]);
            ExpectAnswers(NormalsFor(row.group, o), row.inverted[o < 3 ? o : 3],
                          o < 3 ? row.rotation[o] : Vector3::zero);
        }
    }
}

// A VXL scan never sets position or orientation: the views are the plain axes, nothing is inverted, and the
// volume is turned 180 degrees about z.
TEST_F(OrientationUtilsTest, UntouchedDescriptionGivesTheVxlOrientation) {
    ExpectAnswers({Y, X, Z}, "", {0, 0, 180});
}

// Positions outside the enumeration read as head first supine; orientations outside it as having none.
TEST_F(OrientationUtilsTest, UnknownPositionReadsAsHeadFirstSupineAndUnknownOrientationAsNone) {
    const Row& hfs = kRows[static_cast<int>(Position::HFS)];
    for (const int raw : {16, 100, -1}) {
        for (int o = 0; o < 5; ++o) {
            SCOPED_TRACE("position " + std::to_string(raw) + " / " + kOrientationNames[o]);
            Install(static_cast<Position>(raw), kOrientations[o]);
            ExpectAnswers(NormalsFor(1, o), hfs.inverted[o < 3 ? o : 3],
                          o < 3 ? hfs.rotation[o] : Vector3::zero);
        }
    }
    for (const int raw : {5, -1}) {
        SCOPED_TRACE("orientation " + std::to_string(raw));
        Install(Position::LFS, static_cast<Orientation>(raw));
        ExpectAnswers(NormalsFor(3, 3), "c", Vector3::zero);
    }
}

}  // namespace
