#include "play/PlaySession.hpp"

#include "play/PlayWindow.hpp"
#include "support/CaseNames.hpp"
#include "support/TestFolder.hpp"

#include <algorithm>
#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sstream>

namespace gridmere::play {
namespace {

using testsupport::PrintTo;

using sim::Permission;
using sim::SimDisplay;

// A laptop with an external display to its left, two windows, Gridmere not yet started.
// The laptop's display comes first: it has the menu bar.
constexpr const char* desktop = R"(display "Built-in" at=0,0 size=1440,900 builtin
display Studio at=-1920,-180 size=1920,1080 serial=7 dock=bottom:64
# The clock is checked to the microsecond here: the applications answer at once rather
# than in a healthy application's few milliseconds, which Gridmere's periodic capture
# would add to the virtual clock.
app Notes latency=0
app Mail latency=0
window Notes "Project Notes" frame=-1700,60,1100,760
window Mail Inbox frame=120,90,900,620
# Every permission a user of the interactive desktop can toggle starts granted.
grant screen-recording
)";

class PlaySessionTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto result = session.setUp(scenario::parseScript(desktop, "desktop"));
        ASSERT_EQ(result.status, 0) << result.message;
    }
    sim::World& world() { return session.runner().world(); }
    std::string transcriptText() const { return transcript.str(); }

    testsupport::TestFolder folder{"gridmere-play-tests"};
    std::ostringstream transcript;
    PlaySession session{folder.path(), transcript};
};

TEST_F(PlaySessionTest, GridmereRunsAfterTheSettingUpScenarioAndAFailureStopsIt) {
    EXPECT_NE(session.runner().gridmere(), nullptr);

    std::ostringstream out;
    PlaySession failing(folder.path() / "failing", out);
    const auto result = failing.setUp(scenario::parseScript("display A at=0,0 size=800,600\n"
                                                            "expect window Nowhere frame=0,0,1,1\n",
                                                            "bad"));
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(failing.runner().gridmere(), nullptr);
    EXPECT_EQ(failing.setUpFile(folder.path() / "missing.scenario").status, 2);
}

struct PresetCase {
    Preset preset;
    const char* name;
    const char* secondName;
    Size size;
    bool builtin;
};

class Presets : public PlaySessionTest, public ::testing::WithParamInterface<PresetCase> {};

TEST_P(Presets, AttachToTheRightOfEverythingUnderANameOfTheirOwn) {
    const auto& c = GetParam();
    session.attach(c.preset);
    session.attach(c.preset);
    const auto& displays = world().displays();
    ASSERT_EQ(displays.size(), 4u);
    const SimDisplay& first = displays[2];
    const SimDisplay& second = displays[3];
    EXPECT_EQ(first.name, c.name);
    EXPECT_EQ(second.name, c.secondName);
    EXPECT_EQ(first.bounds, (Rect{1440, 0, c.size.width, c.size.height}));
    EXPECT_EQ(second.bounds.origin(), (Point{1440 + c.size.width, 0}));
    EXPECT_EQ(first.pixels, (Size{c.size.width * 2, c.size.height * 2}));
    EXPECT_EQ(first.builtin, c.builtin);
    // Two of the same model are told apart, as two real ones are, by their serials.
    EXPECT_NE(first.uuid, second.uuid);
    EXPECT_NE(first.serial, second.serial);
}

INSTANTIATE_TEST_SUITE_P(
    All, Presets,
    ::testing::Values(PresetCase{Preset::builtin14, "Built-in 2", "Built-in 3", {1512, 982}, true},
                      PresetCase{Preset::external27, "Studio 2", "Studio 3", {2560, 1440}, false},
                      PresetCase{Preset::portrait, "Portrait", "Portrait 2", {1080, 1920}, false}),
    [](const auto& info) { return "Preset" + std::to_string(info.index); });

TEST_F(PlaySessionTest, AnUnpluggedDisplayComesBackAsItWas) {
    const SimDisplay before = *world().displayNamed("Studio");
    world().setPointer({-500, 300});
    EXPECT_EQ(session.perform(Control::unplug), "Unplugged Studio (F6 plugs it back in)");
    EXPECT_EQ(world().displayNamed("Studio"), nullptr);
    // Its window went to the laptop, as the system moves it.
    EXPECT_TRUE(
        world()
            .displayNamed("Built-in")
            ->bounds.contains(world().frontmostWindowTitled("Project Notes")->frame.origin()));

    EXPECT_EQ(session.perform(Control::replug), "Plugged the display back in");
    const SimDisplay* after = world().displayNamed("Studio");
    ASSERT_NE(after, nullptr);
    SimDisplay expected = before;
    expected.id = after->id; // a new run-time id on every attach, as on a Mac
    EXPECT_EQ(after->bounds, expected.bounds);
    EXPECT_EQ(scenario::displayLine(*after), scenario::displayLine(expected));
    EXPECT_EQ(after->uuid, before.uuid);
    EXPECT_EQ(after->dock, before.dock);
    EXPECT_EQ(after->dockSize, before.dockSize);
    EXPECT_EQ(session.perform(Control::replug), "No display to plug back in");
}

TEST_F(PlaySessionTest, DisplayLinesReadBackAsTheSameDisplay) {
    SimDisplay odd = sim::World::makeDisplay("Odd \"name\" \\ here", {-0.5, 1e-3, 1234.25, 777});
    odd.uuid.reset();
    odd.vendor = 4294967295u;
    odd.model = 3;
    odd.serial = 11;
    odd.pixels = {3000, 1500};
    odd.menuBarHeight = 0;
    odd.dock = sim::DockEdge::right;
    odd.dockSize = 70;
    odd.mirrors = "Studio";
    odd.hasScreenNumber = false;
    odd.sleep = SimDisplay::Sleep::stays; // an external display that stays while the Mac sleeps

    std::ostringstream out;
    PlaySession other(folder.path() / "other", out);
    const auto result = other.setUp(scenario::parseScript(
        "display Studio at=0,0 size=800,600\n" + scenario::displayLine(odd) + "\n", "lines"));
    ASSERT_EQ(result.status, 0) << result.message;
    const SimDisplay* read = other.runner().world().displayNamed(odd.name);
    ASSERT_NE(read, nullptr);
    odd.id = read->id;
    EXPECT_EQ(read->bounds, odd.bounds);
    EXPECT_EQ(read->uuid, odd.uuid);
    EXPECT_EQ(read->vendor, odd.vendor);
    EXPECT_EQ(read->pixels, odd.pixels);
    EXPECT_EQ(read->menuBarHeight, odd.menuBarHeight);
    EXPECT_EQ(read->dock, odd.dock);
    EXPECT_EQ(read->mirrors, odd.mirrors);
    EXPECT_EQ(read->hasScreenNumber, odd.hasScreenNumber);
    EXPECT_EQ(read->sleep, odd.sleep);
    EXPECT_EQ(scenario::displayLine(*read), scenario::displayLine(odd));
}

TEST_F(PlaySessionTest, TheLastDisplayStaysPluggedIn) {
    world().setPointer({-500, 300});
    session.perform(Control::unplug);
    EXPECT_EQ(session.perform(Control::unplug), "The last display stays plugged in");
    EXPECT_EQ(world().displays().size(), 1u);
}

TEST_F(PlaySessionTest, NewWindowsOpenInTheFrontmostApplicationOnThePointersDisplay) {
    world().setPointer({-500, 300});
    EXPECT_EQ(session.perform(Control::newWindow), "Opened \"Untitled 1\" in Mail");
    EXPECT_EQ(session.perform(Control::newWindow), "Opened \"Untitled 2\" in Mail");
    const auto* first = world().frontmostWindowTitled("Untitled 1");
    const auto* second = world().frontmostWindowTitled("Untitled 2");
    ASSERT_TRUE(first && second);
    EXPECT_EQ(world().findApp(first->pid)->name, "Mail");
    EXPECT_EQ(world().displayForFrame(first->frame)->name, "Studio");
    EXPECT_EQ(second->frame.origin(), (Point{first->frame.x + 24, first->frame.y + 24}));
    EXPECT_EQ(world().windows().front().number, second->number);
}

TEST_F(PlaySessionTest, PermissionsTurnOffAndOnAsScenarioCommands) {
    struct Case {
        Control control;
        Permission permission;
        const char* name;
    };
    for (const auto& c :
         {Case{Control::toggleAccessibility, Permission::accessibility, "accessibility"},
          Case{Control::toggleInputMonitoring, Permission::inputMonitoring, "input-monitoring"},
          Case{Control::toggleScreenRecording, Permission::screenRecording, "screen-recording"}}) {
        EXPECT_EQ(session.perform(c.control), std::string("Revoked ") + c.name);
        EXPECT_FALSE(world().granted(c.permission)) << c.name;
        const bool nextLaunch = c.permission == Permission::screenRecording;
        EXPECT_EQ(session.perform(c.control),
                  std::string("Granted ") + c.name +
                      (nextLaunch ? " (from Gridmere's next launch)" : ""));
        EXPECT_TRUE(world().grantedInSettings(c.permission)) << c.name;
        EXPECT_EQ(world().granted(c.permission), !nextLaunch) << c.name;
        EXPECT_NE(transcriptText().find(std::string("revoke ") + c.name + "\ngrant " + c.name),
                  std::string::npos)
            << transcriptText();
    }
}

// Quit is not the end of a session: the relaunch control starts Gridmere again, and, as
// a Mac's launch does, hands the new process a Screen Recording grant given meanwhile.
TEST_F(PlaySessionTest, RelaunchStartsGridmereAgainAfterQuitWithWhatTheSettingsGrant) {
    session.perform(Control::toggleScreenRecording); // revoked at once
    session.perform(Control::toggleScreenRecording); // granted from the next launch
    ASSERT_FALSE(world().granted(Permission::screenRecording));
    EXPECT_EQ(session.perform(Control::relaunch), "Relaunched Gridmere");
    EXPECT_TRUE(world().granted(Permission::screenRecording));
    EXPECT_NE(transcriptText().find("\nrelaunch\n"), std::string::npos) << transcriptText();

    session.perform(Control::toggleScreenRecording);
    session.perform(Control::toggleScreenRecording);
    ASSERT_FALSE(world().granted(Permission::screenRecording));
    ASSERT_EQ(session.runner()
                  .run(scenario::parseScript("menu choose \"Quit Gridmere\"\n"
                                             "expect gridmere running=false\n",
                                             "quit"))
                  .status,
              0);
    EXPECT_EQ(session.perform(Control::relaunch), "Started Gridmere again");
    EXPECT_NE(session.runner().gridmere(), nullptr);
    EXPECT_TRUE(world().granted(Permission::screenRecording));
    EXPECT_NE(transcriptText().find("\nstart\n"), std::string::npos) << transcriptText();
    EXPECT_EQ(session.runner().run(scenario::parseScript("wait 1\nmenu open\n", "menu")).status, 0)
        << "its menu-bar item is back";
}

TEST_F(PlaySessionTest, SavesWriteAShotAndADumpOfTheDesktopAsItIs) {
    EXPECT_EQ(session.perform(Control::save), "Wrote play-001.png and play-001.json");
    EXPECT_EQ(session.perform(Control::savePlay), "Wrote play.png and play.json");
    for (const char* name : {"play-001.png", "play.png"}) {
        std::ifstream png(folder.path() / name, std::ios::binary);
        char magic[4] = {};
        png.read(magic, 4);
        EXPECT_EQ(std::string(magic + 1, 3), "PNG") << name;
    }
    std::ifstream in(folder.path() / "play.json");
    const auto dump = nlohmann::json::parse(in);
    EXPECT_EQ(dump["windows"].size(), world().windows().size());
    EXPECT_EQ(dump["gridmere"]["running"], true);
}

TEST_F(PlaySessionTest, TheClockFollowsTheWallAndNeverGoesBack) {
    auto& loop = session.runner().desktop().runLoop();
    std::vector<double> fired;
    const double t0 = loop.now();
    const auto item = loop.postAfter(1.5, [&] { fired.push_back(loop.now() - t0); });
    session.advance(0.0);
    session.advance(1.0);
    EXPECT_TRUE(fired.empty());
    EXPECT_NEAR(*session.untilNextDeadline(), 0.5, 1e-9);
    session.advance(2.0);
    ASSERT_EQ(fired.size(), 1u);
    EXPECT_DOUBLE_EQ(fired[0], 1.5);
    EXPECT_DOUBLE_EQ(loop.now() - t0, 2.0);

    loop.blockFor(10); // an unresponsive application held the main thread
    session.advance(3.0);
    EXPECT_DOUBLE_EQ(loop.now() - t0, 12.0);
    session.advance(13.0);
    EXPECT_DOUBLE_EQ(loop.now() - t0, 13.0);
}

TEST_F(PlaySessionTest, OnlyWhatAPersonCanSeeCountsAsAChange) {
    EXPECT_TRUE(session.takeChanged()); // the first picture
    EXPECT_FALSE(session.takeChanged());
    session.pointerMoved({700, 400}, false); // over an application's window: not drawn
    session.advance(0.5);
    EXPECT_FALSE(session.takeChanged());

    world().moveWindow(world().frontmostWindowTitled("Inbox")->number, {130, 90, 900, 620});
    EXPECT_TRUE(session.takeChanged());
    EXPECT_FALSE(session.takeChanged());

    // Dragging the title bar moves the window: a change.
    session.pointerMoved({500, 100}, false);
    session.buttonDown({});
    session.pointerMoved({560, 140}, true);
    session.buttonUp({});
    EXPECT_EQ(world().frontmostWindowTitled("Inbox")->frame, (Rect{190, 130, 900, 620}));
    EXPECT_TRUE(session.takeChanged());

    // Gridmere's own windows keep their hover state in their views.
    world().openWindow(sim::World::makeWindow(world().ownPid(), "Panel", {1100, 700, 200, 100}));
    EXPECT_TRUE(session.takeChanged());
    session.pointerMoved({1150, 750}, false);
    EXPECT_TRUE(session.takeChanged());
    session.keyPressed("a", false, false);
    EXPECT_TRUE(session.takeChanged());
    session.keyPressed("not a key", false, false); // ignored
    EXPECT_FALSE(session.takeChanged());
}

// Gridmere's panels move by themselves (a fade, a highlight easing in run-loop time): the
// window keeps drawing while they do and stops once they are still.
TEST_F(PlaySessionTest, APopoverFadingInKeepsTheWindowDrawingUntilItIsStill) {
    session.advance(0.0);
    session.advance(1.0);
    session.takeChanged();
    // Inbox's green button is at 175,104.
    session.pointerMoved({175, 104}, false);
    std::vector<bool> changed;
    std::vector<bool> settling;
    for (int i = 1; i <= 60; ++i) {
        session.advance(1.0 + i * 0.02);
        changed.push_back(session.takeChanged());
        settling.push_back(session.settling());
    }
    ASSERT_EQ(session.runner().desktop().panels().visiblePanels().size(), 1u);
    // The dwell (0.25 s) passes unchanged, then the fade-in (0.16 s) changes frame after
    // frame, then nothing changes.
    const auto first = std::find(changed.begin(), changed.end(), true) - changed.begin();
    EXPECT_GE(first, 11);
    EXPECT_GE(std::count(changed.begin(), changed.end(), true), 5);
    EXPECT_FALSE(changed.back());
    EXPECT_TRUE(settling[static_cast<std::size_t>(first)]);
    EXPECT_FALSE(settling.back());
}

TEST(FitScale, TheDisplaysDensityWhereItFitsElseTheLargestThatDoes) {
    struct Case {
        Rect area;
        double density;
        Size screen;
        double scale;
    };
    const Case cases[] = {
        {{0, 0, 800, 500}, 2, {1920, 1080}, 2},
        {{-1920, -180, 3360, 1080}, 2, {1904, 1016}, 1904.0 / 3360},
        {{0, 0, 1000, 2000}, 1, {1920, 1000}, 0.5},
        {{0, 0, 0, 0}, 2, {1920, 1080}, 2},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(fitScale(c.area, c.density, c.screen), c.scale)
            << c.area.width << "x" << c.area.height;
}

} // namespace
} // namespace gridmere::play
