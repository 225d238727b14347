#pragma once

#include "platform/Geometry.hpp"
#include "platform/Images.hpp"

#include <cstdint>
#include <functional>
#include <limits>

namespace gridmere {

// CGWindowListOption and CGWindowImageOption values used for window images.
namespace windowimage {
// kCGWindowListOptionIncludingWindow: only the window named.
inline constexpr std::uint32_t listOptionIncludingWindow = 8;
// kCGWindowImageBoundsIgnoreFraming: no shadow or frame margin.
inline constexpr std::uint32_t boundsIgnoreFraming = 1;
// kCGWindowImageBestResolution: at the display's full pixel density.
inline constexpr std::uint32_t bestResolution = 8;
// CGRectNull as an area: the bounds of the windows captured.
inline constexpr Rect nullRect{std::numeric_limits<double>::infinity(),
                               std::numeric_limits<double>::infinity(), 0, 0};
inline bool isNull(const Rect& r) {
    return r.x == nullRect.x && r.y == nullRect.y;
}
} // namespace windowimage

// A function with the signature of CGWindowListCreateImage: (area, list option, window
// number, image option) -> an image the caller owns, or null. Callable from any thread.
using WindowImageFunction = std::function<BitmapRef(
    const Rect& area, std::uint32_t listOption, std::uint32_t window, std::uint32_t imageOption)>;

// Images of other applications' windows. The capture function is not part of every
// system's public interface, so it is looked up at run time.
class WindowCapture {
public:
    virtual ~WindowCapture() = default;
    // dlsym(RTLD_DEFAULT, "CGWindowListCreateImage"): empty when the system lacks it.
    virtual WindowImageFunction lookupCreateImage() = 0;
};

} // namespace gridmere
