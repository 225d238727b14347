#include "play/PlayWindow.hpp"

#include "play/Overlay.hpp"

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
    void redraw();
    void present();
    void note(std::string text);
    // Milliseconds to wait for input: until the run loop's next deadline, the next frame
    // of an animation or the note's end, whichever comes first; -1: nothing to wait for
    // but input.
    int waitMillis();

    PlaySession& session_;
    const WindowOptions& options_;
    Clock::time_point start_;
    Owned<SDL_Window> window_;
    Owned<cairo_surface_t> picture_;
    Owned<SDL_Surface> pictureSurface_;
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

bool Host::fitWindow() {
    const auto area = session_.area().value_or(Rect{0, 0, 1440, 900});
    double scale = options_.scale.value_or(0);
    if (!options_.scale) {
        SDL_Rect usable{0, 0, 1920, 1080};
        SDL_GetDisplayUsableBounds(0, &usable);
        scale = fitScale(area, densityOf(session_.world()),
                         {static_cast<double>(std::max(usable.w - screenMarginX, 200)),
                          static_cast<double>(std::max(usable.h - screenMarginY, 200))});
    }
    if (!std::isfinite(scale) || scale <= 0)
        scale = 1;
    if (picture_ && area == area_ && scale == scale_)
        return false;
    area_ = area;
    scale_ = scale;
    const int width = pixelsFor(area.absWidth() * scale);
    const int height = pixelsFor(area.absHeight() * scale);
    if (window_) {
        int w = 0;
        int h = 0;
        SDL_GetWindowSize(window_.get(), &w, &h);
        if (w != width || h != height)
            SDL_SetWindowSize(window_.get(), width, height);
    } else {
        window_.reset(SDL_CreateWindow(options_.title.c_str(), SDL_WINDOWPOS_UNDEFINED,
                                       SDL_WINDOWPOS_UNDEFINED, width, height, SDL_WINDOW_SHOWN));
        if (!window_)
            return false;
    }
    pictureSurface_.reset();
    picture_.reset(cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height));
    pictureSurface_.reset(SDL_CreateRGBSurfaceWithFormatFrom(
        cairo_image_surface_get_data(picture_.get()), width, height, 32,
        cairo_image_surface_get_stride(picture_.get()), SDL_PIXELFORMAT_RGB888));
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
                note(session_.perform(*control));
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

void Host::redraw() {
    Owned<cairo_t> cr(cairo_create(picture_.get()));
    const auto error = session_.draw(cr.get(), scale_);
    if (!error.empty())
        std::cerr << "gridmere play: " << error << "\n";
    const int width = cairo_image_surface_get_width(picture_.get());
    const int height = cairo_image_surface_get_height(picture_.get());
    if (help_)
        drawHelp(cr.get(), width, height);
    drawNote(cr.get(), width, height, note_);
    cr.reset();
    cairo_surface_flush(picture_.get());
}

void Host::present() {
    SDL_Surface* screen = SDL_GetWindowSurface(window_.get());
    if (!screen || !pictureSurface_)
        return;
    SDL_BlitSurface(pictureSurface_.get(), nullptr, screen, nullptr);
    SDL_UpdateWindowSurface(window_.get());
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
    struct Unhook {
        sim::SimRunLoop& loop;
        ~Unhook() { loop.setPostHandler({}); }
    } unhook{loop};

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
        if (noteUntil_ && Clock::now() >= *noteUntil_) {
            note_.clear();
            noteUntil_.reset();
            overlayChanged_ = true;
        }
        const bool resized = fitWindow();
        const bool changed = session_.takeChanged();
        if (resized || changed || overlayChanged_) {
            redraw();
            overlayChanged_ = false;
            exposed_ = true;
        }
        if (exposed_) {
            present();
            exposed_ = false;
        }
    }
    return 0;
}

} // namespace

double fitScale(const Rect& area, double density, Size screen) {
    if (!(area.absWidth() > 0) || !(area.absHeight() > 0))
        return density;
    return std::min({density, screen.width / area.absWidth(), screen.height / area.absHeight()});
}

int runWindow(PlaySession& session, const WindowOptions& options) {
    return Host(session, options).run();
}

} // namespace gridmere::play
