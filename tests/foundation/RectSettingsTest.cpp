/*
 * Pins the table that maps each of the nine anchors to a point in the unit square, with x growing
 * to the right and y growing upwards.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "foundation/RectSettings.h"

using Anchors = Tavrisk::Settings::RectSettings::Anchors;
using Tavrisk::Settings::RectSettings;

TEST(RectSettingsTest, EveryAnchorHasItsNormalisedPoint) {
    struct Case {
        Anchors anchor;
        int value;
        float x;
        float y;
    };
    // The integers are checked as well, so reordering the enum fails here even when every point
    // still matches its name.
    const Case cases[] = {
        {Anchors::LEFT_TOP, 0, 0.0f, 1.0f},      {Anchors::CENTRE_TOP, 1, 0.5f, 1.0f},
        {Anchors::RIGHT_TOP, 2, 1.0f, 1.0f},     {Anchors::LEFT_CENTRE, 3, 0.0f, 0.5f},
        {Anchors::CENTRE_CENTRE, 4, 0.5f, 0.5f}, {Anchors::RIGHT_CENTRE, 5, 1.0f, 0.5f},
        {Anchors::LEFT_BOTTOM, 6, 0.0f, 0.0f},   {Anchors::CENTRE_BOTTOM, 7, 0.5f, 0.0f},
        {Anchors::RIGHT_BOTTOM, 8, 1.0f, 0.0f},
    };
    ASSERT_EQ(RectSettings::AnchorVectors.size(), std::size(cases));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(static_cast<int>(c.anchor), c.value);
        const Engine::Vector2 point = RectSettings::AnchorVectors.at(c.anchor);
        EXPECT_EQ(point.x, c.x);
        EXPECT_EQ(point.y, c.y);
    }
    // 9 is the first value past the last anchor. The lookup must throw instead of inventing a
    // point.
    EXPECT_THROW(RectSettings::AnchorVectors.at(static_cast<Anchors>(9)), std::out_of_range);
}
