/*
 * Draws images into a Cairo context at a given box and alpha. `drawImage` picks by the image's
 * kind: a `SimAppIcon` becomes a rounded square with a vertical gradient and its letter, or a
 * window outline when it has no letter. A `SimBitmap` is copied to a surface and stretched to fill
 * the box. Any other image draws nothing.
 */
#include "render/ImageDrawing.hpp"

#include "render/Paint.hpp"
#include "sim/SimImages.hpp"

#include <cmath>
#include <memory>

namespace gridmere::render {

namespace {

// The clip confines painting to the box. `CAIRO_EXTEND_PAD` repeats the edge pixels, so filtering
// at the border does not fade into transparency.
void drawBitmap(cairo_t* cr, const sim::SimBitmap& bitmap, const Rect& box, double alpha) {
    if (bitmap.width() <= 0 || bitmap.height() <= 0)
        return;
    const auto surface = copyToSurface(bitmap.pixels().data(), bitmap.width(), bitmap.height());
    if (!surface || cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS)
        return;

    cairo_save(cr);
    cairo_rectangle(cr, box.minX(), box.minY(), box.absWidth(), box.absHeight());
    cairo_clip(cr);
    cairo_translate(cr, box.minX(), box.minY());
    // The bitmap is stretched to the box and its aspect ratio is not kept: a 100×50 bitmap in a
    // 200×200 box scales x by 2 and y by 4.
    cairo_scale(cr, box.absWidth() / bitmap.width(), box.absHeight() / bitmap.height());
    cairo_set_source_surface(cr, surface.get(), 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
    cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
    cairo_paint_with_alpha(cr, alpha);
    cairo_restore(cr);
}

// The generic application icon's artwork: the outline of an empty application window.
void drawGenericGlyph(cairo_t* cr, const Rect& box) {
    const double side = std::min(box.absWidth(), box.absHeight());
    const Rect frame{box.midX() - side * 0.28, box.midY() - side * 0.22, side * 0.56, side * 0.44};
    roundedRect(cr, frame, side * 0.05);
    setSource(cr, 0xffffff, 0.9);
    cairo_set_line_width(cr, std::max(0.5, side * 0.035));
    cairo_stroke(cr);
    cairo_rectangle(cr, frame.minX(), frame.minY() + side * 0.08, frame.absWidth(),
                    std::max(0.25, side * 0.02));
    cairo_fill(cr);
}

} // namespace

void drawAppIcon(cairo_t* cr, const Rect& box, std::string_view letter, std::uint32_t color) {
    const double side = std::min(box.absWidth(), box.absHeight());
    if (!(side > 0))
        return;
    // A square of the box's shorter side, centred in it: an 80×40 box gives a 40×40 square
    // starting 20 points right of the box's left edge.
    const Rect r{box.midX() - side / 2, box.midY() - side / 2, side, side};
    cairo_pattern_t* fill = cairo_pattern_create_linear(0, r.minY(), 0, r.maxY());
    // Gradient from the lightened colour at the top to the colour itself at the bottom.
    const Rgb light = Rgb::fromHex(lighten(color, 0.3));
    const Rgb dark = Rgb::fromHex(color);
    cairo_pattern_add_color_stop_rgb(fill, 0, light.r, light.g, light.b);
    cairo_pattern_add_color_stop_rgb(fill, 1, dark.r, dark.g, dark.b);
    roundedRect(cr, r, side * 0.23);
    cairo_set_source(cr, fill);
    cairo_fill(cr);
    cairo_pattern_destroy(fill);
    if (!letter.empty())
        drawText(cr, letter, r, {side * 0.5, true, 0xffffff, 0.95, Align::center});
}

void drawImage(cairo_t* cr, const Image& image, const Rect& box, double alpha) {
    if (!(box.absWidth() > 0) || !(box.absHeight() > 0) || !std::isfinite(box.minX()) ||
        !std::isfinite(box.minY()))
        return;
    if (const auto* icon = dynamic_cast<const sim::SimAppIcon*>(&image)) {
        // The icon's layers are composed in a group first, so alpha applies once to the whole icon
        // rather than letting overlapping layers show through each other.
        cairo_push_group(cr);
        drawAppIcon(cr, box, icon->letter(), icon->color());
        if (icon->letter().empty())
            drawGenericGlyph(cr, box);
        cairo_pop_group_to_source(cr);
        cairo_paint_with_alpha(cr, alpha);
        return;
    }
    // Images that are not bitmaps, and empty bitmap pointers, draw nothing.
    if (const auto bitmap = std::dynamic_pointer_cast<const sim::SimBitmap>(image.bitmap()))
        drawBitmap(cr, *bitmap, box, alpha);
}

} // namespace gridmere::render
