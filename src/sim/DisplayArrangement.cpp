/*
 * Keeps the simulated desktop's displays in a vector in attach order and answers where they are,
 * treating a display that mirrors another attached display as no screen of its own. The primary
 * display is the screen at 0,0, else the first screen, and every frame query is built on it. Each
 * change (attach, detach, arrange, mode, reshape) runs through reconfigure. It sends the begin
 * calls, runs a change lambda that edits displays_ and the Owner's tenants, then sends the change
 * calls and the screen-parameters notification as far as the faults allow. Staged returns and
 * returns after a wake are chained through schedule, and each step looks its display up again
 * first.
 */
#include "sim/DisplayArrangement.hpp"

#include "sim/WorldError.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <openssl/evp.h>
#include <utility>

namespace gridmere::sim {

namespace {

// A display's pixel size unless it says otherwise: twice its size in points (a Retina
// display), whole, and at least one pixel a side, also for a fractional size in points.
Size defaultPixels(Size points) {
    // Example: 1440.4 points round to 2881 pixels; 0.2 points round to 0 and are raised to 1.
    return {std::max(1.0, std::round(points.width * 2)),
            std::max(1.0, std::round(points.height * 2))};
}

} // namespace

std::string DisplayArrangement::uuidForName(std::string_view name) {
    // A name-based UUID (RFC 4122 version 5: SHA-1 over a namespace and the name), so a
    // display that comes back under the same name has the same UUID in every run.
    static constexpr std::array<unsigned char, 16> displayNamespace = {
        0x3f, 0x1c, 0x6a, 0x52, 0x8e, 0x0b, 0x4d, 0x21,
        0x9a, 0x47, 0x5e, 0x2d, 0x61, 0xc0, 0x7b, 0x14};
    // The input is the 16 fixed namespace bytes followed by the name's bytes.
    std::string input(displayNamespace.begin(), displayNamespace.end());
    input.append(name);
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    unsigned int length = 0;
    // SHA-1 gives 20 bytes; only the first 16 are used below, and `length` is not read.
    EVP_Digest(input.data(), input.size(), digest.data(), &length, EVP_sha1(), nullptr);
    // Sets the high nibble of byte 6 to 5 (version 5) and the top two bits of byte 8 to binary 10
    // (the RFC 4122 variant).
    digest[6] = static_cast<unsigned char>((digest[6] & 0x0f) | 0x50);
    digest[8] = static_cast<unsigned char>((digest[8] & 0x3f) | 0x80);
    std::string text;
    char hex[3];
    for (int i = 0; i < 16; ++i) {
        // Dashes before bytes 4, 6, 8 and 10 give the 8-4-4-4-12 grouping, 36 uppercase characters
        // in all.
        if (i == 4 || i == 6 || i == 8 || i == 10)
            text.push_back('-');
        std::snprintf(hex, sizeof hex, "%02X", digest[static_cast<std::size_t>(i)]);
        text.append(hex);
    }
    return text;
}

SimDisplay DisplayArrangement::makeDisplay(std::string name, Rect bounds) {
    SimDisplay d;
    // The UUID is taken before `name` is moved from.
    d.uuid = uuidForName(name);
    d.name = std::move(name);
    d.bounds = bounds;
    // Pixels come from the absolute size, so a rectangle with a negative width still gets a
    // positive pixel count.
    d.pixels = defaultPixels({bounds.absWidth(), bounds.absHeight()});
    return d;
}

// The pointers returned by these lookups point into displays_, so any push_back or erase there
// invalidates them.
const SimDisplay* DisplayArrangement::display(DisplayID id) const {
    for (const auto& d : displays_)
        if (d.id == id)
            return &d;
    return nullptr;
}

const SimDisplay* DisplayArrangement::displayNamed(std::string_view name) const {
    for (const auto& d : displays_)
        if (d.name == name)
            return &d;
    return nullptr;
}

SimDisplay* DisplayArrangement::mutableDisplayNamed(std::string_view name) {
    for (auto& d : displays_)
        if (d.name == name)
            return &d;
    return nullptr;
}

const SimDisplay* DisplayArrangement::mirrorTarget(const SimDisplay& display) const {
    // A display with no `mirrors`, one naming itself, or one naming a display that is not attached
    // counts as a screen.
    if (!display.mirrors || *display.mirrors == display.name)
        return nullptr;
    return displayNamed(*display.mirrors);
}

std::vector<const SimDisplay*> DisplayArrangement::screenDisplays() const {
    std::vector<const SimDisplay*> result;
    for (const auto& d : displays_)
        if (!mirrorTarget(d))
            result.push_back(&d);
    return result;
}

// Returns null only when screenDisplays is empty.
const SimDisplay* DisplayArrangement::primaryDisplay() const {
    const auto screens = screenDisplays();
    for (const auto* d : screens)
        if (d->bounds.minX() == 0 && d->bounds.minY() == 0)
            return d;
    return screens.empty() ? nullptr : screens.front();
}

double DisplayArrangement::primaryHeight() const {
    const auto* primary = primaryDisplay();
    // With no primary, the height is 0 and the flips below work against 0.
    return primary ? primary->bounds.absHeight() : 0;
}

Rect DisplayArrangement::frameCocoa(const SimDisplay& display) const {
    return flippedVertically(display.bounds, primaryHeight());
}

// AX frames have a top-left origin with y growing down. Example: 1440x900 at 0,0 with a 25-point
// menu bar and a 70-point bottom Dock gives {0, 25, 1440, 805}.
Rect DisplayArrangement::visibleFrameAX(const SimDisplay& display) const {
    Rect r{display.bounds.minX(), display.bounds.minY(), display.bounds.absWidth(),
           display.bounds.absHeight()};
    // Every display shows its own menu bar (separate Spaces per display).
    r.y += display.menuBarHeight;
    r.height -= display.menuBarHeight;
    switch (display.dock) {
    case DockEdge::bottom:
        r.height -= display.dockSize;
        break;
    case DockEdge::left:
        r.x += display.dockSize;
        r.width -= display.dockSize;
        break;
    case DockEdge::right:
        // A right Dock only narrows the frame; the origin stays.
        r.width -= display.dockSize;
        break;
    case DockEdge::none:
        break;
    }
    // A Dock or menu bar taller than the display would leave a negative size; it is clamped to 0.
    r.width = std::max(0.0, r.width);
    r.height = std::max(0.0, r.height);
    return r;
}

Rect DisplayArrangement::visibleFrameCocoa(const SimDisplay& display) const {
    return flippedVertically(visibleFrameAX(display), primaryHeight());
}

// Picks the screen with the largest overlap. Ties keep the earlier screen because the comparison
// is strict, mirrors are never picked, and a frame that touches no screen gives null.
const SimDisplay* DisplayArrangement::displayForFrame(const Rect& frame) const {
    const SimDisplay* best = nullptr;
    double bestArea = 0;
    for (const auto* d : screenDisplays()) {
        const double area = frame.overlapArea(d->bounds);
        if (area > bestArea) {
            best = d;
            bestArea = area;
        }
    }
    return best;
}

const SimDisplay* DisplayArrangement::displayForFrameOrPrimary(const Rect& frame) const {
    const auto* display = displayForFrame(frame);
    return display ? display : primaryDisplay();
}

void DisplayArrangement::setReconfigurationHandler(ReconfigurationHandler handler) {
    reconfigurationHandler_ = std::move(handler);
}

void DisplayArrangement::setScreenParametersHandler(std::function<void()> handler) {
    screenParametersHandler_ = std::move(handler);
}

// Empty lists send nothing, as when a change lambda found its display gone and returned {}.
void DisplayArrangement::emit(const std::vector<ReconfigurationCall>& calls) {
    if (reconfigurationHandler_ && !calls.empty())
        reconfigurationHandler_(calls);
}

void DisplayArrangement::notifyScreens() {
    if (screenParametersHandler_)
        screenParametersHandler_();
}

// Without a scheduler, `work` runs inside the caller, so staged steps and burst repeats happen
// nested and at once.
void DisplayArrangement::schedule(double delay, std::function<void()> work) {
    if (scheduler_)
        scheduler_(delay, std::move(work));
    else
        work();
}

void DisplayArrangement::reconfigure(
    std::vector<DisplayID> affected,
    const std::function<std::vector<ReconfigurationCall>()>& change, Owner& owner) {
    // The system announces a reconfiguration to every online display, not only to the
    // ones it concerns, and then reports each display that changed.
    std::vector<ReconfigurationCall> begin;
    // The begin list is taken before the change. Affected ids not yet attached, such as the id a
    // new display is about to get, are added after every attached display.
    for (const auto& d : displays_)
        begin.push_back({d.id, displayflags::beginConfiguration});
    for (auto id : affected)
        if (!display(id))
            begin.push_back({id, displayflags::beginConfiguration});
    // A sleeping process hears nothing; what it missed is told at the wake.
    if (asleep_) {
        // Asleep: the change still happens and the owner hears of it, but no callback or
        // notification goes out; wake tells the screens once.
        change();
        owner.displaysChanged();
        changedWhileAsleep_ = true;
        return;
    }
    using Notices = SystemFaults::DisplayNotices;
    const SystemFaults& faults = owner.faultsInForce();
    const Notices notices = faults.displayNotices;
    // callbacks means both the calls and the notification; any other non-silent setting means the
    // notification only; silent means neither.
    const bool callbacks = notices == Notices::callbacks;
    const bool notification = notices != Notices::silent;
    if (callbacks)
        emit(begin);
    // The change runs after begin handlers have had their turn, and they may already have removed
    // the display. This is why every change lambda looks its display up again.
    const auto after = change();
    // The owner updates before the change calls go out, so handlers see the new state.
    owner.displaysChanged();
    if (callbacks)
        emit(after);
    if (notification)
        notifyScreens();
    // Some systems repeat the whole announcement several times for one change.
    for (int i = 1; i < faults.displayBurst && i < SystemFaults::maxDisplayBurst; ++i)
        schedule(i * SystemFaults::burstSpacing, [this, begin, after, callbacks, notification] {
            // A repeat that falls due while asleep is dropped.
            if (asleep_)
                return;
            if (callbacks) {
                emit(begin);
                emit(after);
            }
            if (notification)
                notifyScreens();
        });
}

std::optional<Point> DisplayArrangement::nearestOnScreen(Point pointer) const {
    const auto screens = screenDisplays();
    const SimDisplay* nearest = nullptr;
    Point best;
    double bestDistance = 0;
    for (const auto* d : screens) {
        if (d->bounds.contains(pointer))
            return std::nullopt;
        // The nearest point inside (the maximum edges are outside the display).
        const Rect& b = d->bounds;
        // Maximum edges are exclusive, so the point is clamped to maxX-1 and maxY-1; std::max
        // keeps the upper bound of the clamp from falling below the lower one for a side under 1
        // point. Example: screen {0,0,1440,900}, pointer (1500,50) gives (1439,50) at distance 61.
        const Point p{std::clamp(pointer.x, b.minX(), std::max(b.minX(), b.maxX() - 1)),
                      std::clamp(pointer.y, b.minY(), std::max(b.minY(), b.maxY() - 1))};
        const double distance = std::hypot(p.x - pointer.x, p.y - pointer.y);
        // Ties keep the earlier screen.
        if (!nearest || distance < bestDistance) {
            nearest = d;
            best = p;
            bestDistance = distance;
        }
    }
    if (!nearest)
        return std::nullopt;
    return best;
}

void DisplayArrangement::checkAttachable(const SimDisplay& display) const {
    if (display.name.empty())
        throw WorldError("a display needs a name");
    if (displayNamed(display.name))
        throw WorldError("display " + display.name + " is already attached");
    // Written as a negated comparison so a NaN size fails too.
    if (!(display.bounds.absWidth() > 0 && display.bounds.absHeight() > 0))
        throw WorldError("display " + display.name + " needs a positive size");
    if (!(display.bounds.absWidth() <= SimDisplay::maxPoints &&
          display.bounds.absHeight() <= SimDisplay::maxPoints) ||
        !std::isfinite(display.bounds.x) || !std::isfinite(display.bounds.y))
        throw WorldError("display " + display.name + " is larger than any display");
    const auto wholePixels = [](double n) {
        // Example: 2880 passes, while 2880.5, 0 and NaN fail.
        return n >= 1 && n <= SimDisplay::maxPixels && std::floor(n) == n;
    };
    if (!wholePixels(display.pixels.width) || !wholePixels(display.pixels.height))
        throw WorldError("display " + display.name + " needs a whole number of pixels from 1 to " +
                         std::to_string(static_cast<int>(SimDisplay::maxPixels)) + " per side");
}

DisplayID DisplayArrangement::attach(SimDisplay display, Owner& owner) {
    // Validation comes before an id is taken, so a rejected display uses up no id.
    checkAttachable(display);
    display.id = nextDisplayId_++;
    const DisplayID id = display.id;
    reconfigure(
        {id},
        [&] {
            std::uint32_t flags = displayflags::add;
            // The display is moved in inside the change lambda, so it appears in displays_ only
            // after the begin calls.
            displays_.push_back(std::move(display));
            if (mirrorTarget(displays_.back()))
                flags |= displayflags::mirror;
            return std::vector<ReconfigurationCall>{{id, flags}};
        },
        owner);
    // Called after the reconfiguration so the owner sees the display already attached; mirrors are
    // skipped there.
    reportScreenBack(id, owner);
    return id;
}

std::string DisplayArrangement::displayKey(const SimDisplay& display) {
    // The prefixes keep a UUID key and a name key from ever being equal.
    return display.uuid ? "uuid:" + *display.uuid : "name:" + display.name;
}

void DisplayArrangement::reportScreenBack(DisplayID id, Owner& owner) {
    const auto* d = display(id);
    if (!d || mirrorTarget(*d))
        return;
    owner.screenBack(id, displayKey(*d));
}

// Three stages, stageInterval apart. First the display is attached mirroring the primary, at the
// primary's bounds. Next it is unmirrored into a 2/3-size mode to the right of every screen at
// y=0. Last it takes its own bounds and pixels.
DisplayID DisplayArrangement::attachStaged(SimDisplay returning, Owner& owner) {
    // Where it ends up is checked now, not when a later step finds it unusable.
    checkAttachable(returning);
    const auto* primary = primaryDisplay();
    if (!primary)
        return attach(std::move(returning), owner); // nothing to mirror: it comes up as it is
    const Rect target = returning.bounds;
    const Size pixels = returning.pixels;
    SimDisplay mirrored = returning;
    mirrored.mirrors = primary->name;
    mirrored.bounds = primary->bounds;
    const DisplayID id = attach(std::move(mirrored), owner);
    // The lambda keeps `owner` by reference, so the owner must outlive the scheduled steps.
    schedule(stageInterval, [this, &owner, id, target, pixels] {
        // If the display was detached during the interval, this step does nothing and the last
        // step is never scheduled.
        if (!display(id))
            return;
        // A lower mode first, beside the others, as the system lights a display up before
        // it has read what the user chose for it.
        double right = 0;
        for (const auto* d : screenDisplays())
            right = std::max(right, d->bounds.maxX());
        // Example: target 2560x1440 with screens reaching x=1440 gives {1440, 0, 1707, 960}.
        const Rect interim{right, 0, std::round(target.absWidth() * 2 / 3),
                           std::round(target.absHeight() * 2 / 3)};
        // Passing no `mirrors` unmirrors it; the pixels default from the interim size.
        reshape(id, std::nullopt, interim, std::nullopt, owner);
        reportScreenBack(id, owner);
        schedule(stageInterval, [this, &owner, id, target, pixels] {
            const auto* d = display(id);
            if (!d)
                return;
            Rect settled = target;
            // The origin belongs to the display there now: the arrangement keeps the
            // interim place instead.
            const auto* origin = primaryDisplay();
            // If the target is the origin but another display holds it, the display keeps its
            // interim origin and takes only the target size.
            if (settled.minX() == 0 && settled.minY() == 0 && origin && origin->id != id)
                settled =
                    Rect{d->bounds.minX(), d->bounds.minY(), target.absWidth(), target.absHeight()};
            // Only this last step applies the pixel size the returning display carried.
            reshape(id, std::nullopt, settled, pixels, owner);
        });
    });
    return id;
}

void DisplayArrangement::reshape(DisplayID id, std::optional<std::string> mirrors, Rect bounds,
                                 std::optional<Size> pixels, Owner& owner) {
    // An unknown id throws before any begin call goes out.
    if (!display(id))
        throw WorldError("no display with id " + std::to_string(id));
    reconfigure(
        {id},
        [&] {
            auto* d = const_cast<SimDisplay*>(display(id));
            // A begin handler may have detached it.
            if (!d)
                return std::vector<ReconfigurationCall>{};
            const bool wasMirror = mirrorTarget(*d) != nullptr;
            // Tenants are asked for only when it was a screen; a mirror holds no windows of its
            // own.
            const auto riders = wasMirror ? Owner::Tenants{} : owner.tenantsOf(id);
            const Rect before = d->bounds;
            d->mirrors = std::move(mirrors);
            d->bounds = bounds;
            d->pixels = pixels.value_or(defaultPixels({bounds.absWidth(), bounds.absHeight()}));
            const bool isMirror = mirrorTarget(*d) != nullptr;
            std::uint32_t flags = 0;
            // Example: the interim step of attachStaged goes from mirror to screen with a new size
            // and origin, so the flags are unMirror, setMode and moved.
            if (wasMirror && !isMirror)
                flags |= displayflags::unMirror;
            if (!wasMirror && isMirror)
                flags |= displayflags::mirror;
            if (before.size() != bounds.size())
                flags |= displayflags::setMode;
            if (before.origin() != bounds.origin())
                flags |= displayflags::moved;
            if (!isMirror) {
                // Tenants are first moved by the origin's offset, then fitted into the new size;
                // fitting first would measure them against the old place.
                owner.carry(riders, {bounds.minX() - before.minX(), bounds.minY() - before.minY()});
                owner.refit(riders, *d);
            }
            return std::vector<ReconfigurationCall>{{id, flags}};
        },
        owner);
}

void DisplayArrangement::sleep(Owner& owner) {
    if (asleep_)
        throw WorldError("the desktop is already asleep");
    // Set before the detaches below, so their reconfigurations take the asleep branch and send
    // nothing.
    asleep_ = true;
    const bool laptop = std::any_of(displays_.begin(), displays_.end(),
                                    [](const SimDisplay& d) { return d.builtin; });
    // Names are collected first because detach erases from displays_, which would break a loop
    // over it.
    std::vector<std::string> dropping;
    for (const auto& d : displays_) {
        const bool drops = d.sleep == SimDisplay::Sleep::drops ||
                           (d.sleep == SimDisplay::Sleep::byKind && laptop && !d.builtin);
        if (drops)
            dropping.push_back(d.name);
    }
    for (const auto& name : dropping) {
        // The copy keeps name, UUID, bounds and pixels; it gets a new id when it attaches again.
        sleptAway_.push_back(*displayNamed(name));
        detach(name, false, owner);
    }
}

void DisplayArrangement::wake(Owner& owner) {
    if (!asleep_)
        throw WorldError("the desktop is not asleep");
    // Cleared first, so the scheduled returns below are not dropped by their asleep check.
    asleep_ = false;
    // The callbacks of what changed meanwhile are lost; the screens' new parameters are
    // told once.
    if (changedWhileAsleep_ &&
        owner.faultsInForce().displayNotices != SystemFaults::DisplayNotices::silent)
        notifyScreens();
    changedWhileAsleep_ = false;
    // Returns are staggered one second apart: at 12, 13, 14 seconds, in the order they dropped.
    double delay = wakeReturnDelay;
    // std::exchange empties sleptAway_, so a later sleep starts from an empty list.
    for (auto& d : std::exchange(sleptAway_, {})) {
        schedule(delay, [this, &owner, d = std::move(d)] {
            // A display of that name attached meanwhile (by hand) is not replaced.
            if (!asleep_ && !displayNamed(d.name))
                attachStaged(d, owner);
        });
        delay += 1;
    }
}

void DisplayArrangement::detach(const std::string& name, bool early, Owner& owner) {
    const auto* found = displayNamed(name);
    if (!found)
        throw WorldError("no display named " + name);
    const DisplayID id = found->id;
    // Compared before any change, while `found` is still valid.
    const bool wasPrimary = found == primaryDisplay();
    // Some systems pile the windows of a display that is going onto the one that stays
    // before they say anything, so that at the first callback the windows are already
    // gone from where the user left them. (Not when the primary display itself goes: the
    // arrangement must shift first.)
    const std::string key = displayKey(*found);
    if (early && !wasPrimary) {
        const Rect gone = found->bounds;
        owner.evict(owner.tenantsOf(id), gone, key);
    }
    reconfigure(
        {id},
        [&] {
            std::vector<ReconfigurationCall> after{{id, displayflags::remove}};
            auto it = std::find_if(displays_.begin(), displays_.end(),
                                   [&](const SimDisplay& d) { return d.id == id; });
            // The remove call is still reported.
            if (it == displays_.end())
                return after; // a begin callback detached it already
            const Rect gone = it->bounds;
            // Which windows were on it is decided while it is still there.
            const auto orphans = owner.tenantsOf(id);
            displays_.erase(it);

            // The system keeps a display at the origin: when the primary display leaves, the
            // first remaining screen takes its place and the whole arrangement shifts with it.
            const auto screens = screenDisplays();
            const bool originTaken = std::any_of(screens.begin(), screens.end(), [](const auto* d) {
                return d->bounds.minX() == 0 && d->bounds.minY() == 0;
            });
            // Shifts only when the display that left held the origin and no remaining screen does.
            // Example: primary {0,0} leaves and the next screen is at 1440,0, so delta is
            // (-1440,0). Every display, mirrors included, gets moved, and that screen also gets
            // setMain.
            if (!screens.empty() && !originTaken && gone.minX() == 0 && gone.minY() == 0) {
                const SimDisplay* next = screens.front();
                const DisplayID nextId = next->id;
                const Point delta{-next->bounds.minX(), -next->bounds.minY()};
                if (delta.x != 0 || delta.y != 0) {
                    for (auto& d : displays_) {
                        d.bounds = shifted(d.bounds, delta);
                        after.push_back({d.id, d.id == nextId
                                                   ? displayflags::moved | displayflags::setMain
                                                   : displayflags::moved});
                    }
                    // The orphans stay out of the shift, since they are evicted right after.
                    owner.shiftAllBut(orphans, delta);
                }
            }
            // Evicts here unless the windows were already evicted early above.
            if (!early || wasPrimary)
                owner.evict(orphans, gone, key);
            return after;
        },
        owner);
}

void DisplayArrangement::arrange(const std::string& name, Point origin, Owner& owner) {
    const auto* found = displayNamed(name);
    if (!found)
        throw WorldError("no display named " + name);
    const DisplayID id = found->id;
    // The display at the origin defines the coordinate spaces: the system moves the others
    // around it, never it, and no other display can take its place by being arranged.
    if (found == primaryDisplay() && (origin.x != 0 || origin.y != 0))
        throw WorldError("display " + name +
                         " is at the origin of the arrangement and cannot be moved; arrange "
                         "the other displays around it");
    if (found != primaryDisplay() && origin.x == 0 && origin.y == 0 && primaryDisplay())
        throw WorldError("display " + name + " cannot be arranged at 0,0: display " +
                         primaryDisplay()->name + " is at the origin of the arrangement");
    reconfigure(
        {id},
        [&] {
            auto* d = mutableDisplayNamed(name);
            if (!d)
                return std::vector<ReconfigurationCall>{};
            // Example: a display at (1440,0) arranged at (-1920,0) moves, with its tenants, by
            // (-3360,0).
            const Point delta{origin.x - d->bounds.minX(), origin.y - d->bounds.minY()};
            const auto riders = owner.tenantsOf(id);
            d->bounds = shifted(d->bounds, delta);
            owner.carry(riders, delta);
            return std::vector<ReconfigurationCall>{{id, displayflags::moved}};
        },
        owner);
}

void DisplayArrangement::setMode(const std::string& name, Size size, Owner& owner) {
    const auto* found = displayNamed(name);
    if (!found)
        throw WorldError("no display named " + name);
    // Rejects NaN, sizes out of range, and any height that would leave nothing under the menu bar.
    if (!(size.width > 0 && size.height > 0 && size.width <= SimDisplay::maxPoints &&
          size.height <= SimDisplay::maxPoints) ||
        size.height <= found->menuBarHeight)
        throw WorldError("display " + name + " has no mode of that size");
    const DisplayID id = found->id;
    reconfigure(
        {id},
        [&] {
            // Tenants are asked for before the bounds change, while they still lie on the old
            // area.
            const auto riders = owner.tenantsOf(id);
            auto* d = mutableDisplayNamed(name);
            if (!d)
                return std::vector<ReconfigurationCall>{};
            const Rect before = d->bounds;
            // The mode keeps the origin and changes only the size, with pixels derived from it.
            d->bounds = {before.minX(), before.minY(), size.width, size.height};
            d->pixels = defaultPixels(size);
            owner.refit(riders, *d);
            return std::vector<ReconfigurationCall>{{id, displayflags::setMode}};
        },
        owner);
}

void DisplayArrangement::setDock(const std::string& name, DockEdge edge, double size) {
    auto* d = mutableDisplayNamed(name);
    if (!d)
        throw WorldError("no display named " + name);
    d->dock = edge;
    d->dockSize = size;
    // No reconfiguration calls. The handler is called even while asleep and whatever
    // displayNotices says.
    if (screenParametersHandler_)
        screenParametersHandler_();
}

Rect DisplayArrangement::menuBarFrame(const SimDisplay& display) {
    const Rect& b = display.bounds;
    return {b.minX(), b.minY(), b.absWidth(), display.menuBarHeight};
}

std::optional<Rect> DisplayArrangement::dockFrame(const SimDisplay& display) {
    const Rect& b = display.bounds;
    const double size = display.dockSize;
    // A size that is zero, negative or NaN means no Dock.
    if (!(size > 0))
        return std::nullopt;
    switch (display.dock) {
    case DockEdge::bottom:
        // Example: 1440x900 at 0,0 with a 70-point bottom Dock gives {0, 830, 1440, 70}.
        return Rect{b.minX(), b.maxY() - size, b.absWidth(), size};
    case DockEdge::left:
        return Rect{b.minX(), b.minY(), size, b.absHeight()};
    case DockEdge::right:
        return Rect{b.maxX() - size, b.minY(), size, b.absHeight()};
    case DockEdge::none:
        break;
    }
    return std::nullopt;
}

std::optional<SystemHit> DisplayArrangement::systemPartAt(Point p) const {
    // The first screen in attach order that contains `p` answers. The menu bar is tested before
    // the Dock, so where a side Dock reaches under the menu bar, the menu bar wins.
    for (const auto* d : screenDisplays()) {
        if (!d->bounds.contains(p))
            continue;
        // The menu bar spans the top; a Dock on a side starts below it.
        if (const Rect bar = menuBarFrame(*d); bar.contains(p))
            return SystemHit{SystemPart::menuBar, d->id, bar, windowlevel::mainMenu};
        if (const auto dock = dockFrame(*d); dock && dock->contains(p))
            return SystemHit{SystemPart::dock, d->id, *dock, windowlevel::dock};
        // The desktop lies under every window level: level 0.
        return SystemHit{SystemPart::desktop, d->id, d->bounds, 0};
    }
    return std::nullopt;
}

} // namespace gridmere::sim
