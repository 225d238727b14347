/*
 * Implements the watch's two-step check. mustList reads the placer's list digest into
 * listedFingerprint_. seen then hashes the listed windows, keeps that digest only for a complete,
 * non-empty listing, and hands the windows back when their hash differs from the last one.
 * changedWindows runs both steps in that order, and seen relies on mustList having read the digest
 * for the same listing.
 */
#include "display/WindowStateWatch.hpp"

#include "platform/Digest.hpp"

#include <cmath>
#include <utility>

namespace gridmere {
std::uint64_t WindowStateWatch::stateHash(const std::vector<PlacedWindow>& windows) {
    Digest hasher;
    for (const auto& placed : windows) {
        const Rect& f = placed.window.frame;
        // Rounding outwards gives a frame from 10.4 to 110.2 a left of 10 and a width of
        // ceil(110.2) - 10 = 101, so a sub-point shift within those whole points hashes the same.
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
    if (!mustList(placer))
        return std::nullopt;
    auto windows = placer.allWindows();
    return seen(std::move(windows), placer.lastListingComplete());
}

bool WindowStateWatch::mustList(WindowPlacing& placer) {
    listedFingerprint_ = placer.listFingerprint();
    // Skips the listing only when a state has been seen and the new digest exists and equals the
    // trusted one; a placer that returns no digest always forces a listing.
    return !(lastStateHash_ && listedFingerprint_ && listedFingerprint_ == lastFingerprint_);
}

std::optional<std::vector<PlacedWindow>> WindowStateWatch::seen(std::vector<PlacedWindow> windows,
                                                                bool complete) {
    const auto hash = stateHash(windows);
    // An empty or incomplete listing proves nothing (see the class comment). Listing again
    // costs nothing more than the window-list read when the list is empty too.
    lastFingerprint_ = windows.empty() || !complete ? std::nullopt : listedFingerprint_;
    // The digest is stored before this comparison, so an unchanged listing still lets the next
    // mustList skip.
    if (lastStateHash_ == hash)
        return std::nullopt;
    lastStateHash_ = hash;
    return windows;
}

void WindowStateWatch::forget() {
    lastStateHash_.reset();
    lastFingerprint_.reset();
    listedFingerprint_.reset();
}

} // namespace gridmere
