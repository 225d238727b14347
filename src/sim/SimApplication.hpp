#pragma once

#include "platform/Application.hpp"
#include "sim/CallCounter.hpp"
#include "sim/World.hpp"

namespace gridmere::sim {

// This process as an application: its windows are the world's windows of Gridmere's own
// process, front to back, visible while on screen. Counted as "Application.<operation>".
class SimApplication final : public Application {
public:
    SimApplication(World& world, CallCounter& counter) : world_(world), counter_(counter) {}

    std::vector<ApplicationWindow> windows() override;

private:
    World& world_;
    CallCounter& counter_;
};

} // namespace gridmere::sim
