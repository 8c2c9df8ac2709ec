#include "support/PhantomShapes.h"

#include <bit>
#include <cerrno>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>
#include <system_error>

#include "engine/math/Half.h"
#include "support/PhantomScan.h"

namespace Tavrisk::Support {

namespace {

constexpr float kHeadExtentMm = 240.0f;

void Check(int size) {
    if (size < 1 || size > PhantomShapes::MaxSize)
        throw std::invalid_argument("PhantomShapes: the size must lie between 1 and " +
                                    std::to_string(PhantomShapes::MaxSize) + ".");
}

void PutLe(std::uint8_t* out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

std::vector<std::uint8_t> Header(float voxelSize, int size) {
    std::vector<std::uint8_t> header(PhantomScan::HeaderSize, 0);  // the 5 leading bytes stay zero
    for (int axis = 0; axis < 3; ++axis) {
        PutLe(&header[5 + 4 * static_cast<std::size_t>(axis)], std::bit_cast<std::uint32_t>(voxelSize), 4);
        PutLe(&header[17 + 2 * static_cast<std::size_t>(axis)], static_cast<std::uint32_t>(size), 2);
    }
    return header;
}

// Inside the ellipsoid centred at (cx, cy, cz) with semi-axes (a, b, c), all in millimetres.
bool InEllipsoid(float px, float py, float pz, float cx, float cy, float cz, float a, float b, float c) {
    const float u = (px - cx) / a, v = (py - cy) / b, w = (pz - cz) / c;
    return u * u + v * v + w * w <= 1.0f;
}

float HeadValue(int size, int x, int y, int z) {
    // Voxel centres in millimetres from the grid's centre.
    const float step = kHeadExtentMm / static_cast<float>(size);
    const float half = kHeadExtentMm / 2.0f;
    const float px = (static_cast<float>(x) + 0.5f) * step - half;
    const float py = (static_cast<float>(y) + 0.5f) * step - half;
    const float pz = (static_cast<float>(z) + 0.5f) * step - half;
    if (InEllipsoid(px, py, pz, 55.0f, 0.0f, 70.0f, 9.0f, 9.0f, 9.0f))
        return 0.8f;  // marker bead: +x, near the top
    if (!InEllipsoid(px, py, pz, 0, 0, 0, 80.0f, 100.0f, 110.0f))
        return 0.0f;
    if (!InEllipsoid(px, py, pz, 0, 0, 0, 74.0f, 94.0f, 104.0f))
        return 1.0f;  // skull
    if (InEllipsoid(px, py, pz, -14.0f, 5.0f, 15.0f, 8.0f, 30.0f, 14.0f) ||
        InEllipsoid(px, py, pz, 14.0f, 5.0f, 15.0f, 8.0f, 30.0f, 14.0f))
        return 0.1f;  // ventricles
    return 0.4f;      // brain
}

// Produces the file's bytes slice by slice and hands each chunk to `sink`.
void Produce(PhantomShapes::Kind kind, int size,
             const std::function<void(const std::uint8_t*, std::size_t)>& sink) {
    Check(size);
    const std::vector<std::uint8_t> header = Header(PhantomShapes::VoxelSize(kind, size), size);
    sink(header.data(), header.size());
    const std::size_t n = static_cast<std::size_t>(size);
    std::vector<float> values(n * n);
    std::vector<std::uint16_t> halves(n * n);
    std::vector<std::uint8_t> slice(2 * n * n);
    for (int z = 0; z < size; ++z) {
        for (int y = 0; y < size; ++y) {
            for (int x = 0; x < size; ++x)
                values[static_cast<std::size_t>(y) * n + static_cast<std::size_t>(x)] =
                    PhantomShapes::Value(kind, size, x, y, z);
        }
        Engine::Half::FromFloats(values, halves);
        for (std::size_t i = 0; i < halves.size(); ++i) {
            slice[2 * i] = static_cast<std::uint8_t>(halves[i] & 0xFFu);
            slice[2 * i + 1] = static_cast<std::uint8_t>(halves[i] >> 8);
        }
        sink(slice.data(), slice.size());
    }
}

}  // namespace

std::optional<PhantomShapes::Kind> PhantomShapes::ParseKind(std::string_view name) {
    if (name == "sphere")
        return Kind::Sphere;
    if (name == "ramp")
        return Kind::Ramp;
    if (name == "head")
        return Kind::Head;
    return std::nullopt;
}

std::string_view PhantomShapes::Name(Kind kind) {
    switch (kind) {
        case Kind::Sphere:
            return "sphere";
        case Kind::Ramp:
            return "ramp";
        case Kind::Head:
            return "head";
    }
    return "sphere";
}

float PhantomShapes::VoxelSize(Kind kind, int size) {
    return kind == Kind::Head ? kHeadExtentMm / static_cast<float>(size) : 1.0f;
}

float PhantomShapes::Value(Kind kind, int size, int x, int y, int z) {
    switch (kind) {
        case Kind::Sphere: {
            const float c = static_cast<float>(size) / 2.0f;
            const float r = 0.4f * static_cast<float>(size);
            const float dx = static_cast<float>(x) + 0.5f - c;
            const float dy = static_cast<float>(y) + 0.5f - c;
            const float dz = static_cast<float>(z) + 0.5f - c;
            return dx * dx + dy * dy + dz * dz <= r * r ? 1.0f : 0.0f;
        }
        case Kind::Ramp:
            return size > 1 ? static_cast<float>(x) / static_cast<float>(size - 1) : 0.0f;
        case Kind::Head:
            return HeadValue(size, x, y, z);
    }
    return 0.0f;
}

std::vector<std::uint8_t> PhantomShapes::Bytes(Kind kind, int size) {
    std::vector<std::uint8_t> bytes;
    Produce(kind, size, [&](const std::uint8_t* data, std::size_t length) {
        bytes.insert(bytes.end(), data, data + length);
    });
    return bytes;
}

void PhantomShapes::Write(const std::filesystem::path& file, Kind kind, int size) {
    Check(size);
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    Produce(kind, size, [&](const std::uint8_t* data, std::size_t length) {
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(length));
    });
    out.close();
    if (!out) {
        throw std::filesystem::filesystem_error(
            "PhantomShapes: cannot write the file", file,
            std::error_code(errno ? errno : EIO, std::generic_category()));
    }
}

}  // namespace Tavrisk::Support
