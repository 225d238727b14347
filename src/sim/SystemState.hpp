#pragma once

#include "sim/MenuBar.hpp"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace gridmere::sim {

enum class Permission { accessibility, inputMonitoring, screenRecording };

// What the system remembers about Gridmere and the user's choices, apart from displays and
// windows: the permissions (in the settings and for the running process) and the prompts
// shown for them, which application was activated and which window is key, Gridmere's
// status items and the menu open under one, and the URLs handed to the system to open.
// It holds window numbers and pids only; World resolves them against its windows and
// applications.
class SystemState {
public:
    // Gridmere's user has allowed what it needs to work (Accessibility) and to take clicks
    // on green buttons (Input Monitoring); Screen Recording, which only adds thumbnails, is
    // not allowed until someone grants it, as on a Mac where nobody ever did, so other
    // applications' window-list records carry no names.
    SystemState();

    // See World for the meaning of each.
    bool granted(Permission permission) const;
    bool grantedInSettings(Permission permission) const;
    void grant(Permission permission);
    void grantAtLaunch(Permission permission);
    void revoke(Permission permission);
    void launchOwnProcess();
    void freshInstall();
    void notePrompt(Permission permission);
    std::uint64_t prompts(Permission permission) const;

    void activate(std::int32_t pid) { activations_.push_back(pid); }
    const std::vector<std::int32_t>& activations() const { return activations_; }
    // The last application activated, else none.
    std::optional<std::int32_t> lastActivated() const {
        if (activations_.empty())
            return std::nullopt;
        return activations_.back();
    }
    // The number of the window last made key (it may have closed since).
    std::optional<std::uint32_t> keyWindowNumber() const { return keyWindow_; }
    void setKeyWindow(std::uint32_t number) { keyWindow_ = number; }

    std::vector<SimStatusItem>& statusItems() { return statusItems_; }
    const std::vector<SimStatusItem>& statusItems() const { return statusItems_; }
    std::optional<SimOpenMenu>& openMenu() { return openMenu_; }
    const std::optional<SimOpenMenu>& openMenu() const { return openMenu_; }
    std::vector<std::string>& openedURLs() { return openedURLs_; }
    const std::vector<std::string>& openedURLs() const { return openedURLs_; }

private:
    struct PermissionState {
        bool granted = false;   // in the user's settings
        bool effective = false; // for the running process
        std::uint64_t prompts = 0;
    };
    std::map<Permission, PermissionState> permissions_;
    std::vector<std::int32_t> activations_;
    std::optional<std::uint32_t> keyWindow_;
    std::vector<SimStatusItem> statusItems_;
    std::optional<SimOpenMenu> openMenu_;
    std::vector<std::string> openedURLs_;
};

} // namespace gridmere::sim
