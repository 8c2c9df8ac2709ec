/*
 * Writes small DICOM files and checks the map of keyword to text that DICOM::getElementsOfFile
 * makes of them. The walk goes from element to element by their lengths, so most cases place a
 * marker element behind a difficult one and look whether it was reached, or kept out. Pixel data
 * is noted as offset and length under a key ending in "At" instead of being copied. The tests
 * without the fixture take the helpers one by one: the text of each VR, byte swapping, bit masks,
 * rescaling and the order in which maps are sorted.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "support/DicomFileMaker.h"
#include "tests/support/TempFolder.h"
#include "viewer/data/DICOM.h"

namespace {

namespace fs = std::filesystem;
using Tavrisk::DICOM;
using Tavrisk::Support::DicomFileMaker;
using Tavrisk::Testing::TempFolder;
using Encoding = DicomFileMaker::Encoding;
using Bytes = std::vector<std::uint8_t>;

// Each test gets its own fixture and so its own folder; a file name used again within a test's
// loop replaces the previous file.
class DICOMParserTest : public ::testing::Test {
protected:
    fs::path Write(const std::string& name, const Bytes& bytes) {
        const fs::path file = folder / name;
        // A name may hold a folder of its own, as "scan.zip.d/one.dcm" does below.
        fs::create_directories(file.parent_path());
        DicomFileMaker::Write(file, bytes);
        return file;
    }
    std::optional<DICOM::ElementMap> Parse(const std::string& name, const Bytes& bytes) {
        return DICOM::getElementsOfFile(Write(name, bytes).string(), false);
    }

    TempFolder folder;
};

// A little data set with a few elements of the kinds the reader relies on.
DicomFileMaker Basic() {
    // Modality comes first so that a raw data set starts with the bytes 08 00, by which a file
    // without the DICM letters is recognised. The elements are not in ascending tag order.
    DicomFileMaker maker;
    maker.Text(0x0008, 0x0060, "CS", "CT")
        .Text(0x0020, 0x000E, "UI", "1.2.3")
        .US(0x0028, 0x0010, {512})
        .Text(0x0028, 0x0004, "CS", "MONOCHROME2")
        .Text(0x0008, 0x1030, "LO", std::string(120, 'x'));  // so that a raw data set has 132 bytes and more
    return maker;
}

TEST_F(DICOMParserTest, PartTenFileGivesPathNameAndMetaAndDataSetElements) {
    const auto map = Parse("one.dcm", Basic().Part10(Encoding::ExplicitLittle));
    ASSERT_TRUE(map);
    EXPECT_EQ(map->at("FilePath"), (folder / "one.dcm").string());
    EXPECT_EQ(map->at("FileName"), "one.dcm");
    // The UID of odd length keeps its padding NUL, the code string its padding space.
    EXPECT_EQ(map->at("TransferSyntaxUID"), std::string("1.2.840.10008.1.2.1\0", 20));
    // An OB value is written byte by byte in decimal, with a backslash between the numbers.
    EXPECT_EQ(map->at("FileMetaInformationVersion"), "0\\1");
    EXPECT_EQ(map->at("Modality"), "CT");
    // The count of 6 keeps the NUL in the expected string; without it the constructor would stop
    // after "1.2.3".
    EXPECT_EQ(map->at("SeriesInstanceUID"), std::string("1.2.3\0", 6));
    EXPECT_EQ(map->at("Rows"), "512");
    EXPECT_EQ(map->at("PhotometricInterpretation"), "MONOCHROME2 ");
    EXPECT_FALSE(map->contains("PixelDataAt"));
}

TEST_F(DICOMParserTest, ImplicitDataSetsAreReadRawAndAfterAnExplicitMetaGroup) {
    const auto raw = Parse("raw", Basic().DataSet(Encoding::ImplicitLittle));
    ASSERT_TRUE(raw);
    EXPECT_EQ(raw->at("Rows"), "512");
    EXPECT_EQ(raw->at("Modality"), "CT");
    // A raw data set has no meta group to take the UID from. getDcmInfo adds one to its own map
    // later, but the parser does not.
    EXPECT_FALSE(raw->contains("TransferSyntaxUID"));

    const auto part10 = Parse("implicit.dcm", Basic().Part10(Encoding::ImplicitLittle));
    ASSERT_TRUE(part10);
    EXPECT_EQ(part10->at("Rows"), "512");
    EXPECT_EQ(part10->at("PhotometricInterpretation"), "MONOCHROME2 ");
}

TEST_F(DICOMParserTest, FilesThatAreNotDicomGiveNone) {
    // 131 bytes starting with 08 00: the size alone, one byte under the minimum, is what rules the
    // file out.
    Bytes small(131, 0);
    small[0] = 0x08;
    EXPECT_FALSE(Parse("small", small));
    EXPECT_FALSE(DICOM::isDICOM((folder / "small").string()));

    // The smallest file that passes: a preamble of 128 bytes and the four letters, with no element
    // behind them.
    Bytes justEnough(132, 0);
    std::copy_n("DICM", 4, justEnough.begin() + 128);
    const auto map = Parse("just", justEnough);
    ASSERT_TRUE(map);
    EXPECT_EQ(map->size(), 2u);  // FilePath and FileName
    EXPECT_TRUE(DICOM::isDICOM((folder / "just").string()));

    // One or three of the four letters, and no 08 00 at the start.
    for (const char* letters : {"DXXX", "DICX", "XICM", "dicm"}) {
        // Three matching letters are not enough, and neither are all four in lower case.
        Bytes bytes = Basic().Part10(Encoding::ExplicitLittle);
        std::copy_n(letters, 4, bytes.begin() + 128);
        EXPECT_FALSE(Parse("letters", bytes)) << letters;
        EXPECT_FALSE(DICOM::isDICOM((folder / "letters").string())) << letters;
    }
    EXPECT_FALSE(DICOM::getElementsOfFile((folder / "missing.dcm").string(), false));
    EXPECT_FALSE(DICOM::isDICOM((folder / "missing.dcm").string()));
    EXPECT_FALSE(DICOM::getElementsOfFile(folder.path().string(), false));  // a folder
    // Inside a folder whose name holds ".zip".
    EXPECT_FALSE(Parse("scan.zip.d/one.dcm", Basic().Part10(Encoding::ExplicitLittle)));
}

TEST_F(DICOMParserTest, UnknownGroupLengthAndPrivateTagsAreSkippedByTheirLength) {
    DicomFileMaker maker;
    maker
        .UL(0x0008, 0x0000, {1234})  // group length: no row
        .Text(0x0008, 0x0060, "CS", "MR")
        .Text(0x0009, 0x0010, "LO", "PRIVATE CREATOR")  // private
        .Bytes(0x0016, 0x0001, "OB", Bytes(10, 0x7F))   // a group of a later edition
        .Text(0x0010, 0x0010, "PN", "Doe^Jane")
        .Text(0x0010, 0x4000, "LT", std::string(120, 'x'));
    // Implicit elements carry no VR, so for a tag without a dictionary row the length is all there
    // is to step over it. A wrong step over the 10 bytes of 7F would lose PatientName behind them.
    const auto map = Parse("skips", maker.DataSet(Encoding::ImplicitLittle));
    ASSERT_TRUE(map);
    EXPECT_EQ(map->at("Modality"), "MR");
    EXPECT_EQ(map->at("PatientName"), "Doe^Jane");
    // FilePath, FileName and the three elements that have a dictionary row.
    EXPECT_EQ(map->size(), 5u);
}

TEST_F(DICOMParserTest, OnlyTopLevelElementsDescribeTheFile) {
    // An icon image two sequences deep, with its own rows, series and pixel data, before the file's own; a
    // defined-length sequence too. Nothing of either reaches the map.
    DicomFileMaker icon;
    // The same tags as the file's own elements further down. If nested values were recorded, Rows
    // could become 8 and the series 9.9.9.
    icon.Text(0x0020, 0x000E, "UI", "9.9.9")
        .US(0x0028, 0x0010, {8})
        .Bytes(0x7FE0, 0x0010, "OB", Bytes(16, 7));
    DicomFileMaker outer;
    // The last argument true writes the sequence with undefined length, closed by a delimiter, so
    // the walk has to find its end by going through the items; false gives it a defined length.
    outer.Text(0x0008, 0x0100, "SH", "NESTED").Sequence(0x0088, 0x0200, {icon}, true);
    DicomFileMaker defined;
    defined.Text(0x0008, 0x0104, "LO", "INSIDE A DEFINED SEQUENCE");
    for (Encoding encoding : {Encoding::ExplicitLittle, Encoding::ImplicitLittle}) {
        SCOPED_TRACE(encoding == Encoding::ExplicitLittle ? "explicit" : "implicit");
        DicomFileMaker maker;
        maker.Text(0x0008, 0x0060, "CS", "CT")
            .Sequence(0x0008, 0x1250, {outer}, true)
            .Sequence(0x0008, 0x1150, {defined}, false)
            .Text(0x0020, 0x000E, "UI", "1.2.3")
            .US(0x0028, 0x0010, {2})
            .Text(0x0010, 0x0010, "PN", "")  // zero length: not recorded
            .Bytes(0x7FE0, 0x0010, "OW", Bytes(8, 1));
        const Bytes bytes = maker.Part10(encoding);
        const auto map = Parse("sequences.dcm", bytes);
        ASSERT_TRUE(map);
        EXPECT_EQ(map->at("SeriesInstanceUID"), std::string("1.2.3\0", 6));
        EXPECT_EQ(map->at("Rows"), "2");
        // The pixel value is the last thing in the file, so its 8 bytes begin 8 before the end.
        // The text is the offset, a backslash and the length.
        EXPECT_EQ(map->at("PixelDataAt"), std::to_string(bytes.size() - 8) + "\\8");
        // The last two stand at the top level: PatientName was written empty, and a sequence
        // itself gets no entry either.
        for (const char* nested : {"CodeValue", "CodeMeaning", "PatientName", "RelatedSeriesSequence"})
            EXPECT_FALSE(map->contains(nested)) << nested;
    }
}

TEST_F(DICOMParserTest, TheTransferSyntaxDecidesHowTheDataSetIsWalked) {
    // Implicit elements whose 32-bit length spells a VR code in its low bytes ("DS" is 0x5344), under every
    // spelling of the implicit UID: the walk must not take the length for a VR.
    DicomFileMaker maker;
    // The length 0x5344 is stored as 44 53 00 00, which puts "DS" where an explicit element has
    // its VR. Read that way, the next two bytes would give a length of 0, and the walk would carry
    // on inside the AB bytes and miss Rows.
    maker.Text(0x0008, 0x0060, "CS", "CT")
        .Bytes(0x0029, 0x1010, "OB", Bytes(0x5344, 0xAB))
        .US(0x0028, 0x0010, {146})
        .Bytes(0x7FE0, 0x0010, "OB", Bytes(4, 1));
    // The UID has 17 characters; it comes padded with a NUL, padded with a space, and bare.
    for (const std::string& syntax : {std::string("1.2.840.10008.1.2\0", 18),
                                      std::string("1.2.840.10008.1.2 "), std::string("1.2.840.10008.1.2")}) {
        SCOPED_TRACE(syntax);
        const Bytes bytes = maker.Part10(Encoding::ImplicitLittle, syntax);
        const auto map = Parse("implicit.dcm", bytes);
        ASSERT_TRUE(map);
        EXPECT_EQ(map->at("Rows"), "146");
        EXPECT_EQ(map->at("PixelDataAt"), std::to_string(bytes.size() - 4) + "\\4");
        EXPECT_EQ(map->at("TransferSyntaxUID"), syntax);  // as the file holds it
    }
}

TEST_F(DICOMParserTest, PixelDataIsRecordedByPositionAndEndsTheWalk) {
    DicomFileMaker maker = Basic();
    maker.Bytes(0x7FE0, 0x0010, "OW", Bytes(64, 1)).Text(0x0010, 0x0010, "PN", "AFTER^PIXELS");
    const Bytes bytes = maker.Part10(Encoding::ExplicitLittle);
    const auto map = Parse("pixels.dcm", bytes);
    ASSERT_TRUE(map);
    // The trailing PatientName takes 20 bytes: 4 of tag, 2 of VR, 2 of length and the 12
    // characters of its value.
    const std::size_t offset = bytes.size() - 64 - 20;  // the value, before the trailing element
    EXPECT_EQ(map->at("PixelDataAt"), std::to_string(offset) + "\\64");
    // The value is filled with 1, so this shows that the offset points past the element's header.
    EXPECT_EQ(bytes[offset], 1);
    EXPECT_FALSE(map->contains("PatientName"));

    // Float pixels are noted under their own keyword, so a reader that asks for PixelDataAt does
    // not find them.
    DicomFileMaker floats = Basic();
    floats.Bytes(0x7FE0, 0x0008, "OF", Bytes(16, 0));
    const auto floatMap = Parse("floats.dcm", floats.Part10(Encoding::ExplicitLittle));
    ASSERT_TRUE(floatMap);
    EXPECT_TRUE(floatMap->contains("FloatPixelDataAt"));
    EXPECT_FALSE(floatMap->contains("PixelDataAt"));
}

TEST_F(DICOMParserTest, EncapsulatedPixelDataIsWalkedThroughFragment) {
    DicomFileMaker maker = Basic();
    // A length of FFFFFFFF means undefined: the pixels follow as items up to a sequence delimiter.
    // The six bytes of the second item read like the start of (0008,0060) CS, so a walk that
    // looked inside it could disturb Modality.
    maker.Header(0x7FE0, 0x0010, "OB", 0xFFFFFFFFu)
        .Header(0xFFFE, 0xE000, "", 0)  // empty offset table
        .Header(0xFFFE, 0xE000, "", 6)
        .Raw({0x08, 0x00, 0x60, 0x00, 0x43, 0x53})  // a fragment that looks like an element
        .Header(0xFFFE, 0xE0DD, "", 0)
        .Bytes(0xFFFC, 0xFFFC, "OB", {1, 2});
    const auto map = Parse("jpeg.dcm", maker.Part10(Encoding::ExplicitLittle, "1.2.840.10008.1.2.4.70"));
    ASSERT_TRUE(map);
    // Fragments are no single run of samples, so no position is noted. getDcmInfo then reports
    // that there is no pixel data.
    EXPECT_FALSE(map->contains("PixelDataAt"));
    // This element stands behind the delimiter. Unlike pixel data of known length, the
    // encapsulated kind does not end the walk.
    EXPECT_EQ(map->at("DataSetTrailingPadding"), "1\\2");
    EXPECT_EQ(map->at("Modality"), "CT");
}

TEST_F(DICOMParserTest, LengthsBeyondTheFileEndTheWalkWithoutReadingPastIt) {
    // Each tail is put behind a complete file and breaks off or claims more than is there. The
    // elements before it must stay in the map, so a bad length ends the walk but does not fail the
    // file.
    struct Case {
        const char* name;
        DicomFileMaker tail;
    };
    std::vector<Case> cases;
    cases.push_back({"value longer than the file", DicomFileMaker().Header(0x0010, 0x0010, "PN", 40)});
    // ST has a 16-bit length field, and 0xFFFF is the most it can claim.
    cases.push_back({"length near 2^32", DicomFileMaker().Header(0x0008, 0x2111, "ST", 0xFFFF)});
    // Added to a 32-bit position this length would wrap round: 1000 + 0xFFFFFFF0 gives 984, which
    // is 16 bytes back and inside the file again.
    cases.push_back({"long length near 2^32", DicomFileMaker().Header(0x0008, 0x0070, "UT", 0xFFFFFFF0u)});
    // One less than the mark for undefined length, so it counts as a real length, here on a tag
    // that is skipped.
    cases.push_back({"unknown tag near 2^32", DicomFileMaker().Header(0x0009, 0x0010, "OB", 0xFFFFFFFEu)});
    // 7 of the 8 bytes of a short header; the next case has 9 of the 12 bytes that the long form
    // with its two reserved bytes needs.
    cases.push_back({"header cut short", DicomFileMaker().Raw({0x10, 0x00, 0x10, 0x00, 'P', 'N', 0x08})});
    cases.push_back(
        {"long header cut short", DicomFileMaker().Raw({0x10, 0x00, 0x10, 0x00, 'O', 'B', 0, 0, 9})});
    for (const Case& c : cases) {
        DicomFileMaker maker = Basic();
        Bytes bytes = maker.Part10(Encoding::ExplicitLittle);
        const Bytes tail = c.tail.DataSet(Encoding::ExplicitLittle);
        bytes.insert(bytes.end(), tail.begin(), tail.end());
        const auto map = Parse("cut.dcm", bytes);
        ASSERT_TRUE(map) << c.name;
        EXPECT_EQ(map->at("Rows"), "512") << c.name;
        EXPECT_FALSE(map->contains("PatientName")) << c.name;
        EXPECT_FALSE(map->contains("Manufacturer")) << c.name;
    }
}

// The profile's value alone is as long as the window, and the preamble, meta group and Modality
// come before it, so its end lies outside. The walk stops there, and PatientName behind it is not
// seen either.
TEST_F(DICOMParserTest, TheHeaderWindowIsTheFirstSixteenMebibytes) {
    DicomFileMaker maker;
    maker.Text(0x0008, 0x0060, "CS", "CT")
        .Bytes(0x0028, 0x2000, "OB", Bytes(16u * 1024 * 1024, 0))  // an ICC profile of 16 MiB
        .Text(0x0010, 0x0010, "PN", "BEYOND");
    const auto map = Parse("big.dcm", maker.Part10(Encoding::ExplicitLittle));
    ASSERT_TRUE(map);
    EXPECT_EQ(map->at("Modality"), "CT");
    EXPECT_FALSE(map->contains("ICCProfile"));  // its value does not fit in the window
    EXPECT_FALSE(map->contains("PatientName"));
}

TEST(DICOMValueTextTest, EachVrHasItsText) {
    struct Case {
        const char* vr;
        Bytes value;
        std::string text;
    };
    // Bytes are in little-endian order. OW and OL are read as signed: 18 FC is 0xFC18 = 64536,
    // less 65536 gives -1000. AT gives group and element in decimal, so (0028,0010) becomes 40\16.
    // In texts a byte beyond ASCII such as E9 turns into a question mark while the NUL stays. SQ,
    // UN and an unknown VR give the empty text.
    const Case cases[] = {
        {"US", {0x00, 0x02, 0x01, 0x00}, "512\\1"},
        {"SS", {0xFF, 0xFF, 0x00, 0x80}, "-1\\-32768"},
        {"OW", {0x18, 0xFC}, "-1000"},
        {"UL", {0xFF, 0xFF, 0xFF, 0xFF}, "4294967295"},
        {"SL", {0xFE, 0xFF, 0xFF, 0xFF, 0x02, 0x00, 0x00, 0x00}, "-2\\2"},
        {"OL", {0x00, 0x00, 0x00, 0x80}, "-2147483648"},
        {"FL", {0x00, 0x00, 0x00, 0x3F, 0xCD, 0xCC, 0xCC, 0x3D}, "0.5\\0.1"},
        {"FD", {0, 0, 0, 0, 0, 0, 0xF8, 0x3F}, "1.5"},
        {"OD", {0, 0, 0, 0, 0, 0x88, 0xC3, 0x40}, "10000"},
        {"OB", {0, 1, 255}, "0\\1\\255"},
        {"AT", {0x28, 0x00, 0x10, 0x00}, "40\\16"},
        {"LO", {'a', 0xE9, 'b', 0}, std::string("a?b\0", 4)},
        {"SQ", {1, 2, 3, 4}, ""},
        {"UN", {1, 2}, ""},
        {"XX", {1, 2}, ""},
    };
    for (const Case& c : cases) {
        // A copy, because the call works on the caller's array and can reorder its bytes, as the
        // last check of this test shows.
        Bytes bytes = c.value;
        EXPECT_EQ(
            DICOM::getElemValueAsString(bytes, 0, c.vr, static_cast<std::uint32_t>(bytes.size()), false),
            c.text)
            << c.vr;
    }
    // The C locale's formatting whatever the process's locale: decimal points, never commas.
    Bytes floats = {0x00, 0x00, 0xC0, 0x3F};
    EXPECT_EQ(DICOM::getElemValueAsString(floats, 0, "FL", 4, false), "1.5");

    // Values outside the array give the empty text; a length of 0 too.
    Bytes shortArray = {1, 2};
    EXPECT_EQ(DICOM::getElemValueAsString(shortArray, 0, "US", 4, false), "");
    EXPECT_EQ(DICOM::getElemValueAsString(shortArray, 3, "US", 2, false), "");
    EXPECT_EQ(DICOM::getElemValueAsString(shortArray, 0, "US", 0, false), "");

    // A big-endian host reverses each number in the array before reading it.
    Bytes swapped = {0x02, 0x00, 0x00, 0x01};
    // Reversing each pair turns 02 00 00 01 into 00 02 01 00. A little-endian host reads that as
    // 512 and 1, a big-endian one as 2 and 256.
    EXPECT_EQ(DICOM::getElemValueAsString(swapped, 0, "US", 4, true),
              std::endian::native == std::endian::little ? "512\\1" : "2\\256");
    EXPECT_EQ(swapped, (Bytes{0x00, 0x02, 0x01, 0x00}));
}

TEST(DICOMHelpersTest, SwapMaskRescaleAndTagText) {
    Bytes words = {1, 2, 3, 4, 5, 6, 7};
    // Three words of two bytes from offset 1 cover bytes 1 to 6, so 2 3, 4 5 and 6 7 each change
    // places and byte 0 stays.
    DICOM::swapBytes(3, 2, words, 1);  // only two whole words fit after byte 1... and the third
    EXPECT_EQ(words, (Bytes{1, 3, 2, 5, 4, 7, 6}));
    // The first four bytes 1 3 2 5 become 5 2 3 1. A second element would need bytes 4 to 7, but
    // the last index is 6, so it is left alone.
    DICOM::swapBytes(2, 4, words, 0);  // the second element would reach past the end
    EXPECT_EQ(words, (Bytes{5, 2, 3, 1, 4, 7, 6}));

    // 12 of 16 bits: cleared for unsigned samples, filled with the sign for signed ones.
    Bytes samples = {0xFF, 0xFF, 0x00, 0x0C, 0xFF, 0x03};  // 0xFFFF, 0x0C00, 0x03FF
    Bytes unsignedSamples = samples;
    // 0xFFFF keeps its low 12 bits and becomes 0x0FFF; the other two samples already fit.
    DICOM::maskBits16(12, 3, unsignedSamples, 0);
    EXPECT_EQ(unsignedSamples, (Bytes{0xFF, 0x0F, 0x00, 0x0C, 0xFF, 0x03}));
    Bytes signedSamples = samples;
    // Bit 11 is the sign of a 12-bit sample. It is set in 0x0C00, which becomes 0xFC00 or -1024,
    // and clear in 0x03FF, which stays.
    DICOM::maskBits16(12, 3, signedSamples, 0, true);
    EXPECT_EQ(signedSamples, (Bytes{0xFF, 0xFF, 0x00, 0xFC, 0xFF, 0x03}));
    Bytes bytes = {0xFF, 0x81};
    DICOM::maskBits8(7, 5, bytes, 1);  // from sample 1 on, and no further than the array
    EXPECT_EQ(bytes, (Bytes{0xFF, 0x01}));
    Bytes wide = {0xFF, 0xFF, 0xFF, 0xFF};
    DICOM::maskBits32(20, 1, wide, 0);
    EXPECT_EQ(wide, (Bytes{0xFF, 0xFF, 0x0F, 0x00}));

    // The intercept comes before the slope: 1000 * 1 - 1024 = -24, then 10 * 0.5 + 5 = 10.
    EXPECT_FLOAT_EQ(DICOM::getHuValue(1000, -1024, 1), -24);
    EXPECT_FLOAT_EQ(DICOM::getHuValue(10, 5, 0.5f), 10);
    EXPECT_EQ(DICOM::tag2String(0x7FE0, 0x10), "(7FE0,0010)");
    EXPECT_EQ(DICOM::tag2String(0x28, 0x10), "(0028,0010)");
}

TEST(DICOMOrderTest, NumbersFirstByValueThenTextsIgnoringCaseThenMapsWithoutTheKey) {
    // A null number gives a map without the key, which sorts behind those that have it.
    auto map = [](const char* number) {
        DICOM::ElementMap m;
        if (number)
            m["InstanceNumber"] = number;
        return m;
    };
    std::vector<DICOM::ElementMap> maps = {map("A"),   map(nullptr),  map("10"), map("b"),
                                           map(" 9 "), map("-1.5e1"), map("(2)")};
    std::stable_sort(maps.begin(), maps.end(), DICOM::DictStrStrComparer("InstanceNumber"));
    std::vector<std::string> order;
    for (const auto& m : maps)
        order.push_back(m.contains("InstanceNumber") ? m.at("InstanceNumber") : "-");
    // By value 9 comes before 10, which a comparison of texts would turn round. Spaces, exponents
    // and parentheses are accepted as parts of a number. The "-" stands for the map without the
    // key.
    EXPECT_EQ(order, (std::vector<std::string>{"-1.5e1", "(2)", " 9 ", "10", "A", "b", "-"}));
    const DICOM::DictStrStrComparer byNumber("InstanceNumber");
    EXPECT_EQ(byNumber.sortKey, "InstanceNumber");
    EXPECT_EQ(byNumber.Compare(map("10"), map("9")), 1);
    EXPECT_EQ(byNumber.Compare(map("9.0"), map("9")), 0);
    EXPECT_EQ(byNumber.Compare(map("a"), map("A")), 0);
    EXPECT_EQ(byNumber.Compare(map("NaN"), map("1")), 1);  // no number: a text
}

}  // namespace
