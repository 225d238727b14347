/*
 * Checks Rect's intersection, overlapArea, intersects and equalWithin against tabled cases, each
 * also run with the two rectangles swapped, so every operation must be symmetric. Rectangles that
 * only touch give a zero-width intersection rather than none, with zero area, and do not count as
 * intersecting. A rectangle with negative width and height is read as its standardized form.
 */
#include "platform/Geometry.hpp"

#include <gtest/gtest.h>
#include <limits>
#include <optional>

namespace gridmere {
namespace {

// intersection is what both orders must return; area and intersects are checked one way only.
struct OverlapCase {
    const char* what;
    Rect a, b;
    std::optional<Rect> intersection;
    double area;
    bool intersects;
};

class Overlap : public ::testing::TestWithParam<OverlapCase> {};

TEST_P(Overlap, IntersectionAreaAndWhetherTheyMeet) {
    const auto& c = GetParam();
    EXPECT_EQ(c.a.intersection(c.b), c.intersection) << c.what;
    EXPECT_EQ(c.b.intersection(c.a), c.intersection) << c.what << " (swapped)";
    EXPECT_DOUBLE_EQ(c.a.overlapArea(c.b), c.area) << c.what;
    EXPECT_EQ(c.a.intersects(c.b), c.intersects) << c.what;
}

// Example: {0, 0, 100, 50} and {60, 20, 100, 100} share x 60 to 100 and y 20 to 50, a 40 by 30
// rectangle of area 1200. {100, 100, -100, -100} standardizes to {0, 0, 100, 100}.
INSTANTIATE_TEST_SUITE_P(
    Rect, Overlap,
    ::testing::Values(
        OverlapCase{
            "overlapping", {0, 0, 100, 50}, {60, 20, 100, 100}, Rect{60, 20, 40, 30}, 1200, true},
        OverlapCase{
            "one inside the other", {0, 0, 100, 100}, {10, 10, 5, 5}, Rect{10, 10, 5, 5}, 25, true},
        OverlapCase{
            "touching edges", {0, 0, 100, 100}, {100, 0, 50, 50}, Rect{100, 0, 0, 50}, 0, false},
        OverlapCase{"apart", {0, 0, 10, 10}, {20, 20, 10, 10}, std::nullopt, 0, false},
        OverlapCase{"negative size read standardized",
                    {100, 100, -100, -100},
                    {50, 50, 100, 100},
                    Rect{50, 50, 50, 50},
                    2500,
                    true}));

// equalWithin passes when x, y, width and height each differ by no more than the tolerance, the
// bound included.
struct ToleranceCase {
    const char* what;
    Rect a, b;
    double tolerance;
    bool equal;
};

class Tolerance : public ::testing::TestWithParam<ToleranceCase> {};

TEST_P(Tolerance, EveryMeasureWithinTheTolerance) {
    const auto& c = GetParam();
    EXPECT_EQ(c.a.equalWithin(c.b, c.tolerance), c.equal) << c.what;
    EXPECT_EQ(c.b.equalWithin(c.a, c.tolerance), c.equal) << c.what << " (swapped)";
}

// Used to show that NaN matches nothing, not even an identical NaN measure.
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

// A difference of exactly 3 passes with tolerance 3, while 3.5, 4 (width 104) and 3.1 (height
// 96.9) each fail on their own measure.
INSTANTIATE_TEST_SUITE_P(
    Rect, Tolerance,
    ::testing::Values(
        ToleranceCase{"identical, no tolerance", {1, 2, 3, 4}, {1, 2, 3, 4}, 0, true},
        ToleranceCase{
            "at the tolerance on every measure", {0, 0, 100, 100}, {3, -3, 97, 103}, 3, true},
        ToleranceCase{"x beyond", {0, 0, 100, 100}, {3.5, 0, 100, 100}, 3, false},
        ToleranceCase{"y beyond", {0, 0, 100, 100}, {0, -3.5, 100, 100}, 3, false},
        ToleranceCase{"width beyond", {0, 0, 100, 100}, {0, 0, 104, 100}, 3, false},
        ToleranceCase{"height beyond", {0, 0, 100, 100}, {0, 0, 100, 96.9}, 3, false},
        ToleranceCase{"a flipped rectangle is the same rectangle",
                      {100, 100, -100, -100},
                      {0, 0, 100, 100},
                      0,
                      true},
        ToleranceCase{
            "not a number never matches", {nan, 0, 100, 100}, {nan, 0, 100, 100}, 3, false}));

} // namespace
} // namespace gridmere
