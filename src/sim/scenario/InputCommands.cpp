// The commands that move the pointer, click and type: what a person does with the mouse
// and keyboard, through the simulated input system.

#include "sim/scenario/Runner.hpp"

#include <cmath>

namespace gridmere::sim {

namespace {

// The pointer moves to the point in a single jump.
Runner::Action pointerCommand(Args& args) {
    const Point to = parsePoint(args.positional("point"), "pointer");
    args.finish();
    return [to](Runner& r) { r.desktop().events().movePointer(to); };
}

// The over option is required and zero is allowed. Steps defaults to 10 and must be a whole number
// from 1 to 100000: steps=4 passes, while 0 or 2.5 is a script error.
Runner::Action glideCommand(Args& args) {
    const Point to = parsePoint(args.positional("point"), "glide");
    const auto over = args.requiredOption("over", "SECONDS");
    const double seconds = parseNumber(over, "over");
    if (seconds < 0)
        throw ScriptError("over: time cannot go backwards");
    int steps = 10;
    if (auto v = args.option("steps")) {
        const double n = parseNumber(*v, "steps");
        if (n < 1 || n > 100000 || std::floor(n) != n)
            throw ScriptError("steps: expected a whole number from 1 to 100000");
        steps = static_cast<int>(n);
    }
    args.finish();
    return [=](Runner& r) { r.desktop().events().glide(to, seconds, steps); };
}

// When at is not given, it is passed on empty and the simulated events decide where the click
// lands.
Runner::Action clickCommand(Args& args) {
    const bool option = args.flag("option");
    const bool right = args.flag("right");
    std::optional<Point> at;
    if (auto v = args.option("at"))
        at = parsePoint(*v, "at");
    args.finish();
    return [=](Runner& r) { r.desktop().events().click(option, right, at); };
}

// The key name is checked while the script is read, so an unknown key fails with status 2 before
// anything runs.
Runner::Action keyCommand(Args& args) {
    const auto name = args.positional("key name");
    if (!SimEvents::isKeyName(name))
        throw ScriptError("key: unknown key \"" + name +
                          "\" (escape, return, tab, or one character)");
    const bool option = args.flag("option");
    const bool command = args.flag("command");
    args.finish();
    return [=](Runner& r) { r.desktop().events().key(name, option, command); };
}

} // namespace

void addInputCommands(Runner& runner) {
    runner.addCommand("pointer", pointerCommand);
    runner.addCommand("glide", glideCommand);
    runner.addCommand("click", clickCommand);
    runner.addCommand("key", keyCommand);
}

} // namespace gridmere::sim
