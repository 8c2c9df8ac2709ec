/*
 * Checks DICOM::dicomDict, the table that turns a tag into its value representation and keyword,
 * against known rows, totals and exclusions. A key holds the element in its high half and the
 * group in its low half. A row's text is a two-letter VR followed directly by the keyword, so the
 * tests split it at index 2. The last test covers the host's byte order and the static tags and
 * info, which it resets before looking at them.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "engine/core/StaticState.h"
#include "viewer/data/DICOM.h"

namespace {

using Tavrisk::DICOM;

// Builds the key that a little-endian host gets by loading the four tag bytes as one 32-bit
// number. (0028,0010) is stored as 28 00 10 00, so Key(0x0028, 0x0010) gives 0x00100028.
std::uint32_t Key(std::uint16_t group, std::uint16_t element) {
    return static_cast<std::uint32_t>(element) << 16 | group;
}

TEST(DICOMDictionaryTest, KeysAreTheTagBytesOfALittleEndianDataSet) {
    struct Case {
        std::uint32_t key;
        const char* value;
    };
    const Case cases[] = {
        {0x00100028u, "USRows"},
        {0xE000FFFEu, "UNItem"},
        {0xE00DFFFEu, "UNItemDelimitationItem"},
        {0xE0DDFFFEu, "UNSequenceDelimitationItem"},
        {0x30006000u, "OBOverlayData"},
        {0x00107FE0u, "OBPixelData"},
        {0x00087FE0u, "OFFloatPixelData"},
        {0x00097FE0u, "ODDoubleFloatPixelData"},
        {0x01060028u, "USSmallestImagePixelValue"},
        {0x30060028u, "USLUTData"},
        {0x12000028u, "USGrayLookupTableData"},
        {0x10105400u, "OBWaveformData"},
        {0x006D0072u, "UNSelectorUNValue"},
        {0x00100002u, "UITransferSyntaxUID"},
        {0x00000000u, "ULGroupLength"},
        {0x51800000u, "LTOldMagnificationType"},
        {0x00000002u, "ULFileMetaInformationGroupLength"},
    };
    for (const Case& c : cases) {
        const auto row = DICOM::dicomDict.find(c.key);
        ASSERT_NE(row, DICOM::dicomDict.end()) << c.value;
        EXPECT_EQ(row->second, c.value);
    }
    // The literals above spell the keys out; this ties Key to the first of them, since the later
    // tests look rows up through it.
    ASSERT_EQ(DICOM::dicomDict.count(Key(0x0028, 0x0010)), 1u);
}

TEST(DICOMDictionaryTest, HoldsNoPrivateTagsGroupLengthsOrLaterInstancesOfRepeatingGroups) {
    for (const auto& [key, value] : DICOM::dicomDict) {
        const std::uint16_t group = key & 0xFFFF;
        const std::uint16_t element = key >> 16;
        EXPECT_EQ(group % 2, 0) << DICOM::tag2String(group, element);
        // Element 0 is normally a group length, which the table leaves out. Groups 0000 and 0002
        // keep theirs, while in 1000 and 1010 element 0 is an ordinary row of a repeating group,
        // such as ZonalMap.
        if (element == 0 && group != 0x0000 && group != 0x0002 && group != 0x1000 && group != 0x1010)
            ADD_FAILURE() << "group length " << DICOM::tag2String(group, element);
        // Two letters of VR and at least one of keyword.
        EXPECT_GE(value.size(), 3u);
    }
    EXPECT_FALSE(DICOM::dicomDict.contains(Key(0x0029, 0x1010)));
    EXPECT_FALSE(DICOM::dicomDict.contains(Key(0x6002, 0x3000)));
    EXPECT_FALSE(DICOM::dicomDict.contains(Key(0x0008, 0x0000)));
    EXPECT_FALSE(DICOM::dicomDict.contains(Key(0x7FE0, 0x0001)));
    EXPECT_FALSE(DICOM::dicomDict.contains(Key(0x5002, 0x3000)));
}

TEST(DICOMDictionaryTest, RowsByVrAreThoseOfTheEditionTheReaderFollows) {
    // The counts add up to the 4240 rows checked below, so a row whose VR changes shifts two of
    // them while the total stays the same.
    const std::map<std::string, int> expected = {
        {"AE", 19},  {"AS", 2},   {"AT", 24},  {"CS", 689}, {"DA", 57},  {"DS", 423}, {"DT", 44}, {"FD", 221},
        {"FL", 279}, {"IS", 216}, {"LO", 326}, {"LT", 60},  {"OB", 31},  {"OD", 3},   {"OF", 11}, {"OL", 6},
        {"OW", 24},  {"PN", 32},  {"SH", 128}, {"SL", 15},  {"SQ", 950}, {"SS", 18},  {"ST", 84}, {"TM", 54},
        {"UC", 7},   {"UI", 75},  {"UL", 74},  {"UN", 4},   {"UR", 7},   {"US", 333}, {"UT", 24}};
    std::map<std::string, int> byVr;
    std::map<std::uint16_t, int> byGroup;
    for (const auto& [key, value] : DICOM::dicomDict) {
        ++byVr[value.substr(0, 2)];
        ++byGroup[key & 0xFFFF];
    }
    EXPECT_EQ(DICOM::dicomDict.size(), 4240u);
    EXPECT_EQ(byVr, expected);
    // Checked before the lookups below, because operator[] would add an entry of 0 for a missing
    // group and change the size.
    EXPECT_EQ(byGroup.size(), 72u);
    EXPECT_EQ(byGroup[0x0018], 803);
    EXPECT_EQ(byGroup[0x300A], 393);
    EXPECT_EQ(byGroup[0x6000], 40);
}

TEST(DICOMDictionaryTest, OnlyDataSetTypeOccursTwiceAndOnlyTheListedRowsAreUn) {
    std::map<std::string, int> keywords;
    int unknown = 0;
    for (const auto& [key, value] : DICOM::dicomDict) {
        ++keywords[value.substr(2)];
        unknown += value.starts_with("UN");
        EXPECT_FALSE(value.starts_with("OV") || value.starts_with("SV") || value.starts_with("UV")) << value;
    }
    for (const auto& [keyword, count] : keywords)
        EXPECT_TRUE(count == 1 || keyword == "DataSetType") << keyword << " " << count;
    // (0000,0800) and (0008,0040) share this keyword, so a map keyed by keyword has one place for
    // both.
    EXPECT_EQ(keywords["DataSetType"], 2);
    EXPECT_EQ(DICOM::dicomDict.at(Key(0x0000, 0x0800)), "USDataSetType");
    EXPECT_EQ(DICOM::dicomDict.at(Key(0x0008, 0x0040)), "USDataSetType");
    EXPECT_EQ(unknown, 4);
}

TEST(DICOMDictionaryTest, CommandAndFileMetaGroupsAreComplete) {
    int command = 0, meta = 0;
    for (const auto& [key, value] : DICOM::dicomDict) {
        command += (key & 0xFFFF) == 0x0000;
        meta += (key & 0xFFFF) == 0x0002;
    }
    EXPECT_EQ(command, 46);
    EXPECT_EQ(meta, 12);
    // Repeating groups at their first instance.
    EXPECT_EQ(DICOM::dicomDict.at(Key(0x1010, 0x0000)).substr(2), "ZonalMap");
    EXPECT_TRUE(DICOM::dicomDict.contains(Key(0x0028, 0x0808)));
    EXPECT_TRUE(DICOM::dicomDict.contains(Key(0x0020, 0x3100)));
    EXPECT_TRUE(DICOM::dicomDict.contains(Key(0x7F00, 0x0010)));
}

TEST(DICOMDictionaryTest, ByteOrderOfThisHostAndAFreshDescription) {
    EXPECT_EQ(DICOM::LSB_FIRST, 1);
    EXPECT_EQ(DICOM::MSB_FIRST, 2);
    EXPECT_EQ(DICOM::getByteOrder(), std::endian::native == std::endian::little ? 1 : 2);

    // tags and info are static and may still hold what an earlier test in the same process read.
    Engine::StaticState::ResetAll();
    EXPECT_FALSE(DICOM::tags.has_value());
    const DICOM::DcmInfo& info = DICOM::info;
    EXPECT_EQ(info.nx + info.ny + info.nz + info.numVoxels + info.bytesPerVoxel + info.pixelDataLength, 0);
    EXPECT_EQ(info.rescaleSlope, 0.0f);
    EXPECT_FALSE(info.seriesUUID || info.windowingCenter || info.imageOrientationPatient ||
                 info.averageSpacing);
    EXPECT_EQ(info.format, DICOM::FormatCode::DICOM_TYPE_UNKNOWN);
    EXPECT_EQ(info.photometricInterpretation, DICOM::PhotometricInterpretationCode::MONOCHROME1);
}

}  // namespace
