/*
 * Keeps saved frames in a hash map keyed by window identity, beside a vector of the same keys in
 * insertion order, so eviction and listing go oldest first; every method changes both containers
 * together.
 */
#include "accessibility/ZoomMemory.hpp"

#include <algorithm>

namespace gridmere {

const ZoomMemory::Saved* ZoomMemory::find(const AXElement& window) const {
    auto it = saved_.find(AXElementKey{window});
    return it == saved_.end() ? nullptr : &it->second;
}

void ZoomMemory::remember(const AXElement& window, const Saved& saved) {
    AXElementKey key{window};
    // An existing entry is overwritten in place and order_ is left alone, so the window keeps its
    // age.
    if (auto it = saved_.find(key); it != saved_.end()) {
        it->second = saved;
        return;
    }
    if (saved_.size() >= capacity)
        makeRoom();
    order_.push_back(key);
    saved_.emplace(std::move(key), saved);
}

void ZoomMemory::setZoomedFrame(const AXElement& window, const Rect& zoomedFrame) {
    if (auto it = saved_.find(AXElementKey{window}); it != saved_.end())
        it->second.zoomedFrame = zoomedFrame;
}

void ZoomMemory::forget(const AXElement& window) {
    const AXElementKey key{window};
    if (saved_.erase(key) == 0)
        return;
    // The map held the key, so order_ holds it too and find cannot return end.
    order_.erase(std::find(order_.begin(), order_.end(), key));
}

std::vector<AXElement> ZoomMemory::windows() const {
    std::vector<AXElement> windows;
    windows.reserve(order_.size());
    for (const auto& key : order_)
        windows.push_back(key.element);
    return windows;
}

void ZoomMemory::makeRoom() {
    if (order_.empty())
        return;
    // Finds the oldest window reported gone; with no isGone_ callback, none matches and the oldest
    // overall is evicted.
    auto victim = std::find_if(order_.begin(), order_.end(), [this](const AXElementKey& key) {
        return isGone_ && isGone_(key.element);
    });
    if (victim == order_.end())
        victim = order_.begin();
    saved_.erase(*victim);
    order_.erase(victim);
}

} // namespace gridmere
