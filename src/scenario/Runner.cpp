#include "scenario/Runner.hpp"

#include "host/DiskFiles.hpp"
#include "render/DesktopRenderer.hpp"
#include "render/MenuPainter.hpp"
#include "scenario/Dump.hpp"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <fstream>
#include <sstream>
#include <system_error>

namespace gridmere::scenario {

Runner::Runner(std::filesystem::path outDir, std::ostream& out)
    : outDir_(std::move(outDir)), out_(out), desktop_(std::make_unique<Desktop>(outDir_)) {
    desktop_->runLoop().setRunLimit(maxFiresPerCommand);
    // Menus are laid out with the widths of the font their shots are drawn in.
    desktop_->statusBar().setTextMeasure(render::menuTextWidth);
    // Quitting ends Gridmere once the event that asked for it has been handled; the
    // desktop runs on without it.
    desktop_->application().setTerminationHandler(
        [this] { desktop_->runLoop().post([this] { app_.reset(); }); });
    // Window captures show what shots show.
    desktop_->windowCapture().setPainter(render::windowBitmapPainter());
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
    auto read = readScriptFile(file);
    if (!read.text)
        return {2, file.string() + ":" + std::to_string(read.line) + ": " + read.error};
    return run(parseScript(*read.text, file.string()));
}

RunResult Runner::run(const Script& script) {
    auto where = [&](int line) { return script.file + ":" + std::to_string(line) + ": "; };
    RunResult result;
    // Line by line: each command is read, then run; the first that fails ends the run.
    for (const auto& line : script.lines) {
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
            settle();
        } catch (const std::exception& e) {
            // Failed expectations, unknown windows or displays,
            // and anything the simulated system refuses.
            result = {1, where(line.number) + e.what()};
            break;
        }
    }
    // A run whose preferences are lost has not done all it was asked, whatever came
    // before; an earlier failure is the one reported.
    const int last = script.lines.empty() ? 1 : script.lines.back().number;
    if (auto error = savePreferences(); error && result.status == 0)
        result = {1, where(last) + "cannot save the run's preferences: " + *error};
    if (auto error = writeShotIndex(script); error && result.status == 0)
        result = {1, where(last) + "cannot write the shot index: " + *error};
    return result;
}

Runner::Action Runner::prepare(const ScriptLine& line) {
    auto [handler, consumed] = lookup(line);
    if (!handler) {
        std::string name = line.words[0].text;
        const bool family = std::any_of(commands_.begin(), commands_.end(), [&](const auto& entry) {
            return entry.first.starts_with(name + " ");
        });
        if (family && line.words.size() >= 2)
            name += " " + line.words[1].text;
        throw ScriptError("unknown command " + shownWord(name));
    }
    Args args(line, consumed);
    return (*handler)(args);
}

std::optional<std::string> Runner::savePreferences() {
    // The run's preferences live in its folder, where a person can look at them; written
    // as the system writes defaults, atomically, so a full disk leaves the old file.
    const auto text = preferencesJson(desktop_->preferences().all())
                          .dump(2, ' ', false, nlohmann::json::error_handler_t::replace) +
                      "\n";
    if (!writesOutputs_)
        return std::nullopt;
    const auto folder = outDir_ / "Library" / "Preferences";
    if (auto made = host::createDirectories(folder); !made.ok)
        return made.error;
    auto written = host::writeFileAtomically(folder / (std::string(World::ownBundleId) + ".json"),
                                             text, nextTemporary_);
    if (!written.ok)
        return written.error;
    return std::nullopt;
}

void Runner::noteShot(const std::string& file, const std::string& caption) {
    // A file shot again shows the later picture, so it is listed where that was taken.
    std::erase_if(shots_, [&](const Shot& shot) { return shot.file == file; });
    shots_.push_back({file, caption});
}

namespace {

// Text shown as written in Markdown: the characters that would start markup are escaped.
std::string markdownText(std::string_view text) {
    std::string out;
    for (const char c : text) {
        if (std::string_view("\\`*_[]<>#|!").find(c) != std::string_view::npos)
            out += '\\';
        out += c;
    }
    return out;
}

} // namespace

std::optional<std::string> Runner::writeShotIndex(const Script& script) {
    const bool captioned = std::any_of(shots_.begin(), shots_.end(),
                                       [](const Shot& shot) { return !shot.caption.empty(); });
    if (!writesOutputs_ || !captioned)
        return std::nullopt;
    std::ostringstream text;
    text << "# " << markdownText(std::filesystem::path(script.file).filename().string())
         << "\n\nThe shots in the order they were taken.\n\n";
    int number = 0;
    for (const auto& shot : shots_) {
        // The link target in angle brackets may hold spaces and brackets of its own.
        text << ++number << ". [" << markdownText(shot.file) << "](<" << shot.file << ">)";
        if (!shot.caption.empty())
            text << ": " << markdownText(shot.caption);
        text << "\n";
    }
    return writeTextFile(outputPath("README.md"), text.str());
}

std::optional<std::string> writeTextFile(const std::filesystem::path& path, std::string_view text) {
    errno = 0;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out)
        return std::generic_category().message(errno ? errno : EIO);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    // The stream holds what it was given until it flushes: only a close that succeeds
    // means every byte was taken.
    out.close();
    if (!out)
        return std::generic_category().message(errno ? errno : EIO);
    return std::nullopt;
}

render::ShotOptions Runner::pictureOptions() {
    render::ShotOptions options;
    options.panels = &desktop_->panels();
    return options;
}

void Runner::settle() {
    // Nothing runs on a sleeping Mac; what was posted meanwhile runs at the wake.
    if (!desktop_->world().asleep())
        desktop_->runLoop().runUntilIdle();
}

AppCoordinator& Runner::coordinator(const char* command) {
    if (!app_)
        throw RunError(std::string(command) + ": Gridmere is not running (use `start` first)");
    return app_->coordinator();
}

void Runner::startGridmere() {
    if (app_)
        throw RunError("start: Gridmere is already running");
    desktop_->world().launchOwnProcess();
    app_ = std::make_unique<GridmereApp>(desktop_->platform());
}

void Runner::relaunchGridmere() {
    if (!app_)
        throw RunError("relaunch: Gridmere is not running (use `start` first)");
    app_.reset();
    // What the quit left posted runs (and finds Gridmere gone) before the new process.
    settle();
    startGridmere();
}

std::filesystem::path Runner::outputPath(const std::string& name) const {
    std::filesystem::path path(name);
    return path.is_absolute() ? path : outDir_ / path;
}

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

} // namespace gridmere::scenario
