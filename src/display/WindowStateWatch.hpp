#pragma once

#include "core/WindowPlacing.hpp"

#include <cstdint>
#include <optional>
#include <vector>

namespace gridmere {

// Tells the periodic capture whether the windows changed since the last time it looked,
// and hands over the windows it listed to find out, so that a capture needs no second
// enumeration.
//
// What counts as a change is the window state: the listed windows' ids and frames rounded
// outwards to whole points, in list order. Moving, resizing, opening, closing and
// reordering windows change it; a title change alone, or a move by a fraction of a point
// within the same whole points, does not.
//
// Listing the windows asks every application for its windows and every window for four
// attributes: thousands of round trips to other processes on a busy desktop, every few
// seconds, to learn that nothing changed. So the watch first reads the window list once
// and digests the records enumeration would start from (the placer's listFingerprint).
// The accessibility side of a window does not change without its window-list record
// changing too (a move, a resize, minimizing, full screen, hiding, closing all show in
// the list), so an unchanged digest means an unchanged state and no application is asked
// anything. Only when the digest changed does it list the windows and compare their state.
//
// The digest is not trusted after a listing that found no window, or one in which an
// application or a window did not answer: that is the accessibility side not answering
// (permission withdrawn, applications busy), and when it answers again the same list gives
// other windows.
class WindowStateWatch {
public:
    // The windows, listed once, when their state differs from the one seen last (always
    // the first time and after forget()); none when nothing changed. The same as
    // mustList(), then the placer's listing handed to seen().
    std::optional<std::vector<PlacedWindow>> changedWindows(WindowPlacing& placer);
    // The two halves of changedWindows for a listing made in pieces. mustList: whether the
    // windows must be listed to tell, reading the list's digest (false: nothing changed).
    bool mustList(WindowPlacing& placer);
    // The windows of the listing begun after mustList() said so, when their state differs
    // from the one seen last; none when nothing changed.
    std::optional<std::vector<PlacedWindow>> seen(std::vector<PlacedWindow> windows, bool complete);
    // Forgets what was seen, so that the next look lists the windows and reports them.
    void forget();

    // The state of a list of windows: equal lists give equal values within one run.
    static std::uint64_t stateHash(const std::vector<PlacedWindow>& windows);

private:
    std::optional<std::uint64_t> lastStateHash_;
    // The digest of the list at the last listing, while it can be trusted.
    std::optional<std::uint64_t> lastFingerprint_;
    // The digest read by the last mustList(), for the listing it called for.
    std::optional<std::uint64_t> listedFingerprint_;
};

} // namespace gridmere
