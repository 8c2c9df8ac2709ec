// VolumeBrickMap: where along a ray the ray caster may skip, by what the sample table makes of each brick of
// the volume (cubes of `brickVoxels()` voxels).
//
// The value range of each brick (its voxels and a border voxel around it, which a sample inside the brick
// interpolates from) is taken once per data texture, on the device. Each time the sample table changes
// (transfer function, window, cut range, opacity), a brick counts as empty when no table entry within its
// range shows, and `distances` gets, for each brick, the chessboard distance in bricks to the nearest brick
// that is not empty (0 for those, at most 255): a ray in a brick at distance d may jump to where it leaves
// the cube of bricks within d - 1 of it, and skips nothing that could show. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace Engine {
class Texture2D;
class Texture3D;
}  // namespace Engine

namespace Tavrisk {

class VolumeBrickMap {
public:
    static constexpr int kMaxDistance = 255;

    // Brings the map in line with `data` and the sample table (with the scale and bias that map a texel's
    // red + alpha onto its coordinate). The ranges are remade when the data texture is another, the distances
    // when the table's revision or its mapping changed. False, with no map, without a device.
    bool Update(const std::shared_ptr<Engine::Texture3D>& data, const Engine::Texture2D& sampleTable,
                std::uint64_t tableRevision, float toTableScale, float toTableBias);

    // The distances, one texel a brick (RHalf, read with texelFetch); null before the first Update.
    const std::shared_ptr<Engine::Texture3D>& distances() const { return distances_; }
    int brickVoxels() const { return brickVoxels_; }

    // The chessboard distance of each brick of a gx x gy x gz grid (x fastest) to the nearest one marked
    // visible, capped at kMaxDistance (kMaxDistance everywhere when none is).
    static std::vector<std::uint8_t> Distances(const std::vector<bool>& visible, int gx, int gy, int gz);

private:
    bool MakeRanges(const std::shared_ptr<Engine::Texture3D>& data);

    std::weak_ptr<Engine::Texture3D> data_;
    const Engine::Texture3D* dataKey_ = nullptr;
    int brickVoxels_ = 8;
    int bricks_[3] = {0, 0, 0};
    std::vector<float> ranges_;  // minimum and maximum of red + alpha per brick
    std::uint64_t tableRevision_ = 0;
    float scale_ = 0, bias_ = 0;
    std::shared_ptr<Engine::Texture3D> distances_;
};

}  // namespace Tavrisk
