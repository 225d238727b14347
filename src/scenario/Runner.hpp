#pragma once

#include "app/GridmereApp.hpp"
#include "render/DesktopRenderer.hpp"
#include "scenario/Script.hpp"
#include "sim/Desktop.hpp"

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace gridmere::scenario {

// The scenario language speaks of the simulated desktop's things by their own names.
using sim::AnswerTimes;
using sim::Desktop;
using sim::DockEdge;
using sim::GreenButtonKind;
using sim::Permission;
using sim::SimApp;
using sim::SimDisplay;
using sim::SimWindow;
using sim::SystemFaults;
using sim::WindowSubrole;
using sim::World;

// A command that could not be carried out as the script asked while running (unknown
// window or display, ...). Exit status 1.
class RunError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A failed `expect`. Exit status 1.
class ExpectationFailed : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct RunResult {
    // 0: every command ran; 1: a command failed or an expectation did not hold;
    // 2: the file could not be read or parsed.
    int status = 0;
    std::string message; // "FILE:LINE: message" when status != 0
};

// Runs scenario scripts against a simulated desktop with Gridmere on it, line by line:
// the first line that is malformed (status 2) or fails (status 1) ends the run. The run's
// preferences are written to Library/Preferences in its folder at the end.
class Runner {
public:
    // The most timers and work items one command may run (see SimRunLoop::setRunLimit):
    // a `wait 1000000` with Gridmere's own timers runs about a fifth of it.
    static constexpr std::uint64_t maxFiresPerCommand = 1'000'000;

    // A prepared command: its words are checked, this runs it.
    using Action = std::function<void(Runner&)>;
    // Reads a command's words (throwing ScriptError for bad ones) and returns its action.
    using Handler = std::function<Action(Args&)>;

    // `outDir` receives shots and dumps and holds the run's application-support folder.
    Runner(std::filesystem::path outDir, std::ostream& out);
    ~Runner();

    RunResult run(const Script& script);
    RunResult runFile(const std::filesystem::path& file);

    // Commands are keyed by their first word, or by their first two words for families
    // such as "expect window" and "menu open".
    void addCommand(const std::string& name, Handler handler);

    Desktop& desktop() { return *desktop_; }
    World& world() { return desktop_->world(); }
    // Gridmere, once `start` has run; null before.
    GridmereApp* gridmere() { return app_.get(); }
    AppCoordinator& coordinator(const char* command);
    void startGridmere();
    // Quits Gridmere and launches it again on the same desktop: its files and preferences
    // stay; the process takes the permissions granted meanwhile.
    void relaunchGridmere();

    const std::filesystem::path& outDir() const { return outDir_; }
    // Whether shots are drawn and dumps and the run's preferences written (on unless
    // turned off). A fuzzer runs thousands of scripts: drawing would be most of its time,
    // and a script's paths could name any file on the machine. Dumps are still made.
    bool writesOutputs() const { return writesOutputs_; }
    void setWritesOutputs(bool writes) { writesOutputs_ = writes; }
    std::filesystem::path outputPath(const std::string& name) const;
    // Records a shot for the run's index: when any shot of a run has a caption, the run
    // ends by writing README.md into the output folder, listing every shot in order with
    // its caption, so a person reads the story from one page.
    void noteShot(const std::string& file, const std::string& caption);
    std::ostream& out() { return out_; }

    // The window a script names: "#N" by number, else the frontmost with that title.
    SimWindow& window(const std::string& name);
    const SimDisplay& display(const std::string& name);

    // How the desktop is drawn, Gridmere's own windows and panels included: what `shot`
    // writes and what `gridmere play` shows (without a path or a display).
    render::ShotOptions pictureOptions();

    // Lets the run loop run what is posted and due now, without moving the clock.
    void settle();

private:
    std::pair<const Handler*, std::size_t> lookup(const ScriptLine& line) const;
    // Reads a line's words into its action; throws ScriptError for a malformed line.
    Action prepare(const ScriptLine& line);
    // The reason when the preferences could not be written.
    std::optional<std::string> savePreferences();
    // The reason when the shot index could not be written.
    std::optional<std::string> writeShotIndex(const Script& script);

    std::filesystem::path outDir_;
    std::ostream& out_;
    std::unique_ptr<Desktop> desktop_;
    std::unique_ptr<GridmereApp> app_;
    std::map<std::string, Handler> commands_;
    struct Shot {
        std::string file;
        std::string caption;
    };
    std::vector<Shot> shots_;
    std::atomic<std::uint64_t> nextTemporary_{0};
    bool writesOutputs_ = true;
};

// Writes `text` to `path`, replacing what is there (not atomically: the path may be a
// device or a pipe). The reason when any step fails, checked once the last byte has
// reached the system, so a full disk is not reported as a success.
std::optional<std::string> writeTextFile(const std::filesystem::path& path, std::string_view text);

// accessibility, input-monitoring or screen-recording.
Permission parsePermission(const std::string& text);

// The command families; each registers its commands with the runner.
void addDesktopCommands(Runner& runner);
// The `display` line that attaches a display exactly as it is now (gridmere play keeps it
// for a display it unplugs, to plug the same one back in).
std::string displayLine(const SimDisplay& display);
void addCheckCommands(Runner& runner);
void addGridmereCommands(Runner& runner);
void addInputCommands(Runner& runner);

} // namespace gridmere::scenario
