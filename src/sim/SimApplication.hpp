#pragma once

#include "platform/Application.hpp"
#include "sim/CallCounter.hpp"
#include "sim/World.hpp"

#include <functional>

namespace gridmere::sim {

// This process as an application: its windows are the world's windows of Gridmere's own
// process, front to back, visible while on screen. Counted as "Application.<operation>".
// Terminating is left to whoever hosts Gridmere on the desktop (the termination handler):
// it ends Gridmere once the current event is handled, and the desktop runs on without it.
class SimApplication final : public Application {
public:
    SimApplication(World& world, CallCounter& counter) : world_(world), counter_(counter) {}

    std::vector<ApplicationWindow> windows() override;
    void terminate() override;

    // Called on terminate(); the host ends Gridmere from work it posts to the run loop.
    void setTerminationHandler(std::function<void()> handler) { terminate_ = std::move(handler); }
    std::uint64_t terminationRequests() const { return terminations_; }

private:
    World& world_;
    CallCounter& counter_;
    std::function<void()> terminate_;
    std::uint64_t terminations_ = 0;
};

} // namespace gridmere::sim
