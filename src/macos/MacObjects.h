// What the adapter's Objective-C++ files share: the Cocoa objects behind the ports' images and
// bitmaps, and the conversions between Cocoa's values and the ports'. Objective-C++ only.
#pragma once

#include "macos/CFRef.hpp"
#import "macos/Cocoa.h"
#include "platform/Canvas.hpp"
#include "platform/Images.hpp"

#include <string>
#include <string_view>

namespace gridmere::macos {

// A CGImageRef as the ports' BitmapImage; immutable, so any thread may read it.
class MacBitmap final : public BitmapImage {
public:
    explicit MacBitmap(CFRef<CGImageRef> image) : image_(std::move(image)) {}
    CGImageRef image() const { return image_.get(); }
    std::size_t pixelsWide() const override { return CGImageGetWidth(image_.get()); }
    std::size_t pixelsHigh() const override { return CGImageGetHeight(image_.get()); }

private:
    CFRef<CGImageRef> image_;
};

// An NSImage as the ports' Image, with the bitmap it was made from, if any.
class MacImage final : public Image {
public:
    MacImage(NSImage* image, BitmapRef bitmap) : image_(image), bitmap_(std::move(bitmap)) {}
    NSImage* image() const { return image_; }
    Size size() const override { return {image_.size.width, image_.size.height}; }
    BitmapRef bitmap() const override { return bitmap_; }

private:
    NSImage* image_;
    BitmapRef bitmap_;
};

// A bitmap image for a +1 CGImageRef from a Create function; null for null.
inline BitmapRef adoptBitmap(CGImageRef created) {
    if (!created)
        return nullptr;
    return std::make_shared<const MacBitmap>(CFRef<CGImageRef>::adopt(created));
}

inline NSString* nsString(std::string_view text) {
    return [[NSString alloc] initWithBytes:text.data()
                                    length:text.size()
                                  encoding:NSUTF8StringEncoding];
}

inline std::string stdString(NSString* text) {
    const char* utf8 = text.UTF8String;
    return utf8 ? std::string(utf8) : std::string();
}

// NSRect and NSPoint are CGRect and CGPoint on a Mac, and structs of their own elsewhere.
inline Rect rectFromNS(NSRect r) {
    return Rect{r.origin.x, r.origin.y, r.size.width, r.size.height};
}
inline NSRect nsRect(const Rect& r) {
    return NSMakeRect(r.minX(), r.minY(), r.absWidth(), r.absHeight());
}
inline Point pointFromNS(NSPoint p) {
    return {p.x, p.y};
}

inline NSColor* nsColor(const Color& color) {
    NSColor* base = nil;
    switch (color.kind) {
    case Color::Kind::rgb:
        return [NSColor colorWithSRGBRed:color.red
                                   green:color.green
                                    blue:color.blue
                                   alpha:color.opacity];
    case Color::Kind::accent:
        base = [NSColor controlAccentColor];
        break;
    case Color::Kind::primary:
        base = [NSColor labelColor];
        break;
    case Color::Kind::secondary:
        base = [NSColor secondaryLabelColor];
        break;
    }
    return [base colorWithAlphaComponent:base.alphaComponent * color.opacity];
}

} // namespace gridmere::macos
