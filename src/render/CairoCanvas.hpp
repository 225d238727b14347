#pragma once

#include "platform/Canvas.hpp"
#include "render/Paint.hpp"

#include <cairo.h>

namespace gridmere::render {

// A colour resolved for drawing: 0 to 1 channels and the final opacity.
struct ResolvedColor {
    double red = 0;
    double green = 0;
    double blue = 0;
    double alpha = 0;
    friend bool operator==(const ResolvedColor&, const ResolvedColor&) = default;
};
ResolvedColor resolve(const Color& color);

// How the canvas draws text of a named style in a colour (left-aligned in its box).
TextStyle textStyle(TextStyleName style, const Color& color);

// The Canvas over a cairo context whose user space is the view's (points, y down), in the
// light appearance (render/Colors.hpp). The popover material is painted as the window
// server paints it (paintMaterial): a blur of what is already drawn on the context's
// target behind the rectangle, under the material's tint.
class CairoCanvas final : public Canvas {
public:
    CairoCanvas(cairo_t* cr, double time) : cr_(cr), time_(time) {}

    double time() const override { return time_; }
    void save() override;
    void restore() override;
    void translate(double dx, double dy) override;
    void clip(const RoundedRect& shape) override;
    void fill(const RoundedRect& shape, const Color& color) override;
    void strokeInside(const RoundedRect& shape, double width, const Color& color) override;
    double textWidth(std::string_view text, TextStyleName style) override;
    void drawText(std::string_view text, const Rect& box, TextStyleName style,
                  const Color& color) override;
    void drawImage(const Image& image, const Rect& box) override;
    void drawMaterial(Material material, const Rect& rect) override;

private:
    cairo_t* cr_;
    double time_;
};

} // namespace gridmere::render
