/*
 * Runs scenario scripts against one simulated desktop, line by line. The constructor fills a
 * command table from the four groups of commands. Each line is turned into an action by prepare,
 * which calls lookup and then the matching handler, and the action then runs against this runner
 * before the run loop is settled. Script errors end the run with status 2 and failures while
 * running end it with status 1. Gridmere itself exists only after the start command, and the run's
 * preferences are written out whatever the outcome.
 */
#include "sim/scenario/Runner.hpp"

#include "render/DesktopRenderer.hpp"
#include "sim/scenario/Dump.hpp"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <sstream>

namespace gridmere::sim {

// The desktop is built in the initializer list, so it exists before its capture painter is set and
// before any command is registered.
Runner::Runner(std::filesystem::path outDir, std::ostream& out)
    : outDir_(std::move(outDir)), out_(out), desktop_(std::make_unique<Desktop>(outDir_)) {
    // Window captures show what shots show.
    desktop_->windowCapture().setPainter(render::windowBitmapPainter());
    addDesktopCommands(*this);
    addCheckCommands(*this);
    addGridmereCommands(*this);
    addInputCommands(*this);
}

Runner::~Runner() = default;

// Registering a name a second time replaces the earlier handler.
void Runner::addCommand(const std::string& name, Handler handler) {
    commands_[name] = std::move(handler);
}

// Two-word names are tried first, so "expect window" wins over a plain "expect". A quoted word
// never matches a command name. The second value tells Args how many words to skip. This assumes
// the line has at least one word.
std::pair<const Runner::Handler*, std::size_t> Runner::lookup(const ScriptLine& line) const {
    const auto& words = line.words;
    if (words.size() >= 2 && !words[0].quoted && !words[1].quoted) {
        auto it = commands_.find(words[0].text + " " + words[1].text);
        if (it != commands_.end())
            return {&it->second, 2};
    }
    if (!words[0].quoted) {
        auto it = commands_.find(words[0].text);
        if (it != commands_.end())
            return {&it->second, 1};
    }
    return {nullptr, 0};
}

// An unreadable file gives status 2 without running anything. Parse errors are kept on each line
// and only surface when that line is reached.
RunResult Runner::runFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return {2, file.string() + ": cannot read the scenario file"};
    std::ostringstream text;
    text << in.rdbuf();
    return run(parseScript(text.str(), file.string()));
}

RunResult Runner::run(const Script& script) {
    auto where = [&](int line) { return script.file + ":" + std::to_string(line) + ": "; };
    RunResult result;
    // Line by line: each command is read, then run; the first that fails ends the run.
    for (const auto& line : script.lines) {
        // Lines before a bad one have already run by this point, so their effects stay.
        if (!line.error.empty()) {
            result = {2, where(line.number) + line.error};
            break;
        }
        Action action;
        try {
            action = prepare(line);
        } catch (const ScriptError& e) {
            result = {2, where(line.number) + e.what()};
            break;
        }
        try {
            action(*this);
            // Lets timers and animations started by the action finish, so the next line sees a
            // settled desktop.
            settle();
        } catch (const std::exception& e) {
            // Failed expectations, unknown windows or displays, features not built yet,
            // and anything the simulated system refuses.
            result = {1, where(line.number) + e.what()};
            break;
        }
    }
    // Written even when the run stopped early.
    savePreferences();
    return result;
}

Runner::Action Runner::prepare(const ScriptLine& line) {
    auto [handler, consumed] = lookup(line);
    if (!handler) {
        // If the first word begins a two-word command, the message names both words. For example,
        // "expect colour" reports unknown command "expect colour".
        std::string name = line.words[0].text;
        const bool family = std::any_of(commands_.begin(), commands_.end(), [&](const auto& entry) {
            return entry.first.starts_with(name + " ");
        });
        if (family && line.words.size() >= 2)
            name += " " + line.words[1].text;
        throw ScriptError("unknown command \"" + name + "\"");
    }
    Args args(line, consumed);
    return (*handler)(args);
}

void Runner::savePreferences() {
    // The run's preferences live in its folder, where a person can look at them.
    const auto folder = outDir_ / "Library" / "Preferences";
    // Errors from creating the folder are ignored. The replace handler writes invalid UTF-8 as a
    // replacement character instead of throwing.
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    std::ofstream out(folder / (std::string(World::ownBundleId) + ".json"),
                      std::ios::binary | std::ios::trunc);
    out << preferencesJson(desktop_->preferences().all())
               .dump(2, ' ', false, nlohmann::json::error_handler_t::replace)
        << "\n";
}

void Runner::settle() {
    desktop_->runLoop().runUntilIdle();
}

// The command's name goes into the message, so the script shows which line needed Gridmere
// running.
AppCoordinator& Runner::coordinator(const char* command) {
    if (!app_)
        throw RunError(std::string(command) + ": Gridmere is not running (use `start` first)");
    return app_->app();
}

// Only one instance is allowed per run.
void Runner::startGridmere() {
    if (app_)
        throw RunError("start: Gridmere is already running");
    app_ = std::make_unique<GridmereApp>(desktop_->platform());
}

std::filesystem::path Runner::outputPath(const std::string& name) const {
    std::filesystem::path path(name);
    return path.is_absolute() ? path : outDir_ / path;
}

// "#12" looks up window number 12. "#12a" and "#-1" are rejected because from_chars must consume
// every digit into an unsigned value. A lone "#" is treated as a title. Anything else names the
// frontmost window with that exact title.
SimWindow& Runner::window(const std::string& name) {
    auto& w = world();
    if (name.size() > 1 && name[0] == '#') {
        std::uint32_t number = 0;
        const char* first = name.data() + 1;
        const char* last = name.data() + name.size();
        auto [end, ec] = std::from_chars(first, last, number);
        if (ec != std::errc() || end != last)
            throw RunError("\"" + name + "\" is not a window number");
        if (auto* found = w.findWindow(number))
            return *found;
        throw RunError("no window number " + name.substr(1));
    }
    if (auto* found = w.frontmostWindowTitled(name))
        return *found;
    throw RunError("no window titled \"" + name + "\"");
}

Permission parsePermission(const std::string& text) {
    if (text == "accessibility")
        return Permission::accessibility;
    if (text == "input-monitoring")
        return Permission::inputMonitoring;
    if (text == "screen-recording")
        return Permission::screenRecording;
    throw ScriptError("unknown permission \"" + text +
                      "\" (accessibility, input-monitoring or screen-recording)");
}

const SimDisplay& Runner::display(const std::string& name) {
    if (auto* found = world().displayNamed(name))
        return *found;
    throw RunError("no display named \"" + name + "\"");
}

} // namespace gridmere::sim
