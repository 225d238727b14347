#pragma once

#include "platform/WindowList.hpp"
#include "sim/CallCounter.hpp"
#include "sim/World.hpp"

namespace gridmere::sim {

// The system window list over the world: one record per window, front to back, typed as
// the window server types them (layer, owner pid and number integers, bounds a
// dictionary of reals, names strings), with the window's record faults applied. Counted
// as "WindowList.copyWindowInfo".
class SimWindowList final : public WindowList {
public:
    SimWindowList(World& world, CallCounter& counter) : world_(world), counter_(counter) {}

    // With the on-screen option only windows on screen now (World::isOnScreen) are
    // listed; without it every window. The relative window is ignored.
    std::optional<PlistValue> copyWindowInfo(std::uint32_t options,
                                             std::uint32_t relativeToWindow) override;

    // The record of one window as the list gives it, faults applied.
    PlistValue::Dictionary record(const SimWindow& window) const;

private:
    World& world_;
    CallCounter& counter_;
};

} // namespace gridmere::sim
