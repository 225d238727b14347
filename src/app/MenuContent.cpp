/*
 * Builds the rows of the menu-bar menu from a MenuState snapshot of the coordinator. body locks
 * the weak coordinator, reads its state through MenuState::of and passes both to rows. Each row's
 * action holds only the weak pointer and locks it when chosen, so a menu that outlives the
 * coordinator does nothing.
 */
#include "app/MenuContent.hpp"

#include "app/Actions.hpp"

#include <functional>
#include <utility>

namespace gridmere {

namespace {

using Weak = std::weak_ptr<AppCoordinator>;

// A row that runs the action on the coordinator while it exists.
std::function<void()> run(const Weak& app, ActionID id) {
    // Locked when the row is chosen, not when it is built, so the coordinator's state then is what
    // the action sees.
    return [app, id] {
        if (auto coordinator = app.lock())
            perform(*coordinator, id);
    };
}

MenuItem command(ActionID id, const Weak& app) {
    // Fields in order: kind, title, checked, key equivalent, its modifiers, action.
    return {MenuItemKind::command, action(id).title, false, {}, 0, run(app, id)};
}

MenuItem checkmark(ActionID id, bool checked, const Weak& app) {
    return {MenuItemKind::checkmark, action(id).title, checked, {}, 0, run(app, id)};
}

} // namespace

MenuState MenuState::of(const AppCoordinator& app, bool autoRestore) {
    // Brace initialisation follows MenuState's field order, so reordering those fields would
    // silently swap these values.
    return {app.accessibilityGranted(), app.clickInterceptionActive(), app.screenCaptureGranted(),
            app.hoverPopoverEnabled(),  app.trueZoomEnabled(),         autoRestore};
}

MenuDescription MenuContent::body() const {
    // Locked only to read the state; the rows themselves keep the weak pointer.
    auto app = app_.lock();
    if (!app)
        return {};
    return rows(MenuState::of(*app), app_);
}

MenuDescription MenuContent::rows(const MenuState& state, const Weak& app) {
    MenuDescription rows;
    // The permission notice and its settings command show only while Accessibility is missing.
    if (!state.accessibilityGranted) {
        rows.push_back({MenuItemKind::text, accessibilityRequired, false, {}, 0, {}});
        rows.push_back(command(ActionID::openAccessibilitySettings, app));
        rows.push_back(MenuItem::separator());
    }
    rows.push_back(checkmark(ActionID::toggleHoverPopover, state.hoverPopoverEnabled, app));
    rows.push_back(checkmark(ActionID::toggleTrueZoom, state.trueZoomEnabled, app));
    rows.push_back(checkmark(ActionID::toggleAutoRestore, state.autoRestore, app));
    rows.push_back(MenuItem::separator());
    rows.push_back(command(ActionID::saveLayout, app));
    rows.push_back(command(ActionID::restoreLayout, app));
    rows.push_back(MenuItem::separator());
    // Each request row appears only while its permission is missing.
    if (!state.clickInterceptionActive)
        rows.push_back(command(ActionID::requestInputMonitoring, app));
    if (!state.screenCaptureGranted)
        rows.push_back(command(ActionID::requestScreenCapture, app));
    rows.push_back(MenuItem::separator());
    // Quit alone carries a key equivalent: Command-Q.
    rows.push_back({MenuItemKind::command, action(ActionID::quit).title, false, std::string("q"),
                    keymodifiers::command, run(app, ActionID::quit)});
    return rows;
}

} // namespace gridmere
