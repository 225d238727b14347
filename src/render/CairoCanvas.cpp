/*
 * Implements the Canvas over a cairo context. Each shape call starts a fresh path with
 * roundedRect, sets the resolved colour, then fills, strokes or clips it. Every colour passes
 * through resolve, which clamps channels and opacity into 0 to 1 and maps the named kinds to fixed
 * colours. textStyle turns that result back into a hex colour and alpha for the text functions.
 * save, restore and translate go straight to cairo, so clips and offsets nest on cairo's state
 * stack.
 */
#include "render/CairoCanvas.hpp"

#include "render/Colors.hpp"
#include "render/ImageDrawing.hpp"
#include "render/Paint.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

namespace gridmere::render {

namespace {

void setColor(cairo_t* cr, const Color& color) {
    const auto c = resolve(color);
    cairo_set_source_rgba(cr, c.red, c.green, c.blue, c.alpha);
}

double fontSize(TextStyleName style) {
    // Body, and any value the switch does not list, falls through to 13 points.
    switch (style) {
    case TextStyleName::title3:
        return 15;
    case TextStyleName::caption:
        return 10;
    case TextStyleName::body:
        break;
    }
    return 13;
}

} // namespace

ResolvedColor resolve(const Color& color) {
    // A NaN opacity counts as 0, so that colour draws invisible.
    const double opacity = std::clamp(std::isnan(color.opacity) ? 0.0 : color.opacity, 0.0, 1.0);
    auto fromHex = [&](std::uint32_t hex, double alpha) {
        const Rgb rgb = Rgb::fromHex(hex);
        // Opacity multiplies the named colour's own alpha: the secondary label at opacity 0.5 gets
        // half of secondaryAlpha.
        return ResolvedColor{rgb.r, rgb.g, rgb.b, alpha * opacity};
    };
    switch (color.kind) {
    case Color::Kind::accent:
        return fromHex(colors::accent, 1);
    case Color::Kind::primary:
        return fromHex(colors::label, colors::labelAlpha);
    case Color::Kind::secondary:
        return fromHex(colors::label, colors::secondaryAlpha);
    case Color::Kind::rgb:
        break;
    }
    auto channel = [](double v) { return std::clamp(std::isnan(v) ? 0.0 : v, 0.0, 1.0); };
    return {channel(color.red), channel(color.green), channel(color.blue), opacity};
}

TextStyle textStyle(TextStyleName style, const Color& color) {
    const auto c = resolve(color);
    // Channels are rounded to 0–255 and packed as 0xRRGGBB: red 1, green 0.5, blue 0 gives 255,
    // 128, 0, which is 0xff8000.
    const auto hex = (static_cast<std::uint32_t>(std::lround(c.red * 255)) << 16) |
                     (static_cast<std::uint32_t>(std::lround(c.green * 255)) << 8) |
                     static_cast<std::uint32_t>(std::lround(c.blue * 255));
    return {fontSize(style), style == TextStyleName::title3, hex, c.alpha, Align::left};
}

void CairoCanvas::save() {
    cairo_save(cr_);
}

void CairoCanvas::restore() {
    cairo_restore(cr_);
}

void CairoCanvas::translate(double dx, double dy) {
    cairo_translate(cr_, dx, dy);
}

void CairoCanvas::clip(const RoundedRect& shape) {
    // Discards any path left on the context, so the clip is only this shape.
    cairo_new_path(cr_);
    roundedRect(cr_, shape.rect, shape.radius, shape.style);
    cairo_clip(cr_);
}

void CairoCanvas::fill(const RoundedRect& shape, const Color& color) {
    cairo_new_path(cr_);
    roundedRect(cr_, shape.rect, shape.radius, shape.style);
    setColor(cr_, color);
    cairo_fill(cr_);
}

void CairoCanvas::strokeInside(const RoundedRect& shape, double width, const Color& color) {
    // Also rejects zero, negative and NaN widths.
    if (!(width > 0))
        return;
    // Inset by half the line, and the radius with it, so the line lies inside the edge.
    RoundedRect inner = shape;
    // With width 2 and radius 6, the rect is inset by 1 and the radius becomes 5, so the line's
    // outer edge meets the shape's edge.
    inner.rect = shape.rect.insetBy(width / 2, width / 2);
    inner.radius = std::max(0.0, shape.radius - width / 2);
    cairo_new_path(cr_);
    roundedRect(cr_, inner.rect, inner.radius, inner.style);
    setColor(cr_, color);
    cairo_set_line_width(cr_, width);
    cairo_stroke(cr_);
}

void CairoCanvas::drawText(std::string_view text, const Rect& box, TextStyleName style,
                           const Color& color) {
    render::drawText(cr_, text, box, textStyle(style, color));
}

double CairoCanvas::textWidth(std::string_view text, TextStyleName style) {
    // A text's width does not depend on its colour, so black serves.
    return render::textWidth(cr_, text, textStyle(style, Color::black()));
}

void CairoCanvas::drawImage(const Image& image, const Rect& box) {
    const Size size = image.size();
    if (!(size.width > 0) || !(size.height > 0) || !(box.absWidth() > 0) || !(box.absHeight() > 0))
        return;
    // Fits the image inside the box keeping its aspect: 100×50 into 40×40 gives k 0.4, so 40×20,
    // centred with 10 points above and below.
    const double k = std::min(box.absWidth() / size.width, box.absHeight() / size.height);
    const double w = size.width * k;
    const double h = size.height * k;
    render::drawImage(cr_, image, {box.midX() - w / 2, box.midY() - h / 2, w, h});
}

void CairoCanvas::drawMaterial(Material /*material*/, const Rect& rect) {
    paintMaterial(cr_, rect, materials::popover);
}

} // namespace gridmere::render
