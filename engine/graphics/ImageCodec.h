// ImageCodec: PNG and JPEG bytes to pixels (libpng, libjpeg-turbo) and pixels to PNG bytes.
//
// Pixels are 8 bits per channel, tightly packed, with the top row first (the order of the files); textures
// keep their bottom row first and turn rows over on the way in and out. Decoding refuses images with a side
// larger than a cap (8192 unless given), checked from the header before any pixel memory is taken. Stateless:
// any thread.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace Engine {

// Pixels of a decoded or to-be-encoded image: `channels` 8-bit channels per pixel (1 grey, 2 grey and alpha,
// 3 RGB, 4 RGBA), rows top first.
struct ImageData {
    int width = 0;
    int height = 0;
    int channels = 0;
    std::vector<std::uint8_t> pixels;
};

class ImageCodec {
public:
    static constexpr int kDefaultMaxSide = 8192;

    enum class Kind { Unknown, Png, Jpeg };
    // By the leading signature bytes.
    static Kind Detect(std::span<const std::uint8_t> bytes);

    // PNG to RGBA (4 channels), JPEG to RGB (3 channels). None for bytes that are neither, damaged data, or a
    // side above `maxSide`; `error` (when given) receives the reason.
    static std::optional<ImageData> Decode(std::span<const std::uint8_t> bytes, int maxSide = kDefaultMaxSide,
                                           std::string* error = nullptr);

    // The PNG file of `image`; empty when the image is inconsistent (size, channels, pixel count).
    static std::vector<std::uint8_t> EncodePng(const ImageData& image);

    // Writes `bytes` to `path` (replacing it) through a temporary file beside it that is renamed into place;
    // false when it cannot be written, and then the path holds what it held before. The temporary file has a
    // random name, is made exclusively without following a link, and is the owner's alone (so is the file).
    static bool WriteFile(const std::filesystem::path& path, std::span<const std::uint8_t> bytes);
};

}  // namespace Engine
