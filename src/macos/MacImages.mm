// The Images port: CoreGraphics bitmap contexts (one thread at a time each) and NSImage.

#import "macos/Cocoa.h"
#include "macos/Coordinates.hpp"
#include "macos/MacObjects.h"
#include "macos/MacPorts.hpp"

namespace gridmere::macos {

namespace {

class MacBitmapContext final : public BitmapContext {
public:
    explicit MacBitmapContext(CFRef<CGContextRef> context) : context_(std::move(context)) {}

    void setInterpolationQuality(InterpolationQuality quality) override {
        CGContextSetInterpolationQuality(context_.get(),
                                         static_cast<CGInterpolationQuality>(quality));
    }
    void drawImage(const BitmapImage& image, const Rect& rect) override {
        // Bitmaps of this port are CGImages; anything else has nothing to draw.
        if (const auto* bitmap = dynamic_cast<const MacBitmap*>(&image))
            CGContextDrawImage(context_.get(), cgRect(rect), bitmap->image());
    }
    BitmapRef makeImage() override {
        return adoptBitmap(CGBitmapContextCreateImage(context_.get()));
    }

private:
    CFRef<CGContextRef> context_;
};

} // namespace

std::unique_ptr<BitmapContext> MacImages::createBitmapContext(std::size_t width,
                                                              std::size_t height) {
    if (width == 0 || height == 0)
        return nullptr;
    const auto space = CFRef<CGColorSpaceRef>::adopt(CGColorSpaceCreateDeviceRGB());
    auto context = CFRef<CGContextRef>::adopt(CGBitmapContextCreate(
        nullptr, width, height, 8, 0, space.get(), kCGImageAlphaPremultipliedFirst));
    if (!context)
        return nullptr;
    return std::make_unique<MacBitmapContext>(std::move(context));
}

ImageRef MacImages::makeImage(BitmapRef bitmap, Size size) {
    const auto* mac = dynamic_cast<const MacBitmap*>(bitmap.get());
    if (!mac)
        return nullptr;
    NSImage* image = [[NSImage alloc] initWithCGImage:mac->image()
                                                 size:NSMakeSize(size.width, size.height)];
    return std::make_shared<const MacImage>(image, std::move(bitmap));
}

} // namespace gridmere::macos
