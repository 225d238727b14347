#pragma once

#include "platform/HotKeys.hpp"
#include "platform/Platform.hpp"
#include "platform/Registration.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace gridmere {

// A shortcut as the settings write it: modifiers ("control", "option", "command",
// "shift") joined with "+", then one key ("z", "2", "left", "return", ...), e.g.
// "control+option+z"; at least one of Control, Option and Command, since a shortcut
// without one would take a key from every application. Either the combination or why it
// cannot be read.
struct ParsedShortcut {
    std::optional<HotKey> key;
    std::string error;
};
ParsedShortcut parseShortcut(std::string_view text);
// How a Mac writes the combination: "⌃⌥Z", "⌃⌥←", "⌃⌥↩".
std::string shortcutSymbols(const HotKey& key);

// Gridmere's system-wide keyboard shortcuts: hot keys (no permission needed) that act on
// the focused window of the active application. Which action a shortcut runs is the
// owner's (`run`, given the action's name and the focused window); which windows there are
// to act on is the accessibility interface's, so without Accessibility a shortcut does
// nothing and the log says so once. Main thread only.
class KeyboardShortcuts : public std::enable_shared_from_this<KeyboardShortcuts> {
public:
    using Run = std::function<void(std::string_view action, const AXElement& window)>;
    // Finds the window the keys are for; null when there is none (or it cannot be read).
    using FocusedWindow = std::function<AXElement()>;

    static constexpr const char* enabledKey = "gridmere.keyboardShortcuts";
    static constexpr const char* pickerKey = "gridmere.pickerShortcut";
    static constexpr const char* defaultPicker = "control+option+z";

    // One shortcut: its combination as the settings write it and the action it runs.
    struct Binding {
        std::string shortcut;
        std::string action;
    };
    // The shortcuts with the picker's as the settings have it (defaultPicker when unset).
    static std::vector<Binding> bindings(std::string_view picker = defaultPicker);

    static std::shared_ptr<KeyboardShortcuts> create(Platform& platform, FocusedWindow focused,
                                                     Run run);
    KeyboardShortcuts(const KeyboardShortcuts&) = delete;
    KeyboardShortcuts& operator=(const KeyboardShortcuts&) = delete;

    // Reads the settings and registers the shortcuts (again, when already registered). A
    // setting that cannot be read keeps its default, a shortcut the system refuses is left
    // out; the log says which and why, and the others work.
    void start();
    // Unregisters every shortcut.
    void stop();
    // The shortcuts registered now, by their combinations.
    std::vector<HotKey> registered() const;

private:
    KeyboardShortcuts(Platform& platform, FocusedWindow focused, Run run)
        : platform_(platform), focused_(std::move(focused)), run_(std::move(run)) {}
    void pressed(const std::string& action);

    Platform& platform_;
    FocusedWindow focused_;
    Run run_;
    struct Held {
        HotKey key;
        Registration registration;
    };
    std::vector<Held> held_;
    bool toldNoAccessibility_ = false;
};

} // namespace gridmere
