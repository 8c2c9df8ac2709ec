/*
 * Loads a folder of equally sized images into one padded 3D texture, spread over frames by a
 * coroutine. ImageStack holds the state of a load: Begin lists the files and creates the texture,
 * Slice copies one image into a colour buffer in memory, and Finish uploads that buffer. They must
 * run in this order, and the first failure skips the rest. The texture receives its voxels only in
 * Finish.
 */
#include "dicom/PNG2Volume.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "dicom/FileReader.h"
#include "dicom/NumStrComparer.h"
#include "dicom/VolumeUpload.h"
#include "engine/graphics/Texture2D.h"
#include "engine/graphics/Texture3D.h"

namespace Tavrisk {

namespace {

namespace fs = std::filesystem;

// Decoder formats other than these two give Native, which names no particular layout.
VolumeTextureFormat VolumeFormatOf(Engine::TextureFormat format) {
    switch (format) {
        case Engine::TextureFormat::RGB24:
            return VolumeTextureFormat::RGB24;
        case Engine::TextureFormat::RGBA32:
            return VolumeTextureFormat::RGBA32;
        default:
            return VolumeTextureFormat::Native;
    }
}

// 300 becomes 512, while 512 stays 512. Values below 1 are raised to 1 first.
int PowerOfTwoAtLeast(int value) {
    return static_cast<int>(std::bit_ceil(static_cast<unsigned>(std::max(value, 1))));
}

// The running values of one load.
class ImageStack {
public:
    // Prepares a load from the one image the caller named. That image is decoded here to learn the
    // size that every slice must have, and its file is among the names collected, so it is decoded
    // again as a slice.
    bool Begin(const std::string& fName, VolumeTextureFormat force, std::optional<Volume>& result) {
        std::error_code error;
        fs::path path = fs::absolute(fName, error);
        if (error)
            path = fName;
        std::vector<std::uint8_t> bytes;
        if (!fs::is_regular_file(path, error) || !FileReader::ReadAll(path, bytes))
            return false;
        extension_ = path.extension().string();
        folder_ = path.parent_path();
        for (fs::directory_iterator it(folder_, error), end; !error && it != end; it.increment(error)) {
            std::error_code kind;
            // Just the stem is stored, because the names are sorted without their extension; Slice
            // puts the extension back to find the file.
            if (it->is_regular_file(kind) && it->path().extension().string() == extension_)
                names_.push_back(it->path().stem().string());
        }
        if (!image_.LoadImage(bytes))
            return false;
        width_ = image_.width();
        height_ = image_.height();
        count_ = static_cast<int>(names_.size());

        Volume volume;
        // A forced format takes precedence over the one the decoder reports.
        volume.format = force != VolumeTextureFormat::Native ? force : VolumeFormatOf(image_.format());
        volume.nx = PowerOfTwoAtLeast(width_);
        volume.ny = PowerOfTwoAtLeast(height_);
        volume.nz = PowerOfTwoAtLeast(count_);
        // Half of the padding goes before the images. A width of 300 in 512 starts at 106, and 20
        // images in 32 slices start at slice 6. With odd padding the extra voxel falls after them.
        startX_ = (volume.nx - width_) / 2;
        startY_ = (volume.ny - height_) / 2;
        startZ_ = (volume.nz - count_) / 2;
        const std::uint64_t voxels = static_cast<std::uint64_t>(volume.nx) *
                                     static_cast<std::uint64_t>(volume.ny) *
                                     static_cast<std::uint64_t>(volume.nz);
        // Counted in 64 bits and checked before the cast to 32 bits and before the buffer of four
        // bytes per voxel is allocated.
        if (voxels > 2147483647u)
            return false;
        volume.numVoxels = static_cast<std::int32_t>(voxels);
        nx_ = volume.nx;
        ny_ = volume.ny;
        // The zeros are what the padding voxels keep, since Slice writes only the voxels the
        // images cover.
        colours_.assign(4 * voxels, 0);
        volume.texture = Engine::Texture3D::Create(volume.nx, volume.ny, volume.nz,
                                                   VolumeUpload::EngineFormat(volume.format));
        if (!volume.texture)
            return false;
        // Both pointers share one texture, so what Finish uploads through `texture_` appears in
        // the volume handed out below.
        texture_ = volume.texture;
        // The volume is handed out before any slice is read, so it is also set when a later slice
        // ends the load.
        result = volume;
        // From here on an index into `names_` is a slice position, which Slice relies on.
        std::sort(names_.begin(), names_.end(), NumStrComparer());
        return true;
    }

    int startZ() const { return startZ_; }
    int count() const { return count_; }

    // Image `index` of the sorted names into slice startZ + index.
    bool Slice(int index) {
        const fs::path path = folder_ / (names_[static_cast<std::size_t>(index)] + extension_);
        std::vector<std::uint8_t> bytes;
        if (!FileReader::ReadAll(path, bytes) || !image_.LoadImage(bytes))
            return false;
        // The copy places whole rows of the first image's size; a stack of mixed sizes is refused.
        if (image_.width() != width_ || image_.height() != height_)
            return false;
        const std::vector<Engine::Color32> pixels = image_.GetPixels32();  // bottom row first
        const std::size_t z = static_cast<std::size_t>(startZ_ + index);
        for (int row = 0; row < height_; ++row) {
            const std::size_t y = static_cast<std::size_t>(startY_ + row);
            // Index of the row's first voxel, with x running fastest, then y, then z. For startX
            // 106, startY 106, startZ 6 and sides of 512, row 0 of image 0 begins at 106 + 512 *
            // (106 + 512 * 6) = 1627242. The sides are size_t, which keeps the product out of int.
            const std::size_t to = static_cast<std::size_t>(startX_) + nx_ * (y + ny_ * z);
            const Engine::Color32* from = pixels.data() + static_cast<std::size_t>(width_) * row;
            for (int x = 0; x < width_; ++x) {
                std::uint8_t* out = colours_.data() + 4 * (to + static_cast<std::size_t>(x));
                out[0] = from[x].r;
                out[1] = from[x].g;
                out[2] = from[x].b;
                out[3] = from[x].a;
            }
        }
        return true;
    }

    bool Finish() {
        const bool uploaded = VolumeUpload::FromColours(*texture_, colours_);
        colours_ = {};
        return uploaded;
    }

private:
    fs::path folder_;
    std::string extension_;
    std::vector<std::string> names_;
    Engine::Texture2D image_{1, 1};
    int width_ = 0, height_ = 0, count_ = 0;
    int startX_ = 0, startY_ = 0, startZ_ = 0;
    std::size_t nx_ = 0, ny_ = 0;
    std::vector<std::uint8_t> colours_;  // r, g, b, a per voxel
    std::shared_ptr<Engine::Texture3D> texture_;
};

}  // namespace

// `fName` is taken by value because the routine lives on across frames, after the caller's string
// may be gone. `returned` starts at 1 and is cleared on failure.
Engine::Routine PNG2Volume::loadFile(std::string fName, VolumeTextureFormat forceTextureFormat,
                                     FloatEvent& loadingProgressChanged, Ref<bool>& completed,
                                     Ref<int>& returned) {
    returned.value = 1;
    // Runs one step and turns an exception into false, so that the ending below is reached and
    // `completed` is still set.
    auto guarded = [&](auto step) {
        try {
            return step();
        } catch (const std::exception&) {
            // Out of memory or a failing file system ends the load like an unreadable image.
            return false;
        }
    };
    auto stack = std::make_unique<ImageStack>();
    // Writes the member `volume` through `this`, so the PNG2Volume object has to exist while the
    // routine runs.
    bool ok = guarded([&] { return stack->Begin(fName, forceTextureFormat, volume); });
    for (int i = 0; ok && i < stack->count(); ++i) {
        ok = guarded([&] { return stack->Slice(i); });
        if (!ok)
            break;
        // With 4 images this reports 0, 0.25, 0.5 and 0.75. The value stays below 1; the end is
        // told by `completed`.
        loadingProgressChanged.Invoke(static_cast<float>(i) / static_cast<float>(stack->count()));
        co_await Engine::NextFrame();
    }
    if (ok)
        ok = guarded([&] { return stack->Finish(); });
    // Releases the colour buffer and the decoded image before the caller is told that the load has
    // ended.
    stack.reset();
    if (!ok)
        returned.value = 0;
    // Set last, so whoever sees it true finds the final value in `returned`.
    completed.value = true;
}

}  // namespace Tavrisk
