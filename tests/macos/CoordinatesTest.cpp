// The adapter's drawing geometry: an image drawn in a flipped view lands upright in its box.

#include "macos/Coordinates.hpp"

#include <gtest/gtest.h>

namespace gridmere {
namespace {

// Under a y scale of -1 a rectangle r covers y from -r.maxY() to -r.minY().
Rect underYFlip(const Rect& r) {
    return {r.minX(), -r.maxY(), r.absWidth(), r.absHeight()};
}

TEST(MacCoordinates, AnImageDrawnUnderTheFlipCoversItsBox) {
    for (const Rect box : {Rect{10, 20, 30, 40}, Rect{0, 0, 1, 1}, Rect{-5, 100, 64, 64}}) {
        EXPECT_EQ(underYFlip(macos::imageRectUnderYFlip(box)), box);
    }
}

} // namespace
} // namespace gridmere
