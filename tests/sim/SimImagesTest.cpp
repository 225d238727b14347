/*
 * Tests the simulated desktop's background work, bitmap drawing and application icons. Jobs are
 * queued on desktop.platform().background and wait for the run loop to turn, or start on a worker
 * thread once concurrent mode is set. Each job may return a result closure, which the tests expect
 * to run later on the main thread through the run loop. The image tests build SimImages on a bare
 * CallCounter and check pixels, size limits and call counts. The icon tests read SimAppIcon
 * through the workspace, and a parameterised suite checks how the initial is taken from a name.
 */
#include "sim/Desktop.hpp"
#include "support/SimDesktop.hpp"

#include <atomic>
#include <functional>
#include <gtest/gtest.h>
#include <latch>
#include <optional>
#include <semaphore>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace gridmere::sim {
namespace {

// Compared directly with SimBitmap::at results; halves fills its bitmaps with these two values.
constexpr std::uint32_t red = 0xffff0000;
constexpr std::uint32_t blue = 0xff0000ff;

// ---------------------------------------------------------------------------------------
// Background work

class SimBackgroundWorkTest : public SimDesktopTest {
protected:
    SimBackgroundWorkTest() : SimDesktopTest("gridmere-background-tests") {}
    // Bound once at construction to the fixture desktop's platform; the tests queue jobs here and
    // read counts back through desktop.background().
    BackgroundWork& work = desktop.platform().background;
};

TEST_F(SimBackgroundWorkTest, JobsRunOffTheMainThreadAndTheirResultsLandOnItInOrder) {
    std::vector<std::string> log;
    std::vector<bool> jobOnMain;
    // Guards jobOnMain, which job bodies write from whatever thread runs them; log needs no lock
    // because result closures are expected on the main thread.
    std::mutex mutex;
    // name is captured by value because jobs and results run after the loop variable has moved on.
    for (const char* name : {"first", "second", "third"})
        work.run(WorkPriority::utility, [&, name]() -> std::function<void()> {
            {
                std::lock_guard lock(mutex);
                jobOnMain.push_back(desktop.runLoop().isMainThread());
            }
            // The returned closure is the job's result; it records the thread it ends up running
            // on.
            return [&, name] {
                log.push_back(std::string(name) +
                              (desktop.runLoop().isMainThread() ? "@main" : "@other"));
            };
        });
    // Nothing has started: a job waits for the run loop to turn.
    EXPECT_EQ(desktop.background().waitingCount(), 3u);
    // No job has run, so no result can have landed yet.
    EXPECT_TRUE(log.empty());

    // One drain runs all three jobs and then their results; the expected first, second, third
    // order shows results land in queue order.
    desktop.runLoop().runUntilIdle();
    EXPECT_EQ(jobOnMain, (std::vector<bool>{false, false, false}));
    EXPECT_EQ(log, (std::vector<std::string>{"first@main", "second@main", "third@main"}));
    EXPECT_EQ(desktop.background().finishedCount(WorkPriority::utility), 3u);
    // The counter records one entry per run call.
    EXPECT_EQ(desktop.counter().get("BackgroundWork.run"), 3u);
}

TEST_F(SimBackgroundWorkTest, ResultsLandAfterWorkPostedBeforeThemAndJobsStartedByResultsRunToo) {
    std::vector<std::string> log;
    // Posted before the job is queued, which is why the expected log puts it first.
    desktop.runLoop().post([&] { log.push_back("posted"); });
    work.run(WorkPriority::userInitiated, [&]() -> std::function<void()> {
        return [&] {
            log.push_back("outer");
            // A job queued from inside a result closure, during the same drain.
            work.run(WorkPriority::utility,
                     [&]() -> std::function<void()> { return [&] { log.push_back("inner"); }; });
        };
    });
    // runFor(0) advances no time, yet the expected log shows it runs the posted work, the outer
    // job and its result, and then the inner job and its result.
    desktop.runLoop().runFor(0);
    EXPECT_EQ(log, (std::vector<std::string>{"posted", "outer", "inner"}));
    EXPECT_EQ(desktop.background().finishedCount(WorkPriority::userInitiated), 1u);
    EXPECT_EQ(desktop.background().finishedCount(WorkPriority::utility), 1u);
}

TEST_F(SimBackgroundWorkTest, AJobThatThrowsHandsNothingBackAndTheOthersStillLand) {
    std::vector<std::string> log;
    work.run(WorkPriority::utility,
             []() -> std::function<void()> { throw std::runtime_error("capture failed"); });
    work.run(WorkPriority::utility,
             [&]() -> std::function<void()> { return [&] { log.push_back("kept"); }; });
    // A job may return no result; it still counts as finished.
    work.run(WorkPriority::utility, []() -> std::function<void()> { return nullptr; });
    desktop.runLoop().runUntilIdle();
    EXPECT_EQ(log, (std::vector<std::string>{"kept"}));
    // All three count as finished, the throwing one included, while only one result closure ever
    // appended to log.
    EXPECT_EQ(desktop.background().finishedCount(), 3u);
}

TEST(SimBackgroundWorkLifetimeTest, JobsThatNeverStartedGoWithTheDesktop) {
    testsupport::TestFolder folder("gridmere-background-lifetime");
    bool ran = false;
    {
        // The desktop is destroyed before its loop ever turns, so the queued job is dropped
        // without running.
        Desktop desktop(folder.path());
        desktop.platform().background.run(WorkPriority::utility, [&]() -> std::function<void()> {
            ran = true;
            return nullptr;
        });
    }
    EXPECT_FALSE(ran);
}

// Concurrent mode, as play runs it: jobs start when handed over and run while the main
// thread goes on turning its loop.
class ConcurrentWorkTest : public SimBackgroundWorkTest {
protected:
    // Sets concurrent mode and a post handler that releases one semaphore permit per post, so
    // turnUntil can sleep until a worker posts its result.
    ConcurrentWorkTest() {
        desktop.background().setConcurrent(true);
        desktop.runLoop().setPostHandler([this] { posted_.release(); });
    }
    // Clears the handler here because posted_ is destroyed before the base fixture's desktop,
    // which could otherwise still call a handler that releases it.
    ~ConcurrentWorkTest() override { desktop.runLoop().setPostHandler({}); }

    // Turns the loop each time something is posted, until `done` holds: a result posted
    // from a worker thread is what ends the wait, not a clock.
    void turnUntil(const std::function<bool()>& done) {
        // Drains once before checking done(); a permit left by a post already drained only costs
        // one extra empty turn, never a missed wake-up.
        desktop.runLoop().runUntilIdle();
        while (!done()) {
            posted_.acquire();
            desktop.runLoop().runUntilIdle();
        }
    }

private:
    // Permits released by posts and not yet waited for; starts at zero.
    std::counting_semaphore<> posted_{0};
};

TEST_F(ConcurrentWorkTest, AJobRunsWhileTheMainThreadTurnsItsLoopAndItsResultLandsOnTheLoop) {
    std::latch started(1);
    // started tells the test the worker has entered the job, and release holds the job there until
    // the main thread has turned its loop.
    std::latch release(1);
    std::optional<bool> landedOnMain;
    // Without the constructor's setConcurrent(true), this job would not start until the loop
    // turned, and started.wait() below would block forever.
    work.run(WorkPriority::userInitiated, [&]() -> std::function<void()> {
        started.count_down();
        release.wait();
        return [&] { landedOnMain = desktop.runLoop().isMainThread(); };
    });
    // The job has started without the loop turning: it was handed over to a worker.
    started.wait();
    // It waits for the main thread, and the main thread is not waiting for it: its loop
    // turns and runs its own work.
    bool turned = false;
    desktop.runLoop().post([&] { turned = true; });
    desktop.runLoop().runUntilIdle();
    EXPECT_TRUE(turned);
    // The job is still held at release.wait(), so no result exists yet.
    EXPECT_FALSE(landedOnMain);
    EXPECT_EQ(desktop.background().finishedCount(), 0u);

    release.count_down();
    // Counting down release lets the job return; its posted result is what wakes turnUntil.
    turnUntil([&] { return landedOnMain.has_value(); });
    EXPECT_EQ(landedOnMain, true);
    EXPECT_EQ(desktop.background().finishedCount(WorkPriority::userInitiated), 1u);
}

TEST_F(ConcurrentWorkTest, AJobsCapturesSeeTheWorldAsItWasWhenTheJobWasHandedOver) {
    world.attachDisplay(World::makeDisplay("Built-in", {0, 0, 1440, 900}));
    const auto window = open(launch("Notes"), "Notes", {100, 100, 300, 200});
    std::atomic<bool> paintedLiveWorld = false;
    desktop.windowCapture().setPainter(
        [&](const World& seen, std::uint32_t number, double scale, bool) -> BitmapRef {
            // Atomic because the painter runs on the worker thread; the flag only ever goes from
            // false to true.
            paintedLiveWorld = paintedLiveWorld || &seen == &world;
            const auto* w = seen.findWindow(number);
            // A window absent from the seen world gives a null bitmap, which would fail the
            // ASSERT_TRUE on captured below.
            if (!w)
                return nullptr;
            // Size comes from the frame in the seen world times scale, so the expected 300 × 200
            // matches the frame as opened, not the 600 × 400 set by moveWindow.
            const int width = static_cast<int>(w->frame.width * scale);
            const int height = static_cast<int>(w->frame.height * scale);
            return std::make_shared<SimBitmap>(
                width, height,
                std::vector<std::uint32_t>(static_cast<std::size_t>(width * height), red));
        });

    std::latch release(1);
    std::optional<BitmapRef> captured;
    work.run(WorkPriority::utility, [&]() -> std::function<void()> {
        // Holds the capture until the main thread has both moved and closed the window.
        release.wait();
        // An empty lookup leaves image null rather than calling through it.
        const auto create = desktop.windowCapture().lookupCreateImage();
        BitmapRef image =
            create ? create(windowimage::nullRect, windowimage::listOptionIncludingWindow, window,
                            windowimage::boundsIgnoreFraming)
                   : nullptr;
        // captured by reference, image by value; the closure runs on the main thread and writes
        // captured there.
        return [&captured, image] { captured = image; };
    });
    // While the job waits, the main thread changes the world under it: the window grows,
    // then closes. A job reading the live world would find it gone (and race with these
    // writes).
    world.moveWindow(window, {100, 100, 600, 400});
    world.closeWindow(window);
    release.count_down();
    turnUntil([&] { return captured.has_value(); });

    ASSERT_TRUE(*captured);
    EXPECT_EQ((*captured)->pixelsWide(), 300u);
    EXPECT_EQ((*captured)->pixelsHigh(), 200u);
    EXPECT_FALSE(paintedLiveWorld);
}

// ---------------------------------------------------------------------------------------
// Images

// Left half red, right half blue.
std::shared_ptr<SimBitmap> halves(int width, int height) {
    // Rows go in top row first with x varying fastest; for width 8, columns 0–3 are red and 4–7
    // blue, and an odd width puts its middle column on the blue side because width / 2 truncates.
    std::vector<std::uint32_t> pixels;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            pixels.push_back(x < width / 2 ? red : blue);
    return std::make_shared<SimBitmap>(width, height, std::move(pixels));
}

TEST(SimImagesTest, DrawingStretchesTheWholeImageIntoTheRectangleWithTheOriginAtTheBottomLeft) {
    CallCounter counter;
    SimImages images(counter);
    auto context = images.createBitmapContext(4, 4);
    ASSERT_TRUE(context);
    // With no interpolation each destination pixel takes a single source colour, which the exact
    // equality checks below rely on.
    context->setInterpolationQuality(InterpolationQuality::none);
    // An 8 × 2 image squeezed into the lower half of a 4 × 4 context.
    context->drawImage(*halves(8, 2), {0, 0, 4, 2});
    const auto made = std::dynamic_pointer_cast<const SimBitmap>(context->makeImage());
    ASSERT_TRUE(made);
    ASSERT_EQ(made->width(), 4);
    ASSERT_EQ(made->height(), 4);
    // at counts rows from the top, so the rect at y 0–2 from the bottom fills rows 2 and 3; 8
    // columns squeeze into 4, giving red in columns 0–1 and blue in 2–3, and undrawn rows read 0.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(made->at(x, y), y < 2 ? 0u : (x < 2 ? red : blue))
                << "pixel " << x << "," << y;
    EXPECT_EQ(images.lastDrawQuality(), InterpolationQuality::none);
}

TEST(SimImagesTest, ContextsOfNoSizeOrBeyondTheLimitAreNotMade) {
    CallCounter counter;
    SimImages images(counter);
    EXPECT_FALSE(images.createBitmapContext(0, 10));
    EXPECT_FALSE(images.createBitmapContext(10, 0));
    // 40000 wide is refused even at a height of 1.
    EXPECT_FALSE(images.createBitmapContext(40000, 1));
    EXPECT_TRUE(images.createBitmapContext(1, 1));
    // All four calls are counted, the three refused ones included.
    EXPECT_EQ(counter.get("Images.createBitmapContext"), 4u);
}

TEST(SimImagesTest, AnImageShowsItsBitmapAtThePointSizeGiven) {
    CallCounter counter;
    SimImages images(counter);
    const BitmapRef bitmap = halves(320, 200);
    // A 320 × 200 bitmap shown at 160 × 100 points: size reports the points given, not the pixel
    // count.
    const ImageRef image = images.makeImage(bitmap, {160, 100});
    ASSERT_TRUE(image);
    EXPECT_EQ(image->size(), (Size{160, 100}));
    EXPECT_EQ(image->bitmap(), bitmap);
    // No bitmap, no image.
    EXPECT_FALSE(images.makeImage(nullptr, {1, 1}));
}

// ---------------------------------------------------------------------------------------
// Application icons

class SimIconTest : public SimDesktopTest {
protected:
    SimIconTest() : SimDesktopTest("gridmere-icon-tests") {}
};

TEST_F(SimIconTest, ARunningApplicationsIconIsItsColourAndInitialAndAnUnknownOneHasNone) {
    SimApp editor = World::makeApp("Editor");
    editor.color = 0x336699;
    const auto pid = world.launchApp(editor);
    Workspace& workspace = desktop.platform().workspace;

    const auto icon = std::dynamic_pointer_cast<const SimAppIcon>(workspace.applicationIcon(pid));
    ASSERT_TRUE(icon);
    // The icon carries the colour set on the app before launch.
    EXPECT_EQ(icon->color(), 0x336699u);
    EXPECT_EQ(icon->letter(), "E");
    EXPECT_EQ(icon->bitmap(), nullptr);
    // An unknown pid yields no icon rather than the generic one.
    EXPECT_EQ(workspace.applicationIcon(4242), nullptr);

    const auto generic =
        std::dynamic_pointer_cast<const SimAppIcon>(workspace.genericApplicationIcon());
    ASSERT_TRUE(generic);
    EXPECT_EQ(generic->letter(), "");
    // Both applicationIcon calls count, the unknown pid included; the generic icon call is not
    // counted under this key.
    EXPECT_EQ(desktop.counter().get("Workspace.applicationIcon"), 2u);
}

// One case per name; what labels the case.
struct InitialCase {
    const char* what;
    std::string name;
    std::string initial;
};

class SimIconInitialTest : public ::testing::TestWithParam<InitialCase> {};

TEST_P(SimIconInitialTest, TakesTheFirstWholeCharacter) {
    EXPECT_EQ(SimAppIcon::initialOf(GetParam().name), GetParam().initial);
}

// The first three cases expect the leading character whole, however many bytes it takes; the last
// three expect "?" for an empty name, a name opening with a continuation byte, and a sequence that
// ends too soon.
INSTANTIATE_TEST_SUITE_P(Names, SimIconInitialTest,
                         ::testing::Values(InitialCase{"ascii", "Mail", "M"},
                                           InitialCase{"two bytes", "\xC3\x89tude", "\xC3\x89"},
                                           InitialCase{"four bytes", "\xF0\x9F\x93\x9D Notes",
                                                       "\xF0\x9F\x93\x9D"},
                                           InitialCase{"empty", "", "?"},
                                           InitialCase{"continuation byte first", "\x80oops", "?"},
                                           InitialCase{"cut short", "\xE2\x82", "?"}));

} // namespace
} // namespace gridmere::sim
