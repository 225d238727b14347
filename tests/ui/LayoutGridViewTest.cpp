/*
 * Tests the miniature of one snap layout and the grid that arranges miniatures. The miniature
 * tests cover hit-testing points against zones, drawing onto a RecordingCanvas, the timed hover
 * fade, and accessibility labels and actions. The grid tests cover its size and the placement of
 * each miniature, which shape a screen gives miniatures, passing pointer events to the miniature
 * under them, the grid's own drawing and its accessibility children. Miniature tests build a
 * LayoutMiniatureView from a named test layout with a zone callback. Grid tests use the Grid
 * fixture, which records each chosen (layout id, zone).
 */
#include "ui/LayoutGridView.hpp"

#include "support/CaseNames.hpp"
#include "ui/RecordingCanvas.hpp"
#include "ui/TestLayouts.hpp"

#include <cmath>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace gridmere {
namespace {

using testsupport::PrintTo;

using testsupport::RecordingCanvas;
using Kind = RecordingCanvas::Kind;

const SnapLayout& layout(const char* id) {
    return testsupport::testLayout(id);
}

// The time is the event's timestamp, which the hover fade below measures from.
MouseEvent at(double x, double y, double time = 0) {
    return {{x, y}, time};
}

// --- The zone under a point ---------------------------------------------------------

struct ZoneCase {
    const char* what;
    const char* layout;
    Point p;
    // nullopt means the point hits no zone, so a click there must select nothing.
    std::optional<int> zone;
};
class MiniatureZone : public ::testing::TestWithParam<ZoneCase> {};

// Hover and click must resolve a point to the same zone.
TEST_P(MiniatureZone, HoverAndClickFindTheZoneOfTheFullUnitRectangle) {
    const auto& c = GetParam();
    std::vector<int> selected;
    LayoutMiniatureView mini(layout(c.layout), [&](int zone) { selected.push_back(zone); });
    mini.mouseEntered(at(c.p.x, c.p.y));
    EXPECT_EQ(mini.hovered(), c.zone);
    mini.mouseDown(at(c.p.x, c.p.y));
    if (c.zone)
        EXPECT_THAT(selected, ::testing::ElementsAre(*c.zone));
    else
        EXPECT_THAT(selected, ::testing::IsEmpty());
}

// A miniature is 92 × 58, and zones are hit against their full unit rectangles at that size, not
// the inset tiles. Halves splits at 0.5 × 92 = 46, so 45.9 is left, 46 right, and the drawn gap
// (44 to 48) goes by the split. The right and bottom edges are outside. Thirds: 92 / 3 ≈ 30.67, so
// 30.6 is zone 0 and 31 zone 1. 60 / 40: 0.6 × 92 = 55.2. Quarters' shared corner (46, 29) goes to
// zone 3, the lower right.
INSTANTIATE_TEST_SUITE_P(
    Miniature, MiniatureZone,
    ::testing::Values(
        ZoneCase{"halves: x = 46 is the right half", "halves", {46, 30}, 1},
        ZoneCase{"halves: x = 45.9 is the left half", "halves", {45.9, 30}, 0},
        ZoneCase{"halves: the drawn gap belongs to the zone that holds it", "halves", {45, 1}, 0},
        ZoneCase{"fill: the top-left corner", "fill", {0, 0}, 0},
        ZoneCase{"fill: just inside the bottom-right corner", "fill", {91.99, 57.99}, 0},
        ZoneCase{"fill: the right edge is outside", "fill", {92, 10}, std::nullopt},
        ZoneCase{"fill: the bottom edge is outside", "fill", {10, 58}, std::nullopt},
        ZoneCase{"fill: left of the miniature", "fill", {-0.01, 10}, std::nullopt},
        ZoneCase{"quarters: the shared corner goes to the lower right", "quarters", {46, 29}, 3},
        ZoneCase{"quarters: just above and left of it", "quarters", {45.9, 28.9}, 0},
        ZoneCase{"quarters: lower left", "quarters", {10, 29}, 2},
        ZoneCase{"thirds: a third of the way is the middle", "thirds", {31, 5}, 1},
        ZoneCase{"thirds: just short of a third", "thirds", {30.6, 5}, 0},
        ZoneCase{"60 / 40: right of the split at 55.2", "split6040", {55.3, 5}, 1},
        ZoneCase{"60 / 40: left of it", "split6040", {55.1, 5}, 0},
        ZoneCase{"focus columns: the wide middle", "columns", {68.9, 5}, 1},
        ZoneCase{"focus columns: the right column", "columns", {69, 5}, 2}));

// Exiting clears the hover. A layout without zones takes no hover or click, records no drawing
// operations and offers no accessibility actions.
TEST(Miniature, LeavingClearsTheHighlightAndALayoutWithoutZonesIgnoresEverything) {
    LayoutMiniatureView mini(layout("halves"), {});
    mini.mouseEntered(at(60, 20));
    mini.mouseExited(at(100, 20));
    EXPECT_EQ(mini.hovered(), std::nullopt);

    int calls = 0;
    LayoutMiniatureView empty(SnapLayout{"none", "None", {}}, [&](int) { ++calls; });
    empty.mouseMoved(at(10, 10));
    empty.mouseDown(at(10, 10));
    RecordingCanvas canvas;
    empty.draw(canvas);
    EXPECT_EQ(empty.hovered(), std::nullopt);
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(canvas.ops.empty());
    EXPECT_TRUE(empty.accessibility().actions.empty());
}

// --- Drawing ------------------------------------------------------------------------

TEST(Miniature, FillIsOneTileInsetTwoPointsWithTheQuietLook) {
    // The unit rectangle at 92 × 58, inset 2 points on every side, gives {2, 2, 88, 54}. The tile
    // is filled with primary at 0.16 and stroked along the same shape with a 0.5-point primary
    // border at 0.25, the unlit look.
    LayoutMiniatureView mini(layout("fill"), {});
    RecordingCanvas canvas;
    mini.draw(canvas);
    const auto fills = canvas.of(Kind::fill);
    const auto strokes = canvas.of(Kind::stroke);
    ASSERT_EQ(fills.size(), 1u);
    ASSERT_EQ(strokes.size(), 1u);
    EXPECT_EQ(fills[0].shape, (RoundedRect{{2, 2, 88, 54}, 4, CornerStyle::continuous}));
    EXPECT_EQ(fills[0].color, Color::primary(0.16));
    EXPECT_EQ(strokes[0].shape, fills[0].shape);
    EXPECT_EQ(strokes[0].lineWidth, 0.5);
    EXPECT_EQ(strokes[0].color, Color::primary(0.25));
}

// The accent's opacity over tile `zone` (0 when it is not lit) and whether it has a
// visible border.
struct TileLook {
    // Opacity of the accent fill over the tile; 0 when no accent fill was drawn there.
    double accent = 0;
    // Opacity of the stroke drawn on the tile, not only whether there is one.
    double border = 0;
};
// Only operations whose rectangle equals `r` count, and a later match overwrites an earlier one.
// Fills in any colour other than the accent are ignored.
TileLook tile(const RecordingCanvas& canvas, const Rect& r) {
    TileLook look;
    for (const auto& op : canvas.ops) {
        if (op.shape.rect != r)
            continue;
        if (op.kind == Kind::fill && op.color.kind == Color::Kind::accent)
            look.accent = op.color.opacity;
        if (op.kind == Kind::stroke)
            look.border = op.color.opacity;
    }
    return look;
}

// Each half is 46 wide and inset 2 on both sides, giving 42-wide tiles; the right tile starts at
// 46 + 2 = 48. The canvas's time, not the event's, drives the fade, which starts at the hover's
// timestamp.
TEST(Miniature, TheHoveredTileEasesIntoTheAccentOverATenthOfASecond) {
    LayoutMiniatureView mini(layout("halves"), {});
    const Rect left{2, 2, 42, 54};
    const Rect right{48, 2, 42, 54};
    mini.mouseEntered(at(60, 20, 10.0));

    auto lookAt = [&](double time, const Rect& r) {
        RecordingCanvas canvas(time);
        mini.draw(canvas);
        return tile(canvas, r);
    };
    EXPECT_EQ(lookAt(10.0, right).accent, 0);
    const auto halfway = lookAt(10.05, right);
    // Ease-out: past the middle at half the time, and not there yet.
    EXPECT_GT(halfway.accent, 0.6);
    EXPECT_LT(halfway.accent, 1);
    // The border fades out as the accent fades in: border = 0.25 × (1 − accent).
    EXPECT_NEAR(halfway.border, 0.25 * (1 - halfway.accent), 1e-9);
    const auto lit = lookAt(10.1, right);
    EXPECT_EQ(lit.accent, 1);
    EXPECT_EQ(lit.border, 0);
    const auto other = lookAt(10.1, left);
    EXPECT_EQ(other.accent, 0);
    EXPECT_EQ(other.border, 0.25);

    // Moving to the other half hands the highlight over, again over 0.1 s.
    mini.mouseMoved(at(10, 20, 11.0));
    // The tile that lost the hover is still fading out 0.03 s later and is fully back to no accent
    // after 0.1 s.
    EXPECT_GT(lookAt(11.03, right).accent, 0);
    EXPECT_EQ(lookAt(11.1, right).accent, 0);
    EXPECT_EQ(lookAt(11.1, left).accent, 1);
}

// --- Accessibility ------------------------------------------------------------------

struct LabelCase {
    const char* id;
    const char* label;
    std::vector<std::string> actions;
};
// LabelCase has neither `what` nor `name`, so the generic PrintTo does not apply; rows print as
// their id.
void PrintTo(const LabelCase& c, std::ostream* os) {
    *os << c.id;
}

class MiniatureLabel : public ::testing::TestWithParam<LabelCase> {};

// Every miniature is a single, visible AXButton with no children and the same hint. It has one
// action per zone, named with the zone's 1-based number.
TEST_P(MiniatureLabel, IsOneButtonWithItsLabelHintAndAnActionPerZone) {
    const auto& c = GetParam();
    LayoutMiniatureView mini(layout(c.id), {});
    const auto d = mini.accessibility();
    EXPECT_EQ(d.label, c.label);
    EXPECT_EQ(d.hint, "Choose a zone to snap the window into");
    EXPECT_TRUE(d.isButton);
    EXPECT_EQ(d.role, "AXButton");
    EXPECT_FALSE(d.hidden);
    EXPECT_TRUE(d.children.empty());
    EXPECT_EQ(d.actions, c.actions);
}

INSTANTIATE_TEST_SUITE_P(
    Miniature, MiniatureLabel,
    ::testing::Values(
        LabelCase{"fill", "Fill layout, 1 zones", {"Snap to zone 1"}},
        LabelCase{"halves", "Halves layout, 2 zones", {"Snap to zone 1", "Snap to zone 2"}},
        LabelCase{"thirds",
                  "Thirds layout, 3 zones",
                  {"Snap to zone 1", "Snap to zone 2", "Snap to zone 3"}},
        LabelCase{"split6040", "60 / 40 layout, 2 zones", {"Snap to zone 1", "Snap to zone 2"}}));

// Action names are 1-based: "zone 1" selects 0 and "zone 3" selects 2. Zones 0 and 4, and a plain
// press, return false and select nothing.
TEST(Miniature, NamedActionsSelectTheirZone) {
    std::vector<int> selected;
    LayoutMiniatureView mini(layout("thirds"), [&](int zone) { selected.push_back(zone); });
    EXPECT_TRUE(mini.performAccessibilityAction("Snap to zone 1"));
    EXPECT_TRUE(mini.performAccessibilityAction("Snap to zone 3"));
    EXPECT_FALSE(mini.performAccessibilityAction("Snap to zone 4"));
    EXPECT_FALSE(mini.performAccessibilityAction("Snap to zone 0"));
    EXPECT_FALSE(mini.performAccessibilityAction("AXPress"));
    EXPECT_THAT(selected, ::testing::ElementsAre(0, 2));
}

// --- The grid -----------------------------------------------------------------------

class Grid : public ::testing::Test {
protected:
    std::vector<std::pair<std::string, int>> selected;
    // The callback gives the chosen layout, whose id is recorded with the zone.
    LayoutGridView grid{testsupport::testLayouts(), [this](const SnapLayout& l, int zone) {
                            selected.emplace_back(l.id, zone);
                        }};
};

// Miniatures of 92 × 58 sit in rows of three with a 14-point margin and 12-point spacing. Width 2
// × 14 + 3 × 92 + 2 × 12 = 328, height 2 × 14 + 2 × 58 + 12 = 156. Columns start at 14, 14 + 92 +
// 12 = 118 and 222, and the second row at 14 + 58 + 12 = 84.
TEST_F(Grid, SixLayoutsMakeTwoRowsOf328By156InTheGivenOrder) {
    EXPECT_EQ(grid.fittingSize(), (Size{328, 156}));
    EXPECT_EQ(grid.frame(), (Rect{0, 0, 328, 156}));
    const std::vector<std::pair<std::string, Rect>> expected = {
        {"fill", {14, 14, 92, 58}},       {"halves", {118, 14, 92, 58}},
        {"split6040", {222, 14, 92, 58}}, {"thirds", {14, 84, 92, 58}},
        {"quarters", {118, 84, 92, 58}},  {"columns", {222, 84, 92, 58}}};
    ASSERT_EQ(grid.miniatures().size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(grid.miniatures()[i]->layout().id, expected[i].first);
        EXPECT_EQ(grid.miniatures()[i]->frame(), expected[i].second) << expected[i].first;
    }
    // One row, or none, sizes the grid alike.
    EXPECT_EQ(LayoutGridView({layout("fill")}, {}).fittingSize(), (Size{328, 86}));
    // The width stays that of three columns even with one layout or none; the height is the
    // margins alone for none (28) and 28 + 58 = 86 for one row.
    EXPECT_EQ(LayoutGridView({}, {}).fittingSize(), (Size{328, 28}));
}

// The user's layouts follow the six in rows of three, and the grid grows by a row for
// each three; on a tall screen every miniature, hit area included, takes its shape.
TEST(GridRows, ASeventhLayoutStartsAThirdRowOfTallMiniatures) {
    auto layouts = testsupport::testLayouts();
    layouts.push_back({"strip", "Strip", {{0, 0, 1, 0.2}, {0, 0.2, 1, 0.8}}});
    std::vector<std::pair<std::string, int>> selected;
    // The third argument gives every miniature the tall 52 × 92 size.
    LayoutGridView grid(layouts,
                        [&](const SnapLayout& l, int zone) { selected.emplace_back(l.id, zone); },
                        {52, 92});
    // (3 x 52 + 2 x 12 + 2 x 14) x (3 x 92 + 2 x 12 + 2 x 14)
    EXPECT_EQ(grid.fittingSize(), (Size{208, 328}));
    ASSERT_EQ(grid.miniatures().size(), 7u);
    // Second column at 14 + 52 + 12 = 78, and the third row at 14 + 2 × (92 + 12) = 222.
    EXPECT_EQ(grid.miniatures()[1]->frame(), (Rect{78, 14, 52, 92}));
    EXPECT_EQ(grid.miniatures()[6]->frame(), (Rect{14, 222, 52, 92}));
    EXPECT_EQ(grid.miniatures()[6]->fittingSize(), (Size{52, 92}));

    // Its upper fifth is zone 0: 18.4 points of the 92.
    grid.mouseDown(at(14 + 30, 222 + 18));
    grid.mouseDown(at(14 + 30, 222 + 19));
    EXPECT_THAT(selected, ::testing::ElementsAre(std::pair<std::string, int>{"strip", 0},
                                                 std::pair<std::string, int>{"strip", 1}));
    // Eight layouts still fit three rows; the popover sizes itself from this.
    layouts.push_back(layouts.back());
    // With the default 92 × 58 miniatures, three rows are 28 + 3 × 58 + 2 × 12 = 226 tall.
    EXPECT_EQ(LayoutGridView(layouts, {}).fittingSize(), (Size{328, 226}));
}

struct MiniatureShapeCase {
    const char* what;
    Size screen;
    Size miniature;
};
class MiniatureShape : public ::testing::TestWithParam<MiniatureShapeCase> {};

// Screens that are not taller than wide keep 92 × 58, as do zero, NaN and infinite sizes. Taller
// screens get height 92 and width 92 × width / height, rounded: 1080 / 1920 × 92 = 51.75 gives 52,
// and 1000 / 1010 × 92 ≈ 91.1 gives 91. The sliver would give 1.84 but gets 46, so the width has a
// floor.
TEST_P(MiniatureShape, FollowsATallScreenAndKeepsTheLandscapeOneOtherwise) {
    EXPECT_EQ(LayoutMiniatureView::sizeFor(GetParam().screen), GetParam().miniature);
}

INSTANTIATE_TEST_SUITE_P(
    Screens, MiniatureShape,
    ::testing::Values(MiniatureShapeCase{"landscape", {1440, 900}, {92, 58}},
                      MiniatureShapeCase{"ultra-wide", {3440, 1440}, {92, 58}},
                      MiniatureShapeCase{"square", {1000, 1000}, {92, 58}},
                      MiniatureShapeCase{"portrait 1080 x 1920", {1080, 1920}, {52, 92}},
                      MiniatureShapeCase{"almost square portrait", {1000, 1010}, {91, 92}},
                      MiniatureShapeCase{"a sliver", {100, 5000}, {46, 92}},
                      MiniatureShapeCase{"no size", {0, 0}, {92, 58}},
                      MiniatureShapeCase{"not a number", {1080, std::nan("")}, {92, 58}},
                      MiniatureShapeCase{"infinite", {1080, HUGE_VAL}, {92, 58}}));

// Halves spans x 118 to 210; 174 is local x 56, past its split at 46. x 112 lies in the 12-point
// gap between the first two columns (106 to 118): moving there clears every hover, and a click
// there selects nothing.
TEST_F(Grid, HandsThePointerToTheMiniatureUnderItOnly) {
    grid.mouseEntered(at(164 + 10, 40)); // Halves, right zone (local x 56)
    EXPECT_EQ(grid.miniatures()[1]->hovered(), 1);
    grid.mouseMoved(at(222 + 70, 40)); // 60 / 40, right zone
    EXPECT_EQ(grid.miniatures()[1]->hovered(), std::nullopt);
    EXPECT_EQ(grid.miniatures()[2]->hovered(), 1);
    grid.mouseMoved(at(112, 40)); // the gap between two miniatures
    EXPECT_EQ(grid.miniatures()[2]->hovered(), std::nullopt);
    grid.mouseDown(at(112, 40));
    grid.mouseDown(at(14 + 20, 84 + 10)); // Thirds, left
    EXPECT_THAT(selected, ::testing::ElementsAre(std::pair<std::string, int>{"thirds", 0}));
    grid.mouseMoved(at(14 + 20, 84 + 10));
    grid.mouseExited(at(400, 10));
    EXPECT_EQ(grid.miniatures()[3]->hovered(), std::nullopt);
}

// The expected order is a clip to the grid's rounded shape (radius 14), material over the same
// rectangle, a white 0.04 wash, and last of all a 0.5-point white 0.18 hairline. The miniatures
// are drawn in between.
TEST_F(Grid, DrawsTheMaterialClippedToRoundedCornersUnderAHairlineBorder) {
    RecordingCanvas canvas;
    grid.draw(canvas);
    const RoundedRect shape{{0, 0, 328, 156}, 14, CornerStyle::continuous};
    ASSERT_GE(canvas.ops.size(), 4u);
    EXPECT_EQ(canvas.ops[0].kind, Kind::clip);
    EXPECT_EQ(canvas.ops[0].shape, shape);
    EXPECT_EQ(canvas.ops[1].kind, Kind::material);
    EXPECT_EQ(canvas.ops[1].shape.rect, shape.rect);
    EXPECT_EQ(canvas.ops[2].kind, Kind::fill);
    EXPECT_EQ(canvas.ops[2].color, Color::white(0.04));
    const auto& border = canvas.ops.back();
    EXPECT_EQ(border.kind, Kind::stroke);
    EXPECT_EQ(border.shape, shape);
    EXPECT_EQ(border.lineWidth, 0.5);
    EXPECT_EQ(border.color, Color::white(0.18));
    // The miniatures' tiles are drawn at their place in the grid: Halves' right tile.
    const auto fills = canvas.of(Kind::fill);
    // Halves' right tile {48, 2, 42, 54}, offset by Halves' origin (118, 14) in the grid.
    EXPECT_TRUE(std::any_of(fills.begin(), fills.end(), [](const auto& op) {
        return op.shape.rect == Rect{118 + 48, 14 + 2, 42, 54};
    }));
}

// The children are the miniatures in their order, so index 3 is Thirds and its "Snap to zone 2"
// reaches the grid's callback as ("thirds", 1).
TEST_F(Grid, IsAGroupOfTheMiniaturesForAssistiveTechnology) {
    const auto d = grid.accessibility();
    ASSERT_EQ(d.children.size(), 6u);
    EXPECT_EQ(d.children[4]->accessibility().label, "Quarters layout, 4 zones");
    EXPECT_TRUE(d.children[3]->performAccessibilityAction("Snap to zone 2"));
    EXPECT_THAT(selected, ::testing::ElementsAre(std::pair<std::string, int>{"thirds", 1}));
}

} // namespace
} // namespace gridmere
