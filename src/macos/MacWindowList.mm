// The WindowList port: CGWindowListCopyWindowInfo as a property list (Copies.cpp owns the
// array). Without Screen Recording the system leaves out other processes' window names.

#import "macos/Cocoa.h"
#include "macos/Copies.hpp"
#include "macos/MacPorts.hpp"

namespace gridmere::macos {

std::optional<PlistValue> MacWindowList::copyWindowInfo(std::uint32_t options,
                                                        std::uint32_t relativeToWindow) {
    return macos::copyWindowInfo(options, relativeToWindow);
}

} // namespace gridmere::macos
