#pragma once

#include "platform/Canvas.hpp"
#include "platform/Geometry.hpp"

#include <cairo.h>
#include <cstdint>
#include <memory>
#include <string_view>

namespace gridmere::render {

// Small Cairo and Pango helpers shared by every painter in render/: colours, paths and
// text. Colours are 0xRRGGBB; lengths are in the cairo context's user space (points).

struct Rgb {
    double r = 0;
    double g = 0;
    double b = 0;
    static Rgb fromHex(std::uint32_t rgb);
    // t = 0 gives this colour, t = 1 the other one.
    Rgb mix(const Rgb& other, double t) const;
};

// Owners of cairo objects.
struct CairoDeleter {
    void operator()(cairo_t* cr) const { cairo_destroy(cr); }
    void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
using SurfacePtr = std::unique_ptr<cairo_surface_t, CairoDeleter>;
using ContextPtr = std::unique_ptr<cairo_t, CairoDeleter>;

// A new ARGB32 image surface holding a copy of `pixels` (premultiplied 0xAARRGGBB, row by
// row, width × height of them). Its status says whether cairo could make it.
SurfacePtr copyToSurface(const std::uint32_t* pixels, int width, int height);

void setSource(cairo_t* cr, std::uint32_t rgb, double alpha = 1);
void setSource(cairo_t* cr, const Rgb& color, double alpha = 1);
// A colour between `rgb` and white (t = 1 is white) or black (lighten with negative t).
std::uint32_t lighten(std::uint32_t rgb, double t);

// Adds the outline of a rounded rectangle to the current path as a sub-path of its own:
// circular corners, or the continuous corners of the system, whose curvature grows
// smoothly from the straight edge into the arc (a corner starts 1.6 radii from the vertex
// instead of 1). The radius is clamped to fit; one that is not a positive number gives
// square corners.
void roundedRect(cairo_t* cr, const Rect& r, double radius,
                 CornerStyle style = CornerStyle::circular);

enum class Align { left, center, right };

struct TextStyle {
    double size = 13; // font size in user-space units
    bool bold = false;
    std::uint32_t color = 0x000000;
    double alpha = 1;
    Align align = Align::left;
};

// Text is laid out afresh on each call, in a Pango context of the calling thread's own font
// map (Pango keeps one default font map per thread), so threads may draw and measure text
// at once, each on its own cairo context: thumbnails are drawn on background threads.
// Nothing of Pango's is kept between calls or shared between threads.

// Draws one line of text, vertically centred in `box` and aligned in it; text wider than
// the box is ellipsized at the end. Text in a box as wide as textWidth measured it is
// never ellipsized. Whether it was.
bool drawText(cairo_t* cr, std::string_view text, const Rect& box, const TextStyle& style);
// The width the text takes in user-space units.
double textWidth(cairo_t* cr, std::string_view text, const TextStyle& style);

} // namespace gridmere::render
