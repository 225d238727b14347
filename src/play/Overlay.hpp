#pragma once

#include <cairo.h>
#include <string>

namespace gridmere::play {

// The help card listing the controls, centred in a window of `width` x `height` pixels.
void drawHelp(cairo_t* cr, int width, int height);

// A short note along the bottom of the window (what a control just did).
void drawNote(cairo_t* cr, int width, int height, const std::string& text);

} // namespace gridmere::play
