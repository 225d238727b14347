#include "render/CairoCanvas.hpp"
#include "render/Paint.hpp"
#include "support/SimDesktop.hpp"
#include "ui/SnapAssistView.hpp"
#include "ui/WindowScanner.hpp"

#include <algorithm>
#include <cairo.h>
#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace gridmere::render {
namespace {

using sim::World;

// Draws through a CairoCanvas, except that text goes to the same drawing call the canvas
// makes, with the canvas's style, so the test hears from Pango whether it shortened it.
class TextAskingCanvas final : public Canvas {
public:
    struct Text {
        std::string text;
        Rect box;
        bool ellipsized = false;
    };

    explicit TextAskingCanvas(cairo_t* cr) : cr_(cr), canvas_(cr, 0) {}

    double time() const override { return canvas_.time(); }
    void save() override { canvas_.save(); }
    void restore() override { canvas_.restore(); }
    void translate(double dx, double dy) override { canvas_.translate(dx, dy); }
    void clip(const RoundedRect& shape) override { canvas_.clip(shape); }
    void fill(const RoundedRect& shape, const Color& color) override { canvas_.fill(shape, color); }
    void strokeInside(const RoundedRect& shape, double width, const Color& color) override {
        canvas_.strokeInside(shape, width, color);
    }
    double textWidth(std::string_view text, TextStyleName style) override {
        return canvas_.textWidth(text, style);
    }
    void drawText(std::string_view text, const Rect& box, TextStyleName style,
                  const Color& color) override {
        texts.push_back(
            {std::string(text), box, render::drawText(cr_, text, box, textStyle(style, color))});
    }
    void drawImage(const Image& image, const Rect& box) override { canvas_.drawImage(image, box); }
    void drawMaterial(Material material, const Rect& rect) override {
        canvas_.drawMaterial(material, rect);
    }

    std::vector<Text> texts;

private:
    cairo_t* cr_;
    CairoCanvas canvas_;
};

// A Snap Assist zone's view drawn at 2 pixels per point onto a surface filled with
// `behind`, as a panel over the desktop is.
class SnapAssistDrawing : public sim::SimDesktopTest {
protected:
    SnapAssistDrawing() : SimDesktopTest("gridmere-assist-drawing-tests") {
        world.attachDisplay(World::makeDisplay("Built-in", {0, 0, 1440, 900}));
    }

    std::vector<TextAskingCanvas::Text> draw(const std::vector<std::string>& titles, Size size,
                                             std::uint32_t behind = 0x1d2b64) {
        std::vector<ManagedWindow> candidates;
        for (const auto& title : titles)
            candidates.push_back({static_cast<std::uint32_t>(candidates.size() + 100),
                                  4242,
                                  "Terminal",
                                  title,
                                  {50, 50, 300, 200}});
        view = SnapAssistView::create(desktop.platform(), WindowScanner::create(desktop.platform()),
                                      std::make_shared<SnapAssistZoneModel>(candidates), 2, nullptr,
                                      nullptr);
        view->setFrame({{0, 0}, size});
        surface.reset(cairo_image_surface_create(CAIRO_FORMAT_RGB24,
                                                 static_cast<int>(size.width * 2),
                                                 static_cast<int>(size.height * 2)));
        ContextPtr cr(cairo_create(surface.get()));
        setSource(cr.get(), behind);
        cairo_paint(cr.get());
        cairo_scale(cr.get(), 2, 2);
        TextAskingCanvas canvas(cr.get());
        view->draw(canvas);
        cairo_surface_flush(surface.get());
        return canvas.texts;
    }

    // The shot's pixel at a device position, as 0xRRGGBB.
    std::uint32_t pixel(int x, int y) const {
        const auto* row =
            cairo_image_surface_get_data(surface.get()) +
            static_cast<std::ptrdiff_t>(y) * cairo_image_surface_get_stride(surface.get());
        return reinterpret_cast<const std::uint32_t*>(row)[x] & 0xffffff;
    }

    std::shared_ptr<SnapAssistView> view;
    SurfacePtr surface;
};

// WCAG 2 relative luminance of an sRGB colour.
double luminance(std::uint32_t rgb) {
    const auto linear = [](std::uint32_t byte) {
        const double c = byte / 255.0;
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear((rgb >> 16) & 0xff) + 0.7152 * linear((rgb >> 8) & 0xff) +
           0.0722 * linear(rgb & 0xff);
}

double contrast(std::uint32_t a, std::uint32_t b) {
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Tiles about 210 points wide (three columns in a 720-point zone): each caption lands in
// every column, as the grid places tiles at different fractional offsets. A caption that
// fits its tile is drawn whole; one that does not is shortened, within the tile.
TEST_F(SnapAssistDrawing, ACaptionIsShortenedOnlyWhenItDoesNotFitItsTile) {
    const std::vector<std::string> fitting = {"Groceries", "Release notes", "build — zsh",
                                              "Untitled 1", "Inbox"};
    const std::string tooLong =
        "Minutes of the quarterly planning review, second draft with comments";
    std::vector<std::string> titles;
    for (int column = 0; column < 3; ++column)
        titles.insert(titles.end(), fitting.begin(), fitting.end());
    titles.push_back(tooLong);
    titles.push_back(tooLong);
    titles.push_back(tooLong);

    const auto texts = draw(titles, {720, 875});
    ASSERT_EQ(texts.size(), titles.size());
    const auto tile = view->tileFrame(100);
    ASSERT_TRUE(tile);
    const double tileText = tile->width - 2 * snapassist::tileInset;
    EXPECT_GT(tileText, 180);
    EXPECT_LT(tileText, 220);
    for (const auto& text : texts) {
        if (text.text == tooLong) {
            EXPECT_TRUE(text.ellipsized) << text.text;
            EXPECT_LE(text.box.absWidth(), tileText + 1e-9);
            EXPECT_GT(text.box.absWidth(), tileText - 1);
        } else {
            EXPECT_FALSE(text.ellipsized) << text.text << " at x = " << text.box.x;
        }
    }
}

// "No other windows" goes the same way: whole in a zone it fits, shortened in a sliver.
TEST_F(SnapAssistDrawing, TheEmptyMessageIsShortenedOnlyWhenTheZoneIsTooNarrow) {
    // Zones of many widths: the message's centred box lands at many fractional offsets.
    for (double width = 180; width < 1500; width += 13.7) {
        const auto texts = draw({}, {width, 100});
        ASSERT_EQ(texts.size(), 1u);
        EXPECT_EQ(texts[0].text, snapassist::emptyText);
        EXPECT_FALSE(texts[0].ellipsized) << width;
    }
    const auto narrow = draw({}, {60, 100});
    ASSERT_EQ(narrow.size(), 1u);
    EXPECT_TRUE(narrow[0].ellipsized);
}

// "No other windows" reads at 4.5 : 1 or better against what is drawn behind it, whatever
// the zone shows: a dark wallpaper, a middling window, a white page.
TEST_F(SnapAssistDrawing, TheEmptyMessageStandsOutFromWhatIsBehindIt) {
    const Size zone{720, 400};
    for (const std::uint32_t behind : {0x1d2b64u, 0x808080u, 0xffffffu, 0x000000u}) {
        const auto texts = draw({}, zone, behind);
        ASSERT_EQ(texts.size(), 1u);
        // The box the message is drawn in: the glyphs and what lies around them.
        const Rect box = texts[0].box;
        const int x0 = static_cast<int>(std::ceil(box.minX() * 2));
        const int x1 = static_cast<int>(std::floor(box.maxX() * 2));
        const int y0 = static_cast<int>(std::ceil(box.minY() * 2));
        const int y1 = static_cast<int>(std::floor(box.maxY() * 2));
        ASSERT_LT(x0, x1);
        ASSERT_LT(y0, y1);
        // The backdrop right behind the text, at the box's top-left corner (above the
        // line's ascenders), and the glyph pixel that differs from it the most.
        const std::uint32_t backdrop = pixel(x0, y0);
        double best = 1;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                best = std::max(best, contrast(pixel(x, y), backdrop));
        EXPECT_GE(best, 4.5) << std::hex << "behind 0x" << behind << ", backdrop 0x" << backdrop;
    }
}

} // namespace
} // namespace gridmere::render
