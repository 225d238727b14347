#pragma once

#include "platform/Displays.hpp"
#include "platform/Geometry.hpp"
#include "platform/WindowLevel.hpp"
#include "sim/DisplayArrangement.hpp"
#include "sim/MenuBar.hpp"
#include "sim/SystemFaults.hpp"
#include "sim/SystemState.hpp"
#include "sim/WindowStack.hpp"
#include "sim/WorldError.hpp"

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace gridmere::sim {

// The state of the simulated Mac desktop: displays, applications and windows, the
// permissions and the virtual clock. Port adapters (SimAccessibility, SimWindowList, ...)
// answer from it; the scenario runner and tests change it the way a user or the system
// would. All geometry is in accessibility coordinates (which, for displays, are the
// global display coordinates) unless a name ends in Cocoa.

// How long an application takes to answer one accessibility call, in the time the
// simulated system spends. A healthy application answers most calls in a few milliseconds
// and now and then one in tens of milliseconds; each call's time is drawn from a sequence
// fixed by `seed` (one call after another), so a run takes the same time every time.
struct AnswerTimes {
    double least = 0;  // every call takes at least this long
    double spread = 0; // and up to this much longer, most calls far less
    std::uint64_t seed = 0;
    std::uint64_t answered = 0; // calls answered so far: the position in the sequence

    // Every call takes exactly `seconds` (0: the application answers at once).
    static AnswerTimes fixed(double seconds) { return {seconds, 0, 0, 0}; }
    // What a healthy application does, and the default of every simulated one: 1 ms to
    // 40 ms a call, the spread drawn as u^4 for a uniform u, so that half the calls take
    // under 3.5 ms, the mean is under 9 ms and about one in nine takes more than 25 ms —
    // always inside the shortest messaging timeout Gridmere sets (50 ms, for hit-testing).
    static constexpr double healthyLeast = 0.001;
    static constexpr double healthySpread = 0.039;
    static AnswerTimes healthy(std::uint64_t seed) {
        return {healthyLeast, healthySpread, seed, 0};
    }
    // The most any call takes.
    double most() const { return least + spread; }
    // The time the next call takes; moves along the sequence.
    double next();
};

struct SimApp {
    std::int32_t pid = 0;
    std::string name;
    std::optional<std::string> bundleId;
    bool hidden = false;
    bool unresponsive = false; // every accessibility call waits for its timeout and fails
    // How long each accessibility call to it takes (healthy applications answer in up to
    // about 0.1 s; by default in 1 to 40 ms, see AnswerTimes). A call whose timeout is
    // shorter fails after the timeout, and what it asked for (a write, an action) is
    // still carried out once the latency has passed.
    AnswerTimes latency = AnswerTimes::healthy(0);
    // After a move or resize by another process, the application puts the window back to
    // the frame it had, bounceBackDelay seconds later.
    bool bounceBack = false;
    static constexpr double maxLatency = 60;
    static constexpr double bounceBackDelay = 0.2;
    bool enhancedUI = false; // "AXEnhancedUserInterface"
    // While enhancedUI is on, this application applies position writes wrongly (as some
    // applications do while animating for assistive technology).
    bool misplacesWhileEnhanced = false;
    // Content colour used when the desktop is drawn (0xRRGGBB); 0: the next of a palette.
    std::uint32_t color = 0;
    // Attributes of the application element that answer with a string instead.
    std::vector<std::string> mistypedAttributes;
    // The parts of its windows (buttons, title bars, content) lack "AXWindow", so the
    // owning window is found only by walking "AXParent" upwards.
    bool partsLackWindowAttribute = false;
};

// The desktop itself. Operations are what a user or the system does; the port adapters
// read it and apply what the product asks through them. Windows are kept front to back,
// displays in the system's order (the order they were attached). Main thread only.
//
// The display operations produce the system's events in the system's order: a
// begin-flagged reconfiguration call per affected display while nothing has changed yet,
// then the change, then the change calls, then the screen-parameters notification.
//
// World is the facade over three parts it owns: the display arrangement, the window stack
// and the system's own state. It keeps the applications and the pointer itself, and is
// the one place the parts meet: the arrangement tells it (as its Owner) what a display
// change does to the area of a display, and World moves the windows and the pointer.
class World : private DisplayArrangement::Owner {
public:
    static constexpr std::int32_t defaultOwnPid = 400;
    static constexpr const char* ownBundleId = "com.gridmere.Gridmere";
    static constexpr const char* ownName = "Gridmere";
    static constexpr std::int32_t firstAppPid = 500;
    static constexpr std::uint32_t firstWindowNumber = WindowStack::firstWindowNumber;
    static constexpr DisplayID firstDisplayId = DisplayArrangement::firstDisplayId;
    // How far an application with misplacesWhileEnhanced puts a window off the position
    // written while its enhanced interface is on.
    static constexpr double enhancedMisplacement = 40;
    // The processes that own the menu bar, the Dock and the desktop (not applications a
    // scenario launches).
    static constexpr std::int32_t menuBarPid = 88;
    static constexpr std::int32_t dockPid = 89;
    static constexpr std::int32_t finderPid = 90;

    using ReconfigurationHandler = DisplayArrangement::ReconfigurationHandler;

    explicit World(std::int32_t ownPid = defaultOwnPid);

    // Gridmere's own process (its windows are ordinary windows of this pid).
    std::int32_t ownPid() const { return own_.pid; }
    const SimApp& ownApp() const { return own_; }

    // --- Displays ---------------------------------------------------------------------
    // A display with the defaults a user gets: UUID derived from the name, pixels twice
    // the point size, a 25-point menu bar, no Dock.
    static SimDisplay makeDisplay(std::string name, Rect bounds) {
        return DisplayArrangement::makeDisplay(std::move(name), bounds);
    }
    // 36 upper-case hexadecimal characters with hyphens, the same for the same name.
    static std::string uuidForName(std::string_view name) {
        return DisplayArrangement::uuidForName(name);
    }

    // Attaches the display (its id is ignored: every attach gets a new run-time id, also
    // when the same display comes back) and returns the id.
    DisplayID attachDisplay(SimDisplay display) {
        return arrangement_.attach(std::move(display), *this);
    }
    // Detaches the display. Its windows move onto the primary display, inside its visible
    // frame; when the primary display itself goes, the first remaining screen becomes the
    // primary one and the arrangement shifts so that it sits at 0,0.
    // With `early`, the windows are piled onto the primary display before the first
    // callback, as some systems do.
    void detachDisplay(const std::string& name, bool early = false) {
        arrangement_.detach(name, early, *this);
    }
    // Moves the display to `origin` in the arrangement; its windows move with it. The
    // display at the origin stays there: moving it, or another display onto 0,0, is
    // refused (WorldError).
    void arrangeDisplay(const std::string& name, Point origin) {
        arrangement_.arrange(name, origin, *this);
    }
    // A new display mode: the display keeps its origin and gets `size` points (pixels
    // twice that); its windows are kept inside its visible frame.
    void setDisplayMode(const std::string& name, Size size) {
        arrangement_.setMode(name, size, *this);
    }
    // Attaches the display the way one often comes back after a wake or a reconnect, in
    // three steps stageInterval seconds apart: first mirroring the primary display, then
    // with a screen of its own at a lower mode (two thirds of its size) to the right of the
    // others, then at its own mode and place. Returns the id it keeps through the steps.
    // Later steps are skipped when the display has gone meanwhile.
    static constexpr double stageInterval = DisplayArrangement::stageInterval;
    DisplayID attachDisplayStaged(SimDisplay display) {
        return arrangement_.attachStaged(std::move(display), *this);
    }
    // The display takes another mode, origin or mirroring in one reconfiguration (pixels
    // twice the points unless given); the windows on it move with it and are kept inside
    // its visible frame.
    void reshapeDisplay(DisplayID id, std::optional<std::string> mirrors, Rect bounds,
                        std::optional<Size> pixels = std::nullopt) {
        arrangement_.reshape(id, std::move(mirrors), bounds, pixels, *this);
    }

    // --- Sleep ------------------------------------------------------------------------
    // The Mac sleeps: displays that drop while asleep (SimDisplay::sleep) go away and
    // their windows are piled onto the remaining display. The process is suspended: no
    // callback or notification reaches it, and its run loop does not turn (the scenario's
    // `wait` leaves it alone) until the wake.
    void sleep() { arrangement_.sleep(*this); }
    // The Mac wakes: what changed while asleep is announced by the screen-parameters
    // notification alone (nothing at all with silent notices), and each display that
    // dropped comes back in stages (attachDisplayStaged), the first wakeReturnDelay
    // seconds after the wake and each further one a second later.
    static constexpr double wakeReturnDelay = DisplayArrangement::wakeReturnDelay;
    void wake() { arrangement_.wake(*this); }
    bool asleep() const { return arrangement_.asleep(); }

    // Where the system's own later steps (staged returns, repeated notices, putting
    // windows back) are scheduled: `work` runs `delay` seconds of virtual time from now.
    // Without a scheduler they run at once.
    using Scheduler = DisplayArrangement::Scheduler;
    void setScheduler(Scheduler scheduler) { arrangement_.setScheduler(std::move(scheduler)); }

    // Moves or resizes the Dock on the display (size 0 or edge none: no Dock). Only the
    // visible frames change, so the system sends the screen-parameters notification alone,
    // without reconfiguration callbacks.
    void setDock(const std::string& name, DockEdge edge, double size) {
        arrangement_.setDock(name, edge, size);
    }

    const std::vector<SimDisplay>& displays() const { return arrangement_.displays(); }
    const SimDisplay* display(DisplayID id) const { return arrangement_.display(id); }
    const SimDisplay* displayNamed(std::string_view name) const {
        return arrangement_.displayNamed(name);
    }
    // The display this one mirrors while it is attached, else none.
    const SimDisplay* mirrorTarget(const SimDisplay& display) const {
        return arrangement_.mirrorTarget(display);
    }
    // The displays that have a screen (all but mirroring ones), in the system's order.
    std::vector<const SimDisplay*> screenDisplays() const { return arrangement_.screenDisplays(); }
    // The screen display at 0,0; else the first screen display; else none.
    const SimDisplay* primaryDisplay() const { return arrangement_.primaryDisplay(); }
    double primaryHeight() const { return arrangement_.primaryHeight(); }
    Rect frameCocoa(const SimDisplay& display) const { return arrangement_.frameCocoa(display); }
    // The bounds less the menu bar and the Dock on its edge.
    Rect visibleFrameAX(const SimDisplay& display) const {
        return arrangement_.visibleFrameAX(display);
    }
    Rect visibleFrameCocoa(const SimDisplay& display) const {
        return arrangement_.visibleFrameCocoa(display);
    }
    // The screen display that holds the largest part of the rectangle; none if it is on
    // no display.
    const SimDisplay* displayForFrame(const Rect& frame) const {
        return arrangement_.displayForFrame(frame);
    }
    // The same, else the primary display: where the system puts a window that is on no
    // display when it fills, zooms or clamps it. None only without displays.
    const SimDisplay* displayForFrameOrPrimary(const Rect& frame) const {
        return arrangement_.displayForFrameOrPrimary(frame);
    }
    static Rect menuBarFrame(const SimDisplay& display) {
        return DisplayArrangement::menuBarFrame(display);
    }
    // None: no Dock.
    static std::optional<Rect> dockFrame(const SimDisplay& display) {
        return DisplayArrangement::dockFrame(display);
    }

    // Where the display adapters deliver the system's display events (one handler each;
    // an empty function removes it).
    void setReconfigurationHandler(ReconfigurationHandler handler) {
        arrangement_.setReconfigurationHandler(std::move(handler));
    }
    void setScreenParametersHandler(std::function<void()> handler) {
        arrangement_.setScreenParametersHandler(std::move(handler));
    }

    // --- Applications -----------------------------------------------------------------
    // An application with the default bundle id com.example.<name lower-cased>; pid 0
    // means the next free one from 500 up.
    static SimApp makeApp(std::string name);
    std::int32_t launchApp(SimApp app);
    // The application ends; its windows go with it.
    void quitApp(std::int32_t pid);
    const std::vector<SimApp>& apps() const { return apps_; }
    // Any running application, Gridmere included.
    SimApp* findApp(std::int32_t pid);
    const SimApp* findApp(std::int32_t pid) const;
    SimApp* appNamed(std::string_view name);

    // --- Windows ----------------------------------------------------------------------
    // A window with defaults: list name = title, full-screen green button, layer 0.
    static SimWindow makeWindow(std::int32_t pid, std::string title, Rect frame) {
        return WindowStack::makeWindow(pid, std::move(title), frame);
    }
    // Opens the window in front of the others of its level (`layer`; windows of a higher
    // level stay in front of it) and returns its number (number 0 means the next unused
    // one). A window opened full screen keeps `frame` to come back to.
    std::uint32_t openWindow(SimWindow window);
    // Opens the windows one after another, as many openWindow calls would, in one move of
    // the window list when they share a level; all or none are opened.
    std::vector<std::uint32_t> openWindows(std::vector<SimWindow> windows);
    void closeWindow(std::uint32_t number) { stack_.close(number); }
    // A user's move: the frame is taken as given.
    void moveWindow(std::uint32_t number, const Rect& frame) { stack_.move(number, frame); }
    void renameWindow(std::uint32_t number, std::string title) {
        stack_.rename(number, std::move(title));
    }
    // Brings the window to the front of its level.
    void raiseWindow(std::uint32_t number) { stack_.raise(number); }
    void setMinimized(std::uint32_t number, bool minimized) {
        stack_.setMinimized(number, minimized);
    }
    // Full screen: the window covers its display and leaves the current Space; leaving it
    // brings back the frame it had before.
    void setFullScreen(std::uint32_t number, bool fullscreen) {
        stack_.setFullScreen(number, fullscreen, arrangement_);
    }
    // The application's own zoom: between the window's frame and its screen's visible
    // frame, remembering the frame to go back to.
    void zoomNatively(std::uint32_t number) { stack_.zoomNatively(number, arrangement_); }
    // The size an application gives a window asked to take `requested`: no larger than
    // its maximum and than the visible frame of the screen it is on now, in its size
    // steps, no smaller than its minimum. (A window moved to a larger screen can grow
    // only once it is there.)
    Size constrainedSize(const SimWindow& window, Size requested) const {
        return stack_.constrainedSize(window, requested, arrangement_);
    }
    // Where the system lets a window's frame be: its top edge not above the menu bar of
    // the display it is on (a window placed higher is pushed down below it).
    Rect belowMenuBar(const Rect& frame) const {
        return WindowStack::belowMenuBar(frame, arrangement_);
    }
    // Where the system lets a window be dragged or placed through accessibility: below
    // the menu bar as above, and with some of its title bar on a display below that
    // display's menu bar, so the user can always drag it back. A title bar that would be
    // on no display is brought onto the nearest one, `titlebar::reachableWidth` of it in.
    Rect reachableFrame(const Rect& frame) const {
        return WindowStack::reachableFrame(frame, arrangement_);
    }
    // Whether the window's green button takes presses.
    static bool greenButtonEnabled(const SimWindow& window) {
        return WindowStack::greenButtonEnabled(window);
    }
    // The level a window with this subrole opens at unless a scenario says otherwise.
    static int defaultLayer(WindowSubrole subrole) { return WindowStack::defaultLayer(subrole); }

    const std::deque<SimWindow>& windows() const { return stack_.windows(); }
    // The windows of one process, front to back.
    std::vector<const SimWindow*> windowsOf(std::int32_t pid) const {
        return stack_.windowsOf(pid);
    }
    SimWindow* findWindow(std::uint32_t number) { return stack_.find(number); }
    const SimWindow* findWindow(std::uint32_t number) const { return stack_.find(number); }
    SimWindow* frontmostWindowTitled(std::string_view title) {
        return stack_.frontmostTitled(title);
    }
    // The record name of the window in the window list, if it has one.
    static std::optional<std::string> listNameOf(const SimWindow& window) {
        return WindowStack::listNameOf(window);
    }
    // On the current Space and visible: not minimized, not full screen, not on another
    // Space, not of a hidden application. Such windows are on the on-screen window list
    // and take part in hit-testing.
    bool isOnScreen(const SimWindow& window) const;
    // The frontmost on-screen window under the point and the deepest part there.
    // Windows that let the mouse through are passed over.
    std::optional<HitResult> hitTest(Point p) const;
    // The menu bar, Dock or desktop of the display under the point; none off every display.
    // The menu bar spans the display's top; a Dock covers its edge below the menu bar.
    std::optional<SystemHit> systemPartAt(Point p) const { return arrangement_.systemPartAt(p); }
    // What the application does when one of its window's title-bar buttons is clicked:
    // close, minimize, and the green button zooms (a zoom button, or a full-screen button
    // clicked with Option) or takes the window full screen and back. A window that cannot
    // be resized has its green button disabled.
    void pressButton(std::uint32_t number, titlebar::Button button, bool option = false) {
        stack_.pressButton(number, button, option, arrangement_);
    }

    // --- Pointer ----------------------------------------------------------------------
    // Where the pointer is, in accessibility coordinates; Cocoa coordinates flip about the
    // primary display's height. Placing it sends no event (SimEvents does that). When its
    // display goes away, the system brings it onto the nearest point of a remaining screen
    // (silently, as a warp: no mouse-moved event).
    Point pointer() const { return pointer_; }
    Point pointerCocoa() const;
    void setPointer(Point p) { pointer_ = p; }

    // --- Permissions ------------------------------------------------------------------
    // Whether Gridmere's process holds the permission now. Screen Recording granted while
    // the process runs takes effect only when it is launched again (launchOwnProcess);
    // withdrawing any permission takes effect at once.
    bool granted(Permission permission) const { return system_.granted(permission); }
    // Whether the user's settings grant it (what the process gets at its next launch).
    bool grantedInSettings(Permission permission) const {
        return system_.grantedInSettings(permission);
    }
    void grant(Permission permission) { system_.grant(permission); }
    // A permission the user allowed before Gridmere was launched: granted, and held by the
    // running process.
    void grantAtLaunch(Permission permission) { system_.grantAtLaunch(permission); }
    void revoke(Permission permission) { system_.revoke(permission); }
    // Gridmere's process starts (again): it takes the permissions the settings grant.
    void launchOwnProcess() { system_.launchOwnProcess(); }
    // A newly installed Gridmere: nothing granted, and no prompt shown yet.
    void freshInstall() { system_.freshInstall(); }
    // A request for the permission while it was missing. Input Monitoring and Screen
    // Recording prompt once per install: a later request shows nothing. Accessibility's
    // check prompts every time it is asked to. Asking grants nothing by itself.
    void notePrompt(Permission permission) { system_.notePrompt(permission); }
    std::uint64_t prompts(Permission permission) const { return system_.prompts(permission); }

    // --- Activation -------------------------------------------------------------------
    // An application was made the active one (what a click on an activating window of an
    // application that is not active does). Kept in order, so a test can prove that
    // something activated nobody.
    void activate(std::int32_t pid) { system_.activate(pid); }
    const std::vector<std::int32_t>& activations() const { return system_.activations(); }
    // The user focuses the window: it comes to the front, its application becomes the
    // active one, and it is the key window (whose screen is NSScreen's main screen).
    void focusWindow(std::uint32_t number);
    // The key window while it is still open and on screen, else none.
    const SimWindow* keyWindow() const;
    // The application the keyboard goes to (the system-wide element's
    // AXFocusedApplication): the last one activated while it still runs, else the owner of
    // the frontmost window on screen; Gridmere never, as it is never activated. None when
    // no application has a window on screen.
    std::optional<std::int32_t> focusedApp() const;
    // An application's focused window (AXFocusedWindow): the key window when it is the
    // application's, else its frontmost window on screen; none when it has none.
    const SimWindow* focusedWindow(std::int32_t pid) const;
    // Whether the application is the active one (the last one activated).
    bool isActive(std::int32_t pid) const { return system_.lastActivated() == pid; }

    SystemFaults& faults() { return faults_; }
    const SystemFaults& faults() const { return faults_; }

    // --- Menu bar and workspace -------------------------------------------------------
    // Gridmere's status items, shown on every display's menu bar (SimStatusBar keeps them),
    // and the menu open under one of them.
    std::vector<SimStatusItem>& statusItems() { return system_.statusItems(); }
    const std::vector<SimStatusItem>& statusItems() const { return system_.statusItems(); }
    std::optional<SimOpenMenu>& openMenu() { return system_.openMenu(); }
    const std::optional<SimOpenMenu>& openMenu() const { return system_.openMenu(); }
    // The URLs applications asked the system to open, in order.
    std::vector<std::string>& openedURLs() { return system_.openedURLs(); }
    const std::vector<std::string>& openedURLs() const { return system_.openedURLs(); }

private:
    // What a display change does to the windows and the pointer (DisplayArrangement::Owner).
    const SystemFaults& faultsInForce() const override { return faults_; }
    Tenants tenantsOf(DisplayID display) const override;
    void carry(const Tenants& tenants, Point delta) override;
    void refit(const Tenants& tenants, const SimDisplay& display) override;
    void shiftAllBut(const Tenants& staying, Point delta) override;
    void evict(const Tenants& tenants, const Rect& gone, const std::string& key) override;
    void screenBack(DisplayID display, const std::string& key) override;
    void displaysChanged() override;

    SimApp own_;
    std::vector<SimApp> apps_;
    // Positions in apps_ by pid, kept as applications launch and quit.
    std::unordered_map<std::int32_t, std::size_t> appIndex_;
    std::int32_t nextPid_ = firstAppPid;
    SystemFaults faults_;
    Point pointer_;
    // Permissions, activation and the key window, status items, the open menu, opened URLs.
    SystemState system_;
    // The displays, their arrangement, sleep and wake.
    DisplayArrangement arrangement_;
    // The windows, front to back.
    WindowStack stack_;
};

} // namespace gridmere::sim
