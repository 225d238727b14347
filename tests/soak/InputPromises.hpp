#pragma once

#include "scenario/Runner.hpp"

#include <cstdint>
#include <map>
#include <optional>
#include <string>

namespace gridmere::soak {

// Gridmere's promises about the mouse button, checked by the soak after every command and
// by the held-click probe after every step of a click: what its tap swallows it swallows
// whole, and a click on a green button is the window's own click or True Zoom, never both.

// What each window received and where each mouse-down and mouse-up went. Reads (and
// clears) the desktop's record of deliveries, so one ledger follows one desktop for as
// long as it runs.
class InputLedger {
public:
    // What is broken, if anything. While the button is held, one window may have its
    // mouse-down still unanswered.
    std::optional<std::string> check(scenario::Runner& runner, bool buttonHeld);

    // The system took Gridmere's tap away while the tap held a swallowed mouse-down
    // (Accessibility withdrawn, Gridmere quitting): the mouse-up goes past to the window
    // under the pointer, as on a Mac, and nothing Gridmere runs can stop it. One mouse-up
    // more than its mouse-downs is then the system's doing, not a broken promise.
    void excuseLoneMouseUp(std::uint32_t window) { ++excused_[window]; }

private:
    // Mouse-downs less mouse-ups that reached a window, left and right button.
    long balance_[2] = {0, 0};
    std::map<std::uint32_t, std::uint64_t> excused_;
};

// Whether True Zoom remembers a frame for the window (it does while it has the window
// zoomed).
bool trueZoomRemembers(scenario::Runner& runner, std::uint32_t window);

// A click on one window's green button, watched from before its mouse-down: after its
// mouse-up, says whether it was both delivered to the window and taken by True Zoom.
class GreenButtonClick {
public:
    GreenButtonClick(scenario::Runner& runner, std::uint32_t window);
    // What is broken, if anything.
    std::optional<std::string> doubled(scenario::Runner& runner) const;
    // Whether the window received the mouse-down, and whether True Zoom acted on it.
    bool delivered(scenario::Runner& runner) const;
    bool zoomed(scenario::Runner& runner) const;

private:
    std::uint32_t window_;
    std::uint64_t downs_;
    bool remembered_;
};

// The middle of the window's green button, written so that it reads back exactly.
std::string greenButtonAt(const sim::SimWindow& window);

} // namespace gridmere::soak
