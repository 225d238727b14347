#include "render/DesktopRenderer.hpp"

#include "render/ChromePainter.hpp"
#include "render/MenuPainter.hpp"
#include "render/Paint.hpp"
#include "render/PanelRenderer.hpp"
#include "sim/SimImages.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <memory>
#include <sstream>
#include <string_view>

namespace gridmere::render {

using sim::SimDisplay;
using sim::SimWindow;
using sim::World;

namespace {

// Cairo refuses image surfaces larger than this on either side.
constexpr int maxImageSide = 32767;

struct Wallpaper {
    std::uint32_t from; // top-left
    std::uint32_t to;   // bottom-right
    std::uint32_t accent;
};

constexpr std::array<Wallpaper, 6> wallpapers = {{
    {0x1d2b64, 0x8a4fbf, 0xf8cdda}, // indigo to violet
    {0x0f8b8d, 0x1e3c72, 0x9be7d8}, // teal to ocean
    {0xff7e5f, 0x6a3093, 0xfeb47b}, // sunset
    {0x134e5e, 0x71b280, 0xd4fc79}, // forest at dawn
    {0x42275a, 0xe96f86, 0xffd3a5}, // dusk rose
    {0x1c6fb5, 0x6dd5fa, 0xffffff}, // clear sky
}};

std::uint32_t nameHash(std::string_view text) {
    std::uint32_t h = 2166136261u; // FNV-1a: the same in every build, unlike std::hash
    for (unsigned char c : text) {
        h ^= c;
        h *= 16777619u;
    }
    return h;
}

// Each display's wallpaper is picked by its name, so a display keeps its picture while
// others come and go, and moved on to the next free one so that no two displays share one.
std::map<std::string, std::size_t> chooseWallpapers(const World& world) {
    std::map<std::string, std::size_t> chosen;
    std::array<bool, wallpapers.size()> used{};
    for (const auto& d : world.displays()) {
        std::size_t i = nameHash(d.name) % wallpapers.size();
        for (std::size_t step = 0; step < wallpapers.size() && used[i]; ++step)
            i = (i + 1) % wallpapers.size();
        used[i] = true;
        chosen[d.name] = i;
    }
    return chosen;
}

// What the whole picture shares: who is in front and each display's wallpaper.
struct Scene {
    const World& world;
    const ShotOptions* options = nullptr; // none when drawing a single window
    std::map<std::string, std::size_t> wallpaper;
    const SimWindow* front = nullptr; // the key window: frontmost on-screen of an application
    std::string frontAppName = "Finder";
    const SimDisplay* activeDisplay = nullptr; // whose menu bar is the active one
};

// The frontmost application owns the menu bar. Gridmere is a menu-bar agent: its panels
// never make it the frontmost application, so its windows are passed over.
Scene makeScene(const World& world, const ShotOptions* options) {
    Scene scene{world, options, chooseWallpapers(world)};
    for (const auto& w : world.windows()) {
        if (w.pid == world.ownPid() || !world.isOnScreen(w))
            continue;
        scene.front = &w;
        if (const auto* app = world.findApp(w.pid))
            scene.frontAppName = app->name;
        scene.activeDisplay = world.displayForFrameOrPrimary(w.frame);
        break;
    }
    if (!scene.activeDisplay)
        scene.activeDisplay = world.primaryDisplay();
    return scene;
}

void drawWallpaper(cairo_t* cr, const SimDisplay& display, const Wallpaper& paper) {
    const Rect b = display.bounds;
    const double w = b.absWidth();
    const double h = b.absHeight();

    cairo_pattern_t* base = cairo_pattern_create_linear(b.minX(), b.minY(), b.maxX(), b.maxY());
    const Rgb from = Rgb::fromHex(paper.from);
    const Rgb to = Rgb::fromHex(paper.to);
    cairo_pattern_add_color_stop_rgb(base, 0, from.r, from.g, from.b);
    cairo_pattern_add_color_stop_rgb(base, 1, to.r, to.g, to.b);
    cairo_set_source(cr, base);
    cairo_rectangle(cr, b.minX(), b.minY(), w, h);
    cairo_fill(cr);
    cairo_pattern_destroy(base);

    // A soft glow in the upper right and two gentle hills, in the manner of the
    // system's own wallpapers.
    const Rgb accent = Rgb::fromHex(paper.accent);
    const double glowRadius = std::max(w, h) * 0.6;
    cairo_pattern_t* glow =
        cairo_pattern_create_radial(b.minX() + w * 0.8, b.minY() + h * 0.15, 0, b.minX() + w * 0.8,
                                    b.minY() + h * 0.15, glowRadius);
    cairo_pattern_add_color_stop_rgba(glow, 0, accent.r, accent.g, accent.b, 0.35);
    cairo_pattern_add_color_stop_rgba(glow, 1, accent.r, accent.g, accent.b, 0);
    cairo_set_source(cr, glow);
    cairo_rectangle(cr, b.minX(), b.minY(), w, h);
    cairo_fill(cr);
    cairo_pattern_destroy(glow);

    auto hill = [&](double left, double right, double lift, const Rgb& color, double alpha) {
        cairo_move_to(cr, b.minX(), b.minY() + h * left);
        cairo_curve_to(cr, b.minX() + w * 0.35, b.minY() + h * (left - lift), b.minX() + w * 0.65,
                       b.minY() + h * (right + lift), b.maxX(), b.minY() + h * right);
        cairo_line_to(cr, b.maxX(), b.maxY());
        cairo_line_to(cr, b.minX(), b.maxY());
        cairo_close_path(cr);
        setSource(cr, color, alpha);
        cairo_fill(cr);
    };
    hill(0.62, 0.48, 0.12, accent, 0.16);
    hill(0.80, 0.70, 0.08, to.mix(Rgb{0, 0, 0}, 0.35), 0.30);
}

// Draws what `source` shows, in accessibility points, already clipped to its bounds.
// Windows appear only on the display that holds most of them, as with separate Spaces
// per display: the part that reaches onto a neighbour is not shown there.
void drawDisplayContent(cairo_t* cr, const Scene& scene, const SimDisplay& source) {
    const World& world = scene.world;
    const std::size_t picture = scene.wallpaper.at(source.name);
    if (scene.options && scene.options->wallpapers)
        scene.options->wallpapers->paint(cr, source, picture);
    else
        drawWallpaper(cr, source, wallpapers[picture]);

    const auto& windows = world.windows();
    // Windows below the menu bar's level first, then the Dock and the menu bar, then the
    // windows above them (Gridmere's popover sits at the pop-up menu level).
    auto drawWindows = [&](bool aboveMenuBar) {
        for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
            const SimWindow& w = *it;
            if ((w.layer >= windowlevel::mainMenu) != aboveMenuBar)
                continue;
            if (!world.isOnScreen(w) || world.displayForFrame(w.frame) != &source)
                continue;
            if (w.pid == world.ownPid() && scene.options && scene.options->panels)
                if (const auto look = scene.options->panels->look(w.number)) {
                    drawPanel(cr, *look);
                    continue;
                }
            const bool key = &w == scene.front;
            drawWindowShadow(cr, w.frame, key);
            drawWindow(cr, world, w, key);
        }
    };
    drawWindows(false);

    // The Dock and the menu bar float above ordinary windows.
    drawDock(cr, world, source);
    drawMenuBar(cr, world, source,
                {scene.frontAppName, &source == scene.activeDisplay,
                 scene.options ? std::string_view(scene.options->clock) : std::string_view()});
    drawWindows(true);

    // An open menu is above everything, Gridmere's panels included.
    if (const auto& menu = world.openMenu(); menu && menu->display == source.name)
        drawOpenMenu(cr, *menu);
    if (scene.options && scene.options->pointer && source.bounds.contains(world.pointer()))
        drawPointer(cr, world.pointer());
}

// Draws one display into the picture whose top-left corner is `shotOrigin` (points), at
// `scale` pixels per point. A mirroring display shows its target's picture, scaled to fit
// and letterboxed in black.
void drawDisplay(cairo_t* cr, const Scene& scene, const SimDisplay& display, Point shotOrigin,
                 double scale) {
    const SimDisplay* target = scene.world.mirrorTarget(display);
    const SimDisplay& source = target ? *target : display;
    const Rect dest = display.bounds;
    const Rect src = source.bounds;

    cairo_save(cr);
    cairo_identity_matrix(cr);
    cairo_scale(cr, scale, scale);
    cairo_translate(cr, -shotOrigin.x, -shotOrigin.y);
    cairo_rectangle(cr, dest.minX(), dest.minY(), dest.absWidth(), dest.absHeight());
    cairo_clip(cr);
    setSource(cr, 0x000000);
    cairo_paint(cr);

    const double k = std::min(dest.absWidth() / src.absWidth(), dest.absHeight() / src.absHeight());
    const Point offset{dest.minX() + (dest.absWidth() - src.absWidth() * k) / 2,
                       dest.minY() + (dest.absHeight() - src.absHeight() * k) / 2};
    cairo_translate(cr, offset.x, offset.y);
    cairo_scale(cr, k, k);
    cairo_translate(cr, -src.minX(), -src.minY());
    cairo_rectangle(cr, src.minX(), src.minY(), src.absWidth(), src.absHeight());
    cairo_clip(cr);

    drawDisplayContent(cr, scene, source);
    cairo_restore(cr);
}

// Pixels for a length in points; 0 for a length no image can have (not finite, not
// positive, or past Cairo's limit).
int pixelsFor(double points, double scale = pixelsPerPoint) {
    const double pixels = std::ceil(points * scale - 1e-6);
    if (!std::isfinite(pixels) || pixels <= 0 || pixels > maxImageSide)
        return 0;
    return static_cast<int>(pixels);
}

std::string drawingError(cairo_t* cr) {
    if (cairo_status(cr) == CAIRO_STATUS_SUCCESS)
        return {};
    return std::string("drawing failed: ") + cairo_status_to_string(cairo_status(cr));
}

ShotResult renderDesktopUnguarded(const World& world, const ShotOptions& options) {
    ShotResult result;
    Rect area;
    if (options.display) {
        const SimDisplay* d = world.displayNamed(*options.display);
        if (!d) {
            result.error = "no display named " + *options.display;
            return result;
        }
        area = d->bounds;
    } else {
        const auto whole = desktopArea(world);
        if (!whole) {
            result.error = "no display to draw";
            return result;
        }
        area = *whole;
    }
    const int width = pixelsFor(area.absWidth());
    const int height = pixelsFor(area.absHeight());
    if (width == 0 || height == 0) {
        std::ostringstream message;
        message << "cannot draw an image of " << area.absWidth() << "x" << area.absHeight()
                << " points";
        result.error = message.str();
        return result;
    }
    SurfacePtr surface(cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height));
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) {
        result.error = std::string("cannot make the image: ") +
                       cairo_status_to_string(cairo_surface_status(surface.get()));
        return result;
    }
    ContextPtr cr(cairo_create(surface.get()));
    if (options.display) {
        drawDisplay(cr.get(), makeScene(world, &options), *world.displayNamed(*options.display),
                    area.origin(), pixelsPerPoint);
        result.error = drawingError(cr.get());
    } else {
        result.error = drawDesktop(cr.get(), world, options, area.origin(), pixelsPerPoint);
    }
    if (!result.error.empty())
        return result;
    cr.reset();

    const cairo_status_t written = cairo_surface_write_to_png(surface.get(), options.path.c_str());
    if (written != CAIRO_STATUS_SUCCESS) {
        result.error =
            "cannot write " + options.path.string() + ": " + cairo_status_to_string(written);
        return result;
    }
    result.width = width;
    result.height = height;
    return result;
}

} // namespace

// --- Wallpaper cache ---------------------------------------------------------------------

struct WallpaperCache::Entry {
    std::string display;
    Rect bounds;
    std::size_t picture = 0;
    // The device transform's scale and the fraction of a pixel its translation leaves once
    // the whole pixels are taken out: equal ones give the same pixels at another place.
    double xx = 0, yy = 0, fx = 0, fy = 0;
    // Where the kept pixels go, in whole device pixels, relative to the translation.
    double left = 0, top = 0;
    SurfacePtr pixels;
    bool used = false;
};

WallpaperCache::WallpaperCache() = default;
WallpaperCache::~WallpaperCache() = default;

void WallpaperCache::paint(cairo_t* cr, const SimDisplay& display, std::size_t picture) {
    const Wallpaper& paper = wallpapers[picture % wallpapers.size()];
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    const Rect b = display.bounds;
    // Device pixels of the display's box; only an axis-aligned, upright, finite transform
    // lands on whole pixels the same way wherever it is moved by whole pixels.
    const double dx0 = m.xx * b.minX() + m.x0;
    const double dy0 = m.yy * b.minY() + m.y0;
    const double dx1 = m.xx * b.maxX() + m.x0;
    const double dy1 = m.yy * b.maxY() + m.y0;
    const bool plain = m.xy == 0 && m.yx == 0 && m.xx > 0 && m.yy > 0 &&
                       std::isfinite(dx0 + dy0 + dx1 + dy1) && dx1 - dx0 <= maxImageSide &&
                       dy1 - dy0 <= maxImageSide;
    if (!plain) {
        drawWallpaper(cr, display, paper);
        return;
    }
    const double wholeX = std::floor(m.x0);
    const double wholeY = std::floor(m.y0);
    const double fx = m.x0 - wholeX;
    const double fy = m.y0 - wholeY;
    Entry* entry = nullptr;
    for (const auto& e : entries_)
        if (e->display == display.name && e->bounds == b && e->picture == picture &&
            e->xx == m.xx && e->yy == m.yy && e->fx == fx && e->fy == fy)
            entry = e.get();
    if (!entry) {
        auto made = std::make_unique<Entry>();
        made->display = display.name;
        made->bounds = b;
        made->picture = picture;
        made->xx = m.xx;
        made->yy = m.yy;
        made->fx = fx;
        made->fy = fy;
        made->left = std::floor(dx0 - wholeX);
        made->top = std::floor(dy0 - wholeY);
        const int width = static_cast<int>(std::ceil(dx1 - wholeX) - made->left);
        const int height = static_cast<int>(std::ceil(dy1 - wholeY) - made->top);
        made->pixels.reset(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, std::max(width, 1),
                                                      std::max(height, 1)));
        if (cairo_surface_status(made->pixels.get()) != CAIRO_STATUS_SUCCESS) {
            drawWallpaper(cr, display, paper);
            return;
        }
        ContextPtr own(cairo_create(made->pixels.get()));
        cairo_matrix_t shifted = m;
        shifted.x0 = fx - made->left;
        shifted.y0 = fy - made->top;
        cairo_set_matrix(own.get(), &shifted);
        drawWallpaper(own.get(), display, paper);
        own.reset();
        cairo_surface_flush(made->pixels.get());
        entry = made.get();
        entries_.push_back(std::move(made));
    }
    entry->used = true;
    cairo_save(cr);
    cairo_identity_matrix(cr);
    cairo_set_source_surface(cr, entry->pixels.get(), wholeX + entry->left, wholeY + entry->top);
    cairo_paint(cr);
    cairo_restore(cr);
}

void WallpaperCache::endFrame() {
    std::erase_if(entries_, [](const auto& e) { return !e->used; });
    for (auto& e : entries_)
        e->used = false;
}

Rect statusItemFrame(const SimDisplay& display, std::size_t index) {
    return sim::menubar::statusItemFrame(display.bounds, display.menuBarHeight, index);
}

std::optional<Rect> desktopArea(const World& world) {
    if (world.displays().empty())
        return std::nullopt;
    double minX = INFINITY, minY = INFINITY, maxX = -INFINITY, maxY = -INFINITY;
    for (const auto& d : world.displays()) {
        minX = std::min(minX, d.bounds.minX());
        minY = std::min(minY, d.bounds.minY());
        maxX = std::max(maxX, d.bounds.maxX());
        maxY = std::max(maxY, d.bounds.maxY());
    }
    return Rect{minX, minY, maxX - minX, maxY - minY};
}

std::string drawDesktop(cairo_t* cr, const World& world, const ShotOptions& options, Point origin,
                        double scale) {
    if (!std::isfinite(scale) || scale <= 0)
        return "cannot draw at a scale of " + std::to_string(scale) + " pixels per point";
    try {
        cairo_save(cr);
        cairo_identity_matrix(cr);
        setSource(cr, colors::noDisplay);
        cairo_paint(cr);
        cairo_restore(cr);
        const Scene scene = makeScene(world, &options);
        // Mirroring displays first: one that shares its target's place is then covered by
        // the target, which shows the same picture.
        for (const auto& d : world.displays())
            if (world.mirrorTarget(d))
                drawDisplay(cr, scene, d, origin, scale);
        for (const auto* d : world.screenDisplays())
            drawDisplay(cr, scene, *d, origin, scale);
        if (options.wallpapers)
            options.wallpapers->endFrame();
        return drawingError(cr);
    } catch (const std::exception& e) {
        return std::string("cannot draw the desktop: ") + e.what();
    }
}

ShotResult renderDesktop(const World& world, const ShotOptions& options) {
    // A shot is a tool's output: whatever goes wrong is reported, never thrown.
    try {
        return renderDesktopUnguarded(world, options);
    } catch (const std::exception& e) {
        ShotResult result;
        result.error = std::string("cannot draw the desktop: ") + e.what();
        return result;
    }
}

std::optional<Bitmap> renderWindow(const World& world, std::uint32_t number, double scale,
                                   bool contents) {
    const SimWindow* window = world.findWindow(number);
    if (!window || !std::isfinite(scale) || scale <= 0)
        return std::nullopt;
    const Rect frame = window->frame;
    const int width = pixelsFor(frame.absWidth(), scale);
    const int height = pixelsFor(frame.absHeight(), scale);
    if (width == 0 || height == 0 || !std::isfinite(frame.minX()) || !std::isfinite(frame.minY()))
        return std::nullopt;
    SurfacePtr surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height));
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS)
        return std::nullopt;
    {
        ContextPtr cr(cairo_create(surface.get()));
        cairo_scale(cr.get(), scale, scale);
        cairo_translate(cr.get(), -frame.minX(), -frame.minY());
        const Scene scene = makeScene(world, nullptr);
        if (contents) {
            drawWindow(cr.get(), world, *window, window == scene.front);
        } else {
            // What the window server gives a process that may not record the screen: the
            // desktop picture where the window is, without the window.
            if (const SimDisplay* under = world.displayForFrameOrPrimary(frame))
                drawWallpaper(cr.get(), *under, wallpapers[scene.wallpaper.at(under->name)]);
        }
    }
    cairo_surface_flush(surface.get());

    Bitmap bitmap{width, height, {}};
    bitmap.pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    const unsigned char* data = cairo_image_surface_get_data(surface.get());
    const int stride = cairo_image_surface_get_stride(surface.get());
    for (int y = 0; y < height; ++y)
        std::copy_n(
            reinterpret_cast<const std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride),
            width, bitmap.pixels.begin() + static_cast<std::ptrdiff_t>(y) * width);
    return bitmap;
}

sim::WindowBitmapPainter windowBitmapPainter() {
    return [](const World& world, std::uint32_t number, double scale, bool contents) -> BitmapRef {
        auto drawn = renderWindow(world, number, scale, contents);
        if (!drawn)
            return nullptr;
        return std::make_shared<sim::SimBitmap>(drawn->width, drawn->height,
                                                std::move(drawn->pixels));
    };
}

std::string writePng(const Bitmap& bitmap, const std::filesystem::path& path) {
    if (bitmap.width <= 0 || bitmap.height <= 0 ||
        bitmap.pixels.size() !=
            static_cast<std::size_t>(bitmap.width) * static_cast<std::size_t>(bitmap.height))
        return "the bitmap is empty or damaged";
    const auto surface = copyToSurface(bitmap.pixels.data(), bitmap.width, bitmap.height);
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS)
        return std::string("cannot make the image: ") +
               cairo_status_to_string(cairo_surface_status(surface.get()));
    const cairo_status_t written = cairo_surface_write_to_png(surface.get(), path.c_str());
    if (written != CAIRO_STATUS_SUCCESS)
        return "cannot write " + path.string() + ": " + cairo_status_to_string(written);
    return {};
}

} // namespace gridmere::render
