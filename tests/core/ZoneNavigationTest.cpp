/*
 * Checks nextZone, which finds the zone next along a direction. Its inputs are a catalog layout,
 * the zone a window is in, the visible frames of all screens and the current screen. It moves
 * within the layout first and, past the layout's edge, to the nearest zone of a screen lying that
 * way, returning the screen index, zone index and the zone's frame in screen coordinates, or
 * nullopt. The cases use a laptop frame with displays beside and above it.
 */
#include "core/ZoneNavigation.hpp"

#include "support/CaseNames.hpp"

#include <gtest/gtest.h>
#include <optional>
#include <ostream>
#include <vector>

namespace gridmere {

// Found by argument-dependent lookup, so it lives beside ZoneOnScreen.
void PrintTo(const ZoneOnScreen& z, std::ostream* os) {
    *os << "screen " << z.screen << " zone " << z.zone << " at " << z.frame.x << "," << z.frame.y
        << "," << z.frame.width << "," << z.frame.height;
}

namespace {

using testsupport::PrintTo;

// A laptop's visible frame, an external display to its right (top-aligned) and one above.
const Rect laptop{0, 25, 1440, 875};
// Its top is at 25 like the laptop's, and it begins where the laptop's 1440-point width ends.
const Rect right{1440, 25, 1920, 1055};
// Its bottom edge is at y = 0, 25 points above the laptop's visible top.
const Rect above{0, -1055, 1920, 1055};

struct NavigationCase {
    const char* what;
    const char* layout;
    int from;
    std::vector<Rect> screens;
    // Index into screens of the display the window is on.
    std::size_t current;
    Direction direction;
    std::optional<ZoneOnScreen> expected;
};

class Navigation : public ::testing::TestWithParam<NavigationCase> {};

TEST_P(Navigation, FindsTheZoneThatWay) {
    const auto& c = GetParam();
    // LayoutCatalog::find is dereferenced without a check, so each case must name a layout the
    // catalog has.
    EXPECT_EQ(nextZone(*LayoutCatalog::find(c.layout), c.from, c.screens, c.current, c.direction),
              c.expected)
        << c.what;
}

// Thirds of the laptop's 1440 are 480 wide, so zone 1 starts at 480 and zone 2 at 960, and thirds
// of the right display's 1920 are 640. Quarters split 1440 into 720s and 875 into 438 above 437,
// so the bottom row starts at 25 + 438 = 463; on the display above the bottom row is 528 tall and
// starts at −528. Crossing to another display lands on the zone nearest the edge crossed.
INSTANTIATE_TEST_SUITE_P(
    ZoneNavigation, Navigation,
    ::testing::Values(
        NavigationCase{"thirds: the next column to the right",
                       "thirds",
                       0,
                       {laptop},
                       0,
                       Direction::right,
                       ZoneOnScreen{0, 1, {480, 25, 480, 875}}},
        NavigationCase{"thirds: the column to the left",
                       "thirds",
                       2,
                       {laptop},
                       0,
                       Direction::left,
                       ZoneOnScreen{0, 1, {480, 25, 480, 875}}},
        NavigationCase{"past the last zone: the nearest zone on the display that way",
                       "thirds",
                       2,
                       {laptop, right},
                       0,
                       Direction::right,
                       ZoneOnScreen{1, 0, {1440, 25, 640, 1055}}},
        NavigationCase{"back from the other display: its nearest zone",
                       "thirds",
                       0,
                       {laptop, right},
                       1,
                       Direction::left,
                       ZoneOnScreen{0, 2, {960, 25, 480, 875}}},
        NavigationCase{"nothing that way on a lone display",
                       "thirds",
                       2,
                       {laptop},
                       0,
                       Direction::right,
                       std::nullopt},
        NavigationCase{
            "a column has nothing above it", "thirds", 1, {laptop}, 0, Direction::up, std::nullopt},
        NavigationCase{"quarters: right stays in its row",
                       "quarters",
                       0,
                       {laptop},
                       0,
                       Direction::right,
                       ZoneOnScreen{0, 1, {720, 25, 720, 438}}},
        NavigationCase{"quarters: down stays in its column",
                       "quarters",
                       1,
                       {laptop},
                       0,
                       Direction::down,
                       ZoneOnScreen{0, 3, {720, 463, 720, 437}}},
        NavigationCase{"up from the top row: the display above, its bottom row",
                       "quarters",
                       0,
                       {laptop, above},
                       0,
                       Direction::up,
                       ZoneOnScreen{1, 2, {0, -528, 960, 528}}},
        NavigationCase{"a display to the side is not above",
                       "halves",
                       0,
                       {laptop, right},
                       0,
                       Direction::up,
                       std::nullopt},
        NavigationCase{"a zone out of range goes nowhere",
                       "halves",
                       2,
                       {laptop},
                       0,
                       Direction::left,
                       std::nullopt},
        NavigationCase{"a screen out of range goes nowhere",
                       "halves",
                       0,
                       {laptop},
                       1,
                       Direction::right,
                       std::nullopt}));

} // namespace
} // namespace gridmere
