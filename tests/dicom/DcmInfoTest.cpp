/*
 * Checks how DcmInfo::getDcmInfo turns a file's elements into a description of the image: format,
 * size, spacing, window and orientation. Each test alters a Slice, Write makes a file of it, and
 * Describe fills the fixture's info from that file, giving 1 on success and 0 on failure. The call
 * also leaves the parsed elements in the static DICOM::tags, so the state is reset around each
 * test. It does not clear a description that already holds values, so loops assign a fresh one
 * before each file.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/StaticState.h"
#include "support/DicomFileMaker.h"
#include "tests/support/TempFolder.h"
#include "viewer/data/DICOM.h"

namespace {

namespace fs = std::filesystem;
using Tavrisk::DICOM;
using Tavrisk::PlanarConfiguration;
using Tavrisk::Support::DicomFileMaker;
using Tavrisk::Testing::TempFolder;
using Encoding = DicomFileMaker::Encoding;
using Code = DICOM::PhotometricInterpretationCode;
using Format = DICOM::FormatCode;

// The elements of a small CT slice; each test changes what it needs. A key whose value is empty is left
// out.
struct Slice {
    // Numbers are kept as texts too, so that an empty one can stand for an element that is
    // missing; Write converts them.
    std::string samples = "1", bitsAllocated = "16", bitsStored = "12", representation = "1";
    std::string photometric = "MONOCHROME2", planar, columns = "4", rows = "2";
    // Spacing gives the distance between rows first, which becomes dy, and then the one between
    // columns, which becomes dx.
    std::string orientation = "1\\0\\0\\0\\1\\0", spacing = "0.5\\0.8", slope, intercept;
    std::string windowCenter = "40\\400", windowWidth = "350\\1500", position = "HFS";
    std::string thickness = "2.5", between;
    // Exactly one frame: 4 columns * 2 rows * 1 sample * 2 bytes = 16.
    std::uint32_t pixelBytes = 16;
    std::string syntax;  // as written; empty: the encoding's UID, padded
};

// Holds the description and the captured log for one test. A test that counts lines, or looks for
// a line that an earlier file may have caused, has to call log.Clear first.
class DcmInfoTest : public ::testing::Test {
protected:
    void SetUp() override { Engine::StaticState::ResetAll(); }
    void TearDown() override { Engine::StaticState::ResetAll(); }

    // Writes the slice as a Part 10 file or, when raw is set, as a bare data set; in that case
    // s.syntax is not used.
    fs::path Write(const Slice& s, Encoding encoding = Encoding::ExplicitLittle, bool raw = false) {
        DicomFileMaker m;
        auto text = [&m](std::uint16_t g, std::uint16_t e, const char* vr, const std::string& v) {
            if (!v.empty())
                m.Text(g, e, vr, v);
        };
        auto us = [&m](std::uint16_t g, std::uint16_t e, const std::string& v) {
            if (!v.empty())
                m.US(g, e, {static_cast<std::uint16_t>(std::stoi(v))});
        };
        text(0x0008, 0x0060, "CS", "CT");
        text(0x0018, 0x0050, "DS", s.thickness);
        text(0x0018, 0x0088, "DS", s.between);
        text(0x0018, 0x5100, "CS", s.position);
        text(0x0020, 0x0037, "DS", s.orientation);
        us(0x0028, 0x0002, s.samples);
        text(0x0028, 0x0004, "CS", s.photometric);
        us(0x0028, 0x0006, s.planar);
        us(0x0028, 0x0010, s.rows);
        us(0x0028, 0x0011, s.columns);
        text(0x0028, 0x0030, "DS", s.spacing);
        us(0x0028, 0x0100, s.bitsAllocated);
        us(0x0028, 0x0101, s.bitsStored);
        us(0x0028, 0x0103, s.representation);
        text(0x0028, 0x1050, "DS", s.windowCenter);
        text(0x0028, 0x1051, "DS", s.windowWidth);
        text(0x0028, 0x1052, "DS", s.intercept);
        text(0x0028, 0x1053, "DS", s.slope);
        m.Text(0x0029, 0x0010, "LO",
               std::string(120, 'x'));  // private padding: a raw set of 132 bytes and more
        // Only the header is written, with no value behind it. The description works with the
        // position and the claimed length, so a test can claim 2 GiB of pixels with a tiny file.
        // It has to come last, as the walk ends at it.
        m.Header(0x7FE0, 0x0010, "OW", s.pixelBytes);
        const fs::path file = folder / "slice.dcm";
        DicomFileMaker::Write(file, raw ? m.DataSet(encoding) : m.Part10(encoding, s.syntax));
        return file;
    }

    // Describes the file into a fresh description; the result.
    int Describe(const fs::path& file) { return info.getDcmInfo(file.string(), false); }

    TempFolder folder;
    DICOM::DcmInfo info;
    Engine::Log::Quiet quiet;
    Engine::Log::Capture log;
};

TEST_F(DcmInfoTest, ACtSliceGivesItsFormatCountsSizesAndWindow) {
    Slice s;
    s.columns = "512";
    s.rows = "512";
    // 512 * 512 voxels of 2 bytes each, which is one frame.
    s.pixelBytes = 524288;
    ASSERT_EQ(Describe(Write(s)), 1);
    EXPECT_EQ(info.pixelDataLength, 524288);
    EXPECT_EQ(info.bytesPerVoxel, 2);
    EXPECT_EQ(info.bytesPerChannel, 2);
    EXPECT_EQ(info.bitsStored, 12);
    EXPECT_EQ(info.numVoxels, 262144);
    EXPECT_EQ(info.nx, 512);
    EXPECT_EQ(info.ny, 512);
    EXPECT_EQ(info.nz, 1);
    EXPECT_EQ(info.format, Format::DICOM_TYPE_INT16);
    EXPECT_EQ(info.photometricInterpretation, Code::MONOCHROME2);
    // The slice has no PlanarConfiguration element, so this is the value without one.
    EXPECT_EQ(info.planarConfiguration, PlanarConfiguration::Interlaced);
    EXPECT_FLOAT_EQ(info.dy, 0.5f);
    EXPECT_FLOAT_EQ(info.dx, 0.8f);
    // Taken from the slice thickness, since the spacing between slices is missing here.
    EXPECT_FLOAT_EQ(info.dz, 2.5f);
    // The file offers two windows, 40\400 with 350\1500; the first value of each is used.
    EXPECT_EQ(info.windowingCenter, "40");
    EXPECT_EQ(info.windowingWidth, "350");
    EXPECT_EQ(info.patientPosition, DICOM::PatientPosition::HFS);
    EXPECT_EQ(info.ScanOrientation, DICOM::ScanOrientation::Transverse);
    EXPECT_EQ(info.imageOrientationPatient, (std::vector<float>{1, 0, 0, 0, 1, 0}));
    // No RescaleSlope nor RescaleIntercept: both stay 0.
    EXPECT_EQ(info.rescaleSlope, 0.0f);
    EXPECT_EQ(info.rescaleIntercept, 0.0f);
    ASSERT_TRUE(DICOM::tags);
    EXPECT_EQ(DICOM::tags->at("Rows"), "512");
}

TEST_F(DcmInfoTest, FormatsBySamplesAndBytes) {
    struct Case {
        const char* samples;
        const char* bits;
        const char* representation;
        Format format;
        int bytesPerChannel;
    };
    // The bytes per channel are the allocated bits rounded up, so 12 bits take 2 bytes and a
    // single bit takes 1. The representation selects the signed format for one sample per pixel;
    // four samples give RGBA32 even when it is 1.
    const Case cases[] = {
        {"1", "8", "0", Format::DICOM_TYPE_UINT8, 1},   {"1", "8", "1", Format::DICOM_TYPE_INT8, 1},
        {"1", "16", "0", Format::DICOM_TYPE_UINT16, 2}, {"1", "12", "1", Format::DICOM_TYPE_INT16, 2},
        {"1", "32", "0", Format::DICOM_TYPE_UINT32, 4}, {"1", "32", "1", Format::DICOM_TYPE_INT32, 4},
        {"3", "8", "0", Format::DICOM_TYPE_RGB24, 1},   {"4", "8", "1", Format::DICOM_TYPE_RGBA32, 1},
        {"1", "1", "0", Format::DICOM_TYPE_UINT8, 1},
    };
    for (const Case& c : cases) {
        Slice s;
        s.samples = c.samples;
        s.bitsAllocated = c.bits;
        s.bitsStored = c.bits;
        s.representation = c.representation;
        // Left out on purpose: the two log lines checked after the loop appear only when the
        // element is missing.
        s.photometric = "";
        // Enough for the largest case, where 8 pixels of 4 bytes take 32. Too little would fail
        // the call; more only adds frames.
        s.pixelBytes = 64;
        info = {};
        ASSERT_EQ(Describe(Write(s)), 1) << c.samples << "/" << c.bits;
        EXPECT_EQ(info.format, c.format) << c.samples << "/" << c.bits;
        EXPECT_EQ(info.bytesPerChannel, c.bytesPerChannel) << c.samples << "/" << c.bits;
    }
    // The log is not cleared inside the loop, so the lines of both the colour and the
    // single-sample cases are still there.
    EXPECT_TRUE(log.Contains("No PhotometricInterpretation tag present. Assuming RGB"));
    EXPECT_TRUE(log.Contains("No PhotometricInterpretation tag present. Assuming MONOCHROME2"));

    // No format exists for two samples, so the call fails although the other elements are valid.
    Slice two;
    two.samples = "2";
    two.bitsAllocated = "8";
    ASSERT_EQ(Describe(Write(two)), 0);
    EXPECT_TRUE(log.Contains("Error: Unsupported DICOM format."));
}

TEST_F(DcmInfoTest, PhotometricInterpretationPlanesAndWindowingOfColour) {
    struct Case {
        const char* samples;
        const char* text;
        Code code;
    };
    // With three samples, YBR_FULL_422 is reported as RGB. With one sample, a text that is not
    // recognised, such as PALETTE COLOR, falls back to MONOCHROME2.
    const Case cases[] = {
        {"1", "MONOCHROME1", Code::MONOCHROME1},
        {"3", "YBR_FULL_422", Code::RGB},
        {"1", "PALETTE COLOR", Code::MONOCHROME2},
        {"3", "RGB", Code::RGB},
    };
    for (const Case& c : cases) {
        Slice s;
        s.samples = c.samples;
        s.bitsAllocated = s.bitsStored = "8";
        s.photometric = c.text;
        s.planar = "1";
        s.pixelBytes = 64;
        info = {};
        ASSERT_EQ(Describe(Write(s)), 1) << c.text;
        EXPECT_EQ(info.photometricInterpretation, c.code) << c.text;
        EXPECT_EQ(info.planarConfiguration, PlanarConfiguration::Separated);
        // The file holds a window in each case, but for colour the description leaves it out.
        EXPECT_EQ(info.windowingCenter.has_value(), c.code != Code::RGB) << c.text;
    }
}

TEST_F(DcmInfoTest, OrientationsPositionsAndSpacings) {
    struct Case {
        const char* orientation;
        DICOM::ScanOrientation expected;
    };
    // The six direction values are rounded to whole numbers and compared with fixed patterns. With
    // halves going to the even side, 0.5 and -0.5 both become 0; rounding away from zero would
    // give 1 1 -1 0 1 1 instead. Five values or a missing element give None.
    const Case cases[] = {
        {"1\\0\\0\\0\\1\\0", DICOM::ScanOrientation::Transverse},
        {"0\\1\\0\\0\\0\\-1", DICOM::ScanOrientation::Sagtial},
        {"1\\0\\0\\0\\0\\-1", DICOM::ScanOrientation::Coronal},
        {"0.5\\0.5\\-0.5\\0\\0.5\\0.5", DICOM::ScanOrientation::Transverse},  // halves round to even: 0
        {"1\\0\\0\\0\\1", DICOM::ScanOrientation::None},
        {"", DICOM::ScanOrientation::None},
    };
    for (const Case& c : cases) {
        Slice s;
        s.orientation = c.orientation;
        info = {};
        ASSERT_EQ(Describe(Write(s)), 1) << c.orientation;
        EXPECT_EQ(info.ScanOrientation, c.expected) << c.orientation;
    }
    // An oblique orientation changes nothing of what the description held.
    Slice oblique;
    // Rounds to 1 1 0 0 1 1, which matches none of the patterns.
    oblique.orientation = "0.7\\0.7\\0\\0\\0.6\\0.8";
    info = {};
    // A fresh description already says Transverse, so a different value is set first to show that
    // nothing is written.
    info.ScanOrientation = DICOM::ScanOrientation::Coronal;
    ASSERT_EQ(Describe(Write(oblique)), 1);
    EXPECT_EQ(info.ScanOrientation, DICOM::ScanOrientation::Coronal);
    info = {};
    ASSERT_EQ(Describe(Write(oblique)), 1);
    EXPECT_EQ(info.ScanOrientation, DICOM::ScanOrientation::Transverse);

    // The comparison is exact: "hfp" in lower case is not recognised and, like a missing element,
    // gives HFS.
    for (auto [text, position] :
         {std::pair{"FFS", DICOM::PatientPosition::FFS}, std::pair{"hfp", DICOM::PatientPosition::HFS},
          std::pair{"", DICOM::PatientPosition::HFS}}) {
        Slice s;
        s.position = text;
        info = {};
        ASSERT_EQ(Describe(Write(s)), 1);
        EXPECT_EQ(info.patientPosition, position) << text;
    }
    Slice between;
    // The thickness of 2.5 is still in the file, so dz = 3 shows that the spacing between slices
    // goes before it. Without PixelSpacing dx is 1.
    between.between = "3";
    between.spacing = "";
    between.slope = "2";
    between.intercept = "-1024";
    info = {};
    ASSERT_EQ(Describe(Write(between)), 1);
    EXPECT_FLOAT_EQ(info.dz, 3.0f);
    EXPECT_FLOAT_EQ(info.dx, 1.0f);
    EXPECT_FLOAT_EQ(info.rescaleSlope, 2.0f);
    EXPECT_FLOAT_EQ(info.rescaleIntercept, -1024.0f);
}

TEST_F(DcmInfoTest, FramesComeFromThePixelDataLength) {
    Slice frames;
    // One frame takes 16 bytes, so 640 bytes make 40 frames. The file has no element that states
    // their number.
    frames.pixelBytes = 40 * 16;
    ASSERT_EQ(Describe(Write(frames)), 1);
    EXPECT_EQ(info.nz, 40);
}

TEST_F(DcmInfoTest, RawDataSetsAreImplicitLittleEndian) {
    ASSERT_EQ(Describe(Write(Slice{}, Encoding::ImplicitLittle, true)), 1);
    ASSERT_TRUE(DICOM::tags);
    // The parser's map of a raw file has no such entry; getDcmInfo puts in the implicit UID, 17
    // characters and the padding NUL.
    EXPECT_EQ(DICOM::tags->at("TransferSyntaxUID"), std::string("1.2.840.10008.1.2\0", 18));
    EXPECT_EQ(info.nx, 4);
}

TEST_F(DcmInfoTest, TransferSyntaxesAreKnownWithoutTheirPadding) {
    // These are given in full because an empty syntax would make Write use the encoding's own UID.
    // Padding is ignored when the UID is compared but not removed from the map.
    const std::pair<std::string, Encoding> cases[] = {
        {"1.2.840.10008.1.2", Encoding::ImplicitLittle},
        {"1.2.840.10008.1.2 ", Encoding::ImplicitLittle},
        {"1.2.840.10008.1.2.1", Encoding::ExplicitLittle},
        {"1.2.840.10008.1.2.1 ", Encoding::ExplicitLittle},
    };
    for (const auto& [syntax, encoding] : cases) {
        Slice s;
        s.syntax = syntax;
        info = {};
        log.Clear();
        EXPECT_EQ(Describe(Write(s, encoding)), 1) << "'" << syntax << "'";
        EXPECT_EQ(info.nx, 4) << "'" << syntax << "'";
        EXPECT_EQ(DICOM::tags->at("TransferSyntaxUID"), syntax);  // the map keeps the text as written
    }
}

TEST_F(DcmInfoTest, FailuresSayWhyInOneLine) {
    struct Case {
        const char* name;
        std::function<void(Slice&)> change;
        const char* line;
    };
    // Each case spoils one thing in an otherwise valid slice. 14 bytes are 2 short of a frame, and
    // 2147483648 is one more than the limit. The spacing uses decimal commas, which are not read
    // as a number.
    const std::vector<Case> cases = {
        {"short pixel data", [](Slice& s) { s.pixelBytes = 14; },
         "Error: Not enough PixelData for specified dimensions."},
        {"no columns", [](Slice& s) { s.columns = ""; }, "Error: No Columns element present!"},
        {"no rows", [](Slice& s) { s.rows = ""; }, "Error: No Rows element present!"},
        {"no bits", [](Slice& s) { s.bitsAllocated = ""; }, "Error: No BitsAllocated element present!"},
        {"too much", [](Slice& s) { s.pixelBytes = 2147483648u; },
         "Error: Max data length exceeded. Data larger than 2147483647"},
        {"bad spacing", [](Slice& s) { s.spacing = "0,5\\0,5"; }, "Error: Malformed PixelSpacing value"},
        {"bad slope", [](Slice& s) { s.slope = "one"; }, "Error: Malformed RescaleSlope value"},
    };
    for (const Case& c : cases) {
        Slice s;
        c.change(s);
        info = {};
        // Needed for the count below, which has to see the lines of this file alone.
        log.Clear();
        EXPECT_EQ(Describe(Write(s)), 0) << c.name;
        EXPECT_TRUE(log.Contains(c.line)) << c.name;
        EXPECT_EQ(log.Lines().size(), 1u) << c.name;
        // The elements are stored before the description is worked out, so a failure there leaves
        // them readable.
        EXPECT_TRUE(DICOM::tags) << c.name;
    }

    // Transfer syntaxes: other ones fail with their UID; the accepted JPEG ones find no pixel position.
    DicomFileMaker m;
    // Encapsulated pixels without a single fragment, used for both files. Only the UID in the meta
    // group differs between them.
    m.Text(0x0008, 0x0060, "CS", "CT")
        .Header(0x7FE0, 0x0010, "OB", 0xFFFFFFFFu)
        .Header(0xFFFE, 0xE0DD, "", 0);
    DicomFileMaker::Write(folder / "bigendian.dcm",
                          m.Part10(Encoding::ExplicitLittle, std::string("1.2.840.10008.1.2.2\0", 20)));
    log.Clear();
    EXPECT_EQ(Describe(folder / "bigendian.dcm"), 0);
    // The UID is logged with its padding NUL. It is added as a character because a literal with a
    // NUL inside would be cut off there.
    EXPECT_TRUE(log.Contains(std::string("Unsupported TransferSyntax 1.2.840.10008.1.2.2") + '\0' + " in "));
    DicomFileMaker::Write(folder / "jpeg.dcm", m.Part10(Encoding::ExplicitLittle, "1.2.840.10008.1.2.4.70"));
    log.Clear();
    EXPECT_EQ(Describe(folder / "jpeg.dcm"), 0);
    // The syntax is accepted, but pixel data of undefined length gets no PixelDataAt entry, and
    // that is what fails here.
    EXPECT_TRUE(log.Contains("Error: No PixelData!"));

    EXPECT_EQ(Describe(folder / "missing.dcm"), 0);
    // A file that cannot be read also removes the elements of the one before, so stale tags are
    // not mistaken for its own.
    EXPECT_FALSE(DICOM::tags);
}

}  // namespace
