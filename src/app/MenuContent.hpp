#pragma once

#include "app/AppCoordinator.hpp"
#include "platform/StatusBar.hpp"

#include <memory>

namespace gridmere {

// What the menu reads from the coordinator each time it is built.
struct MenuState {
    bool accessibilityGranted = false;
    bool clickInterceptionActive = false;
    bool screenCaptureGranted = false;
    bool hoverPopoverEnabled = true;
    bool trueZoomEnabled = true;
    bool autoRestore = true;
    // The coordinator's current state (reading autoRestore creates the recall service).
    static MenuState of(AppCoordinator& app);
};

// The content of the menu-bar menu: the permission state, the three switches, the layout
// commands, the permission requests and Quit. A pure function of the coordinator's state;
// the menu is built from it each time it opens and again whenever the coordinator
// announces a change, so the check marks follow at once.
class MenuContent {
public:
    // The rows' texts, exactly as shown.
    static constexpr const char* accessibilityRequired = "Accessibility permission required";
    static constexpr const char* openAccessibilitySettings = "Open Accessibility Settings…";
    static constexpr const char* hoverSnapLayouts = "Hover Snap Layouts";
    static constexpr const char* trueZoom = "True Zoom on Green Button (⌥ = native)";
    static constexpr const char* autoRestore = "Auto-restore on Display Change";
    static constexpr const char* saveLayout = "Save Layout for This Display Setup";
    static constexpr const char* restoreLayout = "Restore Layout Now";
    static constexpr const char* enableGreenButtonOverride =
        "Enable Green-Button Override (Input Monitoring)…";
    static constexpr const char* enableWindowThumbnails =
        "Enable Window Thumbnails (Screen Recording)…";
    static constexpr const char* quit = "Quit Gridmere";
    // The system settings, at Privacy & Security > Accessibility.
    static constexpr const char* accessibilitySettingsURL =
        "x-apple.systempreferences:com.apple.preference.security?Privacy_Accessibility";

    explicit MenuContent(std::weak_ptr<AppCoordinator> app) : app_(std::move(app)) {}

    // The rows for the coordinator's current state; none once it is gone.
    MenuDescription body() const;

    // The rows for a state. Each action acts on `app` while it exists and does nothing
    // after; check-mark items flip the value they find when chosen.
    static MenuDescription rows(const MenuState& state, const std::weak_ptr<AppCoordinator>& app);

private:
    std::weak_ptr<AppCoordinator> app_;
};

} // namespace gridmere
