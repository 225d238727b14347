// What a person does through Gridmere's own interface, for a script.

#include "app/Actions.hpp"
#include "app/SnapService.hpp"
#include "core/Layout.hpp"
#include "scenario/Runner.hpp"
#include "sim/SimAccessibility.hpp"
#include "ui/LayoutPopoverController.hpp"
#include "ui/SnapAssistController.hpp"

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <sstream>

namespace gridmere::scenario {

namespace {

// The most zones a script may name: more than any layout has.
constexpr std::int64_t maxZone = 64;

// The layout is looked up among the layouts Gridmere offers, so the line is checked as it
// is read when Gridmere runs; before `start` it fails when it runs, as every command of
// Gridmere's does.
Runner::Action snapCommand(Runner& runner, Args& args) {
    const auto name = args.positional("window");
    const auto layoutId = args.option("layout");
    const auto zoneText = args.option("zone");
    if (!layoutId || !zoneText)
        throw ScriptError("snap: layout=ID and zone=K are required");
    std::optional<SnapLayout> layout;
    if (auto* app = runner.gridmere()) {
        const SnapService& snap = app->coordinator().snapService();
        const auto* offered = snap.layout(*layoutId);
        if (!offered) {
            std::string ids;
            for (const auto& l : snap.layouts())
                ids += (ids.empty() ? "" : ", ") + l.id;
            throw ScriptError("snap: unknown layout \"" + *layoutId + "\" (" + ids + ")");
        }
        layout = *offered;
    }
    // Without Gridmere the zone is only read; the line fails when it runs.
    const std::int64_t lastZone =
        layout ? static_cast<std::int64_t>(layout->zones.size()) - 1 : maxZone;
    const int zone = static_cast<int>(parseInteger(*zoneText, "zone", 0, lastZone));
    args.finish();
    return [name, layout, zone](Runner& r) {
        // A line read before `start` had no layouts to look in; it fails here.
        auto& coordinator = r.coordinator("snap");
        if (!layout)
            throw RunError("snap: Gridmere was not running when the line was read");
        // The element the popover's owner holds: the window that owns the hovered button.
        const auto element = sim::SimAccessibility::windowElement(r.window(name));
        perform(coordinator, ActionID::snap, {element, layout->id, zone});
    };
}

// Where a person clicks to open the menu: Gridmere's item in the menu bar of the main
// display (the first screen, as Gridmere has no key window of its own).
Point statusItemPoint(Runner& r, const char* command) {
    auto* app = r.gridmere();
    if (!app)
        throw RunError(std::string(command) + ": Gridmere is not running (use `start` first)");
    const auto item = app->statusItem();
    const auto screens = r.world().screenDisplays();
    if (!item || screens.empty())
        throw RunError(std::string(command) + ": Gridmere has no item in the menu bar");
    const auto frame = r.desktop().statusBar().itemFrame(*item, *screens.front());
    if (!frame)
        throw RunError(std::string(command) + ": the menu bar of " + screens.front()->name +
                       " has no room for Gridmere's item");
    return frame->center();
}

void openMenu(Runner& r, const char* command) {
    const Point item = statusItemPoint(r, command);
    r.desktop().events().click(item);
    if (!r.world().openMenu())
        throw RunError(std::string(command) + ": a click on Gridmere's item opened no menu");
}

std::string rowList(const sim::SimOpenMenu& menu) {
    std::ostringstream s;
    for (const auto& row : menu.rows)
        if (row.kind != MenuItemKind::separator)
            s << "\n  \"" << row.title << "\"";
    return s.str();
}

Runner::Action menuOpenCommand(Args& args) {
    args.finish();
    return [](Runner& r) {
        if (r.world().openMenu())
            throw RunError("menu open: the menu is already open");
        openMenu(r, "menu open");
    };
}

// Through the clicks a person makes: the item (unless the menu is open already), then the
// row.
Runner::Action menuChooseCommand(Args& args) {
    const auto text = args.positional("row text");
    args.finish();
    return [text](Runner& r) {
        if (!r.world().openMenu())
            openMenu(r, "menu choose");
        const auto& menu = *r.world().openMenu();
        const sim::SimMenuRow* row = nullptr;
        for (const auto& candidate : menu.rows)
            if (candidate.kind != MenuItemKind::separator && candidate.title == text)
                row = &candidate;
        if (!row)
            throw RunError("menu choose: the menu has no row \"" + text +
                           "\"; its rows:" + rowList(menu));
        if (!row->enabled())
            throw RunError("menu choose: \"" + text + "\" is a line of text, not a command");
        const Point at = row->frame.center();
        r.desktop().events().movePointer(at);
        r.desktop().events().click();
    };
}

// Whether the layout popover is up: shown while Gridmere holds a popover on screen; hidden
// once none is held and no popover (a fading one included) is left on screen.
Runner::Action expectPopover(Args& args) {
    const auto state = args.positional("shown or hidden");
    if (state != "shown" && state != "hidden")
        throw ScriptError("expect popover: expected shown or hidden, not \"" + state + "\"");
    args.finish();
    return [state](Runner& r) {
        auto& popover = r.coordinator("expect popover").popover();
        const bool held = popover.state().has_value();
        bool onScreen = false;
        for (const auto& look : r.desktop().panels().visiblePanels())
            onScreen = onScreen || look.level == LayoutPopoverController::level;
        if (state == "shown" && !held)
            throw ExpectationFailed("the popover is hidden, expected shown");
        if (state == "hidden" && (held || onScreen))
            throw ExpectationFailed(std::string("the popover is ") +
                                    (held ? "shown" : "still fading out") + ", expected hidden");
    };
}

// Picks the window's tile in the Snap Assist panel of zone K with a real click: the
// pointer moves to the tile's centre and clicks there, through the event system.
Runner::Action pickCommand(Args& args) {
    const auto name = args.positional("window");
    const auto zoneText = args.option("zone");
    if (!zoneText)
        throw ScriptError("pick: zone=K is required");
    const int zone = static_cast<int>(parseInteger(*zoneText, "zone", 0, maxZone));
    args.finish();
    return [name, zone](Runner& r) {
        auto& assist = r.coordinator("pick").assist();
        const std::uint32_t number = r.window(name).number;
        // The zone's tile of the window as Snap Assist shows it now.
        const auto tileOf = [&]() -> std::optional<std::pair<Rect, Rect>> {
            for (const auto& z : assist.zones())
                if (z.zoneIndex == zone)
                    for (const auto& tile : z.tiles)
                        if (tile.window == number)
                            return std::pair{z.frameAX, tile.frame};
            return std::nullopt;
        };
        const auto zones = assist.zones();
        if (std::none_of(zones.begin(), zones.end(),
                         [&](const SnapAssistZoneState& z) { return z.zoneIndex == zone; }))
            throw RunError("pick: Snap Assist has no open zone " + std::to_string(zone));
        auto found = tileOf();
        if (!found)
            throw RunError("pick: \"" + name + "\" is not offered in zone " + std::to_string(zone));
        const Rect panel = found->first;
        Rect tile = found->second;
        // A tile scrolled out of the zone is scrolled into it first, with the wheel over the
        // panel, as a person would scroll to it.
        const double height = panel.absHeight();
        if (tile.minY() < 0 || tile.maxY() > height) {
            auto& events = r.desktop().events();
            events.movePointer(Point{panel.midX(), panel.minY() + panel.absHeight() / 2});
            events.scroll({0, std::max(0.0, (height - tile.height) / 2) - tile.minY()});
            found = tileOf();
            if (!found)
                throw RunError("pick: \"" + name + "\" left zone " + std::to_string(zone) +
                               " as it scrolled");
            tile = found->second;
        }
        r.desktop().events().click(Point{panel.minX() + tile.midX(), panel.minY() + tile.midY()});
    };
}

// Snap Assist's state: off, or on with exactly N open zones.
Runner::Action expectAssist(Args& args) {
    std::optional<std::size_t> zones;
    if (const auto zonesText = args.option("zones")) {
        zones = static_cast<std::size_t>(parseInteger(*zonesText, "zones", 0, maxZone));
    } else if (const auto state = args.positional("off or zones=N"); state != "off") {
        throw ScriptError("expect assist: expected off or zones=N, not \"" + state + "\"");
    }
    args.finish();
    return [zones](Runner& r) {
        auto& assist = r.coordinator("expect assist").assist();
        const std::size_t open = assist.zones().size();
        if (!zones && assist.isActive())
            throw ExpectationFailed("Snap Assist is on with " + std::to_string(open) +
                                    " zones, expected off");
        if (zones && (!assist.isActive() || open != *zones))
            throw ExpectationFailed(assist.isActive()
                                        ? "Snap Assist has " + std::to_string(open) +
                                              " zones, expected " + std::to_string(*zones)
                                        : "Snap Assist is off, expected " + std::to_string(*zones) +
                                              " zones");
    };
}

// Performs the named action of the first of Gridmere's own accessibility elements, front
// to back and depth first, that carries the label.
Runner::Action accessibilityAction(Args& args) {
    const auto label = args.positional("label");
    const auto action = args.positional("action");
    args.finish();
    return [label, action](Runner& r) {
        // Held while the action runs: it may close the panel that shows the element.
        const auto roots = r.desktop().panels().visibleContent();
        std::function<View*(View&)> find = [&](View& view) -> View* {
            const auto d = view.accessibility();
            if (!d.hidden && d.label == label)
                return &view;
            for (auto* child : d.children)
                if (child)
                    if (auto* found = find(*child))
                        return found;
            return nullptr;
        };
        for (const auto& root : roots)
            if (auto* element = find(*root)) {
                if (!element->performAccessibilityAction(action))
                    throw RunError("accessibility-action: \"" + label + "\" has no action \"" +
                                   action + "\"");
                return;
            }
        throw RunError("accessibility-action: no element of Gridmere is labelled \"" + label +
                       "\"");
    };
}

} // namespace

void addGridmereCommands(Runner& runner) {
    runner.addCommand("start", [](Args& args) -> Runner::Action {
        args.finish();
        return [](Runner& r) { r.startGridmere(); };
    });
    runner.addCommand("relaunch", [](Args& args) -> Runner::Action {
        args.finish();
        return [](Runner& r) { r.relaunchGridmere(); };
    });
    runner.addCommand("snap", [&runner](Args& args) { return snapCommand(runner, args); });
    runner.addCommand("save-layout", [](Args& args) -> Runner::Action {
        args.finish();
        return [](Runner& r) { perform(r.coordinator("save-layout"), ActionID::saveLayout); };
    });
    runner.addCommand("restore-layout", [](Args& args) -> Runner::Action {
        args.finish();
        return [](Runner& r) { perform(r.coordinator("restore-layout"), ActionID::restoreLayout); };
    });
    runner.addCommand("menu open", menuOpenCommand);
    runner.addCommand("menu choose", menuChooseCommand);
    runner.addCommand("pick", pickCommand);
    runner.addCommand("expect popover", expectPopover);
    runner.addCommand("accessibility-action", accessibilityAction);
    runner.addCommand("expect assist", expectAssist);
}

} // namespace gridmere::scenario
