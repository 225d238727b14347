#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace gridmere {

// What one row of a pull-down menu is (NSMenuItem).
enum class MenuItemKind {
    text,      // a disabled item: a line of grey text that cannot be chosen
    command,   // an enabled item with an action
    checkmark, // an enabled item with an action and a check mark when its state is on
    separator, // NSMenuItem separatorItem
};

// NSEventModifierFlags of a key equivalent.
namespace keymodifiers {
inline constexpr std::uint32_t command = 1u << 20; // NSEventModifierFlagCommand
inline constexpr std::uint32_t option = 1u << 19;  // NSEventModifierFlagOption
} // namespace keymodifiers

// One row of a menu as the product describes it. Texts are shown exactly as given.
struct MenuItem {
    MenuItemKind kind = MenuItemKind::command;
    std::string title;
    bool checked = false;           // checkmark rows: NSControlStateValueOn
    std::string keyEquivalent;      // "q"; empty: none
    std::uint32_t keyModifiers = 0; // keymodifiers bits, with a key equivalent
    // Runs on the main thread after the menu has closed (NSMenuItem action).
    std::function<void()> action;

    static MenuItem separator() { return {MenuItemKind::separator, {}, false, {}, 0, {}}; }
};

// The rows of a menu, top to bottom.
using MenuDescription = std::vector<MenuItem>;

// A status item as the product sets it up: NSStatusBar statusItemWithLength: with a
// button showing an SF Symbols image (NSImage imageWithSystemSymbolName:) and the title
// as its accessibility label, and a menu that is rebuilt each time it opens.
struct StatusItemDescription {
    std::string title;
    std::string symbolName; // e.g. "rectangle.split.3x1"
    // NSMenuDelegate menuNeedsUpdate:, just before the menu opens: the moment to re-read
    // whatever the content depends on. May change state the content reads.
    std::function<void()> menuWillOpen;
    // The rows, read after menuWillOpen and again whenever the product says the content
    // changed while the menu is open. Must not change any state.
    std::function<MenuDescription()> menuContent;
};

using StatusItemID = std::uint64_t;

// NSStatusBar systemStatusBar: items of this application in the menu bar, shown on every
// display's menu bar. Main thread only.
class StatusBar {
public:
    virtual ~StatusBar() = default;

    // Adds the item to the right side of the menu bar. None when the system refuses it.
    virtual std::optional<StatusItemID> addStatusItem(StatusItemDescription item) = 0;
    // NSStatusBar removeStatusItem:. Closes its menu if open.
    virtual void removeStatusItem(StatusItemID item) = 0;
    // The content changed: an open menu of the item is rebuilt from menuContent now (the
    // check marks follow at once); a closed one is built when it next opens anyway.
    virtual void menuContentChanged(StatusItemID item) = 0;
};

} // namespace gridmere
