// VolumeUtilities: small helpers of the volume renderer: sorting depths with an index array that travels
// along, evenly spaced integers, and where a value lies in a window.
//
// Stateless; any thread.
#pragma once

#include <cstdint>
#include <vector>

namespace Tavrisk {

class VolumeUtilities {
public:
    VolumeUtilities() = delete;

    // Sorts `master` ascending in place (quicksort with a median of three over subarrays of 10 or more
    // elements, then one straight insertion pass) and applies every exchange to `slave` too, so that
    // slave[i] keeps travelling with master[i]. Throws std::invalid_argument when `slave` is shorter than
    // `master` (nothing is changed then).
    static void sortTwo(std::vector<float>& master, std::vector<std::int32_t>& slave);

    // `numberofpoints` integers StartValue + i x step, step = |EndValue - StartValue| / (numberofpoints - 1)
    // truncated (0 for one point), so the values always rise; empty for 0 points. Throws
    // std::invalid_argument for a negative count.
    static std::vector<std::int32_t> linspace(std::int32_t StartValue, std::int32_t EndValue,
                                              std::int32_t numberofpoints);

    // Where `value` lies in the window `min`..`max` as a fraction: 0 at `min`, 1 at `max`. An empty window
    // (`min` = `max`) is a hard threshold at its value, 0 below it and 1 at and above it, computed without a
    // division by zero; the volume programs map samples by the same rule, and the histogram's shades follow
    // it.
    static float windowFraction(float value, float min, float max);
};

}  // namespace Tavrisk
