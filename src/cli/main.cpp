// The `gridmere` executable: hosts Gridmere on the simulated desktop and plays scenarios.

#include "play/Controls.hpp"
#include "play/PlaySession.hpp"
#include "play/PlayWindow.hpp"
#include "scenario/Runner.hpp"

#include <CLI/CLI.hpp>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <iostream>
#include <random>

#ifndef GRIDMERE_VERSION
// Used by the --version flag whenever the build does not define GRIDMERE_VERSION itself.
#define GRIDMERE_VERSION "0.0.0"
#endif

#include "DemoScenario.inc"
#include "PlayDesktop.inc"

namespace {

namespace fs = std::filesystem;

// A new folder for a run's output when none was given.
fs::path makeRunFolder() {
    // Seeding from std::random_device lets runs started at the same moment pick different names.
    std::random_device seed;
    std::mt19937_64 random(seed());
    const auto base = fs::temp_directory_path();
    for (int attempt = 0; attempt < 100; ++attempt) {
        // A name of up to nine decimal digits; create_directory returns false when the folder
        // already exists, so a name that is taken just leads to another try.
        const auto candidate = base / ("gridmere-run-" + std::to_string(random() % 1000000000));
        if (fs::create_directory(candidate))
            return candidate;
    }
    // Reached only after 100 taken names; prepareOutput catches this, like any filesystem error,
    // and reports it.
    throw std::runtime_error("cannot create a folder in " + base.string());
}

// Returns the output folder, creating it; prints it first when it was made up.
std::optional<fs::path> prepareOutput(const std::string& requested) {
    try {
        // An empty --out means none was given; the made-up folder is printed, since the user has
        // no other way to learn where the output went.
        if (requested.empty()) {
            auto folder = makeRunFolder();
            std::cout << "output: " << folder.string() << "\n";
            return folder;
        }
        fs::path folder(requested);
        // Creates any missing parents and does not fail when the folder already exists, so a run
        // can reuse an earlier output folder.
        fs::create_directories(folder);
        return fs::absolute(folder);
    } catch (const std::exception& e) {
        // Every failure ends as nullopt, and each caller then exits with status 2.
        std::cerr << "gridmere: cannot use the output folder: " << e.what() << "\n";
        return std::nullopt;
    }
}

// The scenario's status becomes the process exit code; its message is printed to stderr only when
// the status is not 0.
int report(const gridmere::scenario::RunResult& result) {
    if (result.status != 0)
        std::cerr << result.message << "\n";
    return result.status;
}

} // namespace

int main(int argc, char** argv) {
    CLI::App cli{"Gridmere: arranges windows on a simulated Mac desktop and plays scenarios."};
    cli.set_version_flag("--version", std::string("gridmere ") + GRIDMERE_VERSION);
    // Exactly one of run, demo or play must be given; otherwise parsing fails and the program
    // exits through cli.exit.
    cli.require_subcommand(1);

    std::string file;
    std::string out;
    bool verbose = false;
    auto* run = cli.add_subcommand("run", "Run a scenario file");
    run->add_option("FILE", file, "The scenario to run")->required();
    run->add_option("--out", out,
                    "Folder for shots, dumps and the run's files "
                    "(default: a new temporary folder)");
    run->add_flag("--verbose", verbose, "Also print log lines as they are written");

    std::string demoOut;
    bool demoVerbose = false;
    auto* demo = cli.add_subcommand("demo", "Run the built-in demo and write its shots and dump");
    demo->add_option("--out", demoOut,
                     "Folder for the demo's output (default: a new temporary "
                     "folder)");
    demo->add_flag("--verbose", demoVerbose, "Also print log lines as they are written");

    std::string playFile;
    std::string playOut;
    std::optional<double> playScale;
    auto* play = cli.add_subcommand(
        "play", "Open the simulated desktop in a window and use it with the mouse and keyboard");
    play->add_option("FILE", playFile,
                     "A scenario that sets up the desktop first (default: a laptop with an "
                     "external display and a few windows)");
    play->add_option("--out", playOut,
                     "Folder for shots, dumps and the run's files (default: a new temporary "
                     "folder)");
    // A range check alone lets "nan" through (it compares false both ways), so both scales
    // are read as numbers first.
    const CLI::Validator pixelsPerPoint(
        [](std::string& text) -> std::string {
            double value = 0;
            try {
                value = std::stod(text);
            } catch (const std::exception&) {
                return "not a number: " + text;
            }
            // An empty string tells CLI11 the value is valid; for example 0.04 or 9 is refused,
            // while 0.05 and 8 are accepted.
            return std::isfinite(value) && value >= 0.05 && value <= 8
                       ? std::string()
                       : "the scale must be from 0.05 to 8 pixels per point";
        },
        "0.05 to 8");
    play->add_option("--scale", playScale,
                     "Window pixels per point (default: the displays' own density); lowered "
                     "when the desktop would not fit the screen")
        ->check(pixelsPerPoint);
    std::optional<double> playShotScale;
    play->add_option("--shot-scale", playShotScale,
                     "Pixels per point of the shots F11 and F12 write (default: the window's)")
        ->check(pixelsPerPoint);
    play->footer(gridmere::play::controlsHelp());

    try {
        cli.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // cli.exit prints the help, the version or the error; help and version give 0 and stay 0,
        // while every real parse error becomes 2.
        const int code = cli.exit(e);
        return code == 0 ? 0 : 2;
    }

    // The play branch sets up the desktop from a scenario first and opens the window only if that
    // setup succeeds.
    if (play->parsed()) {
        const auto folder = prepareOutput(playOut);
        if (!folder)
            return 2;
        gridmere::play::PlaySession session(*folder, std::cout);
        // Without FILE, the built-in desktop script is parsed under the name "play.scenario",
        // which is the name its messages will show.
        const auto result =
            playFile.empty()
                ? session.setUp(gridmere::scenario::parseScript(playDesktop, "play.scenario"))
                : session.setUpFile(playFile);
        // A failed setup is reported and ends the program before any window opens.
        if (result.status != 0)
            return report(result);
        return gridmere::play::runWindow(session,
                                         {playScale, "Gridmere (F1: help)", playShotScale});
    }

    const bool isDemo = demo->parsed();
    // run and demo share the same output preparation; only the --out value each was given differs.
    const auto folder = prepareOutput(isDemo ? demoOut : out);
    if (!folder)
        return 2;
    gridmere::scenario::Runner runner(*folder, std::cout);
    // Log lines go to stderr, so stdout keeps only the output folder and result lines.
    if (isDemo ? demoVerbose : verbose)
        runner.desktop().log().setSink([](const std::string& line) { std::cerr << line << "\n"; });

    if (!isDemo)
        return report(runner.runFile(file));

    const auto result = runner.run(gridmere::scenario::parseScript(demoScenario, "demo.scenario"));
    // The folder is named only on success; a failure gets the runner's message instead.
    if (result.status == 0)
        std::cout << "demo: shots and dump written to " << folder->string() << "\n";
    return report(result);
}
