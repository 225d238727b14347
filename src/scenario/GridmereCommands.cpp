// What a person does through Gridmere's own interface, for a script.

#include "core/Layout.hpp"
#include "scenario/Runner.hpp"
#include "sim/SimAccessibility.hpp"
#include "ui/LayoutPopoverController.hpp"

#include <cmath>
#include <sstream>
#include <functional>

namespace gridmere::sim {

namespace {

// A command of a feature that is not part of Gridmere yet: the script is valid, but
// running it fails with a message that says so.
Runner::Handler notBuilt(std::string command, std::string feature) {
    return [command, feature](Args&) -> Runner::Action {
        return [command, feature](Runner&) {
            throw RunError(command + ": " + feature + " is not built yet");
        };
    };
}

Runner::Action snapCommand(Args& args) {
    const auto name = args.positional("window");
    const auto layoutId = args.option("layout");
    const auto zoneText = args.option("zone");
    if (!layoutId || !zoneText)
        throw ScriptError("snap: layout=ID and zone=K are required");
    const auto* layout = LayoutCatalog::find(*layoutId);
    if (!layout)
        throw ScriptError("snap: unknown layout \"" + *layoutId +
                          "\" (fill, halves, split6040, thirds, quarters, columns)");
    const double zone = parseNumber(*zoneText, "zone");
    if (std::floor(zone) != zone || zone < 0 || zone >= static_cast<double>(layout->zones.size()))
        throw ScriptError("snap: layout " + layout->id + " has zones 0 to " +
                          std::to_string(layout->zones.size() - 1));
    args.finish();
    return [name, layout, zone](Runner& r) {
        auto& coordinator = r.coordinator("snap");
        // The element the popover's owner holds: the window that owns the hovered button.
        const auto element = SimAccessibility::windowElement(r.window(name));
        coordinator.snap(element, *layout, static_cast<int>(zone));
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
    r.desktop().events().click(false, false, item);
    if (!r.world().openMenu())
        throw RunError(std::string(command) + ": a click on Gridmere's item opened no menu");
}

std::string rowList(const SimOpenMenu& menu) {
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
        const SimMenuRow* row = nullptr;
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
        const bool held = popover.panel() && popover.panel()->panel().isVisible();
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
    runner.addCommand("snap", snapCommand);
    runner.addCommand("save-layout", [](Args& args) -> Runner::Action {
        args.finish();
        return [](Runner& r) { r.coordinator("save-layout").captureNow(); };
    });
    runner.addCommand("restore-layout", [](Args& args) -> Runner::Action {
        args.finish();
        return [](Runner& r) { r.coordinator("restore-layout").restoreNow(); };
    });
    runner.addCommand("menu open", menuOpenCommand);
    runner.addCommand("menu choose", menuChooseCommand);
    runner.addCommand("pick", notBuilt("pick", "Snap Assist"));
    runner.addCommand("expect popover", expectPopover);
    runner.addCommand("accessibility-action", accessibilityAction);
    runner.addCommand("expect assist", notBuilt("expect assist", "Snap Assist"));
}

} // namespace gridmere::sim
