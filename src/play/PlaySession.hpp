#pragma once

#include "play/Controls.hpp"
#include "render/DesktopRenderer.hpp"
#include "scenario/Runner.hpp"
#include "sim/SimEvents.hpp"

#include <cairo.h>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <future>
#include <iosfwd>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace gridmere::play {

// Preset displays a person can plug in while playing.
enum class Preset { builtin14, external27, portrait };

// The simulated Mac with Gridmere on it, as `gridmere play` drives it: set up by a
// scenario, then moved by a real clock and real input, and changed by the controls.
// Everything here is in points and seconds; the window (PlayWindow) turns pixels and wall
// time into them. Without SDL, so that it is tested like the rest of the product.
//
// Every control is carried out as the scenario command that does the same (a `display`
// line for an attached display, `grant` and `revoke`, `window`, `shot`, `dump`). What a
// person does — the setting-up scenario, pointer moves that matter, clicks, drags, keys,
// the wheel and the controls, with `wait` lines for the time between them — is written
// as scenario lines to `play.scenario` in the output folder as it happens (and echoed to
// the transcript stream): `gridmere run play.scenario` plays the session back, which is
// how a person reports what they saw.
// Rectangles of the picture to draw again.
struct Damage {
    bool whole = false;
    std::vector<Rect> rects; // accessibility points; may overlap
    bool empty() const { return !whole && rects.empty(); }
};

class PlaySession {
public:
    PlaySession(std::filesystem::path outDir, std::ostream& transcript);

    // Runs the setting-up scenario, then starts Gridmere if the scenario did not.
    scenario::RunResult setUp(const scenario::Script& script);
    scenario::RunResult setUpFile(const std::filesystem::path& file);

    scenario::Runner& runner() { return runner_; }
    const sim::World& world() { return runner_.world(); }

    // --- Time ---------------------------------------------------------------------------
    // Lets the simulated Mac's clock follow a real one: `elapsed` seconds have passed since
    // the first call. Runs what falls due; never moves the clock backwards (an
    // unresponsive application may have moved it ahead of the wall).
    void advance(double elapsed);
    // Seconds from now until the run loop next has something to do; none when nothing is
    // scheduled.
    std::optional<double> untilNextDeadline();

    // --- Input (accessibility points) ------------------------------------------------------
    void pointerMoved(Point p, bool leftHeld);
    void buttonDown(sim::ClickOptions how);
    void buttonUp(sim::ClickOptions how);
    void scrolled(Point delta);
    void keyPressed(const std::string& name, bool option, bool command, bool control = false,
                    bool shift = false);

    // --- Controls -------------------------------------------------------------------------
    // Carries out the control; returns what happened, for a person to read. `help` and
    // `quit` belong to the window and do nothing here.
    std::string perform(Control control);
    std::string attach(Preset preset);

    // --- Shots ----------------------------------------------------------------------------
    // F11 and F12 draw the desktop at this many pixels per point (the window's own, as
    // the window sets it, unless asked otherwise) and write the dump at once; the PNG is
    // encoded on a background thread, so writing a shot never stalls the window.
    void setShotScale(double scale);
    // What the background work finished since the last call ("Wrote play.png"), for the
    // window to say; empty when nothing did.
    std::vector<std::string> takeNotes();
    // Waits until every shot begun is written (the window quits, a test checks a file).
    void finishShots();

    // --- Picture --------------------------------------------------------------------------
    // The bounding box of every display (the window shows exactly this); none without one.
    std::optional<Rect> area();
    // What a person can see that changed since the last call, in accessibility points:
    // nothing, a few rectangles, or the whole picture (the first time, and whenever the
    // displays, the frontmost application or a mirrored picture change). While Gridmere's
    // panels may still be moving by themselves (a fade, a highlight easing in run-loop
    // time, without an event to say so) their places are damaged frame after frame.
    Damage takeDamage();
    // Whether the picture may still be moving by itself: the window draws frames while
    // this holds, and none once it ends.
    bool settling();
    // Longer than any of the panels' animations (the popover's fade-in takes 0.16 s).
    static constexpr double settleSeconds = 0.35;
    // Draws the desktop into `cr` at `scale` pixels per point, the area's top-left corner at
    // the context's origin.
    std::string draw(cairo_t* cr, double scale);

private:
    // Runs the setting-up scenario (whose text is recorded first), then starts Gridmere
    // after a run that went well, unless it is running.
    scenario::RunResult started(const std::string& text, const scenario::Script& script);
    // Writes a scenario line to the record, after a `wait` for the run-loop time since
    // the line before (`at`: the moment of the line; now unless given).
    void record(const std::string& line, std::optional<double> at = std::nullopt);
    // The pointer's last move, if it has not been written: moves are written only where
    // the pointer rested, and before anything else the person did.
    void flushMove();
    // Runs scenario lines as if they were a file; the message, or empty when they ran.
    std::string command(const std::string& lines);
    // Everything drawn, each part with its place (its shadow's reach included) and a value
    // that changes whenever its look does.
    struct Part {
        std::uint64_t key = 0; // kind and identity
        Rect place;
        std::size_t look = 0;
        friend bool operator==(const Part&, const Part&) = default;
    };
    struct Scene {
        std::size_t whole = 0; // what every part of the picture depends on
        std::vector<Part> parts;
    };
    Scene scene();
    // What the pointer may have changed where it was and where it is.
    void damagePointer(Point from, Point to);
    // Gridmere's panels may have taken a click, the wheel or a key.
    void damagePanels();
    std::string unplugUnderPointer();
    std::string newWindow();
    std::string togglePermission(sim::Permission permission, const char* name);
    std::string saveNumbered();
    // Writes `stem`.json now and `stem`.png in the background; what to tell the person.
    std::string saveShot(const std::string& stem);

    scenario::Runner runner_;
    std::ostream& transcript_;
    std::optional<double> clockBase_;    // virtual time at the first advance
    std::vector<std::string> unplugged_; // display lines, the latest last
    int presetSerial_ = 1;
    int saves_ = 0;
    int newWindows_ = 0;
    std::ofstream record_;
    double recordedAt_ = 0;                               // run-loop time of the last line
    std::optional<std::pair<Point, double>> pendingMove_; // where and when
    std::optional<Scene> shown_;
    std::vector<Rect> inputDamage_; // drawn by views that keep their hover state to themselves
    double lastChange_ = 0;         // run-loop time of the last change takeDamage reported
    double drawnAt_ = 0;            // run-loop time of the last damage takeDamage reported
    // The window's frames and its shots share their wallpapers.
    render::WallpaperCache wallpapers_;
    double shotScale_ = render::pixelsPerPoint;
    // Guarded by being touched on the main thread only: the encoders post their notes.
    std::vector<std::string> notes_;
    // Last, so that the encoders finish before what they post to is gone.
    std::vector<std::future<void>> encoders_;
};

} // namespace gridmere::play
