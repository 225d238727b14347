#include "render/Paint.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <numbers>
#include <pango/pangocairo.h>
#include <string>
#include <vector>

namespace gridmere::render {

Rgb Rgb::fromHex(std::uint32_t rgb) {
    return {((rgb >> 16) & 0xff) / 255.0, ((rgb >> 8) & 0xff) / 255.0, (rgb & 0xff) / 255.0};
}

Rgb Rgb::mix(const Rgb& other, double t) const {
    return {r + (other.r - r) * t, g + (other.g - g) * t, b + (other.b - b) * t};
}

void setSource(cairo_t* cr, std::uint32_t rgb, double alpha) {
    setSource(cr, Rgb::fromHex(rgb), alpha);
}

void setSource(cairo_t* cr, const Rgb& color, double alpha) {
    cairo_set_source_rgba(cr, color.r, color.g, color.b, alpha);
}

std::uint32_t lighten(std::uint32_t rgb, double t) {
    const Rgb from = Rgb::fromHex(rgb);
    const Rgb to = from.mix(t >= 0 ? Rgb{1, 1, 1} : Rgb{0, 0, 0}, std::abs(t));
    auto byte = [](double v) {
        return static_cast<std::uint32_t>(std::clamp(v, 0.0, 1.0) * 255.0 + 0.5);
    };
    return (byte(to.r) << 16) | (byte(to.g) << 8) | byte(to.b);
}

namespace {

// The system's continuous corners are smoothed by this much (0: a circular arc).
constexpr double continuousSmoothing = 0.6;

double toRadians(double degrees) {
    return degrees * std::numbers::pi / 180;
}

struct Vec {
    double x = 0;
    double y = 0;
};
Vec operator+(Vec a, Vec b) {
    return {a.x + b.x, a.y + b.y};
}
Vec operator*(double k, Vec v) {
    return {k * v.x, k * v.y};
}

// One corner, traversed clockwise (y down): `u` points along the edge arriving at the
// corner, `v` along the edge leaving it. With no smoothing the curves before and after
// the arc have no length, and cairo leaves them out of the path.
void cornerPath(cairo_t* cr, Vec corner, Vec u, Vec v, double radius, double budget,
                double smoothing) {
    if (radius <= 0) {
        cairo_line_to(cr, corner.x, corner.y);
        return;
    }
    // The corner takes p along each edge; what does not fit within half the shorter side
    // is taken from the smoothing first, then from the radius, as the system does.
    radius = std::min(radius, budget);
    const double p = std::min((1 + smoothing) * radius, budget);
    smoothing = std::max(0.0, p / radius - 1);

    const double arcMeasure = 90 * (1 - smoothing);
    const double arcLength = std::sin(toRadians(arcMeasure / 2)) * radius * std::numbers::sqrt2;
    const double alpha = (90 - arcMeasure) / 2;
    const double p3ToP4 = radius * std::tan(toRadians(alpha / 2));
    const double beta = 45 * smoothing;
    const double c = p3ToP4 * std::cos(toRadians(beta));
    const double d = c * std::tan(toRadians(beta));
    const double b = (p - arcLength - c - d) / 3;
    const double a = 2 * b;

    const Vec start = corner + (-p) * u;
    cairo_line_to(cr, start.x, start.y);
    const Vec c1 = start + a * u;
    const Vec c2 = start + (a + b) * u;
    const Vec e1 = start + (a + b + c) * u + d * v;
    cairo_curve_to(cr, c1.x, c1.y, c2.x, c2.y, e1.x, e1.y);
    const Vec e2 = e1 + arcLength * u + arcLength * v;
    if (arcLength > 0) {
        const Vec centre = corner + (-radius) * u + radius * v;
        cairo_arc(cr, centre.x, centre.y, radius, std::atan2(e1.y - centre.y, e1.x - centre.x),
                  std::atan2(e2.y - centre.y, e2.x - centre.x));
    }
    const Vec d1 = e2 + d * u + c * v;
    const Vec d2 = e2 + d * u + (b + c) * v;
    const Vec end = corner + p * v;
    cairo_curve_to(cr, d1.x, d1.y, d2.x, d2.y, end.x, end.y);
}

} // namespace

void roundedRect(cairo_t* cr, const Rect& r, double radius, CornerStyle style) {
    const double budget = std::min(r.absWidth(), r.absHeight()) / 2;
    radius = std::isfinite(radius) ? std::max(radius, 0.0) : 0.0;
    const double smoothing = style == CornerStyle::continuous ? continuousSmoothing : 0;
    cairo_new_sub_path(cr);
    cairo_move_to(cr, r.minX() + std::min(radius, budget), r.minY());
    cornerPath(cr, {r.maxX(), r.minY()}, {1, 0}, {0, 1}, radius, budget, smoothing);
    cornerPath(cr, {r.maxX(), r.maxY()}, {0, 1}, {-1, 0}, radius, budget, smoothing);
    cornerPath(cr, {r.minX(), r.maxY()}, {-1, 0}, {0, -1}, radius, budget, smoothing);
    cornerPath(cr, {r.minX(), r.minY()}, {0, -1}, {1, 0}, radius, budget, smoothing);
    cairo_close_path(cr);
}

SurfacePtr copyToSurface(const std::uint32_t* pixels, int width, int height) {
    SurfacePtr surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height));
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS)
        return surface;
    cairo_surface_flush(surface.get());
    unsigned char* data = cairo_image_surface_get_data(surface.get());
    const int stride = cairo_image_surface_get_stride(surface.get());
    for (int y = 0; y < height; ++y)
        std::copy_n(
            pixels + static_cast<std::ptrdiff_t>(y) * width, width,
            reinterpret_cast<std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride));
    cairo_surface_mark_dirty(surface.get());
    return surface;
}

namespace {

struct GObjectDeleter {
    void operator()(void* object) const { g_object_unref(object); }
};
struct FontDeleter {
    void operator()(PangoFontDescription* font) const { pango_font_description_free(font); }
};
using LayoutPtr = std::unique_ptr<PangoLayout, GObjectDeleter>;

LayoutPtr makeLayout(cairo_t* cr, std::string_view text, const TextStyle& style) {
    LayoutPtr layout(pango_cairo_create_layout(cr));
    // Metrics are not hinted, so text keeps its proportions at any drawing scale and the
    // same shot comes out the same whatever the scale of the surface.
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    pango_cairo_context_set_font_options(pango_layout_get_context(layout.get()), options);
    cairo_font_options_destroy(options);
    pango_layout_context_changed(layout.get());

    std::unique_ptr<PangoFontDescription, FontDeleter> font(pango_font_description_new());
    pango_font_description_set_family(font.get(), "Sans");
    pango_font_description_set_weight(font.get(),
                                      style.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    // An absolute size is in user-space units: the font is as tall in points as asked,
    // whatever resolution Pango assumes.
    pango_font_description_set_absolute_size(font.get(), style.size * PANGO_SCALE);
    pango_layout_set_font_description(layout.get(), font.get());
    pango_layout_set_single_paragraph_mode(layout.get(), TRUE);
    // Pango measures text in int bytes; a longer text is cut (it is far past any box).
    const auto length = std::min<std::size_t>(text.size(), std::numeric_limits<int>::max());
    pango_layout_set_text(layout.get(), text.data(), static_cast<int>(length));
    return layout;
}

} // namespace

bool drawText(cairo_t* cr, std::string_view text, const Rect& box, const TextStyle& style) {
    if (text.empty() || !(box.absWidth() > 0))
        return false;
    auto layout = makeLayout(cr, text, style);
    // Pango takes the width in int units of 1/1024 point. textWidth measures in whole
    // units, but a box built from that width loses a hair of it to rounding (x + width - x
    // is not always width), so the width is rounded up: cut down instead, the box would
    // be a unit short of its text and Pango would shorten text that fits. About 2 million
    // points at most: a wider box (a window far larger than any display) is given that
    // much, which no line of text fills.
    const double width =
        std::min(std::ceil(box.absWidth() * PANGO_SCALE), double{std::numeric_limits<int>::max()});
    pango_layout_set_width(layout.get(), static_cast<int>(width));
    pango_layout_set_ellipsize(layout.get(), PANGO_ELLIPSIZE_END);
    pango_layout_set_alignment(layout.get(), style.align == Align::center  ? PANGO_ALIGN_CENTER
                                             : style.align == Align::right ? PANGO_ALIGN_RIGHT
                                                                           : PANGO_ALIGN_LEFT);
    PangoRectangle logical{};
    pango_layout_get_extents(layout.get(), nullptr, &logical);
    const double height = static_cast<double>(logical.height) / PANGO_SCALE;
    cairo_save(cr);
    setSource(cr, style.color, style.alpha);
    cairo_move_to(cr, box.minX(), box.midY() - height / 2);
    pango_cairo_show_layout(cr, layout.get());
    cairo_restore(cr);
    return pango_layout_is_ellipsized(layout.get());
}

double textWidth(cairo_t* cr, std::string_view text, const TextStyle& style) {
    if (text.empty())
        return 0;
    auto layout = makeLayout(cr, text, style);
    PangoRectangle logical{};
    pango_layout_get_extents(layout.get(), nullptr, &logical);
    return static_cast<double>(logical.width) / PANGO_SCALE;
}

} // namespace gridmere::render

// Fontconfig, under Pango, keeps the patterns of the fonts it matched in caches that are
// never freed before the process ends; LeakSanitizer reports them at exit in every
// program that draws text. They are the font stack's, not ours: the sanitizer build
// leaves them out (the hook is read only when the program runs under the sanitizer).
extern "C" const char* __lsan_default_suppressions();
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}
