#include "display/TopologyRecallService.hpp"

#include "accessibility/WindowAccessor.hpp"
#include "support/CaseNames.hpp"
#include "support/SimDesktop.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace gridmere {
namespace {

using testsupport::PrintTo;

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAre;

constexpr Rect panelBounds{0, 0, 1440, 900};      // visible frame 0, 25, 1440, 875
constexpr Rect studioBounds{1440, 0, 2560, 1440}; // visible frame 1440, 25, 2560, 1415

// "Café" spelled with a precomposed é and with e + combining acute accent.
const std::string cafeComposed = "Caf\xC3\xA9";
const std::string cafeDecomposed = "Cafe\xCC\x81";

// Lists the simulated windows front to back, full-screen ones and ones whose frames no
// window-list record could match included (as the system does while the user is on their
// Space), so that restore and capture can be shown what enumeration leaves out; moves go
// through the real accessor.
class FrontToBackPlacer final : public WindowPlacing {
public:
    FrontToBackPlacer(sim::World& world, Platform& platform) : world_(world), accessor_(platform) {}

    std::vector<PlacedWindow> allWindows() override {
        std::vector<PlacedWindow> listed;
        for (const auto& w : world_.windows()) {
            if (w.minimized)
                continue;
            const auto* app = world_.findApp(w.pid);
            listed.push_back(
                {ManagedWindow{w.number, w.pid, app ? app->name : "", w.title, w.frame},
                 sim::SimAccessibility::windowElement(w)});
        }
        return listed;
    }
    void setFrame(const AXElement& window, const Rect& frame) override {
        accessor_.setFrame(window, frame);
    }

private:
    sim::World& world_;
    WindowAccessor accessor_;
};

struct Handled {
    double time = 0;
    std::string id;
    int restored = 0;
    // The time is when the handling ended: the settle's deadline plus what the
    // applications took to answer the capture's and the restore's calls (a few
    // milliseconds each, as healthy ones do, hundreds of them), so it matches to within a
    // second, still far from the next event of any test here.
    friend bool operator==(const Handled& a, const Handled& b) {
        return std::abs(a.time - b.time) <= 1.0 && a.id == b.id && a.restored == b.restored;
    }
    friend void PrintTo(const Handled& h, std::ostream* os) {
        *os << "{" << h.time << " " << h.id << " restored " << h.restored << "}";
    }
};

// The desktop and its folder belong to the base, so they outlive the services below,
// which are let go first.
class RecallTest : public sim::SimDesktopTest {
protected:
    RecallTest() : SimDesktopTest("gridmere-recall") {
        auto panel = sim::World::makeDisplay("Panel", panelBounds);
        panel.builtin = true;
        world.attachDisplay(panel);
    }
    sim::SimRunLoop& loop() { return desktop.runLoop(); }
    Platform& platform() { return desktop.platform(); }

    void attachStudio() { world.attachDisplay(sim::World::makeDisplay("Studio", studioBounds)); }
    static std::string uuid(const std::string& display) { return sim::World::uuidForName(display); }
    Rect visibleFrame(const std::string& display) {
        return world.visibleFrameAX(*world.displayNamed(display));
    }

    // The service over the real accessor, or over `placer`.
    void makeService(std::shared_ptr<WindowPlacing> placer = nullptr) {
        store = std::make_shared<ProfileStore>(platform());
        monitor = std::make_shared<DisplayTopologyMonitor>(platform(), 1.5);
        if (!placer)
            placer = std::make_shared<WindowAccessor>(platform());
        service = std::make_shared<TopologyRecallService>(platform(), placer, store, monitor);
        service->onTopologyHandled = [this](const TopologySignature& s, int restored) {
            handled.push_back({now(), s.id, restored});
        };
    }
    void makeServiceListingFrontToBack() {
        makeService(std::make_shared<FrontToBackPlacer>(world, platform()));
    }

    double now() { return std::round(loop().now() * 1e6) / 1e6; }
    void runTo(double time) { loop().runFor(time - loop().now()); }
    void setInterval(PlistValue seconds) {
        desktop.preferences().set(TopologyRecallService::autoCaptureIntervalKey,
                                  std::move(seconds));
    }

    // An on-demand capture, and the turns of the run loop its listing takes.
    void captureNow() {
        service->captureCurrent();
        loop().runUntilIdle();
        EXPECT_FALSE(service->busy());
    }
    // A restore carried through; the number of moves it made.
    int restoreNow() {
        std::optional<int> moved;
        service->restore([&](int count) { moved = count; });
        loop().runUntilIdle();
        EXPECT_TRUE(moved) << "the restore did not finish";
        return moved.value_or(-1);
    }

    std::uint64_t writes() { return desktop.fileSystem().writeCount(store->url()); }
    std::uint64_t listings() { return desktop.counter().get("WindowList.copyWindowInfo"); }
    std::string currentId() { return TopologySignature::current(platform()).id; }
    std::vector<SavedPlacement> placements() {
        auto profile = store->profile(service->currentSignature().id);
        return profile ? profile->placements : std::vector<SavedPlacement>{};
    }
    void storePlacements(std::vector<SavedPlacement> placements) {
        store->save({currentId(), "Saved", std::move(placements)});
    }
    const SavedPlacement* placementTitled(const std::vector<SavedPlacement>& all,
                                          const std::string& title,
                                          const std::string& display = "Panel") {
        for (const auto& p : all)
            if (p.windowTitle == title && p.displayUUID == uuid(display))
                return &p;
        return nullptr;
    }
    std::string fileText() {
        std::ifstream in(store->url(), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }

    std::shared_ptr<ProfileStore> store;
    std::shared_ptr<DisplayTopologyMonitor> monitor;
    std::shared_ptr<TopologyRecallService> service;
    std::vector<Handled> handled;
};

MATCHER_P(WithinAPointOf, expected, "") {
    const Rect& r = arg;
    return r.equalWithin(expected, 1);
}

MATCHER_P2(NormalizedNear, frame, visible, "") {
    const NormalizedRect want = ScreenGeometry::normalize(frame, visible);
    const NormalizedRect& got = arg;
    return std::abs(got.x - want.x) < 1e-9 && std::abs(got.y - want.y) < 1e-9 &&
           std::abs(got.w - want.w) < 1e-9 && std::abs(got.h - want.h) < 1e-9;
}

// --- Settings -------------------------------------------------------------------------------

TEST_F(RecallTest, SettingsAreReadOnEveryAccessAndOtherTypesReadAsTheDefault) {
    makeService();
    struct BoolCase {
        std::optional<PlistValue> stored;
        bool expected;
    };
    for (const auto& c : std::vector<BoolCase>{{std::nullopt, true},
                                               {PlistValue(false), false},
                                               {PlistValue(true), true},
                                               {PlistValue("no"), true},
                                               {PlistValue(0), true}}) {
        if (c.stored)
            desktop.preferences().set(TopologyRecallService::autoRestoreKey, *c.stored);
        else
            desktop.preferences().remove(TopologyRecallService::autoRestoreKey);
        EXPECT_EQ(service->autoRestore(), c.expected);
    }
    service->setAutoRestore(false);
    EXPECT_EQ(desktop.preferences().get(TopologyRecallService::autoRestoreKey), PlistValue(false));
    EXPECT_FALSE(service->autoRestore());

    struct IntervalCase {
        std::optional<PlistValue> stored;
        double expected;
    };
    for (const auto& c : std::vector<IntervalCase>{{std::nullopt, 5},
                                                   {PlistValue(12), 12},
                                                   {PlistValue(2.5), 2.5},
                                                   {PlistValue(0), 0},
                                                   {PlistValue(-1.0), -1},
                                                   {PlistValue("7"), 5},
                                                   {PlistValue(true), 5}}) {
        if (c.stored)
            setInterval(*c.stored);
        else
            desktop.preferences().remove(TopologyRecallService::autoCaptureIntervalKey);
        EXPECT_EQ(service->autoCaptureInterval(), c.expected);
    }
}

class NoTimerTest : public RecallTest, public ::testing::WithParamInterface<double> {};

TEST_P(NoTimerTest, IntervalNotAboveZeroMeansCapturesOnlyAtAnnouncementsAndOnDemand) {
    setInterval(GetParam());
    const auto pid = launch("Editor");
    open(pid, "A", {100, 100, 600, 400});
    makeService();
    service->start();
    EXPECT_EQ(writes(), 1u); // the new setup's profile
    loop().runFor(60);
    EXPECT_EQ(listings(), 0u);
    EXPECT_EQ(writes(), 1u);
    EXPECT_EQ(loop().pendingCount(), 0u);

    attachStudio(); // the announcement still captures
    loop().runUntilIdle();
    EXPECT_EQ(writes(), 2u);
    EXPECT_EQ(placements().size(), 1u);
    loop().runFor(60);
    captureNow();
    EXPECT_EQ(placements().size(), 1u); // into the new setup's profile now
    EXPECT_EQ(store->profile(service->currentSignature().id)->name, "Built-in + 1 display");
}

INSTANTIATE_TEST_SUITE_P(ZeroAndNegative, NoTimerTest, ::testing::Values(0.0, -3.0));

// --- Periodic capture -----------------------------------------------------------------------

TEST_F(RecallTest, PeriodicCaptureWritesOnlyWhenWindowsMoveOpenOrClose) {
    const auto editor = launch("Editor");
    const auto notes = launch("Notes");
    const auto a = open(editor, "A", {100, 100, 600, 400});
    open(editor, "B", {200, 150, 600, 400});
    open(notes, "Today", {700, 300, 500, 500});
    makeService();
    service->start();
    EXPECT_EQ(writes(), 1u);

    runTo(4.9);
    EXPECT_EQ(listings(), 0u);
    runTo(5.1); // the first tick always captures
    EXPECT_EQ(writes(), 2u);
    EXPECT_EQ(placements().size(), 3u);

    // An unchanged desktop: a listing per tick and not a single write.
    const auto listingsBefore = listings();
    runTo(65.1);
    EXPECT_EQ(listings() - listingsBefore, 12u);
    EXPECT_EQ(writes(), 2u);

    // A new title alone is no change of the window state.
    world.renameWindow(a, "A (edited)");
    runTo(70.1);
    EXPECT_EQ(writes(), 2u);

    // One point is enough, and is captured once, at the next tick.
    world.moveWindow(a, {101, 100, 600, 400});
    runTo(74.9);
    EXPECT_EQ(writes(), 2u);
    runTo(75.1);
    EXPECT_EQ(writes(), 3u);
    const auto afterMove = placements();
    const auto* moved = placementTitled(afterMove, "A (edited)");
    ASSERT_NE(moved, nullptr);
    EXPECT_THAT(moved->normalized, NormalizedNear(Rect{101, 100, 600, 400}, visibleFrame("Panel")));
    runTo(90.1);
    EXPECT_EQ(writes(), 3u);

    const auto c = open(notes, "Tomorrow", {300, 300, 400, 300});
    runTo(95.1);
    EXPECT_EQ(writes(), 4u);
    world.closeWindow(c);
    runTo(100.1);
    EXPECT_EQ(writes(), 5u);
}

TEST_F(RecallTest, PeriodicCaptureRestsThreeSecondsAfterASettleAndWhileTheDisplaysAreInFlux) {
    setInterval(1.0);
    const auto editor = launch("Editor");
    // The schedule is checked to a tenth of a second from tick to tick: the application
    // answers at once, so that the captures' calls add nothing to the virtual clock.
    world.findApp(editor)->latency = sim::AnswerTimes::fixed(0);
    const auto a = open(editor, "A", {100, 100, 600, 400});
    makeService();
    service->start();
    const auto panelOnly = service->currentSignature().id;
    runTo(1.5);
    EXPECT_EQ(writes(), 2u); // start, first tick

    attachStudio(); // t = 1.5: the announcement captures into the panel's profile
    EXPECT_EQ(writes(), 3u);
    runTo(2.9); // ticks at 2: in flux
    EXPECT_EQ(writes(), 3u);
    runTo(3.1); // settle at 3.0: the new setup's profile, nothing to restore
    const auto both = currentId();
    EXPECT_THAT(handled, ElementsAre(Handled{3.0, both, 0}));
    EXPECT_EQ(writes(), 4u);
    EXPECT_NE(both, panelOnly);

    runTo(5.9); // ticks at 4 and 5 rest (until 6.0)
    EXPECT_EQ(writes(), 4u);
    EXPECT_THAT(placements(), IsEmpty());
    // The first tick after the rest captures into the new profile, although the windows
    // are as they were at the last tick.
    runTo(6.1);
    EXPECT_EQ(writes(), 5u);
    EXPECT_EQ(placements().size(), 1u);
    runTo(9.5);
    EXPECT_EQ(writes(), 5u);

    // A change that comes only as a screen-parameters notification: the monitor is in flux
    // without an announcement; the ticks still wait, and the same setup restores nothing.
    world.setDock("Panel", sim::DockEdge::bottom, 60); // t = 9.5, settles at 11.0
    world.moveWindow(a, {200, 100, 600, 400});
    runTo(10.9);
    EXPECT_EQ(writes(), 5u);
    runTo(13.9); // resting until 14.0
    EXPECT_EQ(writes(), 5u);
    EXPECT_THAT(handled, ElementsAre(Handled{3.0, both, 0}, Handled{11.0, both, 0}));
    EXPECT_EQ(frameOf(a), (Rect{200, 100, 600, 400}));
    runTo(14.1);
    EXPECT_EQ(writes(), 6u);
}

TEST_F(RecallTest, StartingTwiceKeepsOneTimer) {
    const auto editor = launch("Editor");
    open(editor, "A", {100, 100, 600, 400});
    makeService();
    service->start();
    service->start();
    runTo(5.5);
    const auto before = listings();
    runTo(25.5);
    EXPECT_EQ(listings() - before, 4u);
    EXPECT_EQ(desktop.displays().registrationCount(), 1u);
}

TEST_F(RecallTest, ADroppedServiceStopsItsTimerAndTheMonitor) {
    const auto editor = launch("Editor");
    open(editor, "A", {100, 100, 600, 400});
    makeService();
    service->start();
    ASSERT_EQ(loop().timerCount(), 1u);
    std::weak_ptr<TopologyRecallService> weak = service;
    service.reset();
    EXPECT_TRUE(weak.expired());
    // What it started went with it: the timer and the monitor it started.
    EXPECT_EQ(loop().timerCount(), 0u);
    EXPECT_FALSE(monitor->isStarted());
    EXPECT_EQ(desktop.displays().registrationCount(), 0u);
    attachStudio();
    loop().runFor(30);
    EXPECT_EQ(writes(), 1u);
    EXPECT_EQ(listings(), 0u);
    EXPECT_THAT(handled, IsEmpty());
}

// --- Capture --------------------------------------------------------------------------------

TEST_F(RecallTest, UnpluggingCapturesTheLayoutBeingLeftAtTheAnnouncement) {
    setInterval(0.0); // nothing but the announcement captures
    attachStudio();
    const auto editor = launch("Editor");
    const auto notes = launch("Notes");
    const auto left = open(notes, "Today", {100, 100, 600, 400});
    const auto a = open(editor, "A", {1600, 100, 800, 600});
    const auto b = open(editor, "B", {2400, 300, 1000, 700});
    makeService();
    service->start();
    const auto both = service->currentSignature();
    world.moveWindow(a, {1700, 200, 800, 600}); // the user's last move before unplugging

    world.detachDisplay("Studio");
    loop().runUntilIdle(); // the capture asks the applications over the next turns
    // The system has moved the windows onto the panel...
    EXPECT_TRUE(panelBounds.contains(frameOf(a).center()));
    EXPECT_TRUE(panelBounds.contains(frameOf(b).center()));
    // ...but the setup being left has them where they were, on the studio display.
    const auto saved = store->profile(both.id)->placements;
    ASSERT_EQ(saved.size(), 3u);
    ASSERT_NE(placementTitled(saved, "A", "Studio"), nullptr);
    EXPECT_THAT(placementTitled(saved, "A", "Studio")->normalized,
                NormalizedNear(Rect{1700, 200, 800, 600}, Rect{1440, 25, 2560, 1415}));
    ASSERT_NE(placementTitled(saved, "B", "Studio"), nullptr);
    EXPECT_THAT(placementTitled(saved, "B", "Studio")->normalized,
                NormalizedNear(Rect{2400, 300, 1000, 700}, Rect{1440, 25, 2560, 1415}));
    ASSERT_NE(placementTitled(saved, "Today", "Panel"), nullptr);
    const auto writesAtAnnouncement = writes();

    // Only the first announcement of a change period captures: by a second one the
    // system may have moved the windows already.
    monitor->onTopologyWillChange();
    EXPECT_EQ(writes(), writesAtAnnouncement);

    loop().runFor(2);
    EXPECT_NE(service->currentSignature().id, both.id);
    EXPECT_THAT(store->profile(service->currentSignature().id)->placements, IsEmpty());
    EXPECT_EQ(frameOf(left), (Rect{100, 100, 600, 400}));
}

TEST_F(RecallTest, MergeKeepsTheNewestPlacementPerKeyAndTheUnseenOnesInFront) {
    const auto editor = launch("Editor");
    // Listed front to back: Dup at 350, Dup at 300, Café.
    open(editor, cafeDecomposed, {100, 100, 600, 400});
    open(editor, "Dup", {300, 300, 400, 300});
    open(editor, "Dup", {350, 350, 400, 300});
    makeService();
    const SavedPlacement gone1{"com.example.gone", "Gone 1", uuid("Panel"), {0, 0, 0.5, 1}};
    const SavedPlacement gone2{"com.example.gone", "Gone 2", uuid("Panel"), {0.5, 0, 0.5, 1}};
    const SavedPlacement oldCafe{"com.example.editor", cafeComposed, uuid("Panel"), {0, 0, 1, 1}};
    storePlacements({gone1, oldCafe, gone2});

    captureNow();

    const auto saved = placements();
    ASSERT_EQ(saved.size(), 4u);
    EXPECT_EQ(saved[0], gone1);
    EXPECT_EQ(saved[1], gone2);
    // Two windows with one key: the later in the list wins.
    EXPECT_EQ(saved[2].windowTitle, "Dup");
    EXPECT_THAT(saved[2].normalized,
                NormalizedNear(Rect{300, 300, 400, 300}, visibleFrame("Panel")));
    // The two spellings of the title are one key: the old placement is replaced.
    EXPECT_EQ(saved[3].windowTitle, cafeDecomposed);
    EXPECT_THAT(saved[3].normalized,
                NormalizedNear(Rect{100, 100, 600, 400}, visibleFrame("Panel")));
}

TEST_F(RecallTest, AWindowMovedToAnotherDisplayKeepsItsPlacementOnTheFirst) {
    attachStudio();
    const auto editor = launch("Editor");
    const auto a = open(editor, "A", {100, 100, 600, 400});
    makeService();
    captureNow();
    world.moveWindow(a, {2000, 100, 600, 400});
    captureNow();
    const auto saved = placements();
    ASSERT_EQ(saved.size(), 2u);
    EXPECT_EQ(saved[0].displayUUID, uuid("Panel"));
    EXPECT_EQ(saved[1].displayUUID, uuid("Studio"));
}

TEST_F(RecallTest, AProfileKeepsThe300NewestPlacements) {
    const auto editor = launch("Editor");
    for (int i = 0; i < 10; ++i)
        open(editor, "New " + std::to_string(9 - i), {10.0 * i, 40, 500, 400});
    makeService();
    std::vector<SavedPlacement> full;
    for (int i = 0; i < 300; ++i)
        full.push_back(
            {"com.example.old", "Old " + std::to_string(i), uuid("Panel"), {0, 0, 1, 1}});
    storePlacements(full);

    captureNow();

    const auto saved = placements();
    ASSERT_EQ(saved.size(), 300u);
    EXPECT_EQ(saved.front().windowTitle, "Old 10");
    EXPECT_EQ(saved[289].windowTitle, "Old 299");
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(saved[290 + static_cast<std::size_t>(i)].windowTitle, "New " + std::to_string(i));
    const auto file = ProfileStore::decode(fileText());
    ASSERT_TRUE(file.profiles);
    EXPECT_EQ(file.profiles->front().placements.size(), 300u);
}

TEST_F(RecallTest, CaptureLeavesOutWhatItCannotPlaceOrCouldNotBeDraggedBackFrom) {
    auto noDisplayUUID = sim::World::makeDisplay("Projector", {-1024, 0, 1024, 768});
    noDisplayUUID.uuid.reset();
    world.attachDisplay(noDisplayUUID);
    const auto editor = launch("Editor");
    auto anonymous = sim::World::makeApp("Anonymous");
    anonymous.bundleId.reset();
    const auto anon = world.launchApp(anonymous);
    open(editor, "", {100, 100, 600, 400});           // empty title: kept as it is
    open(editor, "Lost", {5000, 5000, 300, 200});     // on no screen: out of reach
    open(anon, "No bundle", {200, 200, 300, 200});    // no bundle identifier
    open(editor, "Projected", {-900, 100, 300, 200}); // its display has no UUID
    open(editor, "Full", {300, 300, 300, 200}, [](sim::SimWindow& w) { w.fullscreen = true; });
    makeServiceListingFrontToBack();

    captureNow();

    const auto saved = placements();
    std::vector<std::string> titles;
    for (const auto& p : saved)
        titles.push_back(p.windowTitle + "@" + (p.displayUUID == uuid("Panel") ? "Panel" : "?"));
    EXPECT_THAT(titles, UnorderedElementsAre("@Panel"));
}

// A window whose title bar the user could not reach (above the menu bar, or on no
// display) is never saved there: its placement stays the last reachable one, however
// often it is captured, until it is somewhere the user could drag it from again.
TEST_F(RecallTest, CaptureKeepsAWindowsLastPlaceWithItsTitleBarInReach) {
    attachStudio();
    const auto editor = launch("Editor");
    const Rect reachable{100, 100, 600, 400};
    const auto a = open(editor, "A", reachable);
    makeService();
    captureNow();
    ASSERT_EQ(placements().size(), 1u);
    const auto saved = placements().front();

    const struct {
        const char* what;
        Rect frame;
    } outOfReach[] = {
        {"under the menu bar", {100, 10, 600, 400}},
        {"above every display", {100, -433, 600, 400}},
        {"title bar left of every display", {-601, 300, 600, 400}},
        {"title bar below every display", {100, 1441, 600, 400}},
        {"far away", {5000, 5000, 600, 400}},
        {"the studio's top edge above its menu bar", {2000, 20, 600, 400}},
    };
    for (const auto& c : outOfReach) {
        world.moveWindow(a, c.frame);
        captureNow();
        ASSERT_EQ(placements().size(), 1u) << c.what;
        EXPECT_EQ(placements().front(), saved) << c.what;
    }
    EXPECT_EQ(desktop.log().count("kept the saved place of \"A\": its title bar is out of reach"),
              std::size(outOfReach));

    // Mostly off the screen, but with a corner of its title bar on it, below the menu bar:
    // the user can take it back, so that place is saved.
    const Rect edge{-590, 870, 600, 400};
    world.moveWindow(a, edge);
    captureNow();
    ASSERT_EQ(placements().size(), 1u);
    EXPECT_THAT(placements().front().normalized, NormalizedNear(edge, visibleFrame("Panel")));
}

TEST_F(RecallTest, ACaptureWithNothingToCaptureCreatesAndWritesNothing) {
    makeService();
    captureNow(); // no windows at all
    open(launch("Editor"), "Full", {300, 300, 300, 200},
         [](sim::SimWindow& w) { w.fullscreen = true; });
    makeServiceListingFrontToBack();
    captureNow(); // a full-screen window only
    EXPECT_FALSE(store->profile(currentId()));
    EXPECT_EQ(desktop.fileSystem().totalWrites(), 0u);
}

TEST_F(RecallTest, AWindowThatOverflowsNormalizationIsLeftOutAndTheRestIsWritten) {
    // Wider than a double can hold at its edge: its normalized frame is not finite, and
    // JSON has no form for it. Kept, it would stop every later write of the file.
    const auto editor = launch("Editor");
    open(editor, "Huge", {1e308, 100, 1.7e308, 400});
    open(editor, "Fine", {100, 100, 600, 400});
    makeServiceListingFrontToBack();
    service->start();
    const auto writesBefore = writes();

    captureNow();

    const auto saved = placements();
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0].windowTitle, "Fine");
    EXPECT_EQ(writes(), writesBefore + 1);
    const auto onDisk = ProfileStore::decode(fileText());
    ASSERT_TRUE(onDisk.profiles) << onDisk.error;
    EXPECT_EQ(onDisk.profiles->at(0).placements, saved);
    // So far out, its title bar is out of reach as well, which is what the log names.
    EXPECT_THAT(desktop.log().lines(),
                ElementsAre(HasSubstr("kept the saved place of \"Huge\": its title bar is out")));
}

TEST_F(RecallTest, ATitleThatIsNotUTF8KeepsOnePlacementOverLaunches) {
    // The file cannot hold the raw byte; the title is cleaned where it enters, so the key
    // read back at the next launch is the key the capture builds.
    const auto editor = launch("Editor");
    open(editor, "bad \xFF title", {100, 100, 600, 400});
    for (int launch = 0; launch < 4; ++launch) {
        makeService(); // a new store reads what the last launch wrote
        captureNow();
    }
    const auto saved = placements();
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0].windowTitle, "bad \xEF\xBF\xBD title");
    EXPECT_EQ(ProfileStore::decode(fileText()).profiles->at(0).placements, saved);
}

// --- Screens and full screen ----------------------------------------------------------------

TEST_F(RecallTest, AFrameBelongsToTheScreenUnderItsCentreElseToTheLargestOverlap) {
    world.attachDisplay(sim::World::makeDisplay("Right", {1440, 0, 1440, 300}));
    struct Case {
        Rect frame;
        const char* screen;
    };
    for (const auto& c : std::vector<Case>{
             {{100, 100, 400, 300}, "Panel"},
             {{200, 0, 2600, 500}, "Right"},    // centre on Right, most of it on Panel
             {{1400, 100, 1000, 400}, "Right"}, // centre on neither, most of it on Right
             {{1000, 200, 1000, 400}, "Panel"}, // centre on neither, most of it on Panel
             {{1390, 250, 150, 100}, "Panel"},  // equal overlaps: the earlier screen
             {{5000, 5000, 100, 100}, "Panel"}, // on no screen: the first one
         }) {
        const auto screen =
            TopologyRecallService::screenForAX(desktop.screens(), desktop.displays(), c.frame);
        ASSERT_TRUE(screen);
        EXPECT_EQ(ScreenGeometry(desktop.screens(), desktop.displays()).displayUUID(*screen),
                  uuid(c.screen))
            << c.frame.x << "," << c.frame.y << " " << c.frame.width << "x" << c.frame.height;
    }
    world.detachDisplay("Right");
    world.detachDisplay("Panel");
    EXPECT_FALSE(
        TopologyRecallService::screenForAX(desktop.screens(), desktop.displays(), {0, 0, 10, 10}));
}

TEST_F(RecallTest, OnlyABooleanTrueFullScreenAttributeCounts) {
    const auto editor = launch("Editor");
    const auto fullNumber =
        open(editor, "Full", {300, 300, 300, 200}, [](sim::SimWindow& w) { w.fullscreen = true; });
    const auto oddNumber = open(editor, "Odd", {300, 300, 300, 200}, [](sim::SimWindow& w) {
        w.fullscreen = true; // but says so with a string
        w.mistypedAttributes = {"AXFullScreen"};
    });
    const auto plain = open(editor, "Plain", {100, 100, 300, 200});
    const auto closing = open(editor, "Closing", {100, 100, 300, 200});
    const auto closed = sim::SimAccessibility::windowElement(*world.findWindow(closing));
    world.closeWindow(closing);

    auto& ax = desktop.accessibility();
    auto element = [&](std::uint32_t n) {
        return sim::SimAccessibility::windowElement(*world.findWindow(n));
    };
    EXPECT_TRUE(TopologyRecallService::isFullscreen(ax, element(fullNumber), {}));
    EXPECT_FALSE(TopologyRecallService::isFullscreen(ax, element(oddNumber), {}));
    EXPECT_FALSE(TopologyRecallService::isFullscreen(ax, element(plain), {}));
    EXPECT_FALSE(TopologyRecallService::isFullscreen(ax, closed, {}));
}

// --- Restore --------------------------------------------------------------------------------

struct WindowRow {
    const char* app;
    std::string title;
    bool fullscreen = false;
    bool fixed = false; // refuses to be moved
};
struct PlacementRow {
    const char* app;
    std::string title;
    const char* display;
};
struct RestoreCase {
    const char* name;
    bool withStudio;
    std::vector<WindowRow> windows;       // in list order
    std::vector<PlacementRow> placements; // in stored order
    std::vector<int> expected;            // per window: the placement it gets, or -1
    int count;
};

class RestoreTest : public RecallTest, public ::testing::WithParamInterface<RestoreCase> {};

TEST_P(RestoreTest, MatchesWindowsToPlacements) {
    const RestoreCase& c = GetParam();
    if (c.withStudio)
        attachStudio();
    std::map<std::string, std::int32_t> pids;
    for (const char* name : {"Editor", "Notes"})
        pids[name] = launch(name);
    auto anonymous = sim::World::makeApp("Anonymous");
    anonymous.bundleId.reset();
    pids["Anonymous"] = world.launchApp(anonymous);

    // Opened back to front, so that the list, front to back, is in the written order.
    std::vector<std::uint32_t> numbers(c.windows.size());
    std::vector<Rect> before(c.windows.size());
    for (std::size_t i = c.windows.size(); i-- > 0;) {
        const auto& row = c.windows[i];
        const double offset = 30.0 * static_cast<double>(i);
        numbers[i] = open(pids.at(row.app), row.title, {100 + offset, 100 + offset, 500, 400},
                          [&row](sim::SimWindow& w) {
                              w.fullscreen = row.fullscreen;
                              w.fixed = row.fixed;
                          });
        before[i] = frameOf(numbers[i]);
    }
    std::vector<SavedPlacement> saved;
    for (std::size_t p = 0; p < c.placements.size(); ++p) {
        const auto& row = c.placements[p];
        std::string bundle = std::string("com.example.") + row.app;
        std::transform(bundle.begin(), bundle.end(), bundle.begin(), ::tolower);
        const double step = 0.1 * static_cast<double>(p);
        saved.push_back({bundle, row.title, uuid(row.display), {step, step / 2, 0.4, 0.5}});
    }
    makeServiceListingFrontToBack();
    storePlacements(saved);
    const auto writesBefore = writes();

    EXPECT_EQ(restoreNow(), c.count);

    for (std::size_t i = 0; i < c.windows.size(); ++i) {
        SCOPED_TRACE("window " + std::to_string(i));
        const int p = c.expected[i];
        if (p < 0 || c.windows[i].fixed) {
            EXPECT_EQ(frameOf(numbers[i]), before[i]);
            continue;
        }
        const auto& placement = saved[static_cast<std::size_t>(p)];
        const char* display = c.placements[static_cast<std::size_t>(p)].display;
        // A display that is not attached stands for the primary one here.
        const std::string target = world.displayNamed(display) ? display : "Panel";
        EXPECT_EQ(frameOf(numbers[i]),
                  ScreenGeometry::denormalize(placement.normalized, visibleFrame(target)));
    }
    EXPECT_EQ(writes(), writesBefore); // restoring never changes the profile
}

INSTANTIATE_TEST_SUITE_P(
    Rules, RestoreTest,
    ::testing::Values(RestoreCase{"OwnTitleWhateverTheOrder",
                                  false,
                                  {{"Editor", "A"}, {"Editor", "B"}},
                                  {{"Editor", "B", "Panel"}, {"Editor", "A", "Panel"}},
                                  {1, 0},
                                  2},
                      // C comes first but must not take B's placement: titles are matched first.
                      RestoreCase{"RenamedWindowTakesWhatIsLeftOfItsApplication",
                                  false,
                                  {{"Editor", "C"}, {"Editor", "B"}},
                                  {{"Editor", "B", "Panel"}, {"Editor", "Z", "Panel"}},
                                  {1, 0},
                                  2},
                      RestoreCase{"LeftoversInListAndStoredOrder",
                                  false,
                                  {{"Notes", "x"}, {"Notes", "y"}, {"Notes", "z"}},
                                  {{"Notes", "p", "Panel"}, {"Notes", "q", "Panel"}},
                                  {0, 1, -1},
                                  2},
                      RestoreCase{"EarliestOfEqualPlacementsFirst",
                                  true,
                                  {{"Editor", "A"}},
                                  {{"Editor", "A", "Studio"}, {"Editor", "A", "Panel"}},
                                  {0},
                                  1},
                      RestoreCase{"FullScreenWindowStaysAndLeavesItsPlacementFree",
                                  false,
                                  {{"Editor", "A", true}, {"Editor", "B"}},
                                  {{"Editor", "A", "Panel"}},
                                  {-1, 0},
                                  1},
                      RestoreCase{"OnlyTheSameApplication",
                                  false,
                                  {{"Notes", "A"}, {"Anonymous", "A"}},
                                  {{"Editor", "A", "Panel"}},
                                  {-1, -1},
                                  0},
                      RestoreCase{"CanonicallyEquivalentTitlesMatch",
                                  false,
                                  {{"Editor", "Other"}, {"Editor", cafeDecomposed}},
                                  {{"Editor", cafeComposed, "Panel"}, {"Editor", "Notes", "Panel"}},
                                  {1, 0},
                                  2},
                      RestoreCase{"MissingDisplayOnOneDisplayGoesToThePrimary",
                                  false,
                                  {{"Editor", "A"}},
                                  {{"Editor", "A", "Studio"}},
                                  {0},
                                  1},
                      RestoreCase{"MissingDisplayAmongSeveralIsSkipped",
                                  true,
                                  {{"Editor", "A"}, {"Editor", "B"}},
                                  {{"Editor", "A", "Cinema"}, {"Editor", "B", "Studio"}},
                                  {-1, 1},
                                  1},
                      RestoreCase{"ARefusedMoveStillCounts",
                                  false,
                                  {{"Editor", "A", false, true}},
                                  {{"Editor", "A", "Panel"}},
                                  {0},
                                  1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RecallTest, RestoreWithoutPlacementsListsNothing) {
    const auto editor = launch("Editor");
    open(editor, "A", {100, 100, 600, 400});
    makeService();
    EXPECT_EQ(restoreNow(), 0); // no profile
    storePlacements({});
    EXPECT_EQ(restoreNow(), 0); // an empty one
    EXPECT_EQ(listings(), 0u);
}

struct UnusableCase {
    const char* what;
    NormalizedRect normalized;
};

class UnusablePlacementTest : public RecallTest,
                              public ::testing::WithParamInterface<UnusableCase> {};

TEST_P(UnusablePlacementTest, IsSkippedWithALogLineAndTheOthersAreRestored) {
    // A file that reads cleanly may still hold numbers no window can take: the window
    // would land at an infinite or absurd origin, where the window list no longer finds it.
    const auto editor = launch("Editor");
    const Rect original{100, 100, 600, 400};
    const auto a = open(editor, "A", original);
    const auto b = open(editor, "B", {200, 150, 600, 400});
    makeService();
    storePlacements({{"com.example.editor", "A", uuid("Panel"), GetParam().normalized},
                     {"com.example.editor", "B", uuid("Panel"), {0, 0, 0.5, 1}}});

    EXPECT_EQ(restoreNow(), 1);
    EXPECT_EQ(frameOf(a), original);
    EXPECT_EQ(frameOf(b), (Rect{0, 25, 720, 875}));
    EXPECT_THAT(desktop.log().lines(),
                ElementsAre("Gridmere: skipped restoring \"A\" of com.example.editor: its saved "
                            "frame is out of range"));
}

INSTANTIATE_TEST_SUITE_P(
    Recall, UnusablePlacementTest,
    ::testing::Values(UnusableCase{"x that overflows the multiplication", {1e308, 0, 0.5, 0.5}},
                      UnusableCase{"a finite but absurd width", {0, 0, 1e300, 0.5}},
                      UnusableCase{"an origin a billion points away", {0, -1e6, 0.5, 0.5}},
                      UnusableCase{"a negative height", {0, 0, 0.5, -0.5}},
                      UnusableCase{"no width", {0, 0, 0, 0.5}}),
    [](const auto& info) {
        std::string name;
        for (const char* c = info.param.what; *c; ++c)
            if (std::isalnum(static_cast<unsigned char>(*c)))
                name += *c;
        return name;
    });

TEST_F(RecallTest, StartTakesTheSetupAsItIsThenNotAsItWasAtCreation) {
    // Created (for a menu read or a save) while the studio display was attached, started
    // after it was unplugged: the windows now on the panel belong to the panel's setup.
    attachStudio();
    const auto both = currentId();
    const auto editor = launch("Editor");
    const auto w = open(editor, "Report", {1500, 60, 900, 700});
    makeService();
    store->save({both,
                 "Built-in + 1 display",
                 {{"com.example.editor", "Report", uuid("Studio"), {0.02, 0.025, 0.35, 0.5}}}});
    EXPECT_EQ(service->currentSignature().id, both);
    world.detachDisplay("Studio");
    loop().runFor(2);
    const Rect piled = frameOf(w);
    ASSERT_TRUE(panelBounds.contains(piled.center()));

    service->start();
    EXPECT_EQ(service->currentSignature().id, currentId());
    EXPECT_EQ(store->profile(currentId())->name, "Built-in only");
    captureNow();
    EXPECT_EQ(store->profile(both)->placements.at(0).displayUUID, uuid("Studio"))
        << "the studio setup keeps its layout";

    // Back on the studio setup: a change of setup, so its layout comes back.
    attachStudio();
    runTo(loop().now() + 2);
    EXPECT_THAT(frameOf(w), WithinAPointOf(Rect{1491.2, 60.375, 896, 707.5}));
}

// --- Display changes end to end -------------------------------------------------------------

class RoundTripTest : public RecallTest {
protected:
    // Two displays; windows of two applications on the studio display, one on the panel.
    RoundTripTest() {
        attachStudio();
        studioId = world.displayNamed("Studio")->id;
        const auto editor = launch("Editor");
        const auto notes = launch("Notes");
        onPanel = open(notes, "Today", {120, 80, 700, 500});
        onStudio = {open(editor, "Report", {1500, 60, 1200, 900}),
                    open(editor, "Draft", {2700, 400, 1000, 800}),
                    open(notes, "Ideas", {1900.5, 700.25, 640, 480})};
        makeService();
        service->start();
        for (auto n : onStudio)
            saved.push_back(frameOf(n));
    }

    // The studio display is unplugged and, later, plugged back in.
    void unplugAndReplug() {
        runTo(6);
        world.detachDisplay("Studio");
        runTo(20);
        for (auto n : onStudio)
            EXPECT_TRUE(panelBounds.contains(frameOf(n).center()));
        world.attachDisplay(sim::World::makeDisplay("Studio", studioBounds));
        EXPECT_NE(world.displayNamed("Studio")->id, studioId); // a new run-time id
        runTo(22);
    }

    DisplayID studioId = 0;
    std::uint32_t onPanel = 0;
    std::vector<std::uint32_t> onStudio;
    std::vector<Rect> saved;
};

TEST_F(RoundTripTest, ReplugPutsEveryWindowBackAndKeepsOneProfilePerSetup) {
    const auto both = service->currentSignature().id;
    unplugAndReplug();

    for (std::size_t i = 0; i < onStudio.size(); ++i)
        EXPECT_THAT(frameOf(onStudio[i]), WithinAPointOf(saved[i])) << "window " << i;
    EXPECT_EQ(frameOf(onPanel), (Rect{120, 80, 700, 500}));
    const auto panelOnly = handled.front().id;
    EXPECT_THAT(handled, ElementsAre(Handled{7.5, panelOnly, 0}, Handled{21.5, both, 4}));

    const auto file = ProfileStore::decode(fileText());
    ASSERT_TRUE(file.profiles) << file.error;
    std::vector<std::pair<std::string, std::string>> profiles;
    for (const auto& p : *file.profiles)
        profiles.emplace_back(p.id, p.name);
    EXPECT_THAT(profiles, UnorderedElementsAre(std::pair{both, std::string("Built-in + 1 display")},
                                               std::pair{panelOnly, std::string("Built-in only")}));
}

TEST_F(RoundTripTest, WithAutoRestoreOffTheWindowsStayUntilAskedFor) {
    service->setAutoRestore(false);
    unplugAndReplug();

    for (auto n : onStudio)
        EXPECT_TRUE(panelBounds.contains(frameOf(n).center()));
    EXPECT_EQ(handled.size(), 2u);
    EXPECT_EQ(handled.back().restored, 0);

    EXPECT_EQ(restoreNow(), 4);
    for (std::size_t i = 0; i < onStudio.size(); ++i)
        EXPECT_THAT(frameOf(onStudio[i]), WithinAPointOf(saved[i])) << "window " << i;
}

TEST_F(RoundTripTest, AStagedReturnEndsWithEveryWindowBackAndTheSavedLayoutKept) {
    const auto both = service->currentSignature().id;
    runTo(6);
    world.detachDisplay("Studio");
    runTo(20);
    const auto panelOnly = handled.back().id;
    // Mirrored at 20, its own screen at a lower mode at 23, its own mode at 26.
    world.attachDisplayStaged(sim::World::makeDisplay("Studio", studioBounds));
    runTo(40);

    for (std::size_t i = 0; i < onStudio.size(); ++i)
        EXPECT_THAT(frameOf(onStudio[i]), WithinAPointOf(saved[i])) << "window " << i;
    // Restored at the settle on the lower mode, and again once the display was at its own.
    EXPECT_THAT(handled, ElementsAre(Handled{7.5, panelOnly, 0}, Handled{21.5, panelOnly, 0},
                                     Handled{24.5, both, 4}, Handled{27.5, both, 4}));
    // Nothing captured half-way replaced the layout saved for the two displays.
    const auto profile = store->profile(both);
    ASSERT_TRUE(profile);
    const std::string titles[] = {"Report", "Draft", "Ideas"};
    for (std::size_t i = 0; i < onStudio.size(); ++i) {
        const auto* placement = placementTitled(profile->placements, titles[i], "Studio");
        ASSERT_NE(placement, nullptr) << titles[i];
        EXPECT_THAT(placement->normalized, NormalizedNear(saved[i], visibleFrame("Studio")))
            << titles[i];
    }
    EXPECT_EQ(desktop.log().count("no capture as the displays change"), 2u);
}

TEST_F(RoundTripTest, AChangeNobodyAnnouncesIsFoundByThePeriodicCheck) {
    const auto both = service->currentSignature().id;
    runTo(6); // the tick at 5 captured the layout
    const auto savedBoth = store->profile(both)->placements;
    world.faults().displayNotices = sim::SystemFaults::DisplayNotices::silent;
    world.detachDisplay("Studio");
    runTo(20);
    // The tick at 10 found the setup changed: it settled on it instead of capturing the
    // pile into the layout of the setup that was gone.
    ASSERT_FALSE(handled.empty());
    const auto panelOnly = handled.front().id;
    EXPECT_NE(panelOnly, both);
    EXPECT_EQ(store->profile(both)->placements, savedBoth);

    world.attachDisplay(sim::World::makeDisplay("Studio", studioBounds));
    runTo(32);
    EXPECT_THAT(handled, ElementsAre(Handled{10, panelOnly, 0}, Handled{25, both, 4}));
    for (std::size_t i = 0; i < onStudio.size(); ++i)
        EXPECT_THAT(frameOf(onStudio[i]), WithinAPointOf(saved[i])) << "window " << i;
    EXPECT_EQ(desktop.log().count("the display setup changed without a notice"), 2u);
}

TEST_F(RoundTripTest, NoCaptureAtAChangeThatBeginsWhileTheWindowsStillSettle) {
    runTo(6);
    world.detachDisplay("Studio"); // settles at 7.5; the windows rest until 10.5
    runTo(8);
    const auto writesBefore = writes();
    world.attachDisplay(sim::World::makeDisplay("Studio", studioBounds));
    EXPECT_EQ(writes(), writesBefore) << "the pile is not the built-in display's layout";
    EXPECT_EQ(desktop.log().count("no capture as the displays change"), 1u);
    runTo(12);
    for (std::size_t i = 0; i < onStudio.size(); ++i)
        EXPECT_THAT(frameOf(onStudio[i]), WithinAPointOf(saved[i])) << "window " << i;
}

} // namespace
} // namespace gridmere
