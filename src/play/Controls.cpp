/*
 * Holds the one table of play's control keys and builds the help from it. keyLabel turns a table
 * row into its printed key, and gridmereShortcuts pairs each Gridmere keyboard binding with its
 * action's title. controlsHelp puts the intro lines, the key rows and the shortcut lines together
 * into the text of the help.
 */
#include "play/Controls.hpp"

#include "app/Actions.hpp"
#include "app/KeyboardShortcuts.hpp"

#include <algorithm>
#include <array>

namespace gridmere::play {

namespace {

// Function keys, because every other key is the simulated Mac's: a letter, Escape or
// Return typed in the window goes to the frontmost window there, as on a Mac.
constexpr std::array<ControlKey, 14> keys = {{
    {Control::help, 1, "show or hide this help"},
    {Control::attachBuiltin, 2, "attach a 14-inch built-in display"},
    {Control::attachExternal, 3, "attach a 27-inch external display"},
    {Control::attachPortrait, 4, "attach a portrait display"},
    {Control::unplug, 5, "unplug the display under the pointer"},
    {Control::replug, 6, "plug the last unplugged display back in"},
    {Control::newWindow, 7, "open a new window in the frontmost application"},
    {Control::toggleAccessibility, 8, "revoke or grant Accessibility"},
    {Control::toggleInputMonitoring, 9, "revoke or grant Input Monitoring"},
    {Control::toggleScreenRecording, 10, "revoke or grant Screen Recording"},
    {Control::save, 11, "save a shot and a dump into the output folder"},
    {Control::savePlay, 12, "write play.png and play.json into the output folder"},
    // Beside F10: a Screen Recording grant reaches Gridmere when it is launched again.
    {Control::relaunch, 10, "relaunch Gridmere (after Quit; applies a Screen Recording grant)",
     true},
    {Control::quit, 0, "quit (or close the window)"},
}};

constexpr std::array<const char*, 4> intro = {
    "The mouse is the Mac's pointer: rest it on a green button, click,",
    "drag title bars and bottom-right corners, scroll.",
    "Click Gridmere's item in the menu bar (three rectangles) for its menu.",
    "Ctrl is Control, Alt is Option, Super is Command; other keys go to the Mac.",
};

} // namespace

std::span<const ControlKey> controlKeys() {
    return keys;
}

// Function key 0 stands for Shift+Esc, so quit prints as "Shift+Esc". Any other row prints as "F"
// or "Shift+F" plus its number, so relaunch prints as "Shift+F10".
std::string keyLabel(const ControlKey& key) {
    if (key.functionKey == 0)
        return "Shift+Esc";
    std::string label = key.shift ? "Shift+F" : "F";
    label += std::to_string(key.functionKey);
    return label;
}

std::span<const char* const> controlsIntro() {
    return intro;
}

// A binding is skipped when its shortcut does not parse to a key or its action name is not found,
// so the list can be shorter than the bindings.
std::vector<ShortcutLine> gridmereShortcuts() {
    std::vector<ShortcutLine> lines;
    for (const auto& binding : KeyboardShortcuts::bindings()) {
        const auto key = parseShortcut(binding.shortcut).key;
        const auto* action = findAction(binding.action);
        if (key && action)
            lines.push_back({shortcutSymbols(*key), action->title});
    }
    return lines;
}

std::string controlsHelp() {
    std::string text = "In the window:\n";
    for (const char* line : intro)
        text += std::string("  ") + line + "\n";
    for (const auto& k : keys) {
        std::string key = keyLabel(k);
        // Labels are padded to 11 characters so the descriptions line up: "F1" gets nine spaces
        // and "Shift+F10" gets two. A longer label is kept whole and simply pushes its text right.
        key.resize(std::max<std::size_t>(key.size(), 11), ' ');
        text += "  " + key + k.what + "\n";
    }
    text += "Gridmere's shortcuts, for the focused window:\n";
    for (const auto& line : gridmereShortcuts())
        text += "  " + line.keys + "  " + line.what + "\n";
    return text;
}

} // namespace gridmere::play
