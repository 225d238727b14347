#include "play/Controls.hpp"

#include <array>

namespace gridmere::play {

namespace {

// Function keys, because every other key is the simulated Mac's: a letter, Escape or
// Return typed in the window goes to the frontmost window there, as on a Mac.
constexpr std::array<ControlKey, 13> keys = {{
    {Control::help, "F1", "show or hide this help"},
    {Control::attachBuiltin, "F2", "attach a 14-inch built-in display"},
    {Control::attachExternal, "F3", "attach a 27-inch external display"},
    {Control::attachPortrait, "F4", "attach a portrait display"},
    {Control::unplug, "F5", "unplug the display under the pointer"},
    {Control::replug, "F6", "plug the last unplugged display back in"},
    {Control::newWindow, "F7", "open a new window in the frontmost application"},
    {Control::toggleAccessibility, "F8", "revoke or grant Accessibility"},
    {Control::toggleInputMonitoring, "F9", "revoke or grant Input Monitoring"},
    {Control::toggleScreenRecording, "F10", "revoke or grant Screen Recording"},
    {Control::save, "F11", "save a shot and a dump into the output folder"},
    {Control::savePlay, "F12", "write play.png and play.json into the output folder"},
    {Control::quit, "Shift+Esc", "quit (or close the window)"},
}};

} // namespace

std::span<const ControlKey> controlKeys() {
    return keys;
}

std::string controlsHelp() {
    std::string text = "In the window:\n"
                       "  The mouse is the Mac's pointer: rest it on a green button, click, drag\n"
                       "  title bars to move windows and bottom-right corners to resize them,\n"
                       "  scroll. Alt is Option; Super or Ctrl is Command. Other keys are typed\n"
                       "  into the simulated Mac.\n";
    for (const auto& k : keys) {
        std::string key = k.key;
        key.resize(std::max<std::size_t>(key.size(), 11), ' ');
        text += "  " + key + k.what + "\n";
    }
    return text;
}

} // namespace gridmere::play
