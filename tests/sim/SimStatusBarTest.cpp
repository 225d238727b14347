/*
 * Drives the simulated status bar through a desktop fixture. The constructor registers one status
 * item whose callbacks count openings and builds and record which rows ran. Each test then clicks,
 * presses keys or moves the pointer through SimEvents and reads the open menu back from the world.
 * The counters willOpen, built and generation are shared by the callbacks and the tests, so every
 * check on when a menu was built reads them. Row indexes 0 to 3 follow the content order: text,
 * check-mark, separator, command.
 */
#include "sim/Desktop.hpp"
#include "support/SimDesktop.hpp"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace gridmere::sim {
namespace {

// A status item whose menu has a text line, a check-mark item, a separator and a command
// with Command-Q, on two displays with a window under where the menu opens.
class SimStatusBarTest : public SimDesktopTest {
protected:
    // The Notes window spans x 900 to 1440 and y 20 to 520, reaching the right edge of the
    // built-in display.
    SimStatusBarTest() : SimDesktopTest("gridmere-status-bar-tests") {
        world.attachDisplay(World::makeDisplay("Built-in", {0, 0, 1440, 900}));
        world.attachDisplay(World::makeDisplay("Studio", {1440, 0, 1920, 1080}));
        notes = open(launch("Notes"), "Notes", {900, 20, 540, 500});

        StatusItemDescription d;
        d.title = "Gridmere";
        d.symbolName = "rectangle.split.3x1";
        // Runs once per opening and not on rebuilds, so generation only advances when the menu
        // opens.
        d.menuWillOpen = [this] {
            ++willOpen;
            ++generation;
        };
        // Called on every build, both on opening and on menuContentChanged; it reads checked at
        // build time, so a test changes checked and then asks for a rebuild to see the new mark.
        d.menuContent = [this] {
            ++built;
            return MenuDescription{
                {MenuItemKind::text, "Status " + std::to_string(generation), false, {}, 0, {}},
                {MenuItemKind::checkmark,
                 "Switch",
                 checked,
                 {},
                 0,
                 [this] {
                     chosen.push_back("Switch");
                     // Records whether the menu was still open while the action ran; openWhenRun
                     // starts true, so the false expected later can only come from this line.
                     openWhenRun = world.openMenu().has_value();
                 }},
                MenuItem::separator(),
                {MenuItemKind::command, "Quit", false, std::string("q"), keymodifiers::command,
                 [this] { chosen.push_back("Quit"); }}};
        };
        // addStatusItem's result is dereferenced without a check, so registration must succeed
        // before any test runs.
        item = *bar.addStatusItem(std::move(d));
    }

    // Both look-ups are dereferenced unchecked, so the name must be one of the two attached
    // displays.
    Point itemOn(const char* display) {
        return bar.itemFrame(item, *world.displayNamed(display))->center();
    }
    // Requires an open menu, and at() throws for an index past the four rows.
    const SimMenuRow& row(std::size_t i) { return world.openMenu()->rows.at(i); }

    // bar and events are references into the base's desktop, bound before the constructor body
    // uses bar.
    SimStatusBar& bar = desktop.statusBar();
    SimEvents& events = desktop.events();
    std::uint32_t notes = 0;
    StatusItemID item = 0;
    int willOpen = 0;
    int built = 0;
    int generation = 0;
    bool checked = true;
    std::vector<std::string> chosen;
    bool openWhenRun = true;
};

TEST_F(SimStatusBarTest, AClickOnTheItemOpensTheMenuBuiltThenUnderTheItem) {
    EXPECT_EQ(willOpen, 0) << "nothing is built before the menu opens";
    // Each pass opens and then closes the menu, so the final counts of 2 show one hook run and one
    // build per opening.
    for (const char* display : {"Built-in", "Studio"}) {
        events.click(itemOn(display));
        ASSERT_TRUE(world.openMenu()) << display;
        EXPECT_TRUE(events.deliveries().back().own) << "the click went to the menu bar";
        EXPECT_EQ(world.openMenu()->display, display);
        const Rect menu = world.openMenu()->frame;
        const Rect bounds = world.displayNamed(display)->bounds;
        // Both displays have top 0, so on either one the menu's top must be 25 + gapBelowBar.
        EXPECT_EQ(menu.minY(), bounds.minY() + 25 + menulayout::gapBelowBar);
        EXPECT_LE(menu.maxX(), bounds.maxX() - menulayout::screenMargin) << "kept on its display";
        EXPECT_LE(menu.minX(), itemOn(display).x);
        // The rows lie one under the other, inside the menu's padding.
        EXPECT_EQ(row(0).frame.minY(), menu.minY() + menulayout::verticalPadding);
        EXPECT_EQ(row(2).frame.height, menulayout::separatorHeight);
        EXPECT_EQ(row(3).frame.maxY(), menu.maxY() - menulayout::verticalPadding);
        // The equivalent, stored as lowercase q with the command modifier, is labelled with the
        // Command symbol and an uppercase letter.
        EXPECT_EQ(row(3).keyEquivalentLabel(), "\u2318Q");
        // Escape closes the menu, so each pass starts with no menu open.
        events.key("escape");
        EXPECT_FALSE(world.openMenu());
    }
    EXPECT_EQ(willOpen, 2);
    EXPECT_EQ(built, 2);
}

TEST_F(SimStatusBarTest, AClickOnARowRunsItAfterTheMenuClosed) {
    events.click(itemOn("Built-in"));
    events.click(row(1).frame.center());
    EXPECT_EQ(chosen, std::vector<std::string>{"Switch"});
    // The action saw no open menu, so the menu closes before the chosen row runs.
    EXPECT_FALSE(openWhenRun);
    EXPECT_FALSE(world.openMenu());

    // A text line and a separator cannot be chosen; the menu stays open.
    events.click(itemOn("Built-in"));
    events.click(row(0).frame.center());
    events.click(row(2).frame.center());
    // Clicks on the text row and the separator neither close the menu nor add to chosen.
    EXPECT_TRUE(world.openMenu());
    EXPECT_EQ(chosen.size(), 1u);
}

TEST_F(SimStatusBarTest, AClickOutsideClosesTheMenuAndGoesNoFurther) {
    events.click(itemOn("Built-in"));
    // Cleared so that the loop below sees only what the outside click delivered.
    events.clearDeliveries();
    // On the window's green button: the window would zoom if it saw the click.
    const Point green = titlebar::buttonFrame(frameOf(notes), titlebar::Button::zoom).center();
    // Guards the premise: inside the menu frame the click would land on a menu row instead.
    ASSERT_FALSE(world.openMenu()->frame.contains(green));
    events.click(green);
    EXPECT_FALSE(world.openMenu());
    EXPECT_FALSE(world.findWindow(notes)->fullscreen);
    // Every delivery of the outside click names window 0 rather than notes, so the window never
    // saw it.
    for (const auto& d : events.deliveries())
        EXPECT_EQ(d.window, 0u);
    // The next click reaches the window again.
    events.click(green);
    // The second click zooms the window, so only the click that closed the menu was withheld.
    EXPECT_TRUE(world.findWindow(notes)->fullscreen);
}

TEST_F(SimStatusBarTest, AClickOnTheItemAgainCloses) {
    events.click(itemOn("Built-in"));
    events.click(itemOn("Built-in"));
    EXPECT_FALSE(world.openMenu());
    // The second click only closed the menu; the will-open hook ran once.
    EXPECT_EQ(willOpen, 1);
}

TEST_F(SimStatusBarTest, KeyEquivalentsActOnlyWhileOpenAndWithTheirModifiers) {
    // Command-q does nothing while the menu is closed.
    events.key("q", false, true);
    EXPECT_TRUE(chosen.empty());
    events.click(itemOn("Built-in"));
    // Plain q and q with both flags set both miss: the equivalent needs Command and nothing else.
    events.key("q");
    events.key("q", true, true);
    EXPECT_TRUE(chosen.empty());
    EXPECT_TRUE(world.openMenu());
    // Uppercase Q with Command alone matches the lowercase equivalent, runs Quit and closes the
    // menu.
    events.key("Q", false, true);
    EXPECT_EQ(chosen, std::vector<std::string>{"Quit"});
    EXPECT_FALSE(world.openMenu());
}

TEST_F(SimStatusBarTest, PointerHighlightsEnabledRowsAndReturnChoosesIt) {
    events.click(itemOn("Built-in"));
    events.movePointer(row(0).frame.center());
    // highlighted stays empty over the text row; only enabled rows take the highlight.
    EXPECT_FALSE(world.openMenu()->highlighted) << "a text line is not highlighted";
    events.movePointer(row(1).frame.center());
    EXPECT_EQ(world.openMenu()->highlighted, 1u);
    // Return runs the highlighted row, here Switch.
    events.key("return");
    EXPECT_EQ(chosen, std::vector<std::string>{"Switch"});
}

TEST_F(SimStatusBarTest, ContentChangesRebuildAnOpenMenuWithoutRunningWillOpen) {
    events.click(itemOn("Built-in"));
    events.movePointer(row(1).frame.center());
    checked = false;
    bar.menuContentChanged(item);
    // The rebuild called the content callback again, which read checked as false.
    EXPECT_FALSE(row(1).checked);
    EXPECT_EQ(world.openMenu()->highlighted, 1u) << "the highlight stays on its row";
    EXPECT_EQ(willOpen, 1);
    // 2 counts the opening build plus this rebuild, while willOpen stays at 1.
    EXPECT_EQ(built, 2);
    // Removing the item while its menu is open also closes the menu.
    bar.removeStatusItem(item);
    EXPECT_FALSE(world.openMenu());
    EXPECT_TRUE(world.statusItems().empty());
    bar.menuContentChanged(item); // an unknown item: nothing
    // built stays at 2, so the removed id caused no build.
    EXPECT_EQ(built, 2);
}

TEST_F(SimStatusBarTest, DefaultModeTimersWaitWhileTheMenuTracks) {
    int defaultFired = 0;
    int commonFired = 0;
    // Both timers repeat every second; only their run-loop modes differ.
    const auto defaultTimer =
        desktop.runLoop().scheduleTimer(1, true, RunLoopMode::defaultMode, [&] { ++defaultFired; });
    const auto commonTimer =
        desktop.runLoop().scheduleTimer(1, true, RunLoopMode::common, [&] { ++commonFired; });
    events.click(itemOn("Built-in"));
    // During three seconds of menu tracking, the common-mode timer fires three times and the
    // default-mode timer not at all.
    desktop.runLoop().runFor(3);
    EXPECT_EQ(defaultFired, 0);
    EXPECT_EQ(commonFired, 3);
    events.key("escape");
    desktop.runLoop().runFor(1);
    // The check only asks that the default-mode timer fire within a second once the menu has
    // closed.
    EXPECT_GE(defaultFired, 1);
}

TEST_F(SimStatusBarTest, OpeningURLsIsRecorded) {
    // A non-empty URL is accepted and recorded; the empty string is refused and not recorded, so
    // the list holds one entry.
    EXPECT_TRUE(desktop.workspace().openURL("x-apple.systempreferences:test"));
    EXPECT_FALSE(desktop.workspace().openURL(""));
    EXPECT_EQ(world.openedURLs(), std::vector<std::string>{"x-apple.systempreferences:test"});
}

} // namespace
} // namespace gridmere::sim
