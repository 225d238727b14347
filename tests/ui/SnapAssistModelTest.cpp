/*
 * Checks the pure helpers behind Snap Assist with table-driven cases: which zones are offered once
 * one is filled, how many tile columns a width allows, the caption and spoken label of a window
 * tile, and the view's label. It also checks the zone model's candidate list and its change
 * callback, and the aspect-fit placement of a thumbnail in a box. Each parameterised suite takes
 * its cases from a struct whose `what` field describes the case. The window() helper builds every
 * window the cases compare, so candidate equality depends on all of its fields.
 */
#include "ui/SnapAssistModel.hpp"

#include "support/CaseNames.hpp"

#include <cmath>
#include <gtest/gtest.h>
#include <ostream>

namespace gridmere {
namespace {

using testsupport::PrintTo;

using namespace snapassist;

// Builds a window with the given id, application and title, and fixed remaining fields (500 and a
// 100 × 100 frame at the origin), so two windows differ only where a case makes them differ.
ManagedWindow window(std::uint32_t id, std::string app, std::string title) {
    return {id, 500, std::move(app), std::move(title), {0, 0, 100, 100}};
}

// ---------------------------------------------------------------------------------------
// Zones offered

struct ZonesCase {
    const char* what;
    std::size_t zoneCount;
    int filled;
    std::vector<int> offered;
};
class RemainingZonesTest : public ::testing::TestWithParam<ZonesCase> {};

TEST_P(RemainingZonesTest, EveryOtherZoneAscending) {
    // Expects every zone index except `filled`, in ascending order. A filled index outside
    // 0..zoneCount − 1, as in the −1 and 7 cases, removes nothing, and a one-zone layout with its
    // only zone filled offers none.
    EXPECT_EQ(remainingZones(GetParam().zoneCount, GetParam().filled), GetParam().offered);
}

INSTANTIATE_TEST_SUITE_P(Layouts, RemainingZonesTest,
                         ::testing::Values(ZonesCase{"halves, left filled", 2, 0, {1}},
                                           ZonesCase{"quarters, zone 2 filled", 4, 2, {0, 1, 3}},
                                           ZonesCase{"filled zone past the end", 3, 7, {0, 1, 2}},
                                           ZonesCase{"negative filled zone", 2, -1, {0, 1}},
                                           ZonesCase{"one-zone layout", 1, 0, {}}));

// ---------------------------------------------------------------------------------------
// The column rule

struct ColumnsCase {
    const char* what;
    double width;
    std::size_t candidates;
    std::size_t columns;
};
class ColumnCountTest : public ::testing::TestWithParam<ColumnsCase> {};

TEST_P(ColumnCountTest, FollowsTheWidthButNeverExceedsTheCandidates) {
    // The cases put the boundary for n columns at 24 + n × 190 points: 700 gives (700 − 24) / 190
    // ≈ 3.56, so 3, and 0.01 below 784 falls back to 3. The result is at least 1, even with no
    // candidates or a NaN width, and never above the candidate count, so an infinite width gives
    // the 5 candidates.
    EXPECT_EQ(columnCount(GetParam().width, GetParam().candidates), GetParam().columns);
}

INSTANTIATE_TEST_SUITE_P(
    Zones, ColumnCountTest,
    ::testing::Values(ColumnsCase{"700 wide, ten candidates", 700, 10, 3},
                      ColumnsCase{"300 wide", 300, 10, 1}, ColumnsCase{"100 wide", 100, 10, 1},
                      ColumnsCase{"1200 wide, two candidates", 1200, 2, 2},
                      ColumnsCase{"exactly four columns", 24 + 4 * 190, 10, 4},
                      ColumnsCase{"a hair short of four", 24 + 4 * 190 - 0.01, 10, 3},
                      ColumnsCase{"no candidates", 1200, 0, 1},
                      ColumnsCase{"a width that is not a number", std::nan(""), 5, 1},
                      ColumnsCase{"an endless width", INFINITY, 5, 5}));

// ---------------------------------------------------------------------------------------
// Captions and labels

struct TextCase {
    const char* what;
    ManagedWindow window;
    std::string caption;
    std::string label;
};
class TileTextTest : public ::testing::TestWithParam<TextCase> {};

TEST_P(TileTextTest, CaptionAndLabel) {
    // The caption is the title, or the application name when the title is empty. The label joins
    // name and title with a comma, so an empty name still leaves the leading comma.
    EXPECT_EQ(caption(GetParam().window), GetParam().caption);
    EXPECT_EQ(label(GetParam().window), GetParam().label);
}

INSTANTIATE_TEST_SUITE_P(
    Windows, TileTextTest,
    ::testing::Values(TextCase{"empty title", window(1, "Editor", ""), "Editor", "Editor"},
                      TextCase{"titled", window(2, "Editor", "Notes"), "Notes", "Editor, Notes"},
                      TextCase{"no application name", window(3, "", "Notes"), "Notes", ", Notes"}));

TEST(SnapAssistViewLabelTest, NamesTheZoneByItsNumber) {
    EXPECT_EQ(viewLabel(4), "Snap Assist, choose a window for zone 4");
}

// ---------------------------------------------------------------------------------------
// The zone model

TEST(SnapAssistZoneModelTest, RemovingAWindowGoesByIdAndKeepsTheOthersInOrder) {
    // Two windows of the same application with the same title, told apart by id only.
    SnapAssistZoneModel model({window(10, "Editor", "Notes"), window(11, "Mail", "Inbox"),
                               window(12, "Editor", "Notes"), window(13, "Mail", "Sent")});
    int changes = 0;
    // Counts notifications: removeWindow and setCandidates each fire onChange exactly once here.
    model.onChange = [&] { ++changes; };
    // Windows 10 and 12 match in application and title, so only the id decides which one is
    // removed.
    model.removeWindow(12);
    EXPECT_EQ(model.candidates(), (std::vector<ManagedWindow>{window(10, "Editor", "Notes"),
                                                              window(11, "Mail", "Inbox"),
                                                              window(13, "Mail", "Sent")}));
    EXPECT_EQ(changes, 1);
    model.setCandidates({});
    EXPECT_TRUE(model.candidates().empty());
    EXPECT_EQ(changes, 2);
}

// ---------------------------------------------------------------------------------------
// Fitting a picture into a box

TEST(AspectFitTest, KeepsProportionsAndCentres) {
    // A 220 × 40 thumbnail in a 200 × 106 box: letterboxed, full width.
    const Rect wide = aspectFit({220, 40}, {10, 20, 200, 106});
    EXPECT_DOUBLE_EQ(wide.width, 200);
    // The scale is min(200 / 220, 106 / 40) ≈ 0.909, so the width fills 200 and the height is
    // about 36.4. Centring puts the middle at 10 + 100 and 20 + 53.
    EXPECT_NEAR(wide.height, 200.0 * 40 / 220, 1e-9);
    EXPECT_DOUBLE_EQ(wide.midX(), 110);
    EXPECT_DOUBLE_EQ(wide.midY(), 73);
    // A tall one is pillarboxed, full height.
    const Rect tall = aspectFit({50, 100}, {0, 0, 200, 100});
    // The scale is min(200 / 50, 100 / 100) = 1, which keeps 50 × 100, centred horizontally at
    // (200 − 50) / 2 = 75.
    EXPECT_EQ(tall, (Rect{75, 0, 50, 100}));
    // Nothing to fit: an empty rectangle in the middle.
    EXPECT_EQ(aspectFit({0, 10}, {0, 0, 20, 20}), (Rect{10, 10, 0, 0}));
}

} // namespace
} // namespace gridmere
