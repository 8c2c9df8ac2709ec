/*
 * Checks the value types for colours and rectangles by building small values and comparing results
 * with the types' own operators. Colour equality has a tolerance while rectangle equality is
 * exact, so the boundary tests for both come with the arithmetic that relies on them. The tests
 * share no state and can run in any order. Where limits matter, a table of inputs on both sides of
 * the limit is run in a loop and the input is printed on failure.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/math/Color.h"
#include "engine/math/Rect.h"

using Engine::Color;
using Engine::Color32;
using Engine::Rect;
using Engine::Vector2;
using Engine::Vector4;

TEST(ColorTest, EqualWhenSumOfSquaredDifferencesIsBelowTheThreshold) {
    struct Case {
        float dr, da;
        bool equal;
    };
    // The threshold applies to the sum, not to one channel: 7.0e-6 in both red and alpha gives 2 *
    // 4.9e-11 = 9.8e-11 and is equal, while 7.2e-6 in both gives 1.04e-10 and is not, though
    // either difference alone would pass.
    const Case cases[] = {
        {9.9e-6f, 0.0f, true},     // 9.80e-11 against 9.99999944e-11
        {1.01e-5f, 0.0f, false},   // 1.02e-10
        {7.0e-6f, 7.0e-6f, true},  // summed over the channels
        {7.2e-6f, 7.2e-6f, false},
    };
    const Color base(0.5f, 0.25f, 0.75f, 0.5f);
    for (const Case& c : cases) {
        const Color other(base.r + c.dr, base.g, base.b, base.a + c.da);
        EXPECT_EQ(base == other, c.equal) << c.dr << ", " << c.da;
        EXPECT_EQ(base != other, !c.equal) << c.dr << ", " << c.da;
    }
}

TEST(ColorTest, ConstantsArithmeticAndLerp) {
    EXPECT_EQ(Color(0.1f, 0.2f, 0.3f).a, 1.0f);
    EXPECT_EQ(Color::clear, Color(0, 0, 0, 0));
    EXPECT_EQ(Color::gray, Color(0.5f, 0.5f, 0.5f));
    // Arithmetic covers alpha too and does not clamp: three opaque colours add up to alpha 3, and
    // white minus cyan leaves alpha 0.
    EXPECT_EQ(Color::red + Color::green + Color::blue, Color(1, 1, 1, 3));
    EXPECT_EQ(Color::white - Color::cyan, Color(1, 0, 0, 0));
    EXPECT_EQ(Color::yellow * Color::magenta, Color::red);
    EXPECT_EQ(Color::white * 0.5f, Color(0.5f, 0.5f, 0.5f, 0.5f));
    EXPECT_EQ(Color::Lerp(Color::black, Color::white, 0.25f), Color(0.25f, 0.25f, 0.25f));
    // Lerp clamps its factor, so 3 acts as 1. LerpUnclamped extrapolates: from black to white at 2
    // the colour channels reach 2, while alpha stays 1 because both ends have alpha 1.
    EXPECT_EQ(Color::Lerp(Color::black, Color::white, 3.0f), Color::white);
    EXPECT_EQ(Color::LerpUnclamped(Color::black, Color::white, 2.0f), Color(2, 2, 2));
    EXPECT_EQ(Color::LerpUnclamped(Color::clear, Color::white, -1.0f), Color(-1, -1, -1, -1));
    EXPECT_EQ(static_cast<Vector4>(Color(1, 2, 3, 4)), Vector4(1, 2, 3, 4));
    EXPECT_EQ(Color(Vector4(1, 2, 3, 4)), Color(1, 2, 3, 4));
    EXPECT_EQ(Color(Color::red.glm()), Color::red);
}

TEST(ColorTest, Color32RoundsClampedChannelsToBytes) {
    struct Case {
        float in;
        std::uint8_t byte;
    };
    // The byte is the clamped channel times 255, rounded to nearest: 0.003 gives 0.765 and so 1,
    // 0.998 gives 254.49 and so 254. NaN has to end up as 0.
    const Case cases[] = {
        {0.0f, 0},   {1.0f, 255}, {0.2f, 51},    {0.5f, 128},  // 127.5 rounds up to the even 128
        {0.001f, 0}, {0.003f, 1}, {0.998f, 254}, {-0.2f, 0},  {1.7f, 255}, {std::nanf(""), 0},
    };
    for (const Case& c : cases) {
        // The tested value goes into red and alpha, with fixed 0 and 1 between them, so swapped
        // channels would show.
        const Color32 c32(Color(c.in, 0, 1, c.in));
        EXPECT_EQ(c32.r, c.byte) << c.in;
        EXPECT_EQ(c32.a, c.byte) << c.in;
        EXPECT_EQ(c32.b, 255);
        EXPECT_EQ(c32.g, 0);
    }
    // Bytes survive the trip through floats, but floats need not survive bytes: 0.5 becomes 128,
    // which comes back as about 0.502.
    const Color back = Color32(51, 0, 255, 128);
    EXPECT_EQ(back, Color(0.2f, 0, 1, 128.0f / 255.0f));
    EXPECT_EQ(Color32(Color(back)), Color32(51, 0, 255, 128));
}

TEST(RectTest, ContainsIsHalfOpen) {
    const Rect r(0, 0, 10, 5);
    struct Case {
        Vector2 p;
        bool inside;
    };
    // Points on the left and lower-coordinate edges are inside; points at x = 10 or y = 5 are
    // outside.
    const Case cases[] = {
        {{0, 0}, true},   {{9.999f, 4.999f}, true}, {{10, 0}, false},      {{0, 5}, false},
        {{10, 5}, false}, {{-0.001f, 2}, false},    {{5, -0.001f}, false}, {{5, 2.5f}, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(r.Contains(c.p), c.inside) << c.p.x << ", " << c.p.y;
    // Two rects that share an edge never both hold a point on it.
    const Rect right(10, 0, 10, 5);
    EXPECT_TRUE(right.Contains(Vector2(10, 1)));
    EXPECT_FALSE(r.Contains(Vector2(10, 1)));
}

TEST(RectTest, EdgesAndTheirSettersKeepTheOppositeEdge) {
    Rect r = Rect::MinMaxRect(1, 2, 4, 8);
    EXPECT_EQ(r, Rect(1, 2, 3, 6));
    EXPECT_EQ(r.xMax(), 4.0f);
    EXPECT_EQ(r.yMax(), 8.0f);
    EXPECT_EQ(r.center(), Vector2(2.5f, 5));
    EXPECT_EQ(r.size(), Vector2(3, 6));
    EXPECT_EQ(r.position(), Vector2(1, 2));
    EXPECT_EQ(r.min(), Vector2(1, 2));
    EXPECT_EQ(r.max(), Vector2(4, 8));

    // Moving an edge changes the size as well. The right edge is at 4, so a left edge of 0 gives
    // width 4; the far y edge is at 8, so a y minimum of 3 gives height 5.
    r.SetXMin(0);
    EXPECT_EQ(r, Rect(0, 2, 4, 6));
    r.SetYMin(3);
    EXPECT_EQ(r, Rect(0, 3, 4, 5));
    r.SetXMax(2);
    r.SetYMax(10);
    EXPECT_EQ(r, Rect(0, 3, 2, 7));
    EXPECT_EQ(Rect(Vector2(1, 2), Vector2(3, 4)), Rect(1, 2, 3, 4));
    // Exact per field, unlike the vectors.
    EXPECT_NE(Rect(0, 0, 1, 1), Rect(0, 0, 1, std::nextafter(1.0f, 2.0f)));
}

TEST(RectTest, OverlapsNeedsSharedInterior) {
    const Rect r(0, 0, 10, 10);
    EXPECT_TRUE(r.Overlaps(Rect(5, 5, 10, 10)));
    EXPECT_TRUE(r.Overlaps(Rect(2, 2, 1, 1)));
    EXPECT_TRUE(Rect(2, 2, 1, 1).Overlaps(r));
    EXPECT_FALSE(r.Overlaps(Rect(10, 0, 5, 5)));  // touching edges only
    // This one ends at y = -5 + 5 = 0, exactly where r begins, so no area is shared.
    EXPECT_FALSE(r.Overlaps(Rect(0, -5, 10, 5)));
    EXPECT_FALSE(r.Overlaps(Rect(20, 20, 1, 1)));
}

TEST(RectTest, NormalizedCoordinatesAreClamped) {
    const Rect r(10, 20, 100, 50);
    // 10 + 0.5 * 100 = 60 and 20 + 0.2 * 50 = 30. In the next case (-1, 2) is first clamped to (0,
    // 1), which is the corner (10, 70).
    EXPECT_EQ(Rect::NormalizedToPoint(r, Vector2(0.5f, 0.2f)), Vector2(60, 30));
    EXPECT_EQ(Rect::NormalizedToPoint(r, Vector2(-1, 2)), Vector2(10, 70));
    EXPECT_EQ(Rect::PointToNormalized(r, Vector2(60, 30)), Vector2(0.5f, 0.2f));
    // Unclamped this would be (-0.1, 9.6).
    EXPECT_EQ(Rect::PointToNormalized(r, Vector2(0, 500)), Vector2(0, 1));
    EXPECT_EQ(Rect::PointToNormalized(Rect(5, 5, 0, 0), Vector2(7, 7)), Vector2(0, 0));  // empty: no NaN
}
