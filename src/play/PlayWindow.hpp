#pragma once

#include "play/Picture.hpp"
#include "play/PlaySession.hpp"

#include <optional>
#include <string>

namespace gridmere::play {

struct WindowOptions {
    // Window pixels per point; none: the displays' own pixel density. Less either way
    // where the desktop would not fit on the screen.
    std::optional<double> scale;
    std::string title = "Gridmere";
    // Pixels per point of the shots F11 and F12 write; none: the window's own.
    std::optional<double> shotScale;
};

// The real window: shows the session's desktop and feeds it the wall clock and the real
// mouse and keyboard until the person quits. Returns the process's exit status: 0 after a
// quit, 3 when no window can be opened (no display server).
int runWindow(PlaySession& session, const WindowOptions& options);

// The scale a desktop of `area` points is shown at: `density` pixels per point (the
// densest display's), less where that would not fit in `screen` pixels.
double fitScale(const Rect& area, double density, Size screen);

// Where a window of that frame (its border included) goes so that it lies on `screen`:
// moved in as far as it must, its top-left corner on the screen when it is the larger.
PixelRect keepOnScreen(const PixelRect& window, const PixelRect& screen);

} // namespace gridmere::play
