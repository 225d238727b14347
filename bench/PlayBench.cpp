// Cost of one full redraw of `gridmere play`'s window: two displays, twenty windows, and
// the pointer resting on a green button (so the layout popover is open where it is
// built), drawn at the scale the window uses on a 1920 x 1080 screen and at 1 pixel per
// point; the same for the desktop `gridmere play` opens by default; and one move of a glide
// inside the open popover, which draws again only the damaged rectangles. The window
// redraws only when something a person can see changed, so these are costs of one change,
// not rates.
#include "play/Picture.hpp"
#include "play/PlaySession.hpp"
#include "play/PlayWindow.hpp"

#include <benchmark/benchmark.h>
#include <cairo.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace gridmere::play {
namespace {

std::string busyDesktop() {
    // The laptop's display comes first: it has the menu bar.
    std::string text = "display Built-in at=0,0 size=1512,982 builtin menubar=37\n"
                       "display Studio at=-2560,-300 size=2560,1440 dock=bottom:64\n";
    for (int a = 0; a < 5; ++a)
        text += "app App" + std::to_string(a) + "\n";
    for (int w = 0; w < 20; ++w) {
        // Ten windows cascaded on each display.
        const bool studio = w % 2 == 0;
        const int k = w / 2;
        const int x = studio ? -2400 + 90 * k : 40 + 45 * k;
        const int y = studio ? -220 + 60 * k : 60 + 40 * k;
        text += "window App" + std::to_string(w % 5) + " \"Document " + std::to_string(w) +
                "\" frame=" + std::to_string(x) + "," + std::to_string(y) +
                (studio ? ",1100,760" : ",800,520") + "\n";
    }
    // The frontmost window is Document 19 at 445,420 on the built-in display: its green
    // button is at 500,434.
    text += "start\nwait 1\npointer 500,434\nwait 1\n";
    return text;
}

// The desktop `gridmere play` opens without a scenario, with the pointer resting on the
// green button of its frontmost window so that the popover is open.
std::string defaultDesktop() {
    std::ifstream file(GRIDMERE_PLAY_DESKTOP);
    std::stringstream text;
    text << file.rdbuf() << "wait 1\npointer 315,474\nwait 1\n";
    return text.str();
}

void fullRedraw(benchmark::State& state, const std::string& desktop) {
    std::ostringstream transcript;
    PlaySession session(std::filesystem::temp_directory_path() / "gridmere-play-bench", transcript);
    const auto result = session.setUp(scenario::parseScript(desktop, "bench"));
    if (result.status != 0) {
        state.SkipWithError(result.message.c_str());
        return;
    }
    const Rect area = *session.area();
    const double scale = state.range(0) == 0 ? fitScale(area, 2, {1904, 1016}) : 1;
    const int width = static_cast<int>(area.width * scale);
    const int height = static_cast<int>(area.height * scale);
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    for (auto _ : state) {
        cairo_t* cr = cairo_create(surface);
        const auto error = session.draw(cr, scale);
        cairo_destroy(cr);
        cairo_surface_flush(surface);
        if (!error.empty())
            state.SkipWithError(error.c_str());
    }
    cairo_surface_destroy(surface);
    state.counters["pixels"] = static_cast<double>(width) * height;
    state.counters["windows"] = static_cast<double>(session.world().windows().size());
    state.counters["panels"] =
        static_cast<double>(session.runner().desktop().panels().visiblePanels().size());
    state.SetLabel(std::to_string(width) + "x" + std::to_string(height) + " at " +
                   std::to_string(scale).substr(0, 4) + " px/pt");
}
// One move of a glide inside the open popover, as the window draws it: only the damaged
// rectangles (the popover and its shadow's reach) are drawn again, into the kept picture.
// Beside BM_FullRedraw, what a move costs against what it cost when every move redrew the
// whole window.
void damagedRedraw(benchmark::State& state, const std::string& desktop) {
    std::ostringstream transcript;
    PlaySession session(std::filesystem::temp_directory_path() / "gridmere-play-bench", transcript);
    const auto result = session.setUp(scenario::parseScript(desktop, "bench"));
    const auto panels = session.runner().desktop().panels().visiblePanels();
    if (result.status != 0 || panels.size() != 1) {
        state.SkipWithError(result.status != 0 ? result.message.c_str() : "no popover");
        return;
    }
    const Rect area = *session.area();
    const double scale = state.range(0) == 0 ? fitScale(area, 2, {1904, 1016}) : 1;
    Picture picture;
    picture.fit(area, scale);
    std::string error;
    double clock = 0;
    session.advance(clock);
    picture.update(session, true, {}, error);
    // Back and forth across the Halves miniature: each move changes the lit zone.
    const Rect popover = panels[0].frameAX;
    const Point left{popover.minX() + 14 + 92 + 12 + 23, popover.minY() + 14 + 29};
    double pixels = 0;
    std::int64_t moves = 0;
    for (auto _ : state) {
        session.pointerMoved({left.x + (moves % 2 == 0 ? 46 : 0), left.y}, false);
        clock += 1.0 / 60;
        session.advance(clock);
        for (const auto& r : picture.update(session, false, {}, error))
            pixels += static_cast<double>(r.width) * r.height;
        ++moves;
    }
    if (!error.empty())
        state.SkipWithError(error.c_str());
    state.counters["pixels"] = moves > 0 ? pixels / static_cast<double>(moves) : 0;
    state.SetLabel("of " + std::to_string(picture.width()) + "x" +
                   std::to_string(picture.height()));
}

void BM_FullRedraw(benchmark::State& state) {
    fullRedraw(state, busyDesktop());
}
BENCHMARK(BM_FullRedraw)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_FullRedrawDefaultDesktop(benchmark::State& state) {
    fullRedraw(state, defaultDesktop());
}
BENCHMARK(BM_FullRedrawDefaultDesktop)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_DamagedRedraw(benchmark::State& state) {
    damagedRedraw(state, busyDesktop());
}
BENCHMARK(BM_DamagedRedraw)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_DamagedRedrawDefaultDesktop(benchmark::State& state) {
    damagedRedraw(state, defaultDesktop());
}
BENCHMARK(BM_DamagedRedrawDefaultDesktop)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace gridmere::play

BENCHMARK_MAIN();
