/*
 * Stateless helpers on plain numbers: a paired sort for keys and their indices, whole-number
 * spacing, and the place of a value in a window. The sort works in two stages: partitioning leaves
 * short unsorted runs that are already in the right order among themselves, and a final insertion
 * pass over the whole array orders the elements inside them.
 */
#include "viewer/render/VolumeUtilities.h"

#include <array>
#include <cstdlib>
#include <stdexcept>
#include <utility>

namespace Tavrisk {
namespace {

// Subarrays shorter than this are left to the insertion pass.
constexpr int kSmallest = 10;

}  // namespace

// Elements of `slave` beyond the length of `master` stay untouched. The order of slave values
// whose keys are equal is not kept, because partitioning can exchange equal keys.
void VolumeUtilities::sortTwo(std::vector<float>& master, std::vector<std::int32_t>& slave) {
    if (slave.size() < master.size())
        throw std::invalid_argument(
            "VolumeUtilities::sortTwo: the slave array is shorter than the master array");
    const int n = static_cast<int>(master.size());
    if (n < 2)
        return;
    auto exchange = [&](int a, int b) {
        std::swap(master[static_cast<std::size_t>(a)], master[static_cast<std::size_t>(b)]);
        std::swap(slave[static_cast<std::size_t>(a)], slave[static_cast<std::size_t>(b)]);
    };
    auto at = [&](int i) { return master[static_cast<std::size_t>(i)]; };

    // Pending subarrays; pushing only the larger part keeps the depth below log2(n) < 32.
    std::array<int, 64> stack{};
    int pending = 0;
    int l = 0, r = n - 1;
    for (;;) {
        // True for nine elements or fewer, such as l = 0 and r = 8. The stack holds pairs pushed
        // as left, right, so they are popped in reverse.
        if (r - l < kSmallest - 1) {
            if (pending == 0)
                break;
            r = stack[static_cast<std::size_t>(--pending)];
            l = stack[static_cast<std::size_t>(--pending)];
            continue;
        }
        // After these three exchanges the smallest of the three is at l, the median at m and the
        // largest at r, so r already lies on the correct side and the scan from the right can
        // start below it.
        const int m = (l + r) / 2;
        if (at(l) > at(r))
            exchange(l, r);
        if (at(l) > at(m))
            exchange(l, m);
        if (at(m) > at(r))
            exchange(m, r);
        const float pivot = at(m);
        exchange(m, r - 1);
        // The first element (no greater than the pivot) and the pivot at r - 1 bound both scans.
        int i = l, j = r - 1;
        for (;;) {
            // Both scans stop at elements equal to the pivot, which keeps the parts balanced when
            // many keys are the same.
            do
                ++i;
            while (at(i) < pivot);
            do
                --j;
            while (at(j) > pivot);
            if (j < i)
                break;
            exchange(i, j);
        }
        // Puts the pivot in its final place: nothing left of i is greater and nothing right of it
        // is smaller, so neither part includes i.
        exchange(i, r - 1);
        const int leftSize = i - l, rightSize = r - i;
        if (rightSize >= leftSize) {
            if (rightSize >= kSmallest) {
                stack[static_cast<std::size_t>(pending++)] = i + 1;
                stack[static_cast<std::size_t>(pending++)] = r;
            }
            r = i - 1;
        } else {
            if (leftSize >= kSmallest) {
                stack[static_cast<std::size_t>(pending++)] = l;
                stack[static_cast<std::size_t>(pending++)] = i - 1;
            }
            l = i + 1;
        }
    }

    // An element moves only within its own short run, at most eight places, which keeps this pass
    // cheap.
    for (int j = 1; j < n; ++j) {
        const float a = at(j);
        const std::int32_t b = slave[static_cast<std::size_t>(j)];
        int i = j - 1;
        while (i >= 0 && at(i) > a) {
            master[static_cast<std::size_t>(i + 1)] = at(i);
            slave[static_cast<std::size_t>(i + 1)] = slave[static_cast<std::size_t>(i)];
            --i;
        }
        master[static_cast<std::size_t>(i + 1)] = a;
        slave[static_cast<std::size_t>(i + 1)] = b;
    }
}

std::vector<std::int32_t> VolumeUtilities::linspace(std::int32_t StartValue, std::int32_t EndValue,
                                                    std::int32_t numberofpoints) {
    if (numberofpoints < 0)
        throw std::invalid_argument("VolumeUtilities::linspace: negative number of points");
    // The difference is taken in 64 bits, as two 32-bit ends can lie further apart than 32 bits
    // hold. Truncation can leave the last value short of the end: 0 to 10 in 4 points gives 0, 3,
    // 6, 9.
    std::vector<std::int32_t> values(static_cast<std::size_t>(numberofpoints));
    const std::int64_t span = std::llabs(static_cast<std::int64_t>(EndValue) - StartValue);
    const std::int64_t step = numberofpoints > 1 ? span / (numberofpoints - 1) : 0;
    for (std::int32_t i = 0; i < numberofpoints; ++i)
        values[static_cast<std::size_t>(i)] = static_cast<std::int32_t>(StartValue + i * step);
    return values;
}

float VolumeUtilities::windowFraction(float value, float min, float max) {
    if (max == min)
        return value < min ? 0.0f : 1.0f;
    // Not clamped: 0.5 in a window of 0.2 to 0.4 gives 1.5.
    return (value - min) / (max - min);
}

}  // namespace Tavrisk
