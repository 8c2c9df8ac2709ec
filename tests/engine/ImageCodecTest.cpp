#include <gtest/gtest.h>
#include <jpeglib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/graphics/ImageCodec.h"
#include "engine/graphics/Texture2D.h"
#include "tests/support/TempFolder.h"

namespace Engine {
namespace {

// A JPEG of `width` x `height`, left half red and right half blue, except the top quarter, which is white.
std::vector<std::uint8_t> MakeJpeg(int width, int height) {
    jpeg_compress_struct info;
    jpeg_error_mgr errors;
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = static_cast<JDIMENSION>(width);
    info.image_height = static_cast<JDIMENSION>(height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 95, TRUE);
    jpeg_start_compress(&info, TRUE);
    std::vector<std::uint8_t> row(static_cast<std::size_t>(width) * 3);
    for (int y = 0; y < height; ++y) {  // top row first
        for (int x = 0; x < width; ++x) {
            std::uint8_t* p = &row[static_cast<std::size_t>(x) * 3];
            if (y < height / 4) {
                p[0] = p[1] = p[2] = 255;
            } else {
                p[0] = x < width / 2 ? 255 : 0;
                p[1] = 0;
                p[2] = x < width / 2 ? 0 : 255;
            }
        }
        JSAMPROW pointer = row.data();
        jpeg_write_scanlines(&info, &pointer, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::vector<std::uint8_t> bytes(buffer, buffer + size);
    std::free(buffer);
    return bytes;
}

// A 3 x 2 texture with a different colour in every pixel.
std::shared_ptr<Texture2D> AsymmetricTexture() {
    auto texture = std::make_shared<Texture2D>(3, 2, TextureFormat::RGBA32);
    texture->SetPixels32({{255, 0, 0, 255},
                          {0, 255, 0, 255},
                          {0, 0, 255, 255},  // bottom row
                          {10, 20, 30, 40},
                          {50, 60, 70, 80},
                          {90, 100, 110, 255}});  // top row
    return texture;
}

// Sets the width in a PNG's IHDR chunk and brings its checksum in line, so that only the size is wrong.
void PatchPngWidth(std::vector<std::uint8_t>& png, std::uint32_t width) {
    // Signature (8), chunk length (4), "IHDR" (4), then width and height; the CRC covers type and data.
    ASSERT_EQ(std::memcmp(&png[12], "IHDR", 4), 0);
    png[16] = static_cast<std::uint8_t>(width >> 24);
    png[17] = static_cast<std::uint8_t>(width >> 16);
    png[18] = static_cast<std::uint8_t>(width >> 8);
    png[19] = static_cast<std::uint8_t>(width);
    const uLong crc = crc32(0L, &png[12], 4 + 13);
    png[29] = static_cast<std::uint8_t>(crc >> 24);
    png[30] = static_cast<std::uint8_t>(crc >> 16);
    png[31] = static_cast<std::uint8_t>(crc >> 8);
    png[32] = static_cast<std::uint8_t>(crc);
}

TEST(ImageCodecTest, PngRoundTripKeepsEveryPixelAndWritesTheTopRowFirst) {
    auto texture = AsymmetricTexture();
    const std::vector<std::uint8_t> png = texture->EncodeToPNG();
    ASSERT_EQ(ImageCodec::Detect(png), ImageCodec::Kind::Png);

    std::optional<ImageData> decoded = ImageCodec::Decode(png);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->width, 3);
    EXPECT_EQ(decoded->height, 2);
    ASSERT_EQ(decoded->channels, 4);
    // The file's first pixel is the texture's top-left one.
    EXPECT_EQ(decoded->pixels[0], 10);
    EXPECT_EQ(decoded->pixels[3], 40);
    EXPECT_EQ(decoded->pixels[12], 255);  // first pixel of the second (bottom) row: red

    Texture2D loaded(1, 1);
    ASSERT_TRUE(loaded.LoadImage(png));
    EXPECT_EQ(loaded.format(), TextureFormat::RGBA32);
    EXPECT_EQ(loaded.GetPixels32(), texture->GetPixels32());
}

TEST(ImageCodecTest, JpegDecodesIntoRgb24TheRightWayUp) {
    const std::vector<std::uint8_t> jpeg = MakeJpeg(32, 16);
    ASSERT_EQ(ImageCodec::Detect(jpeg), ImageCodec::Kind::Jpeg);
    Texture2D texture(1, 1);
    ASSERT_TRUE(texture.LoadImage(jpeg));
    EXPECT_EQ(texture.format(), TextureFormat::RGB24);
    ASSERT_EQ(texture.width(), 32);
    ASSERT_EQ(texture.height(), 16);
    const auto near = [](const Color& got, const Color& want) {
        return std::abs(got.r - want.r) < 0.1f && std::abs(got.g - want.g) < 0.1f &&
               std::abs(got.b - want.b) < 0.1f;
    };
    EXPECT_TRUE(near(texture.GetPixel(4, 2), Color::red));      // bottom left
    EXPECT_TRUE(near(texture.GetPixel(28, 2), Color::blue));    // bottom right
    EXPECT_TRUE(near(texture.GetPixel(16, 15), Color::white));  // the white band is at the top
}

TEST(ImageCodecTest, ImagesAboveTheSideCapAreRefusedFromTheirHeader) {
    std::vector<std::uint8_t> png = AsymmetricTexture()->EncodeToPNG();
    PatchPngWidth(png, 9000);
    Texture2D texture(2, 2);
    texture.SetPixel(0, 0, Color::red);
    {
        Log::Quiet quiet;
        Log::Capture log;
        EXPECT_FALSE(texture.LoadImage(png));
        EXPECT_TRUE(log.Contains("exceeds the limit of 8192"));
    }
    EXPECT_EQ(texture.width(), 2);  // unchanged
    EXPECT_EQ(texture.GetPixel(0, 0), Color::red);

    // The cap is a parameter of the codec, for both kinds, and the limit itself is allowed.
    const std::vector<std::uint8_t> small = AsymmetricTexture()->EncodeToPNG();
    const std::vector<std::uint8_t> jpeg = MakeJpeg(32, 16);
    std::string error;
    EXPECT_FALSE(ImageCodec::Decode(small, 2, &error));
    EXPECT_NE(error.find("3 x 2"), std::string::npos) << error;
    EXPECT_TRUE(ImageCodec::Decode(small, 3));
    EXPECT_FALSE(ImageCodec::Decode(jpeg, 31));
    EXPECT_TRUE(ImageCodec::Decode(jpeg, 32));
}

TEST(ImageCodecTest, DamagedOrForeignBytesAreRefused) {
    std::vector<std::uint8_t> png = AsymmetricTexture()->EncodeToPNG();
    const std::vector<std::vector<std::uint8_t>> inputs = {
        {},
        {'G', 'I', 'F', '8', '9', 'a'},
        std::vector<std::uint8_t>(png.begin(), png.begin() + 40),  // cut inside the image data
        {0xFF, 0xD8, 0xFF, 0x00, 0x01},                            // a JPEG signature and nothing else
    };
    Log::Quiet quiet;
    for (const auto& bytes : inputs) {
        Texture2D texture(1, 1);
        EXPECT_FALSE(texture.LoadImage(bytes)) << bytes.size();
        EXPECT_EQ(texture.width(), 1);
    }
}

TEST(ImageCodecTest, EncodesEveryChannelCountAndRefusesInconsistentImages) {
    for (int channels = 1; channels <= 4; ++channels) {
        ImageData image{2, 1, channels,
                        std::vector<std::uint8_t>(static_cast<std::size_t>(2 * channels), 200)};
        const auto png = ImageCodec::EncodePng(image);
        ASSERT_FALSE(png.empty()) << channels;
        auto decoded = ImageCodec::Decode(png);
        ASSERT_TRUE(decoded);
        EXPECT_EQ(decoded->pixels[0], 200) << channels;
    }
    EXPECT_TRUE(ImageCodec::EncodePng(ImageData{2, 2, 4, std::vector<std::uint8_t>(15)}).empty());
    EXPECT_TRUE(ImageCodec::EncodePng(ImageData{2, 2, 5, std::vector<std::uint8_t>(20)}).empty());
}

}  // namespace
// A write that fails part way (here a file-size limit, as a full disk would) leaves the old file, or nothing,
// and no temporary file beside it.
TEST(ImageCodecTest, AFailedWriteLeavesNothingHalfWritten) {
    Tavrisk::Testing::TempFolder folder;
    const std::vector<std::uint8_t> old(100, 'o'), big(64 * 1024, 'n');
    ASSERT_TRUE(ImageCodec::WriteFile(folder / "kept.png", old));

    struct rlimit saved {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);  // a write past the limit fails instead of killing
    struct rlimit small = saved;
    small.rlim_cur = 4096;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool replaced = ImageCodec::WriteFile(folder / "kept.png", big);
    const bool made = ImageCodec::WriteFile(folder / "new.png", big);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);

    EXPECT_FALSE(replaced);
    EXPECT_FALSE(made);
    std::vector<std::string> names;
    for (const auto& item : std::filesystem::directory_iterator(folder.path()))
        names.push_back(item.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"kept.png"});
    std::ifstream in(folder / "kept.png", std::ios::binary);
    EXPECT_EQ(std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {}), old);
}

// Links planted under the names the temporary file once had (".<name>.part-<pid>-<n>") catch nothing: the
// picture goes to a file of its own, the owner's alone, and what the links point at stays as it was.
TEST(ImageCodecTest, LinksPlantedBesideThePictureCatchNothing) {
    Tavrisk::Testing::TempFolder folder;
    Tavrisk::Testing::WriteAll(folder / "target", "keep");
    for (int n = 0; n < 2000; ++n)
        std::filesystem::create_symlink(
            folder / "target",
            folder / (".volume.png.part-" + std::to_string(::getpid()) + "-" + std::to_string(n)));
    const std::vector<std::uint8_t> picture(300, 'p');
    ASSERT_TRUE(ImageCodec::WriteFile(folder / "volume.png", picture));
    EXPECT_EQ(Tavrisk::Testing::ReadAll(folder / "target"), "keep");
    EXPECT_FALSE(std::filesystem::is_symlink(folder / "volume.png"));
    EXPECT_EQ(Tavrisk::Testing::ReadAll(folder / "volume.png"), std::string(picture.begin(), picture.end()));
    struct stat info {};
    ASSERT_EQ(::stat((folder / "volume.png").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

}  // namespace Engine
