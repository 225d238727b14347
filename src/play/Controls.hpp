#pragma once

#include <span>
#include <string>
#include <vector>

namespace gridmere::play {

// What a person can do in `gridmere play` beyond pointing, clicking, scrolling and typing:
// the things a real Mac lets them do with cables, System Settings and the Finder.
enum class Control {
    help,
    attachBuiltin,
    attachExternal,
    attachPortrait,
    unplug,
    replug,
    newWindow,
    toggleAccessibility,
    toggleInputMonitoring,
    toggleScreenRecording,
    save,
    savePlay,
    relaunch,
    quit,
};

struct ControlKey {
    Control control;
    // Function keys, because every other key is the simulated Mac's; 0 is Shift+Esc.
    int functionKey;
    const char* what;   // what it does, in a few words
    bool shift = false; // the function key with Shift held
};

// Every control with its key, in the order the help lists them: the one table the window
// reads keys from and both helps are written from.
std::span<const ControlKey> controlKeys();
// The key as the help prints it: "F1", ..., "Shift+F10", "Shift+Esc".
std::string keyLabel(const ControlKey& key);

// How the mouse and the keyboard reach the simulated Mac, a line at a time: the help's
// opening lines.
std::span<const char* const> controlsIntro();

// Gridmere's own keyboard shortcuts, which the window hands to the simulated Mac like any
// other key: each as a Mac writes it ("⌃⌥Z") and what it does.
struct ShortcutLine {
    std::string keys;
    std::string what;
};
std::vector<ShortcutLine> gridmereShortcuts();

// The text of `gridmere play --help` after the options: the opening lines, the keys and
// Gridmere's shortcuts.
std::string controlsHelp();

} // namespace gridmere::play
