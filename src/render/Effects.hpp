#pragma once

#include "platform/Geometry.hpp"

#include <cairo.h>
#include <cstddef>
#include <vector>

namespace gridmere::render {

// The drawing effects of the window server: blur, soft shadows and translucent material.
// Every one of them blurs with the box blur below, so a shadow or a material looks the
// same whoever draws it: a window, a menu, a panel or the interactive window's help card.
// Lengths are in the cairo context's user space (points); the work is done in device
// pixels.

// Blurs `count` values `step` apart, in place, with three passes of a box blur of
// 2 * half + 1 values (close to a Gaussian of that spread); past either end the end value
// goes on. `scratch` is working room, kept by a caller that blurs many lines.
void boxBlur(float* values, std::size_t count, std::size_t step, int half,
             std::vector<float>& scratch);

// A soft drop shadow of a rectangle: the rectangle moved by `offset` and blurred so that
// it fades out over about `blur` units, in black at `alpha`. Drawn before the shape that
// casts it, which then covers the middle. Under a blur wider than a window's corner
// radius, rounded corners make no difference that shows.
void drawSoftShadow(cairo_t* cr, const Rect& shape, double blur, Point offset, double alpha);

// The same shadow of whatever `shape` covers: an ARGB32 image surface made by
// cairo_push_group on `cr` (its device offset places it on the target), whose alpha is
// the shape. For shapes a rectangle does not describe: a panel's rounded material, a
// popover's arrow.
void drawSoftShadow(cairo_t* cr, cairo_surface_t* shape, double blur, Point offset, double alpha);

// A translucent material of the light appearance: what is behind, blurred and made a
// little more vivid, under a grey tint.
struct MaterialLook {
    double blur = 0;        // how far behind is blurred, in points
    double saturation = 1;  // 1 keeps the colours behind; more makes them more vivid
    double tint = 1;        // grey level of the tint, 0 to 1
    double tintAlpha = 1;   // over the blurred backdrop
    double opaqueAlpha = 1; // with nothing to blur (a target that cannot be read)
};

// Paints the material over `area`, within the current clip: a blurred copy of what is
// already drawn on the context's target under the area (taking in what lies just outside
// it, as the system's blur does), then the tint. A target that cannot be read (not an
// image surface in memory) gets the tint alone, denser.
void paintMaterial(cairo_t* cr, const Rect& area, const MaterialLook& look);

} // namespace gridmere::render
