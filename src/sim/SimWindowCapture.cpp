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

thread_local const SimWindowCapture::Snapshot* SimWindowCapture::current_ = nullptr;

SimWindowCapture::Job SimWindowCapture::handOver(Job job) const {
    auto snapshot = std::make_shared<const Snapshot>(Snapshot{world_, painter_});
    return [snapshot = std::move(snapshot), job = std::move(job)]() -> std::function<void()> {
        if (!job)
            return nullptr;
        // Set for the job's run only: the thread may run other jobs afterwards.
        struct Reading {
            explicit Reading(const Snapshot* snapshot) : previous(current_) { current_ = snapshot; }
            ~Reading() { current_ = previous; }
            Reading(const Reading&) = delete;
            Reading& operator=(const Reading&) = delete;
            const Snapshot* previous;
        } reading(snapshot.get());
        return job();
    };
}

WindowImageFunction SimWindowCapture::lookupCreateImage() {
    counter_.count("WindowCapture.lookupCreateImage");
    if ((current_ ? current_->world : world_).faults().windowCaptureUnavailable)
        return {};
    World* live = &world_;
    CallCounter* counter = &counter_;
    auto livePainter = painter_;
    // The function is kept and called again by later jobs: each call reads the snapshot of
    // the job calling it, else the live world.
    return
        [live, counter, livePainter](const Rect& area, std::uint32_t listOption,
                                     std::uint32_t number, std::uint32_t imageOption) -> BitmapRef {
            counter->count("WindowCapture.createImage");
            const World* world = current_ ? &current_->world : live;
            const auto& painter = current_ ? current_->painter : livePainter;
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
