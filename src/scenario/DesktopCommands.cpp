// The commands that set up and change the simulated desktop, and `start` and `wait`.

#include "app/KeyboardShortcuts.hpp"
#include "scenario/Runner.hpp"

#include <cmath>

namespace gridmere::scenario {

namespace {

// The bounds handed to parseInteger are exactly the unsigned 32-bit range, 0 to 4294967295, so
// every value it returns fits and the cast cannot wrap. It is used for the display's vendor, model
// and serial and for a window's number.
std::uint32_t parseUInt32(const std::string& text, std::string_view what) {
    return static_cast<std::uint32_t>(parseInteger(text, what, 0, 4294967295));
}

// Like parseUInt32, but over the signed 32-bit range, so negative values pass. It is used for a
// pid and for a window layer, where a value such as -1 is legal.
std::int32_t parseInt32(const std::string& text, std::string_view what) {
    return static_cast<std::int32_t>(parseInteger(text, what, -2147483648LL, 2147483647));
}

// A display's size=W,H, in the range the system attaches.
Size displaySize(Args& args) {
    // size= is mandatory. The check rejects a zero or negative side and any side beyond
    // SimDisplay::maxPoints, so size=0,900 throws here before the script runs.
    const Size extent = parseSize(args.requiredOption("size", "W,H"), "size");
    if (!(extent.width > 0 && extent.height > 0) || extent.width > SimDisplay::maxPoints ||
        extent.height > SimDisplay::maxPoints)
        throw ScriptError("size: a display is more than 0 and at most 100000 points a side");
    return extent;
}

// All parsing and validation happens when the script is read, so a bad option fails as a
// ScriptError before anything runs. The returned action only does work that needs the live world.
Runner::Action displayCommand(Args& args) {
    const auto name = args.positional("display name");
    const Point origin = parsePoint(args.requiredOption("at", "X,Y"), "at");
    const Size extent = displaySize(args);
    // makeDisplay supplies the defaults. Each option below overwrites only the field it names,
    // except the flags, which always assign.
    SimDisplay d = World::makeDisplay(name, Rect{origin, extent});
    if (auto uuid = args.option("uuid"))
        d.uuid = *uuid;
    // Read after uuid=, so a line with both ends up with no UUID.
    if (args.flag("no-uuid"))
        d.uuid.reset();
    if (auto v = args.option("vendor"))
        d.vendor = parseUInt32(*v, "vendor");
    if (auto v = args.option("model"))
        d.model = parseUInt32(*v, "model");
    if (auto v = args.option("serial"))
        d.serial = parseUInt32(*v, "serial");
    // Assigned whether or not the flag is present, so an absent builtin sets false over whatever
    // makeDisplay chose.
    d.builtin = args.flag("builtin");
    if (auto v = args.option("pixels")) {
        // The text is split at the first comma and each side is read as an integer from 1 to
        // SimDisplay::maxPixels, then stored as a double. For example, pixels=2880,1800 gives
        // {2880.0, 1800.0}, and pixels=2880 throws.
        const auto comma = v->find(',');
        if (comma == std::string::npos)
            throw ScriptError("pixels: expected a size W,H, got " + shownWord(*v));
        const auto side = [&](std::string_view text) {
            return static_cast<double>(
                parseInteger(text, "pixels", 1, static_cast<std::int64_t>(SimDisplay::maxPixels)));
        };
        d.pixels = {side(std::string_view(*v).substr(0, comma)),
                    side(std::string_view(*v).substr(comma + 1))};
    }
    if (auto v = args.option("menubar")) {
        // The menu bar must leave some of the display. With size=1440,900, menubar=899 passes and
        // menubar=900 throws.
        d.menuBarHeight = parseNumber(*v, "menubar");
        if (d.menuBarHeight < 0 || d.menuBarHeight >= extent.height)
            throw ScriptError("menubar: must be at least 0 and less than the display's height");
    }
    if (auto v = args.option("dock")) {
        // substr with npos returns the whole text, so edge is safe to build before the
        // missing-colon check. dock=left:64 gives DockEdge::left and a size of 64. A size of 0 is
        // accepted.
        const auto colon = v->find(':');
        const std::string edge = v->substr(0, colon);
        if (colon == std::string::npos)
            throw ScriptError("dock: expected bottom:H, left:H or right:H");
        d.dock = edge == "bottom"  ? DockEdge::bottom
                 : edge == "left"  ? DockEdge::left
                 : edge == "right" ? DockEdge::right
                                   : throw ScriptError("dock: unknown edge \"" + edge + "\"");
        d.dockSize = parseNumber(v->substr(colon + 1), "dock size");
        if (d.dockSize < 0)
            throw ScriptError("dock: the size cannot be negative");
    }
    // Only the name is stored here; whether that display exists is checked when the action runs.
    if (auto v = args.option("mirrors"))
        d.mirrors = *v;
    d.hasScreenNumber = !args.flag("no-screen-number");
    if (auto v = args.option("sleep")) {
        d.sleep = *v == "drops"   ? SimDisplay::Sleep::drops
                  : *v == "stays" ? SimDisplay::Sleep::stays
                                  : throw ScriptError("sleep: expected drops or stays");
    }
    const bool staged = args.flag("staged");
    // Rejected at read time, because a mirroring display is attached at once rather than in
    // stages.
    if (staged && d.mirrors)
        throw ScriptError("staged: a display that mirrors another comes up at once");
    args.finish();
    // The action captures its own copy of the parsed display, so it does not depend on args after
    // finish().
    return [d, staged](Runner& r) {
        if (d.mirrors)
            r.display(*d.mirrors); // the display it mirrors must be attached
        if (staged)
            r.world().attachDisplayStaged(d);
        else
            r.world().attachDisplay(d);
    };
}

} // namespace

// The display line that attaches a display as it is now, options in the order and form
// displayCommand reads them (kept beside it so the two change together).
std::string displayLine(const SimDisplay& d) {
    // Every field is written out explicitly, defaults included, so replaying the line rebuilds
    // this display without relying on makeDisplay's defaults.
    std::string line = "display " + scenarioWord(d.name) +
                       " at=" + scenarioPair(d.bounds.x, d.bounds.y) +
                       " size=" + scenarioPair(d.bounds.width, d.bounds.height);
    // Option values cannot be quoted in a scenario; UUIDs and display names given in
    // options have no spaces there either.
    line += d.uuid ? " uuid=" + *d.uuid : std::string(" no-uuid");
    // These are written in decimal by to_string, which parseUInt32 reads back unchanged.
    line += " vendor=" + std::to_string(d.vendor) + " model=" + std::to_string(d.model) +
            " serial=" + std::to_string(d.serial);
    if (d.builtin)
        line += " builtin";
    line += " pixels=" + scenarioPair(d.pixels.width, d.pixels.height);
    line += " menubar=" + scenarioNumber(d.menuBarHeight);
    // A dock with size 0, which displayCommand accepts, is left out of the line entirely, as is
    // DockEdge::none.
    if (d.dock != DockEdge::none && d.dockSize > 0) {
        const char* edge = d.dock == DockEdge::bottom ? "bottom"
                           : d.dock == DockEdge::left ? "left"
                                                      : "right";
        line += std::string(" dock=") + edge + ":" + scenarioNumber(d.dockSize);
    }
    if (d.mirrors)
        line += " mirrors=" + *d.mirrors;
    if (!d.hasScreenNumber)
        line += " no-screen-number";
    // Said only where it was said: left to its kind, the display keeps following its kind.
    if (d.sleep != SimDisplay::Sleep::byKind)
        line += d.sleep == SimDisplay::Sleep::drops ? " sleep=drops" : " sleep=stays";
    // Options come out in the same order displayCommand consumes them: at, size, uuid, vendor,
    // model, serial, builtin, pixels, menubar, dock, mirrors, no-screen-number, sleep.
    return line;
}

namespace {

Runner::Action appCommand(Args& args) {
    SimApp app = World::makeApp(args.positional("application name"));
    if (auto bundle = args.option("bundle"))
        app.bundleId = *bundle;
    // Read after bundle=, so no-bundle wins when both are given.
    if (args.flag("no-bundle"))
        app.bundleId.reset();
    // Overrides the pid that makeApp chose. A window's pid is taken from its application at run
    // time, so windows follow this value.
    if (auto pid = args.option("pid"))
        app.pid = parseInt32(*pid, "pid");
    app.unresponsive = args.flag("unresponsive");
    // Such an application misplaces windows while the flag is on, so a mover that does
    // not switch it off around its writes is caught.
    app.enhancedUI = app.misplacesWhileEnhanced = args.flag("enhanced-ui");
    app.hidden = args.flag("hidden");
    // Without it the application answers as a healthy one does (AnswerTimes::healthy).
    if (auto v = args.option("latency")) {
        // Only the upper bound, SimApp::maxLatency, is checked here; anything else about the text
        // is left to parseSeconds. For example, latency=2 makes every answer take a fixed 2
        // seconds.
        const double seconds = parseSeconds(*v, "latency");
        if (seconds > SimApp::maxLatency)
            throw ScriptError("latency: at most 60 seconds");
        app.latency = AnswerTimes::fixed(seconds);
    }
    app.bounceBack = args.flag("bounce-back");
    args.finish();
    // The application is copied into the action and launched only when the line runs.
    return [app](Runner& r) { r.world().launchApp(app); };
}

// A window's max=, step= or standard= size: more than nothing and no larger than a display.
std::optional<Size> windowSizeOption(Args& args, const char* key) {
    // An absent option returns nullopt, and windowCommand assigns that directly, so a missing
    // max=, step= or standard= clears the field rather than keeping makeWindow's value.
    const auto v = args.option(key);
    if (!v)
        return std::nullopt;
    const Size size = parseSize(*v, key);
    if (!(size.width > 0 && size.height > 0) || size.width > SimDisplay::maxPoints ||
        size.height > SimDisplay::maxPoints)
        throw ScriptError(std::string(key) + ": more than 0 and at most 100000 points a side");
    return size;
}

// Matching is exact and case-sensitive; Standard or DIALOG throws.
WindowSubrole parseSubrole(const std::string& text) {
    if (text == "standard")
        return WindowSubrole::standard;
    if (text == "dialog")
        return WindowSubrole::dialog;
    if (text == "floating")
        return WindowSubrole::floating;
    if (text == "system-dialog")
        return WindowSubrole::systemDialog;
    if (text == "unknown")
        return WindowSubrole::unknown;
    throw ScriptError("subrole: expected standard, dialog, floating, system-dialog or unknown");
}

Runner::Action windowCommand(Args& args) {
    const auto appName = args.positional("application name");
    const auto title = args.positional("window title");
    const auto frame = args.requiredOption("frame", "X,Y,W,H");
    // The pid starts as 0 and is filled in from the named application when the action runs, so the
    // application need only exist by then, not at read time.
    SimWindow w = World::makeWindow(0, title, parseRect(frame, "frame"));
    if (auto v = args.option("number"))
        w.number = parseUInt32(*v, "number");
    if (auto v = args.option("button")) {
        w.button = *v == "zoom"         ? GreenButtonKind::zoom
                   : *v == "fullscreen" ? GreenButtonKind::fullscreen
                   : *v == "none"       ? GreenButtonKind::none
                                  : throw ScriptError("button: expected zoom, fullscreen or none");
    }
    // Unlike max, step and standard, min= gets no range check and keeps makeWindow's value when
    // absent.
    if (auto v = args.option("min"))
        w.minSize = parseSize(*v, "min");
    w.maxSize = windowSizeOption(args, "max");
    w.sizeStep = windowSizeOption(args, "step");
    w.standardSize = windowSizeOption(args, "standard");
    w.fixed = args.flag("fixed");
    w.greenDisabled = args.flag("green-disabled");
    w.passThrough = args.flag("pass-through");
    // The subrole resets the layer to its default. layer= is read afterwards, so an explicit layer
    // always wins over the subrole's default, whatever their order on the line.
    if (auto v = args.option("subrole")) {
        w.subrole = parseSubrole(*v);
        // Floating panels and the system's alerts float above documents.
        w.layer = World::defaultLayer(w.subrole);
    }
    if (auto v = args.option("list-name")) {
        w.listName = *v;
        w.listNameFollowsTitle = false;
    }
    // Read after list-name=, so no-list-name wins if both appear. Either option stops the list
    // name from following the title.
    if (args.flag("no-list-name")) {
        w.listName.reset();
        w.listNameFollowsTitle = false;
    }
    w.minimized = args.flag("minimized");
    w.fullscreen = args.flag("fullscreen");
    if (auto v = args.option("layer"))
        w.layer = parseInt32(*v, "layer");
    w.otherSpace = args.flag("other-space");
    args.finish();
    // The lambda is mutable because it writes pid and fullscreen into its captured copy of the
    // window before opening it.
    return [w, appName](Runner& r) mutable {
        auto* app = r.world().appNamed(appName);
        if (!app)
            throw RunError("no application named \"" + appName + "\"");
        w.pid = app->pid;
        // The window is opened windowed and then switched through setFullScreen. This way it first
        // gets its number, then enters full screen by the same path the fullscreen command uses.
        const bool fullscreen = w.fullscreen;
        w.fullscreen = false;
        const auto number = r.world().openWindow(w);
        if (fullscreen)
            r.world().setFullScreen(number, true);
    };
}

// TEXT as written, with its escapes \n, \0 (a NUL byte), \" and \\ decoded (quoted or not).
std::string fileText(const Word& word) {
    std::string text;
    for (std::size_t i = 0; i < word.raw.size(); ++i) {
        const char c = word.raw[i];
        if (c != '\\') {
            text += c;
            continue;
        }
        // The index is advanced before reading the escape letter, so a text ending in a backslash
        // is caught here instead of reading past the end.
        if (++i >= word.raw.size())
            throw ScriptError("file: the text ends with a lone backslash");
        const char e = word.raw[i];
        if (e == 'n')
            text += '\n';
        else if (e == '0')
            text += '\0'; // a damaged file, as a crash or a bad copy leaves one
        else if (e == '"' || e == '\\')
            text += e;
        else
            throw ScriptError(std::string("file: unknown escape \\") + e +
                              " (use \\n, \\0, \\\" or \\\\)");
    }
    return text;
}

// A command that does one thing to one window, as the user would.
void addWindowAction(Runner& runner, const char* command, void (World::*action)(std::uint32_t)) {
    // Registers a command whose only argument is a window name. The window is resolved by r.window
    // at run time, so a window opened by an earlier line is found, and the member function is then
    // applied to its number.
    runner.addCommand(command, [action](Args& args) -> Runner::Action {
        auto name = args.positional("window");
        args.finish();
        return [name, action](Runner& r) { (r.world().*action)(r.window(name).number); };
    });
}

} // namespace

// Each command parses and validates its arguments when registered lines are read, and returns an
// action that touches the world only when run.
void addDesktopCommands(Runner& runner) {
    runner.addCommand("display", displayCommand);
    runner.addCommand("unplug", [](Args& args) -> Runner::Action {
        auto name = args.positional("display name");
        const bool early = args.flag("early");
        args.finish();
        return [name, early](Runner& r) {
            // Called for its lookup, as with a mirrored display, so the named display must be
            // attached before the world is asked to act; the result is discarded.
            r.display(name);
            r.world().detachDisplay(name, early);
        };
    });
    runner.addCommand("arrange", [](Args& args) -> Runner::Action {
        auto name = args.positional("display name");
        auto at = args.requiredOption("at", "X,Y");
        const Point origin = parsePoint(at, "at");
        args.finish();
        return [name, origin](Runner& r) {
            r.display(name);
            r.world().arrangeDisplay(name, origin);
        };
    });
    runner.addCommand("display-events", [](Args& args) -> Runner::Action {
        using Notices = SystemFaults::DisplayNotices;
        const auto mode = args.positional("callbacks, notification-only or silent");
        // Only the three exact words are accepted; anything else throws while the script is read.
        const Notices notices = mode == "callbacks"           ? Notices::callbacks
                                : mode == "notification-only" ? Notices::notificationOnly
                                : mode == "silent"
                                    ? Notices::silent
                                    : throw ScriptError("display-events: expected callbacks, "
                                                        "notification-only or silent");
        int burst = 1;
        if (auto v = args.option("burst"))
            burst = static_cast<int>(parseInteger(*v, "burst", 1, SystemFaults::maxDisplayBurst));
        const bool putBack = args.flag("put-back");
        args.finish();
        // All three fault settings are assigned every time. A later display-events line without
        // burst= or put-back therefore resets them to 1 and false.
        return [notices, burst, putBack](Runner& r) {
            auto& faults = r.world().faults();
            faults.displayNotices = notices;
            faults.displayBurst = burst;
            faults.putBackOnReconnect = putBack;
        };
    });
    runner.addCommand("sleep", [](Args& args) -> Runner::Action {
        args.finish();
        return [](Runner& r) { r.world().sleep(); };
    });
    runner.addCommand("wake", [](Args& args) -> Runner::Action {
        args.finish();
        return [](Runner& r) { r.world().wake(); };
    });
    runner.addCommand("fresh-install", [](Args& args) -> Runner::Action {
        args.finish();
        return [](Runner& r) {
            // A fresh install is only meaningful before Gridmere starts, so it is refused at run
            // time once r.gridmere() is set.
            if (r.gridmere())
                throw RunError("fresh-install: Gridmere is running; install it before `start`");
            r.world().freshInstall();
        };
    });
    runner.addCommand("app", appCommand);
    runner.addCommand("window", windowCommand);
    runner.addCommand("quit", [](Args& args) -> Runner::Action {
        auto name = args.positional("application name");
        args.finish();
        return [name](Runner& r) {
            // The name is resolved when the line runs, and the application is quit by its pid.
            auto* app = r.world().appNamed(name);
            if (!app)
                throw RunError("no application named \"" + name + "\"");
            r.world().quitApp(app->pid);
        };
    });
    addWindowAction(runner, "close", &World::closeWindow);
    runner.addCommand("move", [](Args& args) -> Runner::Action {
        auto name = args.positional("window");
        auto frame = args.requiredOption("frame", "X,Y,W,H");
        // The frame is parsed once at read time; the window is looked up by name when the line
        // runs.
        const Rect target = parseRect(frame, "frame");
        args.finish();
        return [name, target](Runner& r) { r.world().moveWindow(r.window(name).number, target); };
    });
    runner.addCommand("rename", [](Args& args) -> Runner::Action {
        auto name = args.positional("window");
        auto title = args.positional("new title");
        args.finish();
        return [name, title](Runner& r) { r.world().renameWindow(r.window(name).number, title); };
    });
    addWindowAction(runner, "raise", &World::raiseWindow);
    // What the full-screen shortcut does to the window (the application's own full screen,
    // whatever its green button is); `off` leaves it.
    runner.addCommand("fullscreen", [](Args& args) -> Runner::Action {
        auto name = args.positional("window");
        const bool off = args.flag("off");
        args.finish();
        // Without off the window enters full screen; with off it leaves.
        return [name, off](Runner& r) { r.world().setFullScreen(r.window(name).number, !off); };
    });
    addWindowAction(runner, "focus", &World::focusWindow);
    runner.addCommand("resolution", [](Args& args) -> Runner::Action {
        auto name = args.positional("display name");
        // Shares displaySize with the display command, so a new resolution obeys the same size
        // limits as an attached display.
        const Size extent = displaySize(args);
        args.finish();
        return [name, extent](Runner& r) {
            r.display(name);
            r.world().setDisplayMode(name, extent);
        };
    });
    runner.addCommand("grant", [](Args& args) -> Runner::Action {
        // The permission word is parsed while reading, so an unknown permission fails before the
        // run.
        const auto p = parsePermission(args.positional("permission"));
        args.finish();
        return [p](Runner& r) { r.world().grant(p); };
    });
    runner.addCommand("revoke", [](Args& args) -> Runner::Action {
        const auto p = parsePermission(args.positional("permission"));
        args.finish();
        return [p](Runner& r) { r.world().revoke(p); };
    });
    // `hotkey-taken SHORTCUT`: another application registers the combination (written as
    // Gridmere's settings write it, "control+option+z") for itself; the system refuses it
    // to Gridmere from then on.
    runner.addCommand("hotkey-taken", [](Args& args) -> Runner::Action {
        const auto text = args.positional("shortcut");
        args.finish();
        // Parsed at read time with the settings' own syntax. When no key results, parsed.error
        // gives the reason in the message.
        const auto parsed = parseShortcut(text);
        if (!parsed.key)
            throw ScriptError("hotkey-taken: " + shownWord(text) + " is no shortcut (" +
                              parsed.error + ")");
        return
            [key = *parsed.key](Runner& r) { r.desktop().hotKeys().takeByAnotherApplication(key); };
    });
    runner.addCommand("pref", [](Args& args) -> Runner::Action {
        const auto key = args.positional("preference key");
        const auto raw = args.rawPositional("value");
        args.finish();
        PlistValue value;
        // The value's type comes from its form. A quoted value is always a string, so "true" and
        // "3" stay text; unquoted true or false becomes a boolean; anything else must be a number.
        // For example, pref k 3 stores the number 3.
        if (raw.quoted)
            value = raw.text;
        else if (raw.text == "true" || raw.text == "false")
            value = raw.text == "true";
        else
            value = parseNumber(raw.text, "pref value (true, false, a number or a quoted string)");
        return [key, value](Runner& r) { r.desktop().preferences().set(key, value); };
    });
    runner.addCommand("file", [](Args& args) -> Runner::Action {
        // plainFileName checks the name at read time, and fileText decodes the escapes in the
        // text.
        const auto name = plainFileName(args.positional("file name"), "file");
        const auto text = fileText(args.rawPositional("file text"));
        args.finish();
        return [name, text](Runner& r) {
            // Written behind the product's back, as a user or an earlier version would.
            const auto folder = r.desktop().fileSystem().applicationSupportDirectory() / "Gridmere";
            // The error from create_directories is ignored on purpose. If the folder is missing,
            // writeTextFile fails and its message is reported instead.
            std::error_code ec;
            std::filesystem::create_directories(folder, ec);
            if (auto error = writeTextFile(folder / name, text))
                throw RunError("file: cannot write " + name + ": " + *error);
        };
    });
    runner.addCommand("wait", [](Args& args) -> Runner::Action {
        // The duration is parsed at read time. While the world is asleep the run loop is not
        // advanced, so no timer fires during that wait.
        const double seconds = parseSeconds(args.positional("seconds"), "wait");
        args.finish();
        return [seconds](Runner& r) {
            // A sleeping Mac runs nothing, and the uptime Gridmere's timers follow stands
            // still: the wait passes without anything happening.
            if (!r.world().asleep())
                r.desktop().runLoop().runFor(seconds);
        };
    });
}

} // namespace gridmere::scenario
