#include "render/DesktopRenderer.hpp"

#include "sim/SimPanels.hpp"
#include "support/TestFolder.hpp"

#include <cairo.h>
#include <cmath>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>

namespace gridmere::render {
namespace {

using sim::GreenButtonKind;
using sim::SimWindow;
using sim::World;
namespace fs = std::filesystem;
namespace tb = sim::titlebar;

constexpr std::uint32_t notesColor = 0x3366cc;
constexpr std::uint32_t mailColor = 0xcc6633;
constexpr std::uint32_t sketchColor = 0x8844aa;
constexpr std::uint32_t ghostColor = 0x22aa55;
constexpr std::uint32_t magenta = 0xff00ff;

// A PNG read back from disk; pixels as 0xRRGGBB.
struct Image {
    std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)> surface{
        nullptr, &cairo_surface_destroy};
    int width() const { return cairo_image_surface_get_width(surface.get()); }
    int height() const { return cairo_image_surface_get_height(surface.get()); }
    std::uint32_t pixel(int x, int y) const {
        const auto* row =
            cairo_image_surface_get_data(surface.get()) +
            static_cast<std::ptrdiff_t>(y) * cairo_image_surface_get_stride(surface.get());
        return reinterpret_cast<const std::uint32_t*>(row)[x] & 0xffffff;
    }
    // The pixel that shows the point (accessibility coordinates) when the image's top-left
    // corner is the point `origin`.
    std::uint32_t at(Point p, Point origin) const {
        return pixel(static_cast<int>((p.x - origin.x) * pixelsPerPoint),
                     static_cast<int>((p.y - origin.y) * pixelsPerPoint));
    }
};

std::string hex(std::uint32_t rgb) {
    char text[8];
    std::snprintf(text, sizeof text, "%06x", rgb);
    return text;
}

// Two displays, the second left of the primary one (negative x) and lower; two
// overlapping windows on the primary one, a window on the second, and a minimized one.
//
//   Side  (-480,40) 480x300         Main (0,0) 640x400, Dock at the bottom
//   +---------------+               +-------------------------------+
//   | Sketch        |               | Draft (back)   +--- Inbox ---+ |
//   +---------------+               |         +------|-- (front)   | |
class RendererTest : public ::testing::Test {
protected:
    RendererTest() {
        auto main = World::makeDisplay("Main", {0, 0, 640, 400});
        main.dock = sim::DockEdge::bottom;
        main.dockSize = 48;
        world.attachDisplay(main);
        world.attachDisplay(World::makeDisplay("Side", {-480, 40, 480, 300}));

        notes = world.launchApp(app("Notes", notesColor));
        mail = world.launchApp(app("Mail", mailColor));
        const auto sketch = world.launchApp(app("Sketch", sketchColor));
        const auto ghost = world.launchApp(app("Ghost", ghostColor));

        auto draft = World::makeWindow(notes, "Draft", {20, 50, 260, 200});
        draft.button = GreenButtonKind::zoom;
        world.openWindow(draft);
        world.openWindow(World::makeWindow(mail, "Inbox", {220, 130, 300, 200}));
        auto doc = World::makeWindow(sketch, "Sketch", {-440, 100, 300, 180});
        doc.button = GreenButtonKind::none;
        world.openWindow(doc);
        auto gone = World::makeWindow(ghost, "Gone", {520, 40, 100, 60});
        gone.minimized = true;
        world.openWindow(gone);
        // Inbox is the frontmost window, as the user left it.
        world.raiseWindow(world.frontmostWindowTitled("Inbox")->number);
    }

    ~RendererTest() override { fs::remove_all(dir); }

    static sim::SimApp app(const char* name, std::uint32_t color) {
        auto a = World::makeApp(name);
        a.color = color;
        return a;
    }

    const SimWindow& window(const char* title) { return *world.frontmostWindowTitled(title); }

    Image shot(const World& from, ShotOptions options, const char* name) {
        options.path = dir / name;
        const auto result = renderDesktop(from, options);
        EXPECT_TRUE(result.ok()) << result.error;
        Image image;
        image.surface.reset(cairo_image_surface_create_from_png(options.path.c_str()));
        EXPECT_EQ(cairo_surface_status(image.surface.get()), CAIRO_STATUS_SUCCESS);
        EXPECT_EQ(image.width(), result.width);
        EXPECT_EQ(image.height(), result.height);
        return image;
    }
    Image shot(ShotOptions options = {}, const char* name = "desktop.png") {
        return shot(world, std::move(options), name);
    }
    static ShotOptions ofDisplay(const char* name) {
        ShotOptions options;
        options.display = name;
        return options;
    }

    // The same desktop with every window closed.
    World emptied() const {
        World copy = world;
        while (!copy.windows().empty())
            copy.closeWindow(copy.windows().front().number);
        return copy;
    }

    World world;
    std::int32_t notes = 0;
    std::int32_t mail = 0;
    ::gridmere::testsupport::TestFolder folder{"gridmere-render"};
    fs::path dir = folder.path();
    const Point desktopOrigin{-480, 0};
};

TEST_F(RendererTest, WholeDesktopShowsEachWindowWhereItIs) {
    const Image image = shot();
    // The bounding box of both displays: x from -480 to 640, y from 0 to 400.
    EXPECT_EQ(image.width(), 1120 * 2);
    EXPECT_EQ(image.height(), 400 * 2);

    struct Case {
        const char* what;
        Point at;
        std::uint32_t color;
    };
    const auto greenOf = [&](const char* title) {
        return tb::buttonFrame(window(title).frame, tb::Button::zoom).center();
    };
    const Case cases[] = {
        {"content centre of the back window", tb::contentFrame(window("Draft").frame).center(),
         notesColor},
        {"content centre of the front window", tb::contentFrame(window("Inbox").frame).center(),
         mailColor},
        {"content centre on the display at negative x",
         tb::contentFrame(window("Sketch").frame).center(), sketchColor},
        {"the front window covers the back one where they overlap", {250, 240}, mailColor},
        {"full-screen green button", greenOf("Inbox"), colors::zoomButton},
        {"green button of a window that is not key", greenOf("Draft"), colors::disabledButton},
        {"close button", tb::buttonFrame(window("Inbox").frame, tb::Button::close).center(),
         colors::closeButton},
        {"no display above the lower display", {-300, 20}, colors::noDisplay},
        {"no display below the lower display", {-300, 370}, colors::noDisplay},
    };
    for (const auto& c : cases)
        EXPECT_EQ(hex(image.at(c.at, desktopOrigin)), hex(c.color)) << c.what;

    // A window without a green button shows its bare title bar there.
    const Rect sketch = window("Sketch").frame;
    const Point zoom = tb::buttonFrame(sketch, tb::Button::zoom).center();
    EXPECT_EQ(hex(image.at(zoom, desktopOrigin)),
              hex(image.at({sketch.minX() + 70, zoom.y}, desktopOrigin)));
}

// Where no window is drawn, the picture is the same as the desktop without windows:
// wallpaper, not a window's colour.
TEST_F(RendererTest, WallpaperWhereNoWindowIsAndMinimizedWindowsAreNotDrawn) {
    const Image image = shot();
    const Image bare = shot(emptied(), {}, "bare.png");
    struct Case {
        const char* what;
        Point at;
    };
    const Case cases[] = {
        {"where the minimized window would be", window("Gone").frame.center()},
        {"an empty spot of the primary display", {600, 200}},
        {"an empty spot of the display at negative x", {-60, 320}},
    };
    for (const auto& c : cases) {
        const std::uint32_t seen = image.at(c.at, desktopOrigin);
        EXPECT_EQ(hex(seen), hex(bare.at(c.at, desktopOrigin))) << c.what;
        for (auto color : {notesColor, mailColor, sketchColor, ghostColor, colors::noDisplay})
            EXPECT_NE(hex(seen), hex(color)) << c.what;
    }

    // Wallpapers differ between displays.
    EXPECT_NE(hex(bare.at({-240, 200}, desktopOrigin)), hex(bare.at({320, 200}, desktopOrigin)));

    // The Dock is drawn on the display that has one.
    World noDock = emptied();
    noDock.setDock("Main", sim::DockEdge::none, 0);
    const Image withoutDock = shot(noDock, {}, "nodock.png");
    const Point dockMiddle{320, 400 - 24};
    EXPECT_NE(hex(bare.at(dockMiddle, desktopOrigin)),
              hex(withoutDock.at(dockMiddle, desktopOrigin)));
}

int luma(std::uint32_t p) {
    return static_cast<int>(((p >> 16) & 0xff) + ((p >> 8) & 0xff) + (p & 0xff)) / 3;
}

// The glyph shows as dark strokes in the status item's slot, against the bar seen at the
// slot's edge, on the active menu bar and the dimmed one alike, while the item exists.
TEST_F(RendererTest, StatusItemGlyphOnEveryMenuBarWhileTheItemExists) {
    const auto darkInSlot = [&](const Image& image, const char* name) {
        const Rect item = statusItemFrame(*world.displayNamed(name));
        EXPECT_LT(item.maxX(), world.displayNamed(name)->bounds.maxX()) << name;
        const int bar = luma(image.at({item.minX() + 1, item.midY()}, desktopOrigin));
        int dark = 0;
        for (double y = item.minY(); y < item.maxY(); y += 0.5)
            for (double x = item.minX(); x < item.maxX(); x += 0.5)
                dark += luma(image.at({x, y}, desktopOrigin)) < bar - 60;
        return dark;
    };
    const Image without = shot({}, "without.png");
    world.statusItems().push_back({1, "Gridmere", "rectangle.split.3x1"});
    const Image with = shot({}, "with.png");
    for (const auto* name : {"Main", "Side"}) {
        EXPECT_EQ(darkInSlot(without, name), 0) << name;
        EXPECT_GT(darkInSlot(with, name), 20) << name;
    }
}

// An open menu hangs on its own display above every window: light material where there
// is no text, the highlighted row in the accent colour, dark text on the rest.
TEST_F(RendererTest, OpenMenuDrawsAboveWindows) {
    world.statusItems().push_back({1, "Gridmere", "rectangle.split.3x1"});
    sim::SimOpenMenu menu;
    menu.item = 1;
    menu.display = "Main";
    menu.frame = {200, 26, 300, 76}; // partly over the Draft window
    const auto row = [](MenuItemKind kind, const char* title, double y, bool checked = false) {
        sim::SimMenuRow r;
        r.kind = kind;
        r.title = title;
        r.checked = checked;
        r.frame = {200, y, 300, kind == MenuItemKind::separator ? 11.0 : 22.0};
        return r;
    };
    menu.rows = {row(MenuItemKind::checkmark, "Hover Snap Layouts", 31, true),
                 row(MenuItemKind::separator, "", 53),
                 row(MenuItemKind::command, "Quit Gridmere", 64)};
    menu.rows.back().keyEquivalent = "q";
    menu.rows.back().keyModifiers = keymodifiers::command;
    menu.highlighted = 2;
    world.openMenu() = menu;
    const Image image = shot();

    // Inside the menu, right of every text: the material, light whatever is behind it.
    for (const Point p : {Point{480, 40}, Point{330, 55}, Point{210, 92}})
        EXPECT_GT(luma(image.at(p, desktopOrigin)), 200) << p.x << "," << p.y;
    // The highlighted row, inset from the menu's edges.
    const auto accent = image.at({340, 75}, desktopOrigin);
    EXPECT_GT(static_cast<int>(accent & 0xff), 150) << hex(accent);
    EXPECT_LT(static_cast<int>((accent >> 16) & 0xff), 60) << hex(accent);
    EXPECT_NE(hex(image.at({202, 75}, desktopOrigin)), hex(accent)) << "inset by the highlight";
    // Text and the check mark: dark pixels in the first row's text and check columns.
    const auto darkIn = [&](Rect r) {
        int dark = 0;
        for (double y = r.minY(); y < r.maxY(); y += 0.5)
            for (double x = r.minX(); x < r.maxX(); x += 0.5)
                dark += luma(image.at({x, y}, desktopOrigin)) < 100;
        return dark;
    };
    EXPECT_GT(darkIn({206, 33, 14, 18}), 5) << "check mark";
    EXPECT_GT(darkIn({224, 33, 100, 18}), 40) << "text";

    // Gone once closed.
    world.openMenu().reset();
    const Image closed = shot({}, "closed.png");
    EXPECT_NE(hex(closed.at({480, 40}, desktopOrigin)), hex(image.at({480, 40}, desktopOrigin)));
}

TEST_F(RendererTest, OneDisplayShotIsThatDisplayAtTwicePointSize) {
    struct Case {
        const char* display;
        const char* window;
        std::uint32_t color;
    };
    for (const auto& c : {Case{"Main", "Inbox", mailColor}, Case{"Side", "Sketch", sketchColor}}) {
        const Image image = shot(ofDisplay(c.display), "one.png");
        const Rect bounds = world.displayNamed(c.display)->bounds;
        EXPECT_EQ(image.width(), bounds.absWidth() * 2) << c.display;
        EXPECT_EQ(image.height(), bounds.absHeight() * 2) << c.display;
        EXPECT_EQ(hex(image.at(tb::contentFrame(window(c.window).frame).center(), bounds.origin())),
                  hex(c.color))
            << c.display;
    }
}

// The interactive window draws the same picture into its own surface at its own scale,
// with the desktop's top-left corner at the surface's.
TEST_F(RendererTest, DrawDesktopDrawsTheShotsPictureAtAnyScale) {
    const Image shotImage = shot();
    const Rect area = *desktopArea(world);
    EXPECT_EQ(area, (Rect{-480, 0, 1120, 400}));

    for (const double scale : {2.0, 0.5, 1.25}) {
        Image drawn;
        const int width = static_cast<int>(std::ceil(area.width * scale));
        const int height = static_cast<int>(std::ceil(area.height * scale));
        drawn.surface.reset(cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height));
        cairo_t* cr = cairo_create(drawn.surface.get());
        const auto error = drawDesktop(cr, world, {}, area.origin(), scale);
        cairo_destroy(cr);
        cairo_surface_flush(drawn.surface.get());
        ASSERT_EQ(error, "") << scale;

        const auto pixelAt = [&](Point p) {
            return drawn.pixel(static_cast<int>((p.x - area.x) * scale),
                               static_cast<int>((p.y - area.y) * scale));
        };
        for (const char* title : {"Draft", "Inbox", "Sketch"}) {
            const Point c = tb::contentFrame(window(title).frame).center();
            EXPECT_EQ(hex(pixelAt(c)), hex(shotImage.at(c, area.origin())))
                << title << " at " << scale;
        }
        EXPECT_EQ(hex(pixelAt({-300, 20})), hex(colors::noDisplay)) << scale;
        if (scale != pixelsPerPoint)
            continue;
        for (int y = 0; y < height; y += 37)
            for (int x = 0; x < width; x += 41)
                ASSERT_EQ(hex(drawn.pixel(x, y)), hex(shotImage.pixel(x, y)))
                    << "pixel " << x << "," << y;
    }

    cairo_surface_t* tiny = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 4, 4);
    cairo_t* cr = cairo_create(tiny);
    EXPECT_NE(drawDesktop(cr, world, {}, area.origin(), 0), "");
    EXPECT_NE(drawDesktop(cr, world, {}, area.origin(), std::nan("")), "");
    cairo_destroy(cr);
    cairo_surface_destroy(tiny);
    EXPECT_FALSE(desktopArea(World{}).has_value());
}

// The interactive window keeps each display's wallpaper between frames. A kept wallpaper
// must look exactly like a fresh one at any scale and any fraction of a pixel, and a
// display that moves or goes must not leave its old picture behind.
TEST_F(RendererTest, KeptWallpapersLookLikeFreshOnesUntilTheDisplaysChange) {
    WallpaperCache cache;
    const auto draw = [&](double scale, WallpaperCache* kept) {
        const Rect area = *desktopArea(world);
        Image image;
        image.surface.reset(cairo_image_surface_create(
            CAIRO_FORMAT_RGB24, static_cast<int>(std::ceil(area.width * scale)),
            static_cast<int>(std::ceil(area.height * scale))));
        ShotOptions options;
        options.wallpapers = kept;
        cairo_t* cr = cairo_create(image.surface.get());
        EXPECT_EQ(drawDesktop(cr, world, options, area.origin(), scale), "");
        cairo_destroy(cr);
        cairo_surface_flush(image.surface.get());
        return image;
    };
    // Every pixel the same, but for those a display's edge cuts at a fractional scale
    // (there the kept picture's own soft edge meets the display's, a shade darker) and for
    // a gradient's rounding, which depends on where a row starts: one level in a channel.
    const auto apart = [](std::uint32_t a, std::uint32_t b) {
        int most = 0;
        for (const int shift : {0, 8, 16})
            most = std::max(most, std::abs(static_cast<int>((a >> shift) & 0xff) -
                                           static_cast<int>((b >> shift) & 0xff)));
        return most;
    };
    const auto expectSame = [&](double scale, const std::string& what) {
        const Image fresh = draw(scale, nullptr);
        const Image kept = draw(scale, &cache);
        ASSERT_EQ(kept.width(), fresh.width()) << what;
        const Rect area = *desktopArea(world);
        const auto onEdge = [&](double x, double y) {
            for (const auto& d : world.displays())
                for (const double edge : {d.bounds.minX(), d.bounds.maxX()})
                    if (std::abs((edge - area.x) * scale - x) < 1.5)
                        return true;
            for (const auto& d : world.displays())
                for (const double edge : {d.bounds.minY(), d.bounds.maxY()})
                    if (std::abs((edge - area.y) * scale - y) < 1.5)
                        return true;
            return false;
        };
        std::size_t differing = 0;
        for (int y = 0; y < fresh.height(); ++y)
            for (int x = 0; x < fresh.width(); ++x)
                if (apart(kept.pixel(x, y), fresh.pixel(x, y)) > 1 && !onEdge(x + 0.5, y + 0.5))
                    ++differing;
        EXPECT_EQ(differing, 0u) << what;
    };

    for (const double scale : {0.5, 0.73, 1.0}) {
        draw(scale, &cache); // fills the cache
        expectSame(scale, "kept at " + std::to_string(scale));
        EXPECT_EQ(cache.size(), 2u) << "one wallpaper per display, the other scale's dropped";
    }
    world.arrangeDisplay("Side", {-480, 100});
    expectSame(0.73, "after the display moved");
    world.detachDisplay("Side");
    expectSame(0.73, "after the display went");
    EXPECT_EQ(cache.size(), 1u);
}

TEST_F(RendererTest, FailuresComeBackAsErrors) {
    ShotOptions unknown = ofDisplay("Projector");
    unknown.path = dir / "projector.png";
    const auto noDisplay = renderDesktop(world, unknown);
    EXPECT_FALSE(noDisplay.ok());
    EXPECT_NE(noDisplay.error.find("Projector"), std::string::npos) << noDisplay.error;
    EXPECT_FALSE(fs::exists(unknown.path));

    ShotOptions unwritable;
    unwritable.path = dir / "missing-folder" / "shot.png";
    const auto notWritten = renderDesktop(world, unwritable);
    EXPECT_FALSE(notWritten.ok());
    EXPECT_NE(notWritten.error.find("missing-folder"), std::string::npos) << notWritten.error;

    ShotOptions anything;
    anything.path = dir / "nothing.png";
    EXPECT_FALSE(renderDesktop(World{}, anything).ok());

    // Displays so far apart that the whole desktop is past what an image can hold.
    World spread = world;
    spread.attachDisplay(World::makeDisplay("Far", {20000, 0, 640, 400}));
    EXPECT_FALSE(renderDesktop(spread, anything).ok());
    EXPECT_FALSE(fs::exists(anything.path));
}

// A window far larger than any display is drawn as the part that shows, without building
// images of its whole size.
TEST_F(RendererTest, HugeWindowDrawsOnlyWhatShows) {
    const auto pid = world.launchApp(app("Huge", ghostColor));
    world.openWindow(World::makeWindow(pid, "Huge", {-100, 30, 1e7, 1e7}));
    const Image image = shot(ofDisplay("Main"), "huge.png");
    EXPECT_EQ(hex(image.at({320, 300}, {0, 0})), hex(ghostColor));
    EXPECT_FALSE(renderWindow(world, world.frontmostWindowTitled("Huge")->number));
}

// A panel's whole content: magenta over its bounds, so where it lands is plain to see.
class MagentaView final : public View {
public:
    explicit MagentaView(Size size) { setFrame({{0, 0}, size}); }
    Size fittingSize() override { return bounds().size(); }
    void draw(Canvas& canvas) override {
        canvas.fill({bounds(), 0, CornerStyle::circular}, Color::rgb(1, 0, 1));
    }
};

// Gridmere's panels are drawn in accessibility points wherever their window shows: on the
// whole desktop, on a shot of their display alone and, scaled, on a display that mirrors
// that one. A window of Gridmere's that is not a panel looks like any other window.
TEST_F(RendererTest, PanelsAreDrawnInPointsOnEveryDisplayThatShowsThem) {
    const auto own =
        world.openWindow(World::makeWindow(world.ownPid(), "Window", {380, 40, 100, 60}));
    const Point ownContent = tb::contentFrame(world.findWindow(own)->frame).center();

    sim::CallCounter counter;
    sim::SimRunLoop runLoop{counter};
    sim::SimPanels panels{world, counter, runLoop};
    // On Side, clear of its window: {-120, 280, 60, 40} in accessibility points, whose
    // y runs down from the top of the primary display (400 points tall).
    const Rect frame{-120, 280, 60, 40};
    auto panel =
        panels.makePanel({frame.x, 400 - frame.maxY(), frame.width, frame.height},
                         panelstyle::nonactivatingPanel, BackingStore::buffered, false, {});
    panel->setOpaque(false);
    panel->setBackgroundColor(Color::clear());
    panel->setHasShadow(false);
    panel->setLevel(windowlevel::popUpMenu);
    panel->setContentView(std::make_shared<MagentaView>(frame.size()));
    panel->orderFrontRegardless();
    const Point inside = frame.center();
    const Point outside{frame.minX() - 2, frame.midY()};

    // Without the panels, Gridmere's windows are ordinary ones.
    EXPECT_EQ(hex(shot().at(ownContent, desktopOrigin)), hex(world.ownApp().color));

    ShotOptions options;
    options.panels = &panels;
    const Image desktop = shot(options, "panels.png");
    EXPECT_EQ(hex(desktop.at(inside, desktopOrigin)), hex(magenta));
    EXPECT_NE(hex(desktop.at(outside, desktopOrigin)), hex(magenta));
    EXPECT_EQ(hex(desktop.at(ownContent, desktopOrigin)), hex(world.ownApp().color));

    options.display = "Side";
    const Image side = shot(options, "panels-side.png");
    EXPECT_EQ(hex(side.at(inside, {-480, 40})), hex(magenta));
    EXPECT_NE(hex(side.at(outside, {-480, 40})), hex(magenta));

    // Half of Side's size: a point lands at half its distance from Side's corner.
    auto copy = World::makeDisplay("Copy", {640, 0, 240, 150});
    copy.mirrors = "Side";
    world.attachDisplay(copy);
    options.display = "Copy";
    const Image mirrored = shot(options, "panels-copy.png");
    const auto half = [](double points) { return static_cast<int>(points); };
    EXPECT_EQ(hex(mirrored.pixel(half(inside.x + 480), half(inside.y - 40))), hex(magenta));
    EXPECT_NE(hex(mirrored.pixel(half(outside.x + 480), half(outside.y - 40))), hex(magenta));
}

// A mirroring display shows its target's picture, scaled to its own size.
TEST_F(RendererTest, MirroringDisplayShowsItsTarget) {
    auto mirror = World::makeDisplay("Copy", {640, 0, 320, 200});
    mirror.mirrors = "Main";
    world.attachDisplay(mirror);
    const Image image = shot(ofDisplay("Copy"), "copy.png");
    EXPECT_EQ(image.width(), 640);
    EXPECT_EQ(image.height(), 400);
    const Point inbox = tb::contentFrame(window("Inbox").frame).center();
    // Half size: the point lands at half its distance from Main's corner.
    EXPECT_EQ(hex(image.pixel(static_cast<int>(inbox.x), static_cast<int>(inbox.y))),
              hex(mailColor));
}

// The traffic lights as a Mac shows them: coloured on the key window only, coloured on any
// window while the pointer is over the group, and with their glyphs only then. Each
// button's centre shows its fill, or the glyph crossing it (close and minimize) when lit.
TEST_F(RendererTest, TrafficLightsAreGreyOffTheKeyWindowAndShowGlyphsUnderThePointer) {
    const auto centre = [&](const char* title, tb::Button b) {
        return tb::buttonFrame(window(title).frame, b).center();
    };
    struct Case {
        const char* what;
        const char* title; // whose buttons
        Point pointer;
        std::uint32_t close;    // at the close button's centre
        std::uint32_t minimize; // at the minimize button's centre
        std::uint32_t zoom;     // at the green button's centre (its glyphs leave it clear)
    };
    const Point away{600, 20};
    const Point overDraft = centre("Draft", tb::Button::minimize);
    const Point overInbox = centre("Inbox", tb::Button::close);
    const Case cases[] = {
        {"key window, pointer elsewhere", "Inbox", away, colors::closeButton,
         colors::minimizeButton, colors::zoomButton},
        {"window behind, pointer elsewhere", "Draft", away, colors::disabledButton,
         colors::disabledButton, colors::disabledButton},
        {"window behind, pointer on its buttons", "Draft", overDraft, 0, 0, colors::zoomButton},
        {"key window, pointer on its buttons", "Inbox", overInbox, 0, 0, colors::zoomButton},
        {"window behind, pointer on the key window's buttons", "Draft", overInbox,
         colors::disabledButton, colors::disabledButton, colors::disabledButton},
    };
    for (const auto& c : cases) {
        world.setPointer(c.pointer);
        const Image image = shot();
        const auto at = [&](tb::Button b) { return image.at(centre(c.title, b), desktopOrigin); };
        // 0: a glyph crosses the centre, darker than the button's own colour.
        if (c.close == 0) {
            EXPECT_NE(hex(at(tb::Button::close)), hex(colors::closeButton)) << c.what;
            EXPECT_NE(hex(at(tb::Button::minimize)), hex(colors::minimizeButton)) << c.what;
            EXPECT_LT(at(tb::Button::close) >> 16, colors::closeButton >> 16) << c.what;
        } else {
            EXPECT_EQ(hex(at(tb::Button::close)), hex(c.close)) << c.what;
            EXPECT_EQ(hex(at(tb::Button::minimize)), hex(c.minimize)) << c.what;
        }
        EXPECT_EQ(hex(at(tb::Button::zoom)), hex(c.zoom)) << c.what;
    }
}

// The pointer is drawn only when a shot asks for it, tip first, on the display it is on.
TEST_F(RendererTest, PointerIsDrawnOnlyWhenAsked) {
    const Point tip{60, 180}; // over the plain lower part of the Draft window's content
    world.setPointer(tip);
    const Point body{tip.x + 3, tip.y + 9}; // inside the arrow, left of its middle
    ShotOptions with;
    with.pointer = true;
    const Image plain = shot();
    const Image drawn = shot(with, "pointer.png");
    EXPECT_EQ(hex(plain.at(body, desktopOrigin)), hex(notesColor));
    EXPECT_EQ(hex(drawn.at(body, desktopOrigin)), "000000");
    EXPECT_EQ(hex(drawn.at({tip.x - 0.5, tip.y + 9}, desktopOrigin)), "ffffff") << "its outline";
    EXPECT_EQ(hex(drawn.at({tip.x + 30, tip.y + 9}, desktopOrigin)), hex(notesColor));

    // On the other display's shot there is no pointer to draw.
    const Image side = shot(
        world,
        [] {
            ShotOptions o = ofDisplay("Side");
            o.pointer = true;
            return o;
        }(),
        "side.png");
    const Image sidePlain = shot(ofDisplay("Side"), "side-plain.png");
    for (int y = 0; y < side.height(); y += 7)
        for (int x = 0; x < side.width(); x += 7)
            ASSERT_EQ(side.pixel(x, y), sidePlain.pixel(x, y)) << x << "," << y;
}

TEST_F(RendererTest, WindowImageIsTheWindowAtTwoPixelsPerPoint) {
    const SimWindow& inbox = window("Inbox");
    const auto image = renderWindow(world, inbox.number);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width, 600);
    EXPECT_EQ(image->height, 400);
    auto local = [&](Point p) {
        return image->at(static_cast<int>((p.x - inbox.frame.x) * 2),
                         static_cast<int>((p.y - inbox.frame.y) * 2));
    };
    EXPECT_EQ(local(tb::contentFrame(inbox.frame).center()), 0xff000000 | mailColor);
    EXPECT_EQ(local(tb::buttonFrame(inbox.frame, tb::Button::zoom).center()),
              0xff000000 | colors::zoomButton);
    EXPECT_EQ(image->at(0, 0) >> 24, 0u) << "outside the rounded corner";
    EXPECT_EQ(image->at(image->width - 1, image->height - 1) >> 24, 0u);

    // A window that is not on screen is still captured as it would look.
    const auto gone = renderWindow(world, window("Gone").number);
    ASSERT_TRUE(gone);
    EXPECT_EQ(gone->at(gone->width / 2, gone->height * 3 / 4), 0xff000000 | ghostColor);

    EXPECT_FALSE(renderWindow(world, 9999));

    // Written out, it reads back as the same picture.
    const fs::path png = dir / "inbox.png";
    ASSERT_EQ(writePng(*image, png), "");
    Image back;
    back.surface.reset(cairo_image_surface_create_from_png(png.c_str()));
    ASSERT_EQ(back.width(), image->width);
    EXPECT_EQ(back.pixel(300, 300), mailColor);
}

} // namespace
} // namespace gridmere::render
