/*
 * Simulates the settings application's Accessibility pane. open finds or launches the settings
 * process by its bundle identifier, then either brings back its existing pane window or opens a
 * new one centred on the primary display. click flips the Accessibility permission when a press
 * and its release both land on the pane's switch. listRow and switchFrame compute the pane's parts
 * from the window frame alone, so click always tests against wherever the window is now.
 */
#include "sim/SystemSettings.hpp"

#include <algorithm>
#include <cmath>
#include <string>

namespace gridmere::sim::systemsettings {

namespace {

constexpr Size windowSize{620, 420};
constexpr double margin = 20;
constexpr double listTop = 76; // below the pane's heading and its explanation
constexpr double rowHeight = 44;
constexpr Size switchSize{38, 22};

// Scans the world's applications and returns the first whose bundle identifier matches;
// applications without one are skipped.
const SimApp* settingsApp(const World& world) {
    for (const auto& app : world.apps())
        if (app.bundleId && *app.bundleId == bundleId)
            return &app;
    return nullptr;
}

} // namespace

Rect listRow(const Rect& windowFrame) {
    const Rect content = titlebar::contentFrame(windowFrame);
    // The row spans the content width less a margin on each side, clamped at zero, so a window
    // narrower than 40 points gives an empty row rather than a negative width.
    return {content.minX() + margin, content.minY() + listTop,
            std::max(0.0, content.absWidth() - 2 * margin), rowHeight};
}

Rect switchFrame(const Rect& windowFrame) {
    const Rect row = listRow(windowFrame);
    // The switch sits 12 points in from the row's right end and is centred vertically; e.g. a row
    // at y 104 with height 44 puts the 22-point switch at y 115.
    return {row.maxX() - 12 - switchSize.width, row.midY() - switchSize.height / 2,
            switchSize.width, switchSize.height};
}

bool open(World& world, std::string_view url) {
    if (url != accessibilityURL)
        return false;
    const SimApp* app = settingsApp(world);
    std::int32_t pid = 0;
    if (app) {
        pid = app->pid;
    } else {
        auto made = World::makeApp(std::string(appName));
        made.bundleId = std::string(bundleId);
        made.color = 0xe8e8ed; // the settings' light grey, not one of the palette's colours
        pid = world.launchApp(std::move(made));
    }
    // A pane window that already exists is reused (un-minimized, raised and focused), so repeated
    // opens never make a second one.
    for (const auto* w : world.windowsOf(pid))
        if (w->settingsPane == SettingsPane::accessibility) {
            const auto number = w->number;
            world.setMinimized(number, false);
            world.raiseWindow(number);
            world.focusWindow(number);
            return true;
        }
    // Centred on the primary display, as the settings open the first time.
    const SimDisplay* display = world.primaryDisplay();
    // With no primary display a fixed frame is used instead.
    const Rect visible = display ? world.visibleFrameAX(*display) : Rect{0, 25, 1440, 875};
    const Size size{std::min(windowSize.width, visible.absWidth()),
                    std::min(windowSize.height, visible.absHeight())};
    // The size is capped by the visible frame, and the window's top sits a third of the way down
    // the leftover height; e.g. a visible height of 900 leaves 480, putting the top 160 points
    // below the visible top.
    auto window = World::makeWindow(
        pid, std::string(accessibilityTitle),
        {visible.midX() - size.width / 2,
         visible.minY() + std::round(std::max(0.0, visible.absHeight() - size.height) / 3),
         size.width, size.height});
    window.settingsPane = SettingsPane::accessibility;
    window.button = GreenButtonKind::zoom;
    window.greenDisabled = true; // the settings window has one size
    const auto number = world.openWindow(std::move(window));
    world.focusWindow(number);
    return true;
}

bool click(World& world, std::uint32_t window, Point down, Point up) {
    const SimWindow* w = world.findWindow(window);
    if (!w || w->settingsPane != SettingsPane::accessibility)
        return false;
    const Rect toggle = switchFrame(w->frame);
    // Both the press and the release must fall on the switch, so a drag onto or off it does
    // nothing.
    if (!toggle.contains(down) || !toggle.contains(up))
        return false;
    // The toggle reads the settings-side grant, not the effective one, so it flips what the list
    // shows.
    if (world.grantedInSettings(Permission::accessibility))
        world.revoke(Permission::accessibility);
    else
        world.grant(Permission::accessibility);
    return true;
}

} // namespace gridmere::sim::systemsettings
