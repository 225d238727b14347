#include "scenario/Dump.hpp"

#include "app/MenuContent.hpp"
#include "display/TopologyRecallService.hpp"
#include "display/TopologySignature.hpp"
#include "platform/Ports.hpp"
#include "scenario/Runner.hpp"
#include "ui/LayoutPopoverController.hpp"
#include "ui/SnapAssistController.hpp"

#include <cctype>
#include <vector>

namespace gridmere::scenario {

namespace {

using Json = nlohmann::ordered_json;

Json rect(const Rect& r) {
    return Json::array({r.x, r.y, r.width, r.height});
}

Json optionalText(const std::optional<std::string>& text) {
    return text ? Json(*text) : Json(nullptr);
}

Json displays(World& world) {
    Json list = Json::array();
    for (const auto& d : world.displays()) {
        list.push_back({{"name", d.name},
                        {"id", d.id},
                        {"uuid", optionalText(d.uuid)},
                        {"vendor", d.vendor},
                        {"model", d.model},
                        {"serial", d.serial},
                        {"builtin", d.builtin},
                        {"bounds", rect(d.bounds)},
                        {"frameAX", rect(d.bounds)},
                        {"visibleFrameAX", rect(world.visibleFrameAX(d))},
                        {"mirrors", optionalText(d.mirrors)}});
    }
    return list;
}

Json received(const sim::SimEvents::Received& r) {
    return {{"mouseDown", r.mouseDown}, {"mouseUp", r.mouseUp}};
}

Json windows(World& world, const sim::SimEvents& events) {
    Json list = Json::array();
    for (const auto& w : world.windows()) {
        const auto* app = world.findApp(w.pid);
        Json buttons = {
            {"close", rect(sim::titlebar::buttonFrame(w.frame, sim::titlebar::Button::close))},
            {"minimize",
             rect(sim::titlebar::buttonFrame(w.frame, sim::titlebar::Button::minimize))},
            {"zoom", w.button == GreenButtonKind::none
                         ? Json(nullptr)
                         : rect(sim::titlebar::buttonFrame(w.frame, sim::titlebar::Button::zoom))}};
        list.push_back({{"number", w.number},
                        {"app", app ? Json(app->name) : Json(nullptr)},
                        {"bundle", app ? optionalText(app->bundleId) : Json(nullptr)},
                        {"pid", w.pid},
                        {"title", w.title},
                        {"frame", rect(w.frame)},
                        {"minimized", w.minimized},
                        {"fullscreen", w.fullscreen},
                        {"onScreen", world.isOnScreen(w)},
                        {"buttons", buttons},
                        {"received", received(events.received(w.number))}});
    }
    return list;
}

Json signature(Runner& runner) {
    const auto sig = TopologySignature::current(runner.desktop().platform());
    Json uuids = Json::array();
    for (const auto& d : sig.displays)
        uuids.push_back(d.uuid);
    return {{"id", sig.id}, {"displays", uuids}};
}

const char* kindName(MenuItemKind kind) {
    switch (kind) {
    case MenuItemKind::text:
        return "text";
    case MenuItemKind::command:
        return "command";
    case MenuItemKind::checkmark:
        return "checkmark";
    case MenuItemKind::separator:
        return "separator";
    }
    return "unknown";
}

Json menuRow(MenuItemKind kind, const std::string& text, bool checked, const std::string& key) {
    Json row = {{"kind", kindName(kind)}};
    if (kind == MenuItemKind::separator)
        return row;
    row["text"] = text;
    if (kind == MenuItemKind::checkmark)
        row["checked"] = checked;
    if (!key.empty())
        row["key"] = key;
    return row;
}

// The rows of the open menu; while it is closed, the rows it would show for Gridmere's
// state as it is (without the refresh that opening it runs).
Json menu(Runner& runner, bool autoRestore) {
    Json rows = Json::array();
    if (const auto& open = runner.world().openMenu()) {
        for (const auto& row : open->rows)
            rows.push_back(menuRow(row.kind, row.title, row.checked, row.keyEquivalentLabel()));
        return rows;
    }
    const auto state = MenuState::of(runner.gridmere()->coordinator(), autoRestore);
    for (const auto& item : MenuContent::rows(state, {})) {
        sim::SimMenuRow row{item.kind,          item.title,        item.checked,
                            item.keyEquivalent, item.keyModifiers, {}};
        rows.push_back(menuRow(row.kind, row.title, row.checked, row.keyEquivalentLabel()));
    }
    return rows;
}

// The popover Gridmere holds on screen: where it is, how far it has faded in, and the
// layout and zone under the pointer, the layouts it shows (their ids, in order); null when
// there is none.
Json popover(Runner& runner, AppCoordinator& coordinator) {
    const auto state = coordinator.popover().state();
    if (!state)
        return nullptr;
    const Rect& frame = state->frameCocoa;
    const auto optional = [](const auto& value) { return value ? Json(*value) : Json(nullptr); };
    return {{"frameCocoa", rect(frame)},
            {"frameAX", rect(flippedVertically(frame, runner.world().primaryHeight()))},
            {"alpha", state->alpha},
            {"hoveredLayout", optional(state->hoveredLayout)},
            {"hoveredZone", optional(state->hoveredZone)},
            {"keyboard", state->keyboard},
            {"litLayout", optional(state->litLayout)},
            {"litZone", optional(state->litZone)},
            {"layouts", state->layouts}};
}

// The keyboard shortcuts registered now, as a Mac writes them ("⌃⌥Z").
Json shortcuts(AppCoordinator& coordinator) {
    Json keys = Json::array();
    for (const auto& key : coordinator.shortcuts().registered())
        keys.push_back(shortcutSymbols(key));
    return keys;
}

// Snap Assist's open zones: each zone's frame and candidates, whether its panel is the key
// window and which tiles show a thumbnail; null when Snap Assist is off.
Json assist(AppCoordinator& coordinator) {
    auto& controller = coordinator.assist();
    if (!controller.isActive())
        return nullptr;
    Json zones = Json::array();
    for (const auto& z : controller.zones()) {
        Json candidates = Json::array();
        for (const auto& w : z.candidates)
            candidates.push_back(w.id);
        Json thumbnails = Json::array();
        for (const auto& tile : z.tiles)
            if (tile.thumbnail)
                thumbnails.push_back(tile.window);
        zones.push_back({{"zone", z.zoneIndex},
                         {"frameAX", rect(z.frameAX)},
                         {"candidates", candidates},
                         {"key", z.key},
                         {"alpha", z.alpha},
                         {"thumbnails", thumbnails},
                         {"scrolled", z.scrolled},
                         {"litTile", z.litTile ? Json(*z.litTile) : Json(nullptr)}});
    }
    return {{"zones", zones}};
}

// The layout bar of a window drag: its frame, how far it has faded in and the layout and
// zone lit under the pointer; null when there is none.
Json dragBar(Runner& runner, AppCoordinator& coordinator) {
    const auto state = coordinator.dragSnap().barState();
    if (!state)
        return nullptr;
    return {{"frameAX", rect(flippedVertically(state->frameCocoa, runner.world().primaryHeight()))},
            {"alpha", state->alpha},
            {"litLayout", state->lit ? Json(state->lit->layout) : Json(nullptr)},
            {"litZone", state->lit ? Json(state->lit->zone) : Json(nullptr)}};
}

// Where a dragged window would go if let go now; null when nowhere.
Json preview(Runner& runner, AppCoordinator& coordinator) {
    const auto frame = coordinator.dragSnap().previewFrameCocoa();
    if (!frame)
        return nullptr;
    return {{"frameAX", rect(flippedVertically(*frame, runner.world().primaryHeight()))}};
}

Json gridmere(Runner& runner) {
    auto* app = runner.gridmere();
    if (!app)
        return {{"running", false}};
    auto& c = app->coordinator();
    // Read as the recall service reads it, without creating the service (which would fix
    // the display setup it starts from).
    const bool autoRestore = TopologyRecallService::autoRestoreFrom(
        runner.desktop().preferences().get(TopologyRecallService::autoRestoreKey));
    return {{"running", true},
            {"servicesStarted", c.servicesStarted()},
            {"permissionPoll", c.permissionPollActive()},
            {"accessibilityGranted", c.accessibilityGranted()},
            {"screenCaptureGranted", c.screenCaptureGranted()},
            {"clickInterceptionActive", c.clickInterceptionActive()},
            {"hoverPopoverEnabled", c.hoverPopoverEnabled()},
            {"trueZoomEnabled", c.trueZoomEnabled()},
            {"autoRestore", autoRestore},
            {"shortcuts", shortcuts(c)},
            {"popover", popover(runner, c)},
            {"menuOpen", runner.world().openMenu().has_value()},
            {"menu", menu(runner, autoRestore)},
            {"assist", assist(c)},
            {"dragBar", dragBar(runner, c)},
            {"preview", preview(runner, c)}};
}

Json plist(const PlistValue& value) {
    return std::visit(
        [](const auto& v) -> Json {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, PlistValue::Array>) {
                Json list = Json::array();
                for (const auto& item : v)
                    list.push_back(plist(item));
                return list;
            } else if constexpr (std::is_same_v<T, PlistValue::Dictionary>) {
                Json object = Json::object();
                for (const auto& [key, item] : v)
                    object[key] = plist(item);
                return object;
            } else {
                return Json(v);
            }
        },
        value.storage());
}

} // namespace

Json preferencesJson(const std::map<std::string, PlistValue>& values) {
    Json object = Json::object();
    for (const auto& [key, value] : values)
        object[key] = plist(value);
    return object;
}

std::map<std::string, std::uint64_t> portCalls(const CallCounter& counter) {
    // Each port's operations are counted as "Type.operation"; the dump names the port by
    // its type with a lower-case first letter ("WindowList." -> "windowList").
    static const auto ports = [] {
        std::vector<std::pair<std::string, std::string>> rows;
#define GRIDMERE_DUMP_PORT(Type, member) rows.emplace_back(#Type, #Type ".");
        GRIDMERE_PORTS(GRIDMERE_DUMP_PORT)
#undef GRIDMERE_DUMP_PORT
        for (auto& [name, prefix] : rows)
            name[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(name[0])));
        return rows;
    }();
    std::map<std::string, std::uint64_t> calls;
    for (const auto& [name, prefix] : ports)
        calls[name] = counter.total(prefix);
    // The trust check asks the system about Gridmere itself, not another application: it
    // is no round trip to anyone whose windows are arranged.
    calls["accessibility"] -= counter.get("Accessibility.isProcessTrusted") +
                              counter.get("Accessibility.isProcessTrustedWithOptions");
    return calls;
}

Json dumpState(Runner& runner) {
    auto& world = runner.world();
    Json log = Json::array();
    for (const auto& record : runner.desktop().log().records())
        log.push_back(sim::SimLog::format(record));
    Json state = {{"time", runner.desktop().runLoop().now()},
                  {"displays", displays(world)},
                  {"windows", windows(world, runner.desktop().events())},
                  {"signature", signature(runner)},
                  {"gridmere", gridmere(runner)},
                  {"openedURLs", world.openedURLs()},
                  {"log", log}};
    if (auto* app = runner.gridmere()) {
        const auto& path = app->coordinator().store().url();
        state["files"] = {{"profiles", path.string()},
                          {"profilesWrites", runner.desktop().fileSystem().writeCount(path)}};
    }
    Json calls = Json::object();
    for (const auto& [port, count] : portCalls(runner.desktop().counter()))
        calls[port] = count;
    state["calls"] = std::move(calls);
    // The longest the main thread went without its run loop, the applications' answer
    // times included: how long the pointer, the keyboard and every click waited at worst.
    state["longestStall"] = runner.desktop().runLoop().longestStall();
    const auto& holds = runner.desktop().events().holds();
    state["holds"] = {{"clicks", holds.clicks},
                      {"accessibilityCalls", holds.accessibilityCalls},
                      {"longest", holds.longest}};
    return state;
}

} // namespace gridmere::scenario
