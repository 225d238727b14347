#pragma once

#include "platform/Geometry.hpp"
#include "render/Colors.hpp"
#include "sim/SimPanels.hpp"
#include "sim/SimWindowCapture.hpp"
#include "sim/World.hpp"

#include <cairo.h>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace gridmere::render {

// Screenshots of the simulated desktop and images of single windows. Everything is drawn
// at a fixed 2 pixels per point, as on a Retina display, so shots of the same desktop are
// the same picture on every machine and in every run.
inline constexpr double pixelsPerPoint = 2;

class WallpaperCache;

struct ShotOptions {
    std::filesystem::path path;         // where the PNG goes
    std::optional<std::string> display; // by name; none: the whole desktop
    // The menu bar's clock. Fixed rather than read from the wall clock, so that a shot
    // depends on nothing but the world; the caller may show virtual time here.
    std::string clock = "Mon 9:41";
    // Gridmere's panels: a window of Gridmere's (pid == World::ownPid) that is one of them
    // is drawn as the panel looks now (content, alpha, scale, material and shadow), on
    // every display that shows it, a mirroring one included. Any other window of
    // Gridmere's, or every one without panels, looks like any other window.
    const sim::SimPanels* panels = nullptr;
    // Where a picture drawn again and again (an interactive window's frames) keeps each
    // display's wallpaper between frames; none: every wallpaper is painted afresh.
    WallpaperCache* wallpapers = nullptr;
    // The arrow pointer where the world's pointer is, on the display it is on. Off unless
    // asked: a screenshot on a Mac leaves the pointer out too.
    bool pointer = false;
};

// Each display's wallpaper as last drawn, in device pixels: the costliest layer of a
// frame and the same in every frame until a display or the scale changes. An entry is
// known by everything that shapes it (the display's name, bounds and picture, and where
// and how large it lands on the surface), so a display change finds no entry and draws
// afresh; entries a frame did not use are dropped when the next one ends.
class WallpaperCache {
public:
    WallpaperCache();
    ~WallpaperCache();
    WallpaperCache(const WallpaperCache&) = delete;
    WallpaperCache& operator=(const WallpaperCache&) = delete;

    // Paints wallpaper number `picture` of `display` under the context's transform and
    // clip: drawn the first time, from the kept pixels afterwards. A context that rotates
    // or shears is drawn directly every time.
    void paint(cairo_t* cr, const sim::SimDisplay& display, std::size_t picture);
    // Ends a frame: entries it did not use are dropped.
    void endFrame();
    std::size_t size() const { return entries_.size(); }

private:
    struct Entry;
    std::vector<std::unique_ptr<Entry>> entries_;
};

struct ShotResult {
    std::string error; // empty: the PNG was written
    int width = 0;     // of the image, in pixels
    int height = 0;
    bool ok() const { return error.empty(); }
};

// Draws the whole desktop (the bounding box of all displays, dark where no display is)
// or the named display, and writes it as a PNG. Failures (no such display, no display at
// all, a file that cannot be written) come back in the result.
ShotResult renderDesktop(const sim::World& world, const ShotOptions& options);

// The bounding box of every display in the arrangement, in points; none without a display.
std::optional<Rect> desktopArea(const sim::World& world);

// Draws the whole desktop (every display in its arrangement, dark where no display is)
// into `cr` at `scale` pixels per point, with the point `origin` at the surface's top-left
// corner; `options.path` and `options.display` are not used. Shots and the interactive
// window both draw through here, so what a shot shows is what a person sees. The error,
// or empty when drawn.
std::string drawDesktop(cairo_t* cr, const sim::World& world, const ShotOptions& options,
                        Point origin, double scale);

// An image in memory: premultiplied ARGB, one 0xAARRGGBB value per pixel, row by row.
struct Bitmap {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;
    std::uint32_t at(int x, int y) const {
        return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                      static_cast<std::size_t>(x)];
    }
};

// The window as it looks (title bar, buttons, title, content; no shadow, and transparent
// outside its rounded corners), at `scale` pixels per point (2 unless told), whether or
// not it is on screen: what a capture of the window returns. None for an unknown window,
// an empty frame or a scale that gives no image Cairo can make. Without `contents`, the
// wallpaper of the display under the window in its place (a capture without Screen
// Recording).
std::optional<Bitmap> renderWindow(const sim::World& world, std::uint32_t number,
                                   double scale = pixelsPerPoint, bool contents = true);

// What the simulated window capture draws with (SimWindowCapture::setPainter): the
// window as renderWindow draws it, so a thumbnail shows what a shot shows.
sim::WindowBitmapPainter windowBitmapPainter();

// Writes the bitmap as a PNG; the error, or empty when written.
std::string writePng(const Bitmap& bitmap, const std::filesystem::path& path);

// Where the status item at `index` (0: nearest Control Center) sits in the display's menu
// bar; the world's status items are drawn there, and an open menu hangs below.
Rect statusItemFrame(const sim::SimDisplay& display, std::size_t index = 0);

} // namespace gridmere::render
