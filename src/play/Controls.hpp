#pragma once

#include <span>
#include <string>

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
    quit,
};

struct ControlKey {
    Control control;
    const char* key;  // as printed in the help
    const char* what; // what it does, in a few words
};

// Every control with its key, in the order the help lists them.
std::span<const ControlKey> controlKeys();

// The text of `gridmere play --help` after the options: the keys and how the mouse and
// keyboard reach the simulated Mac.
std::string controlsHelp();

} // namespace gridmere::play
