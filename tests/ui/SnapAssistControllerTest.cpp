#include "ui/SnapAssistController.hpp"

#include "render/DesktopRenderer.hpp"
#include "support/SimDesktop.hpp"

#include <algorithm>
#include <gtest/gtest.h>
#include <limits>
#include <stdexcept>
#include <string>

namespace gridmere {
namespace {

using sim::World;

// Snap Assist on a 1440 × 900 display (visible frame 0,25 1440 × 875) with three other
// windows as candidates.
class SnapAssistControllerTest : public sim::SimDesktopTest {
protected:
    SnapAssistControllerTest() : SimDesktopTest("gridmere-assist-tests") {
        desktop.windowCapture().setPainter(render::windowBitmapPainter());
        world.attachDisplay(World::makeDisplay("Built-in", {0, 0, 1440, 900}));
        const auto editor = launch("Editor");
        const auto mail = launch("Mail");
        for (auto [pid, title] :
             {std::pair{editor, "Notes"}, std::pair{mail, "Inbox"}, std::pair{editor, "Notes"}}) {
            const auto number = open(pid, title, {100, 100, 400, 300});
            const auto& w = *world.findWindow(number);
            candidates.push_back({w.number, w.pid, world.findApp(pid)->name, w.title, w.frame});
        }
    }

    void begin(const char* layoutId, int filled) {
        assist->begin(*LayoutCatalog::find(layoutId), filled,
                      *desktop.platform().screens.mainScreen(), candidates,
                      [this](const ManagedWindow& w, const Rect& r) {
                          picks.push_back({w, r});
                      });
    }
    std::vector<int> openZones() const {
        std::vector<int> zones;
        for (const auto& z : assist->zones())
            zones.push_back(z.zoneIndex);
        return zones;
    }
    std::vector<std::uint32_t> candidatesOf(int zone) const {
        std::vector<std::uint32_t> ids;
        for (const auto& z : assist->zones())
            if (z.zoneIndex == zone)
                for (const auto& w : z.candidates)
                    ids.push_back(w.id);
        return ids;
    }
    // A real click on the window's tile in the zone's panel.
    void clickTile(int zone, std::uint32_t id) {
        for (const auto& z : assist->zones()) {
            if (z.zoneIndex != zone)
                continue;
            for (const auto& tile : z.tiles)
                if (tile.window == id) {
                    desktop.events().click(Point{z.frameAX.minX() + tile.frame.midX(),
                                                 z.frameAX.minY() + tile.frame.midY()});
                    return;
                }
        }
        FAIL() << "no tile of window " << id << " in zone " << zone;
    }
    // The view of the zone's panel on screen (zone numbers are 1-based), found as
    // assistive technology finds it.
    SnapAssistView& zoneView(int zone) {
        for (const auto& content : desktop.panels().visibleContent())
            if (auto view = std::dynamic_pointer_cast<SnapAssistView>(content))
                if (view->zoneNumber() == zone + 1)
                    return *view;
        throw std::logic_error("no panel on screen for zone " + std::to_string(zone));
    }
    std::vector<std::uint32_t> withThumbnails(int zone) const {
        std::vector<std::uint32_t> ids;
        for (const auto& z : assist->zones())
            if (z.zoneIndex == zone)
                for (const auto& tile : z.tiles)
                    if (tile.thumbnail)
                        ids.push_back(tile.window);
        return ids;
    }
    Rect zoneFrame(const char* layoutId, int zone) {
        return LayoutCatalog::frame(
            LayoutCatalog::find(layoutId)->zones[static_cast<std::size_t>(zone)],
            {0, 25, 1440, 875});
    }

    // Terminal windows "Shell N" as further candidates, up to `count` in all.
    void addCandidates(std::size_t count) {
        const auto pid = launch("Terminal");
        while (candidates.size() < count) {
            const auto number =
                open(pid, "Shell " + std::to_string(candidates.size()), {50, 50, 300, 200});
            const auto& w = *world.findWindow(number);
            candidates.push_back({w.number, w.pid, "Terminal", w.title, w.frame});
        }
    }
    std::vector<std::uint32_t> idsOf(std::size_t first, std::size_t last) const {
        std::vector<std::uint32_t> ids;
        for (std::size_t i = first; i < last; ++i)
            ids.push_back(candidates[i].id);
        return ids;
    }
    static std::vector<std::uint32_t> thumbnailsOf(const SnapAssistView& view) {
        std::vector<std::uint32_t> ids;
        for (const auto& tile : view.tiles())
            if (tile->image())
                ids.push_back(tile->window().id);
        return ids;
    }
    std::uint64_t captures() { return desktop.counter().get("WindowCapture.createImage"); }

    std::vector<ManagedWindow> candidates;
    std::shared_ptr<SnapAssistController> assist =
        SnapAssistController::create(desktop.platform(), WindowScanner::create(desktop.platform()));
    std::vector<std::pair<ManagedWindow, Rect>> picks;
};

TEST_F(SnapAssistControllerTest, QuartersWithZoneTwoFilledOpensKeyedPanelsExactlyOverTheOthers) {
    begin("quarters", 2);
    ASSERT_EQ(openZones(), (std::vector<int>{0, 1, 3}));
    const auto looks = desktop.panels().visiblePanels();
    ASSERT_EQ(looks.size(), 3u);
    for (const auto& z : assist->zones()) {
        EXPECT_EQ(z.frameAX, zoneFrame("quarters", z.zoneIndex));
        const auto look = std::find_if(looks.begin(), looks.end(), [&](const sim::PanelLook& l) {
            return l.frameAX == z.frameAX;
        });
        ASSERT_NE(look, looks.end()) << "no panel exactly over zone " << z.zoneIndex;
        EXPECT_EQ(look->level, windowlevel::floating);
        EXPECT_EQ(look->content->accessibility().label, snapassist::viewLabel(z.zoneIndex + 1));
        EXPECT_EQ(z.key, z.zoneIndex == 0);
        EXPECT_DOUBLE_EQ(z.alpha, 0); // fading in
    }
    EXPECT_FALSE(desktop.panels().everMain());
    desktop.runLoop().runFor(0.15);
    for (const auto& z : assist->zones())
        EXPECT_DOUBLE_EQ(z.alpha, 1);
    EXPECT_EQ(desktop.events().monitorCount(), 2u);
}

TEST_F(SnapAssistControllerTest, AFilledZoneOutOfRangeOffersEveryZone) {
    begin("halves", 5);
    EXPECT_EQ(openZones(), (std::vector<int>{0, 1}));
}

TEST_F(SnapAssistControllerTest, APickInTheMiddleZoneClosesItAndRemovesOnlyThatWindowElsewhere) {
    begin("quarters", 2);
    desktop.runLoop().runUntilIdle();
    // Two windows share title and application; the second one is picked.
    clickTile(1, candidates[2].id);
    ASSERT_EQ(picks.size(), 1u);
    EXPECT_EQ(picks[0].first, candidates[2]);
    EXPECT_EQ(picks[0].second, zoneFrame("quarters", 1));
    EXPECT_EQ(openZones(), (std::vector<int>{0, 3}));
    EXPECT_EQ(candidatesOf(0), (std::vector<std::uint32_t>{candidates[0].id, candidates[1].id}));
    EXPECT_EQ(candidatesOf(3), (std::vector<std::uint32_t>{candidates[0].id, candidates[1].id}));
    EXPECT_TRUE(assist->zones()[0].key);
    EXPECT_TRUE(assist->isActive());
}

TEST_F(SnapAssistControllerTest, APickInTheLastZoneEndsSnapAssistAndRemovesTheMonitors) {
    begin("halves", 0);
    desktop.runLoop().runUntilIdle();
    clickTile(1, candidates[1].id);
    ASSERT_EQ(picks.size(), 1u);
    EXPECT_EQ(picks[0].second, zoneFrame("halves", 1));
    EXPECT_FALSE(assist->isActive());
    EXPECT_TRUE(assist->zones().empty());
    EXPECT_EQ(desktop.events().monitorCount(), 0u);
    EXPECT_EQ(desktop.panels().visiblePanels().size(), 0u);
}

TEST_F(SnapAssistControllerTest, ADroppedControllerTakesItsMonitorsAndPanelsWithIt) {
    begin("thirds", 1);
    desktop.runLoop().runFor(0.15);
    ASSERT_EQ(desktop.events().monitorCount(), 2u);
    ASSERT_EQ(desktop.panels().visiblePanels().size(), 2u);
    const auto removed = desktop.counter().get("Events.removeMonitor");
    assist.reset();
    EXPECT_EQ(desktop.events().monitorCount(), 0u);
    EXPECT_EQ(desktop.counter().get("Events.removeMonitor"), removed + 2);
    desktop.runLoop().runUntilIdle();
    EXPECT_EQ(desktop.panels().visiblePanels().size(), 0u);
    // What the monitors would have heard now reaches nobody.
    desktop.events().key("escape");
    desktop.events().click(Point{720, 400});
    EXPECT_TRUE(picks.empty());
}

TEST_F(SnapAssistControllerTest, EscapeInAPanelEndsItAndOtherKeysDoNot) {
    begin("thirds", 1);
    desktop.events().key("a");
    desktop.events().key("f5");
    EXPECT_TRUE(assist->isActive());
    desktop.events().key("escape");
    EXPECT_FALSE(assist->isActive());
    EXPECT_TRUE(picks.empty());
}

TEST_F(SnapAssistControllerTest, LeftAndRightClicksElsewhereEndItButAClickInAPanelDoesNot) {
    for (const bool right : {false, true}) {
        SCOPED_TRACE(right ? "right click" : "left click");
        begin("thirds", 1);
        desktop.runLoop().runUntilIdle();
        // On the middle third, where no panel is: the desktop.
        desktop.events().click(Point{720, 400}, {.right = right});
        EXPECT_FALSE(assist->isActive());
    }
    begin("thirds", 1);
    desktop.runLoop().runUntilIdle();
    clickTile(0, candidates[0].id); // seen by the panel, not by the monitors
    EXPECT_TRUE(assist->isActive());
    EXPECT_EQ(openZones(), (std::vector<int>{2}));
}

TEST_F(SnapAssistControllerTest, ABeginWhileActiveReplacesEverythingAndEndWhenIdleDoesNothing) {
    begin("thirds", 1);
    begin("halves", 0);
    EXPECT_EQ(openZones(), (std::vector<int>{1}));
    EXPECT_EQ(desktop.events().monitorCount(), 2u);
    EXPECT_EQ(desktop.panels().visiblePanels().size(), 1u);
    assist->end();
    const auto removed = desktop.counter().get("Events.removeMonitor");
    assist->end();
    EXPECT_EQ(desktop.counter().get("Events.removeMonitor"), removed);
    EXPECT_FALSE(assist->isActive());
}

TEST_F(SnapAssistControllerTest, TilesShowThumbnailsOnceCapturedAndIconsWithoutPermission) {
    world.grantAtLaunch(sim::Permission::screenRecording);
    begin("halves", 0);
    desktop.runLoop().runUntilIdle();
    EXPECT_EQ(withThumbnails(1), idsOf(0, candidates.size()));
    ASSERT_EQ(zoneView(1).tiles().size(), candidates.size());
    for (const auto& tile : zoneView(1).tiles()) {
        ASSERT_TRUE(tile->image());
        // 800 × 600 pixels fitted into 440 × 280: 373 × 280 pixels, half that in points.
        EXPECT_EQ(tile->image()->size(), (Size{186.5, 140}));
    }
    assist->end();
    world.revoke(sim::Permission::screenRecording);
    begin("halves", 0);
    desktop.runLoop().runUntilIdle();
    EXPECT_TRUE(withThumbnails(1).empty());
    ASSERT_EQ(zoneView(1).tiles().size(), candidates.size());
    for (const auto& tile : zoneView(1).tiles()) {
        EXPECT_FALSE(tile->image());
        EXPECT_TRUE(tile->appIcon());
    }
}

// The second click of a double click whose first click opened Snap Assist (on the popover
// zone, now under the new panel) neither cancels nor picks; a click of its own does.
TEST_F(SnapAssistControllerTest, TheSecondClickOfADoubleClickIsNotTakenByAZone) {
    begin("halves", 0);
    desktop.runLoop().runUntilIdle();
    const auto tile = zoneView(1).tileFrame(candidates[0].id);
    ASSERT_TRUE(tile);
    const Point onTile{720 + tile->midX(), 25 + tile->midY()};
    assist->end();
    for (const Point at : {Point{1080, 850}, onTile}) {
        SCOPED_TRACE(at == onTile ? "on a tile" : "on the backdrop");
        desktop.runLoop().runFor(1);
        desktop.events().click(at); // the first click, before Snap Assist
        begin("halves", 0);
        desktop.runLoop().runFor(0.2);
        desktop.events().click(at);
        EXPECT_TRUE(assist->isActive());
        EXPECT_TRUE(picks.empty());
        desktop.runLoop().runFor(1);
        desktop.events().click(at); // a third click, too late to count with the others
        EXPECT_FALSE(assist->isActive());
        EXPECT_EQ(picks.size(), at == onTile ? 1u : 0u);
        picks.clear();
    }
}

// Snap Assist on a second display ends when that display changes in any way; a change of
// another display leaves it up.
TEST_F(SnapAssistControllerTest, EndsWhenTheDisplayOfItsZonesChanges) {
    struct Case {
        const char* what;
        std::function<void(World&)> change;
        bool ends;
    };
    const std::vector<Case> cases = {
        {"unplugged", [](World& w) { w.detachDisplay("Side"); }, true},
        {"moved",
         [](World& w) {
             w.arrangeDisplay("Side", {-1920, 0});
         },
         true},
        {"another mode",
         [](World& w) {
             w.setDisplayMode("Side", {1600, 900});
         },
         true},
        {"a Dock", [](World& w) { w.setDock("Side", sim::DockEdge::bottom, 60); }, true},
        {"told by the notification alone",
         [](World& w) {
             w.faults().displayNotices = sim::SystemFaults::DisplayNotices::notificationOnly;
             w.detachDisplay("Side");
         },
         true},
        {"another display moved",
         [](World& w) {
             w.arrangeDisplay("Left", {-1440, 300});
         },
         false},
        {"another display added",
         [](World& w) {
             w.attachDisplay(World::makeDisplay("Third", {-1440, -900, 1440, 900}));
         },
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        sim::Desktop other(folder.path() / c.what);
        sim::World& w = other.world();
        w.attachDisplay(World::makeDisplay("Built-in", {0, 0, 1440, 900}));
        w.attachDisplay(World::makeDisplay("Side", {1440, 0, 1920, 900}));
        w.attachDisplay(World::makeDisplay("Left", {-1440, 0, 1440, 900}));
        const auto pid = w.launchApp(World::makeApp("Mail"));
        const auto inbox = w.openWindow(World::makeWindow(pid, "Inbox", {1500, 100, 600, 400}));
        auto controller =
            SnapAssistController::create(other.platform(), WindowScanner::create(other.platform()));
        const auto screens = other.platform().screens.screens();
        controller->begin(*LayoutCatalog::find("halves"), 0, screens[1],
                          {{inbox, pid, "Mail", "Inbox", {1500, 100, 600, 400}}},
                          [](const ManagedWindow&, const Rect&) {});
        ASSERT_EQ(controller->zones().at(0).frameAX, (Rect{2400, 25, 960, 875}));
        other.runLoop().runFor(0.2);
        c.change(w);
        other.runLoop().runUntilIdle();
        EXPECT_EQ(controller->isActive(), !c.ends);
        EXPECT_EQ(other.panels().visiblePanels().size(), c.ends ? 0u : 1u);
    }
}

// With a system that says nothing of a display change, a pick into a zone whose display
// went away moves nothing there, and Snap Assist ends.
TEST_F(SnapAssistControllerTest, APickIntoAZoneOnAChangedDisplayMovesNothing) {
    world.attachDisplay(World::makeDisplay("Side", {1440, 0, 1920, 900}));
    world.faults().displayNotices = sim::SystemFaults::DisplayNotices::silent;
    assist->begin(*LayoutCatalog::find("halves"), 0, desktop.platform().screens.screens().at(1),
                  candidates, [this](const ManagedWindow& w, const Rect& r) {
                      picks.push_back({w, r});
                  });
    desktop.runLoop().runUntilIdle();
    world.detachDisplay("Side");
    ASSERT_TRUE(assist->isActive()); // nothing told it yet
    const auto tiles = zoneView(assist->zones().at(0).zoneIndex).tiles();
    ASSERT_FALSE(tiles.empty());
    EXPECT_TRUE(tiles[0]->performAccessibilityAction(ax::actionPress));
    EXPECT_TRUE(picks.empty());
    EXPECT_FALSE(assist->isActive());
}

// While Snap Assist is up, the candidates follow the windows on the window list: a window
// that closes (or goes with its application) leaves every zone; one picked after it closed
// leaves the zone open. This costs one window-list read per recheck and no accessibility
// call, and nothing once Snap Assist has ended.
TEST_F(SnapAssistControllerTest, ACandidateThatClosesLeavesEveryZone) {
    begin("thirds", 1);
    desktop.runLoop().runUntilIdle();
    const auto accessibility = desktop.counter().get("Accessibility.copyAttributeValue");
    const auto lists = desktop.counter().get("WindowList.copyWindowInfo");

    world.closeWindow(candidates[1].id);
    desktop.runLoop().runFor(SnapAssistController::recheckInterval);
    const std::vector<std::uint32_t> left{candidates[0].id, candidates[2].id};
    EXPECT_EQ(candidatesOf(0), left);
    EXPECT_EQ(candidatesOf(2), left);
    EXPECT_EQ(zoneView(assist->zones().at(0).zoneIndex).tiles().size(), 2u);

    // Closed and picked before the next recheck: nothing moves, the zone stays open.
    world.closeWindow(candidates[2].id);
    clickTile(0, candidates[2].id);
    EXPECT_TRUE(picks.empty());
    EXPECT_EQ(openZones(), (std::vector<int>{0, 2}));
    EXPECT_EQ(candidatesOf(2), (std::vector<std::uint32_t>{candidates[0].id}));

    desktop.runLoop().runFor(10 * SnapAssistController::recheckInterval);
    EXPECT_EQ(desktop.counter().get("Accessibility.copyAttributeValue"), accessibility);
    EXPECT_EQ(desktop.counter().get("WindowList.copyWindowInfo") - lists, 12u);
    assist->end();
    desktop.runLoop().runFor(10 * SnapAssistController::recheckInterval);
    EXPECT_EQ(desktop.counter().get("WindowList.copyWindowInfo") - lists, 12u);
}

// Snap Assist ends once the window that filled its first zone leaves the screen.
TEST_F(SnapAssistControllerTest, EndsWhenItsSnappedWindowLeavesTheScreen) {
    struct Case {
        const char* what;
        std::function<void(World&, std::uint32_t)> leave;
    };
    const std::vector<Case> cases = {
        {"closed", [](World& w, std::uint32_t n) { w.closeWindow(n); }},
        {"minimized", [](World& w, std::uint32_t n) { w.setMinimized(n, true); }},
        {"full screen", [](World& w, std::uint32_t n) { w.setFullScreen(n, true); }},
        {"its application quit",
         [](World& w, std::uint32_t n) { w.quitApp(w.findWindow(n)->pid); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto snapped = open(launch("Writer"), "Draft", {0, 25, 720, 875});
        assist->begin(
            *LayoutCatalog::find("halves"), 0, *desktop.platform().screens.mainScreen(), candidates,
            [](const ManagedWindow&, const Rect&) {}, snapped);
        desktop.runLoop().runFor(SnapAssistController::recheckInterval);
        ASSERT_TRUE(assist->isActive());
        c.leave(world, snapped);
        desktop.runLoop().runFor(SnapAssistController::recheckInterval);
        EXPECT_FALSE(assist->isActive());
    }
}

// Thirty candidates in the right half (720 × 875): three columns of 162-point rows from
// 18 points down, so rows 0–5 (the first 18 windows) are in view. Only tiles in view
// capture their windows; scrolling captures the ones that come into view and drops the
// thumbnails of the ones that leave, and every candidate stays reachable by accessibility.
TEST_F(SnapAssistControllerTest, OnlyTilesInViewCaptureTheirWindows) {
    world.grantAtLaunch(sim::Permission::screenRecording);
    addCandidates(30);
    const auto thumbnails = [&] { return withThumbnails(1); };

    const auto before = captures();
    begin("halves", 0);
    desktop.runLoop().runUntilIdle();
    EXPECT_EQ(captures() - before, 18U);
    EXPECT_EQ(thumbnails(), idsOf(0, 18));

    // 500 points down: rows 3–8 are in view; rows 6–8 are new.
    desktop.events().movePointer({1080, 400});
    desktop.events().scroll({0, -500});
    desktop.runLoop().runUntilIdle();
    EXPECT_EQ(captures() - before, 27U);
    EXPECT_EQ(thumbnails(), idsOf(9, 27));

    const auto described = zoneView(1).accessibility();
    ASSERT_EQ(described.children.size(), candidates.size());
    EXPECT_EQ(described.children.back()->accessibility().label, "Terminal, Shell 29");
    // Made for accessibility, the tiles out of view still capture nothing.
    desktop.runLoop().runUntilIdle();
    EXPECT_EQ(captures() - before, 27U);

    // Back at the top, the first rows capture afresh.
    desktop.events().scroll({0, 100000});
    desktop.runLoop().runUntilIdle();
    EXPECT_EQ(captures() - before, 36U);
    EXPECT_EQ(thumbnails(), idsOf(0, 18));
}

// A zone's view on its own, 720 × 875 points (three columns, six rows in view), over a
// model the test changes directly.
class SnapAssistViewTest : public SnapAssistControllerTest {
protected:
    void makeView(std::size_t count) {
        addCandidates(count);
        model = std::make_shared<SnapAssistZoneModel>(candidates);
        view = SnapAssistView::create(desktop.platform(), WindowScanner::create(desktop.platform()),
                                      model, 2, nullptr, nullptr);
        view->setFrame({0, 0, 720, 875});
    }
    std::shared_ptr<SnapAssistTile> inView(std::uint32_t id) const {
        for (const auto& tile : view->tilesInView())
            if (tile->window().id == id)
                return tile;
        return nullptr;
    }
    void pointAt(Point p) {
        MouseEvent event;
        event.location = p;
        view->mouseMoved(event);
    }

    std::shared_ptr<SnapAssistZoneModel> model;
    std::shared_ptr<SnapAssistView> view;
};

// Which candidates are in view, for a range of sizes and scroll positions, hostile ones
// included: a size that is not a number or is endless shows nothing and breaks nothing.
TEST_F(SnapAssistViewTest, TheTilesInViewAreTheRowsThatOverlapTheZone) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* what;
        Size size;
        double scroll;
        std::size_t first, count;
    };
    const Case cases[] = {
        {"three columns, six rows", {720, 875}, 0, 0, 18},
        {"one column", {300, 875}, 0, 0, 6},
        // 11 rows, the last holding one tile: scrolled to the end, rows 5–10 are in view.
        {"to the end, a partial last row", {720, 875}, 1e9, 15, 16},
        {"a row starting at the zone's bottom edge", {720, 180}, 0, 0, 3},
        {"one point of it inside", {720, 181}, 0, 0, 6},
        {"nothing to show", {0, 0}, 0, 0, 0},
        {"not a number", {nan, nan}, 0, 0, 0},
        {"endless", {inf, inf}, 0, 0, 0},
        {"endless scroll", {720, 875}, inf, 0, 18},
    };
    makeView(31);
    view->show();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        view->setFrame({0, 0, c.size.width, c.size.height});
        view->scrollBy(-1e12);
        view->scrollBy(c.scroll);
        pointAt({1, 1});
        std::vector<std::uint32_t> ids;
        for (const auto& tile : view->tilesInView())
            ids.push_back(tile->window().id);
        EXPECT_EQ(ids, idsOf(c.first, c.first + c.count));
    }
}

// A window that stays keeps its tile and thumbnail as others come and go; the tile under
// the pointer is lit again after it left the view and came back.
TEST_F(SnapAssistViewTest, TilesKeepTheirThumbnailsAndHoverAcrossCandidateChanges) {
    world.grantAtLaunch(sim::Permission::screenRecording);
    makeView(30);
    view->show();
    desktop.runLoop().runUntilIdle();
    const auto before = captures();
    // A window out of view leaves: nothing is captured again.
    model->removeWindow(candidates[29].id);
    desktop.runLoop().runUntilIdle();
    EXPECT_EQ(captures(), before);
    // The first one leaves: every tile moves up a place and one comes into view.
    model->removeWindow(candidates[0].id);
    desktop.runLoop().runUntilIdle();
    EXPECT_EQ(captures(), before + 1);
    EXPECT_EQ(thumbnailsOf(*view), idsOf(1, 19));

    const auto shown = model->candidates();
    const std::uint32_t id = shown[4].id;
    const Rect frame = *view->tileFrame(id);
    pointAt({frame.midX(), frame.midY()});
    ASSERT_TRUE(inView(id));
    EXPECT_TRUE(inView(id)->hovering());
    // Moved to the end of the list, out of view, and back under the resting pointer.
    auto moved = shown;
    std::rotate(moved.begin() + 4, moved.begin() + 5, moved.end());
    model->setCandidates(moved);
    EXPECT_FALSE(inView(id));
    model->setCandidates(shown);
    pointAt({frame.midX() + 1, frame.midY()});
    ASSERT_TRUE(inView(id));
    EXPECT_TRUE(inView(id)->hovering());
    std::size_t lit = 0;
    for (const auto& tile : view->tilesInView())
        lit += tile->hovering() ? 1 : 0;
    EXPECT_EQ(lit, 1U);
}

} // namespace
} // namespace gridmere
