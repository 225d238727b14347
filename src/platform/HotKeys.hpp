#pragma once

#include "platform/Registration.hpp"

#include <cstdint>
#include <functional>

namespace gridmere {

// Carbon's modifier bits for a hot key (Events.h: cmdKey, shiftKey, optionKey, controlKey).
// They are not the CGEventFlags bits: RegisterEventHotKey takes these.
namespace hotkeymod {
inline constexpr std::uint32_t command = 0x0100; // cmdKey
inline constexpr std::uint32_t shift = 0x0200;   // shiftKey
inline constexpr std::uint32_t option = 0x0800;  // optionKey
inline constexpr std::uint32_t control = 0x1000; // controlKey
inline constexpr std::uint32_t all = command | shift | option | control;
} // namespace hotkeymod

// A key combination: a virtual key code (kVK_*, as NSEvent keyCode reports it) and the
// modifiers that must be held with it, exactly (a combination with Control and Option is
// not pressed by Control, Option and Shift).
struct HotKey {
    std::uint16_t keyCode = 0;
    std::uint32_t modifiers = 0; // hotkeymod bits
    friend bool operator==(const HotKey&, const HotKey&) = default;
};

// Result codes of RegisterEventHotKey (OSStatus).
namespace hotkeystatus {
inline constexpr std::int32_t noErr = 0;
// eventHotKeyExistsErr: the combination is registered already (by another application
// that holds it exclusively, or by this one).
inline constexpr std::int32_t exists = -9878;
// paramErr: a key code or modifier the system does not know.
inline constexpr std::int32_t invalid = -50;
} // namespace hotkeystatus

// A registered hot key: the registration unregisters it when dropped; empty when the
// system refused the combination, and then `status` says why.
struct HotKeyRegistration {
    std::int32_t status = hotkeystatus::noErr;
    Registration registration;
};

// System-wide hot keys: Carbon's RegisterEventHotKey / UnregisterEventHotKey, with one
// handler for kEventHotKeyPressed installed on the application event target
// (InstallEventHandler(GetApplicationEventTarget(), ...)). A hot key needs no permission.
// The system sees a registered combination before any application: the key down goes to
// the handler and no application receives it. Everything here runs on the main thread.
class HotKeys {
public:
    virtual ~HotKeys() = default;

    // RegisterEventHotKey(keyCode, modifiers, id, GetApplicationEventTarget(), 0, &ref).
    // `pressed` runs on the main thread, on a later turn of the run loop, once for each key
    // down of the combination (not for its key up, nor for auto-repeat). Dropping the
    // registration is UnregisterEventHotKey(ref).
    virtual HotKeyRegistration registerHotKey(const HotKey& key, std::function<void()> pressed) = 0;
};

} // namespace gridmere
