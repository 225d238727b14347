#include "render/PanelRenderer.hpp"

#include "render/CairoCanvas.hpp"
#include "render/Effects.hpp"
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
    if (std::isfinite(look.offset.x) && std::isfinite(look.offset.y))
        cairo_translate(cr, look.offset.x, look.offset.y);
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
        for (const ShadowLayer& layer : {ambientShadow, contactShadow})
            drawSoftShadow(cr, groupSurface, layer.blur, {0, layer.offset}, layer.alpha * alpha);
    }
    cairo_set_source(cr, group);
    cairo_paint_with_alpha(cr, alpha);
    cairo_pattern_destroy(group);
    cairo_restore(cr);
}

} // namespace gridmere::render
