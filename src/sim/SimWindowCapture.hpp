#pragma once

#include "platform/WindowCapture.hpp"
#include "sim/CallCounter.hpp"
#include "sim/World.hpp"

#include <cstdint>
#include <functional>
#include <memory>

namespace gridmere::sim {

// Draws one window as it looks (title bar and contents, no shadow) at `scale` pixels per
// point, or with `contents` false only the wallpaper where it is; null when it cannot. The
// renderer supplies it, so that a capture shows exactly what a shot of the desktop shows
// without the simulated desktop depending on drawing.
using WindowBitmapPainter =
    std::function<BitmapRef(const World& world, std::uint32_t number, double scale, bool contents)>;

// Window images over the world. The capture function is counted as
// "WindowCapture.createImage", its lookup as "WindowCapture.lookupCreateImage".
//
// Like the system's, a capture of another process's window without the Screen Recording
// permission shows only the wallpaper where the window is; a capture finds a closed window
// gone, and with the best-resolution option draws at the
// pixel density of the display that holds most of the window. With the world's
// `windowCaptureUnavailable` fault the lookup finds no function at all.
//
// The function is called from background jobs. In SimBackgroundWork's deterministic mode
// those run while the main thread waits for them, and read the live world. In its
// concurrent mode the main thread goes on changing the world meanwhile: a job is handed the
// world as it was when the job was handed over (handOver), and its captures read that.
class SimWindowCapture final : public WindowCapture {
public:
    using Job = std::function<std::function<void()>()>;

    SimWindowCapture(World& world, CallCounter& counter) : world_(world), counter_(counter) {}

    WindowImageFunction lookupCreateImage() override;

    // Without a painter every capture comes back empty.
    void setPainter(WindowBitmapPainter painter);

    // Main thread: takes what a capture reads (a copy of the world, the painter) now, and
    // returns the job so that its captures, on whatever thread it runs, read only that.
    Job handOver(Job job) const;

    // Pixels per point of the display that holds most of the frame (the primary display's
    // when none does; 1 with no display at all).
    static double pixelDensity(const World& world, const Rect& frame);

private:
    // What a job's captures read, fixed when it was handed over.
    struct Snapshot {
        World world;
        std::shared_ptr<const WindowBitmapPainter> painter;
    };
    // The snapshot of the job running on this thread, if it was handed one.
    static thread_local const Snapshot* current_;

    World& world_;
    CallCounter& counter_;
    // Shared with the functions handed out, which may outlive a later setPainter.
    std::shared_ptr<const WindowBitmapPainter> painter_;
};

} // namespace gridmere::sim
