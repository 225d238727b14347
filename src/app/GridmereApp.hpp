#pragma once

#include "app/AppCoordinator.hpp"
#include "platform/StatusBar.hpp"

#include <memory>
#include <optional>

namespace gridmere {

// The application entry: holds the one coordinator for the life of the process, puts
// Gridmere's item in the menu bar and starts the coordinator from work posted to the main
// run loop once the application exists.
class GridmereApp {
public:
    static constexpr const char* statusItemTitle = "Gridmere";
    static constexpr const char* statusItemSymbol = "rectangle.split.3x1";

    explicit GridmereApp(Platform& platform);
    // Takes the item out of the menu bar; the coordinator's services end with it.
    ~GridmereApp();
    GridmereApp(const GridmereApp&) = delete;
    GridmereApp& operator=(const GridmereApp&) = delete;

    AppCoordinator& coordinator() { return *app_; }
    const AppCoordinator& coordinator() const { return *app_; }
    // None when the system refused the item.
    std::optional<StatusItemID> statusItem() const { return statusItem_; }

private:
    Platform& platform_;
    std::shared_ptr<AppCoordinator> app_;
    std::optional<StatusItemID> statusItem_;
    Registration observer_; // the menu follows the coordinator's state
};

} // namespace gridmere
