/*
 * Checks that DragTargets::at turns a pointer position on one screen into a drag target, given the
 * rectangles of the other displays, and that DragTargets::zone maps each half or quarter target to
 * a zone of a built-in layout. The table covers these rules: a side edge gives a half, the strip
 * at the visible frame's top gives the layout bar, and a band near a corner gives a quarter. An
 * edge shared with another display gives nothing, and the bottom edge counts only near a corner.
 * Each boundary case is paired with the first point past it.
 */
#include "core/DragTargets.hpp"

#include "support/CaseNames.hpp"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace gridmere {
namespace {

using testsupport::PrintTo;

// A 1440 x 900 screen with a 25-point menu bar and a 60-point Dock at the bottom: visible
// frame 0, 25, 1440, 815.
const DragScreen laptop{{0, 0, 1440, 900}, {0, 25, 1440, 815}};
// Another display beside it on the right, as tall; one to the left that reaches only half
// way down; one below its left half.
const Rect right{1440, 0, 1920, 900};
// Spans y 0 to 450 and ends at x 0, so it touches the laptop's left edge only over its upper half:
// a pointer at y 200 is on the shared stretch and one at y 600 is not.
const Rect leftUpperHalf{-1000, 0, 1000, 450};
// Spans x 0 to 720 from y 900 down, so it shares only the left half of the laptop's bottom edge.
const Rect belowLeftHalf{0, 900, 720, 600};

// One table row: a label, a pointer in the laptop's coordinates, the other displays' rectangles
// and the target expected.
struct TargetCase {
    const char* what;
    Point pointer;
    std::vector<Rect> others;
    DragTarget expected;
};

class Target : public ::testing::TestWithParam<TargetCase> {};

TEST_P(Target, FollowsTheEdgesAndCornersThePointerTouches) {
    const auto& c = GetParam();
    // The laptop screen is the same for every row; only the pointer and the neighbours vary.
    EXPECT_EQ(DragTargets::at(c.pointer, laptop, c.others), c.expected);
}

// Edge reach is 2 points: x 2 counts and x 3 does not, and y 27 (25 + 2) reaches the layout bar
// while 28 does not. Corner bands run 20 points: y 45 (25 + 20) is a quarter and 46 a half; near
// the bottom, the visible frame ends at 840, so 820 (840 - 20) is a quarter and 819 a half.
INSTANTIATE_TEST_SUITE_P(
    Edges, Target,
    ::testing::Values(
        TargetCase{"the middle of the screen", {720, 450}, {}, DragTarget::none},
        TargetCase{"the left edge", {0, 450}, {}, DragTarget::leftHalf},
        TargetCase{"2 points from the left edge", {2, 450}, {}, DragTarget::leftHalf},
        TargetCase{"3 points from it", {3, 450}, {}, DragTarget::none},
        TargetCase{"the right edge (its last point)", {1439, 450}, {}, DragTarget::rightHalf},
        TargetCase{"the right edge itself", {1440, 450}, {}, DragTarget::rightHalf},
        TargetCase{"3 points from the right edge", {1437, 450}, {}, DragTarget::none},
        TargetCase{"a right edge another display adjoins", {1439, 450}, {right}, DragTarget::none},
        TargetCase{"the left edge beside a display that adjoins it",
                   {0, 200},
                   {leftUpperHalf},
                   DragTarget::none},
        TargetCase{
            "the left edge below that display", {0, 600}, {leftUpperHalf}, DragTarget::leftHalf},
        TargetCase{"the menu bar", {720, 5}, {}, DragTarget::layoutBar},
        TargetCase{"2 points below the visible frame's top", {720, 27}, {}, DragTarget::layoutBar},
        TargetCase{"3 points below it", {720, 28}, {}, DragTarget::none},
        TargetCase{"the bottom edge alone", {720, 899}, {}, DragTarget::none},
        TargetCase{"the top-left corner", {0, 40}, {}, DragTarget::topLeftQuarter},
        TargetCase{"the left edge 20 points below the visible top",
                   {0, 45},
                   {},
                   DragTarget::topLeftQuarter},
        TargetCase{"the left edge 21 points below it", {0, 46}, {}, DragTarget::leftHalf},
        TargetCase{"the menu bar 20 points from the right edge",
                   {1420, 5},
                   {},
                   DragTarget::topRightQuarter},
        TargetCase{"the menu bar 21 points from it", {1419, 5}, {}, DragTarget::layoutBar},
        TargetCase{"the menu bar near a side another display adjoins",
                   {1430, 5},
                   {right},
                   DragTarget::layoutBar},
        TargetCase{"the bottom-right corner", {1439, 899}, {}, DragTarget::bottomRightQuarter},
        TargetCase{"the right edge over the Dock", {1439, 860}, {}, DragTarget::bottomRightQuarter},
        TargetCase{"the right edge 20 points above the Dock",
                   {1439, 820},
                   {},
                   DragTarget::bottomRightQuarter},
        TargetCase{"the right edge 21 points above it", {1439, 819}, {}, DragTarget::rightHalf},
        TargetCase{"the bottom edge 20 points from the left",
                   {20, 899},
                   {},
                   DragTarget::bottomLeftQuarter},
        TargetCase{"the bottom edge where a display lies below",
                   {20, 899},
                   {belowLeftHalf},
                   DragTarget::none},
        TargetCase{"the left edge where a display lies below",
                   {0, 899},
                   {belowLeftHalf},
                   DragTarget::bottomLeftQuarter}));

// Halves map to the two zones of "halves" and quarters to the four of "quarters", with zone
// indices in order top-left, top-right, bottom-left, bottom-right.
TEST(DragTargets, HalvesAndQuartersAreZonesOfTheBuiltInLayouts) {
    const std::vector<std::pair<DragTarget, LayoutZone>> zones{
        {DragTarget::leftHalf, {"halves", 0}},
        {DragTarget::rightHalf, {"halves", 1}},
        {DragTarget::topLeftQuarter, {"quarters", 0}},
        {DragTarget::topRightQuarter, {"quarters", 1}},
        {DragTarget::bottomLeftQuarter, {"quarters", 2}},
        {DragTarget::bottomRightQuarter, {"quarters", 3}},
    };
    for (const auto& [target, zone] : zones)
        EXPECT_EQ(DragTargets::zone(target), zone) << zone.layout << " " << zone.zone;
    // The layout bar and none have no zone, so zone gives an empty result for them.
    EXPECT_FALSE(DragTargets::zone(DragTarget::layoutBar));
    EXPECT_FALSE(DragTargets::zone(DragTarget::none));
}

} // namespace
} // namespace gridmere
