#include "foundation/BrenmoorMath.h"

#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>

namespace Tavrisk {

std::int32_t BrenmoorMath::Round(float originalValue) {
    // std::round rounds midpoints away from zero; a float converts to double exactly.
    const double rounded = std::round(static_cast<double>(originalValue));
    constexpr double kMin = std::numeric_limits<std::int32_t>::min();
    constexpr double kMax = std::numeric_limits<std::int32_t>::max();
    // Written so that NaN fails the test too: converting it, or anything out of range, would be undefined.
    if (!(rounded >= kMin && rounded <= kMax)) {
        return std::numeric_limits<std::int32_t>::min();
    }
    return static_cast<std::int32_t>(rounded);
}

float BrenmoorMath::Round(float originalValue, std::int32_t decimals) {
    if (decimals < 0 || decimals > 15) {
        throw std::out_of_range("BrenmoorMath::Round: decimals must be 0 to 15, not " +
                                std::to_string(decimals));
    }
    constexpr double kPowers[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                  1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    double value = originalValue;
    // Beyond 1e16 a double has no fraction left; scaling would only risk overflow.
    if (std::fabs(value) < 1e16) {
        const double power = kPowers[decimals];
        value = std::round(value * power) / power;
    }
    return static_cast<float>(value);
}

}  // namespace Tavrisk
