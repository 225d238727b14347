/*
 * Keeps an RGB image surface of the session's picture for a given area and scale. fit must succeed
 * before update draws anything. After a successful fit, the next update repaints everything. Later
 * updates repaint only the session's damaged rectangles, turned into pixels, under a single clip,
 * then draw the overlay on top.
 */
#include "play/Picture.hpp"

#include <algorithm>
#include <cmath>

namespace gridmere::play {

namespace {

// Past this share of the picture, one rectangle costs less than many small ones.
constexpr double wholeShare = 0.6;

// The product is computed in long long, so summing many rectangles cannot overflow int.
long long areaOf(const PixelRect& r) {
    return static_cast<long long>(r.width) * r.height;
}

} // namespace

// Nothing changes when the surface already matches the area and scale. A size outside 1 to 32767
// pixels, cairo's image limit, fails before any surface is made.
bool Picture::fit(const Rect& area, double scale) {
    if (surface_ && area == area_ && scale == scale_)
        return true;
    // The small epsilon stops a product that lands just above a whole number, such as
    // 2880.0000001, from rounding up to 2881.
    const double w = std::ceil(area.absWidth() * scale - 1e-6);
    const double h = std::ceil(area.absHeight() * scale - 1e-6);
    if (!(w >= 1 && h >= 1 && w <= 32767 && h <= 32767))
        return false;
    surface_.reset(
        cairo_image_surface_create(CAIRO_FORMAT_RGB24, static_cast<int>(w), static_cast<int>(h)));
    if (cairo_surface_status(surface_.get()) != CAIRO_STATUS_SUCCESS) {
        surface_.reset();
        return false;
    }
    area_ = area;
    scale_ = scale;
    // fresh_ makes the next update repaint the whole new surface, whatever the damage says.
    fresh_ = true;
    return true;
}

int Picture::width() const {
    return surface_ ? cairo_image_surface_get_width(surface_.get()) : 0;
}

int Picture::height() const {
    return surface_ ? cairo_image_surface_get_height(surface_.get()) : 0;
}

// The area is mapped to pixels relative to area_ and grown by one pixel on each side. With origin
// 0, scale 2 and x from 10.3 to 20, that gives floor(20.6) − 1 = 19 to ceil(40) + 1 = 41.
// Non-finite bounds give no rectangle, as does a result clipped to the picture that is empty.
std::optional<PixelRect> Picture::pixelsOf(const Rect& points) const {
    const double x0 = std::floor((points.minX() - area_.x) * scale_) - 1;
    const double y0 = std::floor((points.minY() - area_.y) * scale_) - 1;
    const double x1 = std::ceil((points.maxX() - area_.x) * scale_) + 1;
    const double y1 = std::ceil((points.maxY() - area_.y) * scale_) + 1;
    if (!std::isfinite(x0 + y0 + x1 + y1))
        return std::nullopt;
    const double left = std::max(x0, 0.0);
    const double top = std::max(y0, 0.0);
    const double right = std::min(x1, static_cast<double>(width()));
    const double bottom = std::min(y1, static_cast<double>(height()));
    if (!(right > left && bottom > top))
        return std::nullopt;
    return PixelRect{static_cast<int>(left), static_cast<int>(top), static_cast<int>(right - left),
                     static_cast<int>(bottom - top)};
}

std::vector<PixelRect> Picture::update(PlaySession& session, bool everything,
                                       const Overlay& overlay, std::string& error) {
    // The session's damage is taken every time, so that it does not pile up.
    const Damage damage = session.takeDamage();
    if (!surface_)
        return {};
    const PixelRect all{0, 0, width(), height()};
    std::vector<PixelRect> rects;
    if (everything || fresh_ || damage.whole) {
        rects.push_back(all);
    } else {
        long long total = 0;
        for (const auto& r : damage.rects)
            if (const auto pixels = pixelsOf(r)) {
                rects.push_back(*pixels);
                total += areaOf(*pixels);
            }
        // When the damaged pixels cover more than 60% of the picture, one full rectangle replaces
        // them.
        if (static_cast<double>(total) > wholeShare * static_cast<double>(areaOf(all)))
            rects.assign(1, all);
    }
    // With nothing to repaint, fresh_ stays as it was and nothing is drawn.
    if (rects.empty())
        return rects;
    fresh_ = false;

    cairo_t* cr = cairo_create(surface_.get());
    for (const auto& r : rects)
        cairo_rectangle(cr, r.x, r.y, r.width, r.height);
    // The clip is the union of all the rectangles, so session.draw and the overlay only touch
    // damaged pixels. The error gets whatever session.draw returns.
    cairo_clip(cr);
    error = session.draw(cr, scale_);
    if (overlay)
        overlay(cr, width(), height());
    cairo_destroy(cr);
    cairo_surface_flush(surface_.get());
    return rects;
}

} // namespace gridmere::play
