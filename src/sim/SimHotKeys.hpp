#pragma once

#include "platform/HotKeys.hpp"
#include "sim/CallCounter.hpp"
#include "sim/PortLifetime.hpp"
#include "sim/SimRunLoop.hpp"

#include <cstdint>
#include <functional>
#include <map>
#include <vector>

namespace gridmere::sim {

// The system's hot keys, counted as "HotKeys.<operation>". Registering needs no
// permission. A key down whose key and modifiers are exactly a registered combination goes
// to that registration's handler, on a later turn of the main run loop, and to nothing
// else: no event tap, window or monitor sees it (SimEvents asks here first). A combination
// another application holds is refused with eventHotKeyExistsErr, and its key downs go to
// that application, not to the focused one.
class SimHotKeys final : public HotKeys {
public:
    SimHotKeys(CallCounter& counter, SimRunLoop& runLoop) : counter_(counter), runLoop_(runLoop) {}

    // HotKeys. Dropping a registration is counted as "HotKeys.unregisterHotKey".
    HotKeyRegistration registerHotKey(const HotKey& key, std::function<void()> pressed) override;

    // --- The system's part ------------------------------------------------------------
    // A key down with Carbon's modifier bits: whether a hot key took it (Gridmere's or
    // another application's).
    bool keyDown(const HotKey& pressed);
    // The CGEventFlags of a key event as Carbon's modifier bits.
    static std::uint32_t modifiersFromFlags(std::uint64_t flags);

    // Another application registers the combination for itself: from now on the system
    // refuses it to Gridmere and gives it its key downs. One Gridmere already holds stays
    // Gridmere's.
    void takeByAnotherApplication(const HotKey& key);

    // --- Observation ------------------------------------------------------------------
    // Gridmere's combinations now registered, in registration order.
    std::vector<HotKey> registered() const;

private:
    struct Entry {
        HotKey key;
        std::function<void()> pressed;
    };
    bool heldByGridmere(const HotKey& key) const;

    CallCounter& counter_;
    SimRunLoop& runLoop_;
    std::map<std::uint64_t, Entry> entries_; // by registration, in registration order
    std::vector<HotKey> takenElsewhere_;
    std::uint64_t nextRef_ = 1;
    PortLifetime lifetime_;
};

} // namespace gridmere::sim
