// The scan description from one file's element map.
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dicom/InvariantNumber.h"
#include "dicom/TransferSyntax.h"
#include "engine/core/Log.h"
#include "viewer/data/DICOM.h"

namespace Tavrisk {

namespace {

using ElementMap = DICOM::ElementMap;

// The UID a raw data set is taken to be in, as a file would pad it.
const std::string kImplicitLittle("1.2.840.10008.1.2\0", 18);

// Returns a pointer into the map, so it holds only while that element stays there. Null means the
// element is absent, which callers keep apart from one that is present but unreadable.
const std::string* Find(const ElementMap& map, const char* key) {
    const auto found = map.find(key);
    return found == map.end() ? nullptr : &found->second;
}

// A malformed number is reported by the keyword whose value it is, and the description stops there.
struct Malformed {
    // The element's keyword, which the catch at the end of getDcmInfo puts into the log line.
    std::string key;
};

// Three outcomes: an absent element gives `fallback`, a readable one its value, and one that is
// present but unreadable throws. A bad number therefore cannot pass for the default.
std::int32_t IntegerOf(const ElementMap& map, const char* key, std::int32_t fallback) {
    const std::string* text = Find(map, key);
    if (!text)
        return fallback;
    const std::optional<std::int32_t> value = InvariantNumber::ParseInt32(*text);
    if (!value)
        throw Malformed{key};
    return *value;
}

// Works like IntegerOf, but reports absence as an empty result, so that the caller can keep a
// field's old value or turn to another keyword, as the slice spacing does.
std::optional<float> FloatOf(const ElementMap& map, const char* key) {
    const std::string* text = Find(map, key);
    if (!text)
        return std::nullopt;
    const std::optional<float> value = InvariantNumber::ParseFloat(*text);
    if (!value)
        throw Malformed{key};
    return value;
}

// Cuts a multi-valued text at its backslashes. There is at least one part even for an empty text,
// so parts[0] may be read without a check, and empty parts are kept so that positions do not
// shift. The parts are views into `text`, which must outlive them.
std::vector<std::string_view> Split(std::string_view text) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (true) {
        const std::size_t cut = text.find('\\', start);
        parts.push_back(
            text.substr(start, cut == std::string_view::npos ? std::string_view::npos : cut - start));
        if (cut == std::string_view::npos)
            return parts;
        start = cut + 1;
    }
}

// Texts padded with spaces to an even length would otherwise fail the exact name comparisons.
std::string_view TrimTrailingSpaces(std::string_view text) {
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    return text;
}

// The comparison is exact and case-sensitive, so the caller trims first. An unknown name gives an
// empty result and leaves the caller's default standing.
std::optional<DICOM::PatientPosition> PositionNamed(std::string_view name) {
    using P = DICOM::PatientPosition;
    static constexpr std::pair<std::string_view, P> kNames[] = {
        {"HFP", P::HFP},   {"HFS", P::HFS},   {"HFDR", P::HFDR}, {"HFDL", P::HFDL},
        {"FFDR", P::FFDR}, {"FFDL", P::FFDL}, {"FFP", P::FFP},   {"FFS", P::FFS},
        {"LFP", P::LFP},   {"LFS", P::LFS},   {"RFP", P::RFP},   {"RFS", P::RFS},
        {"AFDR", P::AFDR}, {"AFDL", P::AFDL}, {"PFDR", P::PFDR}, {"PFDL", P::PFDL},
    };
    for (const auto& [text, position] : kNames)
        if (text == name)
            return position;
    return std::nullopt;
}

// Rounded to the nearest integer, halves to even, as a zero test of a direction cosine wants it.
bool RoundsToZero(float value) {
    // 0.5 rounds to 0 and passes, 0.51 rounds to 1 and does not. A small negative such as -0.3
    // rounds to -0, which equals 0.
    return std::nearbyint(value) == 0.0f;
}

// Returns getDcmInfo's failure result, so that one `return Fail(...)` both logs the reason and
// ends the description.
std::int32_t Fail(const std::string& line) {
    Engine::Log::Write(line);
    return 0;
}

}  // namespace

// Fills the fields in an order that matters: the channel count and bytes per voxel decide the
// photometric default, the slice count and the format further down. Returns 1 when the file is
// described, else 0. A failure undoes nothing: fields set before it keep their new values, and
// `tags` keeps the new map.
std::int32_t DICOM::DcmInfo::getDcmInfo(const std::string& fName, bool needsSwapping) {
    // 1. The element map, published as the file last described.
    DICOM::tags = DICOM::getElementsOfFile(fName, needsSwapping);
    // By now `tags` has been replaced even when reading gave no map, so the elements of the file
    // before are gone.
    if (!DICOM::tags)
        return 0;
    // A reference, not a copy: what is added to `map` below is seen by later users of `tags`.
    ElementMap& map = *DICOM::tags;

    // 2. Transfer syntax: a raw data set is implicit VR little endian.
    const std::string& syntax = map.try_emplace("TransferSyntaxUID", kImplicitLittle).first->second;
    // The default is stored only when the element is missing, and it then stays in the map.
    // `syntax` refers to the stored text, so the message can name it as the file wrote it.
    if (TransferSyntaxOf(syntax) == TransferSyntax::Other)
        return Fail("Unsupported TransferSyntax " + syntax + " in " + fName);

    try {
        // 3. Pixel data.
        if (const std::string* at = Find(map, "PixelDataAt")) {
            // The text holds two numbers split by a backslash, and the one after it is the length:
            // "1024\524288" gives 524288. A text without a backslash counts as malformed.
            const std::size_t cut = at->find('\\');
            const std::optional<std::int64_t> length =
                cut == std::string::npos ? std::nullopt : InvariantNumber::ParseInt64(at->substr(cut + 1));
            if (!length)
                throw Malformed{"PixelDataAt"};
            // Tested on the 64-bit value, because the cast below would lose the upper bits of a
            // larger length.
            if (*length > 2147483647)
                return Fail("Error: Max data length exceeded. Data larger than 2147483647");
            pixelDataLength = static_cast<std::int32_t>(*length);
        } else if (Find(map, "FloatPixelDataAt")) {
            return Fail("Error: FloatPixelDataAt not supported!");
        } else if (Find(map, "DoubleFloatPixelDataAt")) {
            return Fail("Error: DoubleFloatPixelData not supported!");
        } else {
            return Fail("Error: No PixelData!");
        }

        // 4. to 7. Samples.
        numChannels = IntegerOf(map, "SamplesPerPixel", 1);
        // Unlike the other sample elements this one has no usable default, since the voxel size
        // and with it the slice count are worked out from it.
        if (!Find(map, "BitsAllocated"))
            return Fail("Error: No BitsAllocated element present!");
        const std::int32_t bitsAllocated = IntegerOf(map, "BitsAllocated", 0);
        // Set first so that it serves as the fallback when BitsStored is absent.
        bitsStored = bitsAllocated;
        // Rounds up to whole bytes: 8 bits take 1, 12 bits take 1 + 1 = 2, and 16 bits take 2.
        bytesPerChannel = bitsAllocated / 8 + (bitsAllocated % 8 != 0 ? 1 : 0);
        bytesPerVoxel = numChannels * bytesPerChannel;
        bitsStored = IntegerOf(map, "BitsStored", bitsStored);
        pixelRepresentation = IntegerOf(map, "PixelRepresentation", 0);
        planarConfiguration = PlanarConfiguration::Interlaced;
        // The enumeration is numbered one above the element's value, so a stored 0 becomes 1 and a
        // stored 1 becomes 2.
        if (Find(map, "PlanarConfiguration"))
            planarConfiguration =
                static_cast<PlanarConfiguration>(IntegerOf(map, "PlanarConfiguration", 0) + 1);

        // 8. Photometric interpretation.
        using Code = DICOM::PhotometricInterpretationCode;
        // This default also stands when the element is present but names none of the three kinds
        // below: such a file counts as RGB with three channels and as MONOCHROME2 otherwise.
        photometricInterpretation = numChannels == 3 ? Code::RGB : Code::MONOCHROME2;
        if (const std::string* text = Find(map, "PhotometricInterpretation")) {
            const std::string_view name = TrimTrailingSpaces(*text);
            if (name == "MONOCHROME1")
                photometricInterpretation = Code::MONOCHROME1;
            else if (name == "MONOCHROME2")
                photometricInterpretation = Code::MONOCHROME2;
            else if (name == "RGB")
                photometricInterpretation = Code::RGB;
        } else {
            Engine::Log::Write(std::string("No PhotometricInterpretation tag present. Assuming ") +
                               (numChannels == 3 ? "RGB" : "MONOCHROME2"));
        }

        // 9. Windowing, for grey values only.
        if (photometricInterpretation == Code::MONOCHROME1 ||
            photometricInterpretation == Code::MONOCHROME2) {
            // Just the first of several windows is kept, as text: "40\400" gives "40". Without a
            // backslash, find gives npos and the whole text is taken. An absent element leaves the
            // field as it was.
            if (const std::string* center = Find(map, "WindowCenter"))
                windowingCenter = center->substr(0, center->find('\\'));
            if (const std::string* width = Find(map, "WindowWidth"))
                windowingWidth = width->substr(0, width->find('\\'));
        }

        // 10. Rescale. A missing slope keeps its field; the value range is then computed with slope 1.
        if (const std::optional<float> slope = FloatOf(map, "RescaleSlope"))
            rescaleSlope = *slope;
        // As with the slope, an absent intercept leaves the field untouched.
        if (const std::optional<float> intercept = FloatOf(map, "RescaleIntercept"))
            rescaleIntercept = *intercept;

        // 11. and 12. Counts.
        numVoxels = bytesPerVoxel == 0 ? 0 : pixelDataLength / bytesPerVoxel;
        if (!Find(map, "Columns"))
            return Fail("Error: No Columns element present!");
        nx = IntegerOf(map, "Columns", 0);
        if (!Find(map, "Rows"))
            return Fail("Error: No Rows element present!");
        ny = IntegerOf(map, "Rows", 0);
        // The slice count comes from the amount of data. With 524288 bytes at 2 bytes per voxel
        // there are 262144 voxels, and 512 columns by 512 rows make 1 slice. The zero test keeps
        // the divisions defined, and a zero side then fails the check below.
        nz = (nx == 0 || ny == 0) ? 0 : (numVoxels / nx) / ny;
        if (nz < 1)
            return Fail("Error: Not enough PixelData for specified dimensions.");

        // 13. Voxel size.
        dx = dy = dz = 1.0f;
        // The first number is the distance between rows and so goes to dy, the second the distance
        // between columns and goes to dx. One number alone is malformed, while a missing element
        // leaves both at 1.
        if (const std::string* spacing = Find(map, "PixelSpacing")) {
            const std::vector<std::string_view> parts = Split(*spacing);
            const std::optional<float> rows = InvariantNumber::ParseFloat(parts[0]);
            const std::optional<float> columns =
                parts.size() > 1 ? InvariantNumber::ParseFloat(parts[1]) : std::nullopt;
            if (!rows || !columns)
                throw Malformed{"PixelSpacing"};
            dy = *rows;
            dx = *columns;
        }
        // The distance between slices takes precedence, as it includes any gap or overlap that the
        // thickness does not show. With neither element dz stays 1.
        if (const std::optional<float> between = FloatOf(map, "SpacingBetweenSlices"))
            dz = *between;
        else if (const std::optional<float> thickness = FloatOf(map, "SliceThickness"))
            dz = *thickness;

        // 14. Patient position.
        patientPosition = DICOM::PatientPosition::HFS;
        // An absent or unknown position is no failure; HFS stays.
        if (const std::string* text = Find(map, "PatientPosition"))
            if (const std::optional<DICOM::PatientPosition> position =
                    PositionNamed(InvariantNumber::Trim(*text)))
                patientPosition = *position;

        // 15. Orientation.
        const DICOM::ScanOrientation before = ScanOrientation;
        // None is the result when the element is missing or holds fewer than six readable numbers.
        // The earlier value comes back only for six numbers that fit no main plane.
        ScanOrientation = DICOM::ScanOrientation::None;
        if (const std::string* text = Find(map, "ImageOrientationPatient")) {
            std::vector<float> cosines;
            for (std::string_view part : Split(*text)) {
                const std::optional<float> value = InvariantNumber::ParseFloat(part);
                // Ends the list here instead of throwing, so a bad number among the first six
                // counts as no orientation, and one after them is ignored.
                if (!value)
                    break;
                cosines.push_back(*value);
            }
            if (cosines.size() >= 6) {
                cosines.resize(6);
                imageOrientationPatient = cosines;
                ScanOrientation = before;  // an oblique orientation changes nothing
                // Numbers 0 to 2 are the row direction and 3 to 5 the column direction, each as x,
                // y, z. When neither has a z part the slice lies across the z axis: "1\0\0\0\1\0"
                // has 0 at places 2 and 5 and is Transverse. The tests for x and y follow the same
                // pattern, and the first match wins.
                if (RoundsToZero(cosines[2]) && RoundsToZero(cosines[5]))
                    ScanOrientation = DICOM::ScanOrientation::Transverse;
                else if (RoundsToZero(cosines[0]) && RoundsToZero(cosines[3]))
                    ScanOrientation = DICOM::ScanOrientation::Sagtial;
                else if (RoundsToZero(cosines[1]) && RoundsToZero(cosines[4]))
                    ScanOrientation = DICOM::ScanOrientation::Coronal;
            }
        }

        // 16. Format.
        using F = DICOM::FormatCode;
        const bool isSigned = pixelRepresentation != 0;
        // The format follows from channels and bytes together. One channel of 12 bits has 2 bytes
        // per voxel and becomes a 16-bit type, while three channels of 16 bits have 6 bytes and
        // are refused. Signedness counts for single-channel data alone.
        if (numChannels == 1 && bytesPerVoxel == 1)
            format = isSigned ? F::DICOM_TYPE_INT8 : F::DICOM_TYPE_UINT8;
        else if (numChannels == 1 && bytesPerVoxel == 2)
            format = isSigned ? F::DICOM_TYPE_INT16 : F::DICOM_TYPE_UINT16;
        else if (numChannels == 1 && bytesPerVoxel == 4)
            format = isSigned ? F::DICOM_TYPE_INT32 : F::DICOM_TYPE_UINT32;
        else if (numChannels == 3 && bytesPerVoxel == 3)
            format = F::DICOM_TYPE_RGB24;
        else if (numChannels == 4 && bytesPerVoxel == 4)
            format = F::DICOM_TYPE_RGBA32;
        else
            return Fail("Error: Unsupported DICOM format.");
    } catch (const Malformed& bad) {
        // A number that could not be read ends the description here, whichever step it came from.
        return Fail("Error: Malformed " + bad.key + " value in " + fName);
    }
    return 1;
}

}  // namespace Tavrisk
