#pragma once

#include "platform/Geometry.hpp"
#include "platform/Images.hpp"

#include <cairo.h>
#include <cstdint>
#include <string_view>

namespace gridmere::render {

// An application's icon as the Dock shows it: a rounded square shaded in the
// application's colour with the letter in white (no letter: the plain square).
void drawAppIcon(cairo_t* cr, const Rect& box, std::string_view letter, std::uint32_t color);

// Draws an image of the simulated desktop stretched into `box` (user-space units): a
// bitmap (resampled smoothly), or an application's icon drawn at that size; the generic
// application icon is a grey square with an empty application frame. Images of any other
// kind draw nothing.
void drawImage(cairo_t* cr, const Image& image, const Rect& box, double alpha = 1);

} // namespace gridmere::render
