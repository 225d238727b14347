// A soak of Gridmere on the simulated desktop: a random but valid scenario, made from a
// seed one command at a time, with Gridmere's promises checked after every command.
//
//   gridmere_soak [--seed N] [--steps N] [--scenario FILE]
//
// A failing seed prints the scenario that reproduces it (and writes it to FILE when
// given), so `gridmere run FILE` replays it. See the README for the invariants.

#include "display/ProfileStore.hpp"
#include "scenario/Runner.hpp"
#include "soak/InputPromises.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using namespace gridmere;
using namespace gridmere::sim;
using namespace gridmere::scenario;
using namespace gridmere::soak;

struct Options {
    std::uint64_t seed = 1;
    long steps = 2000;
    std::string scenarioFile;
};

// A Gridmere promise that did not hold, or a command the desktop refused.
struct Broken {
    std::string what;
};

class Soak {
public:
    Soak(const std::filesystem::path& folder, std::uint64_t seed)
        : runner_(folder, sink_), random_(seed) {
        // Nothing is drawn or written but Gridmere's own files: the soak is about them.
        runner_.setWritesOutputs(false);
    }

    void setUp() {
        run("display Built-in at=0,0 size=1440,900 builtin");
        run("display Studio at=1440,0 size=1920,1080 vendor=1552 model=41006");
        for (const char* app : apps)
            run(std::string("app ") + app);
        for (int i = 0; i < 4; ++i)
            openWindow();
        run("start");
    }

    void step() {
        switch (pick(27)) {
        case 0:
        case 1:
            run("pointer " + somewhere());
            break;
        case 2:
            run("glide " + somewhere() + " over=" + number(0, 1.5) +
                " steps=" + std::to_string(1 + pick(20)));
            break;
        case 3:
        case 4:
            clickGreenButton();
            break;
        case 5:
            run("wait " + number(0, 3));
            break;
        case 6:
            plugOrUnplug();
            break;
        case 7:
            if (auto* w = someWindow())
                run("close " + w->title);
            break;
        case 8:
            openWindow();
            break;
        case 9:
            quitOrLaunch();
            break;
        case 10:
            run(std::string(pick(2) ? "grant " : "revoke ") + permissions[pick(3)]);
            break;
        case 11:
            run(std::string("pref ") + switches[pick(3)] + (pick(2) ? " true" : " false"));
            break;
        case 12:
            if (auto* w = someWindow())
                run("move " + w->title + " frame=" + frame(w->number));
            break;
        case 13:
            if (runner_.gridmere())
                run(pick(2) ? "save-layout" : "restore-layout");
            break;
        case 14:
            pressAndHold();
            break;
        case 15:
            roughen();
            break;
        case 16:
        case 17:
            hover();
            break;
        case 18:
        case 19:
            clickInPopover();
            break;
        case 20:
            snapSomeWindow();
            break;
        case 21:
            pickOrScroll();
            break;
        case 22:
            run(std::string("key ") + (pick(2) ? "escape" : "return"));
            break;
        case 23:
            useMenu();
            break;
        case 24:
            breakTheTap();
            break;
        case 25:
            if (auto* w = someWindow())
                run("fullscreen " + w->title);
            break;
        case 26:
            if (runner_.world().displayNamed("Studio"))
                run(std::string("arrange Studio at=") + (pick(2) ? "1440,0" : "-1920,180"));
            break;
        default:
            run("wait " + number(0, 0.3));
            break;
        }
    }

    // Every promise, after every command.
    void check() {
        // No mouse-down that reached a window without its mouse-up, nor the other way.
        if (auto broken = ledger_.check(runner_, buttonHeld_))
            fail(*broken);

        for (const auto& w : runner_.world().windows())
            if (!std::isfinite(w.frame.x) || !std::isfinite(w.frame.y) ||
                !std::isfinite(w.frame.width) || !std::isfinite(w.frame.height))
                fail("window " + w.title + " has a frame that is not finite");

        auto* app = runner_.gridmere();
        if (!app)
            return;
        checkPanels(*app);
        const auto& accessor = app->coordinator().accessor();
        const auto& memory = accessor.zoomMemory();
        if (memory.size() > ZoomMemory::capacity || memory.windows().size() != memory.size())
            fail("True Zoom remembers " + std::to_string(memory.size()) + " frames");

        const auto read = runner_.desktop().fileSystem().readFile(app->coordinator().store().url());
        if (!read.exists)
            return;
        if (!read.contents)
            fail("the profiles file cannot be read: " + read.error);
        const auto decoded = ProfileStore::decode(*read.contents);
        if (!decoded.profiles)
            fail("the profiles file does not read back: " + decoded.error);
        for (const auto& profile : *decoded.profiles)
            if (profile.placements.size() > 300)
                fail("profile " + profile.name + " holds " +
                     std::to_string(profile.placements.size()) + " placements");
    }

    const std::vector<std::string>& lines() const { return lines_; }

private:
    // Gridmere's panels: no popover long after the window it belongs to has gone, no Snap
    // Assist zone and no panel of Gridmere's on no display.
    void checkPanels(GridmereApp& app) {
        auto& world = runner_.world();
        const double now = runner_.desktop().runLoop().now();
        const auto popover = app.coordinator().popover().state();
        if (!popover)
            popoverWindow_.reset();
        if (popover && popoverWindow_) {
            const auto* w = world.findWindow(*popoverWindow_);
            if (w && world.isOnScreen(*w))
                popoverGoneSince_.reset();
            else if (!popoverGoneSince_)
                popoverGoneSince_ = now;
            else if (now - *popoverGoneSince_ > 2)
                fail("the popover is still shown " + std::to_string(now - *popoverGoneSince_) +
                     " s after its window went");
        }
        // A display change reaches Gridmere a moment after it happens (after a wake, by the
        // notification alone): a zone left on no display must go within a second.
        const auto zones = app.coordinator().assist().zones();
        if (std::all_of(zones.begin(), zones.end(),
                        [&](const SnapAssistZoneState& z) { return onSomeDisplay(z.frameAX); }))
            zoneAstraySince_.reset();
        else if (!zoneAstraySince_)
            zoneAstraySince_ = now;
        else if (now - *zoneAstraySince_ > 1)
            fail("a Snap Assist zone has lain on no display for " +
                 std::to_string(now - *zoneAstraySince_) + " s");
        for (const auto& w : world.windows())
            if (w.pid == world.ownPid() && world.isOnScreen(w) && !onSomeDisplay(w.frame))
                fail("Gridmere's panel " + w.title + " is shown on no display");
    }

    bool onSomeDisplay(const Rect& r) {
        const auto screens = runner_.world().screenDisplays();
        return std::any_of(screens.begin(), screens.end(),
                           [&](const SimDisplay* d) { return d->bounds.intersects(r); });
    }

    // Runs a command by which Gridmere may move windows: every window it moved lies on a
    // display afterwards.
    void runArranging(const std::string& line) {
        std::map<std::uint32_t, Rect> before;
        for (const auto& w : runner_.world().windows())
            before[w.number] = w.frame;
        run(line);
        for (const auto& w : runner_.world().windows())
            if (auto it = before.find(w.number);
                it != before.end() && it->second != w.frame && !onSomeDisplay(w.frame) && !given(w))
                fail("window " + w.title + " was moved to a frame on no display");
    }

    // Whether the window is at a frame the user gave it (an application's own zoom may
    // take it back there, on a display or not).
    bool given(const SimWindow& w) {
        const auto it = given_.find(w.number);
        return it != given_.end() &&
               std::any_of(it->second.begin(), it->second.end(),
                           [&](const Rect& r) { return r.equalWithin(w.frame, 0.01); });
    }

    // Rests the pointer on a window's green button long enough for the popover.
    void hover() {
        const auto* w = someWindow();
        if (!w)
            return;
        const auto id = w->number;
        run("pointer " + greenButtonAt(*w));
        run("wait " + number(0.3, 0.6));
        auto* app = runner_.gridmere();
        if (app && app->coordinator().popover().state()) {
            popoverWindow_ = id;
            popoverGoneSince_.reset();
        }
    }

    // A click, single or double, somewhere in the popover: a zone, or between zones.
    void clickInPopover() {
        auto* app = runner_.gridmere();
        const auto popover = app ? app->coordinator().popover().state() : std::nullopt;
        if (!popover) {
            hover();
            return;
        }
        const Rect frame = flippedVertically(popover->frameCocoa, runner_.world().primaryHeight());
        const std::string at =
            number(frame.minX(), frame.maxX()) + "," + number(frame.minY(), frame.maxY());
        runArranging("click at=" + at);
        if (pick(3) == 0)
            runArranging("click");
    }

    void snapSomeWindow() {
        static constexpr std::pair<const char*, int> layouts[] = {{"fill", 1},      {"halves", 2},
                                                                  {"split6040", 2}, {"thirds", 3},
                                                                  {"quarters", 4},  {"columns", 3}};
        const auto* w = someWindow();
        if (!w || !runner_.gridmere())
            return;
        const auto& [id, zones] = layouts[pick(std::size(layouts))];
        runArranging("snap " + w->title + " layout=" + id +
                     " zone=" + std::to_string(pick(static_cast<std::size_t>(zones))));
    }

    // Picks an offered window into an open Snap Assist zone, or scrolls its tiles.
    void pickOrScroll() {
        auto* app = runner_.gridmere();
        if (!app)
            return;
        const auto zones = app->coordinator().assist().zones();
        if (zones.empty()) {
            run("scroll 0," + number(-400, 400) + " at=" + somewhere());
            return;
        }
        const auto& zone = zones[pick(zones.size())];
        std::vector<std::string> offered;
        for (const auto& c : zone.candidates)
            if (c.title.starts_with("W") && runner_.world().findWindow(c.id))
                offered.push_back(c.title);
        if (offered.empty() || pick(3) == 0) {
            run("scroll 0," + number(-400, 400) +
                " at=" + number(zone.frameAX.minX(), zone.frameAX.maxX()) + "," +
                number(zone.frameAX.minY(), zone.frameAX.maxY()));
            return;
        }
        runArranging("pick " + offered[pick(offered.size())] +
                     " zone=" + std::to_string(zone.zoneIndex));
    }

    // The menu, opened, with a permission changed or a switch flipped under it, then closed.
    void useMenu() {
        if (!runner_.gridmere())
            return;
        run("menu open");
        if (pick(2))
            run(std::string(pick(2) ? "grant " : "revoke ") + permissions[pick(3)]);
        run("key escape");
    }

    // The system's faults around a click: a busy main thread or taps taken out.
    void breakTheTap() {
        if (pick(2)) {
            run("block-main " + number(0, 1.5));
            clickGreenButton();
        } else {
            run(std::string("disable-taps ") + (pick(2) ? "timeout" : "user-input"));
        }
    }

    static constexpr const char* apps[] = {"Alpha", "Beta", "Gamma"};
    static constexpr const char* permissions[] = {"accessibility", "input-monitoring",
                                                  "screen-recording"};
    static constexpr const char* switches[] = {"gridmere.trueZoom", "gridmere.hoverPopover",
                                               "gridmere.autoRestore"};

    void run(const std::string& line) {
        lines_.push_back(line);
        const auto result = runner_.run(parseScript(line, "soak.scenario"));
        if (result.status != 0)
            fail("the command failed: " + result.message);
    }

    [[noreturn]] void fail(const std::string& what) { throw Broken{what}; }

    std::size_t pick(std::size_t n) {
        return std::uniform_int_distribution<std::size_t>(0, n - 1)(random_);
    }

    // A decimal with two places, so the scenario reads back exactly as it ran.
    std::string number(double from, double to) {
        const double value = std::uniform_real_distribution<double>(from, to)(random_);
        std::ostringstream text;
        text.setf(std::ios::fixed);
        text.precision(2);
        text << value;
        return text.str();
    }

    std::string somewhere() { return number(-100, 3360) + "," + number(-20, 1080); }

    // A frame for a window (0: one about to open), noted as one the user gave it.
    std::string frame(std::uint32_t window) {
        const std::string text = number(-200, 3000) + "," + number(0, 900) + "," +
                                 number(200, 1600) + "," + number(150, 1000);
        pendingFrame_ = parseRect(text, "frame");
        if (window != 0)
            given_[window].push_back(pendingFrame_);
        return text;
    }

    const SimWindow* someWindow() {
        std::vector<const SimWindow*> ours;
        for (const auto& w : runner_.world().windows())
            if (w.title.starts_with("W"))
                ours.push_back(&w);
        return ours.empty() ? nullptr : ours[pick(ours.size())];
    }

    void openWindow() {
        std::vector<std::string> running;
        for (const char* app : apps)
            if (runner_.world().appNamed(app))
                running.emplace_back(app);
        if (running.empty())
            return;
        const std::string title = "W" + std::to_string(++windows_);
        run("window " + running[pick(running.size())] + " " + title + " frame=" + frame(0) +
            (pick(2) ? " button=zoom" : ""));
        for (const auto& w : runner_.world().windows())
            if (w.title == title)
                given_[w.number].push_back(pendingFrame_);
    }

    // A click on a window's green button is the window's own click or True Zoom, never
    // both.
    void clickGreenButton() {
        const auto* w = someWindow();
        if (!w)
            return;
        const GreenButtonClick click(runner_, w->number);
        runArranging(std::string("click") + (pick(4) == 0 ? " option" : "") +
                     " at=" + greenButtonAt(*w));
        if (auto broken = click.doubled(runner_))
            fail(*broken);
    }

    // A click split by other events: the button goes down on a green button, other commands
    // run while it is held, then it comes up.
    void pressAndHold() {
        const auto* w = someWindow();
        if (!w)
            return;
        const GreenButtonClick click(runner_, w->number);
        buttonHeld_ = true;
        run("mouse-down at=" + greenButtonAt(*w));
        check();
        for (std::size_t n = pick(3); n > 0; --n) {
            run(pick(2) ? "wait " + number(0, 1) : "pointer " + somewhere());
            check();
        }
        buttonHeld_ = false;
        run("mouse-up");
        if (auto broken = click.doubled(runner_))
            fail(*broken);
    }

    void plugOrUnplug() {
        if (runner_.world().displayNamed("Studio"))
            run(std::string("unplug Studio") + (pick(3) == 0 ? " early" : ""));
        else
            run("display Studio at=" + std::string(pick(2) ? "1440,0" : "-1920,0") +
                " size=1920,1080 vendor=1552 model=41006" + (pick(3) == 0 ? " staged" : ""));
    }

    // What a real Mac adds: a sleep (with the time it lasts), a relaunch of Gridmere, and
    // another way for the system to tell display changes.
    void roughen() {
        static constexpr const char* notices[] = {"callbacks", "notification-only", "silent"};
        switch (pick(3)) {
        case 0:
            run("sleep");
            run("wait " + number(0, 60));
            run("wake");
            break;
        case 1:
            if (runner_.gridmere())
                run("relaunch");
            break;
        default:
            run(std::string("display-events ") + notices[pick(3)] +
                " burst=" + std::to_string(1 + pick(4)) + (pick(2) ? " put-back" : ""));
            break;
        }
    }

    void quitOrLaunch() {
        const char* app = apps[pick(3)];
        if (runner_.world().appNamed(app))
            run(std::string("quit ") + app);
        else
            run(std::string("app ") + app + roughApp[pick(std::size(roughApp))]);
    }

    // How an application launched later answers: promptly, slowly, or bouncing back.
    static constexpr const char* roughApp[] = {"", "", " latency=0.2", " latency=0.3",
                                               " bounce-back"};

    std::ostringstream sink_;
    Runner runner_;
    std::mt19937_64 random_;
    std::vector<std::string> lines_;
    int windows_ = 0;
    bool buttonHeld_ = false;
    // The window whose green button the shown popover belongs to, and since when it has
    // been gone.
    std::optional<std::uint32_t> popoverWindow_;
    // The frames the soak gave each window (it opens and moves windows anywhere).
    std::map<std::uint32_t, std::vector<Rect>> given_;
    Rect pendingFrame_;
    std::optional<double> popoverGoneSince_;
    std::optional<double> zoneAstraySince_;
    InputLedger ledger_;
};

Options parse(int argc, char** argv) {
    Options options;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string flag = argv[i];
        if (flag == "--seed")
            options.seed = std::stoull(argv[i + 1]);
        else if (flag == "--steps")
            options.steps = std::stol(argv[i + 1]);
        else if (flag == "--scenario")
            options.scenarioFile = argv[i + 1];
        else
            throw std::invalid_argument("unknown option " + flag);
    }
    if (argc % 2 == 0)
        throw std::invalid_argument("every option takes a value");
    return options;
}

} // namespace

int main(int argc, char** argv) {
    Options options;
    try {
        options = parse(argc, argv);
    } catch (const std::exception& e) {
        std::cerr << "gridmere_soak: " << e.what()
                  << "\nusage: gridmere_soak [--seed N] [--steps N] [--scenario FILE]\n";
        return 2;
    }
    const auto folder =
        std::filesystem::temp_directory_path() / ("gridmere-soak-" + std::to_string(::getpid()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);

    int status = 0;
    {
        Soak soak(folder, options.seed);
        long step = 0;
        try {
            soak.setUp();
            soak.check();
            for (; step < options.steps; ++step) {
                soak.step();
                soak.check();
            }
            std::cout << "soak: seed " << options.seed << ", " << options.steps
                      << " steps, every promise kept\n";
        } catch (const Broken& broken) {
            std::ostringstream scenario;
            for (const auto& line : soak.lines())
                scenario << line << "\n";
            std::cerr << "soak: seed " << options.seed << ", step " << step << ": " << broken.what
                      << "\nthe scenario so far (`gridmere run` replays it):\n"
                      << scenario.str();
            if (!options.scenarioFile.empty())
                std::ofstream(options.scenarioFile) << scenario.str();
            status = 1;
        }
    }
    std::filesystem::remove_all(folder);
    return status;
}
