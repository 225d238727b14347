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
#include <type_traits>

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
    // The bundle with one port replaced by `port`, for a test that puts a stand-in between
    // the product and one of the adapters; every other port is this desktop's.
    template <class Port> Platform platformWith(Port& port) {
        static_assert(
            std::is_base_of_v<Accessibility, Port> + std::is_base_of_v<WindowList, Port> +
                    std::is_base_of_v<Displays, Port> + std::is_base_of_v<Screens, Port> +
                    std::is_base_of_v<RunLoop, Port> + std::is_base_of_v<Preferences, Port> +
                    std::is_base_of_v<FileSystem, Port> + std::is_base_of_v<Log, Port> +
                    std::is_base_of_v<Workspace, Port> + std::is_base_of_v<Permissions, Port> +
                    std::is_base_of_v<Events, Port> + std::is_base_of_v<Application, Port> +
                    std::is_base_of_v<Panels, Port> + std::is_base_of_v<StatusBar, Port> +
                    std::is_base_of_v<WindowCapture, Port> + std::is_base_of_v<Images, Port> +
                    std::is_base_of_v<BackgroundWork, Port> ==
                1,
            "a stand-in replaces exactly one port");
        auto pick = [&]<class P>(P& own) -> P& {
            if constexpr (std::is_base_of_v<P, Port>)
                return port;
            else
                return own;
        };
        const Platform& p = platform_;
        Platform bundle{pick(p.accessibility), pick(p.windowList), pick(p.displays),
                        pick(p.screens),       pick(p.runLoop),    pick(p.preferences),
                        pick(p.fileSystem),    pick(p.log),        pick(p.workspace),
                        pick(p.permissions),   pick(p.events),     pick(p.application),
                        pick(p.panels),        pick(p.statusBar),  pick(p.windowCapture),
                        pick(p.images),        pick(p.background)};
        return bundle;
    }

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
