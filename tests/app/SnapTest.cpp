/*
 * Tests snapping a window into a zone of a named layout through the app coordinator, all on a
 * simulated desktop. The Snap fixture follows each snap by running the run loop until idle,
 * because the move happens across turns. It also reads the coordinator's snap candidates as a set
 * of window ids. Parameterised cases check the exact frame a window lands on across display
 * arrangements, menu bars and Docks. They also check that a bad zone or an unreadable position or
 * size leaves the window, the count of accessibility writes and the earlier candidates unchanged.
 * Further tests cover applications with the enhanced-interface flag, which windows become
 * candidates, raising snapped and picked windows to the front, and how a new snap ends the earlier
 * Snap Assist.
 */
#include "app/AppCoordinator.hpp"
#include "support/SimDesktop.hpp"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <ostream>
#include <set>

namespace gridmere::sim {
namespace {

using ::testing::IsEmpty;
using ::testing::UnorderedElementsAre;

class Snap : public SimDesktopTest {
protected:
    Snap() : SimDesktopTest("gridmere-app-tests") {}

    // A snap moves its window a call at a time between turns of the run loop; the loop
    // turns until it is done.
    void snap(std::uint32_t number, const char* layout, int zone) {
        // The layout name must be one the catalogue knows, because the result of find is
        // dereferenced directly.
        coordinator->snap(element(number), *LayoutCatalog::find(layout), zone);
        desktop.runLoop().runUntilIdle();
    }
    // Only ids are kept, in a set, so comparisons ignore the order of candidates and their other
    // fields.
    std::set<std::uint32_t> candidateIds() {
        std::set<std::uint32_t> ids;
        for (const auto& c : coordinator->snapCandidates())
            ids.insert(c.id);
        return ids;
    }

    // Built as a member after the SimDesktopTest base is constructed, so desktop.platform()
    // already exists when the coordinator is created.
    std::shared_ptr<AppCoordinator> coordinator = AppCoordinator::create(desktop.platform());
};

// One placement scenario. The displays are attached in the listed order, the window starts at
// window, and after snapping into zone of layout it must sit exactly at expected; what labels a
// failing case.
struct PlacementCase {
    const char* what;
    std::vector<SimDisplay> displays; // in attach order
    Rect window;
    const char* layout;
    int zone;
    Rect expected;
};

class SnapPlacement : public Snap, public ::testing::WithParamInterface<PlacementCase> {};

TEST_P(SnapPlacement, LandsExactlyOnTheZoneOfItsScreen) {
    const auto& c = GetParam();
    for (const auto& d : c.displays)
        world.attachDisplay(d);
    // The window is opened only after every display is attached, so the snap chooses its screen
    // among all of them.
    const auto w = open(launch("Editor"), "Notes.txt", c.window);
    snap(w, c.layout, c.zone);
    EXPECT_EQ(frameOf(w), c.expected) << c.what;
}

// With the 25-point menu bar given to primary below, the visible frame starts at y 25 and is 900 -
// 25 = 875 high.
constexpr Rect builtIn{0, 0, 1440, 900}; // visible frame 0, 25, 1440, 875

// A display whose menu bar and Dock are spelled out, so the visible frames below follow
// from the case alone.
SimDisplay display(const char* name, Rect bounds, double menuBar = 0, double dockBottom = 0) {
    SimDisplay d = World::makeDisplay(name, bounds);
    d.menuBarHeight = menuBar;
    if (dockBottom > 0) {
        d.dock = DockEdge::bottom;
        d.dockSize = dockBottom;
    }
    return d;
}
const SimDisplay primary = display("Built-in", builtIn, 25);

// Worked numbers. On a width of 1439, halves give the right half x 720 and width 719, leaving 720
// for the left. Thirds of 1000 give 333, then 334 for the middle. The second display starts at x
// 1440, so quarter 3 sits at x 1440 + 960 = 2400. Menu bar 25 and Dock 70 leave 985 points of
// height: the lower half starts at 25 + 492.5 ≈ 518 and is 492 high. A 60 % zone of 1920 is 1152.
// A window spanning x 1000 to 2000 is centred at 1500, which is on the external display.
INSTANTIATE_TEST_SUITE_P(
    Snap, SnapPlacement,
    ::testing::Values(
        PlacementCase{"left half", {primary}, {100, 100, 800, 600}, "halves", 0, {0, 25, 720, 875}},
        PlacementCase{"odd width: the odd point goes left",
                      {display("Built-in", {0, 0, 1439, 900}, 25)},
                      {100, 100, 800, 600},
                      "halves",
                      1,
                      {720, 25, 719, 875}},
        PlacementCase{"fill is the visible frame",
                      {primary},
                      {100, 100, 800, 600},
                      "fill",
                      0,
                      {0, 25, 1440, 875}},
        PlacementCase{"middle third",
                      {display("Built-in", {0, 0, 1000, 900}, 25)},
                      {100, 100, 600, 600},
                      "thirds",
                      1,
                      {333, 25, 334, 875}},
        PlacementCase{"bottom-right quarter of the display right of the primary",
                      {primary, display("External", {1440, 0, 1920, 1080})},
                      {2000, 300, 800, 600},
                      "quarters",
                      3,
                      {2400, 540, 960, 540}},
        PlacementCase{"quarters inside the menu bar and Dock of the second display",
                      {primary, display("External", {1440, 0, 1920, 1080}, 25, 70)},
                      {2000, 300, 800, 600},
                      "quarters",
                      3,
                      {2400, 518, 960, 492}},
        PlacementCase{"60 / 40 wide zone on the display above the primary",
                      {primary, display("Above", {0, -1080, 1920, 1080})},
                      {200, -800, 800, 600},
                      "split6040",
                      0,
                      {0, -1080, 1152, 1080}},
        PlacementCase{"left half of a display left of the primary",
                      {primary, display("Left", {-1439, 0, 1439, 900})},
                      {-1200, 100, 800, 600},
                      "halves",
                      0,
                      {-1439, 0, 719, 900}},
        PlacementCase{"right half of a display left of the primary: -719.5 rounds to -720",
                      {primary, display("Left", {-1439, 0, 1439, 900})},
                      {-1200, 100, 800, 600},
                      "halves",
                      1,
                      {-720, 0, 720, 900}},
        PlacementCase{"centre between the displays goes by the centre",
                      {primary, display("External", {1440, 0, 1920, 1080})},
                      {1000, 100, 1000, 600},
                      "halves",
                      0,
                      {1440, 0, 960, 1080}},
        PlacementCase{"centre on no screen: the main screen",
                      {primary, display("External", {1440, 0, 1920, 1080})},
                      {3000, 2000, 800, 600},
                      "halves",
                      1,
                      {720, 25, 720, 875}}));

// No display is attached here, so the snap has no screen to place the window on and its frame
// stays as opened.
TEST_F(Snap, WithoutScreensNothingMoves) {
    const Rect original{100, 100, 800, 600};
    const auto w = open(launch("Editor"), "Notes.txt", original);
    snap(w, "halves", 0);
    EXPECT_EQ(frameOf(w), original);
}

struct IgnoredCase {
    const char* what;
    int zone;
    // The simulated window answers this attribute with text instead of a geometry value, so
    // reading its position or size fails.
    const char* mistyped; // attribute of the window that answers with text, or null
};

class SnapIgnored : public Snap, public ::testing::WithParamInterface<IgnoredCase> {};

TEST_P(SnapIgnored, DoesNothing) {
    const auto& c = GetParam();
    world.attachDisplay(primary);
    const auto editor = launch("Editor");
    const Rect original{100, 100, 800, 600};
    // The callback adjusts the simulated window before it is opened, letting a case mark one
    // attribute as mistyped.
    const auto w = open(editor, "Notes.txt", original, [&](SimWindow& sw) {
        if (c.mistyped)
            sw.mistypedAttributes.push_back(c.mistyped);
    });
    const auto other = open(editor, "Todo.txt", {50, 60, 500, 400});
    const auto third = open(launch("Mail"), "Inbox", {300, 200, 900, 700});
    // Candidates of an earlier snap stay as they were.
    snap(other, "halves", 1);
    // Candidates from the snap of other are recorded, so the test can show the ignored snap
    // neither replaces nor clears them.
    const auto candidates = candidateIds();
    ASSERT_TRUE(candidates.contains(third));
    // Counting accessibility writes before the ignored snap shows that nothing was written at all,
    // not merely that the frame ended where it began.
    const auto writes = desktop.counter().get("Accessibility.setAttributeValue");

    snap(w, "halves", c.zone);

    EXPECT_EQ(desktop.counter().get("Accessibility.setAttributeValue"), writes) << c.what;
    EXPECT_EQ(frameOf(w), original) << c.what;
    EXPECT_EQ(candidateIds(), candidates) << c.what;
}

// halves has zones 0 and 1, so -1 and 2 are out of range. The last two cases use valid zones, so
// only the unreadable attribute can stop the snap.
INSTANTIATE_TEST_SUITE_P(Snap, SnapIgnored,
                         ::testing::Values(IgnoredCase{"zone -1", -1, nullptr},
                                           IgnoredCase{"zone past the last", 2, nullptr},
                                           IgnoredCase{"unreadable position", 0, "AXPosition"},
                                           IgnoredCase{"unreadable size", 1, "AXSize"}));

TEST_F(Snap, EnhancedInterfaceApplicationEndsExactlyOnTarget) {
    world.attachDisplay(primary);
    SimApp app = World::makeApp("Writer");
    app.enhancedUI = true;
    // While enhancedUI is on, this simulated application places written positions wrongly, so the
    // snap has to get past that fault.
    app.misplacesWhileEnhanced = true;
    const auto pid = world.launchApp(app);
    const auto w = open(pid, "Draft", {100, 100, 800, 600});

    // The fault is real: a position written while the flag is on lands elsewhere.
    const auto probe = open(pid, "Probe", {100, 100, 400, 300});
    // The probe is written directly through accessibility, bypassing the coordinator, to show the
    // misplacement happens without it.
    desktop.accessibility().setAttributeValue(element(probe), "AXPosition",
                                              AXValueBox::point({10, 40}));
    ASSERT_NE(frameOf(probe).origin(), Point(10, 40));

    snap(w, "halves", 1);
    EXPECT_EQ(frameOf(w), Rect(720, 25, 720, 875));
    // The snap must land exactly and still leave the application's enhancedUI flag on, as it was
    // before.
    EXPECT_TRUE(world.findApp(pid)->enhancedUI) << "the application's flag is put back";
}

TEST_F(Snap, CandidatesAreTheOtherWindowsOfOtherApplications) {
    world.attachDisplay(primary);
    const auto editor = launch("Editor");
    const auto mail = launch("Mail");
    const auto snapped = open(editor, "Notes.txt", {100, 100, 800, 600});
    const auto sameApp = open(editor, "Todo.txt", {50, 60, 500, 400});
    const auto otherApp = open(mail, "Inbox", {300, 200, 900, 700});
    // A minimised Mail window and a window of this process are opened; neither may appear among
    // the candidates.
    open(mail, "Draft", {400, 300, 600, 400}, [](SimWindow& w) { w.minimized = true; });
    open(world.ownPid(), "Gridmere panel", {0, 25, 720, 875});

    snap(snapped, "halves", 0);

    // The other Editor window is a candidate too, so the snapped window's own application is not
    // excluded.
    EXPECT_EQ(candidateIds(), (std::set<std::uint32_t>{sameApp, otherApp}));
    for (const auto& c : coordinator->snapCandidates())
        EXPECT_NE(c.pid, world.ownPid());
    // Listed after the move: the snapped window is not there even under its new frame,
    // and the others carry their current frames.
    for (const auto& c : coordinator->snapCandidates())
        EXPECT_EQ(c.frame, frameOf(c.id));

    // A one-zone layout offers nothing, and clears what an earlier snap offered.
    snap(snapped, "fill", 0);
    // fill has a single zone, so nothing remains to fill and the earlier candidates are cleared.
    EXPECT_THAT(coordinator->snapCandidates(), IsEmpty());
}

TEST_F(Snap, NoOtherWindowsNoCandidates) {
    world.attachDisplay(primary);
    const auto editor = launch("Editor");
    const auto w = open(editor, "Notes.txt", {100, 100, 800, 600});
    const auto other = open(editor, "Todo.txt", {50, 60, 500, 400});
    snap(w, "thirds", 0);
    ASSERT_EQ(candidateIds(), std::set<std::uint32_t>{other});

    world.closeWindow(other);
    open(world.ownPid(), "Gridmere panel", {0, 25, 720, 875});
    snap(w, "thirds", 2);
    // thirds on a width of 1440: zone 2 starts at 960 and is 480 wide.
    EXPECT_EQ(frameOf(w), Rect(960, 25, 480, 875));
    EXPECT_THAT(coordinator->snapCandidates(), IsEmpty());
}

TEST_F(Snap, SnapsAnElementObtainedSeparately) {
    // The popover's owner holds its own reference to the window; the snapped window is
    // recognised by identity, not by reference.
    world.attachDisplay(primary);
    const auto editor = launch("Editor");
    const auto w = open(editor, "Notes.txt", {100, 100, 800, 600});
    const auto other = open(launch("Mail"), "Inbox", {300, 200, 900, 700});
    // The element is fetched separately and passed straight to the coordinator, bypassing the
    // fixture's snap helper, so the loop is run by hand below.
    const AXElement held = element(w);
    coordinator->snap(held, *LayoutCatalog::find("halves"), 1);
    desktop.runLoop().runUntilIdle();
    EXPECT_EQ(frameOf(w), Rect(720, 25, 720, 875));
    EXPECT_EQ(candidateIds(), std::set<std::uint32_t>{other});
}

// A window snapped or picked into a zone comes to the front, so the layout shows as it
// fills instead of under the windows that covered its zones.
TEST_F(Snap, SnappedAndPickedWindowsComeToTheFront) {
    world.attachDisplay(primary);
    const auto snapped = open(launch("Editor"), "Notes.txt", {100, 100, 800, 600});
    const auto inbox = open(launch("Mail"), "Inbox", {300, 200, 900, 600});
    const auto shell = open(launch("Terminal"), "Shell", {600, 300, 700, 500});
    // Returns the first window in world.windows() that does not belong to this process, which
    // makes it the frontmost only if that list runs front to back; it returns 0 when there is
    // none.
    const auto frontmost = [this] {
        for (const auto& w : world.windows())
            if (w.pid != world.ownPid())
                return w.number;
        return std::uint32_t{0};
    };
    ASSERT_EQ(frontmost(), shell);

    snap(snapped, "halves", 0);
    EXPECT_EQ(frontmost(), snapped);

    auto zones = coordinator->assist().zones();
    // After zone 0 of halves is snapped, Snap Assist offers exactly one zone, the right half.
    ASSERT_EQ(zones.size(), 1u);
    const auto& zone = zones[0];
    const auto tile = std::find_if(zone.tiles.begin(), zone.tiles.end(),
                                   [&](const SnapAssistTileState& t) { return t.window == inbox; });
    ASSERT_NE(tile, zone.tiles.end());
    // Tile frames are relative to their zone, so adding the zone's frameAX origin gives the tile's
    // centre in accessibility coordinates for the click.
    desktop.events().click(
        Point{zone.frameAX.minX() + tile->frame.midX(), zone.frameAX.minY() + tile->frame.midY()});
    EXPECT_EQ(frameOf(inbox), Rect(720, 25, 720, 875));
    EXPECT_EQ(frontmost(), inbox);
    // Picking fills the last open zone, which ends Snap Assist.
    EXPECT_FALSE(coordinator->assist().isActive());
}

// Snapping the window again ends the Snap Assist of its earlier layout, whatever the new
// one: a layout of one zone leaves none, one of more zones starts its own.
TEST_F(Snap, SnappingAgainEndsTheEarlierSnapAssist) {
    world.attachDisplay(primary);
    const auto snapped = open(launch("Editor"), "Notes.txt", {100, 100, 800, 600});
    open(launch("Mail"), "Inbox", {300, 200, 900, 600});
    snap(snapped, "halves", 0);
    ASSERT_TRUE(coordinator->assist().isActive());
    snap(snapped, "fill", 0);
    EXPECT_FALSE(coordinator->assist().isActive());
    // No panel is left visible after the one-zone snap.
    EXPECT_TRUE(desktop.panels().visiblePanels().empty());
    snap(snapped, "halves", 0);
    snap(snapped, "thirds", 0);
    // Snapping into zone 0 of thirds leaves zones 1 and 2 open, so the first offered zone has
    // index 1.
    ASSERT_EQ(coordinator->assist().zones().size(), 2u);
    EXPECT_EQ(coordinator->assist().zones()[0].zoneIndex, 1);
}

} // namespace
} // namespace gridmere::sim
