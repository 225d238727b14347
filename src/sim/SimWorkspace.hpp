#pragma once

#include "platform/Permissions.hpp"
#include "platform/Workspace.hpp"
#include "sim/CallCounter.hpp"
#include "sim/World.hpp"

namespace gridmere::sim {

// Running applications and this process, from the world. Counted as "Workspace.<op>".
class SimWorkspace final : public Workspace {
public:
    SimWorkspace(World& world, CallCounter& counter) : world_(world), counter_(counter) {}

    std::optional<RunningApplication> runningApplication(std::int32_t pid) override;
    std::int32_t ownProcessId() override;
    std::string ownBundleIdentifier() override;
    // The system opens any URL it is given; the world records it.
    bool openURL(const std::string& url) override;
    // Icons drawn from the application's colour and the first letter of its name, as the
    // Dock draws them (SimAppIcon); the generic icon is a plain grey one.
    ImageRef applicationIcon(std::int32_t pid) override;
    ImageRef genericApplicationIcon() override;

    static constexpr std::uint32_t genericIconColor = 0x8e8e93;

private:
    World& world_;
    CallCounter& counter_;
};

// Input Monitoring and Screen Recording, from the world. A request while the permission
// is missing is the system's prompt (counted in the world) and grants nothing by itself:
// the user grants later, in the settings. Counted as "Permissions.<op>".
class SimPermissions final : public Permissions {
public:
    SimPermissions(World& world, CallCounter& counter) : world_(world), counter_(counter) {}

    bool preflightListenEventAccess() override;
    bool requestListenEventAccess() override;
    bool preflightScreenCaptureAccess() override;
    bool requestScreenCaptureAccess() override;

private:
    World& world_;
    CallCounter& counter_;
};

} // namespace gridmere::sim
