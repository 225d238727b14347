/*
 * Tests keyboard use of the layout grid. After useKeyboard, keyDown on named keys moves a lit zone
 * through the miniatures by number keys and arrows. Return, or a zone's number after a layout's,
 * chooses a layout and zone, which the grid reports through its callback. Each table row feeds its
 * keys in order, stops at the first choice, and then checks either that choice or the lit zone.
 * Separate tests cover Escape and other keys, keys refused before useKeyboard and after
 * stopTakingKeys, and the accessibility value of the lit miniature.
 */
#include "platform/Events.hpp"
#include "platform/KeyCodes.hpp"
#include "support/CaseNames.hpp"
#include "ui/LayoutGridView.hpp"
#include "ui/TestLayouts.hpp"

#include <gtest/gtest.h>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace gridmere {
namespace {

using testsupport::PrintTo;

// A name that virtualKeyCode does not know gets code 0 rather than failing, so rows may use any
// key name.
KeyEvent key(const std::string& name) {
    return {name, virtualKeyCode(name).value_or(0), 0, 0};
}

// The test layouts, and two more after them as a person's own layouts would follow: the
// grid then has three rows.
std::vector<SnapLayout> eightLayouts() {
    // Indices 0 to 5 are the six test layouts, 6 is "mine" (two columns split at 0.7) and 7 is
    // "empty" with no zones. In rows of three this gives rows 0–2, 3–5 and 6–7, so the third row
    // has nothing under index 5.
    auto layouts = testsupport::testLayouts();
    layouts.push_back({"mine", "Mine", {{0, 0, 0.7, 1}, {0.7, 0, 0.3, 1}}});
    layouts.push_back({"empty", "Empty", {}});
    return layouts;
}

// `lit` is checked only when `chosen` is empty, because a row that chooses stops before its lit
// zone means anything.
struct KeysCase {
    const char* what;
    std::vector<std::string> keys;
    // The layout (index) and zone lit after the keys, when nothing was chosen.
    std::optional<LayoutGridView::LitZone> lit;
    // What was chosen: the layout's id and the zone.
    std::optional<std::pair<std::string, int>> chosen;
};

class GridKeys : public ::testing::TestWithParam<KeysCase> {};

// Every key must be taken (keyDown returns true); keys after the first choice are not sent.
// `cancelled` must stay 0, since no row sends Escape.
TEST_P(GridKeys, MoveTheCursorAndChoose) {
    const auto& c = GetParam();
    std::optional<std::pair<std::string, int>> chosen;
    int cancelled = 0;
    LayoutGridView grid(eightLayouts(), [&](const SnapLayout& layout, int zone) {
        chosen = {layout.id, zone};
    });
    grid.useKeyboard([&] { ++cancelled; }, 0);
    for (const auto& name : c.keys) {
        EXPECT_TRUE(grid.keyDown(key(name))) << c.what << ": " << name;
        if (chosen)
            break;
    }
    EXPECT_EQ(chosen, c.chosen) << c.what;
    if (!c.chosen) {
        EXPECT_EQ(grid.litZone(), c.lit) << c.what;
    }
    EXPECT_EQ(cancelled, 0);
}

using Lit = LayoutGridView::LitZone;

// Numbers are 1-based: "2" lights halves (index 1) and a second "2" chooses its zone 1. "2","3" is
// ignored because halves has two zones. "3","right","2": the arrow ends number entry, so "2" picks
// a layout again. Right walks zones across miniatures: fill has one zone and halves two, so
// {0,0}→{1,0}→{1,1}→{2,0}. Down from thirds zone 2 lands on mine's last zone, 1. Down from index 5
// finds nothing below and stays.
INSTANTIATE_TEST_SUITE_P(
    LayoutGrid, GridKeys,
    ::testing::Values(
        KeysCase{"opens on the first zone", {}, Lit{0, 0}, std::nullopt},
        KeysCase{"Return chooses the lit zone",
                 {"return"},
                 std::nullopt,
                 std::pair<std::string, int>{"fill", 0}},
        KeysCase{"a layout's number then a zone's",
                 {"2", "2"},
                 std::nullopt,
                 std::pair<std::string, int>{"halves", 1}},
        KeysCase{"a layout's number lights its first zone", {"5"}, Lit{4, 0}, std::nullopt},
        KeysCase{"a zone the layout lacks is ignored", {"2", "3"}, Lit{1, 0}, std::nullopt},
        KeysCase{"an arrow after a layout's number starts over",
                 {"3", "right", "2"},
                 Lit{1, 0},
                 std::nullopt},
        KeysCase{"numbers go on past the built-in six",
                 {"7", "2"},
                 std::nullopt,
                 std::pair<std::string, int>{"mine", 1}},
        KeysCase{"a layout without zones takes no number", {"8"}, Lit{0, 0}, std::nullopt},
        KeysCase{"right goes through the zones and on to the next miniature",
                 {"right", "right", "right"},
                 Lit{2, 0},
                 std::nullopt},
        KeysCase{"left stops at the first zone", {"left"}, Lit{0, 0}, std::nullopt},
        KeysCase{"down keeps the zone where the miniature below has it",
                 {"4", "right", "down"},
                 Lit{6, 1},
                 std::nullopt},
        KeysCase{"down to a miniature with fewer zones: its last",
                 {"4", "right", "right", "down"},
                 Lit{6, 1},
                 std::nullopt},
        KeysCase{"down past the grid stays", {"3", "down", "down"}, Lit{5, 0}, std::nullopt},
        KeysCase{"down from the last row stays", {"7", "down"}, Lit{6, 0}, std::nullopt},
        KeysCase{"up from the first row stays", {"up"}, Lit{0, 0}, std::nullopt},
        KeysCase{
            "right past the last zone stays", {"7", "right", "right"}, Lit{6, 1}, std::nullopt},
        KeysCase{"down, right, Return",
                 {"down", "right", "return"},
                 std::nullopt,
                 std::pair<std::string, int>{"thirds", 1}}));

// The choice callback fails the test, so none of these keys may choose. Escape is refused until
// useKeyboard is called. Unknown "a" is refused without cancelling. Escape then calls the cancel
// callback exactly once, and after stopTakingKeys even Return is refused.
TEST(GridKeys, EscapeCancelsAndOtherKeysGoOn) {
    int cancelled = 0;
    LayoutGridView grid(eightLayouts(), [](const SnapLayout&, int) { FAIL(); });
    EXPECT_FALSE(grid.keyDown(key("escape"))) << "not opened from the keyboard";
    grid.useKeyboard([&] { ++cancelled; }, 0);
    EXPECT_FALSE(grid.keyDown(key("a")));
    EXPECT_TRUE(grid.keyDown(key("escape")));
    EXPECT_EQ(cancelled, 1);
    grid.stopTakingKeys();
    EXPECT_FALSE(grid.keyDown(key("return")));
}

// "4" then "right" lights thirds (index 3) zone 1. Its value names the zone 1-based as "Zone 2 of
// 3", while a miniature with nothing lit has an empty value.
TEST(GridKeys, TheLitZoneIsSelectedForAccessibility) {
    LayoutGridView grid(eightLayouts(), [](const SnapLayout&, int) {});
    grid.useKeyboard([] {}, 0);
    grid.keyDown(key("4"));
    grid.keyDown(key("right"));
    const auto& minis = grid.miniatures();
    EXPECT_EQ(minis[3]->accessibility().value, "Zone 2 of 3, selected");
    EXPECT_EQ(minis[3]->accessibility().label, "Thirds layout, 3 zones");
    EXPECT_EQ(minis[0]->accessibility().value, "");
}

} // namespace
} // namespace gridmere
