#include "app/GridmereApp.hpp"

#include "platform/Weakly.hpp"

namespace gridmere {

GridmereApp::GridmereApp(Platform& platform) : app_(AppCoordinator::create(platform)) {
    platform.runLoop.post(weakly(std::weak_ptr(app_), &AppCoordinator::start));
}

} // namespace gridmere
