#include "display/WindowStateWatch.hpp"

#include "platform/Digest.hpp"

#include <cmath>

namespace gridmere {
std::uint64_t WindowStateWatch::stateHash(const std::vector<PlacedWindow>& windows) {
    Digest hasher;
    for (const auto& placed : windows) {
        const Rect& f = placed.window.frame;
        const double left = std::floor(f.minX());
        const double top = std::floor(f.minY());
        hasher.feed(static_cast<std::uint64_t>(placed.window.id));
        hasher.feed(left);
        hasher.feed(top);
        hasher.feed(std::ceil(f.maxX()) - left);
        hasher.feed(std::ceil(f.maxY()) - top);
    }
    return hasher.value();
}

std::optional<std::vector<PlacedWindow>> WindowStateWatch::changedWindows(WindowPlacing& placer) {
    const auto fingerprint = placer.listFingerprint();
    if (lastStateHash_ && fingerprint && fingerprint == lastFingerprint_)
        return std::nullopt;

    auto windows = placer.allWindows();
    const auto hash = stateHash(windows);
    // An empty or incomplete listing proves nothing (see the class comment). Listing again
    // costs nothing more than the window-list read when the list is empty too.
    lastFingerprint_ =
        windows.empty() || !placer.lastListingComplete() ? std::nullopt : fingerprint;
    if (lastStateHash_ == hash)
        return std::nullopt;
    lastStateHash_ = hash;
    return windows;
}

void WindowStateWatch::forget() {
    lastStateHash_.reset();
    lastFingerprint_.reset();
}

} // namespace gridmere
