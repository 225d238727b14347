/*
 * Checks the soak's mouse promises against the simulated desktop's record of the events it
 * delivered. InputLedger compares each window's mouse-down and mouse-up counts. It then drains the
 * delivery log into running left and right balances, so it must be called again and again on the
 * same runner. GreenButtonClick snapshots a window's mouse-down count and True Zoom memory before
 * a click and compares them afterwards. greenButtonAt gives the click point as text.
 */
#include "soak/InputPromises.hpp"

#include "sim/SimAccessibility.hpp"

#include <algorithm>
#include <sstream>

namespace gridmere::soak {

using namespace gridmere::sim;

std::optional<std::string> InputLedger::check(scenario::Runner& runner, bool buttonHeld) {
    auto& events = runner.desktop().events();
    int pressed = 0;
    std::uint64_t excused = 0;
    for (const auto& w : runner.world().windows()) {
        auto got = events.received(w.number);
        // Excused lone mouse-ups are counted as extra mouse-downs: 3 downs, 4 ups and one excuse
        // read as 4 and 4, which balance.
        if (const auto it = excused_.find(w.number); it != excused_.end()) {
            got.mouseDown += it->second;
            excused += it->second;
        }
        // While the button is held, only the first window with exactly one unanswered mouse-down
        // passes; pressed++ makes a second such window fail.
        const bool open = got.mouseDown == got.mouseUp + 1 && buttonHeld && pressed++ == 0;
        if (got.mouseUp > got.mouseDown || (got.mouseDown > got.mouseUp && !open))
            return "window " + w.title + " received " + std::to_string(got.mouseDown) +
                   " mouse-downs and " + std::to_string(got.mouseUp) + " mouse-ups";
    }
    for (const auto& d : events.deliveries()) {
        balance_[0] += d.type == EventType::leftMouseDown ? 1
                       : d.type == EventType::leftMouseUp ? -1
                                                          : 0;
        balance_[1] += d.type == EventType::rightMouseDown ? 1
                       : d.type == EventType::rightMouseUp ? -1
                                                           : 0;
    }
    events.clearDeliveries(); // counted: a long run keeps no history
    const long held = buttonHeld ? 1 : 0;
    // Left balance may reach 1 only while held, and may fall below zero only by the excused count;
    // right must always balance to zero.
    if (balance_[0] + static_cast<long>(excused) < 0 || balance_[0] > held || balance_[1] != 0)
        return "a mouse-down and its mouse-up went different ways (left " +
               std::to_string(balance_[0]) + ", right " + std::to_string(balance_[1]) + ")";
    return std::nullopt;
}

bool trueZoomRemembers(scenario::Runner& runner, std::uint32_t window) {
    auto* app = runner.gridmere();
    // With no Gridmere running there is no zoom memory, so this reads as not remembered.
    if (!app)
        return false;
    const auto windows = app->coordinator().accessor().zoomMemory().windows();
    return std::any_of(windows.begin(), windows.end(), [&](const AXElement& element) {
        const auto described = SimAccessibility::describe(element);
        return described && described->window() == window;
    });
}

// Both baselines are taken here, so construct this before the mouse-down.
GreenButtonClick::GreenButtonClick(scenario::Runner& runner, std::uint32_t window)
    : window_(window), downs_(runner.desktop().events().received(window).mouseDown),
      remembered_(trueZoomRemembers(runner, window)) {}

bool GreenButtonClick::delivered(scenario::Runner& runner) const {
    return runner.desktop().events().received(window_).mouseDown > downs_;
}

bool GreenButtonClick::zoomed(scenario::Runner& runner) const {
    // A change in either direction, zooming in or back out, counts as True Zoom acting.
    return trueZoomRemembers(runner, window_) != remembered_;
}

std::optional<std::string> GreenButtonClick::doubled(scenario::Runner& runner) const {
    if (!delivered(runner) || !zoomed(runner))
        return std::nullopt;
    const auto* w = runner.world().findWindow(window_);
    return "a click on " + (w ? w->title : "window " + std::to_string(window_)) +
           "'s green button reached it and was True Zoom too";
}

std::string greenButtonAt(const SimWindow& window) {
    const Rect button = titlebar::buttonFrame(window.frame, titlebar::Button::zoom);
    std::ostringstream at;
    // Seventeen significant digits let the double parse back to the same value.
    at.precision(17);
    at << button.midX() << "," << button.midY();
    return at.str();
}

} // namespace gridmere::soak
