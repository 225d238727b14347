// The commands that move the pointer, click and type: what a person does with the mouse
// and keyboard, through the simulated input system.

#include "scenario/Runner.hpp"

#include <cmath>

namespace gridmere::scenario {

namespace {

Runner::Action pointerCommand(Args& args) {
    const Point to = parsePoint(args.positional("point"), "pointer");
    args.finish();
    return [to](Runner& r) { r.desktop().events().movePointer(to); };
}

Runner::Action glideCommand(Args& args) {
    const Point to = parsePoint(args.positional("point"), "glide");
    const auto over = args.requiredOption("over", "SECONDS");
    const double seconds = parseSeconds(over, "over");
    int steps = 10;
    if (auto v = args.option("steps"))
        steps = static_cast<int>(parseInteger(*v, "steps", 1, sim::SimEvents::maxGlideSteps));
    args.finish();
    return [=](Runner& r) { r.desktop().events().glide(to, seconds, steps); };
}

// What a click and its halves take: `[option] [right] [at=X,Y]`.
struct Press {
    sim::ClickOptions how;
    std::optional<Point> at;
};

Press readPress(Args& args) {
    Press press{{.option = args.flag("option"), .right = args.flag("right")}, std::nullopt};
    if (auto v = args.option("at"))
        press.at = parsePoint(*v, "at");
    args.finish();
    return press;
}

Runner::Action clickCommand(Args& args) {
    const auto p = readPress(args);
    return [p](Runner& r) {
        auto& events = r.desktop().events();
        if (p.at)
            events.movePointer(*p.at);
        events.click(p.how);
    };
}

// `mouse-down` and `mouse-up`: the two halves of a click, with other commands between them
// (a drag, or a wait while the button is held).
Runner::Action mouseCommand(Args& args, bool down) {
    const auto p = readPress(args);
    return [p, down](Runner& r) {
        auto& events = r.desktop().events();
        if (p.at)
            events.movePointer(*p.at);
        if (down)
            events.mouseDown(p.how);
        else
            events.mouseUp(p.how);
    };
}

// `scroll DX,DY [at=X,Y]`: the wheel (or a swipe) moves the content under the pointer by
// DX,DY points; positive DY moves it down, towards its top.
Runner::Action scrollCommand(Args& args) {
    const Point delta = parsePoint(args.positional("distance DX,DY"), "scroll");
    std::optional<Point> at;
    if (auto v = args.option("at"))
        at = parsePoint(*v, "at");
    args.finish();
    return [delta, at](Runner& r) {
        auto& events = r.desktop().events();
        if (at)
            events.movePointer(*at);
        events.scroll(delta);
    };
}

// `disable-taps timeout|user-input`: the system takes every event tap out, as it does after
// a callback that kept an event too long or a main thread that stopped taking them.
Runner::Action disableTapsCommand(Args& args) {
    const auto reason = args.positional("reason");
    args.finish();
    if (reason != "timeout" && reason != "user-input")
        throw ScriptError("disable-taps: the reason is timeout or user-input, not " +
                          shownWord(reason));
    const auto why = reason == "timeout" ? sim::SimEvents::TapDisabledReason::timeout
                                         : sim::SimEvents::TapDisabledReason::userInput;
    return [why](Runner& r) { r.desktop().events().disableTaps(why); };
}

// `block-main SECONDS`: Gridmere's main thread is busy that long from now; the input that
// follows arrives while it is blocked (see sim::SimEvents::blockMainThread).
Runner::Action blockMainCommand(Args& args) {
    const double seconds = parseSeconds(args.positional("seconds"), "block-main");
    args.finish();
    if (seconds > sim::SimEvents::maxMainThreadBlock)
        throw ScriptError("block-main: at most 3600 seconds");
    return [seconds](Runner& r) { r.desktop().events().blockMainThread(seconds); };
}

// `key NAME [option] [command] [control] [shift]`: a key pressed with those modifiers.
Runner::Action keyCommand(Args& args) {
    const auto name = args.positional("key name");
    if (!sim::SimEvents::isKeyName(name))
        throw ScriptError("key: unknown key \"" + name +
                          "\" (escape, return, tab, space, left, right, up, down, f1 to f12, "
                          "or one character)");
    const bool option = args.flag("option");
    const bool command = args.flag("command");
    const bool control = args.flag("control");
    const bool shift = args.flag("shift");
    args.finish();
    return [=](Runner& r) { r.desktop().events().key(name, option, command, control, shift); };
}

} // namespace

void addInputCommands(Runner& runner) {
    runner.addCommand("pointer", pointerCommand);
    runner.addCommand("glide", glideCommand);
    runner.addCommand("click", clickCommand);
    runner.addCommand("key", keyCommand);
    runner.addCommand("scroll", scrollCommand);
    runner.addCommand("disable-taps", disableTapsCommand);
    runner.addCommand("block-main", blockMainCommand);
    runner.addCommand("mouse-down", [](Args& args) { return mouseCommand(args, true); });
    runner.addCommand("mouse-up", [](Args& args) { return mouseCommand(args, false); });
}

} // namespace gridmere::scenario
