#pragma once

namespace gridmere::sim {

// Faults of the system as a whole (per-application and per-window faults live in their
// records).
struct SystemFaults {
    bool windowListUnavailable = false; // the window list call returns nothing at all
    // The display-reconfiguration callbacks arrive on a background thread (the operation
    // that caused them waits for that thread), as the system may deliver them.
    bool reconfigurationOffMainThread = false;
    // The system lacks the window-image function: looking it up finds nothing.
    bool windowCaptureUnavailable = false;
    // How display changes are announced: with reconfiguration callbacks and the
    // screen-parameters notification; with the notification alone; or not at all.
    enum class DisplayNotices { callbacks, notificationOnly, silent };
    DisplayNotices displayNotices = DisplayNotices::callbacks;
    // Each display change is announced this many times: its calls and notification once
    // at the change, then again every burstSpacing seconds.
    int displayBurst = 1;
    static constexpr int maxDisplayBurst = 50;
    static constexpr double burstSpacing = 0.5;
    // A moment after a display comes back, the system moves the windows it had piled off
    // it back to where they were on it (relative to its origin, kept inside it), whatever
    // moved them meanwhile.
    bool putBackOnReconnect = false;
    static constexpr double putBackDelay = 2.0;
};

} // namespace gridmere::sim
