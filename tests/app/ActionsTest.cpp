/*
 * Tests the action table and `perform` against a simulated desktop. The table is checked by
 * looking actions up by name. Arguments are a window, a layout id and an index. Actions are driven
 * on a coordinator built from the desktop's platform, and the results are read back as window
 * frames, popover state or switch values.
 */
#include "app/Actions.hpp"

#include "support/SimDesktop.hpp"

#include <gtest/gtest.h>
#include <set>
#include <string>

namespace gridmere::sim {
namespace {

// Actions run on a coordinator of their own over a 1440 × 900 display (visible frame
// 0,25 1440 × 875) with an editor window.
class Actions : public SimDesktopTest {
protected:
    Actions() : SimDesktopTest("gridmere-action-tests") {
        world.attachDisplay(World::makeDisplay("Built-in", {0, 0, 1440, 900}));
        window = open(launch("Editor"), "Notes.txt", {200, 150, 800, 600});
    }

    // Member initializers run before the constructor body, so the coordinator exists before the
    // display is attached and the window is opened.
    std::shared_ptr<AppCoordinator> coordinator = AppCoordinator::create(desktop.platform());
    std::uint32_t window = 0;
};

TEST_F(Actions, NamesAndTitlesAreUniqueAndEveryNameFindsItsAction) {
    std::set<std::string> names;
    std::set<std::string> titles;
    for (const auto& entry : actions()) {
        EXPECT_TRUE(names.insert(entry.name).second) << entry.name;
        EXPECT_TRUE(titles.insert(entry.title).second) << entry.title;
        // The lookup by name must return the same entry that `action` returns for its id.
        EXPECT_EQ(findAction(entry.name), &action(entry.id));
    }
    EXPECT_EQ(findAction("no-such-action"), nullptr);
}

TEST_F(Actions, SnapTakesTheLayoutByItsIdAndIgnoresWhatItCannotUse) {
    // An unknown layout, an index that "halves" does not use, and a missing window all leave the
    // frame unchanged.
    perform(*coordinator, ActionID::snap, {element(window), "nonsense", 0});
    perform(*coordinator, ActionID::snap, {element(window), "halves", 2});
    perform(*coordinator, ActionID::snap, {std::nullopt, "halves", 1});
    desktop.runLoop().runUntilIdle();
    EXPECT_EQ(frameOf(window), Rect(200, 150, 800, 600));
    perform(*coordinator, ActionID::snap, {element(window), "halves", 1});
    desktop.runLoop().runUntilIdle(); // a snap moves its window a call at a time
    // Index 1 of "halves" is the right half of the visible frame: 1440 / 2 = 720 wide from x =
    // 720, full 875 height from y = 25.
    EXPECT_EQ(frameOf(window), Rect(720, 25, 720, 875));
}

TEST_F(Actions, ShowPickerOpensThePopoverBelowTheWindowsGreenButtonWithoutAHover) {
    // The switch is about hovers: a picker asked for by name still opens.
    coordinator->setHoverPopoverEnabled(false);
    perform(*coordinator, ActionID::showPicker, {element(window), {}, 0});
    const auto state = coordinator->popover().state();
    ASSERT_TRUE(state);
    const Rect button = titlebar::buttonFrame(frameOf(window), titlebar::Button::zoom);
    const Rect& frame = state->frameCocoa;
    // Centred under the button, its top edge 4 points above the button's bottom.
    EXPECT_DOUBLE_EQ(frame.midX(), button.midX());
    // The frame uses a bottom-left origin, so 900 − maxY turns its top edge into the top-left
    // coordinates the button frame uses.
    EXPECT_DOUBLE_EQ(900 - frame.maxY(), button.maxY() - 4);

    coordinator->popover().hide();
    // Gives the run loop 0.2 seconds after the hide before the next request.
    desktop.runLoop().runFor(0.2);
    perform(*coordinator, ActionID::showPicker, {});
    EXPECT_FALSE(coordinator->popover().state()) << "no window, no picker";
}

TEST_F(Actions, SwitchesFlipTheValueTheyFind) {
    const struct {
        ActionID id;
        bool (AppCoordinator::*read)() const;
    } switches[] = {{ActionID::toggleHoverPopover, &AppCoordinator::hoverPopoverEnabled},
                    {ActionID::toggleTrueZoom, &AppCoordinator::trueZoomEnabled}};
    for (const auto& s : switches) {
        SCOPED_TRACE(action(s.id).name);
        // Each switch is flipped twice, so the coordinator ends as it began before the next one is
        // tried.
        const bool before = ((*coordinator).*s.read)();
        perform(*coordinator, s.id);
        EXPECT_EQ(((*coordinator).*s.read)(), !before);
        perform(*coordinator, s.id);
        EXPECT_EQ(((*coordinator).*s.read)(), before);
    }
    // Auto-restore is checked separately and flipped only once.
    const bool autoRestore = coordinator->autoRestore();
    perform(*coordinator, ActionID::toggleAutoRestore);
    EXPECT_EQ(coordinator->autoRestore(), !autoRestore);
}

} // namespace
} // namespace gridmere::sim
