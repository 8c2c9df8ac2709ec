// BrenmoorMath: rounding with midpoints away from zero (2.5 gives 3, -2.5 gives -3), for progress bars,
// countdowns and slider labels.
//
// Stateless: call it from any thread.
#pragma once

#include <cstdint>

namespace Tavrisk {

class BrenmoorMath {
public:
    // The nearest 32-bit integer, computed in double precision. A value with no such integer (infinite, NaN,
    // or beyond the 32-bit range once rounded) gives the smallest one, INT32_MIN.
    static std::int32_t Round(float originalValue);

    // `originalValue` rounded to `decimals` places (0 to 15; any other count throws std::out_of_range),
    // computed in double precision and returned as a float. So Round(1.005f, 2) is 1: the float nearest to
    // 1.005 lies just below it. Infinity and NaN come back as they are, and so does a value of 1e16 or more
    // in size, which has no decimals to round.
    static float Round(float originalValue, std::int32_t decimals);
};

}  // namespace Tavrisk
