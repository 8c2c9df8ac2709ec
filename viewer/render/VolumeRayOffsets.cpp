#include "viewer/render/VolumeRayOffsets.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <random>

#include "engine/graphics/Texture2D.h"

namespace Tavrisk {
namespace {

// The spread of the energy filter in pixels: the usual choice of the method, wide enough to see clusters,
// narrow enough to keep the noise fine.
constexpr double kSigma = 1.5;
// The share of pixels in the starting pattern.
constexpr double kStartShare = 0.1;

// Energies of every pixel from the set pixels, by a Gaussian on the torus.
class Energy {
public:
    explicit Energy(int side) : side_(side), filter_(Area(side)), energy_(Area(side), 0.0) {
        for (int dy = 0; dy < side; ++dy)
            for (int dx = 0; dx < side; ++dx) {
                const int ux = std::min(dx, side - dx), uy = std::min(dy, side - dy);
                filter_[Index(dx, dy)] = std::exp(-(ux * ux + uy * uy) / (2 * kSigma * kSigma));
            }
    }

    static std::size_t Area(int side) {
        return static_cast<std::size_t>(side) * static_cast<std::size_t>(side);
    }

    // Adds (+1) or takes away (-1) the pixel's share of every energy. Each row of the filter wraps at px: two
    // straight runs instead of a remainder per pixel (it runs for every pixel of the table at start-up).
    void Change(std::size_t pixel, double sign) {
        const std::size_t side = static_cast<std::size_t>(side_);
        const std::size_t px = pixel % side;
        const std::size_t py = pixel / side;
        for (std::size_t y = 0; y < side; ++y) {
            const std::size_t dy = (y + side - py) % side;
            double* row = energy_.data() + y * side;
            const double* filter = filter_.data() + dy * side;
            for (std::size_t x = 0; x < px; ++x)
                row[x] += sign * filter[x + side - px];
            for (std::size_t x = px; x < side; ++x)
                row[x] += sign * filter[x - px];
        }
    }

    // The set pixel of the highest energy (the tightest cluster) or the free one of the lowest (the largest
    // void).
    std::size_t Extreme(const std::vector<char>& set, bool ofSet) const {
        std::size_t best = 0;
        bool found = false;
        for (std::size_t i = 0; i < energy_.size(); ++i) {
            if ((set[i] != 0) != ofSet)
                continue;
            if (!found || (ofSet ? energy_[i] > energy_[best] : energy_[i] < energy_[best])) {
                best = i;
                found = true;
            }
        }
        return best;
    }

private:
    std::size_t Index(int x, int y) const {
        return static_cast<std::size_t>(y) * static_cast<std::size_t>(side_) + static_cast<std::size_t>(x);
    }

    int side_;
    std::vector<double> filter_;
    std::vector<double> energy_;
};

}  // namespace

std::vector<int> VolumeRayOffsets::BlueNoiseRanks(int side, unsigned seed) {
    const std::size_t area = Energy::Area(side);
    std::vector<int> ranks(area, 0);
    if (area <= 1)
        return ranks;
    std::vector<char> set(area, 0);
    Energy energy(side);
    std::mt19937 random(seed);
    std::uniform_int_distribution<std::size_t> anyPixel(0, area - 1);
    const auto start =
        std::max<std::size_t>(1, static_cast<std::size_t>(kStartShare * static_cast<double>(area)));
    for (std::size_t placed = 0; placed < start;) {
        const std::size_t p = anyPixel(random);
        if (!set[p]) {
            set[p] = 1;
            energy.Change(p, 1);
            ++placed;
        }
    }
    // Even out the starting pattern: move the tightest cluster's pixel into the largest void until that
    // void is where the pixel came from.
    for (std::size_t moves = 0; moves < area; ++moves) {
        const std::size_t cluster = energy.Extreme(set, true);
        set[cluster] = 0;
        energy.Change(cluster, -1);
        const std::size_t hole = energy.Extreme(set, false);
        set[hole] = 1;
        energy.Change(hole, 1);
        if (hole == cluster)
            break;
    }
    // Rank the starting pixels by taking away the tightest clusters first (they get the highest ranks) ...
    std::vector<char> kept = set;
    Energy rest = energy;
    for (std::size_t left = start; left > 0; --left) {
        const std::size_t cluster = rest.Extreme(kept, true);
        kept[cluster] = 0;
        rest.Change(cluster, -1);
        ranks[cluster] = static_cast<int>(left - 1);
    }
    // ... then fill the largest void, one pixel after another.
    for (std::size_t rank = start; rank < area; ++rank) {
        const std::size_t hole = energy.Extreme(set, false);
        set[hole] = 1;
        energy.Change(hole, 1);
        ranks[hole] = static_cast<int>(rank);
    }
    return ranks;
}

std::shared_ptr<Engine::Texture2D> VolumeRayOffsets::Texture() {
    // The ranks are kept, not the texture: a GL object must not outlive the process's context.
    static const std::vector<int> ranks = BlueNoiseRanks(kSide);
    auto texture = std::make_shared<Engine::Texture2D>(kSide, kSide, Engine::TextureFormat::RFloat);
    const float area = static_cast<float>(ranks.size());
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            const int rank = ranks[static_cast<std::size_t>(y) * kSide + static_cast<std::size_t>(x)];
            texture->SetPixel(x, y, Engine::Color((static_cast<float>(rank) + 0.5f) / area, 0, 0, 1));
        }
    texture->SetFilterMode(Engine::FilterMode::Point);
    texture->SetWrapMode(Engine::TextureWrapMode::Repeat);
    texture->Apply();
    return texture;
}

}  // namespace Tavrisk
