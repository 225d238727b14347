// The Canvas a panel's views draw into: the current AppKit graphics context of Gridmere's
// flipped host view (top-left origin, y down, one unit a point). Objective-C++ only.
#pragma once

#import "macos/Cocoa.h"
#include "platform/Canvas.hpp"

#include <functional>
#include <vector>

namespace gridmere::macos {

class MacCanvas final : public Canvas {
public:
    // `context` is the view's current CoreGraphics context; `material` is told where the
    // material goes (an NSVisualEffectView behind the drawing shows it).
    MacCanvas(CGContextRef context, double time, std::function<void(const Rect&)> material)
        : context_(context), time_(time), material_(std::move(material)) {}

    double time() const override { return time_; }
    void save() override;
    void restore() override;
    void translate(double dx, double dy) override;
    void clip(const RoundedRect& shape) override;
    void fill(const RoundedRect& shape, const Color& color) override;
    void strokeInside(const RoundedRect& shape, double width, const Color& color) override;
    void drawText(std::string_view text, const Rect& box, TextStyleName style,
                  const Color& color) override;
    double textWidth(std::string_view text, TextStyleName style) override;
    void drawImage(const Image& image, const Rect& box) override;
    void drawMaterial(Material material, const Rect& rect) override;

private:
    CGContextRef context_;
    double time_;
    std::function<void(const Rect&)> material_;
    // The translation from the canvas's user space to the view's, per saved state: the
    // material is placed in the view's coordinates.
    Point offset_;
    std::vector<Point> savedOffsets_;
};

} // namespace gridmere::macos
