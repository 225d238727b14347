// Drawing for Gridmere's own panels with AppKit's drawing in a flipped view.

#import "macos/MacCanvas.h"

#include "macos/Coordinates.hpp"
#include "macos/MacObjects.h"

#include <algorithm>

namespace gridmere::macos {

namespace {

// AppKit draws rounded rectangles with circular corners; the continuous corner of the
// system's own shapes differs from it by under half a point at the radii Gridmere uses.
NSBezierPath* path(const RoundedRect& shape) {
    const double radius =
        std::clamp(shape.radius, 0.0, std::min(shape.rect.absWidth(), shape.rect.absHeight()) / 2);
    return [NSBezierPath bezierPathWithRoundedRect:nsRect(shape.rect)
                                           xRadius:radius
                                           yRadius:radius];
}

// The system's text styles on macOS: Title 3 is 15 points, Body 13, Caption 10.
NSFont* font(TextStyleName style) {
    switch (style) {
    case TextStyleName::title3:
        return [NSFont systemFontOfSize:15];
    case TextStyleName::body:
        return [NSFont systemFontOfSize:13];
    case TextStyleName::caption:
        return [NSFont systemFontOfSize:10];
    }
    return [NSFont systemFontOfSize:13];
}

NSDictionary* attributes(TextStyleName style, NSColor* color) {
    NSMutableParagraphStyle* paragraph = [[NSMutableParagraphStyle alloc] init];
    paragraph.lineBreakMode = NSLineBreakByTruncatingTail;
    return @{
        NSFontAttributeName : font(style),
        NSForegroundColorAttributeName : color ? color : [NSColor labelColor],
        NSParagraphStyleAttributeName : paragraph,
    };
}

} // namespace

void MacCanvas::save() {
    [NSGraphicsContext saveGraphicsState];
    savedOffsets_.push_back(offset_);
}

void MacCanvas::restore() {
    if (savedOffsets_.empty())
        return; // a restore without a save would pop AppKit's own state
    [NSGraphicsContext restoreGraphicsState];
    offset_ = savedOffsets_.back();
    savedOffsets_.pop_back();
}

void MacCanvas::translate(double dx, double dy) {
    offset_ = {offset_.x + dx, offset_.y + dy};
    NSAffineTransform* transform = [NSAffineTransform transform];
    [transform translateXBy:dx yBy:dy];
    [transform concat];
}

void MacCanvas::clip(const RoundedRect& shape) {
    [path(shape) addClip];
}

void MacCanvas::fill(const RoundedRect& shape, const Color& color) {
    [nsColor(color) setFill];
    [path(shape) fill];
}

void MacCanvas::strokeInside(const RoundedRect& shape, double width, const Color& color) {
    if (!(width > 0))
        return;
    RoundedRect inner = shape;
    inner.rect = shape.rect.insetBy(width / 2, width / 2);
    inner.radius = std::max(0.0, shape.radius - width / 2);
    NSBezierPath* line = path(inner);
    line.lineWidth = width;
    [nsColor(color) setStroke];
    [line stroke];
}

void MacCanvas::drawText(std::string_view text, const Rect& box, TextStyleName style,
                         const Color& color) {
    NSFont* face = font(style);
    const double lineHeight = face.ascender - face.descender;
    const NSRect line =
        NSMakeRect(box.minX(), box.midY() - lineHeight / 2, box.absWidth(), lineHeight);
    [nsString(text) drawInRect:line withAttributes:attributes(style, nsColor(color))];
}

double MacCanvas::textWidth(std::string_view text, TextStyleName style) {
    return [nsString(text) sizeWithAttributes:attributes(style, nil)].width;
}

void MacCanvas::drawImage(const Image& image, const Rect& box) {
    const Rect target = aspectFit(image.size(), box);
    const auto* bitmap = dynamic_cast<const MacBitmap*>(image.bitmap().get());
    if (bitmap && context_) {
        // A CGImage drawn straight into the flipped view would come out upside down.
        CGContextSaveGState(context_);
        CGContextScaleCTM(context_, 1, -1);
        CGContextDrawImage(context_, cgRect(imageRectUnderYFlip(target)), bitmap->image());
        CGContextRestoreGState(context_);
        return;
    }
    if (const auto* mac = dynamic_cast<const MacImage*>(&image))
        [mac->image() drawInRect:nsRect(target)
                        fromRect:NSZeroRect
                       operation:NSCompositingOperationSourceOver
                        fraction:1
                  respectFlipped:YES
                           hints:nil];
}

void MacCanvas::drawMaterial(Material material, const Rect& rect) {
    (void)material; // the one material, NSVisualEffectMaterialPopover, is the view's own
    if (material_)
        material_(
            {rect.minX() + offset_.x, rect.minY() + offset_.y, rect.absWidth(), rect.absHeight()});
}

} // namespace gridmere::macos
