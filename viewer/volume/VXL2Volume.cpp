#include "viewer/volume/VXL2Volume.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "engine/core/Log.h"
#include "engine/graphics/Texture3D.h"

namespace Tavrisk {

namespace {

constexpr std::uint64_t kDataLimit = 2147483648ull;  // 2 GiB: the data part must be shorter

// Owns an open file descriptor. Opened without blocking, so that a FIFO or a device at the path cannot hold
// the main thread before it is refused as not a regular file.
class File {
public:
    explicit File(const std::filesystem::path& path)
        : fd_(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC)) {}
    ~File() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    bool isOpen() const { return fd_ >= 0; }

    // The size of a regular file; none for anything else.
    std::optional<std::uint64_t> RegularSize() const {
        struct stat info {};
        if (::fstat(fd_, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size < 0)
            return std::nullopt;
        return static_cast<std::uint64_t>(info.st_size);
    }

    // Reads exactly `size` bytes into `out`; false on an error or an early end.
    bool ReadExactly(std::uint8_t* out, std::uint64_t size) {
        while (size > 0) {
            const std::size_t chunk = static_cast<std::size_t>(std::min<std::uint64_t>(size, 1u << 30));
            const ssize_t got = ::read(fd_, out, chunk);
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                return false;
            out += got;
            size -= static_cast<std::uint64_t>(got);
        }
        return true;
    }

    void AdviseSequential(std::uint64_t offset, std::uint64_t size) {
        ::posix_fadvise(fd_, static_cast<off_t>(offset), static_cast<off_t>(size), POSIX_FADV_SEQUENTIAL);
    }

private:
    int fd_;
};

std::uint32_t Le32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

std::int32_t Le16Signed(const std::uint8_t* p) {
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(p[0] | p[1] << 8));
}

// A voxel size must describe a length: positive and normal (zero, -0, a negative or a denormal size mirrors
// or flattens the volume, or blanks views, rather than showing it), and finite, as must the scan's extent
// (count x size) on each axis: the scale of the volume object is made of them. Such a header is broken, as
// one with impossible counts is; reading a negative size by its magnitude would be a guess at what a
// damaged file meant.
bool SizesUsable(const DICOM::DcmInfo& info) {
    const float sizes[] = {info.dx, info.dy, info.dz};
    const int counts[] = {info.nx, info.ny, info.nz};
    for (int i = 0; i < 3; ++i) {
        if (!std::isnormal(sizes[i]) || sizes[i] < 0.0f ||
            !std::isfinite(sizes[i] * static_cast<float>(counts[i])))
            return false;
    }
    return true;
}

void LogTextureRefused(const DICOM::DcmInfo& info) {
    Engine::Log::Write("Couldn't create Texture3D(" + std::to_string(info.nx) + ", " +
                       std::to_string(info.ny) + ", " + std::to_string(info.nz) +
                       ", RHalf, false).\nTry forcing a different format in the VolumeFileLoader component.");
}

}  // namespace

Engine::Routine VXL2Volume::LoadFile(std::string fName, VolumeTextureFormat forceTextureFormat,
                                     FloatEvent* loadingProgressChanged, PlanarConfiguration planarConfig,
                                     Ref<bool>& completed, Ref<int>& returned) {
    // A VXL file has one layout; the loader's format settings do not apply to it.
    (void)forceTextureFormat;
    (void)loadingProgressChanged;
    (void)planarConfig;
    returned.value = 1;
    try {
        returned.value = Read(fName);
    } catch (const std::exception&) {
        // Running out of memory or a failing file system ends the read like any other unreadable file.
        returned.value = 0;
    }
    completed.value = true;
    co_return;
}

int VXL2Volume::Read(const std::string& fName) {
    std::error_code error;
    std::filesystem::path path = std::filesystem::absolute(fName, error);
    if (error)
        path = fName;
    if (!std::filesystem::exists(path, error) || std::filesystem::is_directory(path, error)) {
        Engine::Log::Write("File doesn't exist: " + path.string());
        return 0;
    }

    DcmInfo = DICOM::DcmInfo{};
    File file(path);
    if (!file.isOpen())
        return 0;
    const std::optional<std::uint64_t> size = file.RegularSize();
    if (!size) {
        Engine::Log::Write("Not a regular file: " + path.string());
        return 0;
    }
    if (*size < static_cast<std::uint64_t>(HeaderSize))
        return 0;
    std::array<std::uint8_t, HeaderSize> header{};
    if (!file.ReadExactly(header.data(), header.size()))
        return 0;
    // The first 5 bytes carry nothing we use.
    DcmInfo.dx = std::bit_cast<float>(Le32(&header[5]));
    DcmInfo.dy = std::bit_cast<float>(Le32(&header[9]));
    DcmInfo.dz = std::bit_cast<float>(Le32(&header[13]));
    DcmInfo.nx = Le16Signed(&header[17]);
    DcmInfo.ny = Le16Signed(&header[19]);
    DcmInfo.nz = Le16Signed(&header[21]);
    DcmInfo.format = DICOM::FormatCode::DICOM_TYPE_INT16;

    Volume = Tavrisk::Volume{};
    Volume.nx = DcmInfo.nx;
    Volume.ny = DcmInfo.ny;
    Volume.nz = DcmInfo.nz;
    Volume.dx = DcmInfo.dx;
    Volume.dy = DcmInfo.dy;
    Volume.dz = DcmInfo.dz;
    Volume.format = VolumeTextureFormat::RHalf;

    // Counts are checked before they are multiplied, and the sizes computed in 64 bits, so that no header
    // can make the product wrap or ask for memory the file cannot fill.
    const int largest = std::max({DcmInfo.nx, DcmInfo.ny, DcmInfo.nz});
    const int smallest = std::min({DcmInfo.nx, DcmInfo.ny, DcmInfo.nz});
    if (largest > MaxCount || smallest < 1) {
        LogTextureRefused(DcmInfo);
        return 0;
    }
    if (!SizesUsable(DcmInfo)) {
        Engine::Log::Write("Voxel sizes out of range: " + std::to_string(DcmInfo.dx) + ", " +
                           std::to_string(DcmInfo.dy) + ", " + std::to_string(DcmInfo.dz));
        return 0;
    }
    const std::uint64_t voxels = static_cast<std::uint64_t>(DcmInfo.nx) *
                                 static_cast<std::uint64_t>(DcmInfo.ny) *
                                 static_cast<std::uint64_t>(DcmInfo.nz);
    const std::uint64_t voxelBytes = 2 * voxels;
    const std::uint64_t dataPart = *size - HeaderSize;
    if (dataPart >= kDataLimit || dataPart < voxelBytes)
        return 0;
    // Below 2^30 voxels here, so the count fits.
    Volume.numVoxels = static_cast<std::int32_t>(voxels);

    std::shared_ptr<Engine::Texture3D> texture =
        textureMaker ? textureMaker(DcmInfo.nx, DcmInfo.ny, DcmInfo.nz) : nullptr;
    if (!texture) {
        LogTextureRefused(DcmInfo);
        return 0;
    }

    if (texture->byteSize() != voxelBytes) {
        LogTextureRefused(DcmInfo);
        return 0;
    }
    // The voxels go from the file to the device a few layers at a time, so the volume is never held in
    // memory beside the device's copy of it.
    file.AdviseSequential(HeaderSize, voxelBytes);
    bool readFailed = false;
    const bool loaded = texture->LoadPixelData([&](std::uint8_t* into, std::size_t size) {
        readFailed = !file.ReadExactly(into, size);
        return !readFailed;
    });
    if (readFailed)
        return 0;
    if (!loaded) {
        LogTextureRefused(DcmInfo);
        return 0;
    }
    texture->SetFilterMode(Engine::FilterMode::Trilinear);
    texture->SetWrapMode(Engine::TextureWrapMode::Clamp);
    if (!texture->Apply()) {
        LogTextureRefused(DcmInfo);
        return 0;
    }
    Volume.texture = std::move(texture);
    return 1;
}

}  // namespace Tavrisk
