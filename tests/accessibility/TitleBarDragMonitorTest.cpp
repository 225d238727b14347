/*
 * Tests the title-bar drag monitor on a simulated desktop. It checks the pure four-point threshold
 * first, then the start, move and end callbacks for drags driven by simulated mouse events. The
 * fixture installs its callbacks before start. Each test checks which presses are followed, which
 * points are reported and how many accessibility queries a drag costs.
 */
#include "accessibility/TitleBarDragMonitor.hpp"

#include "support/SimDesktop.hpp"

#include <gtest/gtest.h>
#include <optional>
#include <vector>

namespace gridmere::sim {
namespace {

TEST(DragThreshold, APressIsADragOnceThePointerHasGoneFourPoints) {
    struct Case {
        Point to;
        bool drags;
    };
    const Point from{100, 100};
    // 102.8,102.8 is about 3.96 points from the press and 102.9,102.9 about 4.10, while 100,96 is
    // exactly four and counts as a drag.
    for (const auto& c :
         {Case{{100, 100}, false}, Case{{103, 100}, false}, Case{{100, 96}, true},
          Case{{102.8, 102.8}, false}, Case{{102.9, 102.9}, true}, Case{{90, 100}, true}})
        EXPECT_EQ(TitleBarDragMonitor::pastThreshold(from, c.to), c.drags)
            << c.to.x << "," << c.to.y;
}

// The Notes window at 100,100 (title bar y 100 to 128, buttons up to x 162), one of
// Gridmere's own windows at 900,100, and a monitor that records what it reports.
class TitleBarDrag : public SimDesktopTest {
protected:
    TitleBarDrag() : SimDesktopTest("gridmere-title-bar-drag-tests") {
        world.attachDisplay(World::makeDisplay("Built-in", {0, 0, 1440, 900}));
        notes = open(launch("Notes"), "Notes", {100, 100, 600, 400});
        own = open(world.ownPid(), "Panel", {900, 100, 300, 200});
        // The start's location also becomes the first recorded point, so points opens with it.
        monitor->onDragStart = [this](const AXElement& window, const auto& at) {
            started = window;
            points.push_back(at.location);
        };
        monitor->onDragMove = [this](const auto& at) { points.push_back(at.location); };
        monitor->onDragEnd = [this](const auto& at) { ended = at.location; };
        monitor->start();
    }

    // Presses at `at`, drags by `by` and lets go.
    void drag(Point at, Point by, ClickOptions how = {}) {
        // The pointer moves by `by` twice, ending twice `by` from the press.
        auto& events = desktop.events();
        events.movePointer(at);
        events.mouseDown(how);
        events.movePointer({at.x + by.x, at.y + by.y});
        events.movePointer({at.x + 2 * by.x, at.y + 2 * by.y});
        events.mouseUp();
    }
    std::uint64_t queries() { return desktop.counter().total("Accessibility."); }

    std::shared_ptr<TitleBarDragMonitor> monitor =
        std::make_shared<TitleBarDragMonitor>(desktop.platform());
    std::uint32_t notes = 0;
    std::uint32_t own = 0;
    AXElement started;
    std::vector<Point> points;
    std::optional<Point> ended;
};

TEST_F(TitleBarDrag, FollowsADragOfATitleBarFromItsFourthPoint) {
    drag({400, 110}, {3, 0});
    // 3 points: a wobbling click; 6 points: a drag, reported from there on.
    EXPECT_TRUE(axEqual(started, element(notes)));
    // The move to 403 reports nothing; the move to 406 crosses the threshold and reports the start
    // and then a move at that same point.
    EXPECT_EQ(points, (std::vector<Point>{{406, 110}, {406, 110}}));
    EXPECT_EQ(ended, (Point{406, 110}));
}

TEST_F(TitleBarDrag, AClickThatBarelyMovesIsNoDrag) {
    drag({400, 110}, {1, 1});
    EXPECT_FALSE(started);
    EXPECT_FALSE(ended);
}

TEST_F(TitleBarDrag, LeavesEveryOtherPressAlone) {
    struct Case {
        const char* what;
        Point at;
        ClickOptions how;
    };
    const Rect green = titlebar::buttonFrame(frameOf(notes), titlebar::Button::zoom);
    for (const auto& c :
         {Case{"the green button", green.center(), {}}, Case{"the content", {400, 300}, {}},
          Case{"the desktop", {800, 700}, {}}, Case{"Gridmere's own window", {1000, 110}, {}},
          Case{"the title bar with Option held", {400, 110}, {.option = true}}}) {
        // Each press moves 20,20 twice, far past the threshold, so only the monitor's own
        // filtering keeps it unreported.
        drag(c.at, {20, 20}, c.how);
        EXPECT_FALSE(started) << c.what;
        EXPECT_FALSE(ended) << c.what;
    }
}

TEST_F(TitleBarDrag, AsksNothingWhenTold) {
    bool follow = false;
    // With shouldFollow false, the monitor must skip even the accessibility lookup of the pressed
    // window.
    monitor->shouldFollow = [&] { return follow; };
    const auto before = queries();
    drag({400, 110}, {20, 20});
    EXPECT_FALSE(started);
    EXPECT_EQ(queries(), before);

    // The window went with the drag all the same.
    follow = true;
    // The frame is reread because the first drag moved the window; the press lands 10 points below
    // its new top.
    drag({frameOf(notes).x + 300, frameOf(notes).y + 10}, {20, 20});
    EXPECT_TRUE(started);
}

TEST_F(TitleBarDrag, MovesCostNoAccessibilityCall) {
    auto& events = desktop.events();
    events.movePointer({400, 110});
    events.mouseDown();
    const auto afterPress = queries();
    // Each step is 5,3, about 5.8 points. The first step reports the start and a move, and the
    // other 99 add one each, giving 101 points.
    for (int i = 1; i <= 100; ++i)
        events.movePointer({400.0 + i * 5, 110.0 + i * 3});
    events.mouseUp();
    // The start, then every move, the first one at the start's point.
    EXPECT_EQ(points.size(), 101u);
    EXPECT_EQ(queries(), afterPress);
}

TEST_F(TitleBarDrag, StopForgetsTheDragUnderWay) {
    auto& events = desktop.events();
    events.movePointer({400, 110});
    events.mouseDown();
    // This move starts the drag, reporting the start and a move at 420.
    events.movePointer({420, 110});
    monitor->stop();
    // After stop, this move and the release report nothing, and the press is dropped.
    events.movePointer({440, 110});
    events.mouseUp();
    EXPECT_EQ(points, (std::vector<Point>{{420, 110}, {420, 110}}));
    EXPECT_FALSE(ended);
    EXPECT_FALSE(monitor->pressed());
}

} // namespace
} // namespace gridmere::sim
