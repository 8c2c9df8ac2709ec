// VolumeRayOffsets: the ray caster's start offsets ("rayOffset2D"), one fraction of a step per pixel, tiled
// over the picture.
//
// Blue noise (a void-and-cluster ranking of a 64 x 64 torus): neighbouring pixels get offsets far apart, so
// what is left of the step pattern is fine grain without clumps, which the eye averages away, and it does not
// form blotches that crawl as the view turns. The ranks are spread evenly over 0..1 (rank + 0.5) / 4096 in
// the red channel of a single-channel float texture, point sampled and repeated. The ranks are worked out
// once (some 20 ms), the same every run. Main thread only (textures are).
#pragma once

#include <memory>
#include <vector>

namespace Engine {
class Texture2D;
}

namespace Tavrisk {

class VolumeRayOffsets {
public:
    VolumeRayOffsets() = delete;

    static constexpr int kSide = 64;

    // A new texture of the offsets.
    static std::shared_ptr<Engine::Texture2D> Texture();
    // The ranks of a side x side torus, 0 to side^2 - 1 each once, row by row; a pure function of its
    // arguments (any thread).
    static std::vector<int> BlueNoiseRanks(int side, unsigned seed = 1);
};

}  // namespace Tavrisk
