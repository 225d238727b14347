/*
 * Keeps each permission as two flags, the user's setting and what the running process may actually
 * use, plus a count of the prompts shown for it. grant sets both flags, except for Screen
 * Recording, whose effect waits until launchOwnProcess copies the settings into effect. revoke
 * clears both at once.
 */
#include "sim/SystemState.hpp"

namespace gridmere::sim {

SystemState::SystemState() {
    permissions_[Permission::accessibility] = PermissionState{true, true, 0};
    permissions_[Permission::inputMonitoring] = PermissionState{true, true, 0};
    permissions_[Permission::screenRecording] = PermissionState{false, false, 0};
}

// --- Permissions ----------------------------------------------------------------------

bool SystemState::granted(Permission permission) const {
    // at() throws for a permission missing from the map; the constructor inserts all three, so
    // every look-up finds one.
    return permissions_.at(permission).effective;
}

bool SystemState::grantedInSettings(Permission permission) const {
    return permissions_.at(permission).granted;
}

void SystemState::grant(Permission permission) {
    auto& state = permissions_[permission];
    state.granted = true;
    // The window server decides once, when the process starts, whether it may record the
    // screen; the others are asked of the system at each use.
    if (permission != Permission::screenRecording)
        state.effective = true;
}

void SystemState::grantAtLaunch(Permission permission) {
    auto& state = permissions_[permission];
    state.granted = true;
    state.effective = true;
}

void SystemState::revoke(Permission permission) {
    auto& state = permissions_[permission];
    state.granted = false;
    state.effective = false;
}

void SystemState::launchOwnProcess() {
    // A relaunch makes each setting take effect, including a Screen Recording grant made while
    // running.
    for (auto& [permission, state] : permissions_)
        state.effective = state.granted;
}

void SystemState::freshInstall() {
    for (auto& [permission, state] : permissions_)
        state = PermissionState{false, false, 0};
}

void SystemState::notePrompt(Permission permission) {
    auto& state = permissions_[permission];
    // Only Accessibility counts every prompt; the others stop at one, however often they are
    // requested.
    if (permission != Permission::accessibility && state.prompts > 0)
        return;
    ++state.prompts;
}

std::uint64_t SystemState::prompts(Permission permission) const {
    return permissions_.at(permission).prompts;
}

} // namespace gridmere::sim
