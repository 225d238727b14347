#include "play/PlaySession.hpp"

#include "platform/Hash.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ostream>

namespace gridmere::play {

using sim::Permission;
using sim::SimDisplay;

namespace {

struct PresetDisplay {
    const char* name;
    const char* what;
    Size size;   // points
    Size pixels; // Retina: twice the points
    double menuBar;
    bool builtin;
    std::uint32_t vendor;
    std::uint32_t model;
};

PresetDisplay presetDisplay(Preset preset) {
    switch (preset) {
    case Preset::builtin14:
        // A 14-inch laptop: its menu bar is taller, beside the camera housing.
        return {"Built-in", "14-inch built-in", {1512, 982}, {3024, 1964}, 37, true, 1552, 41100};
    case Preset::external27:
        return {"Studio", "27-inch external", {2560, 1440}, {5120, 2880}, 25, false, 1552, 41010};
    case Preset::portrait:
        return {"Portrait", "portrait", {1080, 1920}, {2160, 3840}, 25, false, 4268, 16644};
    }
    return {"Display", "display", {1440, 900}, {2880, 1800}, 25, false, 0, 0};
}

void mix(std::size_t& h, double value) {
    hashCombine(h, std::hash<double>{}(value));
}

void mix(std::size_t& h, const Rect& r) {
    mix(h, r.x);
    mix(h, r.y);
    mix(h, r.width);
    mix(h, r.height);
}

} // namespace

PlaySession::PlaySession(std::filesystem::path outDir, std::ostream& transcript)
    : runner_(std::move(outDir), transcript), transcript_(transcript) {}

scenario::RunResult PlaySession::setUp(const scenario::Script& script) {
    return started(runner_.run(script));
}

scenario::RunResult PlaySession::setUpFile(const std::filesystem::path& file) {
    return started(runner_.runFile(file));
}

scenario::RunResult PlaySession::started(scenario::RunResult setUp) {
    if (setUp.status != 0 || runner_.gridmere())
        return setUp;
    return runner_.run(scenario::parseScript("start\n", "play"));
}

// --- Time -------------------------------------------------------------------------------

void PlaySession::advance(double elapsed) {
    auto& loop = runner_.desktop().runLoop();
    if (!clockBase_)
        clockBase_ = loop.now() - elapsed;
    const double target = *clockBase_ + elapsed;
    if (target > loop.now())
        loop.runFor(target - loop.now());
    else
        loop.runUntilIdle();
}

std::optional<double> PlaySession::untilNextDeadline() {
    auto& loop = runner_.desktop().runLoop();
    const auto deadline = loop.nextDeadline();
    if (!deadline)
        return std::nullopt;
    return std::max(0.0, *deadline - loop.now());
}

// --- Input ------------------------------------------------------------------------------

void PlaySession::pointerMoved(Point p, bool leftHeld) {
    auto& world = runner_.world();
    // Views keep what the pointer is over (a hovered zone, a tile) to themselves, so a
    // move over Gridmere's own windows may change the picture without changing the world.
    const auto overOwn = [&](Point at) {
        const auto hit = world.hitTest(at);
        const auto* w = hit ? world.findWindow(hit->window) : nullptr;
        return w && w->pid == world.ownPid();
    };
    if (leftHeld || overOwn(world.pointer()) || overOwn(p))
        inputSinceShown_ = true;
    runner_.desktop().events().movePointer(p);
}

void PlaySession::buttonDown(sim::ClickOptions how) {
    inputSinceShown_ = true;
    runner_.desktop().events().mouseDown(how);
}

void PlaySession::buttonUp(sim::ClickOptions how) {
    inputSinceShown_ = true;
    runner_.desktop().events().mouseUp(how);
}

void PlaySession::scrolled(Point delta) {
    inputSinceShown_ = true;
    runner_.desktop().events().scroll(delta);
}

void PlaySession::keyPressed(const std::string& name, bool option, bool command, bool control,
                             bool shift) {
    if (!sim::SimEvents::isKeyName(name))
        return;
    inputSinceShown_ = true;
    runner_.desktop().events().key(name, option, command, control, shift);
}

// --- Controls ---------------------------------------------------------------------------

std::string PlaySession::command(const std::string& lines) {
    std::string::size_type start = 0;
    while (start < lines.size()) {
        const auto end = lines.find('\n', start);
        transcript_ << lines.substr(start, end - start) << "\n";
        start = end == std::string::npos ? lines.size() : end + 1;
    }
    transcript_.flush();
    const auto result = runner_.run(scenario::parseScript(lines, "play"));
    return result.status == 0 ? std::string() : result.message;
}

std::string PlaySession::perform(Control control) {
    switch (control) {
    case Control::attachBuiltin:
        return attach(Preset::builtin14);
    case Control::attachExternal:
        return attach(Preset::external27);
    case Control::attachPortrait:
        return attach(Preset::portrait);
    case Control::unplug:
        return unplugUnderPointer();
    case Control::replug: {
        if (unplugged_.empty())
            return "No display to plug back in";
        const auto line = unplugged_.back();
        unplugged_.pop_back();
        const auto error = command(line);
        return error.empty() ? "Plugged the display back in" : error;
    }
    case Control::newWindow:
        return newWindow();
    case Control::toggleAccessibility:
        return togglePermission(Permission::accessibility, "accessibility");
    case Control::toggleInputMonitoring:
        return togglePermission(Permission::inputMonitoring, "input-monitoring");
    case Control::toggleScreenRecording:
        return togglePermission(Permission::screenRecording, "screen-recording");
    case Control::save:
        return saveNumbered();
    case Control::savePlay: {
        const auto error = command("shot play.png\ndump play.json\n");
        return error.empty() ? "Wrote play.png and play.json" : error;
    }
    case Control::relaunch: {
        // As a Mac launches an application again: whatever the settings now grant, Screen
        // Recording included, is what the new process holds. After Quit there is nothing
        // to quit first.
        const bool running = runner_.gridmere() != nullptr;
        const auto error = command(running ? "relaunch" : "start");
        if (!error.empty())
            return error;
        return running ? "Relaunched Gridmere" : "Started Gridmere again";
    }
    case Control::help:
    case Control::quit:
        break;
    }
    return {};
}

std::string PlaySession::attach(Preset preset) {
    const auto p = presetDisplay(preset);
    std::string name = p.name;
    for (int n = 2; runner_.world().displayNamed(name); ++n)
        name = std::string(p.name) + " " + std::to_string(n);
    // To the right of everything, top edges level with the primary display's.
    const auto whole = area();
    const double x = whole ? whole->maxX() : 0;
    std::string line = "display " + scenario::scenarioWord(name) +
                       " at=" + scenario::scenarioPair(x, 0) +
                       " size=" + scenario::scenarioPair(p.size.width, p.size.height) +
                       " pixels=" + scenario::scenarioPair(p.pixels.width, p.pixels.height) +
                       " menubar=" + scenario::scenarioNumber(p.menuBar) +
                       " vendor=" + std::to_string(p.vendor) + " model=" + std::to_string(p.model) +
                       " serial=" + std::to_string(presetSerial_++) + (p.builtin ? " builtin" : "");
    const auto error = command(line);
    return error.empty() ? "Attached " + name + " (" + p.what + ")" : error;
}

std::string PlaySession::unplugUnderPointer() {
    const auto& world = runner_.world();
    const auto& displays = world.displays();
    if (displays.size() < 2)
        return "The last display stays plugged in";
    const SimDisplay* chosen = &displays.back();
    for (const auto& d : displays)
        if (d.bounds.contains(world.pointer()))
            chosen = &d;
    const std::string name = chosen->name;
    const std::string line = scenario::displayLine(*chosen);
    const auto error = command("unplug " + scenario::scenarioWord(name));
    if (!error.empty())
        return error;
    unplugged_.push_back(line);
    return "Unplugged " + name + " (F6 plugs it back in)";
}

std::string PlaySession::newWindow() {
    const auto& world = runner_.world();
    std::string appName;
    for (const auto& w : world.windows())
        if (w.pid != world.ownPid() && world.isOnScreen(w))
            if (const auto* app = world.findApp(w.pid)) {
                appName = app->name;
                break;
            }
    if (appName.empty()) {
        for (const auto& app : world.apps())
            if (app.pid != world.ownPid()) {
                appName = app.name;
                break;
            }
    }
    std::string lines;
    if (appName.empty()) {
        appName = "TextEdit";
        lines = "app TextEdit\n";
    }
    // Cascaded on the display under the pointer, as applications place new windows.
    const SimDisplay* display = world.primaryDisplay();
    for (const auto& d : world.displays())
        if (d.bounds.contains(world.pointer()) && !world.mirrorTarget(d))
            display = &d;
    if (!display)
        return "No display to open a window on";
    const Rect visible = world.visibleFrameAX(*display);
    const double step = 24 * (newWindows_ % 8);
    const Rect frame{visible.minX() + 60 + step, visible.minY() + 40 + step,
                     std::max(200.0, std::min(640.0, visible.absWidth() - 120)),
                     std::max(120.0, std::min(440.0, visible.absHeight() - 120))};
    const std::string title = "Untitled " + std::to_string(++newWindows_);
    lines += "window " + scenario::scenarioWord(appName) + " " + scenario::scenarioWord(title) +
             " frame=" + scenario::scenarioPair(frame.x, frame.y) + "," +
             scenario::scenarioPair(frame.width, frame.height) + "\n";
    const auto error = command(lines);
    return error.empty() ? "Opened \"" + title + "\" in " + appName : error;
}

std::string PlaySession::togglePermission(Permission permission, const char* name) {
    // What the settings say, not what the running process holds: Screen Recording granted
    // reaches Gridmere only when it is launched again.
    auto& world = runner_.world();
    const bool granted = world.grantedInSettings(permission);
    const auto error = command(std::string(granted ? "revoke " : "grant ") + name);
    if (!error.empty())
        return error;
    if (!granted && !world.granted(permission))
        return std::string("Granted ") + name + " (from Gridmere's next launch)";
    return std::string(granted ? "Revoked " : "Granted ") + name;
}

std::string PlaySession::saveNumbered() {
    char stem[32];
    std::snprintf(stem, sizeof stem, "play-%03d", ++saves_);
    const auto error = command(std::string("shot ") + stem + ".png\ndump " + stem + ".json\n");
    return error.empty() ? std::string("Wrote ") + stem + ".png and " + stem + ".json" : error;
}

// --- Picture ----------------------------------------------------------------------------

std::optional<Rect> PlaySession::area() {
    return render::desktopArea(runner_.world());
}

std::size_t PlaySession::fingerprint() {
    const auto& world = runner_.world();
    std::size_t h = 0;
    for (const auto& d : world.displays()) {
        hashCombine(h, std::hash<std::string>{}(d.name));
        mix(h, d.bounds);
        mix(h, d.menuBarHeight);
        mix(h, d.dockSize);
        hashCombine(h, static_cast<std::size_t>(d.dock));
        hashCombine(h, std::hash<std::string>{}(d.mirrors.value_or("")));
    }
    for (const auto& w : world.windows()) {
        hashCombine(h, w.number);
        hashCombine(h, std::hash<std::string>{}(w.title));
        mix(h, w.frame);
        hashCombine(h, (w.minimized ? 1u : 0u) | (w.fullscreen ? 2u : 0u) |
                           (w.otherSpace ? 4u : 0u) | (world.isOnScreen(w) ? 8u : 0u));
        hashCombine(h, static_cast<std::size_t>(w.button));
    }
    for (const auto& a : world.apps())
        hashCombine(h, static_cast<std::size_t>(a.pid) * 2 + (a.hidden ? 1 : 0));
    // Gridmere's panels as they look now: a fade or a scale in progress is a change.
    for (const auto& look : runner_.desktop().panels().visiblePanels()) {
        hashCombine(h, look.window);
        mix(h, look.frameAX);
        mix(h, look.alpha);
        mix(h, look.scale);
    }
    return h;
}

bool PlaySession::takeChanged() {
    const auto now = fingerprint();
    const bool changed = inputSinceShown_ || now != shown_;
    shown_ = now;
    inputSinceShown_ = false;
    if (changed)
        lastChange_ = runner_.desktop().runLoop().now();
    return changed;
}

bool PlaySession::settling() {
    return !runner_.desktop().panels().visiblePanels().empty() &&
           runner_.desktop().runLoop().now() - lastChange_ < settleSeconds;
}

std::string PlaySession::draw(cairo_t* cr, double scale) {
    const auto whole = area();
    if (!whole)
        return "no display to draw";
    return render::drawDesktop(cr, runner_.world(), runner_.pictureOptions(), whole->origin(),
                               scale);
}

} // namespace gridmere::play
