#include "support/PhantomShapes.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cmath>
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

// An ellipsoid in millimetres, and how much of a voxel it holds once blurred as every phantom edge is.
struct Ellipsoid {
    float cx, cy, cz, a, b, c;

    // `voxel` is the voxel size in millimetres.
    float Inside(float px, float py, float pz, float voxel) const {
        const float u = (px - cx) / a, v = (py - cy) / b, w = (pz - cz) / c;
        const float q = u * u + v * v + w * w;
        // A point on the ellipsoid scaled by k lies at least |k - 1| times the shortest semi-axis from its
        // surface, so most voxels are settled by q alone, without a root.
        const float shortest = std::min({a, b, c});
        const float band = PhantomScan::EdgeReach * voxel / shortest;
        if (q >= (1.0f + band) * (1.0f + band))
            return 0.0f;
        if (band < 1.0f && q <= (1.0f - band) * (1.0f - band))
            return 1.0f;
        // Near the surface: its distance to first order, the level's excess over its gradient's length.
        const float k = std::sqrt(q);
        const float gu = u / a, gv = v / b, gw = w / c;
        const float gradient = std::sqrt(gu * gu + gv * gv + gw * gw);
        const float distance = gradient > 0.0f ? k * (k - 1.0f) / gradient : -shortest;
        return PhantomScan::Inside(distance / voxel);
    }
};

constexpr Ellipsoid kBead{55.0f, 0.0f, 70.0f, 9.0f, 9.0f, 9.0f};  // +x, near the top
constexpr Ellipsoid kSkullOuter{0, 0, 0, 80.0f, 100.0f, 110.0f};
// 10 mm of bone: thick enough that its blurred middle keeps the skull's full value down to about 64 voxels
// a side, so that a value window over bone alone still finds it.
constexpr Ellipsoid kSkullInner{0, 0, 0, 70.0f, 90.0f, 100.0f};
constexpr Ellipsoid kVentricles[] = {{-14.0f, 5.0f, 15.0f, 8.0f, 30.0f, 14.0f},
                                     {14.0f, 5.0f, 15.0f, 8.0f, 30.0f, 14.0f}};
constexpr float kSkull = 1.0f, kBrain = 0.4f, kVentricle = 0.1f, kMarker = 0.8f;

float HeadValue(int size, int x, int y, int z) {
    // Voxel centres in millimetres from the grid's centre.
    const float step = kHeadExtentMm / static_cast<float>(size);
    const float half = kHeadExtentMm / 2.0f;
    const float px = (static_cast<float>(x) + 0.5f) * step - half;
    const float py = (static_cast<float>(y) + 0.5f) * step - half;
    const float pz = (static_cast<float>(z) + 0.5f) * step - half;
    // Nested parts add their difference from the part around them, so that a blurred edge is the blend a
    // voxel across it would average to, also where two edges come close (a thin skull at a coarse grid).
    float value = 0.0f;
    if (const float skull = kSkullOuter.Inside(px, py, pz, step); skull > 0.0f) {
        value = kSkull * skull;
        if (const float brain = kSkullInner.Inside(px, py, pz, step); brain > 0.0f) {
            value += (kBrain - kSkull) * brain;
            for (const Ellipsoid& ventricle : kVentricles)
                value += (kVentricle - kBrain) * ventricle.Inside(px, py, pz, step);
        }
    }
    // The bead lies over skull and brain alike.
    const float bead = kBead.Inside(px, py, pz, step);
    return value + (kMarker - value) * bead;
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
            const float squared = dx * dx + dy * dy + dz * dz;
            // Settled without a root away from the surface.
            const float reach = PhantomScan::EdgeReach;
            if (squared >= (r + reach) * (r + reach))
                return 0.0f;
            if (r > reach && squared <= (r - reach) * (r - reach))
                return 1.0f;
            return PhantomScan::Inside(std::sqrt(squared) - r);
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
