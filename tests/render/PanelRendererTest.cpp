#include "render/CairoCanvas.hpp"
#include "render/DesktopRenderer.hpp"
#include "sim/SimPanels.hpp"
#include "support/TestFolder.hpp"

#include <cairo.h>
#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>

namespace gridmere::render {
namespace {

using sim::World;

// A panel's whole content: the popover material over its bounds.
class MaterialView final : public View {
public:
    MaterialView() { setFrame({0, 0, 200, 100}); }
    Size fittingSize() override { return {200, 100}; }
    void draw(Canvas& canvas) override { canvas.drawMaterial(Material::popover, bounds()); }
};

// White content on the left of x = 400, black on the right, and a panel across the edge.
class PanelDrawing : public ::testing::Test {
protected:
    PanelDrawing() {
        world.attachDisplay(World::makeDisplay("Main", {0, 0, 800, 600}));
        for (auto [name, color, x] :
             {std::tuple{"Paper", 0xffffffu, 0.0}, {"Ink", 0x010101u, 400.0}}) {
            auto app = World::makeApp(name);
            app.color = color;
            world.openWindow(World::makeWindow(world.launchApp(app), name, {x, 100, 400, 480}));
        }
        panel = panels.makePanel({300, 600 - 450, 200, 100}, panelstyle::nonactivatingPanel,
                                 BackingStore::buffered, false, {});
        panel->setOpaque(false);
        panel->setBackgroundColor(Color::clear());
        panel->setLevel(windowlevel::popUpMenu);
        panel->setContentView(std::make_shared<MaterialView>());
        panel->orderFrontRegardless();
    }

    // Grey level (0-255) of the shot at a point.
    struct Shot {
        std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)> surface{
            nullptr, &cairo_surface_destroy};
        int grey(Point p) const {
            const auto* row = cairo_image_surface_get_data(surface.get()) +
                              static_cast<std::ptrdiff_t>(p.y * pixelsPerPoint) *
                                  cairo_image_surface_get_stride(surface.get());
            const auto pixel =
                reinterpret_cast<const std::uint32_t*>(row)[static_cast<int>(p.x * pixelsPerPoint)];
            return static_cast<int>((pixel >> 8) & 0xff);
        }
    };
    Shot shot() {
        ShotOptions options;
        options.path = folder.path() / "panel.png";
        options.panels = &panels;
        EXPECT_TRUE(renderDesktop(world, options).ok());
        Shot s;
        s.surface.reset(cairo_image_surface_create_from_png(options.path.c_str()));
        return s;
    }

    testsupport::TestFolder folder{"gridmere-panel-render-tests"};
    sim::CallCounter counter;
    World world;
    sim::SimRunLoop runLoop{counter};
    sim::SimPanels panels{world, counter, runLoop};
    std::unique_ptr<Panel> panel;
};

TEST_F(PanelDrawing, TheMaterialBlursWhatLiesBehindThePanel) {
    const auto s = shot();
    // Either side of the edge, close to it: the blur has mixed white and black.
    const int nearLeft = s.grey({397, 400});
    const int nearRight = s.grey({403, 400});
    EXPECT_LT(std::abs(nearLeft - nearRight), 20);
    // Far from the edge, each side keeps its own shade under the tint.
    const int farLeft = s.grey({310, 400});
    const int farRight = s.grey({490, 400});
    EXPECT_GT(farLeft - farRight, 50);
    // And the tint lightens the black side: it is not the black behind.
    EXPECT_GT(farRight, 120);
    // Outside the panel nothing changed.
    EXPECT_EQ(s.grey({250, 400}), 255);
}

TEST_F(PanelDrawing, APanelIsDrawnAtItsAlpha) {
    panel->setAlphaValue(0);
    const auto hidden = shot();
    EXPECT_EQ(hidden.grey({490, 400}), 1) << "an invisible panel shows the black behind";
    panel->animateAlpha(1, {0.2, TimingFunctionName::linear});
    runLoop.runFor(0.1);
    const int half = shot().grey({490, 400});
    runLoop.runFor(0.1);
    const int full = shot().grey({490, 400});
    EXPECT_GT(half, 20);
    EXPECT_LT(half, full - 20);
}

TEST(CairoCanvasColors, SystemColoursResolveForTheLightAppearance) {
    const auto accent = resolve(Color::accent());
    EXPECT_EQ(accent.red, 0);
    EXPECT_NEAR(accent.green, 122 / 255.0, 1e-12);
    EXPECT_EQ(accent.blue, 1);
    EXPECT_EQ(accent.alpha, 1);
    EXPECT_NEAR(resolve(Color::primary(0.16)).alpha, 0.85 * 0.16, 1e-12);
    EXPECT_EQ(resolve(Color::white(2)).alpha, 1) << "opacity is clamped";
    EXPECT_EQ(resolve(Color::rgb(-1, 0.5, 9, 0.5)), (ResolvedColor{0, 0.5, 1, 0.5}));
}

} // namespace
} // namespace gridmere::render
