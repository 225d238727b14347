#pragma once

#include "platform/Geometry.hpp"
#include "platform/Images.hpp"

#include <cstdint>
#include <string_view>
#include <vector>

namespace gridmere {

// A colour as a view asks for it: a fixed one or one of the system's (NSColor
// controlAccentColor, labelColor, secondaryLabelColor), with an opacity applied on top.
// The canvas resolves system colours for the current appearance.
struct Color {
    enum class Kind { rgb, accent, primary, secondary };
    Kind kind = Kind::rgb;
    double red = 0; // 0 to 1, for Kind::rgb
    double green = 0;
    double blue = 0;
    double opacity = 1;

    static Color rgb(double r, double g, double b, double opacity = 1) {
        return {Kind::rgb, r, g, b, opacity};
    }
    static Color white(double opacity = 1) { return rgb(1, 1, 1, opacity); }
    static Color black(double opacity = 1) { return rgb(0, 0, 0, opacity); }
    static Color clear() { return rgb(0, 0, 0, 0); }
    static Color accent(double opacity = 1) { return {Kind::accent, 0, 0, 0, opacity}; }
    static Color primary(double opacity = 1) { return {Kind::primary, 0, 0, 0, opacity}; }
    static Color secondary(double opacity = 1) { return {Kind::secondary, 0, 0, 0, opacity}; }
    Color withOpacity(double o) const {
        Color c = *this;
        c.opacity = o;
        return c;
    }
    friend bool operator==(const Color&, const Color&) = default;
};

// Corner shapes: circular arcs, or the continuous ("squircle") curve the system draws,
// which eases into the straight edges instead of meeting them at a sharp change.
enum class CornerStyle { circular, continuous };

struct RoundedRect {
    Rect rect;
    double radius = 0;
    CornerStyle style = CornerStyle::continuous;
    friend bool operator==(const RoundedRect&, const RoundedRect&) = default;
};

// The system's named text styles (Font.TextStyle).
enum class TextStyleName { title3, body, caption };

// NSVisualEffectView materials used here.
enum class Material { popover = 6 };

// Where a view draws (NSGraphicsContext / a SwiftUI Canvas): user space in points, top-left
// origin, y down, starting as the view's own bounds. Everything is drawn in the order asked,
// each over what is there.
class Canvas {
public:
    virtual ~Canvas() = default;

    // The moment being drawn, in run-loop uptime seconds, for views whose look changes
    // over time (an animated highlight).
    virtual double time() const = 0;

    // State: the transform and the clip are saved and restored together.
    virtual void save() = 0;
    virtual void restore() = 0;
    virtual void translate(double dx, double dy) = 0;
    // Later drawing is limited to the inside of the shape (within any earlier clip).
    virtual void clip(const RoundedRect& shape) = 0;

    virtual void fill(const RoundedRect& shape, const Color& color) = 0;
    // A line of `width` drawn inside the shape's edge (the shape inset by half the width),
    // as SwiftUI's strokeBorder draws it.
    virtual void strokeInside(const RoundedRect& shape, double width, const Color& color) = 0;
    // One line of text in the style, vertically centred in `box`, from its left edge;
    // text that does not fit is truncated at the end with an ellipsis.
    virtual void drawText(std::string_view text, const Rect& box, TextStyleName style,
                          const Color& color) = 0;
    // The width one line of the text takes in the style, for centring it.
    virtual double textWidth(std::string_view text, TextStyleName style) = 0;
    // The image (at its point size's proportions) scaled to fit inside `box` keeping its
    // aspect ratio, centred there.
    virtual void drawImage(const Image& image, const Rect& box) = 0;
    // The material over `rect`: what lies behind the window, blurred, under the
    // material's translucent tint (NSVisualEffectView, behind-window blending, active).
    virtual void drawMaterial(Material material, const Rect& rect) = 0;
};

} // namespace gridmere
