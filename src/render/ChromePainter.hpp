#pragma once

#include "sim/World.hpp"

#include <cairo.h>
#include <string_view>

namespace gridmere::render {

// The system's own look of the simulated desktop: windows with their title bars, the Dock
// and the menu bar. The context's user space is accessibility points; the compositor
// (DesktopRenderer) decides what is drawn where, and in which order.

// The shadow a window casts, drawn before the window. The key window casts a larger,
// darker shadow than the others, as on the Mac.
void drawWindowShadow(cairo_t* cr, const Rect& frame, bool key);

// The window as it looks, without its shadow: title bar with its buttons (coloured on the
// key window, grey on the others, and with their glyphs while the pointer is over them)
// and centred title (dimmed unless it is the key window), and content that reads as a document in
// the application's colour; transparent outside its rounded corners.
void drawWindow(cairo_t* cr, const sim::World& world, const sim::SimWindow& window, bool key);

// The display's Dock, if it has one: Finder, the running applications and the Trash.
void drawDock(cairo_t* cr, const sim::World& world, const sim::SimDisplay& display);

// What a menu bar shows besides the world's status items and open menu.
struct MenuBarLook {
    std::string_view appName; // the frontmost application, whose menus are shown
    bool active = true;       // the display the user works on; the others are dimmed
    std::string_view clock;
};

// The display's menu bar: the application's menus, the status items (the one whose menu
// is open pressed), Control Center and the clock.
void drawMenuBar(cairo_t* cr, const sim::World& world, const sim::SimDisplay& display,
                 const MenuBarLook& look);

// The system's arrow pointer, its tip at `tip`.
void drawPointer(cairo_t* cr, Point tip);

} // namespace gridmere::render
