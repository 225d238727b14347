#include "sim/scenario/Runner.hpp"

#include <algorithm>
#include <fstream>
#include <sstream>

namespace gridmere::sim {

Runner::Runner(std::filesystem::path outDir, std::ostream& out)
    : outDir_(std::move(outDir)), out_(out), desktop_(std::make_unique<Desktop>(outDir_)) {
    addDesktopCommands(*this);
    addCheckCommands(*this);
    addGridmereCommands(*this);
    addInputCommands(*this);
}

Runner::~Runner() = default;

void Runner::addCommand(const std::string& name, Handler handler) {
    commands_[name] = std::move(handler);
}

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

RunResult Runner::runFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return {2, file.string() + ": cannot read the scenario file"};
    std::ostringstream text;
    text << in.rdbuf();
    try {
        return run(parseScript(text.str(), file.string()));
    } catch (const ScriptError& e) {
        // parseScript prefixes the line number.
        return {2, file.string() + ":" + e.what()};
    }
}

RunResult Runner::run(const Script& script) {
    auto where = [&](int line) { return script.file + ":" + std::to_string(line) + ": "; };

    // Check every line before running any.
    std::vector<std::pair<int, Action>> actions;
    for (const auto& line : script.lines) {
        auto [handler, consumed] = lookup(line);
        if (!handler) {
            std::string name = line.words[0].text;
            const bool family =
                std::any_of(commands_.begin(), commands_.end(),
                            [&](const auto& entry) { return entry.first.starts_with(name + " "); });
            if (family && line.words.size() >= 2)
                name += " " + line.words[1].text;
            return {2, where(line.number) + "unknown command \"" + name + "\""};
        }
        try {
            Args args(line, consumed);
            actions.emplace_back(line.number, (*handler)(args));
        } catch (const ScriptError& e) {
            return {2, where(line.number) + e.what()};
        }
    }

    for (auto& [number, action] : actions) {
        try {
            action(*this);
            settle();
        } catch (const ExpectationFailed& e) {
            return {1, where(number) + e.what()};
        } catch (const RunError& e) {
            return {1, where(number) + e.what()};
        } catch (const WorldError& e) {
            return {1, where(number) + e.what()};
        } catch (const ScriptError& e) {
            return {1, where(number) + e.what()};
        }
    }
    return {0, {}};
}

void Runner::settle() {
    desktop_->runLoop().runUntilIdle();
}

AppCoordinator& Runner::coordinator(const char* command) {
    if (!app_)
        throw RunError(std::string(command) + ": Gridmere is not running (use `start` first)");
    return app_->app();
}

void Runner::startGridmere() {
    if (app_)
        throw RunError("start: Gridmere is already running");
    app_ = std::make_unique<GridmereApp>(desktop_->platform());
}

std::filesystem::path Runner::outputPath(const std::string& name) const {
    std::filesystem::path path(name);
    return path.is_absolute() ? path : outDir_ / path;
}

SimWindow& Runner::window(const std::string& name) {
    auto& w = world();
    if (name.size() > 1 && name[0] == '#') {
        std::uint32_t number = 0;
        try {
            number = static_cast<std::uint32_t>(std::stoul(name.substr(1)));
        } catch (const std::exception&) {
            throw RunError("\"" + name + "\" is not a window number");
        }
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
