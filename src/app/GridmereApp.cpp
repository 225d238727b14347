#include "app/GridmereApp.hpp"

namespace gridmere {

GridmereApp::GridmereApp(Platform& platform) : app_(AppCoordinator::create(platform)) {
    std::weak_ptr<AppCoordinator> weak = app_;
    platform.runLoop.post([weak] {
        if (auto app = weak.lock())
            app->start();
    });
}

} // namespace gridmere
