#include "play/PlaySession.hpp"

#include "platform/Hash.hpp"
#include "render/Paint.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <ostream>
#include <unordered_map>
#include <utility>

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

// How far around a window, a panel or a menu its shadow may reach, in points: the key
// window's is the widest (30 points of blur, 12 below).
constexpr double shadowReach = 48;
// The close, minimize and green buttons with room around them.
constexpr double buttonGroupWidth = 72;
// How long the pointer stays put before its place is written to the record: longer than a
// move of a glide takes, shorter than any dwell Gridmere waits for.
constexpr double restSeconds = 0.1;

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
    // The lines as they were written, near enough to read back as the same commands.
    std::string text;
    for (const auto& line : script.lines) {
        for (std::size_t i = 0; i < line.words.size(); ++i) {
            const auto& word = line.words[i];
            text += (i ? " " : "") + (word.quoted ? "\"" + word.raw + "\"" : word.text);
        }
        text += "\n";
    }
    return started(text, script);
}

scenario::RunResult PlaySession::setUpFile(const std::filesystem::path& file) {
    auto read = scenario::readScriptFile(file);
    if (!read.text)
        return {2, file.string() + ":" + std::to_string(read.line) + ": " + read.error};
    return started(*read.text, scenario::parseScript(*read.text, file.string()));
}

scenario::RunResult PlaySession::started(const std::string& text, const scenario::Script& script) {
    record_.open(runner_.outDir() / "play.scenario", std::ios::trunc);
    record_ << "# What was done in `gridmere play`, as it happened: `gridmere run play.scenario`\n"
               "# plays it back. The desktop it started from:\n"
            << text << (text.empty() || text.back() == '\n' ? "" : "\n")
            << "# From here on, what the person did.\n";
    record_.flush();
    auto result = runner_.run(script);
    if (result.status == 0 && !runner_.gridmere()) {
        result = runner_.run(scenario::parseScript("start\n", "play"));
        record_ << "start\n";
    }
    recordedAt_ = runner_.desktop().runLoop().now();
    record_.flush();
    return result;
}

void PlaySession::record(const std::string& line, std::optional<double> at) {
    const double when = at.value_or(runner_.desktop().runLoop().now());
    // To the microsecond, which the clock of a replay keeps as well.
    const double waited = std::round((when - recordedAt_) * 1e6) / 1e6;
    std::string lines;
    if (waited > 0) {
        lines = "wait " + scenario::scenarioNumber(waited) + "\n";
        recordedAt_ += waited;
    }
    lines += line + "\n";
    transcript_ << lines;
    transcript_.flush();
    record_ << lines;
    record_.flush();
}

void PlaySession::flushMove() {
    if (!pendingMove_)
        return;
    const auto [at, when] = *pendingMove_;
    pendingMove_.reset();
    record("pointer " + scenario::scenarioPair(at.x, at.y), when);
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

void PlaySession::pointerMoved(Point p, bool /*leftHeld*/) {
    // A drag needs nothing of its own: what it moves shows in the scene.
    const Point from = runner_.world().pointer();
    const double now = runner_.desktop().runLoop().now();
    // Moves are coalesced: one is written where the pointer rested long enough for
    // anything to notice (a dwell, a hover), the others only as the way to the next one.
    if (pendingMove_ && now - pendingMove_->second >= restSeconds)
        flushMove();
    // A click reports where it happened, mostly where the pointer already is.
    if (pendingMove_ ? pendingMove_->first != p : p != from)
        pendingMove_ = {p, now};
    runner_.desktop().events().movePointer(p);
    damagePointer(from, p);
}

void PlaySession::damagePointer(Point from, Point to) {
    const auto& world = runner_.world();
    const auto& panels = runner_.desktop().panels();
    for (const Point at : {from, to}) {
        const auto hit = world.hitTest(at);
        const auto* w = hit ? world.findWindow(hit->window) : nullptr;
        if (!w)
            continue;
        // Gridmere's views keep what the pointer is over (a hovered zone, a tile) to
        // themselves, so a move over them may change the picture without changing the
        // world. A window's title-bar buttons answer the pointer over their group.
        if (const auto look = panels.look(w->number))
            inputDamage_.push_back(look->frameAX.insetBy(-shadowReach, -shadowReach));
        else if (hit->part == sim::WindowPart::titleBar || hit->part == sim::WindowPart::button)
            inputDamage_.push_back(
                {w->frame.minX(), w->frame.minY(), buttonGroupWidth, sim::titlebar::height});
    }
}

void PlaySession::damagePanels() {
    for (const auto& look : runner_.desktop().panels().visiblePanels())
        inputDamage_.push_back(look.frameAX.insetBy(-shadowReach, -shadowReach));
}

namespace {

std::string pressWords(sim::ClickOptions how) {
    return std::string(how.option ? " option" : "") + (how.right ? " right" : "");
}

} // namespace

void PlaySession::buttonDown(sim::ClickOptions how) {
    flushMove();
    record("mouse-down" + pressWords(how));
    runner_.desktop().events().mouseDown(how);
    damagePanels();
}

void PlaySession::buttonUp(sim::ClickOptions how) {
    flushMove();
    record("mouse-up" + pressWords(how));
    runner_.desktop().events().mouseUp(how);
    damagePanels();
}

void PlaySession::scrolled(Point delta) {
    flushMove();
    record("scroll " + scenario::scenarioPair(delta.x, delta.y));
    runner_.desktop().events().scroll(delta);
    damagePanels();
}

void PlaySession::keyPressed(const std::string& name, bool option, bool command, bool control,
                             bool shift) {
    if (!sim::SimEvents::isKeyName(name))
        return;
    flushMove();
    record("key " + scenario::scenarioWord(name) + (option ? " option" : "") +
           (command ? " command" : "") + (control ? " control" : "") + (shift ? " shift" : ""));
    runner_.desktop().events().key(name, option, command, control, shift);
    damagePanels();
}

// --- Controls ---------------------------------------------------------------------------

std::string PlaySession::command(const std::string& lines) {
    flushMove();
    std::string::size_type start = 0;
    while (start < lines.size()) {
        const auto end = lines.find('\n', start);
        record(lines.substr(start, end - start));
        start = end == std::string::npos ? lines.size() : end + 1;
    }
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
    case Control::savePlay:
        return saveShot("play");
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
    return saveShot(stem);
}

// --- Shots ------------------------------------------------------------------------------

void PlaySession::setShotScale(double scale) {
    if (std::isfinite(scale) && scale > 0 && scale <= 8)
        shotScale_ = scale;
}

std::string PlaySession::saveShot(const std::string& stem) {
    const auto whole = area();
    if (!whole)
        return "no display to draw";
    // Drawn now, so that the picture is of this moment; the PNG's compression, the slow
    // part, is left to a background thread.
    const double w = std::ceil(whole->absWidth() * shotScale_ - 1e-6);
    const double h = std::ceil(whole->absHeight() * shotScale_ - 1e-6);
    if (!(w >= 1 && h >= 1 && w <= 32767 && h <= 32767))
        return "cannot draw a shot of " + std::to_string(w) + "x" + std::to_string(h) + " pixels";
    render::SurfacePtr surface(
        cairo_image_surface_create(CAIRO_FORMAT_RGB24, static_cast<int>(w), static_cast<int>(h)));
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS)
        return "cannot make the shot's image";
    {
        render::ContextPtr cr(cairo_create(surface.get()));
        if (const auto error = draw(cr.get(), shotScale_); !error.empty())
            return error;
    }
    cairo_surface_flush(surface.get());
    // The shot is written here, not by the command: a replay's own `shot` draws it again.
    flushMove();
    record("shot " + stem + ".png");
    const auto error = command("dump " + stem + ".json\n");
    if (!error.empty())
        return error;

    // Finished encoders are let go; their notes have been posted.
    std::erase_if(encoders_, [](const std::future<void>& f) {
        return f.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
    });
    const auto path = runner_.outputPath(stem + ".png");
    const std::string name = stem + ".png";
    auto& loop = runner_.desktop().runLoop();
    encoders_.push_back(std::async(std::launch::async, [this, &loop, name, path,
                                                        pixels = std::move(surface)] {
        const cairo_status_t written = cairo_surface_write_to_png(pixels.get(), path.c_str());
        std::string note = written == CAIRO_STATUS_SUCCESS
                               ? "Wrote " + name
                               : "Cannot write " + name + ": " + cairo_status_to_string(written);
        loop.post([this, note = std::move(note)] { notes_.push_back(note); });
    }));
    return "Wrote " + stem + ".json; writing " + name + "…";
}

std::vector<std::string> PlaySession::takeNotes() {
    return std::exchange(notes_, {});
}

void PlaySession::finishShots() {
    for (auto& encoder : encoders_)
        encoder.wait();
    encoders_.clear();
    runner_.desktop().runLoop().runUntilIdle();
}

// --- Picture ----------------------------------------------------------------------------

std::optional<Rect> PlaySession::area() {
    return render::desktopArea(runner_.world());
}

PlaySession::Scene PlaySession::scene() {
    const auto& world = runner_.world();
    const auto& panels = runner_.desktop().panels();
    Scene scene;
    std::size_t& whole = scene.whole;
    bool mirrored = false;
    for (const auto& d : world.displays()) {
        hashCombine(whole, std::hash<std::string>{}(d.name));
        mix(whole, d.bounds);
        mix(whole, d.menuBarHeight);
        mix(whole, d.dockSize);
        hashCombine(whole, static_cast<std::size_t>(d.dock));
        hashCombine(whole, std::hash<std::string>{}(d.mirrors.value_or("")));
        mirrored = mirrored || world.mirrorTarget(d);
    }
    // The Dock shows the applications, the menu bar the frontmost one's name and the
    // status items.
    for (const auto& a : world.apps()) {
        hashCombine(whole, static_cast<std::size_t>(a.pid) * 2 + (a.hidden ? 1 : 0));
        hashCombine(whole, std::hash<std::string>{}(a.name));
    }
    for (const auto& item : world.statusItems()) {
        hashCombine(whole, std::hash<std::string>{}(item.title));
        hashCombine(whole, std::hash<std::string>{}(item.symbolName));
    }
    const sim::SimWindow* front = nullptr;
    for (const auto& w : world.windows())
        if (w.pid != world.ownPid() && world.isOnScreen(w)) {
            front = &w;
            break;
        }
    if (front) {
        hashCombine(whole, static_cast<std::size_t>(front->pid));
        if (const auto* d = world.displayForFrame(front->frame))
            hashCombine(whole, std::hash<std::string>{}(d->name));
    }

    enum Kind : std::uint64_t { window = 1, panel = 2, menu = 3 };
    const auto keyOf = [](Kind kind, std::uint64_t id) { return kind << 56 | id; };
    std::uint32_t above = 0; // the window in front of this one: raising one shows as a change
    for (const auto& w : world.windows()) {
        if (!world.isOnScreen(w))
            continue;
        if (const auto look = panels.look(w.number)) {
            // A fade or a scale in progress is a change.
            std::size_t h = 0;
            mix(h, look->frameAX);
            mix(h, look->contentFrame);
            mix(h, look->alpha);
            mix(h, look->scale);
            mix(h, look->offset.x);
            mix(h, look->offset.y);
            hashCombine(h, std::hash<const void*>{}(look->content));
            scene.parts.push_back(
                {keyOf(panel, w.number), look->frameAX.insetBy(-shadowReach, -shadowReach), h});
        } else {
            std::size_t h = std::hash<std::string>{}(w.title);
            mix(h, w.frame);
            hashCombine(h, (w.minimized ? 1u : 0u) | (w.fullscreen ? 2u : 0u) |
                               (&w == front ? 4u : 0u));
            hashCombine(h, static_cast<std::size_t>(w.button));
            hashCombine(h, static_cast<std::size_t>(w.layer));
            hashCombine(h, above);
            scene.parts.push_back(
                {keyOf(window, w.number), w.frame.insetBy(-shadowReach, -shadowReach), h});
        }
        above = w.number;
    }
    if (const auto& open = world.openMenu()) {
        std::size_t h = std::hash<std::string>{}(open->display);
        mix(h, open->frame);
        for (const auto& row : open->rows) {
            hashCombine(h, std::hash<std::string>{}(row.title));
            hashCombine(h, static_cast<std::size_t>(row.kind) * 2 + (row.checked ? 1 : 0));
        }
        hashCombine(h, open->highlighted.value_or(open->rows.size()));
        scene.parts.push_back({keyOf(menu, 0), open->frame.insetBy(-shadowReach, -shadowReach), h});
    }
    // A mirroring display shows its target's picture scaled: any change is drawn whole.
    if (mirrored)
        for (const auto& part : scene.parts)
            hashCombine(whole, part.look ^ std::hash<std::uint64_t>{}(part.key));
    return scene;
}

Damage PlaySession::takeDamage() {
    Scene current = scene();
    Damage damage;
    if (!shown_ || shown_->whole != current.whole) {
        damage.whole = true;
    } else {
        // A part that came, went, moved or changed its look: where it was and where it is.
        std::unordered_map<std::uint64_t, const Part*> before;
        for (const auto& part : shown_->parts)
            before.emplace(part.key, &part);
        for (const auto& part : current.parts) {
            const auto it = before.find(part.key);
            if (it == before.end()) {
                damage.rects.push_back(part.place);
                continue;
            }
            if (!(*it->second == part)) {
                damage.rects.push_back(it->second->place);
                damage.rects.push_back(part.place);
            }
            before.erase(it);
        }
        for (const auto& [key, part] : before)
            damage.rects.push_back(part->place);
        damage.rects.insert(damage.rects.end(), inputDamage_.begin(), inputDamage_.end());
    }
    inputDamage_.clear();
    const double now = runner_.desktop().runLoop().now();
    // Frames go on until one is drawn at least settleSeconds after the last change, by the
    // run loop's clock: when that clock leaps (an application slow to answer), the frame
    // after the leap still shows how the animations ended.
    const bool wasSettling = settling();
    if (!damage.empty())
        lastChange_ = now;
    if ((wasSettling || !damage.empty()) && !damage.whole)
        for (const auto& look : runner_.desktop().panels().visiblePanels())
            damage.rects.push_back(look.frameAX.insetBy(-shadowReach, -shadowReach));
    if (!damage.empty())
        drawnAt_ = now;
    shown_ = std::move(current);
    return damage;
}

bool PlaySession::settling() {
    return !runner_.desktop().panels().visiblePanels().empty() &&
           drawnAt_ < lastChange_ + settleSeconds;
}

std::string PlaySession::draw(cairo_t* cr, double scale) {
    const auto whole = area();
    if (!whole)
        return "no display to draw";
    auto options = runner_.pictureOptions();
    options.wallpapers = &wallpapers_;
    return render::drawDesktop(cr, runner_.world(), options, whole->origin(), scale);
}

} // namespace gridmere::play
