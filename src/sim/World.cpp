#include "sim/World.hpp"

#include "platform/Hash.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <openssl/evp.h>
#include <utility>

namespace gridmere::sim {

namespace {

// Where the system puts a window of a display that went away: at the same offset from the
// top-left of the receiving visible frame, no larger than it (nor smaller than the
// window's minimum size), and pushed inside it.
Rect placeInside(const Rect& frame, const Rect& from, const Rect& into,
                 std::optional<Size> minSize) {
    double width = std::min(frame.absWidth(), into.absWidth());
    double height = std::min(frame.absHeight(), into.absHeight());
    if (minSize) {
        width = std::max(width, minSize->width);
        height = std::max(height, minSize->height);
    }
    double x = into.minX() + (frame.minX() - from.minX());
    double y = into.minY() + (frame.minY() - from.minY());
    x = std::max(into.minX(), std::min(x, into.maxX() - width));
    y = std::max(into.minY(), std::min(y, into.maxY() - height));
    return {x, y, width, height};
}

// A display's pixel size unless it says otherwise: twice its size in points (a Retina
// display), whole, and at least one pixel a side, also for a fractional size in points.
Size defaultPixels(Size points) {
    return {std::max(1.0, std::round(points.width * 2)),
            std::max(1.0, std::round(points.height * 2))};
}

} // namespace

World::World(std::int32_t ownPid) {
    own_.pid = ownPid;
    own_.name = ownName;
    own_.bundleId = ownBundleId;
    // Gridmere asks its own panels nothing through another process.
    own_.latency = AnswerTimes::fixed(0);
}

// --- Displays -------------------------------------------------------------------------

std::string World::uuidForName(std::string_view name) {
    // A name-based UUID (RFC 4122 version 5: SHA-1 over a namespace and the name), so a
    // display that comes back under the same name has the same UUID in every run.
    static constexpr std::array<unsigned char, 16> displayNamespace = {
        0x3f, 0x1c, 0x6a, 0x52, 0x8e, 0x0b, 0x4d, 0x21,
        0x9a, 0x47, 0x5e, 0x2d, 0x61, 0xc0, 0x7b, 0x14};
    std::string input(displayNamespace.begin(), displayNamespace.end());
    input.append(name);
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    unsigned int length = 0;
    EVP_Digest(input.data(), input.size(), digest.data(), &length, EVP_sha1(), nullptr);
    digest[6] = static_cast<unsigned char>((digest[6] & 0x0f) | 0x50);
    digest[8] = static_cast<unsigned char>((digest[8] & 0x3f) | 0x80);
    std::string text;
    char hex[3];
    for (int i = 0; i < 16; ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10)
            text.push_back('-');
        std::snprintf(hex, sizeof hex, "%02X", digest[static_cast<std::size_t>(i)]);
        text.append(hex);
    }
    return text;
}

SimDisplay World::makeDisplay(std::string name, Rect bounds) {
    SimDisplay d;
    d.uuid = uuidForName(name);
    d.name = std::move(name);
    d.bounds = bounds;
    d.pixels = defaultPixels({bounds.absWidth(), bounds.absHeight()});
    return d;
}

const SimDisplay* World::display(DisplayID id) const {
    for (const auto& d : displays_)
        if (d.id == id)
            return &d;
    return nullptr;
}

const SimDisplay* World::displayNamed(std::string_view name) const {
    for (const auto& d : displays_)
        if (d.name == name)
            return &d;
    return nullptr;
}

SimDisplay* World::mutableDisplayNamed(std::string_view name) {
    for (auto& d : displays_)
        if (d.name == name)
            return &d;
    return nullptr;
}

const SimDisplay* World::mirrorTarget(const SimDisplay& display) const {
    if (!display.mirrors || *display.mirrors == display.name)
        return nullptr;
    return displayNamed(*display.mirrors);
}

std::vector<const SimDisplay*> World::screenDisplays() const {
    std::vector<const SimDisplay*> result;
    for (const auto& d : displays_)
        if (!mirrorTarget(d))
            result.push_back(&d);
    return result;
}

const SimDisplay* World::primaryDisplay() const {
    const auto screens = screenDisplays();
    for (const auto* d : screens)
        if (d->bounds.minX() == 0 && d->bounds.minY() == 0)
            return d;
    return screens.empty() ? nullptr : screens.front();
}

double World::primaryHeight() const {
    const auto* primary = primaryDisplay();
    return primary ? primary->bounds.absHeight() : 0;
}

Rect World::frameCocoa(const SimDisplay& display) const {
    return flippedVertically(display.bounds, primaryHeight());
}

Rect World::visibleFrameAX(const SimDisplay& display) const {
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
        r.width -= display.dockSize;
        break;
    case DockEdge::none:
        break;
    }
    r.width = std::max(0.0, r.width);
    r.height = std::max(0.0, r.height);
    return r;
}

Rect World::visibleFrameCocoa(const SimDisplay& display) const {
    return flippedVertically(visibleFrameAX(display), primaryHeight());
}

const SimDisplay* World::displayForFrame(const Rect& frame) const {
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

const SimDisplay* World::displayForFrameOrPrimary(const Rect& frame) const {
    const auto* display = displayForFrame(frame);
    return display ? display : primaryDisplay();
}

void World::setReconfigurationHandler(ReconfigurationHandler handler) {
    reconfigurationHandler_ = std::move(handler);
}

void World::setScreenParametersHandler(std::function<void()> handler) {
    screenParametersHandler_ = std::move(handler);
}

void World::emit(const std::vector<ReconfigurationCall>& calls) {
    if (reconfigurationHandler_ && !calls.empty())
        reconfigurationHandler_(calls);
}

void World::notifyScreens() {
    if (screenParametersHandler_)
        screenParametersHandler_();
}

void World::schedule(double delay, std::function<void()> work) {
    if (scheduler_)
        scheduler_(delay, std::move(work));
    else
        work();
}

void World::reconfigure(std::vector<DisplayID> affected,
                        const std::function<std::vector<ReconfigurationCall>()>& change) {
    // The system announces a reconfiguration to every online display, not only to the
    // ones it concerns, and then reports each display that changed.
    std::vector<ReconfigurationCall> begin;
    for (const auto& d : displays_)
        begin.push_back({d.id, displayflags::beginConfiguration});
    for (auto id : affected)
        if (!display(id))
            begin.push_back({id, displayflags::beginConfiguration});
    // A sleeping process hears nothing; what it missed is told at the wake.
    if (asleep_) {
        change();
        keepPointerOnScreen();
        changedWhileAsleep_ = true;
        return;
    }
    using Notices = SystemFaults::DisplayNotices;
    const Notices notices = faults_.displayNotices;
    const bool callbacks = notices == Notices::callbacks;
    const bool notification = notices != Notices::silent;
    if (callbacks)
        emit(begin);
    const auto after = change();
    keepPointerOnScreen();
    if (callbacks)
        emit(after);
    if (notification)
        notifyScreens();
    // Some systems repeat the whole announcement several times for one change.
    for (int i = 1; i < faults_.displayBurst && i < SystemFaults::maxDisplayBurst; ++i)
        schedule(i * SystemFaults::burstSpacing, [this, begin, after, callbacks, notification] {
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

void World::keepPointerOnScreen() {
    const auto screens = screenDisplays();
    const SimDisplay* nearest = nullptr;
    Point best;
    double bestDistance = 0;
    for (const auto* d : screens) {
        if (d->bounds.contains(pointer_))
            return;
        // The nearest point inside (the maximum edges are outside the display).
        const Rect& b = d->bounds;
        const Point p{std::clamp(pointer_.x, b.minX(), std::max(b.minX(), b.maxX() - 1)),
                      std::clamp(pointer_.y, b.minY(), std::max(b.minY(), b.maxY() - 1))};
        const double distance = std::hypot(p.x - pointer_.x, p.y - pointer_.y);
        if (!nearest || distance < bestDistance) {
            nearest = d;
            best = p;
            bestDistance = distance;
        }
    }
    if (nearest)
        pointer_ = best;
}

void World::checkAttachable(const SimDisplay& display) const {
    if (display.name.empty())
        throw WorldError("a display needs a name");
    if (displayNamed(display.name))
        throw WorldError("display " + display.name + " is already attached");
    if (!(display.bounds.absWidth() > 0 && display.bounds.absHeight() > 0))
        throw WorldError("display " + display.name + " needs a positive size");
    if (!(display.bounds.absWidth() <= SimDisplay::maxPoints &&
          display.bounds.absHeight() <= SimDisplay::maxPoints) ||
        !std::isfinite(display.bounds.x) || !std::isfinite(display.bounds.y))
        throw WorldError("display " + display.name + " is larger than any display");
    const auto wholePixels = [](double n) {
        return n >= 1 && n <= SimDisplay::maxPixels && std::floor(n) == n;
    };
    if (!wholePixels(display.pixels.width) || !wholePixels(display.pixels.height))
        throw WorldError("display " + display.name + " needs a whole number of pixels from 1 to " +
                         std::to_string(static_cast<int>(SimDisplay::maxPixels)) + " per side");
}

DisplayID World::attachDisplay(SimDisplay display) {
    checkAttachable(display);
    display.id = nextDisplayId_++;
    const DisplayID id = display.id;
    reconfigure({id}, [&] {
        std::uint32_t flags = displayflags::add;
        displays_.push_back(std::move(display));
        if (mirrorTarget(displays_.back()))
            flags |= displayflags::mirror;
        return std::vector<ReconfigurationCall>{{id, flags}};
    });
    schedulePutBack(id);
    return id;
}

std::string World::displayKey(const SimDisplay& display) {
    return display.uuid ? "uuid:" + *display.uuid : "name:" + display.name;
}

void World::schedulePutBack(DisplayID id) {
    const auto* d = display(id);
    if (!d || mirrorTarget(*d))
        return; // a mirror holds no windows of its own: the system waits for its screen
    auto found = piled_.find(displayKey(*d));
    if (found == piled_.end())
        return;
    auto windows = std::move(found->second);
    piled_.erase(found);
    if (!faults_.putBackOnReconnect)
        return;
    schedule(SystemFaults::putBackDelay, [this, id, windows = std::move(windows)] {
        const auto* home = display(id);
        if (!home || mirrorTarget(*home))
            return;
        const Rect visible = visibleFrameAX(*home);
        for (const auto& piled : windows) {
            auto* w = findWindow(piled.number);
            if (!w || w->fullscreen)
                continue;
            const Rect target = shifted(piled.offsetFrame, home->bounds.origin());
            w->frame = placeInside(target, visible, visible, w->minSize);
        }
    });
}

DisplayID World::attachDisplayStaged(SimDisplay returning) {
    // Where it ends up is checked now, not when a later step finds it unusable.
    checkAttachable(returning);
    const auto* primary = primaryDisplay();
    if (!primary)
        return attachDisplay(std::move(returning)); // nothing to mirror: it comes up as it is
    const Rect target = returning.bounds;
    const Size pixels = returning.pixels;
    SimDisplay mirrored = returning;
    mirrored.mirrors = primary->name;
    mirrored.bounds = primary->bounds;
    const DisplayID id = attachDisplay(std::move(mirrored));
    schedule(stageInterval, [this, id, target, pixels] {
        if (!display(id))
            return;
        // A lower mode first, beside the others, as the system lights a display up before
        // it has read what the user chose for it.
        double right = 0;
        for (const auto* d : screenDisplays())
            right = std::max(right, d->bounds.maxX());
        const Rect interim{right, 0, std::round(target.absWidth() * 2 / 3),
                           std::round(target.absHeight() * 2 / 3)};
        reshapeDisplay(id, std::nullopt, interim);
        schedulePutBack(id);
        schedule(stageInterval, [this, id, target, pixels] {
            const auto* d = display(id);
            if (!d)
                return;
            Rect settled = target;
            // The origin belongs to the display there now: the arrangement keeps the
            // interim place instead.
            const auto* origin = primaryDisplay();
            if (settled.minX() == 0 && settled.minY() == 0 && origin && origin->id != id)
                settled =
                    Rect{d->bounds.minX(), d->bounds.minY(), target.absWidth(), target.absHeight()};
            reshapeDisplay(id, std::nullopt, settled, pixels);
        });
    });
    return id;
}

void World::reshapeDisplay(DisplayID id, std::optional<std::string> mirrors, Rect bounds,
                           std::optional<Size> pixels) {
    if (!display(id))
        throw WorldError("no display with id " + std::to_string(id));
    reconfigure({id}, [&] {
        auto* d = const_cast<SimDisplay*>(display(id));
        if (!d)
            return std::vector<ReconfigurationCall>{};
        const bool wasMirror = mirrorTarget(*d) != nullptr;
        const auto riders = wasMirror ? std::vector<std::uint32_t>{} : windowsOn(id);
        const Rect before = d->bounds;
        d->mirrors = std::move(mirrors);
        d->bounds = bounds;
        d->pixels = pixels.value_or(defaultPixels({bounds.absWidth(), bounds.absHeight()}));
        const bool isMirror = mirrorTarget(*d) != nullptr;
        std::uint32_t flags = 0;
        if (wasMirror && !isMirror)
            flags |= displayflags::unMirror;
        if (!wasMirror && isMirror)
            flags |= displayflags::mirror;
        if (before.size() != bounds.size())
            flags |= displayflags::setMode;
        if (before.origin() != bounds.origin())
            flags |= displayflags::moved;
        if (!isMirror) {
            const Point delta{bounds.minX() - before.minX(), bounds.minY() - before.minY()};
            const Rect visible = visibleFrameAX(*d);
            for (auto number : riders) {
                auto& w = stack_.ref(number);
                WindowStack::shift(w, delta);
                w.frame =
                    w.fullscreen ? d->bounds : placeInside(w.frame, visible, visible, w.minSize);
            }
        }
        return std::vector<ReconfigurationCall>{{id, flags}};
    });
}

void World::sleep() {
    if (asleep_)
        throw WorldError("the desktop is already asleep");
    asleep_ = true;
    const bool laptop = std::any_of(displays_.begin(), displays_.end(),
                                    [](const SimDisplay& d) { return d.builtin; });
    std::vector<std::string> dropping;
    for (const auto& d : displays_) {
        const bool drops = d.sleep == SimDisplay::Sleep::drops ||
                           (d.sleep == SimDisplay::Sleep::byKind && laptop && !d.builtin);
        if (drops)
            dropping.push_back(d.name);
    }
    for (const auto& name : dropping) {
        sleptAway_.push_back(*displayNamed(name));
        detachDisplay(name);
    }
}

void World::wake() {
    if (!asleep_)
        throw WorldError("the desktop is not asleep");
    asleep_ = false;
    // The callbacks of what changed meanwhile are lost; the screens' new parameters are
    // told once.
    if (changedWhileAsleep_ && faults_.displayNotices != SystemFaults::DisplayNotices::silent)
        notifyScreens();
    changedWhileAsleep_ = false;
    double delay = wakeReturnDelay;
    for (auto& d : std::exchange(sleptAway_, {})) {
        schedule(delay, [this, d = std::move(d)] {
            // A display of that name attached meanwhile (by hand) is not replaced.
            if (!asleep_ && !displayNamed(d.name))
                attachDisplayStaged(d);
        });
        delay += 1;
    }
}

std::vector<std::uint32_t> World::windowsOn(DisplayID id) const {
    std::vector<std::uint32_t> result;
    for (const auto& w : stack_.windows()) {
        const auto* home = displayForFrame(w.frame);
        if (home && home->id == id)
            result.push_back(w.number);
    }
    return result;
}

void World::moveOrphans(const std::vector<std::uint32_t>& orphans, const Rect& gone,
                        const std::string& key) {
    const auto* primary = primaryDisplay();
    if (!primary)
        return;
    const Rect visible = visibleFrameAX(*primary);
    const Rect primaryBounds = primary->bounds;
    auto& remembered = piled_[key];
    remembered.clear();
    for (auto number : orphans) {
        auto& w = stack_.ref(number);
        if (!w.fullscreen)
            remembered.push_back({number, shifted(w.frame, {-gone.minX(), -gone.minY()})});
        if (w.fullscreen) {
            if (w.frameBeforeFullscreen)
                w.frameBeforeFullscreen =
                    placeInside(*w.frameBeforeFullscreen, gone, visible, w.minSize);
            w.frame = primaryBounds;
        } else {
            w.frame = placeInside(w.frame, gone, visible, w.minSize);
        }
        w.nativeZoomRestore.reset();
    }
}

void World::detachDisplay(const std::string& name, bool early) {
    const auto* found = displayNamed(name);
    if (!found)
        throw WorldError("no display named " + name);
    const DisplayID id = found->id;
    const bool wasPrimary = found == primaryDisplay();
    // Some systems pile the windows of a display that is going onto the one that stays
    // before they say anything, so that at the first callback the windows are already
    // gone from where the user left them. (Not when the primary display itself goes: the
    // arrangement must shift first.)
    const std::string key = displayKey(*found);
    if (early && !wasPrimary) {
        const Rect gone = found->bounds;
        moveOrphans(windowsOn(id), gone, key);
    }
    reconfigure({id}, [&] {
        std::vector<ReconfigurationCall> after{{id, displayflags::remove}};
        auto it = std::find_if(displays_.begin(), displays_.end(),
                               [&](const SimDisplay& d) { return d.id == id; });
        if (it == displays_.end())
            return after; // a begin callback detached it already
        const Rect gone = it->bounds;
        // Which windows were on it is decided while it is still there.
        const auto orphans = windowsOn(id);
        displays_.erase(it);

        // The system keeps a display at the origin: when the primary display leaves, the
        // first remaining screen takes its place and the whole arrangement shifts with it.
        const auto screens = screenDisplays();
        const bool originTaken = std::any_of(screens.begin(), screens.end(), [](const auto* d) {
            return d->bounds.minX() == 0 && d->bounds.minY() == 0;
        });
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
                stack_.shiftAllBut(orphans, delta);
            }
        }
        if (!early || wasPrimary)
            moveOrphans(orphans, gone, key);
        return after;
    });
}

void World::arrangeDisplay(const std::string& name, Point origin) {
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
    reconfigure({id}, [&] {
        auto* d = mutableDisplayNamed(name);
        if (!d)
            return std::vector<ReconfigurationCall>{};
        const Point delta{origin.x - d->bounds.minX(), origin.y - d->bounds.minY()};
        const auto riders = windowsOn(id);
        d->bounds = shifted(d->bounds, delta);
        for (auto number : riders)
            WindowStack::shift(stack_.ref(number), delta);
        return std::vector<ReconfigurationCall>{{id, displayflags::moved}};
    });
}

void World::setDisplayMode(const std::string& name, Size size) {
    const auto* found = displayNamed(name);
    if (!found)
        throw WorldError("no display named " + name);
    if (!(size.width > 0 && size.height > 0 && size.width <= SimDisplay::maxPoints &&
          size.height <= SimDisplay::maxPoints) ||
        size.height <= found->menuBarHeight)
        throw WorldError("display " + name + " has no mode of that size");
    const DisplayID id = found->id;
    reconfigure({id}, [&] {
        const auto riders = windowsOn(id);
        auto* d = mutableDisplayNamed(name);
        if (!d)
            return std::vector<ReconfigurationCall>{};
        const Rect before = d->bounds;
        d->bounds = {before.minX(), before.minY(), size.width, size.height};
        d->pixels = defaultPixels(size);
        const Rect visible = visibleFrameAX(*d);
        for (auto number : riders) {
            auto& w = stack_.ref(number);
            if (w.fullscreen)
                w.frame = d->bounds;
            else
                w.frame = placeInside(w.frame, visible, visible, w.minSize);
        }
        return std::vector<ReconfigurationCall>{{id, displayflags::setMode}};
    });
}

void World::setDock(const std::string& name, DockEdge edge, double size) {
    auto* d = mutableDisplayNamed(name);
    if (!d)
        throw WorldError("no display named " + name);
    d->dock = edge;
    d->dockSize = size;
    if (screenParametersHandler_)
        screenParametersHandler_();
}

// --- Applications ---------------------------------------------------------------------

double AnswerTimes::next() {
    const std::uint64_t draw = mix64(seed ^ mix64(answered++));
    // The top 53 bits as a fraction in [0, 1).
    const double u = static_cast<double>(draw >> 11) * 0x1.0p-53;
    return least + spread * (u * u) * (u * u);
}

SimApp World::makeApp(std::string name) {
    SimApp app;
    std::string lower = name;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // Each application its own sequence of answer times, the same in every run.
    std::uint64_t seed = 14695981039346656037ULL; // FNV-1a over the name
    for (unsigned char c : name)
        seed = (seed ^ c) * 1099511628211ULL;
    app.latency = AnswerTimes::healthy(seed);
    app.bundleId = "com.example." + lower;
    app.name = std::move(name);
    return app;
}

std::int32_t World::launchApp(SimApp app) {
    // Applications without a colour of their own get the next one of a palette, so that
    // windows of different applications are told apart in shots.
    static constexpr std::uint32_t palette[] = {0x4a90d9, 0xe0a030, 0x5bb36a, 0xd9739b,
                                                0x8e6cc7, 0x3fb0b0, 0xc0504d, 0x7a8b99};
    if (app.color == 0)
        app.color = palette[apps_.size() % std::size(palette)];
    if (app.pid == 0) {
        while (findApp(nextPid_))
            ++nextPid_;
        app.pid = nextPid_++;
    } else if (findApp(app.pid)) {
        throw WorldError("pid " + std::to_string(app.pid) + " is already in use");
    }
    const auto pid = app.pid;
    appIndex_[pid] = apps_.size();
    apps_.push_back(std::move(app));
    return pid;
}

void World::quitApp(std::int32_t pid) {
    auto found = appIndex_.find(pid);
    if (found == appIndex_.end())
        throw WorldError("no application with pid " + std::to_string(pid));
    const std::size_t gone = found->second;
    apps_.erase(apps_.begin() + static_cast<std::ptrdiff_t>(gone));
    appIndex_.erase(found);
    for (auto& [otherPid, position] : appIndex_)
        if (position > gone)
            --position;
    stack_.closeAllOf(pid);
}

SimApp* World::findApp(std::int32_t pid) {
    if (pid == own_.pid)
        return &own_;
    auto found = appIndex_.find(pid);
    return found == appIndex_.end() ? nullptr : &apps_[found->second];
}

const SimApp* World::findApp(std::int32_t pid) const {
    return const_cast<World*>(this)->findApp(pid);
}

SimApp* World::appNamed(std::string_view name) {
    for (auto& a : apps_)
        if (a.name == name)
            return &a;
    return name == own_.name ? &own_ : nullptr;
}

// --- Windows --------------------------------------------------------------------------

std::uint32_t World::openWindow(SimWindow window) {
    return stack_.open(std::move(window), *this,
                       [this](std::int32_t pid) { return findApp(pid) != nullptr; });
}

std::vector<std::uint32_t> World::openWindows(std::vector<SimWindow> windows) {
    return stack_.open(std::move(windows), *this,
                       [this](std::int32_t pid) { return findApp(pid) != nullptr; });
}

Rect World::belowMenuBar(const Rect& frame) const {
    // The display whose area holds the middle of the top edge; a top edge above every
    // display belongs to the display that holds most of the window.
    const Point top{frame.midX(), frame.minY()};
    const SimDisplay* home = nullptr;
    for (const auto* d : screenDisplays())
        if (d->bounds.contains(top)) {
            home = d;
            break;
        }
    if (!home)
        home = displayForFrame(frame);
    if (!home)
        return frame;
    const double lowest = home->bounds.minY() + home->menuBarHeight;
    if (frame.minY() >= lowest)
        return frame;
    return {frame.x, lowest, frame.width, frame.height};
}

Rect World::reachableFrame(const Rect& frame) const {
    Rect r = belowMenuBar(frame);
    if (!std::isfinite(r.x) || !std::isfinite(r.y) || !std::isfinite(r.width))
        return r;
    const auto grabbable = [](const SimDisplay& d) {
        const double top = d.bounds.minY() + std::min(d.menuBarHeight, d.bounds.absHeight());
        return Rect{d.bounds.minX(), top, d.bounds.absWidth(), d.bounds.maxY() - top};
    };
    const Rect bar = titlebar::barFrame(r);
    const SimDisplay* nearest = nullptr;
    double nearestDistance = 0;
    for (const auto* d : screenDisplays()) {
        const Rect area = grabbable(*d);
        if (bar.intersects(area))
            return r;
        const double dx = std::max({0.0, area.minX() - bar.maxX(), bar.minX() - area.maxX()});
        const double dy = std::max({0.0, area.minY() - bar.maxY(), bar.minY() - area.maxY()});
        const double distance = std::hypot(dx, dy);
        if (!nearest || distance < nearestDistance) {
            nearest = d;
            nearestDistance = distance;
        }
    }
    if (!nearest)
        return r;
    const Rect area = grabbable(*nearest);
    const double reach = std::min(titlebar::reachableWidth, r.absWidth());
    r.x = std::clamp(r.x, area.minX() - r.absWidth() + reach,
                     std::max(area.minX() - r.absWidth() + reach, area.maxX() - reach));
    r.y = std::clamp(r.y, area.minY(), std::max(area.minY(), area.maxY() - titlebar::height));
    return r;
}

bool World::isOnScreen(const SimWindow& window) const {
    if (window.minimized || window.fullscreen || window.otherSpace)
        return false;
    const auto* app = findApp(window.pid);
    return app && !app->hidden;
}

Rect World::menuBarFrame(const SimDisplay& display) {
    const Rect& b = display.bounds;
    return {b.minX(), b.minY(), b.absWidth(), display.menuBarHeight};
}

std::optional<Rect> World::dockFrame(const SimDisplay& display) {
    const Rect& b = display.bounds;
    const double size = display.dockSize;
    if (!(size > 0))
        return std::nullopt;
    switch (display.dock) {
    case DockEdge::bottom:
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

std::optional<HitResult> World::hitTest(Point p) const {
    return stack_.hitTest(p, [this](const SimWindow& w) { return isOnScreen(w); });
}

std::optional<SystemHit> World::systemPartAt(Point p) const {
    for (const auto* d : screenDisplays()) {
        if (!d->bounds.contains(p))
            continue;
        // The menu bar spans the top; a Dock on a side starts below it.
        if (const Rect bar = menuBarFrame(*d); bar.contains(p))
            return SystemHit{SystemPart::menuBar, d->id, bar, windowlevel::mainMenu};
        if (const auto dock = dockFrame(*d); dock && dock->contains(p))
            return SystemHit{SystemPart::dock, d->id, *dock, windowlevel::dock};
        return SystemHit{SystemPart::desktop, d->id, d->bounds, 0};
    }
    return std::nullopt;
}

void World::focusWindow(std::uint32_t number) {
    raiseWindow(number);
    activate(stack_.ref(number).pid);
    system_.setKeyWindow(number);
}

const SimWindow* World::keyWindow() const {
    const auto number = system_.keyWindowNumber();
    if (!number)
        return nullptr;
    const auto* w = findWindow(*number);
    return w && isOnScreen(*w) ? w : nullptr;
}

std::optional<std::int32_t> World::focusedApp() const {
    if (const auto last = system_.lastActivated(); last && *last != ownPid() && findApp(*last))
        return last;
    for (const auto& w : stack_.windows())
        if (isOnScreen(w) && w.pid != ownPid())
            return w.pid;
    return std::nullopt;
}

const SimWindow* World::focusedWindow(std::int32_t pid) const {
    if (const auto* key = keyWindow(); key && key->pid == pid)
        return key;
    for (const SimWindow* w : windowsOf(pid))
        if (isOnScreen(*w))
            return w;
    return nullptr;
}

// --- Pointer --------------------------------------------------------------------------

Point World::pointerCocoa() const {
    return flippedVertically(pointer_, primaryHeight());
}

} // namespace gridmere::sim
