#pragma once

#include "sim/MenuBar.hpp"

#include <cairo.h>
#include <string_view>

namespace gridmere::render {

// Draws the open pull-down menu as the system does: a rounded panel of translucent light
// material over a blur of what is behind it, with a shadow and a hairline edge; rows of
// 13-point text, check marks, separators, the highlighted row in the accent colour, key
// equivalents right-aligned and text lines in grey. The context's user space is
// accessibility points.
void drawOpenMenu(cairo_t* cr, const sim::SimOpenMenu& menu);

// The width of menu text at a font size, in points, as drawOpenMenu draws it; what the
// simulated status bar lays menus out with. Safe from any thread.
double menuTextWidth(std::string_view text, double fontSize);

} // namespace gridmere::render
