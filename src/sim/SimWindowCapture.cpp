#include "sim/SimWindowCapture.hpp"

#include <cmath>

namespace gridmere::sim {

void SimWindowCapture::setPainter(WindowBitmapPainter painter) {
    painter_ = std::make_shared<const WindowBitmapPainter>(std::move(painter));
}

double SimWindowCapture::pixelDensity(const World& world, const Rect& frame) {
    const SimDisplay* display = world.displayForFrameOrPrimary(frame);
    if (!display || display->bounds.absWidth() <= 0)
        return 1;
    const double density = display->pixels.width / display->bounds.absWidth();
    // A display that reports no pixel size (or a nonsensical one) is taken at one pixel
    // per point rather than producing an empty or enormous image.
    return std::isfinite(density) && density > 0 && density <= 8 ? density : 1;
}

WindowImageFunction SimWindowCapture::lookupCreateImage() {
    counter_.count("WindowCapture.lookupCreateImage");
    if (world_.faults().windowCaptureUnavailable)
        return {};
    World* world = &world_;
    CallCounter* counter = &counter_;
    auto painter = painter_;
    return [world, counter, painter](const Rect& area, std::uint32_t listOption,
                                     std::uint32_t number, std::uint32_t imageOption) -> BitmapRef {
        counter->count("WindowCapture.createImage");
        // Only the one-window form with the window's own bounds is modelled; anything
        // else is a request the product never makes.
        if (!windowimage::isNull(area) ||
            (listOption & windowimage::listOptionIncludingWindow) == 0)
            return nullptr;
        if (!painter || !*painter)
            return nullptr;
        const SimWindow* window = world->findWindow(number);
        if (!window)
            return nullptr;
        const double scale = (imageOption & windowimage::bestResolution) != 0
                                 ? pixelDensity(*world, window->frame)
                                 : 1;
        const bool contents =
            window->pid == world->ownPid() || world->granted(Permission::screenRecording);
        return (*painter)(*world, number, scale, contents);
    };
}

} // namespace gridmere::sim
