/*
 * Makes scaled window thumbnails off the main thread. thumbnail checks the screen-capture
 * permission, then runs makeThumbnail in a background job that holds the scanner. makeThumbnail
 * captures through a window-image function resolved once, sizes the result with
 * thumbnailPixelSize, redraws it into a bitmap context and wraps it as an image measured in
 * points. Any failed step yields null, which reaches the handler.
 */
#include "ui/WindowScanner.hpp"

#include "core/PermissionChecks.hpp"

#include <algorithm>
#include <cmath>

namespace gridmere {

bool WindowScanner::screenCaptureGranted(Permissions& permissions) {
    return PermissionChecks::screenCaptureGranted(permissions);
}

void WindowScanner::requestScreenCapture(Permissions& permissions) {
    PermissionChecks::requestScreenCapture(permissions);
}

std::shared_ptr<WindowScanner> WindowScanner::create(Platform& platform) {
    // Plain new, because make_shared cannot reach the private constructor.
    return std::shared_ptr<WindowScanner>(new WindowScanner(platform));
}

WindowScanner::WindowScanner(Platform& platform) : platform_(platform) {}

std::optional<WindowScanner::PixelSize>
WindowScanner::thumbnailPixelSize(std::size_t width, std::size_t height, Size maxSize) {
    if (width < 1 || height < 1)
        return std::nullopt;
    const double w = static_cast<double>(width);
    const double h = static_cast<double>(height);
    // Example: a 2000 x 1000 capture with maxSize 200 x 200 gives min(400/2000, 400/1000, 1) =
    // 0.2, so 400 x 200 pixels.
    const double scale =
        std::min({maxSize.width * pixelsPerPoint / w, maxSize.height * pixelsPerPoint / h, 1.0});
    // A NaN scale would make the size casts below meaningless, so it yields no size.
    if (std::isnan(scale))
        return std::nullopt;
    // The scale is at most 1, so each product is at most the capture's own side; a
    // negative or zero scale truncates to nothing and becomes the one-pixel minimum.
    auto side = [scale](double length) {
        const double scaled = std::trunc(length * scale);
        return scaled < 1 ? std::size_t{1} : static_cast<std::size_t>(scaled);
    };
    return PixelSize{side(w), side(h)};
}

BitmapRef WindowScanner::captureImage(std::uint32_t window) {
    // The lookup runs once per scanner even when background jobs overlap, and every thread passing
    // call_once sees the stored function.
    std::call_once(resolved_,
                   [this] { createImage_ = platform_.windowCapture.lookupCreateImage(); });
    // Empty when the system offers no such function, so every capture then fails.
    if (!createImage_)
        return nullptr;
    return createImage_(windowimage::nullRect, windowimage::listOptionIncludingWindow, window,
                        windowimage::boundsIgnoreFraming | windowimage::bestResolution);
}

ImageRef WindowScanner::makeThumbnail(std::uint32_t window, Size maxSize) {
    const BitmapRef image = captureImage(window);
    if (!image)
        return nullptr;
    const auto size = thumbnailPixelSize(image->pixelsWide(), image->pixelsHigh(), maxSize);
    if (!size)
        return nullptr;
    auto context = platform_.images.createBitmapContext(size->width, size->height);
    if (!context)
        return nullptr;
    const double tw = static_cast<double>(size->width);
    const double th = static_cast<double>(size->height);
    context->setInterpolationQuality(InterpolationQuality::medium);
    // Stretched to fill: the aspect ratio was kept when the size was chosen.
    context->drawImage(*image, {0, 0, tw, th});
    BitmapRef scaled = context->makeImage();
    if (!scaled)
        return nullptr;
    // The point size is the pixel size halved: 400 x 200 pixels becomes 200 x 100 points.
    return platform_.images.makeImage(std::move(scaled),
                                      {tw / pixelsPerPoint, th / pixelsPerPoint});
}

void WindowScanner::thumbnail(std::uint32_t window, Size maxSize, ThumbnailHandler done) {
    // Without permission the handler runs at once on the calling thread, before thumbnail returns.
    if (!screenCaptureGranted(platform_.permissions)) {
        if (done)
            done(nullptr);
        return;
    }
    // The job holds the scanner, so it can finish whatever happens to the caller.
    platform_.background.run(WorkPriority::utility,
                             [self = shared_from_this(), window, maxSize,
                              done = std::move(done)]() mutable -> std::function<void()> {
                                 // Runs in the background job; the returned closure carries the
                                 // result to done.
                                 ImageRef result = self->makeThumbnail(window, maxSize);
                                 return [done = std::move(done), result = std::move(result)] {
                                     if (done)
                                         done(result);
                                 };
                             });
}

} // namespace gridmere
