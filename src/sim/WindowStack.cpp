#include "sim/WindowStack.hpp"

#include "sim/World.hpp"
#include "sim/WorldError.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

namespace gridmere::sim {

namespace titlebar {

Rect buttonFrame(const Rect& windowFrame, Button button) {
    const double index = static_cast<double>(static_cast<int>(button));
    return {windowFrame.minX() + closeLeft + index * buttonSpacing, windowFrame.minY() + buttonTop,
            buttonSize, buttonSize};
}

Rect barFrame(const Rect& windowFrame) {
    return {windowFrame.minX(), windowFrame.minY(), windowFrame.absWidth(),
            std::min(height, windowFrame.absHeight())};
}

Rect contentFrame(const Rect& windowFrame) {
    const double bar = std::min(height, windowFrame.absHeight());
    return {windowFrame.minX(), windowFrame.minY() + bar, windowFrame.absWidth(),
            windowFrame.absHeight() - bar};
}

} // namespace titlebar

SimWindow WindowStack::makeWindow(std::int32_t pid, std::string title, Rect frame) {
    SimWindow w;
    w.pid = pid;
    w.title = std::move(title);
    w.frame = frame;
    return w;
}

void WindowStack::prepareToOpen(SimWindow& window, const World& displays,
                                const ProcessCheck& runs) {
    if (!runs(window.pid))
        throw WorldError("no application with pid " + std::to_string(window.pid));
    if (window.number == 0) {
        while (windowNumbers_.contains(nextWindowNumber_))
            ++nextWindowNumber_;
        window.number = nextWindowNumber_++;
    } else if (windowNumbers_.contains(window.number)) {
        throw WorldError("window number " + std::to_string(window.number) + " is already in use");
    } else {
        nextWindowNumber_ = std::max(nextWindowNumber_, window.number + 1);
    }
    if (window.fullscreen) {
        window.frameBeforeFullscreen = window.frame;
        const auto* home = displays.displayForFrameOrPrimary(window.frame);
        if (home)
            window.frame = home->bounds;
    }
    windowNumbers_.insert(window.number);
}

std::uint32_t WindowStack::open(SimWindow window, const World& displays, const ProcessCheck& runs) {
    prepareToOpen(window, displays, runs);
    const auto number = window.number;
    const int layer = window.layer;
    windows_.insert(frontOfLevel(layer), std::move(window));
    windowsReordered();
    return number;
}

std::vector<std::uint32_t> WindowStack::open(std::vector<SimWindow> windows, const World& displays,
                                             const ProcessCheck& runs) {
    std::vector<std::uint32_t> numbers;
    numbers.reserve(windows.size());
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
    if (index.valid.load(std::memory_order_acquire))
        return;
    std::lock_guard lock(index.mutex);
    if (index.valid.load(std::memory_order_relaxed))
        return;
    index.byNumber.clear();
    index.byPid.clear();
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
    return std::find_if(windows_.begin(), windows_.end(),
                        [&](const SimWindow& w) { return w.layer <= layer; });
}

SimWindow& WindowStack::ref(std::uint32_t number) {
    auto* w = find(number);
    if (!w)
        throw WorldError("no window #" + std::to_string(number));
    return *w;
}

SimWindow* WindowStack::frontmostTitled(std::string_view title) {
    for (auto& w : windows_)
        if (w.title == title)
            return &w;
    return nullptr;
}

void WindowStack::shift(SimWindow& window, Point delta) {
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
    ref(number);
    windows_.erase(std::find_if(windows_.begin(), windows_.end(),
                                [&](const SimWindow& w) { return w.number == number; }));
    windowNumbers_.erase(number);
    windowsReordered();
}

void WindowStack::closeAllOf(std::int32_t pid) {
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
    if (front < it) {
        std::rotate(front, it, it + 1);
        windowsReordered();
    }
}

void WindowStack::setFullScreen(std::uint32_t number, bool fullscreen, const World& displays) {
    auto& w = ref(number);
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
        if (w.frameBeforeFullscreen)
            w.frame = *w.frameBeforeFullscreen;
        w.frameBeforeFullscreen.reset();
        w.fullscreen = false;
    }
}

void WindowStack::zoomNatively(std::uint32_t number, const World& displays) {
    auto& w = ref(number);
    const auto* home = displays.displayForFrameOrPrimary(w.frame);
    if (!home)
        return;
    // The application's standard frame: its own size where it has one (kept at the
    // window's top-left corner as far as the screen allows), else the whole visible frame;
    // either way no more than the window may take.
    const Rect visible = displays.visibleFrameAX(*home);
    const Size size =
        constrainedSize(w, w.standardSize ? *w.standardSize : visible.size(), displays);
    const Point corner = w.standardSize ? w.frame.origin() : visible.origin();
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
                                  const World& displays) const {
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

bool WindowStack::greenButtonEnabled(const SimWindow& window) {
    return window.button != GreenButtonKind::none && !window.fixed && !window.greenDisabled;
}

int WindowStack::defaultLayer(WindowSubrole subrole) {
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
        if (!w.titled)
            return HitResult{w.number, WindowPart::window, titlebar::Button::close};
        using titlebar::Button;
        for (auto b : {Button::close, Button::minimize, Button::zoom}) {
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
                              const World& displays) {
    auto& w = ref(number);
    switch (button) {
    case titlebar::Button::close:
        close(number);
        break;
    case titlebar::Button::minimize:
        setMinimized(number, true);
        break;
    case titlebar::Button::zoom:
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

} // namespace gridmere::sim
