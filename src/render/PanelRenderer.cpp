#include "render/PanelRenderer.hpp"

#include "render/CairoCanvas.hpp"
#include "render/Paint.hpp"

#include <algorithm>
#include <cmath>
#include <memory>

namespace gridmere::render {

namespace {

// The shadow the window server gives a panel: a wide soft one a little below it and a
// tight one that outlines its edge.
struct ShadowLayer {
    double blur;   // points
    double offset; // points, downwards
    double alpha;
};
constexpr ShadowLayer ambientShadow{14, 8, 0.30};
constexpr ShadowLayer contactShadow{1, 0.5, 0.22};
constexpr double shadowReach = 40; // points around the panel the shadows may cover

// A mask of the group's coverage, moved and blurred, painted in black under it.
void paintShadow(cairo_t* cr, cairo_surface_t* group, const ShadowLayer& layer, double opacity) {
    if (cairo_surface_get_type(group) != CAIRO_SURFACE_TYPE_IMAGE ||
        cairo_image_surface_get_format(group) != CAIRO_FORMAT_ARGB32)
        return;
    cairo_surface_flush(group);
    const int width = cairo_image_surface_get_width(group);
    const int height = cairo_image_surface_get_height(group);
    const int stride = cairo_image_surface_get_stride(group) / 4;
    const auto* data = reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(group));
    if (!data || width <= 0 || height <= 0)
        return;
    double ox = 0, oy = 0;
    cairo_surface_get_device_offset(group, &ox, &oy);

    double unitX = 0, unitY = 1;
    cairo_user_to_device_distance(cr, &unitX, &unitY);
    const double pixelsPerPoint = std::hypot(unitX, unitY);
    const int radius =
        static_cast<int>(std::lround(std::clamp(layer.blur * pixelsPerPoint / 3, 1.0, 512.0)));

    SurfacePtr mask(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height));
    if (cairo_surface_status(mask.get()) != CAIRO_STATUS_SUCCESS)
        return;
    cairo_surface_flush(mask.get());
    auto* out = reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(mask.get()));
    const int outStride = cairo_image_surface_get_stride(mask.get()) / 4;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            out[static_cast<std::ptrdiff_t>(y) * outStride + x] =
                data[static_cast<std::ptrdiff_t>(y) * stride + x] & 0xff000000u;
    boxBlur(out, width, height, outStride, radius);
    cairo_surface_mark_dirty(mask.get());

    cairo_save(cr);
    cairo_identity_matrix(cr);
    cairo_set_source_rgba(cr, 0, 0, 0, layer.alpha * opacity);
    // The group's pixels start at minus its device offset in device space.
    cairo_mask_surface(cr, mask.get(), -ox, -oy + layer.offset * pixelsPerPoint);
    cairo_restore(cr);
}

} // namespace

void drawPanel(cairo_t* cr, const sim::PanelLook& look) {
    const double alpha = std::clamp(look.alpha, 0.0, 1.0);
    const Rect frame = look.frameAX;
    if (!(alpha > 0) || !look.content || !(frame.absWidth() > 0) || !(frame.absHeight() > 0))
        return;

    cairo_save(cr);
    // Only the panel and the reach of its shadow are drawn into, which keeps the group
    // (and the blurs over it) small.
    const Rect reach = frame.insetBy(-shadowReach, -shadowReach);
    cairo_rectangle(cr, reach.minX(), reach.minY(), reach.absWidth(), reach.absHeight());
    cairo_clip(cr);
    cairo_translate(cr, frame.minX(), frame.minY());
    const double scale = std::isfinite(look.scale) && look.scale > 0 ? look.scale : 1;
    cairo_translate(cr, look.anchor.x, look.anchor.y);
    cairo_scale(cr, scale, scale);
    cairo_translate(cr, -look.anchor.x, -look.anchor.y);

    cairo_push_group(cr);
    const auto background = resolve(look.background);
    if (look.opaque || background.alpha > 0) {
        cairo_rectangle(cr, 0, 0, frame.absWidth(), frame.absHeight());
        cairo_set_source_rgba(cr, background.red, background.green, background.blue,
                              look.opaque ? 1 : background.alpha);
        cairo_fill(cr);
    }
    cairo_save(cr);
    cairo_translate(cr, look.contentFrame.minX(), look.contentFrame.minY());
    CairoCanvas canvas(cr, look.time);
    look.content->draw(canvas);
    cairo_restore(cr);
    cairo_pattern_t* group = cairo_pop_group(cr);

    cairo_surface_t* groupSurface = nullptr;
    if (look.hasShadow && cairo_pattern_get_surface(group, &groupSurface) == CAIRO_STATUS_SUCCESS) {
        paintShadow(cr, groupSurface, ambientShadow, alpha);
        paintShadow(cr, groupSurface, contactShadow, alpha);
    }
    cairo_set_source(cr, group);
    cairo_paint_with_alpha(cr, alpha);
    cairo_pattern_destroy(group);
    cairo_restore(cr);
}

} // namespace gridmere::render
