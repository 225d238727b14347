#pragma once

#include "platform/Geometry.hpp"

#include <cstddef>
#include <memory>

namespace gridmere {

// CGImageRef: an immutable bitmap of whole pixels. Safe to read from any thread.
class BitmapImage {
public:
    virtual ~BitmapImage() = default;
    // CGImageGetWidth / CGImageGetHeight.
    virtual std::size_t pixelsWide() const = 0;
    virtual std::size_t pixelsHigh() const = 0;
};
using BitmapRef = std::shared_ptr<const BitmapImage>;

// NSImage: something that draws at a size in points — a bitmap shown at a point size, or
// artwork of the system's own such as an application's icon. Safe to read from any thread.
class Image {
public:
    virtual ~Image() = default;
    // NSImage size, in points.
    virtual Size size() const = 0;
    // The bitmap behind the image when it was made from one (initWithCGImage:size:);
    // null for artwork drawn at whatever size it is shown.
    virtual BitmapRef bitmap() const = 0;
};
using ImageRef = std::shared_ptr<const Image>;

// CGInterpolationQuality, with the system's values.
enum class InterpolationQuality { defaultQuality = 0, none = 1, low = 2, medium = 4, high = 3 };

// A CGBitmapContext: 8 bits per component, the device RGB colour space, alpha
// premultiplied and stored first (kCGImageAlphaPremultipliedFirst), bytes per row chosen
// by the system. Its coordinates are pixels with the origin at the bottom-left corner,
// y growing upwards, as a CoreGraphics context's are. One thread at a time.
class BitmapContext {
public:
    virtual ~BitmapContext() = default;
    // CGContextSetInterpolationQuality: how later image drawing resamples.
    virtual void setInterpolationQuality(InterpolationQuality quality) = 0;
    // CGContextDrawImage: the whole image stretched to fill the rectangle.
    virtual void drawImage(const BitmapImage& image, const Rect& rect) = 0;
    // CGBitmapContextCreateImage: a copy of what the context holds now; null on failure.
    virtual BitmapRef makeImage() = 0;
};

// Bitmaps and images: CoreGraphics bitmap contexts and NSImage. Callable from any thread
// (thumbnails are scaled in background jobs).
class Images {
public:
    virtual ~Images() = default;
    // CGColorSpaceCreateDeviceRGB + CGBitmapContextCreate(nullptr, width, height, 8, 0,
    // space, kCGImageAlphaPremultipliedFirst); null when it cannot be created.
    virtual std::unique_ptr<BitmapContext> createBitmapContext(std::size_t width,
                                                               std::size_t height) = 0;
    // NSImage initWithCGImage:size: — the bitmap shown at `size` points.
    virtual ImageRef makeImage(BitmapRef bitmap, Size size) = 0;
};

} // namespace gridmere
