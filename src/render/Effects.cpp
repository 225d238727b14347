#include "render/Effects.hpp"

#include "render/Paint.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

namespace gridmere::render {

namespace {

// The widest blur drawn, in device pixels each way per pass; past it a blur is
// indistinguishable from a flat colour and only costs time.
constexpr int maxBlurHalf = 512;
// Cairo refuses image surfaces larger than this on either side.
constexpr int maxImageSide = 32767;

// Device pixels per user-space unit (the context is never rotated).
double pixelsPerUnit(cairo_t* cr) {
    double x = 1;
    double y = 0;
    cairo_user_to_device_distance(cr, &x, &y);
    return std::hypot(x, y);
}

// The half-width of the box blur that spreads over about `blur` units: three passes of a
// box reach three half-widths.
int blurHalf(double blur, double pixelsPerUnit) {
    return static_cast<int>(
        std::lround(std::clamp(blur * pixelsPerUnit / 3, 1.0, 1.0 * maxBlurHalf)));
}

// Blurs a width × height grid of values, row by row, in place: along rows, then columns.
void boxBlur2d(std::vector<float>& values, std::size_t width, std::size_t height, int half,
               std::vector<float>& scratch) {
    for (std::size_t y = 0; y < height; ++y)
        boxBlur(values.data() + y * width, width, 1, half, scratch);
    for (std::size_t x = 0; x < width; ++x)
        boxBlur(values.data() + x, height, width, half, scratch);
}

// How much of each pixel of a line of `length` pixels the span [from, to) covers, blurred.
std::vector<float> blurredSpan(int length, double from, double to, int half,
                               std::vector<float>& scratch) {
    std::vector<float> line(static_cast<std::size_t>(length));
    for (int i = 0; i < length; ++i)
        line[static_cast<std::size_t>(i)] = static_cast<float>(
            std::clamp(std::min(i + 1.0, to) - std::max(i + 0.0, from), 0.0, 1.0));
    boxBlur(line.data(), line.size(), 1, half, scratch);
    return line;
}

unsigned char maskByte(float coverage) {
    return static_cast<unsigned char>(std::min(255.0f, coverage + 0.5f));
}

// Paints black at `alpha` through an A8 mask whose top-left pixel lies at the device
// pixel (left, top).
void paintShadowMask(cairo_t* cr, cairo_surface_t* mask, double left, double top, double alpha) {
    cairo_surface_mark_dirty(mask);
    cairo_save(cr);
    cairo_identity_matrix(cr);
    cairo_set_source_rgba(cr, 0, 0, 0, alpha);
    cairo_mask_surface(cr, mask, left, top);
    cairo_restore(cr);
}

// Paints, into `area` within the current clip, a blurred copy of what the target shows
// around it; false when the target cannot be read.
bool paintBlurredBackdrop(cairo_t* cr, const Rect& area, const MaterialLook& look) {
    cairo_surface_t* target = cairo_get_target(cr);
    if (cairo_surface_get_type(target) != CAIRO_SURFACE_TYPE_IMAGE)
        return false;
    const auto format = cairo_image_surface_get_format(target);
    if (format != CAIRO_FORMAT_RGB24 && format != CAIRO_FORMAT_ARGB32)
        return false;
    cairo_surface_flush(target);
    const unsigned char* data = cairo_image_surface_get_data(target);
    if (!data)
        return false;
    const int targetWidth = cairo_image_surface_get_width(target);
    const int targetHeight = cairo_image_surface_get_height(target);
    const int targetStride = cairo_image_surface_get_stride(target);

    // The area's box on the target, in device pixels, with room around it so the blur
    // near the edges takes in what lies just outside.
    double minX = INFINITY, minY = INFINITY, maxX = -INFINITY, maxY = -INFINITY;
    for (Point p : {Point{area.minX(), area.minY()}, Point{area.maxX(), area.minY()},
                    Point{area.minX(), area.maxY()}, Point{area.maxX(), area.maxY()}}) {
        cairo_user_to_device(cr, &p.x, &p.y);
        minX = std::min(minX, p.x);
        minY = std::min(minY, p.y);
        maxX = std::max(maxX, p.x);
        maxY = std::max(maxY, p.y);
    }
    const double scale = pixelsPerUnit(cr);
    if (!std::isfinite(minX + minY + maxX + maxY + look.blur * scale) || !(scale > 0))
        return false;
    const int half = blurHalf(look.blur, scale);
    const double margin = 3.0 * half;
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

    // Premultiplied channels (blue, green, red, alpha) blur correctly as they are.
    const auto w = static_cast<std::size_t>(x1 - x0);
    const auto h = static_cast<std::size_t>(y1 - y0);
    std::array<std::vector<float>, 4> channels;
    for (auto& channel : channels)
        channel.resize(w * h);
    const bool opaque = format == CAIRO_FORMAT_RGB24; // its top byte is unused
    for (std::size_t y = 0; y < h; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(
            data + static_cast<std::ptrdiff_t>(y0 + static_cast<int>(y)) * targetStride);
        for (std::size_t x = 0; x < w; ++x) {
            const std::uint32_t p = row[static_cast<std::size_t>(x0) + x];
            std::array<float, 4> c{};
            for (std::size_t k = 0; k < 4; ++k)
                c[k] = static_cast<float>((p >> (8 * k)) & 0xff);
            if (opaque)
                c[3] = 255;
            if (look.saturation != 1) {
                // Vibrancy: each colour pushed away from its grey.
                const float grey = 0.114f * c[0] + 0.587f * c[1] + 0.299f * c[2];
                for (std::size_t k = 0; k < 3; ++k)
                    c[k] = grey + (c[k] - grey) * static_cast<float>(look.saturation);
            }
            for (std::size_t k = 0; k < 4; ++k)
                channels[k][y * w + x] = c[k];
        }
    }
    std::vector<float> scratch;
    for (auto& channel : channels)
        boxBlur2d(channel, w, h, half, scratch);

    SurfacePtr copy(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, x1 - x0, y1 - y0));
    if (cairo_surface_status(copy.get()) != CAIRO_STATUS_SUCCESS)
        return false;
    cairo_surface_flush(copy.get());
    unsigned char* out = cairo_image_surface_get_data(copy.get());
    const int outStride = cairo_image_surface_get_stride(copy.get());
    for (std::size_t y = 0; y < h; ++y) {
        auto* row =
            reinterpret_cast<std::uint32_t*>(out + static_cast<std::ptrdiff_t>(y) * outStride);
        for (std::size_t x = 0; x < w; ++x) {
            const auto byte = [&](std::size_t k, float limit) {
                return static_cast<std::uint32_t>(
                    std::clamp(channels[k][y * w + x] + 0.5f, 0.0f, limit));
            };
            // A premultiplied colour channel never exceeds its alpha.
            const std::uint32_t alpha = byte(3, 255);
            const auto limit = static_cast<float>(alpha);
            row[x] =
                (alpha << 24) | (byte(2, limit) << 16) | (byte(1, limit) << 8) | byte(0, limit);
        }
    }
    cairo_surface_mark_dirty(copy.get());

    cairo_save(cr);
    cairo_new_path(cr);
    cairo_rectangle(cr, area.minX(), area.minY(), area.absWidth(), area.absHeight());
    // The path is kept in device space; the copy is placed there too.
    cairo_identity_matrix(cr);
    cairo_set_source_surface(cr, copy.get(), x0, y0);
    cairo_fill(cr);
    cairo_restore(cr);
    return true;
}

} // namespace

void boxBlur(float* values, std::size_t count, std::size_t step, int half,
             std::vector<float>& scratch) {
    if (!values || count == 0 || half <= 0)
        return;
    scratch.resize(count);
    const float width = static_cast<float>(2 * half + 1);
    const auto last = static_cast<std::ptrdiff_t>(count) - 1;
    const auto at = [&](std::ptrdiff_t i) {
        return scratch[static_cast<std::size_t>(std::clamp<std::ptrdiff_t>(i, 0, last))];
    };
    for (int pass = 0; pass < 3; ++pass) {
        // The line as the pass found it, read while the pass writes over it.
        for (std::size_t i = 0; i < count; ++i)
            scratch[i] = values[i * step];
        float sum = 0;
        for (std::ptrdiff_t i = -half - 1; i < half; ++i)
            sum += at(i);
        for (std::size_t i = 0; i < count; ++i) {
            const auto n = static_cast<std::ptrdiff_t>(i);
            sum += at(n + half);
            sum -= at(n - half - 1);
            // The running sum may drift a hair below zero; coverage never does.
            values[i * step] = std::max(0.0f, sum / width);
        }
    }
}

void drawSoftShadow(cairo_t* cr, const Rect& shape, double blur, Point offset, double alpha) {
    // A blurred rectangle is the product of its blurred sides, so the mask costs one
    // multiplication per pixel. The mask is made in device pixels and covers only what
    // the clip lets through, plus the blur's reach around it, so a huge window costs no
    // more than the picture it is drawn into.
    const double scale = pixelsPerUnit(cr);
    double x0 = shape.minX() + offset.x;
    double y0 = shape.minY() + offset.y;
    double x1 = shape.maxX() + offset.x;
    double y1 = shape.maxY() + offset.y;
    cairo_user_to_device(cr, &x0, &y0);
    cairo_user_to_device(cr, &x1, &y1);
    if (!std::isfinite(x0 + y0 + x1 + y1 + blur * scale) || !(scale > 0))
        return;
    const int half = blurHalf(blur, scale);
    const int margin = 3 * half + 2;

    double clipX0 = 0;
    double clipY0 = 0;
    double clipX1 = 0;
    double clipY1 = 0;
    cairo_save(cr);
    cairo_identity_matrix(cr);
    cairo_clip_extents(cr, &clipX0, &clipY0, &clipX1, &clipY1);
    cairo_restore(cr);
    const double left = std::floor(std::max(std::min(x0, x1), clipX0) - margin);
    const double top = std::floor(std::max(std::min(y0, y1), clipY0) - margin);
    const double right = std::ceil(std::min(std::max(x0, x1), clipX1) + margin);
    const double bottom = std::ceil(std::min(std::max(y0, y1), clipY1) + margin);
    if (!(right > left && bottom > top) || right - left > maxImageSide ||
        bottom - top > maxImageSide)
        return;
    const int width = static_cast<int>(right - left);
    const int height = static_cast<int>(bottom - top);

    SurfacePtr mask(cairo_image_surface_create(CAIRO_FORMAT_A8, width, height));
    if (cairo_surface_status(mask.get()) != CAIRO_STATUS_SUCCESS)
        return;
    std::vector<float> scratch;
    const auto across =
        blurredSpan(width, std::min(x0, x1) - left, std::max(x0, x1) - left, half, scratch);
    const auto down =
        blurredSpan(height, std::min(y0, y1) - top, std::max(y0, y1) - top, half, scratch);
    cairo_surface_flush(mask.get());
    unsigned char* data = cairo_image_surface_get_data(mask.get());
    const int stride = cairo_image_surface_get_stride(mask.get());
    for (int y = 0; y < height; ++y) {
        unsigned char* row = data + static_cast<std::ptrdiff_t>(y) * stride;
        const float v = down[static_cast<std::size_t>(y)] * 255.0f;
        for (int x = 0; x < width; ++x)
            row[x] = maskByte(v * across[static_cast<std::size_t>(x)]);
    }
    paintShadowMask(cr, mask.get(), left, top, alpha);
}

void drawSoftShadow(cairo_t* cr, cairo_surface_t* shape, double blur, Point offset, double alpha) {
    if (cairo_surface_get_type(shape) != CAIRO_SURFACE_TYPE_IMAGE ||
        cairo_image_surface_get_format(shape) != CAIRO_FORMAT_ARGB32)
        return;
    cairo_surface_flush(shape);
    const unsigned char* data = cairo_image_surface_get_data(shape);
    const int width = cairo_image_surface_get_width(shape);
    const int height = cairo_image_surface_get_height(shape);
    const int stride = cairo_image_surface_get_stride(shape);
    const double scale = pixelsPerUnit(cr);
    cairo_user_to_device_distance(cr, &offset.x, &offset.y);
    if (!data || width <= 0 || height <= 0 || !std::isfinite(offset.x + offset.y + blur * scale) ||
        !(scale > 0))
        return;
    const int half = blurHalf(blur, scale);

    const auto w = static_cast<std::size_t>(width);
    const auto h = static_cast<std::size_t>(height);
    std::vector<float> coverage(w * h);
    for (std::size_t y = 0; y < h; ++y) {
        const auto* row =
            reinterpret_cast<const std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
        for (std::size_t x = 0; x < w; ++x)
            coverage[y * w + x] = static_cast<float>(row[x] >> 24);
    }
    std::vector<float> scratch;
    boxBlur2d(coverage, w, h, half, scratch);

    SurfacePtr mask(cairo_image_surface_create(CAIRO_FORMAT_A8, width, height));
    if (cairo_surface_status(mask.get()) != CAIRO_STATUS_SUCCESS)
        return;
    cairo_surface_flush(mask.get());
    unsigned char* out = cairo_image_surface_get_data(mask.get());
    const int outStride = cairo_image_surface_get_stride(mask.get());
    for (std::size_t y = 0; y < h; ++y)
        for (std::size_t x = 0; x < w; ++x)
            out[static_cast<std::ptrdiff_t>(y) * outStride + static_cast<std::ptrdiff_t>(x)] =
                maskByte(coverage[y * w + x]);
    // The group's pixels start at minus its device offset in device space.
    double ox = 0;
    double oy = 0;
    cairo_surface_get_device_offset(shape, &ox, &oy);
    paintShadowMask(cr, mask.get(), offset.x - ox, offset.y - oy, alpha);
}

void paintMaterial(cairo_t* cr, const Rect& area, const MaterialLook& look) {
    const bool blurred = paintBlurredBackdrop(cr, area, look);
    cairo_save(cr);
    cairo_new_path(cr);
    cairo_rectangle(cr, area.minX(), area.minY(), area.absWidth(), area.absHeight());
    cairo_set_source_rgba(cr, look.tint, look.tint, look.tint,
                          blurred ? look.tintAlpha : look.opaqueAlpha);
    cairo_fill(cr);
    cairo_restore(cr);
}

} // namespace gridmere::render
