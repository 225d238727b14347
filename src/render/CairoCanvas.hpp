#pragma once

#include "platform/Canvas.hpp"

#include <cairo.h>

namespace gridmere::render {

// The system colours of the light appearance, as the canvas resolves them.
namespace systemcolors {
inline constexpr std::uint32_t accent = 0x007aff; // the system blue
inline constexpr std::uint32_t label = 0x000000;
inline constexpr double labelAlpha = 0.85;    // labelColor
inline constexpr double secondaryAlpha = 0.5; // secondaryLabelColor
} // namespace systemcolors

// A colour resolved for drawing: 0 to 1 channels and the final opacity.
struct ResolvedColor {
    double red = 0;
    double green = 0;
    double blue = 0;
    double alpha = 0;
    friend bool operator==(const ResolvedColor&, const ResolvedColor&) = default;
};
ResolvedColor resolve(const Color& color);

// Blurs an xRGB/ARGB pixel area in place with three passes of a box blur of `radius`
// pixels each way (close to a Gaussian of that spread), edges extended.
void boxBlur(std::uint32_t* pixels, int width, int height, int stride, int radius);

// The Canvas over a cairo context whose user space is the view's (points, y down). The
// popover material reads what is already drawn on the context's target surface under the
// rectangle, blurs it and lays the material's tint over it; a target that cannot be read
// (not an image surface) gets the tint alone, a little denser.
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
    // Paints the target's pixels under `rect`, blurred, into the current path's inside.
    bool paintBlurredBackdrop(const Rect& rect);

    cairo_t* cr_;
    double time_;
};

} // namespace gridmere::render
