// A green-button click held while the system faults or a permission changes under it: the
// mouse-down goes in, the case's commands run while the button is down, then the mouse-up.
// Whatever happens between the two halves, every window receives each mouse-down with its
// mouse-up (what Gridmere's tap swallows it swallows whole), and the click is the window's
// own click or True Zoom, never both. The soak checks the same promises on random walks;
// these are the cases a walk may take long to reach, each on a desktop of its own.

#include "soak/InputPromises.hpp"
#include "support/CaseNames.hpp"
#include "support/TestFolder.hpp"

#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

namespace gridmere::soak {
namespace {

using testsupport::PrintTo;
using testsupport::TestFolder;

enum class Outcome {
    // The window's own click or True Zoom.
    clicked,
    // True Zoom, and then the system took Gridmere's tap away before the mouse-up
    // (Accessibility withdrawn, Gridmere quitting): the mouse-up goes past to the window on
    // its own, as on a Mac (see InputLedger::excuseLoneMouseUp).
    tapTakenAway,
};

struct Case {
    const char* what;
    std::string app;    // options of the application that owns the windows
    std::string window; // the window clicked: W1 on the built-in display, W2 on the Studio
    std::string before; // commands before the mouse-down, one a line
    bool option;        // the mouse-down carries Option
    std::string held;   // commands while the button is down
    Outcome outcome = Outcome::clicked;
};

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (!line.empty())
            lines.push_back(line);
    return lines;
}

class HeldClickTest : public ::testing::TestWithParam<Case> {
protected:
    HeldClickTest() : folder_("gridmere-held-click"), runner_(folder_.path(), sink_) {
        runner_.setWritesOutputs(false);
    }

    // Runs one command, then checks the promises (the button held or not).
    void run(const std::string& line, bool held) {
        const auto result = runner_.run(scenario::parseScript(line, "held.scenario"));
        ASSERT_EQ(result.status, 0) << line << ": " << result.message;
        const auto broken = ledger_.check(runner_, held);
        ASSERT_FALSE(broken) << "after `" << line << "`: " << *broken;
    }

    TestFolder folder_;
    std::ostringstream sink_;
    scenario::Runner runner_;
    InputLedger ledger_;
};

TEST_P(HeldClickTest, EveryMouseDownHasItsMouseUpAndTheClickIsOneThing) {
    const auto& c = GetParam();
    for (const char* line : {"display Built-in at=0,0 size=1440,900 builtin",
                             "display Studio at=1440,0 size=1920,1080 vendor=1552 model=41006"})
        ASSERT_NO_FATAL_FAILURE(run(line, false));
    ASSERT_NO_FATAL_FAILURE(run("app Alpha" + c.app, false));
    ASSERT_NO_FATAL_FAILURE(run("window Alpha W1 frame=200,150,800,600 button=zoom", false));
    ASSERT_NO_FATAL_FAILURE(run("window Alpha W2 frame=1700,200,900,600 button=zoom", false));
    ASSERT_NO_FATAL_FAILURE(run("start", false));
    ASSERT_NO_FATAL_FAILURE(run("wait 1", false));
    for (const auto& line : linesOf(c.before))
        ASSERT_NO_FATAL_FAILURE(run(line, false));

    const auto* target = runner_.world().frontmostWindowTitled(c.window);
    ASSERT_NE(target, nullptr);
    const auto id = target->number;
    const GreenButtonClick click(runner_, id);
    ASSERT_NO_FATAL_FAILURE(run(std::string("mouse-down") + (c.option ? " option" : "") +
                                    " at=" + greenButtonAt(*target),
                                true));
    if (c.outcome == Outcome::tapTakenAway) {
        ASSERT_TRUE(click.zoomed(runner_) && !click.delivered(runner_));
        ledger_.excuseLoneMouseUp(id);
    }
    for (const auto& line : linesOf(c.held))
        ASSERT_NO_FATAL_FAILURE(run(line, true));
    ASSERT_NO_FATAL_FAILURE(run("mouse-up", false));
    // Whatever Gridmere still had to do about the click (a held click let go, True Zoom
    // waiting on a slow application) is done.
    ASSERT_NO_FATAL_FAILURE(run("wait 3", false));

    const auto got = runner_.desktop().events().received(id);
    EXPECT_EQ(got.mouseDown + (c.outcome == Outcome::tapTakenAway ? 1 : 0), got.mouseUp);
    const auto doubled = click.doubled(runner_);
    EXPECT_FALSE(doubled) << *doubled;
    if (c.outcome == Outcome::clicked) {
        EXPECT_TRUE(click.delivered(runner_) || click.zoomed(runner_))
            << "the click was neither the window's own nor True Zoom";
    }
}

// Block-main, disable-taps, relaunch, sleep: the system's faults. Grant and revoke: the
// permissions. Latency and bounce-back: applications as slow or stubborn as real ones.
INSTANTIATE_TEST_SUITE_P(
    Faults, HeldClickTest,
    ::testing::Values(
        Case{"plain", "", "W1", "", false, ""}, Case{"option held", "", "W1", "", true, ""},
        Case{"true zoom turned off in the menu", "", "W1",
             "menu choose \"True Zoom on Green Button (⌥ = native)\"\n"
             "expect gridmere trueZoomEnabled=false",
             false, ""},
        Case{
            "true zoom off at launch", "", "W1",
            "pref gridmere.trueZoom false\nrelaunch\nwait 1\nexpect gridmere trueZoomEnabled=false",
            false, ""},
        Case{"escape pressed while held", "", "W1", "", false, "key escape"},
        Case{"popover open", "", "W1", "pointer 255,164\nwait 0.6\nexpect popover shown", false,
             ""},
        Case{"popover opening while held", "", "W1", "", false, "wait 0.6"},
        // The hover's button decides the click while the window list shows its window as it
        // was; these change the window between the look and the press.
        Case{"hovered, then moved a point by its application", "", "W1",
             "pointer 255,164\nwait 0.6\nmove W1 frame=201,150,800,600", false, ""},
        Case{"hovered, then full screen and back", "", "W1",
             "pointer 255,164\nwait 0.6\nfullscreen W1\nwait 1\nfullscreen W1 off\nwait 1", false,
             ""},
        Case{"main thread blocked at the press", "", "W1", "block-main 0.5", false, ""},
        Case{"main thread blocked while held", "", "W1", "", false, "block-main 2\nwait 2.5"},
        Case{"tap timed out while held", "", "W1", "", false, "disable-taps timeout"},
        Case{"tap taken out by user input while held", "", "W1", "", false,
             "disable-taps user-input"},
        Case{"tap timed out before the press", "", "W1", "disable-taps timeout", false, ""},
        Case{"gridmere relaunched while held", "", "W1", "", false, "relaunch\nwait 1",
             Outcome::tapTakenAway},
        Case{"sleep and wake while held", "", "W1", "", false, "sleep\nwait 5\nwake\nwait 1"},
        Case{"accessibility revoked while held", "", "W1", "", false,
             "revoke accessibility\nwait 1", Outcome::tapTakenAway},
        Case{"accessibility granted while held", "", "W1", "revoke accessibility\nwait 1", false,
             "grant accessibility\nwait 1"},
        Case{"input monitoring revoked while held", "", "W1", "", false,
             "revoke input-monitoring\nwait 1"},
        Case{"input monitoring granted while held", "", "W1", "revoke input-monitoring\nwait 1",
             false, "grant input-monitoring\nwait 1"},
        Case{"screen recording revoked while held", "", "W1", "", false, "revoke screen-recording"},
        Case{"its display unplugged while held", "", "W2", "", false, "unplug Studio\nwait 1"},
        Case{"another display unplugged while held", "", "W1", "", false, "unplug Studio\nwait 1"},
        Case{"a display plugged in while held", "", "W1", "unplug Studio\nwait 1", false,
             "display Studio at=1440,0 size=1920,1080 vendor=1552 model=41006\nwait 1"},
        Case{"application answering in 0.15 s", " latency=0.15", "W1", "", false, ""},
        Case{"application answering in 0.2 s", " latency=0.2", "W1", "", false, ""},
        Case{"application answering in 0.24 s", " latency=0.24", "W1", "", false, ""},
        Case{"application answering in 0.2 s, held", " latency=0.2", "W1", "", false, "wait 0.5"},
        Case{"application answering in 0.15 s after a rest", " latency=0.15", "W1",
             "pointer 255,164\nwait 0.11", false, ""},
        Case{"application answering in 0.2 s, main thread blocked", " latency=0.2", "W1",
             "block-main 0.3", false, ""},
        Case{"bouncing application", " bounce-back", "W1", "", false, "wait 0.5"},
        Case{"window closed while held", "", "W1", "", false, "close W1"},
        Case{"application quit while held", "", "W1", "", false, "quit Alpha"},
        Case{"pointer dragged off the button", "", "W1", "", false, "glide 600,500 over=0.3"},
        Case{"window moved by its application while held", "", "W1", "", false,
             "move W1 frame=300,300,800,500"},
        Case{"window made full screen while held", "", "W1", "", false, "fullscreen W1"}));

} // namespace
} // namespace gridmere::soak
