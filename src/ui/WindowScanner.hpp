#pragma once

#include "platform/Geometry.hpp"
#include "platform/Images.hpp"
#include "platform/Platform.hpp"
#include "platform/WindowCapture.hpp"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace gridmere {

// Window thumbnails and the Screen Recording permission they need. (It scans no windows:
// it makes thumbnails of the ones Snap Assist offers.)
//
// The permission operations need nothing but the port; they are two of the checks
// gathered in PermissionChecks. Thumbnails need the window-image function, which is
// looked up once per process on first use; with the ports handed in rather than global,
// "once per process" is once per scanner, and the coordinator makes exactly one.
class WindowScanner : public std::enable_shared_from_this<WindowScanner> {
public:
    // The largest thumbnail, in pixels, is this many times its maximum size in points: it
    // is meant for a display with two pixels per point.
    static constexpr double pixelsPerPoint = 2;

    // Receives a thumbnail on the main thread; null when there is none.
    using ThumbnailHandler = std::function<void(ImageRef)>;

    struct PixelSize {
        std::size_t width = 0;
        std::size_t height = 0;
        friend bool operator==(const PixelSize&, const PixelSize&) = default;
    };

    // Whether other applications' windows may be captured now. Never prompts.
    static bool screenCaptureGranted(Permissions& permissions);
    // Asks the system for the permission; the outcome shows at the next check.
    static void requestScreenCapture(Permissions& permissions);

    static std::shared_ptr<WindowScanner> create(Platform& platform);

    // Captures the window and scales the capture to fit within `maxSize` points at two
    // pixels per point (never enlarged), then hands it to `done` on the main thread. Without
    // the permission `done` gets null at once and nothing is captured. Capture and scaling
    // run in a background job of their own, which finishes even if nobody waits for it any
    // more; `done` decides whether the result is still wanted. Main thread only.
    void thumbnail(std::uint32_t window, Size maxSize, ThumbnailHandler done);

    // The size of the thumbnail of a w × h-pixel capture: the scale that fits twice
    // `maxSize` (the smaller ratio, at most 1), each side truncated and at least one
    // pixel. None for an empty capture or a maximum that is not a number.
    static std::optional<PixelSize> thumbnailPixelSize(std::size_t width, std::size_t height,
                                                       Size maxSize);

    WindowScanner(const WindowScanner&) = delete;
    WindowScanner& operator=(const WindowScanner&) = delete;

private:
    explicit WindowScanner(Platform& platform);

    // One capture of the window at full resolution without frame or shadow; null when
    // there is no capture function or the window cannot be captured. Any thread.
    BitmapRef captureImage(std::uint32_t window);
    // Steps of a thumbnail that run in the background job.
    ImageRef makeThumbnail(std::uint32_t window, Size maxSize);

    Platform& platform_;
    std::once_flag resolved_;
    WindowImageFunction createImage_; // empty: the system has none
};

} // namespace gridmere
