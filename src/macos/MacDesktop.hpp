#pragma once

#include "macos/MacPorts.hpp"

#include <filesystem>
#include <optional>

namespace gridmere::macos {

// The real Mac: one adapter per port and the Platform bundle the product is given, shaped like
// the simulated desktop's Desktop. Built on the main thread once NSApplication exists. Not
// copyable or movable: the bundle refers into it.
class MacDesktop {
public:
    // `filesRoot`: see MacFileSystem (none: the user's own folders).
    explicit MacDesktop(std::optional<std::filesystem::path> filesRoot = std::nullopt);
    MacDesktop(const MacDesktop&) = delete;
    MacDesktop& operator=(const MacDesktop&) = delete;

    Platform& platform() { return platform_; }

    // Each port's adapter, by the bundle's name for the port: runLoop(), accessibility(), ...
#define GRIDMERE_MAC_DESKTOP_ADAPTER(Type, member)                                                 \
    Mac##Type& member() {                                                                          \
        return member##_;                                                                          \
    }
    GRIDMERE_PORTS(GRIDMERE_MAC_DESKTOP_ADAPTER)
#undef GRIDMERE_MAC_DESKTOP_ADAPTER

private:
    // One adapter per port, in the table's order, which lets an adapter be handed the ones
    // before it; the bundle last.
#define GRIDMERE_MAC_DESKTOP_MEMBER(Type, member) Mac##Type member##_;
    GRIDMERE_PORTS(GRIDMERE_MAC_DESKTOP_MEMBER)
#undef GRIDMERE_MAC_DESKTOP_MEMBER
    Platform platform_;
};

} // namespace gridmere::macos
