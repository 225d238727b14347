#include "app/MenuContent.hpp"

#include <functional>
#include <utility>

namespace gridmere {

namespace {

using Weak = std::weak_ptr<AppCoordinator>;

// An action that runs `body` on the coordinator while it exists.
std::function<void()> on(const Weak& app, std::function<void(AppCoordinator&)> body) {
    return [app, body = std::move(body)] {
        if (auto coordinator = app.lock())
            body(*coordinator);
    };
}

MenuItem command(const char* title, std::function<void()> action) {
    return {MenuItemKind::command, title, false, {}, 0, std::move(action)};
}

MenuItem checkmark(const char* title, bool checked, std::function<void()> action) {
    return {MenuItemKind::checkmark, title, checked, {}, 0, std::move(action)};
}

} // namespace

MenuState MenuState::of(AppCoordinator& app) {
    return {app.accessibilityGranted(), app.clickInterceptionActive(), app.screenCaptureGranted(),
            app.hoverPopoverEnabled(),  app.trueZoomEnabled(),         app.autoRestore()};
}

MenuDescription MenuContent::body() const {
    auto app = app_.lock();
    if (!app)
        return {};
    return rows(MenuState::of(*app), app_);
}

MenuDescription MenuContent::rows(const MenuState& state, const Weak& app) {
    MenuDescription rows;
    if (!state.accessibilityGranted) {
        rows.push_back({MenuItemKind::text, accessibilityRequired, false, {}, 0, {}});
        // Only opens the settings: the coordinator's poll or the next showing of the menu
        // picks up the permission.
        rows.push_back(command(openAccessibilitySettings, on(app, [](AppCoordinator& c) {
                                   (void)c.platform().workspace.openURL(accessibilitySettingsURL);
                               })));
        rows.push_back(MenuItem::separator());
    }
    rows.push_back(checkmark(
        hoverSnapLayouts, state.hoverPopoverEnabled,
        on(app, [](AppCoordinator& c) { c.setHoverPopoverEnabled(!c.hoverPopoverEnabled()); })));
    rows.push_back(checkmark(trueZoom, state.trueZoomEnabled, on(app, [](AppCoordinator& c) {
                                 c.setTrueZoomEnabled(!c.trueZoomEnabled());
                             })));
    rows.push_back(checkmark(autoRestore, state.autoRestore, on(app, [](AppCoordinator& c) {
                                 c.setAutoRestore(!c.autoRestore());
                             })));
    rows.push_back(MenuItem::separator());
    rows.push_back(command(saveLayout, on(app, [](AppCoordinator& c) { c.captureNow(); })));
    rows.push_back(command(restoreLayout, on(app, [](AppCoordinator& c) { c.restoreNow(); })));
    rows.push_back(MenuItem::separator());
    if (!state.clickInterceptionActive)
        rows.push_back(command(enableGreenButtonOverride,
                               on(app, [](AppCoordinator& c) { c.requestInputMonitoring(); })));
    if (!state.screenCaptureGranted)
        rows.push_back(command(enableWindowThumbnails,
                               on(app, [](AppCoordinator& c) { c.requestScreenCapture(); })));
    rows.push_back(MenuItem::separator());
    rows.push_back({MenuItemKind::command, quit, false, std::string("q"), keymodifiers::command,
                    on(app, [](AppCoordinator& c) { c.platform().application.terminate(); })});
    return rows;
}

} // namespace gridmere
