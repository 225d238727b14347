#pragma once

#include "macos/sdk/Frameworks.h"
#include "platform/Geometry.hpp"

namespace gridmere::macos {

// CoreGraphics' geometry structs and the ports' (both are doubles on 64-bit Macs).
inline CGPoint cgPoint(Point p) {
    return {p.x, p.y};
}
inline CGRect cgRect(const Rect& r) {
    return {{r.minX(), r.minY()}, {r.absWidth(), r.absHeight()}};
}
inline Rect rectFromCG(const CGRect& r) {
    return Rect{r.origin.x, r.origin.y, r.size.width, r.size.height};
}

// Where to draw an image so that it shows upright in `box` of a flipped (y-down) view.
// CGContextDrawImage puts an image's first row at the top of its rectangle in a y-up space,
// so in a flipped view it comes out upside down. Drawing it under a y scale of -1 turns it
// the right way up; in that scaled space `box` is the box flipped about y = 0.
inline Rect imageRectUnderYFlip(const Rect& box) {
    return flippedVertically(box, 0);
}

} // namespace gridmere::macos
