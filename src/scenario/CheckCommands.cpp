// The commands that check what happened and record it: expect, dump, shot.

#include "render/DesktopRenderer.hpp"
#include "scenario/Dump.hpp"
#include "scenario/Runner.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>
#include <utility>

namespace gridmere::scenario {

namespace {

std::string show(const Rect& r) {
    std::ostringstream s;
    s << r.x << "," << r.y << "," << r.width << "," << r.height;
    return s.str();
}

std::size_t parseCount(const std::string& text);

// `expect window WINDOW [frame=X,Y,W,H [within=N]] [received=DOWN,UP]`: its frame, and the
// left mouse-downs and mouse-ups the system has delivered to it since it opened.
Runner::Action expectWindow(Args& args) {
    const auto name = args.positional("window");
    std::optional<Rect> expected;
    if (auto frame = args.option("frame"))
        expected = parseRect(*frame, "frame");
    double within = 0;
    if (auto v = args.option("within")) {
        within = parseNumber(*v, "within");
        if (within < 0)
            throw ScriptError("within: cannot be negative");
    }
    std::optional<std::pair<std::size_t, std::size_t>> received;
    if (auto v = args.option("received")) {
        const auto comma = v->find(',');
        if (comma == std::string::npos)
            throw ScriptError("received: expected DOWN,UP");
        received.emplace(parseCount(v->substr(0, comma)), parseCount(v->substr(comma + 1)));
    }
    args.finish();
    if (!expected && !received)
        throw ScriptError("expect window: give frame=X,Y,W,H or received=DOWN,UP");
    return [=](Runner& r) {
        const auto& window = r.window(name);
        if (expected && !window.frame.equalWithin(*expected, within))
            throw ExpectationFailed("window \"" + name + "\" has frame " + show(window.frame) +
                                    ", expected " + show(*expected) +
                                    (within > 0 ? " within " + std::to_string(within) : ""));
        if (received) {
            const auto got = r.desktop().events().received(window.number);
            if (got.mouseDown != received->first || got.mouseUp != received->second)
                throw ExpectationFailed(
                    "window \"" + name + "\" received " + std::to_string(got.mouseDown) +
                    " mouse-downs and " + std::to_string(got.mouseUp) + " mouse-ups, expected " +
                    std::to_string(received->first) + " and " + std::to_string(received->second));
        }
    };
}

// `expect holds accessibility=N`: the accessibility calls Gridmere made while one of its
// taps held a click, since the start; every application's clicks wait for them.
Runner::Action expectHolds(Args& args) {
    const auto count = parseCount(args.requiredOption("accessibility", "N"));
    args.finish();
    return [count](Runner& r) {
        const auto& holds = r.desktop().events().holds();
        if (holds.accessibilityCalls != count)
            throw ExpectationFailed("Gridmere made " + std::to_string(holds.accessibilityCalls) +
                                    " accessibility calls while holding " +
                                    std::to_string(holds.clicks) + " clicks, expected " +
                                    std::to_string(count));
    };
}

// `expect stall max=SECONDS`: the main thread never went longer than that without its run
// loop since the previous `expect stall` (or the start); a new span begins here.
Runner::Action expectStall(Args& args) {
    const double most = parseSeconds(args.requiredOption("max", "SECONDS"), "max");
    args.finish();
    return [most](Runner& r) {
        const double longest = r.desktop().runLoop().takeLongestStall();
        if (longest > most)
            throw ExpectationFailed("the main thread was held " + std::to_string(longest) +
                                    " s without its run loop, expected at most " +
                                    std::to_string(most) + " s");
    };
}

std::size_t parseCount(const std::string& text) {
    return static_cast<std::size_t>(parseInteger(text, "count", 0, 4294967295));
}

// The optional `count=N` of a check.
std::optional<std::size_t> countOption(Args& args) {
    auto v = args.option("count");
    if (!v)
        return std::nullopt;
    return parseCount(*v);
}

Runner::Action expectLog(Args& args) {
    const auto text = args.positional("log text");
    const auto count = countOption(args);
    args.finish();
    return [text, count](Runner& r) {
        const auto found = r.desktop().log().count(text);
        if (count && found != *count)
            throw ExpectationFailed("log line containing \"" + text + "\" written " +
                                    std::to_string(found) + " times, expected " +
                                    std::to_string(*count));
        if (!count && found == 0)
            throw ExpectationFailed("no log line contains \"" + text + "\"");
    };
}

// The element a path step names in an array of `size` elements: decimal digits only, and
// inside the array; none for any other step.
std::optional<std::size_t> arrayIndex(const std::string& step, std::size_t size) {
    std::size_t index = 0;
    const char* end = step.data() + step.size();
    const auto [stop, error] = std::from_chars(step.data(), end, index);
    if (step.empty() || error != std::errc() || stop != end || index >= size)
        return std::nullopt;
    return index;
}

// A list of strings written without their quotes, "[fill,halves]"; none for anything else.
std::optional<std::string> bareStrings(const nlohmann::ordered_json& value) {
    if (!value.is_array())
        return std::nullopt;
    std::string text = "[";
    for (const auto& element : value) {
        if (!element.is_string())
            return std::nullopt;
        text.append(text.size() > 1 ? "," : "").append(element.get<std::string>());
    }
    return text + "]";
}

// `expect gridmere MEMBER=VALUE ...`: members of the dump's "gridmere" object, as JSON
// text (a string also without its quotes); a member inside another is named by its path
// (`popover.frameCocoa`), an element of a list by its 0-based index (`assist.zones.0`).
Runner::Action expectGridmere(Args& args) {
    std::vector<std::pair<std::string, std::string>> wanted;
    while (auto word = args.optionalOption()) {
        const auto eq = word->find('=');
        wanted.emplace_back(word->substr(0, eq), word->substr(eq + 1));
    }
    if (wanted.empty())
        throw ScriptError("expect gridmere: give at least one MEMBER=VALUE");
    args.finish();
    return [wanted](Runner& r) {
        const auto state = dumpState(r)["gridmere"];
        for (const auto& [member, value] : wanted) {
            const nlohmann::ordered_json* at = &state;
            std::size_t from = 0;
            for (;;) {
                const auto dot = member.find('.', from);
                const auto key = member.substr(from, dot - from);
                const auto element = at->is_array() ? arrayIndex(key, at->size()) : std::nullopt;
                if (element)
                    at = &(*at)[*element];
                else if (at->is_object() && at->contains(key))
                    at = &(*at)[key];
                else
                    throw RunError("expect gridmere: no member \"" + member + "\" (Gridmere " +
                                   (r.gridmere() ? "has no such state" : "is not running") + ")");
                if (dot == std::string::npos)
                    break;
                from = dot + 1;
            }
            // A string may be given bare, as option words cannot hold quotes; so may the
            // strings of a list of strings ([fill,halves]).
            const auto actual = at->dump();
            if (actual != value && !(at->is_string() && at->get<std::string>() == value) &&
                bareStrings(*at) != value)
                throw ExpectationFailed("gridmere " + member + " is " + actual + ", expected " +
                                        value);
        }
    };
}

// `expect prompt P count=N`: how often the system asked the user for a permission.
Runner::Action expectPrompt(Args& args) {
    const auto name = args.positional("permission");
    const auto permission = parsePermission(name);
    const auto count = parseCount(args.requiredOption("count", "N"));
    args.finish();
    return [=](Runner& r) {
        const auto prompts = r.world().prompts(permission);
        if (prompts != count)
            throw ExpectationFailed("the system asked for " + name + " " + std::to_string(prompts) +
                                    " times, expected " + std::to_string(count));
    };
}

std::filesystem::path gridmereFile(Runner& r, const std::string& name) {
    return r.desktop().fileSystem().applicationSupportDirectory() / "Gridmere" / name;
}

// `expect file NAME TEXT [count=N]`: Gridmere's file NAME contains TEXT (N times).
Runner::Action expectFile(Args& args) {
    const auto name = plainFileName(args.positional("file name"), "expect file");
    const auto text = args.positional("text");
    if (text.empty())
        throw ScriptError("expect file: the text cannot be empty");
    const auto count = countOption(args);
    args.finish();
    return [=](Runner& r) {
        std::ifstream in(gridmereFile(r, name), std::ios::binary);
        if (!in)
            throw ExpectationFailed("Gridmere's file " + name + " does not exist");
        std::ostringstream contents;
        contents << in.rdbuf();
        const auto body = contents.str();
        std::size_t found = 0;
        for (auto at = body.find(text); at != std::string::npos; at = body.find(text, at + 1))
            ++found;
        if (count && found != *count)
            throw ExpectationFailed(name + " contains \"" + text + "\" " + std::to_string(found) +
                                    " times, expected " + std::to_string(*count));
        if (!count && found == 0)
            throw ExpectationFailed(name + " does not contain \"" + text + "\"");
    };
}

// `expect writes NAME count=N`: how often Gridmere wrote its file NAME.
Runner::Action expectWrites(Args& args) {
    const auto name = plainFileName(args.positional("file name"), "expect writes");
    const auto count = parseCount(args.requiredOption("count", "N"));
    args.finish();
    return [=](Runner& r) {
        const auto writes = r.desktop().fileSystem().writeCount(gridmereFile(r, name));
        if (writes != count)
            throw ExpectationFailed("Gridmere wrote " + name + " " + std::to_string(writes) +
                                    " times, expected " + std::to_string(count));
    };
}

// `expect calls PORT=N ...`: how many calls Gridmere made to each named port (as the
// dump names them) since the previous `expect calls`, or since start for the first one,
// so that a scenario can state what a stretch of time cost. Without PORT=N it only marks
// where the next stretch begins.
Runner::Handler expectCalls() {
    // What the counter showed at the previous check, shared by every line of the script.
    auto baseline = std::make_shared<std::map<std::string, std::uint64_t>>();
    return [baseline](Args& args) -> Runner::Action {
        std::vector<std::pair<std::string, std::uint64_t>> wanted;
        const auto known = portCalls(CallCounter());
        while (auto word = args.optionalOption()) {
            const auto eq = word->find('=');
            const auto port = word->substr(0, eq);
            if (!known.contains(port))
                throw ScriptError("expect calls: no port \"" + port + "\"");
            wanted.emplace_back(port, parseCount(word->substr(eq + 1)));
        }
        args.finish();
        return [baseline, wanted](Runner& r) {
            const auto now = portCalls(r.desktop().counter());
            const auto before = std::exchange(*baseline, now);
            for (const auto& [port, count] : wanted) {
                const auto made = now.at(port) - (before.contains(port) ? before.at(port) : 0);
                if (made != count)
                    throw ExpectationFailed("Gridmere made " + std::to_string(made) + " calls to " +
                                            port + ", expected " + std::to_string(count));
            }
        };
    };
}

// How `expect menu` writes a row: "---" for a separator, "[x] TEXT" or "[ ] TEXT" for a
// check-mark item, else its text.
std::string menuRowWord(const sim::SimMenuRow& row) {
    switch (row.kind) {
    case MenuItemKind::separator:
        return "---";
    case MenuItemKind::checkmark:
        return (row.checked ? "[x] " : "[ ] ") + row.title;
    default:
        return row.title;
    }
}

// `expect menu ROW...`: the open menu has exactly these rows, in order.
Runner::Action expectMenu(Args& args) {
    std::vector<std::string> wanted;
    while (auto word = args.optionalPositional())
        wanted.push_back(*word);
    if (wanted.empty())
        throw ScriptError("expect menu: give the rows, top to bottom (\"---\" for a separator)");
    args.finish();
    return [wanted](Runner& r) {
        const auto& menu = r.world().openMenu();
        if (!menu)
            throw ExpectationFailed("the menu is not open");
        std::vector<std::string> actual;
        for (const auto& row : menu->rows)
            actual.push_back(menuRowWord(row));
        if (actual == wanted)
            return;
        std::ostringstream message;
        message << "the menu's rows are:";
        for (const auto& row : actual)
            message << "\n  " << row;
        throw ExpectationFailed(message.str());
    };
}

// `expect opened URL [count=N]`: Gridmere asked the system to open the URL (N times).
Runner::Action expectOpened(Args& args) {
    const auto url = args.positional("URL");
    const auto count = countOption(args);
    args.finish();
    return [url, count](Runner& r) {
        const auto& opened = r.world().openedURLs();
        const auto found = static_cast<std::size_t>(std::count(opened.begin(), opened.end(), url));
        if (count && found != *count)
            throw ExpectationFailed("\"" + url + "\" was opened " + std::to_string(found) +
                                    " times, expected " + std::to_string(*count));
        if (!count && found == 0)
            throw ExpectationFailed("\"" + url + "\" was not opened (" +
                                    std::to_string(opened.size()) + " URLs were)");
    };
}

} // namespace

void addCheckCommands(Runner& runner) {
    runner.addCommand("expect menu", expectMenu);
    runner.addCommand("expect opened", expectOpened);
    runner.addCommand("expect file", expectFile);
    runner.addCommand("expect writes", expectWrites);
    runner.addCommand("expect calls", expectCalls());
    runner.addCommand("expect gridmere", expectGridmere);
    runner.addCommand("expect prompt", expectPrompt);
    runner.addCommand("expect window", expectWindow);
    runner.addCommand("expect holds", expectHolds);
    runner.addCommand("expect stall", expectStall);
    runner.addCommand("expect log", expectLog);
    runner.addCommand("shot", [](Args& args) -> Runner::Action {
        const auto file = outputFileName(args.positional("file name"), "shot");
        // The flag before the caption, so that a bare `pointer` is never taken as one.
        const bool pointer = args.flag("pointer");
        auto caption = args.optionalPositional().value_or("");
        const auto display = args.option("display");
        args.finish();
        return [file, caption = std::move(caption), display, pointer](Runner& r) {
            if (!r.writesOutputs())
                return;
            r.noteShot(file, caption);
            render::ShotOptions options = r.pictureOptions();
            options.path = r.outputPath(file);
            options.display = display;
            options.pointer = pointer;
            std::error_code ec;
            if (options.path.has_parent_path())
                std::filesystem::create_directories(options.path.parent_path(), ec);
            const auto result = render::renderDesktop(r.world(), options);
            if (!result.ok())
                throw RunError("shot: " + result.error);
        };
    });
    runner.addCommand("dump", [](Args& args) -> Runner::Action {
        auto file = args.optionalPositional();
        if (file)
            file = outputFileName(*file, "dump");
        args.finish();
        return [file](Runner& r) {
            // Text that is not UTF-8 (a title from a Latin-1 file) is shown with U+FFFD.
            const auto text =
                dumpState(r).dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
            if (!file) {
                r.out() << text;
                return;
            }
            if (!r.writesOutputs())
                return;
            const auto path = r.outputPath(*file);
            std::error_code ec;
            if (path.has_parent_path())
                std::filesystem::create_directories(path.parent_path(), ec);
            if (auto error = writeTextFile(path, text))
                throw RunError("dump: cannot write " + path.string() + ": " + *error);
        };
    });
}

} // namespace gridmere::scenario
