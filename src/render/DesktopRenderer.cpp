#include "render/DesktopRenderer.hpp"

#include "render/Effects.hpp"
#include "render/ImageDrawing.hpp"
#include "render/MenuPainter.hpp"
#include "render/Paint.hpp"
#include "render/PanelRenderer.hpp"
#include "sim/SimImages.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <memory>
#include <numbers>
#include <sstream>
#include <string_view>

namespace gridmere::render {

using sim::SimDisplay;
using sim::SimWindow;
using sim::World;

namespace {

// Cairo refuses image surfaces larger than this on either side.
constexpr int maxImageSide = 32767;

constexpr double windowCornerRadius = 10;

// The menu bar's status area (the simulated desktop decides where its items are).
using sim::menubar::clockSlot;
using sim::menubar::controlCenterSlot;
using sim::menubar::rightMargin;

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
        scene.activeDisplay = world.displayForFrame(w.frame);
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

// The key window casts a larger, darker shadow than the others, as on the Mac.
void drawShadow(cairo_t* cr, const Rect& frame, bool key) {
    drawSoftShadow(cr, frame, key ? 30 : 16, {0, key ? 12.0 : 5.0}, key ? 0.45 : 0.3);
}

void drawGreenGlyph(cairo_t* cr, Point c, sim::GreenButtonKind kind) {
    setSource(cr, 0x0a5c16, 0.75);
    if (kind == sim::GreenButtonKind::fullscreen) {
        // Two corner triangles pointing outwards: "fill the screen".
        cairo_move_to(cr, c.x - 3.6, c.y - 3.6);
        cairo_line_to(cr, c.x + 1.0, c.y - 3.6);
        cairo_line_to(cr, c.x - 3.6, c.y + 1.0);
        cairo_close_path(cr);
        cairo_move_to(cr, c.x + 3.6, c.y + 3.6);
        cairo_line_to(cr, c.x - 1.0, c.y + 3.6);
        cairo_line_to(cr, c.x + 3.6, c.y - 1.0);
        cairo_close_path(cr);
        cairo_fill(cr);
    } else {
        // A plus: "make the window larger". Its arms stop a hair short of the middle,
        // which leaves the button's own colour at its very centre, as the other glyph does.
        const double in = 0.6;
        const double out = 4.2;
        const double half = 0.65;
        cairo_rectangle(cr, c.x - out, c.y - half, out - in, 2 * half);
        cairo_rectangle(cr, c.x + in, c.y - half, out - in, 2 * half);
        cairo_rectangle(cr, c.x - half, c.y - out, 2 * half, out - in);
        cairo_rectangle(cr, c.x - half, c.y + in, 2 * half, out - in);
        cairo_fill(cr);
    }
}

// Placeholder text lines in the upper part of the content, so the area reads as a
// document; the lower part, centre included, stays the plain application colour.
void drawContent(cairo_t* cr, const Rect& content, std::uint32_t color) {
    setSource(cr, color);
    cairo_rectangle(cr, content.minX(), content.minY(), content.absWidth(), content.absHeight());
    cairo_fill(cr);

    constexpr double margin = 16;
    constexpr double lineHeight = 6;
    constexpr double pitch = 16;
    constexpr std::array<double, 6> widths = {0.45, 0.9, 0.78, 0.86, 0.6, 0.72};
    const double usable = content.absWidth() - 2 * margin;
    if (usable <= 0)
        return;
    const double limit = content.minY() + content.absHeight() * 0.4;
    // Lighter lines on a dark or middling colour, darker ones on a pale colour.
    const Rgb rgb = Rgb::fromHex(color);
    const double luma = 0.299 * rgb.r + 0.587 * rgb.g + 0.114 * rgb.b;
    const double direction = luma > 0.75 ? -0.4 : 1;
    double y = content.minY() + 18;
    for (std::size_t i = 0; y + lineHeight <= limit; ++i, y += pitch) {
        const bool heading = i == 0;
        const double height = heading ? lineHeight + 3 : lineHeight;
        roundedRect(cr, {content.minX() + margin, y, usable * widths[i % widths.size()], height},
                    height / 2);
        setSource(cr, lighten(color, (heading ? 0.55 : 0.35) * direction), heading ? 0.95 : 0.8);
        cairo_fill(cr);
        if (heading)
            y += 6; // a gap below the heading
    }
}

void drawWindowBody(cairo_t* cr, const World& world, const SimWindow& window, bool key) {
    const Rect frame = window.frame;
    const Rect bar = sim::titlebar::barFrame(frame);
    const Rect content = sim::titlebar::contentFrame(frame);
    const auto* app = world.findApp(window.pid);

    cairo_save(cr);
    roundedRect(cr, frame, windowCornerRadius);
    cairo_clip(cr);

    if (content.absHeight() > 0)
        drawContent(cr, content, app ? app->color : 0x8e8e93);

    cairo_pattern_t* barFill = cairo_pattern_create_linear(0, bar.minY(), 0, bar.maxY());
    const Rgb top = Rgb::fromHex(key ? 0xeeecee : 0xf6f5f6);
    const Rgb bottom = Rgb::fromHex(key ? 0xdedcde : 0xf0eff0);
    cairo_pattern_add_color_stop_rgb(barFill, 0, top.r, top.g, top.b);
    cairo_pattern_add_color_stop_rgb(barFill, 1, bottom.r, bottom.g, bottom.b);
    cairo_set_source(cr, barFill);
    cairo_rectangle(cr, bar.minX(), bar.minY(), bar.absWidth(), bar.absHeight());
    cairo_fill(cr);
    cairo_pattern_destroy(barFill);
    setSource(cr, 0x000000, 0.14);
    cairo_rectangle(cr, bar.minX(), bar.maxY() - 0.5, bar.absWidth(), 0.5);
    cairo_fill(cr);

    using sim::titlebar::Button;
    const std::array<std::pair<Button, std::uint32_t>, 3> buttons = {
        {{Button::close, colors::closeButton},
         {Button::minimize, colors::minimizeButton},
         {Button::zoom, colors::zoomButton}}};
    for (const auto& [button, color] : buttons) {
        if (button == Button::zoom && window.button == sim::GreenButtonKind::none)
            continue;
        const bool enabled = button != Button::zoom || sim::World::greenButtonEnabled(window);
        const std::uint32_t fill = enabled ? color : colors::disabledButton;
        const Rect f = sim::titlebar::buttonFrame(frame, button);
        const double radius = f.absWidth() / 2 - 0.5;
        cairo_arc(cr, f.midX(), f.midY(), radius, 0, 2 * std::numbers::pi);
        setSource(cr, fill);
        cairo_fill_preserve(cr);
        setSource(cr, lighten(fill, -0.18));
        cairo_set_line_width(cr, 0.5);
        cairo_stroke(cr);
        if (button == Button::zoom && enabled)
            drawGreenGlyph(cr, f.center(), window.button);
    }

    // The title is centred on the whole bar, as the system centres it, so it keeps clear
    // of the buttons on both sides.
    const double reserved = sim::titlebar::closeLeft + 3 * sim::titlebar::buttonSpacing + 6;
    const Rect titleBox{bar.minX() + reserved, bar.minY(), bar.absWidth() - 2 * reserved,
                        bar.absHeight()};
    if (titleBox.absWidth() > 8)
        drawText(cr, window.title, titleBox,
                 {13, false, key ? 0x3b3b3du : 0x9a9a9eu, 1, Align::center});
    cairo_restore(cr);

    roundedRect(cr, frame.insetBy(0.25, 0.25), windowCornerRadius);
    setSource(cr, 0x000000, 0.25);
    cairo_set_line_width(cr, 0.5);
    cairo_stroke(cr);
}

struct DockIcon {
    std::string letter;
    std::uint32_t color;
    bool running;
};

void drawDock(cairo_t* cr, const Scene& scene, const SimDisplay& display) {
    if (display.dock == sim::DockEdge::none || display.dockSize <= 0)
        return;
    const Rect b = display.bounds;
    const bool vertical = display.dock != sim::DockEdge::bottom;

    // Finder first, then the running applications (Gridmere, an agent, has no Dock icon),
    // then the Trash past a separator.
    std::vector<DockIcon> icons{{"F", 0x2f7df6, true}};
    for (const auto& app : scene.world.apps())
        if (app.pid != scene.world.ownPid())
            icons.push_back({sim::SimAppIcon::initialOf(app.name), app.color, true});
    icons.push_back({"", 0xc9c9ce, false});

    const double inset = 4;
    const double thickness = std::max(8.0, display.dockSize - 2 * inset);
    const double pad = 6;
    const double gap = 6;
    const double separator = 12;
    const double along = vertical ? b.absHeight() : b.absWidth();
    const double n = static_cast<double>(icons.size());
    double icon = thickness - 2 * pad;
    // A crowded Dock shrinks its icons to fit the display, as the real one does.
    icon = std::min(icon, (along - 40 - 2 * pad - separator - (n - 1) * gap) / n);
    if (icon < 4)
        return;
    const double length = n * icon + (n - 1) * gap + separator + 2 * pad;

    Rect platter;
    switch (display.dock) {
    case sim::DockEdge::bottom:
        platter = {b.midX() - length / 2, b.maxY() - inset - thickness, length, thickness};
        break;
    case sim::DockEdge::left:
        platter = {b.minX() + inset, b.midY() - length / 2, thickness, length};
        break;
    default:
        platter = {b.maxX() - inset - thickness, b.midY() - length / 2, thickness, length};
        break;
    }
    roundedRect(cr, platter, 16);
    setSource(cr, 0xffffff, 0.3);
    cairo_fill_preserve(cr);
    setSource(cr, 0xffffff, 0.45);
    cairo_set_line_width(cr, 0.5);
    cairo_stroke(cr);

    double offset = pad;
    for (std::size_t i = 0; i < icons.size(); ++i) {
        if (i + 1 == icons.size()) {
            // The separator before the Trash.
            const double mid = offset + separator / 2 - gap / 2;
            const Rect line = vertical ? Rect{platter.minX() + pad, platter.minY() + mid - 0.25,
                                              platter.absWidth() - 2 * pad, 0.5}
                                       : Rect{platter.minX() + mid - 0.25, platter.minY() + pad,
                                              0.5, platter.absHeight() - 2 * pad};
            setSource(cr, 0x000000, 0.2);
            cairo_rectangle(cr, line.x, line.y, line.width, line.height);
            cairo_fill(cr);
            offset += separator;
        }
        const double across = (thickness - icon) / 2;
        const Rect r = vertical
                           ? Rect{platter.minX() + across, platter.minY() + offset, icon, icon}
                           : Rect{platter.minX() + offset, platter.minY() + across, icon, icon};
        const auto& ic = icons[i];
        drawAppIcon(cr, r, ic.letter, ic.color);
        if (ic.letter.empty()) {
            // The Trash: a bin with ribs.
            const Rect bin = r.insetBy(icon * 0.28, icon * 0.2);
            setSource(cr, 0x6e6e73, 0.9);
            cairo_set_line_width(cr, std::max(0.5, icon * 0.04));
            cairo_rectangle(cr, bin.x, bin.y, bin.width, bin.height);
            for (int k = 1; k <= 2; ++k) {
                const double x = bin.minX() + bin.absWidth() * k / 3;
                cairo_move_to(cr, x, bin.minY() + bin.absHeight() * 0.15);
                cairo_line_to(cr, x, bin.maxY() - bin.absHeight() * 0.15);
            }
            cairo_stroke(cr);
        }
        if (ic.running) {
            Point dot{r.midX(), platter.maxY() - 2.5};
            // The running dot sits on the screen-edge side of the icon.
            if (display.dock == sim::DockEdge::left)
                dot = {platter.minX() + 2.5, r.midY()};
            else if (display.dock == sim::DockEdge::right)
                dot = {platter.maxX() - 2.5, r.midY()};
            cairo_arc(cr, dot.x, dot.y, 1.5, 0, 2 * std::numbers::pi);
            setSource(cr, 0x1d1d1f, 0.7);
            cairo_fill(cr);
        }
        offset += icon + gap;
    }
}

// "rectangle.split.3x1": three tall rectangles side by side.
void drawStatusGlyph(cairo_t* cr, const Rect& item, double alpha) {
    const double h = std::min(12.0, item.absHeight() * 0.55);
    const double w = 4.6;
    const double gap = 1.6;
    const double total = 3 * w + 2 * gap;
    const double x0 = item.midX() - total / 2;
    setSource(cr, colors::menuBarText, alpha);
    cairo_set_line_width(cr, 1.1);
    for (int i = 0; i < 3; ++i) {
        roundedRect(cr, {x0 + i * (w + gap) + 0.55, item.midY() - h / 2 + 0.55, w - 1.1, h - 1.1},
                    1.2);
        cairo_stroke(cr);
    }
}

// Control Center: two switches, one above the other.
void drawControlCenterGlyph(cairo_t* cr, const Rect& slot, double alpha) {
    const double w = 14;
    const double h = 5.2;
    setSource(cr, colors::menuBarText, alpha);
    cairo_set_line_width(cr, 1);
    for (int i = 0; i < 2; ++i) {
        const Rect pill{slot.midX() - w / 2, slot.midY() - h - 0.6 + i * (h + 1.2), w, h};
        roundedRect(cr, pill.insetBy(0.5, 0.5), h / 2);
        cairo_stroke(cr);
        const double knobX = i == 0 ? pill.minX() + h / 2 : pill.maxX() - h / 2;
        cairo_arc(cr, knobX, pill.midY(), h / 2 - 1.3, 0, 2 * std::numbers::pi);
        cairo_fill(cr);
    }
}

void drawMenuBar(cairo_t* cr, const Scene& scene, const SimDisplay& display) {
    const Rect b = display.bounds;
    const double h = std::min(display.menuBarHeight, b.absHeight());
    if (h <= 0)
        return;
    // The system dims the menu bar of the displays the user is not working on.
    const bool active = &display == scene.activeDisplay;
    const double textAlpha = active ? 1 : 0.55;
    const Rect bar{b.minX(), b.minY(), b.absWidth(), h};
    setSource(cr, 0xf5f5f7, active ? 0.74 : 0.55);
    cairo_rectangle(cr, bar.x, bar.y, bar.width, bar.height);
    cairo_fill(cr);
    setSource(cr, 0x000000, 0.08);
    cairo_rectangle(cr, bar.minX(), bar.maxY() - 0.5, bar.absWidth(), 0.5);
    cairo_fill(cr);

    // The status area begins left of the items (the slot after the last one ends there).
    const double statusLeft = statusItemFrame(display, scene.world.statusItems().size()).maxX();
    const double textSize = std::min(13.0, h * 0.56);
    double x = bar.minX() + 16;
    const double limit = statusLeft - 8;
    const TextStyle bold{textSize, true, colors::menuBarText, textAlpha, Align::left};
    const TextStyle plain{textSize, false, colors::menuBarText, textAlpha, Align::left};
    auto title = [&](std::string_view text, const TextStyle& style) {
        const double width = textWidth(cr, text, style);
        if (x + width > limit)
            return false;
        drawText(cr, text, {x, bar.minY(), width + 1, h}, style);
        x += width + 20;
        return true;
    };
    if (title(scene.frontAppName, bold))
        for (std::string_view menu : {"File", "Edit", "View", "Window", "Help"})
            if (!title(menu, plain))
                break;

    if (statusLeft < bar.minX())
        return; // too narrow for the status area
    const auto& items = scene.world.statusItems();
    const auto& menu = scene.world.openMenu();
    for (std::size_t i = 0; i < items.size(); ++i) {
        const Rect frame = statusItemFrame(display, items.size() - 1 - i);
        // The item whose menu is open shows pressed, on the display the menu hangs from.
        if (menu && menu->item == items[i].id && menu->display == display.name) {
            roundedRect(cr, frame.insetBy(2, 2.5), 5);
            setSource(cr, 0x000000, 0.1);
            cairo_fill(cr);
        }
        drawStatusGlyph(cr, frame, textAlpha);
    }
    const double statusRight = bar.maxX() - rightMargin - clockSlot - controlCenterSlot;
    drawControlCenterGlyph(cr, {statusRight, bar.minY(), controlCenterSlot, h}, textAlpha);
    const std::string& clock = scene.options ? scene.options->clock : std::string();
    drawText(cr, clock, {statusRight + controlCenterSlot, bar.minY(), clockSlot, h},
             {textSize, false, colors::menuBarText, textAlpha, Align::right});
}

// Draws what `source` shows, in accessibility points, already clipped to its bounds.
// Windows appear only on the display that holds most of them, as with separate Spaces
// per display: the part that reaches onto a neighbour is not shown there.
void drawDisplayContent(cairo_t* cr, const Scene& scene, const SimDisplay& source,
                        const PixelMapping& mapping) {
    const World& world = scene.world;
    drawWallpaper(cr, source, wallpapers[scene.wallpaper.at(source.name)]);

    const DrawContext context{cr, world, source, mapping};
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
            if (w.pid == world.ownPid() && scene.options) {
                if (scene.options->panels)
                    if (const auto look = scene.options->panels->look(w.number)) {
                        drawPanel(cr, *look);
                        continue;
                    }
                if (scene.options->ownWindowPainter) {
                    cairo_save(cr);
                    scene.options->ownWindowPainter(context, w);
                    cairo_restore(cr);
                    continue;
                }
            }
            const bool key = &w == scene.front;
            drawShadow(cr, w.frame, key);
            drawWindowBody(cr, world, w, key);
        }
    };
    drawWindows(false);

    // The Dock and the menu bar float above ordinary windows.
    drawDock(cr, scene, source);
    drawMenuBar(cr, scene, source);
    drawWindows(true);

    if (scene.options)
        for (const auto& overlay : scene.options->overlays) {
            cairo_save(cr);
            overlay(context);
            cairo_restore(cr);
        }

    // An open menu is above everything, Gridmere's panels included.
    if (const auto& menu = world.openMenu(); menu && menu->display == source.name)
        drawOpenMenu(cr, *menu);
}

// Draws one display into the picture whose top-left corner is `shotOrigin` (points), at
// `scale` pixels per point. A
// mirroring display shows its target's picture, scaled to fit and letterboxed.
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

    const PixelMapping mapping{
        {src.minX() - (offset.x - shotOrigin.x) / k, src.minY() - (offset.y - shotOrigin.y) / k},
        scale * k};
    drawDisplayContent(cr, scene, source, mapping);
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
            drawWindowBody(cr.get(), world, *window, window == scene.front);
        } else {
            // What the window server gives a process that may not record the screen: the
            // desktop picture where the window is, without the window.
            const SimDisplay* under = world.displayForFrame(frame);
            if (!under)
                under = world.primaryDisplay();
            if (under)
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
