#include "app/GridmereApp.hpp"

#include "app/MenuContent.hpp"
#include "platform/Weakly.hpp"

namespace gridmere {

GridmereApp::GridmereApp(Platform& platform)
    : platform_(platform), app_(AppCoordinator::create(platform)) {
    std::weak_ptr<AppCoordinator> weak = app_;

    StatusItemDescription item;
    item.title = statusItemTitle;
    item.symbolName = statusItemSymbol;
    // Each showing re-reads the permissions first, so the rows follow what the user
    // granted in the system settings in the meantime.
    item.menuWillOpen = [weak] {
        if (auto app = weak.lock())
            app->refreshPermissions();
    };
    item.menuContent = [weak] { return MenuContent(weak).body(); };
    statusItem_ = platform_.statusBar.addStatusItem(std::move(item));

    if (statusItem_)
        observer_ = app_->addObserver([&statusBar = platform_.statusBar, id = *statusItem_] {
            statusBar.menuContentChanged(id);
        });

    platform_.runLoop.post(weakly(weak, &AppCoordinator::start));
}

GridmereApp::~GridmereApp() {
    observer_.reset();
    if (statusItem_)
        platform_.statusBar.removeStatusItem(*statusItem_);
}

} // namespace gridmere
