/*
 * Builds DICOM files in memory, element by element, and makes phantom CT images with them. The
 * chained calls only append entries; DataSet later encodes these in the order they were added,
 * without sorting or checking them, so one maker can be written in either encoding. Part10 puts
 * the preamble and the meta group in front, and Write stores the bytes. The phantom functions fill
 * a maker with a common header and the pixels of one slice or of all slices.
 */
#include "support/DicomFileMaker.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <system_error>

namespace Tavrisk::Support {

namespace {

// Low byte first by shifting, whatever the host's byte order: 0x7FE0 becomes E0 7F.
void Put16(std::vector<std::uint8_t>& out, std::uint16_t value) {
    out.push_back(static_cast<std::uint8_t>(value));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}

void Put32(std::vector<std::uint8_t>& out, std::uint32_t value) {
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// In explicit encoding these VRs have two reserved bytes and a 32-bit length; others get a 16-bit
// length. PutHeader picks the layout by this answer, and a wrong one would shift everything a
// reader sees after it.
bool IsLongVr(std::string_view vr) {
    static constexpr std::string_view kLong[] = {"OB", "OD", "OF", "OL", "OW", "SQ", "UC", "UR", "UT", "UN"};
    return std::find(std::begin(kLong), std::end(kLong), vr) != std::end(kLong);
}

// Writes tag, VR and length without a value. An implicit header takes 8 bytes, an explicit one 8
// or, for a long VR, 12. A VR that does not have two characters also takes the implicit form,
// which keeps the reads of vr[0] and vr[1] in range.
void PutHeader(std::vector<std::uint8_t>& out, std::uint16_t group, std::uint16_t element,
               std::string_view vr, std::uint32_t length, DicomFileMaker::Encoding encoding) {
    Put16(out, group);
    Put16(out, element);
    // Items and delimiters carry no VR in either encoding.
    if (encoding == DicomFileMaker::Encoding::ImplicitLittle || group == 0xFFFE || vr.size() != 2) {
        Put32(out, length);
        return;
    }
    out.push_back(static_cast<std::uint8_t>(vr[0]));
    out.push_back(static_cast<std::uint8_t>(vr[1]));
    if (IsLongVr(vr)) {
        Put16(out, 0);
        Put32(out, length);
    } else {
        // Only 16 bits are available here, so a value under a short VR may have at most 65535
        // bytes; larger data needs a long VR such as OW.
        Put16(out, static_cast<std::uint16_t>(length));
    }
}

// Copies the values' memory as it stands, so the result is little-endian on a little-endian host.
template <class T>
std::vector<std::uint8_t> LittleEndian(const std::vector<T>& values) {
    std::vector<std::uint8_t> bytes(values.size() * sizeof(T));
    // An empty vector may have a null data pointer, which memcpy must not be given even for zero
    // bytes.
    if (!values.empty())
        std::memcpy(bytes.data(), values.data(), bytes.size());
    return bytes;
}

constexpr std::string_view kExplicit = "1.2.840.10008.1.2.1";
constexpr std::string_view kImplicit = "1.2.840.10008.1.2";

}  // namespace

// DICOM values have an even length, so an odd one gets one more byte: NUL for a UID, a space for
// other text. "HFP" becomes "HFP " with length 4, while "CT" stays as it is.
DicomFileMaker& DicomFileMaker::Text(std::uint16_t group, std::uint16_t element, std::string_view vr,
                                     std::string_view value) {
    std::vector<std::uint8_t> bytes(value.begin(), value.end());
    if (bytes.size() % 2 != 0)
        bytes.push_back(vr == "UI" ? 0 : ' ');
    return Bytes(group, element, vr, std::move(bytes));
}

// Several values become one element with several values; an empty list gives an element of length
// 0. The same holds for the other numeric methods below.
DicomFileMaker& DicomFileMaker::US(std::uint16_t group, std::uint16_t element,
                                   std::vector<std::uint16_t> values) {
    return Bytes(group, element, "US", LittleEndian(values));
}

DicomFileMaker& DicomFileMaker::UL(std::uint16_t group, std::uint16_t element,
                                   std::vector<std::uint32_t> values) {
    return Bytes(group, element, "UL", LittleEndian(values));
}

DicomFileMaker& DicomFileMaker::FL(std::uint16_t group, std::uint16_t element, std::vector<float> values) {
    return Bytes(group, element, "FL", LittleEndian(values));
}

DicomFileMaker& DicomFileMaker::FD(std::uint16_t group, std::uint16_t element, std::vector<double> values) {
    return Bytes(group, element, "FD", LittleEndian(values));
}

// The value is stored exactly as given, without padding, so an even length is up to the caller.
// The text and numeric methods end here as well.
DicomFileMaker& DicomFileMaker::Bytes(std::uint16_t group, std::uint16_t element, std::string_view vr,
                                      std::vector<std::uint8_t> value) {
    Entry entry;
    entry.group = group;
    entry.element = element;
    entry.vr = std::string(vr);
    entry.value = std::move(value);
    entries_.push_back(std::move(entry));
    return *this;
}

// Adds a header whose length is simply claimed: no value follows it, and the length is not
// compared with what comes next. Bytes for it can be added with Raw.
DicomFileMaker& DicomFileMaker::Header(std::uint16_t group, std::uint16_t element, std::string_view vr,
                                       std::uint32_t length) {
    Entry entry;
    entry.group = group;
    entry.element = element;
    entry.vr = std::string(vr);
    entry.headerOnly = true;
    entry.length = length;
    entries_.push_back(std::move(entry));
    return *this;
}

// The items are whole makers and may contain sequences of their own. undefinedLength applies to
// the sequence and to its direct items; a nested sequence keeps its own setting.
DicomFileMaker& DicomFileMaker::Sequence(std::uint16_t group, std::uint16_t element,
                                         std::vector<DicomFileMaker> items, bool undefinedLength) {
    Entry entry;
    entry.group = group;
    entry.element = element;
    entry.vr = "SQ";
    entry.sequence = true;
    entry.undefinedLength = undefinedLength;
    entry.items = std::move(items);
    entries_.push_back(std::move(entry));
    return *this;
}

// The bytes go out unchanged and without a header, the same in both encodings.
DicomFileMaker& DicomFileMaker::Raw(std::vector<std::uint8_t> bytes) {
    Entry entry;
    entry.raw = true;
    entry.value = std::move(bytes);
    entries_.push_back(std::move(entry));
    return *this;
}

std::vector<std::uint8_t> DicomFileMaker::DataSet(Encoding encoding) const {
    std::vector<std::uint8_t> out;
    for (const Entry& entry : entries_) {
        if (entry.raw) {
            out.insert(out.end(), entry.value.begin(), entry.value.end());
        } else if (entry.headerOnly) {
            PutHeader(out, entry.group, entry.element, entry.vr, entry.length, encoding);
        } else if (entry.sequence) {
            // The body is encoded first because the sequence header in front of it needs its size.
            // One item with 10 bytes of content gives 8 + 10 = 18 bytes. With undefined length the
            // two delimiters add 8 each, making 34, and both lengths read 0xFFFFFFFF.
            std::vector<std::uint8_t> body;
            for (const DicomFileMaker& item : entry.items) {
                // Encodes the item by recursion, with the same encoding as the outer data set.
                const std::vector<std::uint8_t> content = item.DataSet(encoding);
                PutHeader(body, 0xFFFE, 0xE000, "",
                          entry.undefinedLength ? 0xFFFFFFFFu : static_cast<std::uint32_t>(content.size()),
                          encoding);
                body.insert(body.end(), content.begin(), content.end());
                // With an undefined length, a reader finds the end of the item only by this
                // delimiter; the one after the loop ends the sequence.
                if (entry.undefinedLength)
                    PutHeader(body, 0xFFFE, 0xE00D, "", 0, encoding);
            }
            if (entry.undefinedLength)
                PutHeader(body, 0xFFFE, 0xE0DD, "", 0, encoding);
            PutHeader(out, entry.group, entry.element, "SQ",
                      entry.undefinedLength ? 0xFFFFFFFFu : static_cast<std::uint32_t>(body.size()),
                      encoding);
            out.insert(out.end(), body.begin(), body.end());
        } else {
            PutHeader(out, entry.group, entry.element, entry.vr,
                      static_cast<std::uint32_t>(entry.value.size()), encoding);
            out.insert(out.end(), entry.value.begin(), entry.value.end());
        }
    }
    return out;
}

// Assembles a complete file. The meta group is always explicit little-endian, as the standard
// demands, and only the data set follows the chosen encoding. A given transferSyntax changes the
// name written in the file, not the way the data is encoded.
std::vector<std::uint8_t> DicomFileMaker::Part10(Encoding encoding, std::string_view transferSyntax) const {
    DicomFileMaker meta;
    meta.Bytes(0x0002, 0x0001, "OB", {0x00, 0x01})
        .Text(0x0002, 0x0002, "UI", "1.2.840.10008.5.1.4.1.1.2")
        .Text(0x0002, 0x0003, "UI", "1.2.826.0.1.3680043.9.7433.2");
    // A given syntax goes through Bytes rather than Text so that it lands in the file unpadded,
    // exactly as passed. Without one, the UID follows from the encoding.
    if (transferSyntax.empty())
        meta.Text(0x0002, 0x0010, "UI", encoding == Encoding::ExplicitLittle ? kExplicit : kImplicit);
    else
        meta.Bytes(0x0002, 0x0010, "UI",
                   std::vector<std::uint8_t>(transferSyntax.begin(), transferSyntax.end()));
    meta.Text(0x0002, 0x0012, "UI", "1.2.826.0.1.3680043.9.7433");
    const std::vector<std::uint8_t> metaBody = meta.DataSet(Encoding::ExplicitLittle);
    std::vector<std::uint8_t> head;
    // The group length counts the bytes after its own element, so the rest of the group is encoded
    // first and this element is kept apart from it. It takes 8 + 4 = 12 bytes.
    PutHeader(head, 0x0002, 0x0000, "UL", 4, Encoding::ExplicitLittle);
    Put32(head, static_cast<std::uint32_t>(metaBody.size()));
    const std::vector<std::uint8_t> data = DataSet(encoding);
    // Preamble and "DICM", then the parts, copied by hand into one buffer of the final size.
    std::vector<std::uint8_t> out(132 + head.size() + metaBody.size() + data.size(), 0);
    std::size_t at = 128;
    for (char c : std::string_view("DICM"))
        out[at++] = static_cast<std::uint8_t>(c);
    using Part = const std::vector<std::uint8_t>*;
    // Pointers keep the list from copying the three buffers.
    for (Part part : std::initializer_list<Part>{&head, &metaBody, &data})
        for (std::uint8_t byte : *part)
            out[at++] = byte;
    return out;
}

// Replaces an existing file. The stream stays failed after an unsuccessful open, so the one check
// after the write covers both. The folder must exist already.
void DicomFileMaker::Write(const std::filesystem::path& file, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out)
        throw std::filesystem::filesystem_error("DicomFileMaker: cannot write", file,
                                                std::make_error_code(std::errc::io_error));
}

// ---- Phantoms ----

std::int16_t DicomFileMaker::StoredValue(float value) {
    return static_cast<std::int16_t>(std::lround(2000.0f * value) - 1000);
}

namespace {

std::string Decimal(float value) {
    char buffer[32];
    // Six significant digits keep the text well under the 16 characters a DS value may have: one
    // third becomes 0.333333.
    std::snprintf(buffer, sizeof buffer, "%g", static_cast<double>(value));
    return buffer;
}

// The common header of a phantom file, up to the pixel data.
DicomFileMaker PhantomHeader(const DicomFileMaker::PhantomOptions& options, int frames, int z) {
    const int n = options.size;
    const float step = PhantomShapes::VoxelSize(options.kind, n);
    DicomFileMaker file;
    file.Text(0x0008, 0x0008, "CS", "ORIGINAL\\PRIMARY\\AXIAL")
        .Text(0x0008, 0x0016, "UI", "1.2.840.10008.5.1.4.1.1.2")
        .Text(0x0008, 0x0018, "UI", options.seriesUid + "." + std::to_string(z + 1))
        .Text(0x0008, 0x0060, "CS", "CT")
        .Text(0x0018, 0x0050, "DS", Decimal(step))
        .Text(0x0018, 0x5100, "CS", "HFP")
        .Text(0x0020, 0x000D, "UI", options.studyUid)
        .Text(0x0020, 0x000E, "UI", options.seriesUid)
        .Text(0x0020, 0x0011, "IS", "1")
        .Text(0x0020, 0x0013, "IS", std::to_string(z + 1))
        .Text(0x0020, 0x0032, "DS", "0\\0\\" + Decimal(step * static_cast<float>(z)))
        .Text(0x0020, 0x0037, "DS", "1\\0\\0\\0\\1\\0")
        .Text(0x0020, 0x1041, "DS", Decimal(step * static_cast<float>(z)));
    if (frames > 1)
        file.Text(0x0028, 0x0008, "IS", std::to_string(frames));
    // These elements describe the pixels AppendSlice writes: one sample, n by n, 16 bits each with
    // 12 used, signed. Slope 1 and intercept 0 leave the stored numbers unscaled. Change the two
    // places together.
    file.US(0x0028, 0x0002, {1})
        .Text(0x0028, 0x0004, "CS", "MONOCHROME2")
        .US(0x0028, 0x0010, {static_cast<std::uint16_t>(n)})
        .US(0x0028, 0x0011, {static_cast<std::uint16_t>(n)})
        .Text(0x0028, 0x0030, "DS", Decimal(step) + "\\" + Decimal(step))
        .US(0x0028, 0x0100, {16})
        .US(0x0028, 0x0101, {12})
        .US(0x0028, 0x0102, {11})
        .US(0x0028, 0x0103, {1})
        .Text(0x0028, 0x1050, "DS", "0")
        .Text(0x0028, 0x1051, "DS", "2000")
        .Text(0x0028, 0x1052, "DS", "0")
        .Text(0x0028, 0x1053, "DS", "1");
    return file;
}

// Appends 2 * n * n bytes, with x running fastest and then y, as rows and columns are declared.
// Existing content is kept, so calls with rising z stack frames.
void AppendSlice(std::vector<std::uint8_t>& out, const DicomFileMaker::PhantomOptions& options, int z) {
    const int n = options.size;
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            // The cast to unsigned keeps the bits of negative values, so that the shift is plain:
            // -1000 becomes 0xFC18 and is written as 18 FC.
            const auto v = static_cast<std::uint16_t>(
                DicomFileMaker::StoredValue(PhantomShapes::Value(options.kind, n, x, y, z)));
            out.push_back(static_cast<std::uint8_t>(v));
            out.push_back(static_cast<std::uint8_t>(v >> 8));
        }
}

}  // namespace

// Returns the maker rather than bytes, so that the caller can still add elements and choose the
// encoding.
DicomFileMaker DicomFileMaker::PhantomSlice(const PhantomOptions& options, int z) {
    DicomFileMaker file = PhantomHeader(options, 1, z);
    std::vector<std::uint8_t> pixels;
    AppendSlice(pixels, options, z);
    file.Bytes(0x7FE0, 0x0010, "OW", std::move(pixels));
    return file;
}

std::vector<std::filesystem::path> DicomFileMaker::WritePhantomSeries(const std::filesystem::path& folder,
                                                                      const PhantomOptions& options) {
    std::filesystem::create_directories(folder);
    std::vector<std::filesystem::path> paths;
    const int n = options.size;
    for (int z = 0; z < n; ++z) {
        // A stride prime to the count scatters the slices over the names.
        const int name = (z * 7 + 3) % std::max(n, 1);
        const std::filesystem::path file = folder / ("IM" + std::to_string(1000 + name) + ".dcm");
        Write(file, PhantomSlice(options, z).Part10(options.encoding));
        // Paths are collected in slice order, from z = 0 upwards, whatever the file names are.
        paths.push_back(file);
    }
    return paths;
}

void DicomFileMaker::WritePhantomMultiFrame(const std::filesystem::path& file,
                                            const PhantomOptions& options) {
    // All frames share one header, made for z = 0, so it carries instance number 1 and position 0.
    DicomFileMaker maker = PhantomHeader(options, options.size, 0);
    std::vector<std::uint8_t> pixels;
    for (int z = 0; z < options.size; ++z)
        AppendSlice(pixels, options, z);
    // OW has a 32-bit length in explicit encoding, which the stack needs: at size 96 it takes 2 *
    // 96 * 96 * 96 = 1769472 bytes.
    maker.Bytes(0x7FE0, 0x0010, "OW", std::move(pixels));
    Write(file, maker.Part10(options.encoding));
}

}  // namespace Tavrisk::Support
