/*
 * Turns a SliceFile's fields into the bytes of a DICOM slice and runs the volume reader on such
 * files inside a small scene. Maker lays the elements out and Write wraps them as an explicit
 * little-endian file, with Samples16 supplying pixel bytes in the order the file needs. SetUp must
 * have put the host component into the begun scene before Load starts the reader's routine on it
 * and steps frames until the routine reports completion or the frame limit is reached.
 */
#include "tests/dicom/DicomLoadFixture.h"

#include "engine/core/SceneObject.h"

namespace Tavrisk::Testing {

Support::DicomFileMaker SliceFile::Maker() const {
    Support::DicomFileMaker m;
    m.Text(0x0008, 0x0060, "CS", "CT");
    // Goes in ahead of the geometry and pixel elements, so a reader meets a sequence or private
    // element before the values it needs.
    if (early)
        early(m);
    // An empty string leaves the element out altogether instead of writing it with zero length,
    // which is how a test gets a file without it.
    if (!spacingBetween.empty())
        m.Text(0x0018, 0x0088, "DS", spacingBetween);
    m.Text(0x0020, 0x000D, "UI", study).Text(0x0020, 0x000E, "UI", series);
    if (!instanceNumber.empty())
        m.Text(0x0020, 0x0013, "IS", instanceNumber);
    if (!position.empty())
        m.Text(0x0020, 0x0032, "DS", position);
    if (!orientation.empty())
        m.Text(0x0020, 0x0037, "DS", orientation);
    if (!sliceLocation.empty())
        m.Text(0x0020, 0x1041, "DS", sliceLocation);
    m.US(0x0028, 0x0002, {static_cast<std::uint16_t>(samples)});
    if (!photometric.empty())
        m.Text(0x0028, 0x0004, "CS", photometric);
    if (planar >= 0)
        m.US(0x0028, 0x0006, {static_cast<std::uint16_t>(planar)});
    m.US(0x0028, 0x0010, {static_cast<std::uint16_t>(rows)})
        .US(0x0028, 0x0011, {static_cast<std::uint16_t>(columns)})
        .US(0x0028, 0x0100, {static_cast<std::uint16_t>(bitsAllocated)})
        .US(0x0028, 0x0101, {static_cast<std::uint16_t>(bitsStored)})
        .US(0x0028, 0x0103, {static_cast<std::uint16_t>(representation)});
    if (!intercept.empty())
        m.Text(0x0028, 0x1052, "DS", intercept);
    if (!slope.empty())
        m.Text(0x0028, 0x1053, "DS", slope);
    m.Bytes(0x7FE0, 0x0010, bitsAllocated == 8 ? "OB" : "OW", pixels);
    return m;
}

void SliceFile::Write(const std::filesystem::path& file) const {
    Support::DicomFileMaker::Write(file, Maker().Part10(Support::DicomFileMaker::Encoding::ExplicitLittle));
}

std::vector<std::uint8_t> Samples16(const std::vector<int>& values) {
    std::vector<std::uint8_t> bytes;
    // Low byte first, and negative values keep their two's complement pattern: 300 (0x012C) gives
    // 2C 01, -2 gives FE FF.
    for (int v : values) {
        bytes.push_back(static_cast<std::uint8_t>(v & 0xFF));
        bytes.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
    }
    return bytes;
}

void DicomLoadFixture::SetUp() {
    SceneFixture::SetUp();
    host = scene().CreateObject("Loader")->AddComponent<LoaderHost>();
    scene().Begin();
}

DicomLoadFixture::Outcome DicomLoadFixture::Load(const std::filesystem::path& file, VolumeTextureFormat force,
                                                 int maxFrames) {
    Outcome outcome;
    FloatEvent progress;
    progress.AddListener([&outcome](float value) { outcome.progress.push_back(value); });
    Ref<bool> completed;
    Ref<int> returned;
    // Stays -1 if the routine never sets a result, so a load that hit the frame limit differs from
    // one that returned 0.
    returned.value = -1;
    host->StartRoutine(
        reader.loadFile(file.string(), force, progress, PlanarConfiguration::Native, completed, returned));
    while (!completed.value && outcome.frames < maxFrames) {
        Step();
        ++outcome.frames;
    }
    outcome.returned = returned.value;
    outcome.completed = completed.value;
    return outcome;
}

}  // namespace Tavrisk::Testing
