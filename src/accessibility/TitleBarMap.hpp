#pragma once

#include "accessibility/WindowListRecords.hpp"
#include "platform/Geometry.hpp"
#include "platform/Platform.hpp"

#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

namespace gridmere {

// Where on the desktop the pointer can be on another application's green title-bar button,
// told from the window list alone, so that the pointer's travels over window content, the
// desktop, the Dock and the menu bar cost no accessibility round trip at all.
//
// A button can only be in the title-bar band of the frontmost ordinary window under the
// pointer: the band is the strip along the window's top edge where macOS puts the three
// buttons, at its leading end, a little taller and wider than the deepest toolbar title
// bar keeps them. Once a hit test has read a window's green button, its place in that
// window is known, and only the button itself (with the hit test's margin) counts until the
// window changes size. What lies outside every screen's visible frame is the menu bar or
// the Dock. Points and rectangles are in accessibility coordinates. Main thread only.
class TitleBarMap {
public:
    // The band: from the window's top edge down, and from its left edge across.
    static constexpr double bandHeight = 56;
    static constexpr double bandWidth = 100;

    // The window whose green button may lie under a point.
    struct Candidate {
        std::uint32_t window = 0;
        Rect bounds;
    };

    explicit TitleBarMap(Platform& platform) : platform_(platform) {}

    // Reads the window list and the screens again (no application is asked); what was
    // learned of windows that left the list is forgotten. Whether the list could be read:
    // without it nothing can be ruled out.
    bool refresh();
    // After a successful refresh: the window whose green button may be under `p`, or none
    // when no button can be there. `margin` is how far around a known button still counts.
    std::optional<Candidate> candidateAt(Point p, double margin) const;
    // A hit test at a point of `candidate` read its window's green button at `button`
    // (accessibility coordinates): from now on only that spot counts for the window, while
    // it keeps its size. A button frame outside the window's bounds belongs to another
    // window and is not taken.
    void learnButton(const Candidate& candidate, const Rect& button);
    // Changes each time a refresh finds the window list or the screens changed.
    std::uint64_t generation() const { return generation_; }
    // The window's frame in the last list read, if it is on it.
    std::optional<Rect> boundsOf(std::uint32_t window) const;

private:
    struct KnownButton {
        Size windowSize;
        Rect offset; // the button's frame relative to the window's top-left corner
    };

    Platform& platform_;
    bool listed_ = false;
    std::uint64_t fingerprint_ = 0;
    std::uint64_t generation_ = 0;
    std::vector<ListedWindow> windows_; // front to back
    std::vector<Rect> visibleFrames_;   // of every screen
    std::unordered_map<std::uint32_t, KnownButton> known_;
};

} // namespace gridmere
