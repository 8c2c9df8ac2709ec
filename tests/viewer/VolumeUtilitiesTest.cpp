/*
 * Pins the numeric helpers behind volume rendering: a sort that carries a second array along, an
 * integer linspace and the position of a value in a window. Small cases fix exact results and the
 * handling of empty or invalid input. For the sort, larger generated arrays are checked by
 * properties instead: order, pairing and completeness.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <stdexcept>
#include <vector>

#include "viewer/render/VolumeUtilities.h"

namespace Tavrisk {
namespace {

TEST(VolumeUtilitiesTest, SortTwoCarriesTheSlaveAlong) {
    std::vector<float> master{3, 1, 2};
    std::vector<std::int32_t> slave{0, 1, 2};
    VolumeUtilities::sortTwo(master, slave);
    // With the slave starting as 0, 1, 2, it ends up holding the old position of each sorted
    // value: 1 was at index 1, 2 at index 2 and 3 at index 0.
    EXPECT_EQ(master, (std::vector<float>{1, 2, 3}));
    EXPECT_EQ(slave, (std::vector<std::int32_t>{1, 2, 0}));

    std::vector<float> empty;
    std::vector<std::int32_t> none;
    VolumeUtilities::sortTwo(empty, none);
    EXPECT_TRUE(empty.empty());
    std::vector<float> one{5};
    std::vector<std::int32_t> seven{7, 8};  // a longer slave keeps its extra entries
    VolumeUtilities::sortTwo(one, seven);
    EXPECT_EQ(one, std::vector<float>{5});
    EXPECT_EQ(seven, (std::vector<std::int32_t>{7, 8}));
}

// Long arrays go through the partitioning and the stack of pending parts; duplicates, sorted and reversed
// runs are the cases where a partition scan can run past its bounds.
TEST(VolumeUtilitiesTest, SortTwoSortsLongArraysOfEveryShape) {
    // The fixed seed repeats the same arrays on each run of a build, so a failure can be
    // reproduced.
    std::mt19937 random(7);
    std::vector<std::vector<float>> inputs;
    // Each length adds four shapes, which makes 24 inputs: random, heavily duplicated, ascending
    // and descending. The last two are made from the duplicated values, so they contain long equal
    // runs too.
    for (int n : {9, 10, 11, 57, 1000, 5000}) {
        std::vector<float> values(static_cast<std::size_t>(n));
        std::uniform_real_distribution<float> any(-100, 100);
        std::generate(values.begin(), values.end(), [&] { return any(random); });
        inputs.push_back(values);
        // Only the values 0 to 3 occur, so 5000 entries hold about 1250 copies of each.
        std::uniform_int_distribution<int> few(0, 3);
        std::generate(values.begin(), values.end(), [&] { return static_cast<float>(few(random)); });
        inputs.push_back(values);
        std::sort(values.begin(), values.end());
        inputs.push_back(values);
        std::reverse(values.begin(), values.end());
        inputs.push_back(values);
    }
    for (const auto& input : inputs) {
        std::vector<float> master = input;
        std::vector<std::int32_t> slave(input.size());
        for (std::size_t i = 0; i < slave.size(); ++i)
            slave[i] = static_cast<std::int32_t>(i);
        VolumeUtilities::sortTwo(master, slave);
        ASSERT_TRUE(std::is_sorted(master.begin(), master.end())) << input.size();
        // Looks each value up through its carried index. Equal values may come out in any order,
        // so the sort needn't be stable to pass.
        for (std::size_t i = 0; i < master.size(); ++i)
            ASSERT_EQ(master[i], input[static_cast<std::size_t>(slave[i])]) << i;
        std::vector<std::int32_t> indices = slave;
        std::sort(indices.begin(), indices.end());
        for (std::size_t i = 0; i < indices.size(); ++i)
            ASSERT_EQ(indices[i], static_cast<std::int32_t>(i));  // a permutation: nothing lost or doubled
    }
}

TEST(VolumeUtilitiesTest, SortTwoRefusesAShorterSlaveAndChangesNothing) {
    // Starts out of order, so that a sort begun before the length check would show in the master.
    std::vector<float> master{2, 1};
    std::vector<std::int32_t> slave{0};
    EXPECT_THROW(VolumeUtilities::sortTwo(master, slave), std::invalid_argument);
    EXPECT_EQ(master, (std::vector<float>{2, 1}));
}

TEST(VolumeUtilitiesTest, LinspaceStepsByTheTruncatedDistanceUpwards) {
    struct Case {
        std::int32_t start, end, points;
        std::vector<std::int32_t> want;
    };
    // The step is the distance between the ends divided by points - 1, rounded down, and is added
    // even when end lies below start. So 0 to 10 in 4 points steps by 3 and stops at 9, while 10
    // to 0 in 3 points climbs to 20. One point gives just the start, and none gives an empty list.
    const Case cases[] = {{0, 10, 3, {0, 5, 10}},   {10, 0, 3, {10, 15, 20}}, {4, 9, 1, {4}},
                          {0, 10, 4, {0, 3, 6, 9}}, {5, 5, 3, {5, 5, 5}},     {0, 10, 0, {}},
                          {-4, 4, 3, {-4, 0, 4}}};
    for (const Case& c : cases)
        EXPECT_EQ(VolumeUtilities::linspace(c.start, c.end, c.points), c.want) << c.start << " " << c.end;
    EXPECT_THROW(VolumeUtilities::linspace(0, 1, -1), std::invalid_argument);
}

TEST(VolumeUtilitiesTest, WindowFractionIsFiniteAndAnEmptyWindowIsAThreshold) {
    struct Case {
        float value, min, max, want;
    };
    // The fraction isn't clamped: in 0.2..0.6, 0.0 gives -0.5 and 1.0 gives 2. When min equals
    // max, values below it give 0 and values from it upwards give 1, which avoids a division by
    // zero.
    const Case cases[] = {
        {0.3f, 0.2f, 0.6f, 0.25f}, {0.2f, 0.2f, 0.6f, 0.0f},  {0.0f, 0.2f, 0.6f, -0.5f},
        {1.0f, 0.2f, 0.6f, 2.0f},  {0.4f, 0.5f, 0.5f, 0.0f},  {0.5f, 0.5f, 0.5f, 1.0f},
        {0.6f, 0.5f, 0.5f, 1.0f},  {-1.0f, 0.0f, 0.0f, 0.0f},
    };
    // Compares with a tolerance of a few units in the last place, since quotients such as 0.1 /
    // 0.4 needn't be exact in float.
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(VolumeUtilities::windowFraction(c.value, c.min, c.max), c.want)
            << c.value << " in " << c.min << ".." << c.max;
}

}  // namespace
}  // namespace Tavrisk
