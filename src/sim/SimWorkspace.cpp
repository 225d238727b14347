/*
 * Answers workspace and permission questions from the simulated World and counts every call in the
 * CallCounter before reading anything, so failed lookups are counted as well. Neither class keeps
 * state of its own: both act through the World and counter references they are given.
 */
#include "sim/SimWorkspace.hpp"

#include "sim/SimImages.hpp"
#include "sim/SystemSettings.hpp"

namespace gridmere::sim {

std::optional<RunningApplication> SimWorkspace::runningApplication(std::int32_t pid) {
    counter_.count("Workspace.runningApplication");
    const auto* app = world_.findApp(pid);
    if (!app)
        return std::nullopt;
    return RunningApplication{app->pid, app->name, app->bundleId, app->hidden};
}

std::int32_t SimWorkspace::ownProcessId() {
    counter_.count("Workspace.ownProcessId");
    return world_.ownPid();
}

std::string SimWorkspace::ownBundleIdentifier() {
    counter_.count("Workspace.ownBundleIdentifier");
    // A world app with no bundle id gives an empty string.
    return world_.ownApp().bundleId.value_or("");
}

bool SimWorkspace::openURL(const std::string& url) {
    counter_.count("Workspace.openURL");
    // An empty URL is rejected and is neither recorded nor passed on.
    if (url.empty())
        return false;
    world_.openedURLs().push_back(url);
    // The URL is recorded before systemsettings::open sees it, so it is listed whatever that call
    // does with it.
    systemsettings::open(world_, url);
    return true;
}

ImageRef SimWorkspace::applicationIcon(std::int32_t pid) {
    counter_.count("Workspace.applicationIcon");
    const auto* app = world_.findApp(pid);
    // An unknown pid gives a null image; known ones get a new icon object on each call.
    if (!app)
        return nullptr;
    return std::make_shared<SimAppIcon>(app->color, SimAppIcon::initialOf(app->name));
}

ImageRef SimWorkspace::genericApplicationIcon() {
    counter_.count("Workspace.genericApplicationIcon");
    return std::make_shared<SimAppIcon>(genericIconColor, "");
}

bool SimPermissions::preflightListenEventAccess() {
    counter_.count("Permissions.preflightListenEventAccess");
    return world_.granted(Permission::inputMonitoring);
}

bool SimPermissions::requestListenEventAccess() {
    counter_.count("Permissions.requestListenEventAccess");
    const bool granted = world_.granted(Permission::inputMonitoring);
    // A prompt is noted only when the permission is missing, and the result is whatever the world
    // held at the call.
    if (!granted)
        world_.notePrompt(Permission::inputMonitoring);
    return granted;
}

bool SimPermissions::preflightScreenCaptureAccess() {
    counter_.count("Permissions.preflightScreenCaptureAccess");
    return world_.granted(Permission::screenRecording);
}

bool SimPermissions::requestScreenCaptureAccess() {
    counter_.count("Permissions.requestScreenCaptureAccess");
    const bool granted = world_.granted(Permission::screenRecording);
    if (!granted)
        world_.notePrompt(Permission::screenRecording);
    return granted;
}

} // namespace gridmere::sim
