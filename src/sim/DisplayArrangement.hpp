#pragma once

#include "platform/Displays.hpp"
#include "platform/Geometry.hpp"
#include "platform/WindowLevel.hpp"
#include "sim/SystemFaults.hpp"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace gridmere::sim {

enum class DockEdge { none, bottom, left, right };

struct SimDisplay {
    // The largest display the simulated system attaches, per side: far past any panel
    // made, and small enough that every pixel count is a whole number a size_t holds
    // exactly (the system reports pixel sizes as integers).
    static constexpr double maxPoints = 100000;
    static constexpr double maxPixels = 1000000;

    std::string name;
    DisplayID id = 0;                // run-time id: new on every attach
    std::optional<std::string> uuid; // none: the display reports no UUID
    std::uint32_t vendor = 0;
    std::uint32_t model = 0;
    std::uint32_t serial = 0;
    bool builtin = false;
    Size pixels;               // whole pixels, 1 to maxPixels (default: twice the point size)
    Rect bounds;               // global display coordinates, in points
    double menuBarHeight = 25; // every display shows its own menu bar
    DockEdge dock = DockEdge::none;
    double dockSize = 0;
    std::optional<std::string> mirrors; // name of the display this one mirrors
    bool hasScreenNumber = true;        // false: its screen's device description lacks it
    // What it does while the Mac sleeps. By kind: an external display of a Mac with a
    // built-in one (a laptop) loses its link and goes away, then comes back in stages after
    // the wake; the displays of a Mac without a built-in one only go dark.
    enum class Sleep { byKind, drops, stays };
    Sleep sleep = Sleep::byKind;
};

// One call of the display-reconfiguration callbacks: (display, CGDisplayChangeSummaryFlags).
struct ReconfigurationCall {
    DisplayID display = 0;
    std::uint32_t flags = 0;
    friend bool operator==(const ReconfigurationCall&, const ReconfigurationCall&) = default;
};

// What the system itself shows under a point when no window is in front there: a
// display's menu bar, its Dock, or the desktop. `area` is the part's rectangle, `level`
// its window level (windows of a higher level cover it).
enum class SystemPart { menuBar, dock, desktop };
struct SystemHit {
    SystemPart part = SystemPart::desktop;
    DisplayID display = 0;
    Rect area;
    int level = windowlevel::normal;
};

// The rectangle moved by an offset.
inline Rect shifted(const Rect& r, Point delta) {
    return {r.x + delta.x, r.y + delta.y, r.width, r.height};
}

// The displays of the simulated desktop, in the system's order (the order they were
// attached), and what the system does as they change: attach and detach (also in stages,
// as a display comes back), arrangement, mode and mirroring, the Dock, sleep and wake. It
// announces each change the way the system does (a begin-flagged reconfiguration call per
// display while nothing has changed yet, then the change, then the change calls, then the
// screen-parameters notification) and answers where displays, their menu bars, Docks and
// visible frames are. It holds no window and no pointer: what a change does to the area of
// a display it tells its Owner, at the moment the system moves what lies there.
class DisplayArrangement {
public:
    static constexpr DisplayID firstDisplayId = 1;
    static constexpr double stageInterval = 3.0;
    static constexpr double wakeReturnDelay = 12.0;

    using ReconfigurationHandler = std::function<void(const std::vector<ReconfigurationCall>&)>;
    using Scheduler = std::function<void(double delay, std::function<void()> work)>;

    // What the arrangement needs of the world that owns it, passed to every operation that
    // changes the displays: the faults in force, and the keeper of what lies on the
    // displays (windows, the pointer), which moves them as the displays change. The later
    // steps an operation schedules (staged returns, returns after a wake) keep the owner it
    // was given, so the owner lives as long as the arrangement (World holds both).
    class Owner {
    public:
        // What lies on a display, opaque to the arrangement: it is asked for before the
        // display changes and handed back with what happened to it.
        using Tenants = std::vector<std::uint32_t>;

        virtual const SystemFaults& faultsInForce() const = 0;
        // What lies on the display now (by where it is), before it changes.
        virtual Tenants tenantsOf(DisplayID display) const = 0;
        // The display moved by `delta`: its tenants move with it.
        virtual void carry(const Tenants& tenants, Point delta) = 0;
        // The display took new bounds: its tenants are kept inside it.
        virtual void refit(const Tenants& tenants, const SimDisplay& display) = 0;
        // The whole arrangement moved by `delta` (a new display took the origin):
        // everything but `staying` moves with it.
        virtual void shiftAllBut(const Tenants& staying, Point delta) = 0;
        // The display that had bounds `gone` went away: its tenants go onto the primary
        // display, remembered under the display's key until it comes back.
        virtual void evict(const Tenants& tenants, const Rect& gone, const std::string& key) = 0;
        // The display with this key has a screen again.
        virtual void screenBack(DisplayID display, const std::string& key) = 0;
        // The displays changed (before the change calls go out).
        virtual void displaysChanged() = 0;

    protected:
        Owner() = default;
        Owner(const Owner&) = default;
        Owner& operator=(const Owner&) = default;
        ~Owner() = default;
    };

    // See World for the meaning of each.
    static SimDisplay makeDisplay(std::string name, Rect bounds);
    static std::string uuidForName(std::string_view name);
    // What a display is known by when it comes back: its UUID, else its name.
    static std::string displayKey(const SimDisplay& display);

    DisplayID attach(SimDisplay display, Owner& owner);
    void detach(const std::string& name, bool early, Owner& owner);
    void arrange(const std::string& name, Point origin, Owner& owner);
    void setMode(const std::string& name, Size size, Owner& owner);
    DisplayID attachStaged(SimDisplay display, Owner& owner);
    void reshape(DisplayID id, std::optional<std::string> mirrors, Rect bounds,
                 std::optional<Size> pixels, Owner& owner);
    void setDock(const std::string& name, DockEdge edge, double size);

    void sleep(Owner& owner);
    void wake(Owner& owner);
    bool asleep() const { return asleep_; }

    void setScheduler(Scheduler scheduler) { scheduler_ = std::move(scheduler); }
    // Runs `work` `delay` seconds of virtual time from now (at once without a scheduler).
    void schedule(double delay, std::function<void()> work);
    void setReconfigurationHandler(ReconfigurationHandler handler);
    void setScreenParametersHandler(std::function<void()> handler);

    const std::vector<SimDisplay>& displays() const { return displays_; }
    const SimDisplay* display(DisplayID id) const;
    const SimDisplay* displayNamed(std::string_view name) const;
    const SimDisplay* mirrorTarget(const SimDisplay& display) const;
    std::vector<const SimDisplay*> screenDisplays() const;
    const SimDisplay* primaryDisplay() const;
    double primaryHeight() const;
    Rect frameCocoa(const SimDisplay& display) const;
    Rect visibleFrameAX(const SimDisplay& display) const;
    Rect visibleFrameCocoa(const SimDisplay& display) const;
    const SimDisplay* displayForFrame(const Rect& frame) const;
    const SimDisplay* displayForFrameOrPrimary(const Rect& frame) const;
    static Rect menuBarFrame(const SimDisplay& display);
    static std::optional<Rect> dockFrame(const SimDisplay& display);
    std::optional<SystemHit> systemPartAt(Point p) const;
    // The nearest point of a screen to `p`, where the system brings a pointer left off
    // every screen; none when `p` is on one (or there is no screen).
    std::optional<Point> nearestOnScreen(Point p) const;

private:
    SimDisplay* mutableDisplayNamed(std::string_view name);
    // Throws WorldError for a display the system could not attach (no name, a name in
    // use, a size or origin out of range, pixel counts that are not whole).
    void checkAttachable(const SimDisplay& display) const;
    // Runs one reconfiguration: the begin calls, then `change` (which returns the calls
    // that follow it), then the screen-parameters notification.
    void reconfigure(std::vector<DisplayID> affected,
                     const std::function<std::vector<ReconfigurationCall>()>& change, Owner& owner);
    void emit(const std::vector<ReconfigurationCall>& calls);
    void notifyScreens();
    // Tells the owner that the display has a screen again (a mirror holds no windows of
    // its own: the system waits for its screen).
    void reportScreenBack(DisplayID id, Owner& owner);

    std::vector<SimDisplay> displays_;
    DisplayID nextDisplayId_ = firstDisplayId;
    ReconfigurationHandler reconfigurationHandler_;
    std::function<void()> screenParametersHandler_;
    Scheduler scheduler_;
    bool asleep_ = false;
    bool changedWhileAsleep_ = false;
    std::vector<SimDisplay> sleptAway_; // displays that dropped while asleep, to come back
};

} // namespace gridmere::sim
