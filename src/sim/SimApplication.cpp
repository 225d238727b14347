/*
 * Lists the world's windows that belong to this process and records termination requests, passing
 * each one to the host's handler when one is set.
 */
#include "sim/SimApplication.hpp"

namespace gridmere::sim {

std::vector<ApplicationWindow> SimApplication::windows() {
    counter_.count("Application.windows");
    std::vector<ApplicationWindow> result;
    // Each frame is flipped vertically about the primary display's height.
    const double flip = world_.primaryHeight();
    for (const auto& w : world_.windows())
        if (w.pid == world_.ownPid())
            result.push_back({world_.isOnScreen(w), flippedVertically(w.frame, flip)});
    return result;
}

void SimApplication::terminate() {
    counter_.count("Application.terminate");
    ++terminations_;
    if (terminate_)
        terminate_();
}

} // namespace gridmere::sim
