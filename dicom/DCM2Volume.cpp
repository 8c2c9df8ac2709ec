/*
 * Turns a DICOM file, or the series of single-slice files around it, into a 3D texture, spread
 * over many frames by a coroutine. loadFile drives a SeriesAssembly in a fixed order: Begin reads
 * the header, gathers the series and takes the memory, Slice runs once per z and tracks the value
 * range, Normalise may follow for grey data, and Finish uploads. With a frame budget the slices
 * are read twice and no copy of the volume is kept in main memory: the first read finds the range,
 * the second feeds the upload. The steps share one slice buffer, one open file and the running
 * minimum and maximum, so they cannot be reordered or run in parallel.
 */
#include "dicom/DCM2Volume.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <limits>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "dicom/FileReader.h"
#include "dicom/InvariantNumber.h"
#include "dicom/VolumeUpload.h"
#include "engine/core/Log.h"
#include "engine/graphics/Texture3D.h"

namespace Tavrisk {

namespace {

namespace fs = std::filesystem;
using ElementMap = DICOM::ElementMap;
using F = DICOM::FormatCode;

// The log text in Begin spells out the same number, so the two have to change together.
constexpr int kMaxSide = 2048;
// Signed 16-bit samples are read shifted to be positive.
constexpr float kSignedOffset16 = 32768.0f;

// These numbers leave loadFile as a plain int through `returned`. kNotFound comes from opening a
// file for its pixels; Begin answers kFailed when the named file does not exist at the start.
enum Code { kFailed = 0, kLoaded = 1, kNotFound = 2, kOutOfMemory = 3 };

// Gives a pointer into the map instead of a copy, null when the key is absent. It is good only
// while that entry stays in the map.
const std::string* Find(const ElementMap& map, const char* key) {
    const auto found = map.find(key);
    return found == map.end() ? nullptr : &found->second;
}

// The order of the list is the order of preference. The result is one of the caller's own
// pointers, not text from the map, so with literals it outlives the map; it is null when no key is
// present.
const char* FirstKeyOf(const ElementMap& map, std::initializer_list<const char*> keys) {
    for (const char* key : keys)
        if (map.contains(key))
            return key;
    return nullptr;
}

// Offset and length of "PixelDataAt".
struct PixelAt {
    std::uint64_t offset = 0;
    std::uint64_t length = 0;
};

// The text is "offset\length" in bytes: "1024\524288" gives offset 1024 and length 524288. A
// missing entry, a missing backslash or a part that does not parse gives nullopt.
std::optional<PixelAt> PixelDataOf(const ElementMap& map) {
    const std::string* at = Find(map, "PixelDataAt");
    if (!at)
        return std::nullopt;
    const std::size_t cut = at->find('\\');
    if (cut == std::string::npos)
        return std::nullopt;
    const std::optional<std::int64_t> offset =
        InvariantNumber::ParseInt64(std::string_view(*at).substr(0, cut));
    const std::optional<std::int64_t> length =
        InvariantNumber::ParseInt64(std::string_view(*at).substr(cut + 1));
    // Negative numbers are refused before the casts, because -1 would turn into the largest
    // unsigned value and spoil the size comparisons made later.
    if (!offset || !length || *offset < 0 || *length < 0)
        return std::nullopt;
    return PixelAt{static_cast<std::uint64_t>(*offset), static_cast<std::uint64_t>(*length)};
}

// Reads three numbers parted by backslashes: "10\-20\5.5" gives {10, -20, 5.5}. Fewer than three
// or a part that does not parse gives nullopt; text after a third backslash is ignored.
std::optional<std::array<float, 3>> PositionOf(const ElementMap& map) {
    const std::string* text = Find(map, "ImagePositionPatient");
    if (!text)
        return std::nullopt;
    std::array<float, 3> position{};
    std::string_view rest = *text;
    for (int i = 0; i < 3; ++i) {
        const std::size_t cut = rest.find('\\');
        const std::optional<float> value = InvariantNumber::ParseFloat(rest.substr(0, cut));
        if (!value)
            return std::nullopt;
        position[i] = *value;
        rest = cut == std::string_view::npos ? std::string_view() : rest.substr(cut + 1);
        if (cut == std::string_view::npos && i < 2)
            return std::nullopt;
    }
    return position;
}

// Grey here means the 16- and 32-bit integer formats, which travel as floats and are normalised.
// 8-bit data is not counted: it goes through the RGBA byte path with the colours.
bool IsGrey(F format) {
    return format == F::DICOM_TYPE_INT16 || format == F::DICOM_TYPE_UINT16 || format == F::DICOM_TYPE_INT32 ||
           format == F::DICOM_TYPE_UINT32;
}

// The texture format that suits the stored samples when the caller forces none. A format without a
// case of its own becomes Native.
VolumeTextureFormat TextureFormatOf(F format) {
    switch (format) {
        case F::DICOM_TYPE_UINT8:
        case F::DICOM_TYPE_INT8:
            return VolumeTextureFormat::Alpha8;
        case F::DICOM_TYPE_INT16:
        case F::DICOM_TYPE_UINT16:
            return VolumeTextureFormat::RHalf;
        case F::DICOM_TYPE_INT32:
        case F::DICOM_TYPE_UINT32:
            return VolumeTextureFormat::RFloat;
        case F::DICOM_TYPE_RGB24:
            return VolumeTextureFormat::RGB24;
        case F::DICOM_TYPE_RGBA32:
            return VolumeTextureFormat::RGBA32;
        default:
            return VolumeTextureFormat::Native;
    }
}

// ENOTDIR means that a folder on the way to the file is not a folder, which counts as not found
// just like a missing file.
int OpenCode(int error) {
    return error == ENOENT || error == ENOTDIR ? kNotFound : kFailed;
}

}  // namespace

// The running values of one load, and its steps.
class SeriesAssembly {
public:
    // info_ refers to the owner's dcmInfo, so every change made to it during the load shows in the
    // owner at once, even if the load later fails. The owner has to outlive this object.
    SeriesAssembly(DCM2Volume& owner, VolumeTextureFormat force, PlanarConfiguration planarConfig)
        : owner_(owner), info_(owner.dcmInfo), force_(force), planarConfig_(planarConfig) {}

    // Final only after Begin, since a gathered series replaces the header's count with the number
    // of its files.
    int nz() const { return info_.nz; }
    bool grey() const { return grey_; }
    // Grey data is normalised on its way to the device instead of in a second pass of its own.
    void SpreadOnUpload() { spreadOnUpload_ = true; }
    // Has a meaning only after Begin, which sets grey_ from the sample format.
    bool normalisesInAPass() const { return grey_ && !spreadOnUpload_; }
    // When a separate pass follows, reading fills only the first half of the progress: slice 50 of
    // 100 reports 0.25 with the pass and 0.5 without it.
    float progressFactor() const { return normalisesInAPass() ? 0.5f : 1.0f; }

    // Everything before the first slice.
    int Begin(const std::string& fName) {
        std::error_code error;
        // GatherSeries lists the parent folder of this path, and a bare file name has an empty
        // parent, so the name is made absolute first. If that fails, the name is used as given.
        fs::path path = fs::absolute(fName, error);
        if (error)
            path = fName;
        if (!fs::exists(path, error))
            return kFailed;
        // Clears what an earlier load left in the owner's header, such as the average spacing or
        // the series name.
        info_ = DICOM::DcmInfo{};
        needsSwapping_ = DICOM::getByteOrder() == DICOM::MSB_FIRST;
        if (info_.getDcmInfo(path.string(), needsSwapping_) == 0 || !DICOM::tags)
            return kFailed;
        // A copy, because DICOM::tags is shared and the other files of the folder are read while
        // the first one's values are still being compared.
        const ElementMap first = *DICOM::tags;
        slopeGiven_ = first.contains("RescaleSlope");
        // The factors are widened before multiplying so that the product cannot overflow 32 bits:
        // 512 x 512 at 2 bytes is 524288. It has to be known before GatherSeries, which measures
        // files against it.
        sliceBytes_ = static_cast<std::uint64_t>(info_.bytesPerVoxel) * static_cast<std::uint64_t>(info_.nx) *
                      static_cast<std::uint64_t>(info_.ny);
        // A header with one slice means the volume is spread over files, so the folder is
        // searched. A file with several frames is the whole volume, and series_ then stays empty;
        // the later steps tell the two cases apart by that.
        if (info_.nz == 1 && !GatherSeries(path, first))
            return kFailed;

        // Filled in locally and handed to the owner at the end, so a refusal in between leaves the
        // owner's previous volume alone. It comes after GatherSeries, which may have changed nz.
        Volume volume;
        volume.nx = info_.nx;
        volume.ny = info_.ny;
        volume.nz = info_.nz;
        volume.dx = info_.dx;
        volume.dy = info_.dy;
        volume.dz = info_.dz;
        if (info_.averageSpacing) {
            const std::vector<float>& spacing = *info_.averageSpacing;
            // Slices are stacked along x in a sagittal scan, along y in a coronal one and along z
            // otherwise, so the distance on that axis replaces the header's dz.
            const std::size_t axis = info_.ScanOrientation == DICOM::ScanOrientation::Sagtial   ? 0
                                     : info_.ScanOrientation == DICOM::ScanOrientation::Coronal ? 1
                                                                                                : 2;
            volume.dz = info_.dz = spacing[axis];
        }

        const std::uint64_t voxels = static_cast<std::uint64_t>(info_.nx) *
                                     static_cast<std::uint64_t>(info_.ny) *
                                     static_cast<std::uint64_t>(info_.nz);
        // numVoxels is a signed 32-bit count, so this is the largest volume it can hold: a cube of
        // 1290 has 2146689000 voxels and passes, one of 1291 has 2151685171 and does not.
        if (voxels > 2147483647u)
            return kFailed;
        volume.numVoxels = static_cast<std::int32_t>(voxels);
        volume.format = TextureFormatOf(info_.format);
        // Follows the format of the data, not of the texture, so 16-bit samples forced into
        // another texture format still take the float path.
        grey_ = IsGrey(info_.format);
        if (force_ != VolumeTextureFormat::Native)
            volume.format = force_;
        if (planarConfig_ != PlanarConfiguration::Native)
            info_.planarConfiguration = planarConfig_;

        // Everything that can refuse the data is checked before the volume's memory is taken: a header of a
        // few hundred bytes can claim gigabytes.
        if (std::max({info_.nx, info_.ny, info_.nz}) > kMaxSide) {
            Engine::Log::Write("Texture dimension(s) greater than 2048");
            return kFailed;
        }
        // Here one file has to hold every frame, so its pixel data is checked against all nz
        // slices at once and the file stays open for the slice loop. The files of a series were
        // checked one by one while gathering.
        if (series_.empty()) {
            const std::optional<PixelAt> at = PixelDataOf(first);
            if (!at)
                return kFailed;
            if (const int code = OpenPixels(fs::path(*Find(first, "FilePath")), *at,
                                            sliceBytes_ * static_cast<std::uint64_t>(info_.nz));
                code != kLoaded)
                return code;
        }

        // Either kept buffer takes 4 bytes a voxel: 512 x 512 x 300 needs 314572800 bytes.
        // colours_ starts at zero because 8-bit data writes only the first and last byte of each
        // voxel.
        try {
            // With the normalisation on the upload nothing is kept at all: the first pass takes the range,
            // and the upload reads each slice again (from the page cache, as a rule) and converts it on its
            // way to the device, so only the device holds the volume.
            readAgain_ = spreadOnUpload_;
            // Every value is written by its slice before the buffer is read.
            if (readAgain_)
                singleFile_ = series_.empty() ? std::optional<std::pair<fs::path, PixelAt>>(std::pair(
                                                    fs::path(*Find(first, "FilePath")), *PixelDataOf(first)))
                                              : std::nullopt;
            else if (grey_)
                grey_buffer_ = std::make_unique_for_overwrite<float[]>(voxels);
            else
                colours_.assign(4 * voxels, 0);
            slice_.resize(static_cast<std::size_t>(sliceBytes_));
        } catch (const std::bad_alloc&) {
            // Told apart from other failures so that the caller can report a lack of memory.
            return kOutOfMemory;
        } catch (const std::exception&) {
            return kFailed;
        }
        volume.texture = Engine::Texture3D::Create(info_.nx, info_.ny, info_.nz,
                                                   VolumeUpload::EngineFormat(volume.format));
        if (!volume.texture)
            return kFailed;
        // The owner holds the texture from here on, but its contents arrive only with Finish.
        owner_.volume = volume;
        return kLoaded;
    }

    // Reads slice z into the colour buffer.
    int Slice(int z) {
        // Has to be set before Convert, which applies it to every sample. A file of frames keeps
        // the default, which changes nothing.
        if (!series_.empty())
            rescale_ = rescales_[static_cast<std::size_t>(z)];
        if (const int code = ReadSlice(z); code != kLoaded)
            return code;
        // Index of the slice's first voxel in the whole volume: slice 3 of a 512 x 512 scan starts
        // at 786432.
        Convert(static_cast<std::uint64_t>(z) * static_cast<std::uint64_t>(info_.nx) *
                static_cast<std::uint64_t>(info_.ny));
        return kLoaded;
    }

    // Reads slice z into slice_ and prepares its samples (byte order, MONOCHROME1, BitsStored).
    int ReadSlice(int z) {
        // Right for an open file of frames, which lie one after another. The two branches below
        // open a file, which sets pixelOffset_ anew, and so work the offset out again.
        std::uint64_t offset = pixelOffset_ + static_cast<std::uint64_t>(z) * sliceBytes_;
        if (!series_.empty()) {
            const ElementMap& map = series_[static_cast<std::size_t>(z)];
            const std::optional<PixelAt> at = PixelDataOf(map);
            if (!at)
                return kFailed;
            if (const int code = OpenPixels(fs::path(*Find(map, "FilePath")), *at, sliceBytes_);
                code != kLoaded)
                return code;
            // The file of a series holds one slice for this purpose, so z plays no part in the
            // offset.
            offset = pixelOffset_;
        } else if (!file_.isOpen() && singleFile_) {
            // The upload's second read of a file of frames.
            if (const int code = OpenPixels(singleFile_->first, singleFile_->second,
                                            sliceBytes_ * static_cast<std::uint64_t>(info_.nz));
                code != kLoaded)
                return code;
            offset = pixelOffset_ + static_cast<std::uint64_t>(z) * sliceBytes_;
        }
        if (!file_.ReadAt(offset, slice_.data(), sliceBytes_))
            return kFailed;
        // Each file of a series is closed after its slice, so a series of hundreds of files needs
        // one handle at a time. A file of frames stays open for the next slice.
        if (!series_.empty())
            file_.Close();
        // Done inside the read so that both passes see the same samples; otherwise the range found
        // in the first would not fit the values of the second.
        Prepare();
        return kLoaded;
    }

    // Called between the passes. It matters for a file of frames, which ReadSlice opens again
    // through singleFile_ if the upload needs it.
    void CloseFile() { file_.Close(); }

    std::size_t Voxels() const {
        return static_cast<std::size_t>(info_.nx) * static_cast<std::size_t>(info_.ny) *
               static_cast<std::size_t>(info_.nz);
    }

    // The second pass of grey data, one slice.
    void Normalise(int z) {
        const std::size_t plane = static_cast<std::size_t>(info_.nx) * static_cast<std::size_t>(info_.ny);
        // Covers the whole volume, not this slice, so every slice must have been converted before
        // the first one is normalised.
        const float range = maxValue_ - minValue_;
        float* values = grey_buffer_.get() + static_cast<std::size_t>(z) * plane;
        // A volume of one value has no range to spread over: it is all 0, never 0 / 0.
        if (!(range > 0.0f)) {
            std::fill(values, values + plane, 0.0f);
            return;
        }
        // With a minimum of 31768 and a maximum of 35768, a value of 33768 becomes 0.5.
        for (std::size_t i = 0; i < plane; ++i)
            values[i] = (values[i] - minValue_) / range;
    }

    int Finish() {
        // rawMin_ starts at plus infinity and rawMax_ at minus infinity, so this holds when no
        // sample was tracked, and the description then gets a range of 0 to 0 stored.
        if (!(rawMin_ <= rawMax_))
            rawMin_ = rawMax_ = 0.0;
        const float slope = slopeGiven_ ? info_.rescaleSlope : 1.0f;
        // The raw range is in stored values without the 16-bit shift, so the header's rescale
        // applies directly: intercept -1024 and slope 1 turn 0 to 4095 into -1024 to 3071.
        info_.smallestImagePixelValue = info_.rescaleIntercept + static_cast<float>(rawMin_) * slope;
        info_.largestImagePixelValue = info_.rescaleIntercept + static_cast<float>(rawMax_) * slope;
        Engine::Texture3D& texture = *owner_.volume.texture;
        GreySpread spread;
        // Only values that have not been through Normalise carry the range along; in the other
        // case they are already spread and must not be spread a second time.
        if (spreadOnUpload_)
            spread = {minValue_, maxValue_ - minValue_};
        // Chooses between reading again and the kept buffers, for grey and for colour. The layer
        // callbacks run ReadSlice on this object, so slice_, rescale_ and file_ are in use until
        // the upload returns.
        const bool uploaded =
            readAgain_ && grey_
                ? VolumeUpload::FromLayers(
                      texture, [this](int z, std::span<float> values) { return GreyLayer(z, values); },
                      spread)
            : readAgain_
                ? VolumeUpload::FromColourLayers(
                      texture, [this](int z, std::span<std::uint8_t> rgba) { return ColourLayer(z, rgba); })
            : grey_ ? VolumeUpload::FromGrey(texture, {grey_buffer_.get(), Voxels()}, spread)
                    : VolumeUpload::FromColours(texture, colours_);
        grey_buffer_.reset();
        // After a second read of a file of frames the file is still open.
        file_.Close();
        colours_ = {};
        return uploaded ? kLoaded : kFailed;
    }

private:
    // The first file's series, ordered, with its spacing; false (logged) when the first file itself does
    // not hold its pixel data.
    bool GatherSeries(const fs::path& path, const ElementMap& first) {
        // A key missing in the first file gives null, and its test is then skipped. Study and
        // series have to match; for the series the UID counts before the number, and the number
        // before the description.
        const char* studyKey = FirstKeyOf(first, {"StudyInstanceUID"});
        const char* seriesKey = FirstKeyOf(first, {"SeriesInstanceUID", "SeriesNumber", "SeriesDescription"});
        const char* sortKey = FirstKeyOf(first, {"SliceLocation", "InstanceNumber",
                                                 "MediaStorageSOPInstanceUID", "SOPInstanceUID", "FileName"});
        if (!HoldsItsPixels(first))
            return false;
        // The first file goes in before the folder is listed, so the stable sort keeps it ahead of
        // files with an equal key.
        series_.push_back(first);
        const std::string firstName = path.filename().string();
        std::error_code error;
        // Lists this folder only, not those below it. An error while listing ends the loop, and
        // the load goes on with the files found so far.
        for (fs::directory_iterator it(path.parent_path(), error), end; !error && it != end;
             it.increment(error)) {
            if (it->path().filename().string() == firstName)
                continue;
            std::optional<ElementMap> map = DICOM::getElementsOfFile(it->path().string(), needsSwapping_);
            if (!map)
                continue;
            // A different pixel data length means that the file's slice cannot have the same shape
            // and sample size, so it is left out before its series is compared.
            const std::optional<PixelAt> at = PixelDataOf(*map);
            if (!at || at->length != static_cast<std::uint64_t>(info_.pixelDataLength))
                continue;
            if (studyKey && (!map->contains(studyKey) || map->at(studyKey) != first.at(studyKey)))
                continue;
            if (seriesKey && (!map->contains(seriesKey) || map->at(seriesKey) != first.at(seriesKey)))
                continue;
            // A slice cut short would end the whole load; the series is read from the files that are whole.
            if (!HoldsItsPixels(*map))
                continue;
            series_.push_back(std::move(*map));
        }
        info_.nz = static_cast<std::int32_t>(std::min<std::size_t>(series_.size(), 2147483647u));
        // These two keys say where a slice lies or which number it has. With one of the others the
        // sort only gives a repeatable order, which is then corrected by position.
        const bool keyOrdersSlices =
            sortKey == std::string_view("SliceLocation") || sortKey == std::string_view("InstanceNumber");
        std::stable_sort(series_.begin(), series_.end(), DICOM::DictStrStrComparer(sortKey));
        if (!keyOrdersSlices)
            OrderAlongTheNormal(first);
        // Holds whichever series key was found, so it can be a series number or a description
        // instead of a UID.
        if (seriesKey)
            info_.seriesUUID = first.at(seriesKey);

        std::vector<std::array<float, 3>> positions;
        for (const ElementMap& map : series_)
            if (const std::optional<std::array<float, 3>> position = PositionOf(map))
                positions.push_back(*position);
        // Mean distance between neighbours on each axis, which is why the slices are ordered
        // first. Positions of z 0, 3 and 6 give (3 + 3) / 2 = 3, and the absolute values make a
        // descending order give the same. Files without a position are left out, and a single
        // position gives no spacing.
        if (positions.size() >= 2) {
            std::vector<float> spacing(3, 0.0f);
            for (std::size_t i = 1; i < positions.size(); ++i)
                for (int axis = 0; axis < 3; ++axis)
                    spacing[axis] += std::fabs(positions[i][axis] - positions[i - 1][axis]);
            for (float& s : spacing)
                s /= static_cast<float>(positions.size() - 1);
            info_.averageSpacing = spacing;
        }
        // Comes last because the rescales are indexed by the final slice order.
        TakeRescales(first);
        return true;
    }

    // Whether the file of `map` holds a whole slice of pixel data; logged when it does not.
    bool HoldsItsPixels(const ElementMap& map) {
        const std::optional<PixelAt> at = PixelDataOf(map);
        const std::string* file = Find(map, "FilePath");
        std::error_code error;
        // The offset is compared with the size before the subtraction, since unsigned numbers
        // would wrap around. A file of 525312 bytes with offset 1024 leaves exactly the 524288
        // bytes of a 512 x 512 slice of 16 bits; one byte less and it is refused.
        const std::uintmax_t size = file ? fs::file_size(*file, error) : 0;
        if (at && file && !error && at->offset <= size && size - at->offset >= sliceBytes_ &&
            at->length >= sliceBytes_)
            return true;
        Engine::Log::Write("Error: Not enough PixelData in " + (file ? *file : std::string("?")));
        return false;
    }

    // Without a slice location or an instance number, the UIDs and file names that remain say nothing of
    // where a slice lies: the slices go by their position along the normal of the first file's rows and
    // columns, and those without a position after them, in the order they had.
    void OrderAlongTheNormal(const ElementMap& first) {
        const std::string* text = Find(first, "ImageOrientationPatient");
        if (!text)
            return;
        float c[6];
        std::string_view rest = *text;
        for (float& value : c) {
            const std::size_t cut = rest.find('\\');
            const std::optional<float> parsed = InvariantNumber::ParseFloat(rest.substr(0, cut));
            if (!parsed)
                return;
            value = *parsed;
            rest = cut == std::string_view::npos ? std::string_view() : rest.substr(cut + 1);
        }
        // The cross product of the row direction c[0..2] and the column direction c[3..5]: rows
        // along x and columns along y give (0, 0, 1).
        const std::array<float, 3> normal = {c[1] * c[5] - c[2] * c[4], c[2] * c[3] - c[0] * c[5],
                                             c[0] * c[4] - c[1] * c[3]};
        // The dot product measures how far a slice lies along the normal: with (0, 0, 1), a
        // position of (-120, -100, 35) gives 35.
        auto along = [&normal](const ElementMap& map) -> std::optional<float> {
            const std::optional<std::array<float, 3>> p = PositionOf(map);
            if (!p)
                return std::nullopt;
            return (*p)[0] * normal[0] + (*p)[1] * normal[1] + (*p)[2] * normal[2];
        };
        // Sorts small pairs of distance and index, so the large maps are not moved about during
        // the sort.
        std::vector<std::pair<std::optional<float>, std::size_t>> keys;
        for (std::size_t i = 0; i < series_.size(); ++i)
            keys.emplace_back(along(series_[i]), i);
        // Two slices without a position compare as equal, so the stable sort keeps their order;
        // one with a position goes before one without.
        std::stable_sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) {
            if (a.first && b.first)
                return *a.first < *b.first;
            return a.first.has_value() && !b.first.has_value();
        });
        std::vector<ElementMap> ordered;
        ordered.reserve(series_.size());
        // Every index occurs once in `keys`, so no map is moved from twice.
        for (const auto& key : keys)
            ordered.push_back(std::move(series_[key.second]));
        series_ = std::move(ordered);
    }

    // Each slice's own rescale, as a change into the first file's stored values: the volume is normalised
    // over one scale, and the description's range stays in the first file's terms. A slice without its own
    // values, or with values that do not parse, is taken to share the first file's.
    void TakeRescales(const ElementMap& first) {
        auto valueOf = [](const ElementMap& map, const char* key, float fallback) {
            const std::string* text = Find(map, key);
            const std::optional<float> value = text ? InvariantNumber::ParseFloat(*text) : std::nullopt;
            return value && std::isfinite(*value) ? *value : fallback;
        };
        const float slope0 = valueOf(first, "RescaleSlope", 1.0f);
        const float intercept0 = valueOf(first, "RescaleIntercept", 0.0f);
        // Every slice starts with the rescale that changes nothing, which is what the early return
        // leaves for colour data and for a first slope of 0 that could not be divided by.
        rescales_.assign(series_.size(), Rescale{});
        if (!grey_format() || slope0 == 0.0f)
            return;
        for (std::size_t z = 0; z < series_.size(); ++z) {
            const float slope = valueOf(series_[z], "RescaleSlope", slope0);
            const float intercept = valueOf(series_[z], "RescaleIntercept", intercept0);
            // Solves v * slope + intercept = w * slope0 + intercept0 for w. With slope0 2,
            // intercept0 -1000, slope 1 and intercept -900, scale is 0.5 and shift 50: a stored
            // 200 becomes 150, and both sides give -700.
            rescales_[z] = {static_cast<double>(slope) / slope0,
                            (static_cast<double>(intercept) - intercept0) / slope0};
        }
    }

    // Asks the header directly because TakeRescales runs inside GatherSeries, before Begin has set
    // grey_.
    bool grey_format() const { return IsGrey(info_.format); }

    // Opens the file whose pixel data is `at`; the file must hold `needed` bytes from its offset on.
    int OpenPixels(const fs::path& path, const PixelAt& at, std::uint64_t needed) {
        if (const int error = file_.Open(path); error != 0)
            return OpenCode(error);
        // The offset is tested first so that the subtraction cannot wrap around. Both the file
        // itself and the length it declares have to cover `needed`: one slice for a series, all of
        // them for a file of frames.
        if (at.offset > file_.size() || file_.size() - at.offset < needed || at.length < needed) {
            Engine::Log::Write("Error: Not enough PixelData in " + path.string());
            return kFailed;
        }
        pixelOffset_ = at.offset;
        return kLoaded;
    }

    // Byte order, MONOCHROME1 and BitsStored.
    void Prepare() {
        const int width = info_.bytesPerChannel;
        // Swapping comes before the bit masks, which work on whole samples.
        if (needsSwapping_ && width > 1)
            DICOM::swapBytes(static_cast<std::int64_t>(sliceBytes_ / width), width, slice_, 0);
        // Inverting every byte inverts the whole sample, in either byte order. It also sets the
        // unused high bits, so it has to come before the mask: in 12-bit data 0x0123 becomes
        // 0xFEDC, and its low 12 bits are 0xEDC, or 4095 - 291 = 3804.
        if (info_.photometricInterpretation == DICOM::PhotometricInterpretationCode::MONOCHROME1)
            for (std::uint8_t& byte : slice_)
                byte = static_cast<std::uint8_t>(~byte);
        const bool isSigned = info_.pixelRepresentation != 0 && info_.numChannels == 1;
        // The lower limit of 1 avoids a division by zero when the header gives no channel width.
        const std::int64_t samples = static_cast<std::int64_t>(sliceBytes_ / std::max(width, 1));
        switch (info_.format) {
            case F::DICOM_TYPE_INT16:
            case F::DICOM_TYPE_UINT16:
                if (info_.bitsStored != 16)
                    DICOM::maskBits16(info_.bitsStored, samples, slice_, 0, isSigned);
                break;
            case F::DICOM_TYPE_INT32:
            case F::DICOM_TYPE_UINT32:
                if (info_.bitsStored != 32)
                    DICOM::maskBits32(info_.bitsStored, samples, slice_, 0, isSigned);
                break;
            default:
                // 8-bit and colour samples take one byte each, so the number of bytes is the
                // number of samples.
                if (info_.bitsStored != 8)
                    DICOM::maskBits8(info_.bitsStored, static_cast<std::int64_t>(sliceBytes_), slice_, 0,
                                     isSigned);
                break;
        }
    }

    // Keeps two ranges: `raw` in the first file's stored values for the description, and `r` with
    // the shift added for the normalisation. A signed 16-bit -1000 counts as -1000 in one and
    // 31768 in the other.
    void Track(double raw, float r) {
        rawMin_ = std::min(rawMin_, raw);
        rawMax_ = std::max(rawMax_, raw);
        maxValue_ = std::max(maxValue_, r);
        minValue_ = std::min(minValue_, r);
    }

    // The values of the slice in slice_ through its rescale, into `out` (when given), tracked (when asked).
    template <class T>
    void GreyValues(float offset, float* out, bool track) {
        const std::size_t count = slice_.size() / sizeof(T);
        const bool rescaled = rescale_.scale != 1.0 || rescale_.shift != 0.0;
        for (std::size_t i = 0; i < count; ++i) {
            T v;
            // Copying the bytes avoids reading a T through a byte pointer, which the language does
            // not allow.
            std::memcpy(&v, slice_.data() + i * sizeof(T), sizeof(T));
            // Worked out in double because a float cannot hold every 32-bit integer; the stored
            // value becomes a float only after the rescale.
            const double raw =
                rescaled ? static_cast<double>(v) * rescale_.scale + rescale_.shift : static_cast<double>(v);
            const float r = static_cast<float>(raw) + offset;
            if (out)
                out[i] = r;
            if (track)
                Track(raw, r);
        }
    }

    template <class T>
    void ConvertGrey(std::uint64_t base, float offset) {
        // When the slices will be read again there is no grey_buffer_ to point into, and this pass
        // only tracks the range.
        GreyValues<T>(offset, readAgain_ ? nullptr : grey_buffer_.get() + base, true);
    }

    // The upload's second read of grey slice z, as the first pass made its values; false when the slice
    // cannot be read again whole.
    bool GreyLayer(int z, std::span<float> values) {
        if (!series_.empty())
            rescale_ = rescales_[static_cast<std::size_t>(z)];
        // The size test ties the number of values to the bytes read, so GreyValues cannot write
        // past the end of the span.
        if (ReadSlice(z) != kLoaded ||
            values.size() * static_cast<std::size_t>(info_.bytesPerVoxel) != slice_.size())
            return false;
        // The types and offsets have to match those in Convert, because the spread was taken from
        // the values made there. Nothing is tracked here, since the range is already in use.
        switch (info_.format) {
            case F::DICOM_TYPE_INT16:
                GreyValues<std::int16_t>(kSignedOffset16, values.data(), false);
                return true;
            case F::DICOM_TYPE_UINT16:
                GreyValues<std::uint16_t>(0.0f, values.data(), false);
                return true;
            case F::DICOM_TYPE_INT32:
                GreyValues<std::int32_t>(0.0f, values.data(), false);
                return true;
            case F::DICOM_TYPE_UINT32:
                GreyValues<std::uint32_t>(0.0f, values.data(), false);
                return true;
            default:
                return false;
        }
    }

    void Convert(std::uint64_t base) {
        switch (info_.format) {
            case F::DICOM_TYPE_INT16:
                return ConvertGrey<std::int16_t>(base, kSignedOffset16);
            case F::DICOM_TYPE_UINT16:
                return ConvertGrey<std::uint16_t>(base, 0.0f);
            case F::DICOM_TYPE_INT32:
                return ConvertGrey<std::int32_t>(base, 0.0f);
            case F::DICOM_TYPE_UINT32:
                return ConvertGrey<std::uint32_t>(base, 0.0f);
            default:
                // Four bytes a voxel, hence 4 * base. Without a kept buffer only the raw range is
                // gathered.
                return ColourValues(readAgain_ ? nullptr : colours_.data() + 4 * base, true);
        }
    }

    // The colours of 8-bit and colour data of the slice in slice_, r, g, b, a a voxel, into `out` (when
    // given; g and b of 8-bit data are left as they are), tracked (when asked).
    void ColourValues(std::uint8_t* out, bool track) {
        const std::size_t plane = static_cast<std::size_t>(info_.nx) * static_cast<std::size_t>(info_.ny);
        const std::uint8_t* in = slice_.data();
        const bool separated = info_.planarConfiguration == PlanarConfiguration::Separated;
        switch (info_.format) {
            case F::DICOM_TYPE_UINT8:
            case F::DICOM_TYPE_INT8: {
                const bool isSigned = info_.format == F::DICOM_TYPE_INT8;
                for (std::size_t i = 0; i < plane; ++i) {
                    // Flipping the top bit shifts signed bytes to be positive: -128 becomes 0, 0
                    // becomes 128 and 127 becomes 255. Track still gets the signed value, as the
                    // description needs it.
                    const std::uint8_t v = isSigned ? static_cast<std::uint8_t>(in[i] ^ 0x80) : in[i];
                    if (out)
                        out[4 * i] = out[4 * i + 3] = v;
                    if (track)
                        Track(isSigned ? static_cast<double>(static_cast<std::int8_t>(in[i])) : in[i], 0.0f);
                }
                return;
            }
            case F::DICOM_TYPE_RGB24:
            case F::DICOM_TYPE_RGBA32: {
                const int channels = info_.format == F::DICOM_TYPE_RGB24 ? 3 : 4;
                for (std::size_t i = 0; i < plane; ++i) {
                    for (int c = 0; c < channels; ++c) {
                        // Separated data holds one whole plane per channel within the slice. In a
                        // 512 x 512 RGB slice, green of voxel 10 is byte 262144 + 10 = 262154 when
                        // separated and 3 * 10 + 1 = 31 when interleaved.
                        const std::uint8_t v = separated ? in[c * plane + i] : in[channels * i + c];
                        if (out)
                            out[4 * i + c] = v;
                        if (track)
                            Track(v, 0.0f);
                    }
                    // Data with three channels has no alpha of its own and is made opaque.
                    if (out && channels == 3)
                        out[4 * i + 3] = 255;
                }
                return;
            }
            default:
                return;
        }
    }

    // The upload's second read of 8-bit or colour slice z; false when it cannot be read again whole.
    bool ColourLayer(int z, std::span<std::uint8_t> rgba) {
        // The size is checked before ColourValues writes 4 bytes for each voxel of the slice. No
        // rescale is set, as colours do not use one.
        if (ReadSlice(z) != kLoaded ||
            rgba.size() != 4 * static_cast<std::size_t>(info_.nx) * static_cast<std::size_t>(info_.ny))
            return false;
        ColourValues(rgba.data(), false);
        return true;
    }

    DCM2Volume& owner_;
    DICOM::DcmInfo& info_;
    VolumeTextureFormat force_;
    PlanarConfiguration planarConfig_;
    bool needsSwapping_ = false;
    bool slopeGiven_ = false;
    bool grey_ = false;
    std::vector<ElementMap> series_;
    // Per slice of a series: stored value v reads as v * scale + shift in the first file's stored values.
    struct Rescale {
        double scale = 1.0;
        double shift = 0.0;
    };
    // Runs parallel to series_ in its final order; empty for a file of frames.
    std::vector<Rescale> rescales_;
    Rescale rescale_;
    FileReader file_;
    // Belongs to the file opened last, so it is valid only after OpenPixels has succeeded.
    std::uint64_t pixelOffset_ = 0;
    std::uint64_t sliceBytes_ = 0;
    // One slice of raw bytes, overwritten by each read; whatever needs the samples has to take
    // them before the next ReadSlice.
    std::vector<std::uint8_t> slice_;
    std::vector<std::uint8_t> colours_;
    std::unique_ptr<float[]> grey_buffer_;
    bool readAgain_ = false;
    std::optional<std::pair<fs::path, PixelAt>> singleFile_;  // the file of frames, for the second read
    bool spreadOnUpload_ = false;
    float maxValue_ = 0.0f;
    float minValue_ = std::numeric_limits<float>::infinity();
    double rawMin_ = std::numeric_limits<double>::infinity();
    double rawMax_ = -std::numeric_limits<double>::infinity();
};

// A coroutine keeps its reference parameters as references, so the event, `completed` and
// `returned` have to stay alive until it has finished, as does this object. The file name is taken
// by value and needs no such care.
Engine::Routine DCM2Volume::loadFile(std::string fName, VolumeTextureFormat forceTextureFormat,
                                     FloatEvent& loadingProgressChanged, PlanarConfiguration planarConfig,
                                     Ref<bool>& completed, Ref<int>& returned) {
    returned.value = kLoaded;
    // Turns exceptions into result codes, so a step that throws still reaches the end, where
    // `completed` is set. The casts give every return the same type, int, which the lambda needs.
    auto guarded = [&](auto step) {
        try {
            return step();
        } catch (const std::bad_alloc&) {
            return static_cast<int>(kOutOfMemory);
        } catch (const std::exception& error) {
            Engine::Log::Write(std::string("Error: ") + error.what());
            return static_cast<int>(kFailed);
        }
    };
    auto assembly = std::make_unique<SeriesAssembly>(*this, forceTextureFormat, planarConfig);
    const bool budgeted = frameBudget > 0.0;
    // Has to come before Begin, which decides by it whether to take a buffer for the whole volume.
    if (budgeted)
        assembly->SpreadOnUpload();
    const auto budget = std::chrono::duration<double>(frameBudget);
    // Taken before Begin, so the time spent on headers and the folder counts against the first
    // frame's budget.
    auto frameStart = std::chrono::steady_clock::now();
    int code = guarded([&] { return assembly->Begin(fName); });
    for (int z = 0; code == kLoaded && z < assembly->nz(); ++z) {
        code = guarded([&] { return assembly->Slice(z); });
        if (code != kLoaded)
            break;
        loadingProgressChanged.Invoke(assembly->progressFactor() * static_cast<float>(z + 1) /
                                      static_cast<float>(assembly->nz()));
        // Without a budget each slice takes a frame. With one, slices go on until the time is used
        // up: at 10 ms and 3 ms a slice, the fourth slice passes the limit and ends the frame. A
        // slice is never interrupted, so a frame can run over.
        if (!budgeted || std::chrono::steady_clock::now() - frameStart >= budget) {
            co_await Engine::NextFrame();
            frameStart = std::chrono::steady_clock::now();
        }
    }
    if (code == kLoaded) {
        assembly->CloseFile();
        if (assembly->normalisesInAPass()) {
            for (int z = 0; z < assembly->nz(); ++z) {
                assembly->Normalise(z);
                // The second half of the progress: slice 50 of 100 reports 0.75.
                loadingProgressChanged.Invoke(
                    0.5f * static_cast<float>(z + 1) / static_cast<float>(assembly->nz()) + 0.5f);
                co_await Engine::NextFrame();
            }
        }
        // The whole upload runs in one step without giving up a frame, including the second read
        // of the slices when there is one.
        code = guarded([&] { return assembly->Finish(); });
    }
    // Frees the buffers and the file before the load is reported as complete.
    assembly.reset();
    if (code != kLoaded)
        returned.value = code;
    // Set last, on success and on failure alike, so whoever waits for it finds the final code in
    // `returned`.
    completed.value = true;
}

}  // namespace Tavrisk
