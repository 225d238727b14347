#include "sim/Desktop.hpp"
#include "support/SimDesktop.hpp"

#include <gtest/gtest.h>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace gridmere::sim {
namespace {

constexpr std::uint32_t red = 0xffff0000;
constexpr std::uint32_t blue = 0xff0000ff;

// ---------------------------------------------------------------------------------------
// Background work

class SimBackgroundWorkTest : public SimDesktopTest {
protected:
    SimBackgroundWorkTest() : SimDesktopTest("gridmere-background-tests") {}
    BackgroundWork& work = desktop.platform().background;
};

TEST_F(SimBackgroundWorkTest, JobsRunOffTheMainThreadAndTheirResultsLandOnItInOrder) {
    std::vector<std::string> log;
    std::vector<bool> jobOnMain;
    std::mutex mutex;
    for (const char* name : {"first", "second", "third"})
        work.run(WorkPriority::utility, [&, name]() -> std::function<void()> {
            {
                std::lock_guard lock(mutex);
                jobOnMain.push_back(desktop.runLoop().isMainThread());
            }
            return [&, name] {
                log.push_back(std::string(name) +
                              (desktop.runLoop().isMainThread() ? "@main" : "@other"));
            };
        });
    // Nothing has started: a job waits for the run loop to turn.
    EXPECT_EQ(desktop.background().waitingCount(), 3u);
    EXPECT_TRUE(log.empty());

    desktop.runLoop().runUntilIdle();
    EXPECT_EQ(jobOnMain, (std::vector<bool>{false, false, false}));
    EXPECT_EQ(log, (std::vector<std::string>{"first@main", "second@main", "third@main"}));
    EXPECT_EQ(desktop.background().finishedCount(WorkPriority::utility), 3u);
    EXPECT_EQ(desktop.counter().get("BackgroundWork.run"), 3u);
}

TEST_F(SimBackgroundWorkTest, ResultsLandAfterWorkPostedBeforeThemAndJobsStartedByResultsRunToo) {
    std::vector<std::string> log;
    desktop.runLoop().post([&] { log.push_back("posted"); });
    work.run(WorkPriority::userInitiated, [&]() -> std::function<void()> {
        return [&] {
            log.push_back("outer");
            work.run(WorkPriority::utility,
                     [&]() -> std::function<void()> { return [&] { log.push_back("inner"); }; });
        };
    });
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
    work.run(WorkPriority::utility, []() -> std::function<void()> { return nullptr; });
    desktop.runLoop().runUntilIdle();
    EXPECT_EQ(log, (std::vector<std::string>{"kept"}));
    EXPECT_EQ(desktop.background().finishedCount(), 3u);
}

TEST(SimBackgroundWorkLifetimeTest, JobsThatNeverStartedGoWithTheDesktop) {
    testsupport::TestFolder folder("gridmere-background-lifetime");
    bool ran = false;
    {
        Desktop desktop(folder.path());
        desktop.platform().background.run(WorkPriority::utility, [&]() -> std::function<void()> {
            ran = true;
            return nullptr;
        });
    }
    EXPECT_FALSE(ran);
}

// ---------------------------------------------------------------------------------------
// Images

// Left half red, right half blue.
std::shared_ptr<SimBitmap> halves(int width, int height) {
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
    context->setInterpolationQuality(InterpolationQuality::none);
    // An 8 × 2 image squeezed into the lower half of a 4 × 4 context.
    context->drawImage(*halves(8, 2), {0, 0, 4, 2});
    const auto made = std::dynamic_pointer_cast<const SimBitmap>(context->makeImage());
    ASSERT_TRUE(made);
    ASSERT_EQ(made->width(), 4);
    ASSERT_EQ(made->height(), 4);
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
    EXPECT_FALSE(images.createBitmapContext(40000, 1));
    EXPECT_TRUE(images.createBitmapContext(1, 1));
    EXPECT_EQ(counter.get("Images.createBitmapContext"), 4u);
}

TEST(SimImagesTest, AnImageShowsItsBitmapAtThePointSizeGiven) {
    CallCounter counter;
    SimImages images(counter);
    const BitmapRef bitmap = halves(320, 200);
    const ImageRef image = images.makeImage(bitmap, {160, 100});
    ASSERT_TRUE(image);
    EXPECT_EQ(image->size(), (Size{160, 100}));
    EXPECT_EQ(image->bitmap(), bitmap);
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
    EXPECT_EQ(icon->color(), 0x336699u);
    EXPECT_EQ(icon->letter(), "E");
    EXPECT_EQ(icon->bitmap(), nullptr);
    EXPECT_EQ(workspace.applicationIcon(4242), nullptr);

    const auto generic =
        std::dynamic_pointer_cast<const SimAppIcon>(workspace.genericApplicationIcon());
    ASSERT_TRUE(generic);
    EXPECT_EQ(generic->letter(), "");
    EXPECT_EQ(desktop.counter().get("Workspace.applicationIcon"), 2u);
}

struct InitialCase {
    const char* what;
    std::string name;
    std::string initial;
};

class SimIconInitialTest : public ::testing::TestWithParam<InitialCase> {};

TEST_P(SimIconInitialTest, TakesTheFirstWholeCharacter) {
    EXPECT_EQ(SimAppIcon::initialOf(GetParam().name), GetParam().initial);
}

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
