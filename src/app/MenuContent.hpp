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
    static MenuState of(AppCoordinator& app) { return of(app, app.autoRestore()); }
    // The same with auto-restore as the caller read it, for one that must not create the
    // recall service (it would fix the display setup the service starts from).
    static MenuState of(const AppCoordinator& app, bool autoRestore);
};

// The content of the menu-bar menu: the permission state, the three switches, the layout
// commands, the permission requests and Quit. A pure function of the coordinator's state;
// the menu is built from it each time it opens and again whenever the coordinator
// announces a change, so the check marks follow at once.
class MenuContent {
public:
    // The one row that is no action; every other row's text is its action's title
    // (Actions.hpp).
    static constexpr const char* accessibilityRequired = "Accessibility permission required";

    explicit MenuContent(std::weak_ptr<AppCoordinator> app) : app_(std::move(app)) {}

    // The rows for the coordinator's current state; none once it is gone.
    MenuDescription body() const;

    // The rows for a state. Each row runs its action on `app` while it exists and does
    // nothing after; check-mark items flip the value they find when chosen.
    static MenuDescription rows(const MenuState& state, const std::weak_ptr<AppCoordinator>& app);

private:
    std::weak_ptr<AppCoordinator> app_;
};

} // namespace gridmere
