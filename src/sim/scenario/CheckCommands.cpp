// The commands that check what happened and record it: expect, dump, shot.

#include "sim/scenario/Dump.hpp"
#include "sim/scenario/Runner.hpp"

#include <cmath>
#include <fstream>
#include <iostream>
#include <sstream>

namespace gridmere::sim {

namespace {

// Prints in the X,Y,W,H order that frame= asks for, so a failure message can be compared directly
// with the script.
std::string show(const Rect& r) {
    std::ostringstream s;
    s << r.x << "," << r.y << "," << r.width << "," << r.height;
    return s.str();
}

// Runs while the script is read. A missing frame or a negative within becomes a script error
// before any line runs, and the returned action does the comparison later.
Runner::Action expectWindow(Args& args) {
    const auto name = args.positional("window");
    const auto frame = args.option("frame");
    if (!frame)
        throw ScriptError("expect window: frame=X,Y,W,H is required");
    const Rect expected = parseRect(*frame, "frame");
    double within = 0;
    if (auto v = args.option("within")) {
        within = parseNumber(*v, "within");
        if (within < 0)
            throw ScriptError("within: cannot be negative");
    }
    args.finish();
    // The window is resolved only when the action runs, so a window made by an earlier line is
    // found.
    return [=](Runner& r) {
        const Rect actual = r.window(name).frame;
        // Each of the four values is checked on its own against an inclusive tolerance. With
        // expected 100,0,500,400 and within=2, an actual frame of 101.5,0,498,400 passes. The
        // default within of 0 means exact equality.
        const bool close = std::abs(actual.x - expected.x) <= within &&
                           std::abs(actual.y - expected.y) <= within &&
                           std::abs(actual.width - expected.width) <= within &&
                           std::abs(actual.height - expected.height) <= within;
        if (!close)
            throw ExpectationFailed("window \"" + name + "\" has frame " + show(actual) +
                                    ", expected " + show(expected) +
                                    (within > 0 ? " within " + std::to_string(within) : ""));
    };
}

Runner::Action expectLog(Args& args) {
    const auto text = args.positional("log text");
    std::optional<std::size_t> count;
    if (auto v = args.option("count")) {
        const double n = parseNumber(*v, "count");
        // 3 is accepted, while 2.5 and -1 are rejected.
        if (n < 0 || std::floor(n) != n)
            throw ScriptError("count: expected a whole number ≥ 0");
        count = static_cast<std::size_t>(n);
    }
    args.finish();
    return [text, count](Runner& r) {
        const auto found = r.desktop().log().count(text);
        // With count=0, the check asserts that no line matches.
        if (count && found != *count)
            throw ExpectationFailed("log line containing \"" + text + "\" written " +
                                    std::to_string(found) + " times, expected " +
                                    std::to_string(*count));
        // Without count, any number of matches from one upward passes.
        if (!count && found == 0)
            throw ExpectationFailed("no log line contains \"" + text + "\"");
    };
}

} // namespace

void addCheckCommands(Runner& runner) {
    runner.addCommand("expect window", expectWindow);
    runner.addCommand("expect log", expectLog);
    // With no file, the dump goes to the runner's output. A relative file is placed under the run
    // folder.
    runner.addCommand("dump", [](Args& args) -> Runner::Action {
        auto file = args.optionalPositional();
        args.finish();
        return [file](Runner& r) {
            const auto text = dumpState(r).dump(2) + "\n";
            if (!file) {
                r.out() << text;
                return;
            }
            const auto path = r.outputPath(*file);
            std::error_code ec;
            // A failure to create the directory is left to show up when the stream is opened.
            if (path.has_parent_path())
                std::filesystem::create_directories(path.parent_path(), ec);
            std::ofstream out(path, std::ios::binary | std::ios::trunc);
            out << text;
            // Checked after writing, so both a failed open and a failed write are reported.
            if (!out)
                throw RunError("dump: cannot write " + path.string());
        };
    });
}

} // namespace gridmere::sim
