// What a person does through Gridmere's own interface, for a script.

#include "core/Layout.hpp"
#include "scenario/Runner.hpp"
#include "sim/SimAccessibility.hpp"

#include <cmath>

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
    runner.addCommand("expect popover", notBuilt("expect popover", "the layout popover"));
    runner.addCommand("expect assist", notBuilt("expect assist", "Snap Assist"));
}

} // namespace gridmere::sim
