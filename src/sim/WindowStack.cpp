/*
 * Keeps the simulated desktop's windows in a front-to-back deque grouped by layer, with a set of
 * taken numbers and a lazily rebuilt index from number and pid to positions. Each operation that
 * inserts, erases or reorders windows calls windowsReordered, so the next find or windowsOf
 * rebuilds the index under a lock; frame edits leave positions and the index intact. Display
 * changes reach windows through windowsOn, carry, keepInside and pile; pile stores frames relative
 * to the lost display under a key, so that takePiled and putBack can restore them when it returns.
 */
#include "sim/WindowStack.hpp"

#include "sim/WorldError.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

namespace gridmere::sim {

namespace titlebar {

Rect buttonFrame(const Rect& windowFrame, Button button) {
    // The button's enum position is its slot: close 0, minimize 1, zoom 2, so zoom's left edge is
    // 8 + 2 × 20 = 48 points in.
    const double index = static_cast<double>(static_cast<int>(button));
    return {windowFrame.minX() + closeLeft + index * buttonSpacing, windowFrame.minY() + buttonTop,
            buttonSize, buttonSize};
}

Rect barFrame(const Rect& windowFrame) {
    // A window shorter than the title bar is all bar.
    return {windowFrame.minX(), windowFrame.minY(), windowFrame.absWidth(),
            std::min(height, windowFrame.absHeight())};
}

Rect contentFrame(const Rect& windowFrame) {
    // The content starts below the bar and takes the remaining height, which is zero, never
    // negative, when the window is no taller than the bar.
    const double bar = std::min(height, windowFrame.absHeight());
    return {windowFrame.minX(), windowFrame.minY() + bar, windowFrame.absWidth(),
            windowFrame.absHeight() - bar};
}

} // namespace titlebar

namespace {

// Where the system puts a window of a display that went away: at the same offset from the
// top-left of the receiving visible frame, no larger than it (nor smaller than the
// window's minimum size), and pushed inside it.
Rect placeInside(const Rect& frame, const Rect& from, const Rect& into,
                 std::optional<Size> minSize) {
    // Shrinking to the receiving frame comes first and the minimum size second, so a minimum
    // larger than the frame wins and the window is then pinned at the frame's left or top edge and
    // overflows the other side.
    double width = std::min(frame.absWidth(), into.absWidth());
    double height = std::min(frame.absHeight(), into.absHeight());
    if (minSize) {
        width = std::max(width, minSize->width);
        height = std::max(height, minSize->height);
    }
    // The offset from the old frame's top-left is kept; e.g. a window at x 1500 on a display
    // starting at x 1440 lands 60 points right of the new frame's left edge, then is clamped so
    // its right edge stays inside.
    double x = into.minX() + (frame.minX() - from.minX());
    double y = into.minY() + (frame.minY() - from.minY());
    x = std::max(into.minX(), std::min(x, into.maxX() - width));
    y = std::max(into.minY(), std::min(y, into.maxY() - height));
    return {x, y, width, height};
}

} // namespace

SimWindow WindowStack::makeWindow(std::int32_t pid, std::string title, Rect frame) {
    SimWindow w;
    w.pid = pid;
    w.title = std::move(title);
    w.frame = frame;
    return w;
}

void WindowStack::prepareToOpen(SimWindow& window, const DisplayArrangement& displays,
                                const ProcessCheck& runs) {
    if (!runs(window.pid))
        throw WorldError("no application with pid " + std::to_string(window.pid));
    // Number 0 means unassigned: the counter skips taken numbers. An explicit number must be free,
    // and it pushes the counter past itself so later automatic numbers never collide with it.
    if (window.number == 0) {
        while (windowNumbers_.contains(nextWindowNumber_))
            ++nextWindowNumber_;
        window.number = nextWindowNumber_++;
    } else if (windowNumbers_.contains(window.number)) {
        throw WorldError("window number " + std::to_string(window.number) + " is already in use");
    } else {
        nextWindowNumber_ = std::max(nextWindowNumber_, window.number + 1);
    }
    // A window opened full screen remembers its given frame for leaving full screen and covers its
    // display's bounds; with no display at all the frame stays as given.
    if (window.fullscreen) {
        window.frameBeforeFullscreen = window.frame;
        const auto* home = displays.displayForFrameOrPrimary(window.frame);
        if (home)
            window.frame = home->bounds;
    }
    // The number is reserved only after every check above has passed.
    windowNumbers_.insert(window.number);
}

std::uint32_t WindowStack::open(SimWindow window, const DisplayArrangement& displays,
                                const ProcessCheck& runs) {
    prepareToOpen(window, displays, runs);
    const auto number = window.number;
    const int layer = window.layer;
    // A new window goes in front of its own level, behind any window of a higher layer.
    windows_.insert(frontOfLevel(layer), std::move(window));
    windowsReordered();
    return number;
}

std::vector<std::uint32_t> WindowStack::open(std::vector<SimWindow> windows,
                                             const DisplayArrangement& displays,
                                             const ProcessCheck& runs) {
    std::vector<std::uint32_t> numbers;
    numbers.reserve(windows.size());
    // All windows are checked and numbered before any enters the list; if one fails, the numbers
    // already reserved are released and none is opened.
    try {
        for (SimWindow& window : windows) {
            prepareToOpen(window, displays, runs);
            numbers.push_back(window.number);
        }
    } catch (...) {
        for (const auto number : numbers)
            windowNumbers_.erase(number);
        throw;
    }
    // When all share one layer they are inserted as one block in reverse, so the vector's last
    // window ends up frontmost; mixed layers go one at a time in front of their level, giving the
    // same order within each level.
    const bool oneLevel = std::all_of(windows.begin(), windows.end(), [&](const SimWindow& w) {
        return w.layer == windows.front().layer;
    });
    if (oneLevel && !windows.empty()) {
        // The last one opened is the frontmost.
        const int layer = windows.front().layer;
        windows_.insert(frontOfLevel(layer), std::make_move_iterator(windows.rbegin()),
                        std::make_move_iterator(windows.rend()));
    } else {
        for (SimWindow& window : windows) {
            const int layer = window.layer;
            windows_.insert(frontOfLevel(layer), std::move(window));
        }
    }
    windowsReordered();
    return numbers;
}

void WindowStack::indexWindows() const {
    WindowIndex& index = windowIndex_;
    // Double-checked: the acquire load skips the lock while the index is current, the re-check
    // under the lock stops a second thread rebuilding what the first just built, and the release
    // store publishes the maps.
    if (index.valid.load(std::memory_order_acquire))
        return;
    std::lock_guard lock(index.mutex);
    if (index.valid.load(std::memory_order_relaxed))
        return;
    index.byNumber.clear();
    index.byPid.clear();
    // byPid lists positions in deque order, so windowsOf returns a process's windows front to
    // back.
    for (std::size_t i = 0; i < windows_.size(); ++i) {
        index.byNumber.emplace(windows_[i].number, i);
        index.byPid[windows_[i].pid].push_back(i);
    }
    index.valid.store(true, std::memory_order_release);
}

SimWindow* WindowStack::find(std::uint32_t number) {
    indexWindows();
    auto found = windowIndex_.byNumber.find(number);
    return found == windowIndex_.byNumber.end() ? nullptr : &windows_[found->second];
}

const SimWindow* WindowStack::find(std::uint32_t number) const {
    // The const look-up reuses the non-const one, which changes only the mutable index.
    return const_cast<WindowStack*>(this)->find(number);
}

std::vector<const SimWindow*> WindowStack::windowsOf(std::int32_t pid) const {
    indexWindows();
    std::vector<const SimWindow*> result;
    auto found = windowIndex_.byPid.find(pid);
    if (found != windowIndex_.byPid.end()) {
        result.reserve(found->second.size());
        for (const std::size_t i : found->second)
            result.push_back(&windows_[i]);
    }
    return result;
}

std::deque<SimWindow>::iterator WindowStack::frontOfLevel(int layer) {
    // With windows kept from higher to lower layer, the first one at or below the layer is where
    // this level begins; the result is the end when every window is higher.
    return std::find_if(windows_.begin(), windows_.end(),
                        [&](const SimWindow& w) { return w.layer <= layer; });
}

SimWindow& WindowStack::ref(std::uint32_t number) {
    auto* w = find(number);
    if (!w)
        throw WorldError("no window #" + std::to_string(number));
    return *w;
}

// Scans front to back without the index, so among windows sharing a title the frontmost is
// returned.
SimWindow* WindowStack::frontmostTitled(std::string_view title) {
    for (auto& w : windows_)
        if (w.title == title)
            return &w;
    return nullptr;
}

void WindowStack::shift(SimWindow& window, Point delta) {
    // Remembered frames move too, so leaving full screen or undoing a zoom returns the window to
    // the same place relative to the moved frame.
    window.frame = shifted(window.frame, delta);
    if (window.frameBeforeFullscreen)
        window.frameBeforeFullscreen = shifted(*window.frameBeforeFullscreen, delta);
    if (window.nativeZoomRestore)
        window.nativeZoomRestore = shifted(*window.nativeZoomRestore, delta);
}

void WindowStack::shiftAllBut(const std::vector<std::uint32_t>& staying, Point delta) {
    for (auto& w : windows_)
        if (std::find(staying.begin(), staying.end(), w.number) == staying.end())
            shift(w, delta);
}

void WindowStack::close(std::uint32_t number) {
    // ref throws for an unknown number before anything is erased.
    ref(number);
    windows_.erase(std::find_if(windows_.begin(), windows_.end(),
                                [&](const SimWindow& w) { return w.number == number; }));
    windowNumbers_.erase(number);
    windowsReordered();
}

void WindowStack::closeAllOf(std::int32_t pid) {
    // Erases in one pass, releasing each number as its window goes.
    std::erase_if(windows_, [&](const SimWindow& w) {
        if (w.pid != pid)
            return false;
        windowNumbers_.erase(w.number);
        return true;
    });
    windowsReordered();
}

void WindowStack::raise(std::uint32_t number) {
    ref(number);
    const auto it = std::find_if(windows_.begin(), windows_.end(),
                                 [&](const SimWindow& w) { return w.number == number; });
    // The windows of its level in front of it step back by one; the rest stay put.
    const auto front = frontOfLevel(it->layer);
    // Rotating [front, it] brings the window to the level's front; when it is already there
    // nothing moves and the index stays valid.
    if (front < it) {
        std::rotate(front, it, it + 1);
        windowsReordered();
    }
}

void WindowStack::setFullScreen(std::uint32_t number, bool fullscreen,
                                const DisplayArrangement& displays) {
    auto& w = ref(number);
    // Asking for the current state does nothing, not even bump the button generation.
    if (w.fullscreen == fullscreen)
        return;
    // The title bar is built anew on each side of full screen, its buttons with it.
    ++w.greenButtonGeneration;
    if (fullscreen) {
        const auto* home = displays.displayForFrameOrPrimary(w.frame);
        w.frameBeforeFullscreen = w.frame;
        if (home)
            w.frame = home->bounds;
        w.fullscreen = true;
    } else {
        // Leaving keeps the current frame when none was remembered.
        if (w.frameBeforeFullscreen)
            w.frame = *w.frameBeforeFullscreen;
        w.frameBeforeFullscreen.reset();
        w.fullscreen = false;
    }
}

void WindowStack::zoomNatively(std::uint32_t number, const DisplayArrangement& displays) {
    auto& w = ref(number);
    const auto* home = displays.displayForFrameOrPrimary(w.frame);
    // With no display at all the zoom does nothing.
    if (!home)
        return;
    // The application's standard frame: its own size where it has one (kept at the
    // window's top-left corner as far as the screen allows), else the whole visible frame;
    // either way no more than the window may take.
    const Rect visible = displays.visibleFrameAX(*home);
    const Size size =
        constrainedSize(w, w.standardSize ? *w.standardSize : visible.size(), displays);
    const Point corner = w.standardSize ? w.frame.origin() : visible.origin();
    // Clamped so the zoomed frame stays inside the visible frame where it fits; e.g. a 600-wide
    // standard size at x 1200 in a visible frame ending at 1440 starts at 840.
    const Rect zoomed{std::max(visible.minX(), std::min(corner.x, visible.maxX() - size.width)),
                      std::max(visible.minY(), std::min(corner.y, visible.maxY() - size.height)),
                      size.width, size.height};
    // A zoomed window that has not been moved since goes back; any other frame zooms.
    if (w.nativeZoomRestore && w.frame == zoomed) {
        w.frame = *w.nativeZoomRestore;
        w.nativeZoomRestore.reset();
        return;
    }
    w.nativeZoomRestore = w.frame;
    w.frame = zoomed;
}

Size WindowStack::constrainedSize(const SimWindow& window, Size requested,
                                  const DisplayArrangement& displays) const {
    // Negative requests become zero, then the maximum and the display's visible frame cap the size
    // and stepping rounds it down; the minimum, applied last, wins over all of them.
    Size s{std::max(0.0, requested.width), std::max(0.0, requested.height)};
    if (window.maxSize) {
        s.width = std::min(s.width, window.maxSize->width);
        s.height = std::min(s.height, window.maxSize->height);
    }
    const auto* screen = displays.displayForFrameOrPrimary(window.frame);
    if (screen) {
        const Rect visible = displays.visibleFrameAX(*screen);
        s.width = std::min(s.width, visible.absWidth());
        s.height = std::min(s.height, visible.absHeight());
    }
    const Size base = window.minSize.value_or(Size{0, 0});
    if (window.sizeStep) {
        const auto stepped = [](double value, double from, double step) {
            // Non-positive or NaN steps, and values at or below the base, are left alone; e.g.
            // base 100, step 7, value 130 gives 100 + 4 × 7 = 128.
            if (!(step > 0) || value <= from)
                return value;
            return from + std::floor((value - from) / step) * step;
        };
        s.width = stepped(s.width, base.width, window.sizeStep->width);
        s.height = stepped(s.height, base.height, window.sizeStep->height);
    }
    s.width = std::max(s.width, base.width);
    s.height = std::max(s.height, base.height);
    return s;
}

Rect WindowStack::belowMenuBar(const Rect& frame, const DisplayArrangement& displays) {
    // The display whose area holds the middle of the top edge; a top edge above every
    // display belongs to the display that holds most of the window.
    const Point top{frame.midX(), frame.minY()};
    const SimDisplay* home = nullptr;
    for (const auto* d : displays.screenDisplays())
        if (d->bounds.contains(top)) {
            home = d;
            break;
        }
    if (!home)
        home = displays.displayForFrame(frame);
    if (!home)
        return frame;
    // Only a top edge above the menu bar's lower edge moves, straight down to it, keeping x and
    // size; e.g. with a display at y 0 and a 25-point bar, a top at 10 moves to 25.
    const double lowest = home->bounds.minY() + home->menuBarHeight;
    if (frame.minY() >= lowest)
        return frame;
    return {frame.x, lowest, frame.width, frame.height};
}

Rect WindowStack::reachableFrame(const Rect& frame, const DisplayArrangement& displays) {
    Rect r = belowMenuBar(frame, displays);
    // A non-finite position or width returns the menu-bar result unchanged.
    if (!std::isfinite(r.x) || !std::isfinite(r.y) || !std::isfinite(r.width))
        return r;
    // A display's grabbable area is everything below its menu bar.
    const auto grabbable = [](const SimDisplay& d) {
        const double top = d.bounds.minY() + std::min(d.menuBarHeight, d.bounds.absHeight());
        return Rect{d.bounds.minX(), top, d.bounds.absWidth(), d.bounds.maxY() - top};
    };
    const Rect bar = titlebar::barFrame(r);
    const SimDisplay* nearest = nullptr;
    double nearestDistance = 0;
    for (const auto* d : displays.screenDisplays()) {
        const Rect area = grabbable(*d);
        // A title bar that already touches any display's area stays put; otherwise the nearest
        // area by gap between rectangles is chosen, the first one on ties.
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
    // At least reachableWidth points of the bar (all of it, if narrower) stay over the area; e.g.
    // a 500-wide window over an area from 0 to 1440 gets x between -460 and 1400, and the bar's
    // top stays inside the area, at most one bar height above its bottom.
    r.x = std::clamp(r.x, area.minX() - r.absWidth() + reach,
                     std::max(area.minX() - r.absWidth() + reach, area.maxX() - reach));
    r.y = std::clamp(r.y, area.minY(), std::max(area.minY(), area.maxY() - titlebar::height));
    return r;
}

bool WindowStack::greenButtonEnabled(const SimWindow& window) {
    // Also false for a fixed window, whose position and size writes are refused.
    return window.button != GreenButtonKind::none && !window.fixed && !window.greenDisabled;
}

int WindowStack::defaultLayer(WindowSubrole subrole) {
    // Floating and system-dialog subroles get their own levels; every other subrole falls through
    // to layer 0.
    switch (subrole) {
    case WindowSubrole::floating:
        return windowlevel::floating;
    case WindowSubrole::systemDialog:
        return windowlevel::modalPanel;
    case WindowSubrole::standard:
    case WindowSubrole::dialog:
    case WindowSubrole::unknown:
        break;
    }
    return 0;
}

std::optional<std::string> WindowStack::listNameOf(const SimWindow& window) {
    // When the name follows the title it is always present; otherwise an empty optional means the
    // record has no name.
    if (window.listNameFollowsTitle)
        return window.title;
    return window.listName;
}

std::optional<HitResult> WindowStack::hitTest(Point p, const VisibleCheck& visible) const {
    // Front to back, so the first window under the point is the answer; the frame test
    // goes first as the cheaper one.
    for (const auto& w : windows_) {
        if (!w.frame.contains(p) || w.passThrough || !visible(w))
            continue;
        // An untitled window reports the whole window as the part, and no buttons are tested.
        if (!w.titled)
            return HitResult{w.number, WindowPart::window, titlebar::Button::close};
        using titlebar::Button;
        for (auto b : {Button::close, Button::minimize, Button::zoom}) {
            // Without a green button its slot is skipped, so a point there falls through to the
            // title bar.
            if (b == Button::zoom && w.button == GreenButtonKind::none)
                continue;
            if (titlebar::buttonFrame(w.frame, b).contains(p))
                return HitResult{w.number, WindowPart::button, b};
        }
        if (titlebar::barFrame(w.frame).contains(p))
            return HitResult{w.number, WindowPart::titleBar, Button::close};
        if (titlebar::contentFrame(w.frame).contains(p))
            return HitResult{w.number, WindowPart::content, Button::close};
        return HitResult{w.number, WindowPart::window, Button::close};
    }
    return std::nullopt;
}

void WindowStack::pressButton(std::uint32_t number, titlebar::Button button, bool option,
                              const DisplayArrangement& displays) {
    // ref runs first, so an unknown window throws before any button acts.
    auto& w = ref(number);
    switch (button) {
    case titlebar::Button::close:
        close(number);
        break;
    case titlebar::Button::minimize:
        setMinimized(number, true);
        break;
    case titlebar::Button::zoom:
        // A disabled green button ignores the press entirely.
        if (!greenButtonEnabled(w))
            break;
        // Option turns the full-screen button back into a zoom button, as on the system.
        if (w.button == GreenButtonKind::zoom || (option && !w.fullscreen))
            zoomNatively(number, displays);
        else
            setFullScreen(number, !w.fullscreen, displays);
        break;
    }
}

std::vector<std::uint32_t> WindowStack::windowsOn(DisplayID id,
                                                  const DisplayArrangement& displays) const {
    std::vector<std::uint32_t> result;
    for (const auto& w : windows_) {
        // Windows on no display are left out, and each window counts for one display at most.
        const auto* home = displays.displayForFrame(w.frame);
        if (home && home->id == id)
            result.push_back(w.number);
    }
    return result;
}

void WindowStack::carry(const std::vector<std::uint32_t>& numbers, Point delta) {
    for (auto number : numbers)
        shift(ref(number), delta);
}

void WindowStack::keepInside(const std::vector<std::uint32_t>& numbers, const Rect& bounds,
                             const Rect& visible) {
    for (auto number : numbers) {
        auto& w = ref(number);
        // Passing the visible frame as both origin and target leaves the offset unchanged, so the
        // window is only shrunk and pushed inside.
        w.frame = w.fullscreen ? bounds : placeInside(w.frame, visible, visible, w.minSize);
    }
}

void WindowStack::pile(const std::vector<std::uint32_t>& orphans, const Rect& gone,
                       const std::string& key, const Rect& bounds, const Rect& visible) {
    // Piling again under the same key replaces what was remembered for it.
    auto& remembered = piled_[key];
    remembered.clear();
    for (auto number : orphans) {
        auto& w = ref(number);
        // Full-screen windows are not remembered, so putBack leaves them alone; their
        // pre-full-screen frame is moved instead and they cover the receiving bounds.
        if (!w.fullscreen)
            remembered.push_back({number, shifted(w.frame, {-gone.minX(), -gone.minY()})});
        if (w.fullscreen) {
            if (w.frameBeforeFullscreen)
                w.frameBeforeFullscreen =
                    placeInside(*w.frameBeforeFullscreen, gone, visible, w.minSize);
            w.frame = bounds;
        } else {
            w.frame = placeInside(w.frame, gone, visible, w.minSize);
        }
        // A zoom's restore frame refers to the lost display, so it is dropped.
        w.nativeZoomRestore.reset();
    }
}

std::optional<std::vector<WindowStack::PiledWindow>>
WindowStack::takePiled(const std::string& key) {
    auto found = piled_.find(key);
    if (found == piled_.end())
        return std::nullopt;
    // The entry is erased as it is taken, so its frames come back once only.
    auto windows = std::move(found->second);
    piled_.erase(found);
    return windows;
}

void WindowStack::putBack(const std::vector<PiledWindow>& piled, const Rect& bounds,
                          const Rect& visible) {
    for (const auto& window : piled) {
        auto* w = find(window.number);
        // Windows closed since, or now full screen, are skipped.
        if (!w || w->fullscreen)
            continue;
        // The remembered offset is applied again at the display's new origin, then the frame is
        // pushed inside its visible frame without further shift.
        const Rect target = shifted(window.offsetFrame, bounds.origin());
        w->frame = placeInside(target, visible, visible, w->minSize);
    }
}

} // namespace gridmere::sim
