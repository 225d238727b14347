#pragma once

#include "accessibility/WindowAccessor.hpp"
#include "accessibility/ZoomButtonMonitor.hpp"
#include "app/DragSnapService.hpp"
#include "app/KeyboardShortcuts.hpp"
#include "app/SnapService.hpp"
#include "core/Layout.hpp"
#include "core/WindowPlacing.hpp"
#include "display/DisplayTopologyMonitor.hpp"
#include "display/ProfileStore.hpp"
#include "display/TopologyRecallService.hpp"
#include "platform/Platform.hpp"
#include "platform/Registration.hpp"
#include "ui/LayoutPopoverController.hpp"
#include "ui/SnapAssistController.hpp"
#include "ui/WindowScanner.hpp"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace gridmere {

// Gridmere's central object: owns every long-lived service, holds the state the menu
// shows (permissions and switches), starts the services once Accessibility is granted
// and keeps the switches in the user's preferences. Main thread only.
class AppCoordinator : public std::enable_shared_from_this<AppCoordinator> {
public:
    using ObserverID = std::uint64_t;

    // Preference keys and their defaults.
    static constexpr const char* hoverPopoverKey = "gridmere.hoverPopover";
    static constexpr const char* trueZoomKey = "gridmere.trueZoom";
    static constexpr double permissionPollInterval = 1.5;
    // Quiet time that ends a burst of display-change events.
    static constexpr double displayChangeDebounce = 1.5;

    // Creates the services in their fixed order; starts nothing.
    static std::shared_ptr<AppCoordinator> create(Platform& platform);

    // Start-up: logs the start line on every call; the rest runs once.
    void start();
    void refreshPermissions();
    void requestScreenCapture();
    void requestInputMonitoring();

    // Observable state. Every assignment is announced, changed or not.
    bool accessibilityGranted() const { return accessibilityGranted_; }
    bool screenCaptureGranted() const { return screenCaptureGranted_; }
    bool clickInterceptionActive() const { return clickInterceptionActive_; }
    bool hoverPopoverEnabled() const { return hoverPopoverEnabled_; }
    bool trueZoomEnabled() const { return trueZoomEnabled_; }
    void setHoverPopoverEnabled(bool enabled);
    void setTrueZoomEnabled(bool enabled);

    // Observers are told after each assignment and then read the state they need.
    Registration addObserver(std::function<void()> observer);

    bool started() const { return started_; }
    // Whether startServices() has run (it runs at most once).
    bool servicesStarted() const { return servicesStarted_; }
    bool permissionPollActive() const { return static_cast<bool>(permissionTimer_); }

    // Snapping, the snap service's (SnapService): moves the window into zone `zone` of
    // `layout` on its screen; for layouts of two or more zones the other windows become
    // Snap Assist's candidates.
    void snap(const AXElement& window, const SnapLayout& layout, int zone) {
        snapService_->snap(window, layout, zone);
    }
    // The candidates of the last snap, kept for Snap Assist.
    const std::vector<ManagedWindow>& snapCandidates() const {
        return snapService_->snapCandidates();
    }

    // What a click on the window's green button does, for the window's True Zoom
    // shortcut: True Zoom while it is on, else (or when True Zoom does not act) the
    // button's own action.
    void zoomLikeGreenButton(const AXElement& window);

    WindowAccessor& accessor() { return *accessor_; }
    KeyboardShortcuts& shortcuts() { return *shortcuts_; }
    ZoomButtonMonitor& zoomMonitor() { return *zoomMonitor_; }
    LayoutPopoverController& popover() { return *popover_; }
    SnapAssistController& assist() { return *assist_; }
    // The layouts on offer and the road from a hovered button to the last pick.
    SnapService& snapService() { return *snapService_; }
    const SnapService& snapService() const { return *snapService_; }
    // Snapping by dragging a window by its title bar.
    DragSnapService& dragSnap() { return *dragSnap_; }
    DisplayTopologyMonitor& topologyMonitor() { return *topologyMonitor_; }
    ProfileStore& store() { return *store_; }
    // Layout recall, created on first use from the accessor, the store and the monitor.
    TopologyRecallService& recall();

    // The menu's layout commands and its auto-restore switch (stored by the recall
    // service under "gridmere.autoRestore"; an assignment is announced).
    void captureNow();
    void restoreNow();
    bool autoRestore();
    void setAutoRestore(bool enabled);
    Platform& platform() { return platform_; }

private:
    explicit AppCoordinator(Platform& platform);

    bool readBoolPreference(const char* key, bool fallback);
    void startServices();
    // Routing of the zoom-button monitor's reports (InteractionRouting.cpp).
    void wireZoomMonitor();
    // The zoom-button monitor looks at the pointer only while a switch wants it.
    void enableZoomMonitorForSwitches();
    void handleHover(const Rect& buttonFrame, const AXElement& window);
    void handleHoverExit();
    void handleClick(const AXElement& window, const AXElement& button);
    // True Zoom on the window, else the button's press (when there is a button).
    void zoom(const AXElement& window, const AXElement& button);
    bool isPointerInsidePopover() const;
    void announce();

    Platform& platform_;

    // Services, in creation order.
    std::shared_ptr<WindowAccessor> accessor_;
    std::shared_ptr<ZoomButtonMonitor> zoomMonitor_;
    std::shared_ptr<LayoutPopoverController> popover_;
    // The one window scanner of the process (its capture function is looked up once).
    std::shared_ptr<WindowScanner> scanner_;
    std::shared_ptr<SnapAssistController> assist_;
    // Made from the accessor and the two controllers above.
    std::shared_ptr<SnapService> snapService_;
    std::shared_ptr<DragSnapService> dragSnap_;
    std::shared_ptr<DisplayTopologyMonitor> topologyMonitor_;
    std::shared_ptr<ProfileStore> store_;
    std::shared_ptr<TopologyRecallService> recall_;
    // Registered at start, with or without Accessibility: hot keys need no permission.
    std::shared_ptr<KeyboardShortcuts> shortcuts_;

    bool accessibilityGranted_ = false;
    bool screenCaptureGranted_ = false;
    bool clickInterceptionActive_ = false;
    bool hoverPopoverEnabled_ = true;
    bool trueZoomEnabled_ = true;
    Registration permissionTimer_;
    bool started_ = false;
    bool servicesStarted_ = false;

    std::map<ObserverID, std::function<void()>> observers_;
    ObserverID nextObserver_ = 1;
};

} // namespace gridmere
