// What a person does through Gridmere's own interface, for a script.

#include "core/Layout.hpp"
#include "sim/SimAccessibility.hpp"
#include "sim/scenario/Runner.hpp"
#include "ui/LayoutPopoverController.hpp"

#include <cmath>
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
    runner.addCommand("menu open", notBuilt("menu open", "the menu-bar menu"));
    runner.addCommand("menu choose", notBuilt("menu choose", "the menu-bar menu"));
    runner.addCommand("pick", notBuilt("pick", "Snap Assist"));
    runner.addCommand("expect popover", expectPopover);
    runner.addCommand("accessibility-action", accessibilityAction);
    runner.addCommand("expect assist", notBuilt("expect assist", "Snap Assist"));
}

} // namespace gridmere::sim
