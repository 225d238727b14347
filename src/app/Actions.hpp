#pragma once

#include "app/AppCoordinator.hpp"

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace gridmere {

// What a person can ask of Gridmere by name. The menu's rows, the scenario commands and,
// later, keyboard shortcuts all run these entries rather than calling the coordinator
// themselves, so a new way in reaches every action at once and every way in does the same.
enum class ActionID {
    snap,
    showPicker,
    saveLayout,
    restoreLayout,
    toggleHoverPopover,
    toggleTrueZoom,
    toggleAutoRestore,
    openAccessibilitySettings,
    requestInputMonitoring,
    requestScreenCapture,
    quit,
    keyboardPicker,
    moveLeft,
    moveRight,
    moveUp,
    moveDown,
    trueZoomFocused,
};

// What an action acts on, for those that act on a window: `snap` reads the window, the
// layout (an id among the snap service's) and the zone index; the others the window alone
// (the keyboard's actions are given the focused window).
struct ActionInput {
    std::optional<AXElement> window;
    std::string layout;
    int zone = 0;
};

struct ActionEntry {
    ActionID id;
    const char* name;  // stable, for scripts and shortcut settings: "save-layout"
    const char* title; // as a person reads it; the menu's row text where the menu has one
    // Runs on the coordinator. An input it cannot use (no window, an unknown layout, a
    // zone out of range) does nothing, as a snap the popover asks for would.
    void (*run)(AppCoordinator& coordinator, const ActionInput& input);
};

// The user-facing titles, character for character.
namespace actiontitle {
inline constexpr const char* snap = "Snap Window into Zone";
inline constexpr const char* showPicker = "Show Snap Layouts";
inline constexpr const char* saveLayout = "Save Layout for This Display Setup";
inline constexpr const char* restoreLayout = "Restore Layout Now";
inline constexpr const char* hoverPopover = "Hover Snap Layouts";
inline constexpr const char* trueZoom = "True Zoom on Green Button (⌥ = native)";
inline constexpr const char* autoRestore = "Auto-restore on Display Change";
inline constexpr const char* openAccessibilitySettings = "Open Accessibility Settings…";
inline constexpr const char* requestInputMonitoring =
    "Enable Green-Button Override (Input Monitoring)…";
inline constexpr const char* requestScreenCapture = "Enable Window Thumbnails (Screen Recording)…";
inline constexpr const char* quit = "Quit Gridmere";
inline constexpr const char* keyboardPicker = "Choose a Snap Layout from the Keyboard";
inline constexpr const char* moveLeft = "Move Window to the Zone on the Left";
inline constexpr const char* moveRight = "Move Window to the Zone on the Right";
inline constexpr const char* moveUp = "Move Window to the Zone Above";
inline constexpr const char* moveDown = "Move Window to the Zone Below";
inline constexpr const char* trueZoomFocused = "True Zoom";
} // namespace actiontitle

// The system settings, at Privacy & Security > Accessibility.
inline constexpr const char* accessibilitySettingsURL =
    "x-apple.systempreferences:com.apple.preference.security?Privacy_Accessibility";

// Every action, in the order of ActionID.
std::span<const ActionEntry> actions();
const ActionEntry& action(ActionID id);
// The action with that name, or null.
const ActionEntry* findAction(std::string_view name);
// Runs the action on the coordinator.
void perform(AppCoordinator& coordinator, ActionID id, const ActionInput& input = {});

} // namespace gridmere
