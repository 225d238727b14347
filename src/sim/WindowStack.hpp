#pragma once

#include "platform/Geometry.hpp"
#include "platform/WindowLevel.hpp"
#include "sim/DisplayArrangement.hpp"

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace gridmere::sim {

enum class GreenButtonKind { zoom, fullscreen, none };

// Title-bar layout shared by the accessibility tree, hit-testing and the renderer.
namespace titlebar {
inline constexpr double height = 28;
inline constexpr double buttonSize = 14;
inline constexpr double buttonTop = 7;      // from the window's top edge
inline constexpr double closeLeft = 8;      // from the window's left edge
inline constexpr double buttonSpacing = 20; // left edge to left edge
// How much of a title bar the system brings back onto a display when a window would
// otherwise have none there.
inline constexpr double reachableWidth = 40;
enum class Button { close, minimize, zoom };
Rect buttonFrame(const Rect& windowFrame, Button button);
Rect barFrame(const Rect& windowFrame);
Rect contentFrame(const Rect& windowFrame);
} // namespace titlebar

// What a window is to the accessibility interface ("AXSubrole"): an ordinary document
// window, a dialog, a floating utility panel, an alert of the system, or a window whose
// toolkit reports nothing known.
enum class WindowSubrole { standard, dialog, floating, systemDialog, unknown };

// A window of the system's settings showing one of its panes (drawn and clicked as that
// pane), or an ordinary window.
enum class SettingsPane { none, accessibility };

// Ways a window's window-list record can be damaged, for the enumeration's type checks.
enum class ListFieldFault { none, missing, wrongType };

struct SimWindow {
    std::uint32_t number = 0;
    std::int32_t pid = 0;
    std::string title;
    // The window-list name when it is not simply the title; none: the record has no name.
    std::optional<std::string> listName;
    bool listNameFollowsTitle = true; // the record's name is the title (listName unused)
    Rect frame;
    int layer = windowlevel::normal;
    bool minimized = false;
    bool fullscreen = false;
    bool otherSpace = false;
    std::optional<Size> minSize; // writes below it are clamped
    std::optional<Size> maxSize; // writes above it are clamped
    // Sizes come in steps of this many points from the minimum size (or from nothing), as
    // a terminal sizes in character cells: a write takes the largest step that fits.
    std::optional<Size> sizeStep;
    // The size the application's own zoom gives the window (its standard frame keeps the
    // top-left corner where it can); none: the visible frame of its screen.
    std::optional<Size> standardSize;
    bool fixed = false; // position and size writes are refused
    GreenButtonKind button = GreenButtonKind::fullscreen;
    // The green button reports itself disabled ("AXEnabled" false) and ignores presses, as
    // for windows the application will not zoom.
    bool greenDisabled = false;
    // Hit-testing and clicks go through it to what lies behind (an overlay that ignores
    // the mouse).
    bool passThrough = false;
    WindowSubrole subrole = WindowSubrole::standard;
    // The green button is a new element after each change in and out of full screen (the
    // title bar is rebuilt); a reference to an earlier one no longer answers.
    std::uint32_t greenButtonGeneration = 0;
    std::optional<Rect> nativeZoomRestore; // frame before the application's own zoom
    std::optional<Rect> frameBeforeFullscreen;
    // Faults of this window's window-list record, by key (e.g. "kCGWindowLayer").
    std::map<std::string, ListFieldFault> listFaults;
    // Faults of accessibility attributes: the attribute answers with a string instead.
    std::vector<std::string> mistypedAttributes;     // of the window element
    std::vector<std::string> mistypedPartAttributes; // of its title bar, buttons and content
    // Extra element levels between the title bar and its buttons, as some toolkits nest
    // them, so that the parent walk from a button to its window is that much longer.
    int buttonNesting = 0;
    // false: a borderless window (one of Gridmere's panels) with no title bar or buttons;
    // all of it is content.
    bool titled = true;
    // The frame a bouncing application returns the window to, while a return is pending.
    std::optional<Rect> bounceFrame;
    SettingsPane settingsPane = SettingsPane::none;
};

// What lies under a point: the frontmost visible window there and its deepest part.
enum class WindowPart { window, titleBar, button, content };
struct HitResult {
    std::uint32_t window = 0;
    WindowPart part = WindowPart::window;
    titlebar::Button button = titlebar::Button::close; // with part == button
    friend bool operator==(const HitResult&, const HitResult&) = default;
};

// The windows of the simulated desktop, front to back, with their numbers and the index
// the port adapters look them up by, and what a user or an application does to them:
// open, close, move, raise, minimize, full screen, the application's own zoom and the
// title-bar buttons, hit-testing, and the sizes an application lets a window take; and
// how windows follow their display when it moves, changes mode or goes away (remembering
// where they were on it until it comes back). It knows no application: whether a process
// runs or shows its windows is asked by the caller. It changes no display: where the
// displays are is only read from the arrangement passed in.
class WindowStack {
public:
    static constexpr std::uint32_t firstWindowNumber = 100;

    // Whether a process runs (a window opens only for one that does).
    using ProcessCheck = std::function<bool(std::int32_t pid)>;
    // Whether a window is on screen (taking part in hit-testing).
    using VisibleCheck = std::function<bool(const SimWindow&)>;

    // See World for the meaning of each.
    static SimWindow makeWindow(std::int32_t pid, std::string title, Rect frame);
    std::uint32_t open(SimWindow window, const DisplayArrangement& displays,
                       const ProcessCheck& runs);
    std::vector<std::uint32_t> open(std::vector<SimWindow> windows,
                                    const DisplayArrangement& displays, const ProcessCheck& runs);
    void close(std::uint32_t number);
    // The windows of a process that ended go with it.
    void closeAllOf(std::int32_t pid);
    void move(std::uint32_t number, const Rect& frame) { ref(number).frame = frame; }
    void rename(std::uint32_t number, std::string title) { ref(number).title = std::move(title); }
    void raise(std::uint32_t number);
    void setMinimized(std::uint32_t number, bool minimized) { ref(number).minimized = minimized; }
    void setFullScreen(std::uint32_t number, bool fullscreen, const DisplayArrangement& displays);
    void zoomNatively(std::uint32_t number, const DisplayArrangement& displays);
    void pressButton(std::uint32_t number, titlebar::Button button, bool option,
                     const DisplayArrangement& displays);
    Size constrainedSize(const SimWindow& window, Size requested,
                         const DisplayArrangement& displays) const;
    static Rect belowMenuBar(const Rect& frame, const DisplayArrangement& displays);
    static Rect reachableFrame(const Rect& frame, const DisplayArrangement& displays);
    static bool greenButtonEnabled(const SimWindow& window);
    static int defaultLayer(WindowSubrole subrole);
    static std::optional<std::string> listNameOf(const SimWindow& window);

    const std::deque<SimWindow>& windows() const { return windows_; }
    std::vector<const SimWindow*> windowsOf(std::int32_t pid) const;
    SimWindow* find(std::uint32_t number);
    const SimWindow* find(std::uint32_t number) const;
    // The window, which must be there (WorldError otherwise).
    SimWindow& ref(std::uint32_t number);
    SimWindow* frontmostTitled(std::string_view title);
    // The frontmost window under the point that `visible` accepts, and its deepest part.
    std::optional<HitResult> hitTest(Point p, const VisibleCheck& visible) const;

    // Moves a window (and the frames it remembers) by an offset.
    static void shift(SimWindow& window, Point delta);
    // Moves every window but `staying` by an offset, as when the whole arrangement of
    // displays shifts.
    void shiftAllBut(const std::vector<std::uint32_t>& staying, Point delta);

    // --- Following the displays ---------------------------------------------------------
    // The windows whose largest part is on the display.
    std::vector<std::uint32_t> windowsOn(DisplayID id, const DisplayArrangement& displays) const;
    // Moves the windows by an offset, with their display.
    void carry(const std::vector<std::uint32_t>& numbers, Point delta);
    // Keeps the windows inside their display's new bounds: a full-screen one covers them,
    // any other is pushed (and shrunk) into the visible frame.
    void keepInside(const std::vector<std::uint32_t>& numbers, const Rect& bounds,
                    const Rect& visible);
    // Where the windows piled off a display were on it (frames relative to its origin).
    struct PiledWindow {
        std::uint32_t number = 0;
        Rect offsetFrame;
    };
    // Puts the windows of a display that went (with bounds `gone`) onto the display with
    // `bounds` and `visible` frame, remembering under `key` where they were on it.
    void pile(const std::vector<std::uint32_t>& orphans, const Rect& gone, const std::string& key,
              const Rect& bounds, const Rect& visible);
    // What was remembered under the key (forgotten now), if anything.
    std::optional<std::vector<PiledWindow>> takePiled(const std::string& key);
    // Moves the piled windows still open (and not full screen) back to where they were on
    // their display, now at `bounds`, inside its visible frame.
    void putBack(const std::vector<PiledWindow>& piled, const Rect& bounds, const Rect& visible);

private:
    // Where a window of this level enters the front-to-back list: before the first window
    // of the same or a lower level.
    std::deque<SimWindow>::iterator frontOfLevel(int layer);
    // Checks a window about to open, gives it its number (now taken) and, opened full
    // screen, its display's frame.
    void prepareToOpen(SimWindow& window, const DisplayArrangement& displays,
                       const ProcessCheck& runs);
    // The window index (below) is rebuilt on the first look-up after the list of windows
    // changed shape: a window opened, closed or raised, an application quit. Frames and
    // other fields change in place and leave it valid.
    void windowsReordered() { windowIndex_.valid.store(false, std::memory_order_relaxed); }
    void indexWindows() const;

    // Front to back. A deque: Gridmere's panels and new windows open at or near the front,
    // and closing them there moves none of the windows behind.
    std::deque<SimWindow> windows_;
    // The numbers of the windows there are, kept as windows open and close, so that opening
    // one after another needs no index of positions.
    std::unordered_set<std::uint32_t> windowNumbers_;
    // Positions in windows_ by number, and by process front to back, so that the port
    // adapters' many look-ups cost no scan of every window: with thousands of windows the
    // scans, not Gridmere, would be what a benchmark measures. Background jobs read the
    // world concurrently (never while it changes), so the lazy rebuild takes a lock.
    struct WindowIndex {
        std::atomic<bool> valid = false;
        std::mutex mutex;
        std::unordered_map<std::uint32_t, std::size_t> byNumber;
        std::unordered_map<std::int32_t, std::vector<std::size_t>> byPid;

        WindowIndex() = default;
        // A copied stack builds its own index at its first look-up.
        WindowIndex(const WindowIndex&) {}
        WindowIndex& operator=(const WindowIndex&) {
            valid.store(false);
            return *this;
        }
    };
    mutable WindowIndex windowIndex_;
    std::uint32_t nextWindowNumber_ = firstWindowNumber;
    // What was piled off each display that went, by display key, until it comes back.
    std::map<std::string, std::vector<PiledWindow>> piled_;
};

} // namespace gridmere::sim
