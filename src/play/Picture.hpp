#pragma once

#include "play/PlaySession.hpp"
#include "render/Paint.hpp"

#include <cairo.h>
#include <functional>
#include <string>
#include <vector>

namespace gridmere::play {

// A rectangle of the window's pixels.
struct PixelRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    friend bool operator==(const PixelRect&, const PixelRect&) = default;
};

// The window's picture of the desktop, kept between frames and brought up to date by
// drawing again only what the session reports as damaged: gliding inside the popover
// redraws the popover, not the whole desktop. Without SDL, so that it is tested like the
// rest of play.
class Picture {
public:
    // What is drawn over the desktop (the help, a note), in window pixels, inside the same
    // clip as the desktop.
    using Overlay = std::function<void(cairo_t*, int width, int height)>;

    // Makes the surface for `area` at `scale` pixels per point unless it already is that;
    // false when Cairo cannot make one.
    bool fit(const Rect& area, double scale);
    cairo_surface_t* surface() const { return surface_.get(); }
    int width() const;
    int height() const;

    // Draws what changed (everything after `fit` made a new surface, or when `everything`)
    // with the overlay over it; returns the pixels that changed, none when nothing did.
    // A drawing error goes to `error`.
    std::vector<PixelRect> update(PlaySession& session, bool everything, const Overlay& overlay,
                                  std::string& error);

    // The pixels a rectangle of points covers, rounded out by a pixel (antialiased edges
    // reach into their neighbours) and clipped to the picture; none when outside it.
    std::optional<PixelRect> pixelsOf(const Rect& points) const;

private:
    render::SurfacePtr surface_;
    Rect area_;
    double scale_ = 1;
    bool fresh_ = true;
};

} // namespace gridmere::play
