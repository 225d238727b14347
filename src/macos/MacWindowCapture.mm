// The WindowCapture port: images of other applications' windows, from a background job.
//
// From macOS 14 ScreenCaptureKit takes the picture (CGWindowListCreateImage still works there
// but shows the "screen is being captured" indicator for each capture, and the macOS 15 SDK no
// longer declares it). Below 14 the CoreGraphics function is looked up at run time, so that
// nothing links against a symbol a later SDK has removed.

#import "macos/Cocoa.h"
#include "macos/Coordinates.hpp"
#include "macos/MacObjects.h"
#include "macos/MacPorts.hpp"

#include <chrono>
#include <condition_variable>
#include <dlfcn.h>

namespace gridmere::macos {

namespace {

// How long a capture may take before the thumbnail goes without: ScreenCaptureKit answers
// through completion handlers, and a background job must end whatever the system does.
constexpr auto captureTimeout = std::chrono::seconds(3);

// A completion handler's result, waited for on the job's thread.
template <class T> struct Pending {
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    T value{};

    void finish(T result) {
        {
            std::lock_guard lock(mutex);
            value = std::move(result);
            finished = true;
        }
        done.notify_all();
    }
    std::optional<T> wait() {
        std::unique_lock lock(mutex);
        if (!done.wait_for(lock, captureTimeout, [this] { return finished; }))
            return std::nullopt;
        return std::move(value);
    }
};

__attribute__((availability(macos, introduced = 14.0))) BitmapRef
captureWithScreenCaptureKit(std::uint32_t windowID, std::uint32_t imageOption) {
    auto content = std::make_shared<Pending<SCWindow*>>();
    [SCShareableContent
        getShareableContentWithCompletionHandler:^(SCShareableContent* shareable, NSError* error) {
            (void)error;
            SCWindow* match = nil;
            for (SCWindow* window in shareable.windows)
                if (window.windowID == windowID)
                    match = window;
            content->finish(match);
        }];
    auto window = content->wait();
    if (!window || !*window)
        return nullptr;

    SCContentFilter* filter = [[SCContentFilter alloc] initWithDesktopIndependentWindow:*window];
    SCStreamConfiguration* configuration = [[SCStreamConfiguration alloc] init];
    const double scale = (imageOption & windowimage::bestResolution)
                             ? static_cast<double>(filter.pointPixelScale)
                             : 1;
    const Rect frame = rectFromCG((*window).frame);
    configuration.width = static_cast<size_t>(std::max(1.0, frame.absWidth() * scale));
    configuration.height = static_cast<size_t>(std::max(1.0, frame.absHeight() * scale));
    configuration.showsCursor = NO;
    configuration.ignoreShadowsSingleWindow = (imageOption & windowimage::boundsIgnoreFraming) != 0;

    auto image = std::make_shared<Pending<CFRef<CGImageRef>>>();
    [SCScreenshotManager captureImageWithFilter:filter
                                  configuration:configuration
                              completionHandler:^(CGImageRef captured, NSError* error) {
                                  (void)error;
                                  // Lent to the handler: retained to outlive it.
                                  image->finish(CFRef<CGImageRef>::retain(captured));
                              }];
    auto captured = image->wait();
    if (!captured || !*captured)
        return nullptr;
    return std::make_shared<const MacBitmap>(std::move(*captured));
}

using CreateImage = CGImageRef (*)(CGRect, CGWindowListOption, CGWindowID, CGWindowImageOption);

} // namespace

WindowImageFunction MacWindowCapture::lookupCreateImage() {
    if (@available(macOS 14.0, *)) {
        return [](const Rect&, std::uint32_t, std::uint32_t window, std::uint32_t imageOption) {
            return captureWithScreenCaptureKit(window, imageOption);
        };
    }
    auto create = reinterpret_cast<CreateImage>(dlsym(RTLD_DEFAULT, "CGWindowListCreateImage"));
    if (!create)
        return {};
    return [create](const Rect& area, std::uint32_t listOption, std::uint32_t window,
                    std::uint32_t imageOption) {
        // CGRectNull stays itself: the function reads it as "the windows' own bounds".
        const CGRect rect =
            windowimage::isNull(area) ? CGRect{{area.x, area.y}, {0, 0}} : cgRect(area);
        return adoptBitmap(create(rect, listOption, window, imageOption));
    };
}

} // namespace gridmere::macos
