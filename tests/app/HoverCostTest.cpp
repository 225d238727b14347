#include "app/AppCoordinator.hpp"
#include "display/TopologyRecallService.hpp"
#include "support/SimDesktop.hpp"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <memory>
#include <numbers>
#include <random>
#include <string>
#include <vector>

namespace gridmere::sim {
namespace {

using titlebar::Button;

// What the pointer's travels cost in accessibility round trips, counted in virtual time on
// a crowded desktop: 200 windows of 20 applications answering in their default times (1 to
// 40 ms a call), Gridmere started with both switches on.
class HoverCost : public SimDesktopTest {
protected:
    static constexpr Rect studio{0, 0, 2560, 1440};
    static constexpr int windows = 200;
    static constexpr int applications = 20;

    HoverCost() : SimDesktopTest("gridmere-hover-cost-tests") {
        world.attachDisplay(World::makeDisplay("Studio", studio));
        std::vector<std::int32_t> pids;
        for (int a = 0; a < applications; ++a)
            pids.push_back(launch("App " + std::to_string(a)));
        std::mt19937 random(29);
        std::uniform_real_distribution<double> width(500, 1100), height(350, 800);
        for (int w = 0; w < windows; ++w) {
            const double wd = std::round(width(random)), ht = std::round(height(random));
            std::uniform_real_distribution<double> x(0, studio.width - wd),
                y(25, studio.height - ht);
            numbers.push_back(open(pids[static_cast<std::size_t>(w % applications)],
                                   "Doc " + std::to_string(w),
                                   {std::round(x(random)), std::round(y(random)), wd, ht}));
        }
    }

    // Starts Gridmere, its first capture of the layout (which lists every window) behind
    // it: what is counted after is the pointer's alone.
    void start() {
        coordinator->start();
        desktop.runLoop().runFor(TopologyRecallService::defaultAutoCaptureInterval + 1);
    }

    std::uint64_t axCalls() { return desktop.counter().total("Accessibility."); }

    // Moves the pointer through `trace`, one raw mouse-moved event every 1/hz seconds, and
    // gives the accessibility calls Gridmere made meanwhile.
    std::uint64_t play(const std::vector<Point>& trace, double hz) {
        const auto before = axCalls();
        for (const Point& p : trace) {
            desktop.events().movePointer(p);
            desktop.runLoop().runFor(1 / hz);
        }
        return axCalls() - before;
    }

    // The plain way to recognise a green button, for comparison: on every raw move the
    // element under the pointer, its role and its subrole.
    std::uint64_t playPlainMonitor(const std::vector<Point>& trace, double hz) {
        Accessibility& ax = desktop.platform().accessibility;
        const AXElement systemWide = ax.createSystemWide();
        (void)ax.setMessagingTimeout(systemWide, 0.05f);
        const auto before = axCalls();
        for (const Point& p : trace) {
            world.setPointer(p);
            const auto at = ax.copyElementAtPosition(systemWide, static_cast<float>(p.x),
                                                     static_cast<float>(p.y));
            if (at.element) {
                (void)ax.copyAttributeValue(at.element, ax::role);
                (void)ax.copyAttributeValue(at.element, ax::subrole);
            }
            desktop.runLoop().runFor(1 / hz);
        }
        return axCalls() - before;
    }

    bool onContentOrDesktop(Point p) const {
        const auto hit = world.hitTest(p);
        return !hit || hit->part == WindowPart::content;
    }

    // The green button of a window no other window covers, and that window.
    std::vector<std::uint32_t> uncoveredButtons() const {
        std::vector<std::uint32_t> found;
        for (const auto number : numbers) {
            const Point centre =
                titlebar::buttonFrame(world.findWindow(number)->frame, Button::zoom).center();
            const auto hit = world.hitTest(centre);
            if (hit && hit->window == number && hit->part == WindowPart::button &&
                hit->button == Button::zoom)
                found.push_back(number);
        }
        return found;
    }

    // Ten glides, each from where the last ended along a straight line onto an uncovered
    // green button, crossing whatever lies between (content, other title bars, the desktop),
    // then resting on it with a trembling hand: `moves` raw moves in all.
    std::vector<Point> mixedTrace(int moves) const {
        const auto buttons = uncoveredButtons();
        std::vector<Point> trace;
        Point at = studio.center();
        std::mt19937 random(5);
        for (int glide = 0; trace.size() < static_cast<std::size_t>(moves); ++glide) {
            const auto number = buttons[static_cast<std::size_t>(glide * 7) % buttons.size()];
            const Point button =
                titlebar::buttonFrame(world.findWindow(number)->frame, Button::zoom).center();
            const int steps = moves / 20;
            for (int i = 1; i <= steps; ++i)
                trace.push_back(
                    {at.x + (button.x - at.x) * i / steps, at.y + (button.y - at.y) * i / steps});
            for (int i = 0; i < moves / 20; ++i)
                trace.push_back({button.x + static_cast<double>(random() % 3) - 1,
                                 button.y + static_cast<double>(random() % 3) - 1});
            at = button;
        }
        trace.resize(static_cast<std::size_t>(moves));
        return trace;
    }

    std::shared_ptr<AppCoordinator> coordinator = AppCoordinator::create(desktop.platform());
    std::vector<std::uint32_t> numbers;
};

TEST_F(HoverCost, GlidingOverContentAndTheDesktopAsksAlmostNothing) {
    start();
    // Ten seconds at 60 Hz along a wide curve across the display, the moves that would land
    // on a title bar left out: the pointer stays on window content and the desktop.
    std::vector<Point> trace;
    for (int i = 0; i < 600; ++i) {
        const double t = i / 60.0;
        const Point p{studio.midX() + 1200 * std::sin(2 * std::numbers::pi * t / 7.3),
                      studio.midY() + 680 * std::sin(2 * std::numbers::pi * t / 4.1)};
        if (onContentOrDesktop(p))
            trace.push_back(p);
    }
    ASSERT_GT(trace.size(), 400u);
    const auto calls = play(trace, 60);
    EXPECT_LE(calls, 100u) << "over " << trace.size() / 60.0 << " s";
    EXPECT_FALSE(coordinator->popover().state());
}

TEST_F(HoverCost, AGlideAcrossTitleBarsOntoAGreenButtonStillOpensThePopover) {
    start();
    const auto buttons = uncoveredButtons();
    ASSERT_GE(buttons.size(), 3u);
    for (const auto number : {buttons[0], buttons[buttons.size() / 2], buttons.back()}) {
        const Rect frame = world.findWindow(number)->frame;
        const Point button = titlebar::buttonFrame(frame, Button::zoom).center();
        // In along the window's own title bar from its far end, onto the button.
        desktop.events().movePointer({frame.maxX() - 5, button.y});
        desktop.runLoop().runFor(0.05);
        desktop.events().glide(button, 0.4, 24);
        desktop.runLoop().runFor(0.5);
        const auto shown = coordinator->popover().state();
        ASSERT_TRUE(shown) << "window " << number;
        // Away again, so the next one starts from nothing.
        desktop.events().glide({studio.midX(), 5}, 0.2, 6);
        desktop.runLoop().runFor(0.5);
        EXPECT_FALSE(coordinator->popover().state());
    }
}

TEST_F(HoverCost, AMixedTraceAt60HzCostsATenthOfThePlainMonitor) {
    const auto trace = mixedTrace(600); // ten seconds at 60 Hz
    start();
    const auto ours = play(trace, 60);
    coordinator->setHoverPopoverEnabled(false);
    coordinator->setTrueZoomEnabled(false);
    const auto plain = playPlainMonitor(trace, 60);
    EXPECT_GT(ours, 0u); // the trace does rest on buttons: hovers were found
    EXPECT_LE(ours * 10, plain) << "Gridmere " << ours << ", plain monitor " << plain;
}

TEST_F(HoverCost, WithBothSwitchesOffRestingOnGreenButtonsAsksNothing) {
    coordinator->setHoverPopoverEnabled(false);
    coordinator->setTrueZoomEnabled(false);
    start();
    const auto trace = mixedTrace(600);
    EXPECT_EQ(play(trace, 60), 0u);
    EXPECT_FALSE(coordinator->popover().state());
    // Either switch back on, and the monitor looks again.
    coordinator->setTrueZoomEnabled(true);
    EXPECT_GT(play(trace, 60), 0u);
}

} // namespace
} // namespace gridmere::sim
