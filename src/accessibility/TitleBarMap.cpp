/*
 * Keeps a snapshot of the on-screen window list (front to back) and of every screen's visible
 * frame, and answers from it alone whether a point may lie on a window's title-bar button. refresh
 * replaces the snapshot only when a digest of window numbers, bounds and visible frames differs,
 * bumping the generation and dropping learned buttons of windows no longer listed. candidateAt
 * needs a successful refresh and tests either the corner band of the frontmost window under the
 * point or a spot learnButton recorded for that window at its current size.
 */
#include "accessibility/TitleBarMap.hpp"

#include "core/ScreenGeometry.hpp"
#include "platform/Digest.hpp"

#include <algorithm>
#include <unordered_set>

namespace gridmere {

bool TitleBarMap::refresh() {
    auto windows = listedWindows(platform_);
    if (!windows) {
        // A failed read makes candidateAt answer none for every point until a refresh succeeds.
        listed_ = false;
        return false;
    }
    const auto screens = platform_.screens.screens();
    // Screen frames are flipped into accessibility coordinates, with the primary screen's height,
    // so they compare directly with window bounds.
    const double primaryHeight = ScreenGeometry::primaryHeight(screens);
    std::vector<Rect> visible;
    visible.reserve(screens.size());
    for (const auto& screen : screens)
        visible.push_back(ScreenGeometry::flipped(screen.visibleFrame, primaryHeight));

    Digest digest;
    for (const auto& w : *windows) {
        digest.feed(std::uint64_t{w.id});
        for (const double v : {w.bounds.x, w.bounds.y, w.bounds.width, w.bounds.height})
            digest.feed(v);
    }
    for (const auto& v : visible)
        for (const double m : {v.x, v.y, v.width, v.height})
            digest.feed(m);
    // The first successful read always counts as a change, whatever the digest's value.
    const bool changed = !listed_ || digest.value() != fingerprint_;
    listed_ = true;
    // Unchanged: windows, learned buttons and generation all stay as they were.
    if (!changed)
        return true;
    fingerprint_ = digest.value();
    ++generation_;
    windows_ = std::move(*windows);
    visibleFrames_ = std::move(visible);
    // Numbers are not reused while the system runs, but a window that has gone may as well
    // be forgotten with its number.
    std::unordered_set<std::uint32_t> present;
    present.reserve(windows_.size());
    for (const auto& w : windows_)
        present.insert(w.id);
    std::erase_if(known_, [&](const auto& entry) { return !present.contains(entry.first); });
    return true;
}

std::optional<TitleBarMap::Candidate> TitleBarMap::candidateAt(Point p, double margin) const {
    if (!listed_)
        return std::nullopt;
    if (std::none_of(visibleFrames_.begin(), visibleFrames_.end(),
                     [&](const Rect& v) { return v.contains(p); }))
        return std::nullopt; // the menu bar, the Dock, or off every screen
    // Only the frontmost window under the point can show its title bar there; one behind it
    // is covered.
    const auto front = std::find_if(windows_.begin(), windows_.end(),
                                    [&](const ListedWindow& w) { return w.bounds.contains(p); });
    if (front == windows_.end())
        return std::nullopt; // the desktop
    const Rect& b = front->bounds;
    const Point corner{b.minX(), b.minY()};
    // The band is clipped to the window: an 80-wide, 300-tall window gives an 80 by 56 spot at its
    // top-left corner.
    Rect spot{corner.x, corner.y, std::min(bandWidth, b.absWidth()),
              std::min(bandHeight, b.absHeight())};
    if (const auto it = known_.find(front->id);
        it != known_.end() && it->second.windowSize == Size{b.absWidth(), b.absHeight()}) {
        const Rect& o = it->second.offset;
        spot = Rect{corner.x + o.x, corner.y + o.y, o.width, o.height}.insetBy(-margin, -margin);
    }
    if (!spot.contains(p))
        return std::nullopt;
    return Candidate{front->id, b};
}

void TitleBarMap::learnButton(const Candidate& candidate, const Rect& button) {
    const Rect& b = candidate.bounds;
    // Both the button's origin and its far edges must lie within the window.
    if (!b.contains(button.origin()) || button.maxX() > b.maxX() || button.maxY() > b.maxY())
        return;
    // Example: window at (100, 50), button at (120, 60) sized 14 by 16, stored offset (20, 10, 14,
    // 16).
    known_[candidate.window] = {Size{b.absWidth(), b.absHeight()},
                                Rect{button.minX() - b.minX(), button.minY() - b.minY(),
                                     button.absWidth(), button.absHeight()}};
}

std::optional<Rect> TitleBarMap::boundsOf(std::uint32_t window) const {
    for (const auto& w : windows_)
        if (w.id == window)
            return w.bounds;
    return std::nullopt;
}

} // namespace gridmere
