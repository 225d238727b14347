// The Workspace port: NSRunningApplication, NSWorkspace and this process's identity.

#import "macos/Cocoa.h"
#include "macos/MacObjects.h"
#include "macos/MacPorts.hpp"

#include <unistd.h>

namespace gridmere::macos {

std::optional<RunningApplication> MacWorkspace::runningApplication(std::int32_t pid) {
    NSRunningApplication* app = [NSRunningApplication runningApplicationWithProcessIdentifier:pid];
    if (!app)
        return std::nullopt;
    RunningApplication value;
    value.pid = pid;
    value.localizedName = stdString(app.localizedName);
    if (app.bundleIdentifier)
        value.bundleIdentifier = stdString(app.bundleIdentifier);
    value.hidden = app.hidden;
    return value;
}

std::int32_t MacWorkspace::ownProcessId() {
    return getpid();
}

// Nil for a bare executable: Gridmere always runs as Gridmere.app.
std::string MacWorkspace::ownBundleIdentifier() {
    NSString* identifier = [NSBundle mainBundle].bundleIdentifier;
    return identifier ? stdString(identifier) : std::string();
}

bool MacWorkspace::openURL(const std::string& url) {
    NSURL* target = [NSURL URLWithString:nsString(url)];
    return target && [[NSWorkspace sharedWorkspace] openURL:target];
}

ImageRef MacWorkspace::applicationIcon(std::int32_t pid) {
    NSRunningApplication* app = [NSRunningApplication runningApplicationWithProcessIdentifier:pid];
    if (!app || !app.icon)
        return nullptr;
    return std::make_shared<const MacImage>(app.icon, nullptr);
}

ImageRef MacWorkspace::genericApplicationIcon() {
    NSImage* icon = [[NSWorkspace sharedWorkspace] iconForContentType:UTTypeApplicationBundle];
    if (!icon)
        return nullptr;
    return std::make_shared<const MacImage>(icon, nullptr);
}

} // namespace gridmere::macos
