#include "sim/SimHotKeys.hpp"

#include "platform/Events.hpp"

#include <algorithm>

namespace gridmere::sim {

HotKeyRegistration SimHotKeys::registerHotKey(const HotKey& key, std::function<void()> pressed) {
    counter_.count("HotKeys.registerHotKey");
    if ((key.modifiers & ~hotkeymod::all) != 0 || key.keyCode > 0x7F)
        return {hotkeystatus::invalid, {}};
    // One holder per combination, whoever registered it first; Gridmere registering its own
    // combination twice is refused alike.
    if (heldByGridmere(key) ||
        std::find(takenElsewhere_.begin(), takenElsewhere_.end(), key) != takenElsewhere_.end())
        return {hotkeystatus::exists, {}};
    const auto ref = nextRef_++;
    entries_.emplace(ref, Entry{key, std::move(pressed)});
    return {hotkeystatus::noErr, lifetime_.registration([this, ref] {
                counter_.count("HotKeys.unregisterHotKey");
                entries_.erase(ref);
            })};
}

bool SimHotKeys::keyDown(const HotKey& pressed) {
    for (const auto& [ref, entry] : entries_)
        if (entry.key == pressed) {
            // Carbon hands the press to the application's event target, which the main run
            // loop serves: the handler runs after the key event has been dealt with.
            runLoop_.post([this, ref = ref] {
                const auto it = entries_.find(ref);
                if (it == entries_.end())
                    return;                        // unregistered before the loop came round
                auto handler = it->second.pressed; // the handler may unregister itself
                if (handler)
                    handler();
            });
            return true;
        }
    return std::find(takenElsewhere_.begin(), takenElsewhere_.end(), pressed) !=
           takenElsewhere_.end();
}

std::uint32_t SimHotKeys::modifiersFromFlags(std::uint64_t flags) {
    std::uint32_t modifiers = 0;
    if (flags & eventflags::maskCommand)
        modifiers |= hotkeymod::command;
    if (flags & eventflags::maskShift)
        modifiers |= hotkeymod::shift;
    if (flags & eventflags::maskAlternate)
        modifiers |= hotkeymod::option;
    if (flags & eventflags::maskControl)
        modifiers |= hotkeymod::control;
    return modifiers;
}

void SimHotKeys::takeByAnotherApplication(const HotKey& key) {
    if (std::find(takenElsewhere_.begin(), takenElsewhere_.end(), key) == takenElsewhere_.end())
        takenElsewhere_.push_back(key);
}

std::vector<HotKey> SimHotKeys::registered() const {
    std::vector<HotKey> keys;
    for (const auto& [ref, entry] : entries_)
        keys.push_back(entry.key);
    return keys;
}

bool SimHotKeys::heldByGridmere(const HotKey& key) const {
    return std::any_of(entries_.begin(), entries_.end(),
                       [&](const auto& entry) { return entry.second.key == key; });
}

} // namespace gridmere::sim
