/*
 * Tests WindowScanner against a simulated desktop in two parts. The first is the static rule that
 * turns a capture's pixel size and a maximum point size into thumbnail pixels. The second is the
 * asynchronous thumbnail() path: a permission check, a capture lookup, a background job and
 * delivery on the main thread. The fixture launches one application window on a Retina display
 * with screen recording granted. Each test then changes the world, calls request(), turns the run
 * loop with runUntilIdle and inspects what the callback stored, while operation counters show
 * which platform calls were made.
 */
#include "ui/WindowScanner.hpp"

#include "render/DesktopRenderer.hpp"
#include "support/CaseNames.hpp"
#include "support/SimDesktop.hpp"

#include <cmath>
#include <gtest/gtest.h>
#include <optional>

namespace gridmere {
namespace {

using testsupport::PrintTo;

using sim::Permission;
using sim::SimBitmap;
using sim::World;
using PixelSize = WindowScanner::PixelSize;

// ---------------------------------------------------------------------------------------
// The scaling rule

struct SizeCase {
    const char* what;
    std::size_t width;
    std::size_t height;
    Size maxSize;
    std::optional<PixelSize> expected;
};

class ThumbnailSizeTest : public ::testing::TestWithParam<SizeCase> {};

TEST_P(ThumbnailSizeTest, FitsTwiceTheMaximumWithoutEnlarging) {
    const auto& c = GetParam();
    // The bound is twice maxSize, scaled uniformly and never enlarged. For example, 3200 × 2000
    // into 320 × 200 scales by 0.1, and 1000 × 4000 into 440 × 280 scales by min(0.44, 0.07) =
    // 0.07, giving 70 × 280. Sides are truncated, a side truncated to 0 becomes 1, and a zero side
    // or a NaN maximum yields no size.
    EXPECT_EQ(WindowScanner::thumbnailPixelSize(c.width, c.height, c.maxSize), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Captures, ThumbnailSizeTest,
    ::testing::Values(
        SizeCase{"large capture scaled down", 3200, 2000, {160, 100}, PixelSize{320, 200}},
        SizeCase{"small capture never enlarged", 100, 50, {160, 100}, PixelSize{100, 50}},
        SizeCase{
            "a side truncated to zero becomes one pixel", 4000, 1, {160, 100}, PixelSize{320, 1}},
        SizeCase{"the height limits a tall capture", 1000, 4000, {220, 140}, PixelSize{70, 280}},
        SizeCase{"truncation, not rounding", 999, 999, {100, 100}, PixelSize{200, 200}},
        SizeCase{"wide capture at the tile's maximum", 880, 160, {220, 140}, PixelSize{440, 80}},
        SizeCase{"no width", 0, 100, {160, 100}, std::nullopt},
        SizeCase{"no height", 100, 0, {160, 100}, std::nullopt},
        SizeCase{"a maximum that is not a number", 100, 100, {std::nan(""), 100}, std::nullopt}));

// ---------------------------------------------------------------------------------------
// Thumbnails of simulated windows

class WindowScannerTest : public sim::SimDesktopTest {
protected:
    WindowScannerTest() : SimDesktopTest("gridmere-scanner-tests") {
        desktop.windowCapture().setPainter(render::windowBitmapPainter());
        world.attachDisplay(World::makeDisplay("Retina", {0, 0, 1800, 1200}));
        sim::SimApp editor = World::makeApp("Editor");
        editor.color = editorColor;
        pid = world.launchApp(editor);
        // 1600 × 1000 points: a 3200 × 2000-pixel capture on the Retina display.
        window = open(pid, "Draft", {50, 50, 1600, 1000});
        // Thumbnails need Screen Recording, which a Mac grants nobody by itself; the tests
        // of its absence take it away again.
        world.grantAtLaunch(Permission::screenRecording);
    }

    // Requests a thumbnail; `result` is set when it arrives.
    void request(Size maxSize = {160, 100}) {
        // The callback records that it ran, the image it received (empty when nothing was
        // captured) and whether it ran on the main thread. This lets tests tell an immediate reply
        // from one that comes after the loop turns.
        scanner->thumbnail(window, maxSize, [this](ImageRef image) {
            arrived = true;
            result = std::move(image);
            arrivedOnMain = desktop.runLoop().isMainThread();
        });
    }

    std::uint64_t calls(std::string_view operation) { return desktop.counter().get(operation); }

    static constexpr std::uint32_t editorColor = 0x3366cc;
    std::shared_ptr<WindowScanner> scanner = WindowScanner::create(desktop.platform());
    std::int32_t pid = 0;
    std::uint32_t window = 0;
    bool arrived = false;
    bool arrivedOnMain = false;
    ImageRef result;
};

TEST_F(WindowScannerTest, ALargeCaptureBecomesAHalfSizeBitmapOfTheWindowsContents) {
    request();
    // The capture runs in a background job: nothing arrives before the loop turns.
    EXPECT_FALSE(arrived);
    desktop.runLoop().runUntilIdle();
    ASSERT_TRUE(arrived);
    EXPECT_TRUE(arrivedOnMain);
    ASSERT_TRUE(result);
    // The point size equals the 160 × 100 maximum, while the bitmap holds 320 × 200 pixels, twice
    // that, scaled down from the 3200 × 2000-pixel capture.
    EXPECT_EQ(result->size(), (Size{160, 100}));
    const auto bitmap = std::dynamic_pointer_cast<const SimBitmap>(result->bitmap());
    ASSERT_TRUE(bitmap);
    EXPECT_EQ(bitmap->width(), 320);
    EXPECT_EQ(bitmap->height(), 200);
    // The lower middle of a window is its application's plain colour, opaque.
    EXPECT_EQ(bitmap->at(160, 150), 0xff000000u | editorColor);
    EXPECT_EQ(desktop.images().lastDrawQuality(), InterpolationQuality::medium);
    EXPECT_EQ(desktop.background().finishedCount(WorkPriority::utility), 1u);
}

TEST_F(WindowScannerTest, ASmallCaptureKeepsItsPixelsAndShowsAtHalfTheirSize) {
    world.moveWindow(window, {50, 50, 50, 25}); // 100 × 50 pixels
    request();
    desktop.runLoop().runUntilIdle();
    ASSERT_TRUE(result);
    // A 50 × 25-point window captures as 100 × 50 pixels, which fits inside the 320 × 200 bound.
    // The pixels stay as they are, and the image reports half their size in points.
    EXPECT_EQ(result->size(), (Size{50, 25}));
    EXPECT_EQ(result->bitmap()->pixelsWide(), 100u);
    EXPECT_EQ(result->bitmap()->pixelsHigh(), 50u);
}

TEST_F(WindowScannerTest, AWindowClosedBeforeItsCaptureGivesNothing) {
    request();
    world.closeWindow(window);
    desktop.runLoop().runUntilIdle();
    EXPECT_TRUE(arrived);
    EXPECT_FALSE(result);
    // The capture is still attempted once after the window closes, and the callback still runs,
    // with an empty image.
    EXPECT_EQ(calls("WindowCapture.createImage"), 1u);
}

TEST_F(WindowScannerTest, WithoutScreenRecordingNothingIsCapturedAndNoJobStarts) {
    world.revoke(Permission::screenRecording);
    request();
    // Without the permission, the callback runs synchronously inside request(), before any turn of
    // the loop.
    EXPECT_TRUE(arrived); // at once
    EXPECT_FALSE(result);
    desktop.runLoop().runUntilIdle();
    EXPECT_EQ(calls("BackgroundWork.run"), 0u);
    EXPECT_EQ(calls("WindowCapture.lookupCreateImage"), 0u);
    EXPECT_EQ(calls("WindowCapture.createImage"), 0u);
}

TEST_F(WindowScannerTest, WithoutACaptureFunctionEveryThumbnailIsAbsentAndTheLookupIsMadeOnce) {
    world.faults().windowCaptureUnavailable = true;
    for (int i = 0; i < 3; ++i) {
        arrived = false;
        request();
        desktop.runLoop().runUntilIdle();
        EXPECT_TRUE(arrived);
        EXPECT_FALSE(result);
    }
    // Three requests with the capture function missing make only one lookup, because the missing
    // result is remembered.
    EXPECT_EQ(calls("WindowCapture.lookupCreateImage"), 1u);
    // Once found missing, it stays missing: the system does not grow it later.
    world.faults().windowCaptureUnavailable = false;
    // Clearing the fault changes nothing: no new lookup is made, so the thumbnail stays absent.
    request();
    desktop.runLoop().runUntilIdle();
    EXPECT_FALSE(result);
    EXPECT_EQ(calls("WindowCapture.lookupCreateImage"), 1u);
}

TEST_F(WindowScannerTest, TheJobFinishesWhenTheScannerIsLetGo) {
    request();
    // Releasing the test's handle to the scanner does not cancel the pending job; the callback
    // still runs with a captured image.
    scanner.reset();
    desktop.runLoop().runUntilIdle();
    EXPECT_TRUE(arrived);
    EXPECT_TRUE(result);
}

TEST_F(WindowScannerTest, ThePermissionIsAskedForWithoutPromptingWhenChecked) {
    world.revoke(Permission::screenRecording);
    // Checking the permission raises no prompt; only requestScreenCapture adds one. After the
    // grant, the check reports granted once the process has been relaunched.
    EXPECT_FALSE(WindowScanner::screenCaptureGranted(desktop.platform().permissions));
    EXPECT_EQ(world.prompts(Permission::screenRecording), 0u);
    WindowScanner::requestScreenCapture(desktop.platform().permissions);
    EXPECT_EQ(world.prompts(Permission::screenRecording), 1u);
    world.grant(Permission::screenRecording);
    world.launchOwnProcess();
    EXPECT_TRUE(WindowScanner::screenCaptureGranted(desktop.platform().permissions));
}

} // namespace
} // namespace gridmere
