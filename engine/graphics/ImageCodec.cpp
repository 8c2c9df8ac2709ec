#include "engine/graphics/ImageCodec.h"

#include <png.h>
// jpeglib.h needs the standard I/O types declared first.
#include <fcntl.h>
#include <jpeglib.h>
#include <sys/random.h>
#include <unistd.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>
#include <system_error>

namespace Engine {
namespace {

void SetError(std::string* error, std::string text) {
    if (error)
        *error = std::move(text);
}

std::string SizeRefusal(unsigned long width, unsigned long height, int maxSide) {
    return "image of " + std::to_string(width) + " x " + std::to_string(height) + " exceeds the limit of " +
           std::to_string(maxSide) + " per side";
}

std::optional<ImageData> DecodePng(std::span<const std::uint8_t> bytes, int maxSide, std::string* error) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) {
        SetError(error, std::string("PNG: ") + image.message);
        png_image_free(&image);
        return std::nullopt;
    }
    if (image.width == 0 || image.height == 0 || image.width > static_cast<png_uint_32>(maxSide) ||
        image.height > static_cast<png_uint_32>(maxSide)) {
        SetError(error, "PNG: " + SizeRefusal(image.width, image.height, maxSide));
        png_image_free(&image);
        return std::nullopt;
    }
    image.format = PNG_FORMAT_RGBA;
    ImageData result;
    result.width = static_cast<int>(image.width);
    result.height = static_cast<int>(image.height);
    result.channels = 4;
    result.pixels.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, result.pixels.data(), 0, nullptr)) {
        SetError(error, std::string("PNG: ") + image.message);
        png_image_free(&image);
        return std::nullopt;
    }
    png_image_free(&image);
    return result;
}

// libjpeg reports fatal errors through error_exit, which must not return: it jumps back to the decoder.
struct JpegErrorManager {
    jpeg_error_mgr base;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

void OnJpegError(j_common_ptr info) {
    auto* manager = reinterpret_cast<JpegErrorManager*>(info->err);
    (*info->err->format_message)(info, manager->message);
    std::longjmp(manager->jump, 1);
}

void OnJpegMessage(j_common_ptr, int) {
}

// Everything the decoder touches after setjmp lives here, on the heap, so that a jump back leaves no
// automatic object in an indeterminate state.
struct JpegState {
    jpeg_decompress_struct info;
    JpegErrorManager errors;
    ImageData result;
    std::string failure;
};

bool DecodeJpegInto(JpegState& s, std::span<const std::uint8_t> bytes, int maxSide) {
    s.info.err = jpeg_std_error(&s.errors.base);
    s.errors.base.error_exit = OnJpegError;
    s.errors.base.emit_message = OnJpegMessage;
    if (setjmp(s.errors.jump)) {
        s.failure = std::string("JPEG: ") + s.errors.message;
        jpeg_destroy_decompress(&s.info);
        return false;
    }
    jpeg_create_decompress(&s.info);
    jpeg_mem_src(&s.info, bytes.data(), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&s.info, TRUE);
    if (s.info.image_width == 0 || s.info.image_height == 0 ||
        s.info.image_width > static_cast<JDIMENSION>(maxSide) ||
        s.info.image_height > static_cast<JDIMENSION>(maxSide)) {
        s.failure = "JPEG: " + SizeRefusal(s.info.image_width, s.info.image_height, maxSide);
        jpeg_destroy_decompress(&s.info);
        return false;
    }
    s.info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&s.info);
    s.result.width = static_cast<int>(s.info.output_width);
    s.result.height = static_cast<int>(s.info.output_height);
    s.result.channels = 3;
    const std::size_t stride = static_cast<std::size_t>(s.result.width) * 3;
    s.result.pixels.resize(stride * static_cast<std::size_t>(s.result.height));
    while (s.info.output_scanline < s.info.output_height) {
        JSAMPROW row = s.result.pixels.data() + stride * s.info.output_scanline;
        jpeg_read_scanlines(&s.info, &row, 1);
    }
    jpeg_finish_decompress(&s.info);
    jpeg_destroy_decompress(&s.info);
    return true;
}

std::optional<ImageData> DecodeJpeg(std::span<const std::uint8_t> bytes, int maxSide, std::string* error) {
    auto state = std::make_unique<JpegState>();
    if (!DecodeJpegInto(*state, bytes, maxSide)) {
        SetError(error, state->failure);
        return std::nullopt;
    }
    return std::move(state->result);
}

}  // namespace

ImageCodec::Kind ImageCodec::Detect(std::span<const std::uint8_t> bytes) {
    static constexpr std::uint8_t kPng[] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    if (bytes.size() >= sizeof kPng && std::memcmp(bytes.data(), kPng, sizeof kPng) == 0)
        return Kind::Png;
    if (bytes.size() >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF)
        return Kind::Jpeg;
    return Kind::Unknown;
}

std::optional<ImageData> ImageCodec::Decode(std::span<const std::uint8_t> bytes, int maxSide,
                                            std::string* error) {
    switch (Detect(bytes)) {
        case Kind::Png:
            return DecodePng(bytes, maxSide, error);
        case Kind::Jpeg:
            return DecodeJpeg(bytes, maxSide, error);
        case Kind::Unknown:
            break;
    }
    SetError(error, "neither PNG nor JPEG data");
    return std::nullopt;
}

std::vector<std::uint8_t> ImageCodec::EncodePng(const ImageData& image) {
    static constexpr png_uint_32 kFormats[] = {0, PNG_FORMAT_GRAY, PNG_FORMAT_GA, PNG_FORMAT_RGB,
                                               PNG_FORMAT_RGBA};
    if (image.width <= 0 || image.height <= 0 || image.channels < 1 || image.channels > 4 ||
        image.pixels.size() != static_cast<std::size_t>(image.width) * image.height * image.channels)
        return {};
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(image.width);
    png.height = static_cast<png_uint_32>(image.height);
    png.format = kFormats[image.channels];
    // Encoded once, into room for the largest PNG this image can make (libpng's bound), then cut to size;
    // asking libpng for the size first would encode it twice. Pictures are written for people to look at
    // at once, so speed goes before the last few per cent of size.
    png.flags = PNG_IMAGE_FLAG_FAST;
    png_alloc_size_t size = PNG_IMAGE_PNG_SIZE_MAX(png);
    std::vector<std::uint8_t> out(size);
    if (!png_image_write_to_memory(&png, out.data(), &size, 0, image.pixels.data(), 0, nullptr)) {
        png_image_free(&png);
        return {};
    }
    png_image_free(&png);
    out.resize(size);
    return out;
}

bool ImageCodec::WriteFile(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) {
    // Written beside the final name and renamed over it, so that a failed write (a full disk) leaves the old
    // file or nothing, never a part of the new one. The temporary name is random and made exclusively,
    // without following a link, so nothing planted beside the picture can catch the write.
    std::filesystem::path temporary;
    int fd = -1;
    for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
        std::uint64_t random = 0;
        if (::getrandom(&random, sizeof random, 0) != static_cast<ssize_t>(sizeof random))
            return false;
        char name[17];
        std::snprintf(name, sizeof name, "%016llx", static_cast<unsigned long long>(random));
        temporary = path;
        temporary.replace_filename("." + path.filename().string() + ".part-" + name);
        fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0 && errno != EEXIST)
            return false;
    }
    if (fd < 0)
        return false;
    bool written = true;
    for (std::size_t at = 0; at < bytes.size() && written;) {
        const ssize_t done = ::write(fd, bytes.data() + at, bytes.size() - at);
        if (done < 0 && errno == EINTR)
            continue;
        written = done > 0;
        at += written ? static_cast<std::size_t>(done) : 0;
    }
    written = ::close(fd) == 0 && written;
    std::error_code error;
    if (written)
        std::filesystem::rename(temporary, path, error);
    if (!written || error) {
        std::filesystem::remove(temporary, error);
        return false;
    }
    return true;
}

}  // namespace Engine
