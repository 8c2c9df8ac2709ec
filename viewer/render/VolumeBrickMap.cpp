#include "viewer/render/VolumeBrickMap.h"

#include <algorithm>
#include <cmath>

#include "engine/graphics/Graphics.h"
#include "engine/graphics/GraphicsContext.h"
#include "engine/graphics/Material.h"
#include "engine/graphics/RenderTexture.h"
#include "engine/graphics/Shader.h"
#include "engine/graphics/Texture2D.h"
#include "engine/graphics/Texture3D.h"
#include "engine/math/Half.h"
#include "viewer/render/VolumeShaders.h"

namespace Tavrisk {
namespace {

// Rows of one brick-range target: the bricks' y times their z; a longer target than this takes larger
// bricks instead (a 2048-voxel side would need 65536 rows of 8-voxel bricks).
constexpr int kMaxRangeRows = 8192;

int BricksAlong(int voxels, int brick) {
    return (voxels + brick - 1) / brick;
}

}  // namespace

std::vector<std::uint8_t> VolumeBrickMap::Distances(const std::vector<bool>& visible, int gx, int gy,
                                                    int gz) {
    const std::size_t n = static_cast<std::size_t>(gx) * gy * gz;
    std::vector<int> d(n);
    for (std::size_t i = 0; i < n; ++i)
        d[i] = visible[i] ? 0 : kMaxDistance;
    const auto at = [&](int x, int y, int z) { return (static_cast<std::size_t>(z) * gy + y) * gx + x; };
    // Two sweeps of the 26-neighbourhood (forward over the neighbours already passed, then backward) give
    // the chessboard distance exactly.
    for (int pass = 0; pass < 2; ++pass) {
        const int s = pass == 0 ? 1 : -1;
        for (int zi = 0; zi < gz; ++zi)
            for (int yi = 0; yi < gy; ++yi)
                for (int xi = 0; xi < gx; ++xi) {
                    const int x = s > 0 ? xi : gx - 1 - xi, y = s > 0 ? yi : gy - 1 - yi,
                              z = s > 0 ? zi : gz - 1 - zi;
                    int& here = d[at(x, y, z)];
                    for (int dz = -1; dz <= 0; ++dz)
                        for (int dy = -1; dy <= 1; ++dy)
                            for (int dx = -1; dx <= 1; ++dx) {
                                // Only neighbours that come before this brick in the sweep's order.
                                if (dz == 0 && (dy > 0 || (dy == 0 && dx >= 0)))
                                    continue;
                                const int nx = x + s * dx, ny = y + s * dy, nz = z + s * dz;
                                if (nx < 0 || ny < 0 || nz < 0 || nx >= gx || ny >= gy || nz >= gz)
                                    continue;
                                here = std::min(here, d[at(nx, ny, nz)] + 1);
                            }
                }
    }
    std::vector<std::uint8_t> result(n);
    for (std::size_t i = 0; i < n; ++i)
        result[i] = static_cast<std::uint8_t>(std::min(d[i], kMaxDistance));
    return result;
}

bool VolumeBrickMap::MakeRanges(const std::shared_ptr<Engine::Texture3D>& data) {
    ranges_.clear();
    distances_.reset();
    if (!Engine::GraphicsContext::Available())
        return false;
    const int size[3] = {data->width(), data->height(), data->depth()};
    brickVoxels_ = 8;
    while (BricksAlong(size[1], brickVoxels_) * BricksAlong(size[2], brickVoxels_) > kMaxRangeRows)
        brickVoxels_ *= 2;
    for (int a = 0; a < 3; ++a)
        bricks_[a] = BricksAlong(size[a], brickVoxels_);

    static std::shared_ptr<Engine::Material> material;
    if (!material || material->shader() != Engine::Shader::Find(VolumeShaders::BrickRanges))
        material = std::make_shared<Engine::Material>(Engine::Shader::Find(VolumeShaders::BrickRanges));
    material->SetFloat("brickVoxels", static_cast<float>(brickVoxels_));
    material->SetFloat("bricksY", static_cast<float>(bricks_[1]));
    auto target = std::make_shared<Engine::RenderTexture>(bricks_[0], bricks_[1] * bricks_[2], 0,
                                                          Engine::TextureFormat::RGBAFloat);
    Engine::Graphics::Blit(data, target, material);
    material->SetMainTexture(nullptr);
    const std::vector<Engine::Color> texels = target->ReadPixels()->GetPixels();
    ranges_.resize(2 * texels.size());
    for (std::size_t i = 0; i < texels.size(); ++i) {
        ranges_[2 * i] = texels[i].r;
        ranges_[2 * i + 1] = texels[i].g;
    }
    return true;
}

bool VolumeBrickMap::Update(const std::shared_ptr<Engine::Texture3D>& data,
                            const Engine::Texture2D& sampleTable, std::uint64_t tableRevision,
                            float toTableScale, float toTableBias) {
    if (!data)
        return false;
    const bool newData = data.get() != dataKey_ || data_.expired();
    if (newData) {
        data_ = data;
        dataKey_ = data.get();
        if (!MakeRanges(data))
            return false;
    } else if (ranges_.empty()) {
        return false;
    }
    if (!newData && distances_ && tableRevision == tableRevision_ && toTableScale == scale_ &&
        toTableBias == bias_)
        return true;
    tableRevision_ = tableRevision;
    scale_ = toTableScale;
    bias_ = toTableBias;

    // Entries that show, counted up to each entry, so that a brick's range is checked in one subtraction.
    const int entries = sampleTable.width();
    std::vector<int> shown(static_cast<std::size_t>(entries) + 1, 0);
    for (int i = 0; i < entries; ++i)
        shown[static_cast<std::size_t>(i) + 1] =
            shown[static_cast<std::size_t>(i)] + (sampleTable.GetPixel(i, 0).a > 0.0f ? 1 : 0);
    // A hundredth of an entry more on each side: the program's rounding of the coordinate may differ from
    // ours by far less. A whole entry would make every brick of zeros show where the entry next to zero
    // does (a grey ramp), and nothing would be skipped.
    constexpr float kNudge = 0.01f;
    const auto entry = [&](float value, float nudge) {
        const float u =
            std::floor((value * toTableScale + toTableBias) * static_cast<float>(entries) + nudge);
        return static_cast<int>(std::clamp(u, 0.0f, static_cast<float>(entries - 1)));
    };
    const float lower = toTableScale >= 0.0f ? -kNudge : kNudge;
    const std::size_t count = ranges_.size() / 2;
    std::vector<bool> visible(count);
    for (std::size_t i = 0; i < count; ++i) {
        const int a = entry(ranges_[2 * i], lower), b = entry(ranges_[2 * i + 1], -lower);
        const int lo = std::min(a, b), hi = std::max(a, b);
        visible[i] = shown[static_cast<std::size_t>(hi) + 1] - shown[static_cast<std::size_t>(lo)] > 0;
    }
    const std::vector<std::uint8_t> d = Distances(visible, bricks_[0], bricks_[1], bricks_[2]);
    if (!distances_)
        distances_ =
            Engine::Texture3D::Create(bricks_[0], bricks_[1], bricks_[2], Engine::TextureFormat::RHalf);
    if (!distances_)
        return false;
    distances_->SetFilterMode(Engine::FilterMode::Point);
    std::vector<std::uint8_t> bytes(2 * count);
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint16_t h = Engine::Half::FromFloat(static_cast<float>(d[i]));
        bytes[2 * i] = static_cast<std::uint8_t>(h & 0xff);
        bytes[2 * i + 1] = static_cast<std::uint8_t>(h >> 8);
    }
    distances_->SetPixelData(std::move(bytes));
    return distances_->Apply();
}

}  // namespace Tavrisk
