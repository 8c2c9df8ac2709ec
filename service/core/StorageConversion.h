// StorageConversion: the size text shown on a scan row ("1.13 KB").
//
// Numbers are written in the invariant culture (a point as the decimal separator, no group separators) and
// rounded with midpoints away from zero on the value's 15 significant decimal digits, so 1152 bytes (1.125
// KB) give "1.13 KB". Stateless: any thread.
#pragma once

#include <string>

namespace Tavrisk::Api {

class StorageConversion {
public:
    StorageConversion() = delete;

    // Without `forceGigaBytes`: divides by 1024 while the size is at least 1024 and a larger unit remains
    // (B, KB, MB, GB, TB), then "<size> <unit>" with at most two decimals, trailing zeros and point left out.
    // With it: "<size> GB" with at most five decimals. NaN and infinities are written "NaN" and "Infinity".
    static std::string FormatBytes(double fileSizeInBytes, bool forceGigaBytes);
};

}  // namespace Tavrisk::Api
