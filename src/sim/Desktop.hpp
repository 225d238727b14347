#pragma once

#include "platform/Platform.hpp"
#include "sim/CallCounter.hpp"
#include "sim/SimAccessibility.hpp"
#include "sim/SimApplication.hpp"
#include "sim/SimBackgroundWork.hpp"
#include "sim/SimDisplays.hpp"
#include "sim/SimEvents.hpp"
#include "sim/SimFileSystem.hpp"
#include "sim/SimImages.hpp"
#include "sim/SimLog.hpp"
#include "sim/SimPanels.hpp"
#include "sim/SimPreferences.hpp"
#include "sim/SimRunLoop.hpp"
#include "sim/SimStatusBar.hpp"
#include "sim/SimWindowCapture.hpp"
#include "sim/SimWindowList.hpp"
#include "sim/SimWorkspace.hpp"
#include "sim/World.hpp"

#include <filesystem>

namespace gridmere::sim {

// A whole simulated Mac: the world, the call counter, one adapter per port and the
// Platform bundle the product is given. Files live under `root` (a run's output folder or
// a test's temporary folder). Not copyable or movable: the bundle refers into it.
class Desktop {
public:
    explicit Desktop(std::filesystem::path root);
    Desktop(const Desktop&) = delete;
    Desktop& operator=(const Desktop&) = delete;

    Platform& platform() { return platform_; }
    World& world() { return world_; }
    CallCounter& counter() { return counter_; }
    SimRunLoop& runLoop() { return runLoop_; }
    SimAccessibility& accessibility() { return accessibility_; }
    SimWindowList& windowList() { return windowList_; }
    SimDisplays& displays() { return displays_; }
    SimScreens& screens() { return screens_; }
    SimPreferences& preferences() { return preferences_; }
    SimFileSystem& fileSystem() { return fileSystem_; }
    SimLog& log() { return log_; }
    SimWorkspace& workspace() { return workspace_; }
    SimPermissions& permissions() { return permissions_; }
    SimEvents& events() { return events_; }
    SimApplication& application() { return application_; }
    SimPanels& panels() { return panels_; }
    SimStatusBar& statusBar() { return statusBar_; }
    SimWindowCapture& windowCapture() { return windowCapture_; }
    SimImages& images() { return images_; }
    SimBackgroundWork& background() { return background_; }

private:
    // Declaration order is construction order: the counter and the world first, the
    // bundle last.
    CallCounter counter_;
    World world_;
    SimRunLoop runLoop_;
    SimAccessibility accessibility_;
    SimWindowList windowList_;
    SimDisplays displays_;
    SimScreens screens_;
    SimPreferences preferences_;
    SimFileSystem fileSystem_;
    SimLog log_;
    SimWorkspace workspace_;
    SimPermissions permissions_;
    SimPanels panels_;
    SimEvents events_;
    SimApplication application_;
    SimStatusBar statusBar_;
    SimWindowCapture windowCapture_;
    SimImages images_;
    SimBackgroundWork background_;
    Platform platform_;
};

} // namespace gridmere::sim
