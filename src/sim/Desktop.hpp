#pragma once

#include "platform/Platform.hpp"
#include "sim/CallCounter.hpp"
#include "sim/SimAccessibility.hpp"
#include "sim/SimApplication.hpp"
#include "sim/SimBackgroundWork.hpp"
#include "sim/SimDisplays.hpp"
#include "sim/SimEvents.hpp"
#include "sim/SimFileSystem.hpp"
#include "sim/SimHotKeys.hpp"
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
#define GRIDMERE_DESKTOP_IS_PORT(Type, member) +std::is_base_of_v<Type, Port>
        static_assert((0 GRIDMERE_PORTS(GRIDMERE_DESKTOP_IS_PORT)) == 1,
                      "a stand-in replaces exactly one port");
#undef GRIDMERE_DESKTOP_IS_PORT
        auto pick = [&]<class P>(P& own) -> P& {
            if constexpr (std::is_base_of_v<P, Port>)
                return port;
            else
                return own;
        };
        const Platform& p = platform_;
#define GRIDMERE_DESKTOP_PICK(Type, member) pick(p.member),
        Platform bundle{GRIDMERE_PORTS(GRIDMERE_DESKTOP_PICK)};
#undef GRIDMERE_DESKTOP_PICK
        return bundle;
    }

    World& world() {
        return world_;
    }
    CallCounter& counter() {
        return counter_;
    }
    // Each port's adapter, by the bundle's name for the port: runLoop(), accessibility(), ...
#define GRIDMERE_DESKTOP_ADAPTER(Type, member)                                                     \
    Sim##Type& member() {                                                                          \
        return member##_;                                                                          \
    }
    GRIDMERE_PORTS(GRIDMERE_DESKTOP_ADAPTER)
#undef GRIDMERE_DESKTOP_ADAPTER

private:
    // Declaration order is construction order: the counter and the world first, the
    // bundle last.
    CallCounter counter_;
    World world_;
    // One adapter per port, SimRunLoop runLoop_ to SimBackgroundWork background_, in the
    // table's order, which lets an adapter be handed the ones before it.
#define GRIDMERE_DESKTOP_MEMBER(Type, member) Sim##Type member##_;
    GRIDMERE_PORTS(GRIDMERE_DESKTOP_MEMBER)
#undef GRIDMERE_DESKTOP_MEMBER
    Platform platform_;
};

} // namespace gridmere::sim
