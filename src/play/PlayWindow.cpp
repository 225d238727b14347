#include "play/PlayWindow.hpp"

#include "play/Overlay.hpp"
#include "play/Picture.hpp"

#include <SDL.h>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <iostream>
#include <memory>
#include <thread>

namespace gridmere::play {

namespace {

using Clock = std::chrono::steady_clock;

// SDL and X11 refuse windows larger than this on either side.
constexpr int maxWindowSide = 16384;
// Room left on the screen for the window's frame and the host's own panels.
constexpr int screenMarginX = 16;
constexpr int screenMarginY = 64;
// One notch of a wheel, in points; a trackpad reports fractions of a notch.
constexpr double pointsPerNotch = 16;
// How long a note about a control stays on screen.
constexpr double noteSeconds = 2.5;
// Frames while Gridmere's panels may be animating: the rate of a common screen.
constexpr double frameSeconds = 1.0 / 60;

struct SdlDeleter {
    void operator()(SDL_Window* w) const { SDL_DestroyWindow(w); }
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
    void operator()(cairo_t* cr) const { cairo_destroy(cr); }
    void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
template <typename T> using Owned = std::unique_ptr<T, SdlDeleter>;

// The densest display's pixels per point: a Retina desktop is shown at 2 where it fits.
double densityOf(const sim::World& world) {
    double density = 0;
    for (const auto& d : world.displays())
        if (d.bounds.absWidth() > 0)
            density = std::max(density, d.pixels.width / d.bounds.absWidth());
    return std::isfinite(density) && density >= 0.25 && density <= 4 ? density : 2;
}

int pixelsFor(double length) {
    const double pixels = std::ceil(length - 1e-6);
    if (!std::isfinite(pixels))
        return 1;
    return static_cast<int>(std::clamp(pixels, 1.0, static_cast<double>(maxWindowSide)));
}

std::string keyLabelOf(Control control) {
    for (const auto& k : controlKeys())
        if (k.control == control)
            return keyLabel(k);
    return "?";
}

std::optional<Control> controlFor(SDL_Keycode key, Uint16 mods) {
    for (const auto& k : controlKeys()) {
        // SDL numbers F1 to F12 in a row.
        const bool shift = (mods & KMOD_SHIFT) != 0;
        const bool pressed =
            k.functionKey == 0
                ? key == SDLK_ESCAPE && shift
                : key == SDLK_F1 + static_cast<SDL_Keycode>(k.functionKey - 1) && shift == k.shift;
        if (pressed)
            return k.control;
    }
    return std::nullopt;
}

// The simulated Mac's name for a key, or empty for one it does not have.
std::string macKeyName(SDL_Keycode key) {
    switch (key) {
    case SDLK_ESCAPE:
        return "escape";
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
        return "return";
    case SDLK_TAB:
        return "tab";
    case SDLK_SPACE:
        return "space";
    case SDLK_LEFT:
        return "left";
    case SDLK_RIGHT:
        return "right";
    case SDLK_UP:
        return "up";
    case SDLK_DOWN:
        return "down";
    default:
        break;
    }
    // Printable keys are their own unshifted character.
    if (key >= 32 && key < 127)
        return std::string(1, static_cast<char>(key));
    return {};
}

// The window, its picture and what is drawn over it.
class Host {
public:
    Host(PlaySession& session, const WindowOptions& options)
        : session_(session), options_(options), start_(Clock::now()) {}

    int run();

private:
    double elapsed() const { return std::chrono::duration<double>(Clock::now() - start_).count(); }
    Point toPoint(int x, int y) const { return {area_.x + x / scale_, area_.y + y / scale_}; }
    // Sizes the window to the desktop as it is now; true when the picture must be redrawn.
    bool fitWindow();
    void handle(const SDL_Event& e);
    // Brings the picture up to date and shows what changed.
    void redraw(bool everything);
    void present(const std::vector<PixelRect>& rects);
    void note(std::string text);
    // Milliseconds to wait for input: until the run loop's next deadline, the next frame
    // of an animation or the note's end, whichever comes first; -1: nothing to wait for
    // but input.
    int waitMillis();

    PlaySession& session_;
    const WindowOptions& options_;
    Clock::time_point start_;
    Owned<SDL_Window> window_;
    Picture picture_;
    Owned<SDL_Surface> pictureSurface_; // the picture's pixels, as SDL sees them
    Rect area_;
    double scale_ = 1;
    Uint32 wakeEvent_ = 0;
    bool help_ = false;
    bool overlayChanged_ = true;
    bool exposed_ = false;
    bool quit_ = false;
    std::string note_;
    std::optional<Clock::time_point> noteUntil_;
};

// The usable part of the screen the window is on (without the host's menu bars and
// docks), or of the first screen before there is a window.
SDL_Rect usableBounds(SDL_Window* window) {
    SDL_Rect usable{0, 0, 1920, 1080};
    const int index = window ? SDL_GetWindowDisplayIndex(window) : 0;
    SDL_GetDisplayUsableBounds(std::max(index, 0), &usable);
    return usable;
}

bool Host::fitWindow() {
    const auto area = session_.area().value_or(Rect{0, 0, 1440, 900});
    const SDL_Rect usable = usableBounds(window_.get());
    const Size room{static_cast<double>(std::max(usable.w - screenMarginX, 200)),
                    static_cast<double>(std::max(usable.h - screenMarginY, 200))};
    // A scale asked for is kept while the desktop fits the screen at it; a display
    // attached later may make it too large, and then the window is scaled down like a
    // window at the default scale.
    double scale = fitScale(area, options_.scale.value_or(densityOf(session_.world())), room);
    if (!std::isfinite(scale) || scale <= 0)
        scale = 1;
    if (pictureSurface_ && area == area_ && scale == scale_)
        return false;
    area_ = area;
    scale_ = scale;
    session_.setShotScale(options_.shotScale.value_or(scale));
    const int width = pixelsFor(area.absWidth() * scale);
    const int height = pixelsFor(area.absHeight() * scale);
    if (window_) {
        int w = 0;
        int h = 0;
        SDL_GetWindowSize(window_.get(), &w, &h);
        if (w != width || h != height) {
            SDL_SetWindowSize(window_.get(), width, height);
            // A window that grew where it was may reach past the screen's edge: it moves
            // back inside, frame included, as far as it must and no further.
            int x = 0;
            int y = 0;
            int top = 0;
            int left = 0;
            int bottom = 0;
            int right = 0;
            SDL_GetWindowPosition(window_.get(), &x, &y);
            SDL_GetWindowBordersSize(window_.get(), &top, &left, &bottom, &right);
            const auto placed =
                keepOnScreen({x - left, y - top, width + left + right, height + top + bottom},
                             {usable.x, usable.y, usable.w, usable.h});
            if (placed.x + left != x || placed.y + top != y)
                SDL_SetWindowPosition(window_.get(), placed.x + left, placed.y + top);
        }
    } else {
        window_.reset(SDL_CreateWindow(options_.title.c_str(), SDL_WINDOWPOS_UNDEFINED,
                                       SDL_WINDOWPOS_UNDEFINED, width, height, SDL_WINDOW_SHOWN));
        if (!window_)
            return false;
    }
    pictureSurface_.reset();
    if (!picture_.fit(area, scale))
        return false;
    cairo_surface_t* pixels = picture_.surface();
    pictureSurface_.reset(SDL_CreateRGBSurfaceWithFormatFrom(
        cairo_image_surface_get_data(pixels), picture_.width(), picture_.height(), 32,
        cairo_image_surface_get_stride(pixels), SDL_PIXELFORMAT_RGB888));
    return true;
}

void Host::note(std::string text) {
    if (text.empty())
        return;
    std::cerr << "gridmere play: " << text << "\n";
    note_ = std::move(text);
    noteUntil_ = Clock::now() + std::chrono::milliseconds(static_cast<int>(noteSeconds * 1000));
    overlayChanged_ = true;
}

void Host::handle(const SDL_Event& e) {
    // The simulated Mac catches up with the wall clock before each event, so that the
    // product sees input at the time it happened (its throttles and dwell timers count).
    session_.advance(elapsed());
    switch (e.type) {
    case SDL_QUIT:
        quit_ = true;
        break;
    case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_EXPOSED ||
            e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
            exposed_ = true;
        break;
    case SDL_MOUSEMOTION:
        session_.pointerMoved(toPoint(e.motion.x, e.motion.y),
                              (e.motion.state & SDL_BUTTON_LMASK) != 0);
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        if (e.button.button != SDL_BUTTON_LEFT && e.button.button != SDL_BUTTON_RIGHT)
            break;
        const sim::ClickOptions how{
            .option = (SDL_GetModState() & KMOD_ALT) != 0,
            .right = e.button.button == SDL_BUTTON_RIGHT,
        };
        const bool held = e.type == SDL_MOUSEBUTTONUP && !how.right;
        session_.pointerMoved(toPoint(e.button.x, e.button.y), held);
        if (e.type == SDL_MOUSEBUTTONDOWN)
            session_.buttonDown(how);
        else
            session_.buttonUp(how);
        break;
    }
    case SDL_MOUSEWHEEL: {
        const double flip = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1 : 1;
        session_.scrolled(
            {e.wheel.preciseX * pointsPerNotch * flip, e.wheel.preciseY * pointsPerNotch * flip});
        break;
    }
    case SDL_KEYDOWN: {
        const auto mods = e.key.keysym.mod;
        if (const auto control = controlFor(e.key.keysym.sym, mods)) {
            if (e.key.repeat)
                break;
            if (*control == Control::quit) {
                quit_ = true;
            } else if (*control == Control::help) {
                help_ = !help_;
                overlayChanged_ = true;
            } else {
                // How long the window was away from its events, for whoever wonders
                // whether a control stalls it (the end-to-end test reads this line).
                const auto began = Clock::now();
                note(session_.perform(*control));
                const auto took = std::chrono::duration<double, std::milli>(Clock::now() - began);
                std::cerr << "gridmere play: " << keyLabelOf(*control) << " returned in "
                          << static_cast<int>(std::ceil(took.count())) << " ms\n";
            }
            break;
        }
        session_.keyPressed(macKeyName(e.key.keysym.sym), (mods & KMOD_ALT) != 0,
                            (mods & KMOD_GUI) != 0, (mods & KMOD_CTRL) != 0,
                            (mods & KMOD_SHIFT) != 0);
        break;
    }
    default:
        break;
    }
}

void Host::redraw(bool everything) {
    std::string error;
    const auto rects = picture_.update(
        session_, everything,
        [this](cairo_t* cr, int width, int height) {
            if (help_)
                drawHelp(cr, width, height);
            drawNote(cr, width, height, note_);
        },
        error);
    if (!error.empty())
        std::cerr << "gridmere play: " << error << "\n";
    if (exposed_)
        present({{0, 0, picture_.width(), picture_.height()}});
    else if (!rects.empty())
        present(rects);
    exposed_ = false;
}

void Host::present(const std::vector<PixelRect>& rects) {
    SDL_Surface* screen = SDL_GetWindowSurface(window_.get());
    if (!screen || !pictureSurface_)
        return;
    std::vector<SDL_Rect> areas;
    for (const auto& r : rects) {
        SDL_Rect area{r.x, r.y, r.width, r.height};
        SDL_BlitSurface(pictureSurface_.get(), &area, screen, &area);
        areas.push_back(area);
    }
    SDL_UpdateWindowSurfaceRects(window_.get(), areas.data(), static_cast<int>(areas.size()));
}

int Host::waitMillis() {
    std::optional<double> seconds = session_.untilNextDeadline();
    if (session_.settling())
        seconds = std::min(seconds.value_or(frameSeconds), frameSeconds);
    if (noteUntil_) {
        const double left = std::chrono::duration<double>(*noteUntil_ - Clock::now()).count();
        seconds = std::min(seconds.value_or(left), left);
    }
    if (!seconds)
        return -1;
    // Rounded up: waking before the deadline would only find nothing due and wait again.
    return static_cast<int>(std::clamp(std::ceil(*seconds * 1000), 0.0, 3600.0 * 1000));
}

int Host::run() {
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::cerr << "gridmere play: cannot open a window: " << SDL_GetError() << "\n";
        return 3;
    }
    struct SdlQuit {
        ~SdlQuit() { SDL_Quit(); }
    } sdlQuit;
    // Without a display server SDL falls back to drawing nowhere; a window nobody can see
    // is not what was asked for, unless that driver was chosen on purpose.
    const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    if ((driver == "offscreen" || driver == "dummy") && !SDL_getenv("SDL_VIDEODRIVER")) {
        std::cerr << "gridmere play: no display server to open a window on (is DISPLAY or "
                     "WAYLAND_DISPLAY set?)\n";
        return 3;
    }
    fitWindow();
    if (!window_) {
        std::cerr << "gridmere play: cannot open a window: " << SDL_GetError() << "\n";
        return 3;
    }

    // Work posted from another thread (a window capture finishing) wakes the wait.
    wakeEvent_ = SDL_RegisterEvents(1);
    auto& loop = session_.runner().desktop().runLoop();
    const auto mainThread = std::this_thread::get_id();
    loop.setPostHandler([wake = wakeEvent_, mainThread] {
        if (std::this_thread::get_id() == mainThread)
            return; // the loop drains it before it sleeps again
        SDL_Event e{};
        e.type = wake;
        SDL_PushEvent(&e);
    });
    // Thumbnails and other background jobs run alongside this thread, on a copy of the world
    // taken when each is handed over, and post their results when done; the deterministic
    // mode, where the loop waits for every job, would freeze the window while they run.
    auto& background = session_.runner().desktop().background();
    background.setConcurrent(true);
    struct Unhook {
        sim::SimRunLoop& loop;
        sim::SimBackgroundWork& background;
        ~Unhook() {
            loop.setPostHandler({});
            background.setConcurrent(false);
        }
    } unhook{loop, background};

    bool first = true;
    while (!quit_) {
        if (!first) {
            SDL_Event e;
            const int wait = waitMillis();
            const bool got = wait < 0 ? SDL_WaitEvent(&e) : SDL_WaitEventTimeout(&e, wait);
            if (got) {
                handle(e);
                while (!quit_ && SDL_PollEvent(&e))
                    handle(e);
            }
        }
        first = false;
        session_.advance(elapsed());
        for (auto& text : session_.takeNotes())
            note(std::move(text));
        if (noteUntil_ && Clock::now() >= *noteUntil_) {
            note_.clear();
            noteUntil_.reset();
            overlayChanged_ = true;
        }
        // The help and the notes lie over everything: when they change, all is drawn.
        const bool resized = fitWindow();
        redraw(resized || overlayChanged_);
        overlayChanged_ = false;
    }
    // A shot being written is finished, not cut off.
    session_.finishShots();
    return 0;
}

} // namespace

double fitScale(const Rect& area, double density, Size screen) {
    if (!(area.absWidth() > 0) || !(area.absHeight() > 0))
        return density;
    return std::min({density, screen.width / area.absWidth(), screen.height / area.absHeight()});
}

PixelRect keepOnScreen(const PixelRect& window, const PixelRect& screen) {
    // Right and bottom first, so that a window larger than the screen keeps its top-left
    // corner (and its title bar) on it.
    PixelRect placed = window;
    placed.x = std::max(std::min(placed.x, screen.x + screen.width - placed.width), screen.x);
    placed.y = std::max(std::min(placed.y, screen.y + screen.height - placed.height), screen.y);
    return placed;
}

int runWindow(PlaySession& session, const WindowOptions& options) {
    return Host(session, options).run();
}

} // namespace gridmere::play
