#include "render/CairoCanvas.hpp"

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

// The popover material: how far behind the panel is blurred, in points, and the light
// appearance's tint over it.
constexpr double materialBlurPoints = 30;
// Vibrancy: the colours behind are made a little more vivid before the tint.
constexpr double materialSaturation = 1.5;
constexpr double materialTint = 0.97;        // grey level of the tint
constexpr double materialTintAlpha = 0.72;   // over a blurred backdrop
constexpr double materialOpaqueAlpha = 0.94; // with nothing to blur

void setColor(cairo_t* cr, const Color& color) {
    const auto c = resolve(color);
    cairo_set_source_rgba(cr, c.red, c.green, c.blue, c.alpha);
}

double fontSize(TextStyleName style) {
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

// One pass of a box blur along rows (step 1) or columns (step = stride in pixels).
void boxPass(std::uint32_t* line, int count, int step, int radius,
             std::vector<std::uint32_t>& tmp) {
    tmp.resize(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        tmp[static_cast<std::size_t>(i)] = line[static_cast<std::ptrdiff_t>(i) * step];
    auto at = [&](int i) { return tmp[static_cast<std::size_t>(std::clamp(i, 0, count - 1))]; };
    const int window = 2 * radius + 1;
    std::array<std::uint32_t, 4> sum{};
    for (int i = -radius; i <= radius; ++i)
        for (int ch = 0; ch < 4; ++ch)
            sum[static_cast<std::size_t>(ch)] += (at(i) >> (8 * ch)) & 0xff;
    for (int i = 0; i < count; ++i) {
        std::uint32_t out = 0;
        for (int ch = 0; ch < 4; ++ch) {
            const auto value =
                (sum[static_cast<std::size_t>(ch)] + static_cast<std::uint32_t>(window / 2)) /
                static_cast<std::uint32_t>(window);
            out |= std::min<std::uint32_t>(value, 255) << (8 * ch);
        }
        line[static_cast<std::ptrdiff_t>(i) * step] = out;
        const std::uint32_t leaving = at(i - radius);
        const std::uint32_t entering = at(i + radius + 1);
        for (int ch = 0; ch < 4; ++ch) {
            auto& s = sum[static_cast<std::size_t>(ch)];
            s = s + ((entering >> (8 * ch)) & 0xff) - ((leaving >> (8 * ch)) & 0xff);
        }
    }
}

// An opaque pixel with its colour pushed away from its grey by materialSaturation.
std::uint32_t saturate(std::uint32_t pixel) {
    const double r = (pixel >> 16) & 0xff;
    const double g = (pixel >> 8) & 0xff;
    const double b = pixel & 0xff;
    const double grey = 0.299 * r + 0.587 * g + 0.114 * b;
    auto channel = [&](double c) {
        return static_cast<std::uint32_t>(
            std::clamp(std::lround(grey + (c - grey) * materialSaturation), 0L, 255L));
    };
    return 0xff000000u | (channel(r) << 16) | (channel(g) << 8) | channel(b);
}

} // namespace

ResolvedColor resolve(const Color& color) {
    const double opacity = std::clamp(std::isnan(color.opacity) ? 0.0 : color.opacity, 0.0, 1.0);
    auto fromHex = [&](std::uint32_t hex, double alpha) {
        const Rgb rgb = Rgb::fromHex(hex);
        return ResolvedColor{rgb.r, rgb.g, rgb.b, alpha * opacity};
    };
    switch (color.kind) {
    case Color::Kind::accent:
        return fromHex(systemcolors::accent, 1);
    case Color::Kind::primary:
        return fromHex(systemcolors::label, systemcolors::labelAlpha);
    case Color::Kind::secondary:
        return fromHex(systemcolors::label, systemcolors::secondaryAlpha);
    case Color::Kind::rgb:
        break;
    }
    auto channel = [](double v) { return std::clamp(std::isnan(v) ? 0.0 : v, 0.0, 1.0); };
    return {channel(color.red), channel(color.green), channel(color.blue), opacity};
}

void boxBlur(std::uint32_t* pixels, int width, int height, int stride, int radius) {
    if (!pixels || width <= 0 || height <= 0 || radius <= 0)
        return;
    std::vector<std::uint32_t> tmp;
    for (int pass = 0; pass < 3; ++pass) {
        for (int y = 0; y < height; ++y)
            boxPass(pixels + static_cast<std::ptrdiff_t>(y) * stride, width, 1, radius, tmp);
        for (int x = 0; x < width; ++x)
            boxPass(pixels + x, height, stride, radius, tmp);
    }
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
    if (!(width > 0))
        return;
    // Inset by half the line, and the radius with it, so the line lies inside the edge.
    RoundedRect inner = shape;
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
    const auto c = resolve(color);
    const auto hex = (static_cast<std::uint32_t>(std::lround(c.red * 255)) << 16) |
                     (static_cast<std::uint32_t>(std::lround(c.green * 255)) << 8) |
                     static_cast<std::uint32_t>(std::lround(c.blue * 255));
    render::drawText(cr_, text, box,
                     {fontSize(style), style == TextStyleName::title3, hex, c.alpha, Align::left});
}

double CairoCanvas::textWidth(std::string_view text, TextStyleName style) {
    return render::textWidth(cr_, text,
                             {fontSize(style), style == TextStyleName::title3, 0, 1, Align::left});
}

void CairoCanvas::drawImage(const Image& image, const Rect& box) {
    const Size size = image.size();
    if (!(size.width > 0) || !(size.height > 0) || !(box.absWidth() > 0) || !(box.absHeight() > 0))
        return;
    const double k = std::min(box.absWidth() / size.width, box.absHeight() / size.height);
    const double w = size.width * k;
    const double h = size.height * k;
    render::drawImage(cr_, image, {box.midX() - w / 2, box.midY() - h / 2, w, h});
}

bool CairoCanvas::paintBlurredBackdrop(const Rect& rect) {
    cairo_surface_t* target = cairo_get_target(cr_);
    if (cairo_surface_get_type(target) != CAIRO_SURFACE_TYPE_IMAGE)
        return false;
    const auto format = cairo_image_surface_get_format(target);
    if (format != CAIRO_FORMAT_RGB24 && format != CAIRO_FORMAT_ARGB32)
        return false;
    cairo_surface_flush(target);
    const int targetWidth = cairo_image_surface_get_width(target);
    const int targetHeight = cairo_image_surface_get_height(target);
    const int targetStride = cairo_image_surface_get_stride(target) / 4;
    const auto* targetData =
        reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(target));
    if (!targetData)
        return false;

    // The rectangle's box on the target, in device pixels, with room around it so the
    // blur near the edges takes in what lies just outside, as the system's does.
    double minX = INFINITY, minY = INFINITY, maxX = -INFINITY, maxY = -INFINITY;
    for (Point p : {Point{rect.minX(), rect.minY()}, Point{rect.maxX(), rect.minY()},
                    Point{rect.minX(), rect.maxY()}, Point{rect.maxX(), rect.maxY()}}) {
        cairo_user_to_device(cr_, &p.x, &p.y);
        minX = std::min(minX, p.x);
        minY = std::min(minY, p.y);
        maxX = std::max(maxX, p.x);
        maxY = std::max(maxY, p.y);
    }
    double unitX = 1, unitY = 0;
    cairo_user_to_device_distance(cr_, &unitX, &unitY);
    const double pixelsPerUnit = std::hypot(unitX, unitY);
    const int radius = static_cast<int>(
        std::lround(std::clamp(materialBlurPoints * pixelsPerUnit / 3, 1.0, 64.0)));
    const double margin = 3.0 * radius;
    if (!std::isfinite(minX) || !std::isfinite(maxX) || !std::isfinite(minY) ||
        !std::isfinite(maxY))
        return false;
    // Clamped while still doubles: a panel far off the picture (a display arranged a long
    // way from the one drawn) has device coordinates no int holds.
    const auto pixel = [](double v, int limit) {
        return static_cast<int>(std::clamp(v, 0.0, static_cast<double>(limit)));
    };
    const int x0 = pixel(std::floor(minX - margin), targetWidth);
    const int y0 = pixel(std::floor(minY - margin), targetHeight);
    const int x1 = pixel(std::ceil(maxX + margin), targetWidth);
    const int y1 = pixel(std::ceil(maxY + margin), targetHeight);
    if (x1 <= x0 || y1 <= y0)
        return false;

    const int w = x1 - x0;
    const int h = y1 - y0;
    SurfacePtr backdrop(cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h));
    if (cairo_surface_status(backdrop.get()) != CAIRO_STATUS_SUCCESS)
        return false;
    cairo_surface_flush(backdrop.get());
    auto* out = reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(backdrop.get()));
    const int outStride = cairo_image_surface_get_stride(backdrop.get()) / 4;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            out[static_cast<std::ptrdiff_t>(y) * outStride + x] =
                saturate(targetData[static_cast<std::ptrdiff_t>(y0 + y) * targetStride + x0 + x]);
    boxBlur(out, w, h, outStride, radius);
    cairo_surface_mark_dirty(backdrop.get());

    cairo_save(cr_);
    cairo_new_path(cr_);
    cairo_rectangle(cr_, rect.minX(), rect.minY(), rect.absWidth(), rect.absHeight());
    // The path is kept in device space; the backdrop is placed there too.
    cairo_identity_matrix(cr_);
    cairo_set_source_surface(cr_, backdrop.get(), x0, y0);
    cairo_fill(cr_);
    cairo_restore(cr_);
    return true;
}

void CairoCanvas::drawMaterial(Material /*material*/, const Rect& rect) {
    const bool blurred = paintBlurredBackdrop(rect);
    cairo_save(cr_);
    cairo_new_path(cr_);
    cairo_rectangle(cr_, rect.minX(), rect.minY(), rect.absWidth(), rect.absHeight());
    cairo_set_source_rgba(cr_, materialTint, materialTint, materialTint,
                          blurred ? materialTintAlpha : materialOpaqueAlpha);
    cairo_fill(cr_);
    cairo_restore(cr_);
}

} // namespace gridmere::render
