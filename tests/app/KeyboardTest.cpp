/*
 * Tests the keyboard shortcuts in two parts. First, a table checks how shortcut text is parsed
 * into a key code and modifier mask and how it is shown back as Mac symbols. Second, a simulated
 * laptop with two applications shows that a shortcut acts on the focused window rather than the
 * frontmost one, and that no application receives it. The same desktop covers the layout picker
 * taking keys without activating Gridmere, the shortcuts being switched off, an unresponsive
 * application costing exactly the accessor timeout, and a snap forgetting its zone once the window
 * moves.
 */
#include "app/AppCoordinator.hpp"
#include "app/KeyboardShortcuts.hpp"
#include "support/SimDesktop.hpp"

#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <string>

namespace gridmere::sim {
namespace {

using testsupport::PrintTo;

// A nullopt expectation means the parse must fail with a non-empty error. The symbols are checked
// only when a key was parsed.
struct ParseCase {
    const char* what;
    const char* text;
    std::optional<HotKey> expected;
    const char* symbols; // for a shortcut that reads
};

class ShortcutText : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ShortcutText, ReadsOnlyModifiersThenOneKey) {
    const auto& c = GetParam();
    const auto parsed = parseShortcut(c.text);
    EXPECT_EQ(parsed.key, c.expected) << c.what;
    // Exactly one of key and error is set: a key with no error, or an error with no key.
    EXPECT_EQ(parsed.error.empty(), c.expected.has_value()) << c.what;
    if (parsed.key) {
        EXPECT_EQ(shortcutSymbols(*parsed.key), c.symbols);
    }
}

// The modifier mask of the default shortcut, control+option+z, reused by several cases.
constexpr std::uint32_t controlOption = hotkeymod::control | hotkeymod::option;

// Input case and modifier order do not matter: "Shift+COMMAND+l" is shown as ⇧⌘L, in the Mac's
// order ⌃⌥⇧⌘. Every rejected case, from no modifier to a string far too long, yields no key and an
// empty symbol string.
INSTANTIATE_TEST_SUITE_P(
    Keyboard, ShortcutText,
    ::testing::Values(
        ParseCase{"the default", "control+option+z", HotKey{6, controlOption}, "⌃⌥Z"},
        ParseCase{"any case, the Mac's modifier order", "Shift+COMMAND+l",
                  HotKey{37, hotkeymod::command | hotkeymod::shift}, "⇧⌘L"},
        ParseCase{"a named key", "control+option+left", HotKey{123, controlOption}, "⌃⌥←"},
        ParseCase{"a digit", "command+option+2", HotKey{19, hotkeymod::command | hotkeymod::option},
                  "⌥⌘2"},
        ParseCase{"no modifier would take the key from everyone", "z", std::nullopt, ""},
        ParseCase{"shift alone is typing", "shift+z", std::nullopt, ""},
        ParseCase{"a modifier twice", "control+control+z", std::nullopt, ""},
        ParseCase{"an unknown modifier", "hyper+z", std::nullopt, ""},
        ParseCase{"two keys", "control+option+zz", std::nullopt, ""},
        ParseCase{"no key", "control+option+", std::nullopt, ""},
        ParseCase{"empty", "", std::nullopt, ""},
        ParseCase{"far too long",
                  "control+option+command+shift+control+option+command+shift+control+z",
                  std::nullopt, ""}));

// Gridmere running on a laptop with two applications; Notes is in front, the keyboard is
// the Editor's.
class Keyboard : public SimDesktopTest {
protected:
    // Draft is focused but List is raised above it, so the focused window and the frontmost window
    // differ. That is what the first test needs.
    Keyboard() : SimDesktopTest("gridmere-keyboard-tests") {
        world.attachDisplay(World::makeDisplay("Built-in", {0, 0, 1440, 900}));
        editorPid = launch("Editor");
        editor = open(editorPid, "Draft", {200, 150, 800, 600});
        notes = open(launch("Notes"), "List", {300, 200, 600, 500});
        world.focusWindow(editor);
        world.raiseWindow(notes);
    }
    void start() {
        coordinator->start();
        desktop.runLoop().runFor(1);
    }
    // Sends the key with the modifier flags the tests use for Gridmere's shortcuts: "left" snaps
    // left, "right" snaps right and "z" opens the picker.
    void press(const char* key) { desktop.events().key(key, true, false, true); }
    Rect frameOf(std::uint32_t number) { return world.findWindow(number)->frame; }

    std::shared_ptr<AppCoordinator> coordinator = AppCoordinator::create(desktop.platform());
    std::int32_t editorPid = 0;
    std::uint32_t editor = 0;
    std::uint32_t notes = 0;
};

// The left half of the visible frame 0, 25, 1440 x 875 is 0, 25, 720 x 875. The press yields a
// single delivery, marked as Gridmere's own, so no application saw it.
TEST_F(Keyboard, AShortcutActsOnTheFocusedWindowAndNoApplicationSeesIt) {
    start();
    desktop.events().clearDeliveries();
    press("left");
    // The focused window, not the frontmost one.
    EXPECT_EQ(frameOf(editor), (Rect{0, 25, 720, 875}));
    EXPECT_EQ(frameOf(notes), (Rect{300, 200, 600, 500}));
    ASSERT_EQ(desktop.events().deliveries().size(), 1u);
    EXPECT_TRUE(desktop.events().deliveries().front().own);
}

// The keyboard-opened picker takes the keys while Gridmere never becomes the active application,
// as the unchanged activation count shows. Escape closes it without moving Draft, and afterwards a
// plain key reaches Draft again.
TEST_F(Keyboard, ThePickerTakesKeysWithoutActivatingGridmereAndEscapeGivesThemBack) {
    start();
    const auto activations = world.activations();
    press("z");
    ASSERT_TRUE(coordinator->popover().openedByKeyboard());
    desktop.events().clearDeliveries();
    desktop.events().key("9"); // no such layout: swallowed by the popover
    ASSERT_EQ(desktop.events().deliveries().size(), 2u);
    EXPECT_TRUE(desktop.events().deliveries().front().own);
    desktop.events().key("escape");
    desktop.runLoop().runFor(0.2);
    EXPECT_FALSE(coordinator->popover().state());
    EXPECT_EQ(world.activations(), activations);
    EXPECT_EQ(frameOf(editor), (Rect{200, 150, 800, 600}));
    desktop.events().clearDeliveries();
    desktop.events().key("a");
    ASSERT_FALSE(desktop.events().deliveries().empty());
    EXPECT_EQ(desktop.events().deliveries().front().window, editor);
}

TEST_F(Keyboard, SwitchedOffTheKeysGoToTheFocusedWindow) {
    // With the stored switch false before start, no hot key is registered. The same key
    // combination then goes to the focused Draft and snaps nothing.
    desktop.preferences().set(KeyboardShortcuts::enabledKey, PlistValue(false));
    start();
    EXPECT_TRUE(desktop.hotKeys().registered().empty());
    desktop.events().clearDeliveries();
    press("left");
    EXPECT_EQ(frameOf(editor), (Rect{200, 150, 800, 600}));
    ASSERT_FALSE(desktop.events().deliveries().empty());
    EXPECT_EQ(desktop.events().deliveries().front().window, editor);
}

// The press blocks for exactly WindowAccessor::appTimeout of virtual time and then gives up,
// leaving the frame as it was.
TEST_F(Keyboard, AFocusedApplicationThatDoesNotAnswerCostsTheApplicationsTimeout) {
    start();
    world.findApp(editorPid)->unresponsive = true;
    const double before = desktop.runLoop().now();
    press("left");
    EXPECT_DOUBLE_EQ(desktop.runLoop().now() - before, WindowAccessor::appTimeout);
    world.findApp(editorPid)->unresponsive = false;
    EXPECT_EQ(frameOf(editor), (Rect{200, 150, 800, 600}));
}

// The click lands on List, which lies above Draft at that point, and moves the keyboard focus
// there. The right half is then 720, 25, 720 x 875.
TEST_F(Keyboard, AClickGivesTheKeyboardToTheWindowClicked) {
    start();
    desktop.events().click(Point{600, 500}); // inside List, away from Draft
    press("right");
    EXPECT_EQ(frameOf(notes), (Rect{720, 25, 720, 875}));
    EXPECT_EQ(frameOf(editor), (Rect{200, 150, 800, 600}));
}

// The snap finishes in pieces posted to the run loop, so the zone is read only after draining it.
// Once the window moves away the zone is dropped for good: a window back in the same frame is not
// treated as snapped by Gridmere.
TEST_F(Keyboard, ASnapForgetsItsZoneOnceTheWindowIsMovedAway) {
    start();
    auto& snaps = coordinator->snapService();
    coordinator->snap(element(editor), *LayoutCatalog::find("thirds"), 1);
    desktop.runLoop().runUntilIdle(); // the snap's pieces
    const auto zone = snaps.snappedZone(element(editor));
    ASSERT_TRUE(zone);
    EXPECT_EQ(zone->layout, "thirds");
    EXPECT_EQ(zone->zone, 1);
    world.moveWindow(editor, {470, 25, 480, 875});
    EXPECT_FALSE(snaps.snappedZone(element(editor)));
    // Forgotten for good: back in the zone's frame, it is not in the zone by Gridmere.
    world.moveWindow(editor, zone->frame);
    EXPECT_FALSE(snaps.snappedZone(element(editor)));
}

} // namespace
} // namespace gridmere::sim
