/*
 * Turns shortcut text from the settings into hot keys and registers them system-wide.
 * parseShortcut checks text such as "control+option+z" and turns it into a HotKey, and
 * shortcutSymbols writes a HotKey back in keycap symbols for the log. start always calls stop
 * first, then reads the on/off switch and the picker's shortcut, and keeps one registration in
 * held_ for each hot key the system accepts. A press reaches pressed through a weak reference,
 * needs the Accessibility permission to find the focused window, and hands the action's name and
 * that window to the owner's run.
 */
#include "app/KeyboardShortcuts.hpp"

#include "core/PermissionChecks.hpp"
#include "platform/KeyCodes.hpp"
#include "platform/Weakly.hpp"

#include <algorithm>
#include <cctype>

namespace gridmere {

namespace {

// One modifier: the word the settings use, its bit in HotKey::modifiers, and its keycap symbol;
// shortcutSymbols writes the symbols in this array's order.
struct Modifier {
    std::string_view name;
    std::uint32_t bit;
    const char* symbol;
};
// In the order a Mac writes them.
constexpr Modifier modifiers[] = {{"control", hotkeymod::control, "⌃"},
                                  {"option", hotkeymod::option, "⌥"},
                                  {"shift", hotkeymod::shift, "⇧"},
                                  {"command", hotkeymod::command, "⌘"}};

// The cast to unsigned char keeps bytes above 127 from reaching std::tolower as negative values,
// which would be undefined.
std::string lowered(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

} // namespace

ParsedShortcut parseShortcut(std::string_view text) {
    // Settings come from anywhere: a value far longer than any shortcut is not read.
    if (text.empty() || text.size() > 64)
        return {std::nullopt, "it is empty or too long"};
    // Every '+' ends a part, so "Control+Option+Z" gives "control", "option", "z"; "control++z"
    // gives an empty modifier part, and a trailing '+' gives an empty key.
    std::vector<std::string> parts;
    std::size_t from = 0;
    while (true) {
        const auto plus = text.find('+', from);
        parts.push_back(
            lowered(text.substr(from, plus == std::string_view::npos ? plus : plus - from)));
        if (plus == std::string_view::npos)
            break;
        from = plus + 1;
    }
    HotKey key;
    // Every part but the last must name a modifier, and each modifier may appear once, checked by
    // whether its bit is already set.
    for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
        const auto it = std::find_if(std::begin(modifiers), std::end(modifiers),
                                     [&](const Modifier& m) { return m.name == parts[i]; });
        if (it == std::end(modifiers))
            return {std::nullopt, "\"" + parts[i] + "\" is not control, option, command or shift"};
        if (key.modifiers & it->bit)
            return {std::nullopt, "\"" + parts[i] + "\" is given twice"};
        key.modifiers |= it->bit;
    }
    const auto code = virtualKeyCode(parts.back());
    // An empty last part, as from "control+", is reported as no key whatever virtualKeyCode
    // answers for it.
    if (parts.back().empty() || !code)
        return {std::nullopt, "it does not end in a key"};
    key.keyCode = *code;
    // Shift alone is not enough: "shift+a" is refused here.
    if ((key.modifiers & (hotkeymod::control | hotkeymod::option | hotkeymod::command)) == 0)
        return {std::nullopt, "it needs control, option or command"};
    return {key, {}};
}

std::string shortcutSymbols(const HotKey& key) {
    std::string out;
    for (const auto& m : modifiers)
        if (key.modifiers & m.bit)
            out += m.symbol;
    // Keys with no printable character get a symbol of their own; the rest are found by their
    // character below.
    switch (key.keyCode) {
    case keycode::leftArrow:
        return out + "←";
    case keycode::rightArrow:
        return out + "→";
    case keycode::upArrow:
        return out + "↑";
    case keycode::downArrow:
        return out + "↓";
    case keycode::returnKey:
        return out + "↩";
    case keycode::escape:
        return out + "⎋";
    case keycode::tab:
        return out + "⇥";
    case keycode::space:
        return out + "Space";
    default:
        break;
    }
    // The character whose key it is, as the keycap shows it.
    for (char c = ' '; c <= '~'; ++c)
        if (std::isupper(static_cast<unsigned char>(c)) == 0 &&
            virtualKeyCode(std::string_view(&c, 1)) == key.keyCode)
            return out + static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // Reached when no character from space to tilde has this key code; uppercase letters are
    // skipped in the search so a letter is found as lowercase and shown as its keycap capital.
    return out + "?";
}

// The picker's binding comes first; each action string is what run_ receives when its keys are
// pressed.
std::vector<KeyboardShortcuts::Binding> KeyboardShortcuts::bindings(std::string_view picker) {
    return {{std::string(picker), "keyboard-picker"}, {"control+option+left", "move-left"},
            {"control+option+right", "move-right"},   {"control+option+up", "move-up"},
            {"control+option+down", "move-down"},     {"control+option+return", "true-zoom"}};
}

// The constructor is private, so every instance is held by a shared_ptr, which start's
// weak_from_this requires.
std::shared_ptr<KeyboardShortcuts> KeyboardShortcuts::create(Platform& platform,
                                                             FocusedWindow focused, Run run) {
    return std::shared_ptr<KeyboardShortcuts>(
        new KeyboardShortcuts(platform, std::move(focused), std::move(run)));
}

void KeyboardShortcuts::start() {
    // Clearing first means a second start replaces the old registrations instead of adding to
    // them, and a start with shortcuts switched off leaves none.
    stop();
    auto& log = platform_.log;
    // Only a stored Boolean counts, as for every switch; anything else is the default.
    if (const auto enabled = platform_.preferences.object(enabledKey)) {
        const auto value = enabled->asBool();
        if (!value)
            log.nslog(std::string("Gridmere: ") + enabledKey +
                      " is not a Boolean; keyboard shortcuts stay on");
        else if (!*value)
            return;
    }
    std::string picker = defaultPicker;
    if (const auto stored = platform_.preferences.object(pickerKey)) {
        const std::string* text = stored->asString();
        // A value that is not a string yields a ParsedShortcut with no key, so it falls to the log
        // line below.
        const ParsedShortcut parsed = text ? parseShortcut(*text) : ParsedShortcut{};
        if (parsed.key)
            picker = *text;
        else
            log.nslog(std::string("Gridmere: ") + pickerKey + " cannot be read (" +
                      (text ? parsed.error : std::string("it is not a string")) + "); using " +
                      defaultPicker);
    }
    for (const auto& binding : bindings(picker)) {
        const auto key = parseShortcut(binding.shortcut).key;
        if (!key)
            continue;
        auto result = platform_.hotKeys.registerHotKey(
            *key, weakly(weak_from_this(), [action = binding.action](KeyboardShortcuts& self) {
                self.pressed(action);
            }));
        if (!result.registration) {
            log.nslog("Gridmere: shortcut " + binding.shortcut + " (" + shortcutSymbols(*key) +
                      ") " +
                      (result.status == hotkeystatus::exists
                           ? std::string("is taken by another application")
                           : "was refused by the system (" + std::to_string(result.status) + ")") +
                      "; the other shortcuts work");
            continue;
        }
        // Destroying a Registration is what stop relies on to unregister its hot key.
        held_.push_back({*key, std::move(result.registration)});
    }
}

void KeyboardShortcuts::stop() {
    held_.clear();
}

std::vector<HotKey> KeyboardShortcuts::registered() const {
    std::vector<HotKey> keys;
    for (const auto& held : held_)
        keys.push_back(held.key);
    return keys;
}

void KeyboardShortcuts::pressed(const std::string& action) {
    // The hot key itself needs no permission; finding the window it is for does.
    if (!PermissionChecks::accessibilityTrusted(platform_.accessibility)) {
        if (!toldNoAccessibility_)
            platform_.log.nslog("Gridmere: keyboard shortcuts need the Accessibility permission "
                                "to find the focused window");
        toldNoAccessibility_ = true;
        return;
    }
    // Either function may be empty; a missing window or missing run makes the press do nothing.
    const AXElement window = focused_ ? focused_() : nullptr;
    if (!window)
        return;
    if (run_)
        run_(action, window);
}

} // namespace gridmere
