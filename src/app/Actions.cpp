/*
 * Maps every ActionID to a stable name, a title and a plain function run on the coordinator, so
 * each way in to Gridmere reaches an action through the same entry. The entries sit in one
 * constant array whose position equals the id, which a compile-time check enforces; lookup by id
 * is a direct index, lookup by name a linear scan. Each run function checks its own input and
 * passes the work to the coordinator or its snap service.
 */
#include "app/Actions.hpp"

#include <algorithm>
#include <array>

namespace gridmere {

namespace {

// Snaps only when there is a window and the snap service knows a layout by that id; the zone index
// goes on to the coordinator as given.
void snap(AppCoordinator& c, const ActionInput& input) {
    const auto* layout = c.snapService().layout(input.layout);
    if (input.window && layout)
        c.snap(*input.window, *layout, input.zone);
}

void showPicker(AppCoordinator& c, const ActionInput& input) {
    if (input.window)
        c.snapService().showPickerFor(*input.window);
}

// One instantiation per direction, so that each entry's run can point at an ordinary function
// instead of a capturing lambda, which would not convert to the function pointer.
template <Direction direction> void move(AppCoordinator& c, const ActionInput& input) {
    if (input.window)
        c.snapService().move(*input.window, direction);
}

// The array size must equal the number of ActionID values. Extra initializers fail to compile. If
// one is missing, the last slot is value-initialized with id 0, and the order check below then
// fails for it.
constexpr std::array<ActionEntry, 17> table = {{
    {ActionID::snap, "snap", actiontitle::snap, snap},
    {ActionID::showPicker, "show-picker", actiontitle::showPicker, showPicker},
    {ActionID::saveLayout, "save-layout", actiontitle::saveLayout,
     [](AppCoordinator& c, const ActionInput&) { c.captureNow(); }},
    {ActionID::restoreLayout, "restore-layout", actiontitle::restoreLayout,
     [](AppCoordinator& c, const ActionInput&) { c.restoreNow(); }},
    // A switch flips the value it finds when it runs.
    {ActionID::toggleHoverPopover, "toggle-hover-popover", actiontitle::hoverPopover,
     [](AppCoordinator& c, const ActionInput&) {
         // Goes through the setter, which also writes the preference and tells the observers; two
         // runs restore the starting value.
         c.setHoverPopoverEnabled(!c.hoverPopoverEnabled());
     }},
    {ActionID::toggleTrueZoom, "toggle-true-zoom", actiontitle::trueZoom,
     [](AppCoordinator& c, const ActionInput&) { c.setTrueZoomEnabled(!c.trueZoomEnabled()); }},
    {ActionID::toggleAutoRestore, "toggle-auto-restore", actiontitle::autoRestore,
     [](AppCoordinator& c, const ActionInput&) { c.setAutoRestore(!c.autoRestore()); }},
    // Only opens the settings: the coordinator's poll or the next showing of the menu picks
    // up the permission.
    {ActionID::openAccessibilitySettings, "open-accessibility-settings",
     actiontitle::openAccessibilitySettings,
     [](AppCoordinator& c, const ActionInput&) {
         (void)c.platform().workspace.openURL(accessibilitySettingsURL);
     }},
    {ActionID::requestInputMonitoring, "request-input-monitoring",
     actiontitle::requestInputMonitoring,
     [](AppCoordinator& c, const ActionInput&) { c.requestInputMonitoring(); }},
    {ActionID::requestScreenCapture, "request-screen-capture", actiontitle::requestScreenCapture,
     [](AppCoordinator& c, const ActionInput&) { c.requestScreenCapture(); }},
    {ActionID::quit, "quit", actiontitle::quit,
     [](AppCoordinator& c, const ActionInput&) { c.platform().application.terminate(); }},
    {ActionID::keyboardPicker, "keyboard-picker", actiontitle::keyboardPicker,
     [](AppCoordinator& c, const ActionInput& input) {
         // As with the moves and True Zoom below, the keyboard's shortcuts supply the focused
         // window here; without one nothing happens.
         if (input.window)
             c.snapService().showKeyboardPickerFor(*input.window);
     }},
    {ActionID::moveLeft, "move-left", actiontitle::moveLeft, move<Direction::left>},
    {ActionID::moveRight, "move-right", actiontitle::moveRight, move<Direction::right>},
    {ActionID::moveUp, "move-up", actiontitle::moveUp, move<Direction::up>},
    {ActionID::moveDown, "move-down", actiontitle::moveDown, move<Direction::down>},
    {ActionID::trueZoomFocused, "true-zoom", actiontitle::trueZoomFocused,
     [](AppCoordinator& c, const ActionInput& input) {
         if (input.window)
             c.zoomLikeGreenButton(*input.window);
     }},
}};

// The table is indexed by ActionID.
constexpr bool inIdOrder() {
    // Entry i must carry id i. If moveLeft and moveRight were swapped, entry 12 would hold id 13
    // and the build would stop at the static_assert.
    for (std::size_t i = 0; i < table.size(); ++i)
        if (static_cast<std::size_t>(table[i].id) != i)
            return false;
    return true;
}
static_assert(inIdOrder(), "the action table must list the actions in the order of ActionID");

} // namespace

// A view of the static array, valid for the whole run of the program.
std::span<const ActionEntry> actions() {
    return table;
}

// A direct index with no search, correct because the static_assert ties every position to its id.
const ActionEntry& action(ActionID id) {
    return table[static_cast<std::size_t>(id)];
}

// An exact, case-sensitive comparison of each entry's name. The names in the table are all
// distinct, so at most one entry matches; an unknown name yields null.
const ActionEntry* findAction(std::string_view name) {
    const auto it = std::find_if(table.begin(), table.end(),
                                 [name](const ActionEntry& entry) { return entry.name == name; });
    return it == table.end() ? nullptr : &*it;
}

// The same entry a shortcut reaches by name, so both paths run identical code.
void perform(AppCoordinator& coordinator, ActionID id, const ActionInput& input) {
    action(id).run(coordinator, input);
}

} // namespace gridmere
