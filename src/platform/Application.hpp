#pragma once

#include "platform/Geometry.hpp"

#include <vector>

namespace gridmere {

// One of this application's own windows (an NSWindow or NSPanel), as a value.
struct ApplicationWindow {
    bool visible = false; // NSWindow isVisible
    Rect frameCocoa;      // NSWindow frame, Cocoa coordinates
    friend bool operator==(const ApplicationWindow&, const ApplicationWindow&) = default;
};

// NSApplication: this process as an application.
class Application {
public:
    virtual ~Application() = default;

    // NSApp windows: this application's windows, in the order NSApplication lists them.
    virtual std::vector<ApplicationWindow> windows() = 0;
    // NSApplication terminate: with no sender: the application ends once the current
    // event has been handled; nothing of it runs after that.
    virtual void terminate() = 0;
};

} // namespace gridmere
