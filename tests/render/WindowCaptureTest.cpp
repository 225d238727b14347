/*
 * Checks the simulated desktop's window-capture function against the renderer. The fixture
 * attaches three displays side by side at x 0, 1440 and 2440, at two, three and one pixels per
 * point, and launches one application with Screen Recording granted at launch. Each test opens
 * windows and asks for their images through `capture`, which looks up the create-image function on
 * every call. Captured bitmaps are compared pixel for pixel with `renderWindow` at the matching
 * density. The desktop's call counter shows how many platform calls a test caused.
 */
#include "render/DesktopRenderer.hpp"
#include "render/MenuPainter.hpp"
#include "sim/Desktop.hpp"
#include "support/SimDesktop.hpp"

#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace gridmere::render {
namespace {

using sim::Permission;
using sim::SimBitmap;
using sim::World;

// The window capture of the simulated desktop, drawn by the renderer.
class WindowCaptureTest : public sim::SimDesktopTest {
protected:
    // A window frame's x origin picks its display: below 1440 is Retina, 1440 to 2440 is Wide,
    // beyond that is Plain.
    WindowCaptureTest() : SimDesktopTest("gridmere-capture-tests") {
        // Captures draw windows with this painter, and every comparison below expects them to
        // equal `renderWindow`'s output. It is set before any window is opened.
        desktop.windowCapture().setPainter(windowBitmapPainter());
        sim::SimDisplay retina = World::makeDisplay("Retina", {0, 0, 1440, 900});
        world.attachDisplay(retina);
        sim::SimDisplay wide = World::makeDisplay("Wide", {1440, 0, 1000, 800});
        // 1000 by 800 points shown in 3000 by 2400 pixels, so a 400 point wide window captures
        // 1200 pixels wide.
        wide.pixels = {3000, 2400}; // three pixels per point
        world.attachDisplay(wide);
        sim::SimDisplay plain = World::makeDisplay("Plain", {2440, 0, 800, 600});
        plain.pixels = {800, 600};
        world.attachDisplay(plain);
        // Every test opens its windows under this one process.
        pid = launch("Editor");
        // Captures need Screen Recording, which a Mac grants nobody by itself.
        world.grantAtLaunch(sim::Permission::screenRecording);
    }

    // Returns null when the platform has no create-image function. Otherwise it asks for one
    // window by number, with the null rect, the including-window list option and best resolution,
    // which is the only form the simulator answers.
    BitmapRef capture(std::uint32_t number) {
        auto createImage = desktop.platform().windowCapture.lookupCreateImage();
        if (!createImage)
            return nullptr;
        return createImage(windowimage::nullRect, windowimage::listOptionIncludingWindow, number,
                           windowimage::boundsIgnoreFraming | windowimage::bestResolution);
    }

    // Set once by the constructor and used by `open` in each test.
    std::int32_t pid = 0;
};

// Each case places a 400 by 300 window by its x origin. The capture's size is the frame times the
// density, for example 1200 by 900 on Wide, and its pixels equal `renderWindow` at that density.
TEST_F(WindowCaptureTest, ACaptureIsTheWindowAsDrawnAtItsDisplaysPixelDensity) {
    struct Case {
        const char* what;
        Rect frame;
        double density;
    };
    for (const Case& c : {Case{"two pixels per point", {100, 100, 400, 300}, 2},
                          Case{"three pixels per point", {1500, 100, 400, 300}, 3},
                          Case{"one pixel per point", {2500, 100, 400, 300}, 1}}) {
        SCOPED_TRACE(c.what);
        // Windows from earlier cases stay open, but each case's frame lies on a different display,
        // so the windows never overlap.
        const auto number = open(pid, "Draft", c.frame);
        // The cast yields null both when `capture` returned null and when it returned another
        // bitmap type, and the assertion catches either case.
        const auto captured = std::dynamic_pointer_cast<const SimBitmap>(capture(number));
        ASSERT_TRUE(captured);
        EXPECT_EQ(captured->width(), static_cast<int>(400 * c.density));
        EXPECT_EQ(captured->height(), static_cast<int>(300 * c.density));
        const auto drawn = renderWindow(world, number, c.density);
        ASSERT_TRUE(drawn);
        EXPECT_EQ(captured->pixels(), drawn->pixels);
    }
}

TEST_F(WindowCaptureTest, WithoutPermissionACaptureShowsOnlyTheWallpaper) {
    const auto number = open(pid, "Draft", {100, 100, 400, 300});
    const auto granted = std::dynamic_pointer_cast<const SimBitmap>(capture(number));
    ASSERT_TRUE(granted);
    // Revoked after a capture taken with the permission, so the two results can be compared.
    world.revoke(Permission::screenRecording);
    const auto withheld = std::dynamic_pointer_cast<const SimBitmap>(capture(number));
    // A refused capture is not null; it has the same width as the granted one.
    ASSERT_TRUE(withheld) << "the system answers, with the desktop picture";
    EXPECT_EQ(withheld->width(), granted->width());
    EXPECT_NE(withheld->pixels(), granted->pixels());
    // The withheld capture must equal this rendering, drawn with the last argument false, at the
    // same two pixels per point.
    const auto wallpaper = renderWindow(world, number, 2, false);
    ASSERT_TRUE(wallpaper);
    EXPECT_EQ(withheld->pixels(), wallpaper->pixels);
    // Granting again counts only from the next launch.
    world.grant(Permission::screenRecording);
    EXPECT_EQ(std::dynamic_pointer_cast<const SimBitmap>(capture(number))->pixels(),
              wallpaper->pixels);
    // Only after a relaunch does the grant made above let the window's own pixels through again.
    world.launchOwnProcess();
    EXPECT_EQ(std::dynamic_pointer_cast<const SimBitmap>(capture(number))->pixels(),
              granted->pixels());
}

// Only the capture call fails: the counter shows that `createImage` was reached exactly once, so
// the lookup succeeded and the call answered nothing for a closed window.
TEST_F(WindowCaptureTest, AClosedWindowCapturesAsNothing) {
    const auto number = open(pid, "Draft", {100, 100, 400, 300});
    world.closeWindow(number);
    EXPECT_FALSE(capture(number));
    EXPECT_EQ(desktop.counter().get("WindowCapture.createImage"), 1u);
}

// With the fault set, the lookup returns an empty function, and it is counted as one call.
TEST_F(WindowCaptureTest, ASystemWithoutTheCaptureFunctionFindsNone) {
    world.faults().windowCaptureUnavailable = true;
    EXPECT_FALSE(desktop.platform().windowCapture.lookupCreateImage());
    EXPECT_EQ(desktop.counter().get("WindowCapture.lookupCreateImage"), 1u);
}

// Each refused call changes only one argument from `capture`'s form. The first uses a non-null
// rect; the second uses list option 1.
TEST_F(WindowCaptureTest, OnlyTheOneWindowFormIsAnswered) {
    const auto number = open(pid, "Draft", {100, 100, 400, 300});
    auto createImage = desktop.platform().windowCapture.lookupCreateImage();
    ASSERT_TRUE(createImage);
    EXPECT_FALSE(createImage({0, 0, 100, 100}, windowimage::listOptionIncludingWindow, number,
                             windowimage::bestResolution));
    EXPECT_FALSE(createImage(windowimage::nullRect, 1, number, windowimage::bestResolution));
    // Without the best-resolution option the capture is one pixel per point.
    const auto nominal =
        createImage(windowimage::nullRect, windowimage::listOptionIncludingWindow, number, 0);
    ASSERT_TRUE(nominal);
    EXPECT_EQ(nominal->pixelsWide(), 400u);
}

// Thumbnails are captured on background threads, several at once: each thread draws and
// measures text with Pango on its own, and gets what one thread alone gets. (Under the
// thread sanitizer this is also where sharing would show.)
TEST_F(WindowCaptureTest, CapturesTakenOnSeveralThreadsAtOnceAreThoseTakenAlone) {
    // Four windows spread over the three displays, with non-ASCII titles and one title longer than
    // its 200 point window.
    const std::vector<std::uint32_t> windows = {
        open(pid, "Quarterly Report", {100, 100, 420, 300}),
        open(pid, "Inbox — 3 unread", {1500, 120, 380, 260}),
        open(pid, "Ünïcode ✓ title", {2500, 100, 300, 200}),
        open(pid, "A title far too long for its window to show", {300, 400, 200, 150})};
    // Reference captures, taken one at a time on the test's own thread.
    std::vector<std::vector<std::uint32_t>> alone;
    for (const auto number : windows) {
        const auto bitmap = std::dynamic_pointer_cast<const SimBitmap>(capture(number));
        ASSERT_TRUE(bitmap);
        alone.push_back(bitmap->pixels());
    }
    // The menu text width measured on this thread; the threads must measure exactly the same.
    const double menuWidth = menuTextWidth("Restore Layout for This Display", 13);
    ASSERT_GT(menuWidth, 0);

    // Three rounds over four windows make 12 threads, and thread i captures window i % 4.
    constexpr std::size_t rounds = 3;
    std::vector<std::vector<std::uint32_t>> together(windows.size() * rounds);
    std::vector<double> widths(together.size());
    {
        // The jthreads join when this block ends, so every slot of `together` and `widths` is
        // written before the checks below. Each thread writes only its own index.
        std::vector<std::jthread> threads;
        for (std::size_t i = 0; i < together.size(); ++i)
            threads.emplace_back([&, i] {
                // If a capture fails, the slot stays empty and fails the comparison below.
                if (auto bitmap = std::dynamic_pointer_cast<const SimBitmap>(
                        capture(windows[i % windows.size()])))
                    together[i] = bitmap->pixels();
                widths[i] = menuTextWidth("Restore Layout for This Display", 13);
            });
    }
    for (std::size_t i = 0; i < together.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(together[i], alone[i % windows.size()]);
        // Compared exactly, not within a tolerance: each thread must get the same double.
        EXPECT_EQ(widths[i], menuWidth);
    }
}

} // namespace
} // namespace gridmere::render
