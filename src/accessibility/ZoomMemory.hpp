#pragma once

#include "platform/Accessibility.hpp"
#include "platform/Geometry.hpp"

#include <cstddef>
#include <functional>
#include <unordered_map>
#include <vector>

namespace gridmere {

// An accessibility element usable as a map key: equal when the elements denote the same
// UI element (CFEqual), hashed alike (CFHash). Holds the element for as long as it lives.
struct AXElementKey {
    AXElement element;
    friend bool operator==(const AXElementKey& a, const AXElementKey& b) {
        return axEqual(a.element, b.element);
    }
};

} // namespace gridmere

template <> struct std::hash<gridmere::AXElementKey> {
    std::size_t operator()(const gridmere::AXElementKey& k) const {
        return k.element ? std::hash<std::size_t>{}(k.element->hash()) : 0;
    }
};

namespace gridmere {

// What True Zoom remembers of the windows it zoomed, so that the next click puts each one
// back: at most `capacity` windows, the oldest of the closed ones making room first (they
// never come back for their frame), else the oldest of all. A window is found by any
// reference to it, not only the one it was remembered with.
class ZoomMemory {
public:
    static constexpr std::size_t capacity = 64;

    // The frame to go back to, and the frame the window actually took after the zoom (an
    // application may clamp it).
    struct Saved {
        Rect frame;
        Rect zoomedFrame;
        friend bool operator==(const Saved&, const Saved&) = default;
    };

    // `isGone` tells whether a remembered window no longer exists; it is asked only when
    // room has to be made.
    explicit ZoomMemory(std::function<bool(const AXElement&)> isGone)
        : isGone_(std::move(isGone)) {}

    // What is remembered of `window`, or null. Valid until the memory next changes.
    const Saved* find(const AXElement& window) const;
    // Remembers `saved` for `window`. A window already remembered keeps its place in the
    // order; a new one becomes the newest, after room is made when the memory is full.
    void remember(const AXElement& window, const Saved& saved);
    // Records where a remembered window went after its zoom; nothing for another window.
    void setZoomedFrame(const AXElement& window, const Rect& zoomedFrame);
    void forget(const AXElement& window);

    std::size_t size() const { return saved_.size(); }
    bool empty() const { return saved_.empty(); }
    // The remembered windows, oldest first.
    std::vector<AXElement> windows() const;

private:
    void makeRoom();

    std::function<bool(const AXElement&)> isGone_;
    std::unordered_map<AXElementKey, Saved> saved_;
    std::vector<AXElementKey> order_; // oldest first
};

} // namespace gridmere
