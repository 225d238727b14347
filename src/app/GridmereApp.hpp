#pragma once

#include "app/AppCoordinator.hpp"

#include <memory>

namespace gridmere {

// The application entry: holds the one coordinator for the life of the process and
// starts it from work posted to the main run loop once the application exists.
class GridmereApp {
public:
    explicit GridmereApp(Platform& platform);

    AppCoordinator& app() { return *app_; }
    const std::shared_ptr<AppCoordinator>& coordinator() const { return app_; }

private:
    std::shared_ptr<AppCoordinator> app_;
};

} // namespace gridmere
