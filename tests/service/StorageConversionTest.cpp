#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "service/core/StorageConversion.h"

namespace {

using Tavrisk::Api::StorageConversion;

struct SizeCase {
    double bytes;
    bool forceGigaBytes;
    const char* text;
};

constexpr double kKiB = 1024.0;
constexpr double kTiB = kKiB * kKiB * kKiB * kKiB;

const SizeCase kSizes[] = {
    {0, false, "0 B"},
    {1023, false, "1023 B"},
    {1024, false, "1 KB"},
    {1536, false, "1.5 KB"},
    {1152, false, "1.13 KB"},     // 1.125: the midpoint rounds away from zero
    {1034.24, false, "1.01 KB"},  // 1.01 exactly in decimal, not a midpoint
    {1048575, false, "1024 KB"},  // 1023.999... rounds up past the unit's limit and stays in KB
    {1048576, false, "1 MB"},
    {1.5 * kKiB * kKiB * kKiB, false, "1.5 GB"},
    {kTiB, false, "1 TB"},
    {kTiB * kKiB, false, "1024 TB"},  // TB is the largest unit
    {kTiB * kKiB * kKiB, false, "1048576 TB"},
    {1073741824, true, "1 GB"},
    {1024, true, "0 GB"},  // below the fifth decimal place
    {1073741824 * 0.123456, true, "0.12346 GB"},
    {1073741824 * 2.5, true, "2.5 GB"},
    {std::numeric_limits<double>::quiet_NaN(), false, "NaN B"},
    {std::numeric_limits<double>::infinity(), false, "Infinity TB"},
    {-2048, false, "-2048 B"},  // never divided: the loop only runs from 1024 up
};

TEST(StorageConversionTest, FormatsSizesInTheInvariantCulture) {
    for (const SizeCase& c : kSizes) {
        EXPECT_EQ(StorageConversion::FormatBytes(c.bytes, c.forceGigaBytes), c.text)
            << c.bytes << (c.forceGigaBytes ? " forced" : "");
    }
}

}  // namespace
