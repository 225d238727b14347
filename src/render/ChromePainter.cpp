#include "render/ChromePainter.hpp"

#include "render/Colors.hpp"
#include "render/Effects.hpp"
#include "render/ImageDrawing.hpp"
#include "render/Paint.hpp"
#include "sim/SimImages.hpp"
#include "sim/SystemSettings.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace gridmere::render {

using sim::SimDisplay;
using sim::SimWindow;
using sim::World;

namespace {

constexpr double windowCornerRadius = 10;

// The menu bar's status area (the simulated desktop decides where its items are).
using sim::menubar::clockSlot;
using sim::menubar::controlCenterSlot;
using sim::menubar::rightMargin;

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

// The close button's cross and the minimize button's bar, in the darker shade of each
// button's colour the system uses.
void drawButtonGlyph(cairo_t* cr, Point c, sim::titlebar::Button button) {
    cairo_save(cr);
    cairo_set_line_width(cr, 1.1);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    if (button == sim::titlebar::Button::close) {
        setSource(cr, 0x4d0000, 0.75);
        const double arm = 3.2;
        cairo_move_to(cr, c.x - arm, c.y - arm);
        cairo_line_to(cr, c.x + arm, c.y + arm);
        cairo_move_to(cr, c.x + arm, c.y - arm);
        cairo_line_to(cr, c.x - arm, c.y + arm);
    } else {
        setSource(cr, 0x985712, 0.85);
        cairo_move_to(cr, c.x - 4, c.y);
        cairo_line_to(cr, c.x + 4, c.y);
    }
    cairo_stroke(cr);
    cairo_restore(cr);
}

// Whether the pointer is over the window's traffic lights (the strip from the close
// button to the green one) with nothing in front of the window there.
bool pointerOverButtons(const World& world, const SimWindow& window) {
    using sim::titlebar::Button;
    const Rect first = sim::titlebar::buttonFrame(window.frame, Button::close);
    const Rect last = sim::titlebar::buttonFrame(window.frame, Button::zoom);
    const Rect group{first.minX(), first.minY(), last.maxX() - first.minX(), first.absHeight()};
    const Point p = world.pointer();
    if (!group.contains(p))
        return false;
    const auto hit = world.hitTest(p);
    return hit && hit->window == window.number;
}

// The system's arrow pointer with its tip at `tip`: black, outlined in white, over a
// faint shadow, about 12 by 19 points.
void arrowPath(cairo_t* cr, Point tip) {
    static constexpr std::array<Point, 7> outline = {
        {{0, 0}, {0, 16.6}, {4.0, 12.8}, {6.7, 18.9}, {9.4, 17.7}, {6.8, 11.8}, {12.2, 11.8}}};
    for (const auto& q : outline)
        cairo_line_to(cr, tip.x + q.x, tip.y + q.y);
    cairo_close_path(cr);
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

// The settings' Accessibility pane: a heading, what it is for, and the list of
// applications that asked, each with the switch that allows it.
void drawAccessibilitySettings(cairo_t* cr, const World& world, const SimWindow& window,
                               const Rect& content) {
    namespace settings = sim::systemsettings;
    setSource(cr, 0xf2f2f4);
    cairo_rectangle(cr, content.minX(), content.minY(), content.absWidth(), content.absHeight());
    cairo_fill(cr);
    const double left = content.minX() + 20;
    const double width = std::max(0.0, content.absWidth() - 40);
    drawText(cr, "Accessibility", {left, content.minY() + 12, width, 24}, {17, true, 0x1d1d1f});
    drawText(cr, "Allow the applications below to control your computer.",
             {left, content.minY() + 40, width, 20}, {12, false, 0x6e6e73});

    const Rect row = settings::listRow(window.frame);
    roundedRect(cr, row, 8);
    setSource(cr, 0xffffff);
    cairo_fill_preserve(cr);
    setSource(cr, 0x000000, 0.1);
    cairo_set_line_width(cr, 0.5);
    cairo_stroke(cr);
    drawAppIcon(cr, {row.minX() + 10, row.midY() - 12, 24, 24}, "G", colors::accent);
    drawText(cr, world.ownApp().name,
             {row.minX() + 44, row.minY(), row.absWidth() - 110, row.absHeight()},
             {13, false, 0x1d1d1f});

    const bool on = world.grantedInSettings(sim::Permission::accessibility);
    const Rect toggle = settings::switchFrame(window.frame);
    roundedRect(cr, toggle, toggle.absHeight() / 2);
    setSource(cr, on ? colors::accent : 0xe3e3e6);
    cairo_fill_preserve(cr);
    setSource(cr, 0x000000, 0.12);
    cairo_set_line_width(cr, 0.5);
    cairo_stroke(cr);
    const double knob = toggle.absHeight() - 4;
    const double knobX = on ? toggle.maxX() - 2 - knob : toggle.minX() + 2;
    cairo_arc(cr, knobX + knob / 2, toggle.midY(), knob / 2, 0, 2 * std::numbers::pi);
    setSource(cr, 0xffffff);
    cairo_fill_preserve(cr);
    setSource(cr, 0x000000, 0.15);
    cairo_stroke(cr);
}

struct DockIcon {
    std::string letter;
    std::uint32_t color;
    bool running;
};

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

} // namespace

void drawWindowShadow(cairo_t* cr, const Rect& frame, bool key) {
    drawSoftShadow(cr, frame, key ? 30 : 16, {0, key ? 12.0 : 5.0}, key ? 0.45 : 0.3);
}

void drawWindow(cairo_t* cr, const World& world, const SimWindow& window, bool key) {
    const Rect frame = window.frame;
    const Rect bar = sim::titlebar::barFrame(frame);
    const Rect content = sim::titlebar::contentFrame(frame);
    const auto* app = world.findApp(window.pid);

    cairo_save(cr);
    roundedRect(cr, frame, windowCornerRadius);
    cairo_clip(cr);

    if (content.absHeight() > 0) {
        if (window.settingsPane == sim::SettingsPane::accessibility)
            drawAccessibilitySettings(cr, world, window, content);
        else
            drawContent(cr, content, app ? app->color : 0x8e8e93);
    }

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

    // The traffic lights are coloured on the key window and grey on the others; the
    // pointer over the group colours them on any window and shows their glyphs, which a
    // Mac shows only then.
    const bool hovered = pointerOverButtons(world, window);
    using sim::titlebar::Button;
    const std::array<std::pair<Button, std::uint32_t>, 3> buttons = {
        {{Button::close, colors::closeButton},
         {Button::minimize, colors::minimizeButton},
         {Button::zoom, colors::zoomButton}}};
    for (const auto& [button, color] : buttons) {
        if (button == Button::zoom && window.button == sim::GreenButtonKind::none)
            continue;
        const bool enabled = button != Button::zoom || sim::World::greenButtonEnabled(window);
        const bool lit = enabled && (key || hovered);
        const std::uint32_t fill = lit ? color : colors::disabledButton;
        const Rect f = sim::titlebar::buttonFrame(frame, button);
        const double radius = f.absWidth() / 2 - 0.5;
        cairo_arc(cr, f.midX(), f.midY(), radius, 0, 2 * std::numbers::pi);
        setSource(cr, fill);
        cairo_fill_preserve(cr);
        setSource(cr, lighten(fill, -0.18));
        cairo_set_line_width(cr, 0.5);
        cairo_stroke(cr);
        if (!lit || !hovered)
            continue;
        if (button == Button::zoom)
            drawGreenGlyph(cr, f.center(), window.button);
        else
            drawButtonGlyph(cr, f.center(), button);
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

void drawDock(cairo_t* cr, const World& world, const SimDisplay& display) {
    if (display.dock == sim::DockEdge::none || display.dockSize <= 0)
        return;
    const Rect b = display.bounds;
    const bool vertical = display.dock != sim::DockEdge::bottom;

    // Finder first, then the running applications (Gridmere, an agent, has no Dock icon),
    // then the Trash past a separator.
    std::vector<DockIcon> icons{{"F", 0x2f7df6, true}};
    for (const auto& app : world.apps())
        if (app.pid != world.ownPid())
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

void drawMenuBar(cairo_t* cr, const World& world, const SimDisplay& display,
                 const MenuBarLook& look) {
    const Rect b = display.bounds;
    const double h = std::min(display.menuBarHeight, b.absHeight());
    if (h <= 0)
        return;
    // The system dims the menu bar of the displays the user is not working on.
    const double textAlpha = look.active ? 1 : 0.55;
    const Rect bar{b.minX(), b.minY(), b.absWidth(), h};
    setSource(cr, 0xf5f5f7, look.active ? 0.74 : 0.55);
    cairo_rectangle(cr, bar.x, bar.y, bar.width, bar.height);
    cairo_fill(cr);
    setSource(cr, 0x000000, 0.08);
    cairo_rectangle(cr, bar.minX(), bar.maxY() - 0.5, bar.absWidth(), 0.5);
    cairo_fill(cr);

    // The status area begins left of the items (the slot after the last one ends there).
    const double statusLeft = sim::menubar::statusItemFrame(display.bounds, display.menuBarHeight,
                                                            world.statusItems().size())
                                  .maxX();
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
    if (title(look.appName, bold))
        for (std::string_view menu : {"File", "Edit", "View", "Window", "Help"})
            if (!title(menu, plain))
                break;

    if (statusLeft < bar.minX())
        return; // too narrow for the status area
    const auto& items = world.statusItems();
    const auto& menu = world.openMenu();
    for (std::size_t i = 0; i < items.size(); ++i) {
        const Rect frame = sim::menubar::statusItemFrame(display.bounds, display.menuBarHeight,
                                                         items.size() - 1 - i);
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
    drawText(cr, look.clock, {statusRight + controlCenterSlot, bar.minY(), clockSlot, h},
             {textSize, false, colors::menuBarText, textAlpha, Align::right});
}

void drawPointer(cairo_t* cr, Point tip) {
    cairo_save(cr);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    arrowPath(cr, {tip.x + 0.4, tip.y + 1.2});
    setSource(cr, 0x000000, 0.22);
    cairo_set_line_width(cr, 3.4);
    cairo_stroke(cr);
    arrowPath(cr, tip);
    setSource(cr, 0xffffff);
    cairo_set_line_width(cr, 2.2);
    cairo_stroke_preserve(cr);
    setSource(cr, 0x000000);
    cairo_fill(cr);
    cairo_restore(cr);
}

} // namespace gridmere::render
