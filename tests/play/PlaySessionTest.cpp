#include "play/PlaySession.hpp"

#include "play/Picture.hpp"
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
    bool changed() { return !session.takeDamage().empty(); }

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

// The dump is written at once; the PNG, drawn at the window's scale at that moment, is
// encoded in the background and says so when it is written.
TEST_F(PlaySessionTest, SavesWriteADumpAtOnceAndTheShotInTheBackground) {
    session.setShotScale(0.25);
    EXPECT_EQ(session.perform(Control::save), "Wrote play-001.json; writing play-001.png…");
    EXPECT_EQ(session.perform(Control::savePlay), "Wrote play.json; writing play.png…");
    // The desktop changes before the shots are written: they still show the moment of the
    // key.
    world().moveWindow(world().frontmostWindowTitled("Inbox")->number, {300, 300, 900, 500});
    session.finishShots();
    auto notes = session.takeNotes();
    std::sort(notes.begin(), notes.end());
    EXPECT_EQ(notes, (std::vector<std::string>{"Wrote play-001.png", "Wrote play.png"}));
    EXPECT_TRUE(session.takeNotes().empty());
    for (const char* name : {"play-001.png", "play.png"}) {
        const auto path = folder.path() / name;
        std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)> png(
            cairo_image_surface_create_from_png(path.c_str()), &cairo_surface_destroy);
        ASSERT_EQ(cairo_surface_status(png.get()), CAIRO_STATUS_SUCCESS) << name;
        // 3360 x 1080 points at a quarter of a pixel each.
        EXPECT_EQ(cairo_image_surface_get_width(png.get()), 840) << name;
        EXPECT_EQ(cairo_image_surface_get_height(png.get()), 270) << name;
        // At the key Inbox (120,90 900x620) covered both points with its plain colour;
        // afterwards only the second.
        const auto* data = cairo_image_surface_get_data(png.get());
        const int stride = cairo_image_surface_get_stride(png.get());
        const auto pixelAt = [&](Point p) {
            const int x = static_cast<int>((p.x + 1920) * 0.25);
            const int y = static_cast<int>((p.y + 180) * 0.25);
            return reinterpret_cast<const std::uint32_t*>(data + y * stride)[x] & 0xffffff;
        };
        EXPECT_EQ(pixelAt({200, 690}), pixelAt({1000, 690})) << name;
    }
    std::ifstream in(folder.path() / "play.json");
    const auto dump = nlohmann::json::parse(in);
    EXPECT_EQ(dump["windows"].size(), world().windows().size());
    EXPECT_EQ(dump["gridmere"]["running"], true);
    EXPECT_EQ(dump["windows"][0]["frame"][0], 120) << "the dump is of the moment of the key";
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
    EXPECT_TRUE(changed()); // the first picture
    EXPECT_FALSE(changed());
    session.pointerMoved({700, 400}, false); // over an application's window: not drawn
    session.advance(0.5);
    EXPECT_FALSE(changed());

    // A window that moves is drawn again where it was and where it is, not everywhere.
    world().moveWindow(world().frontmostWindowTitled("Inbox")->number, {130, 90, 900, 620});
    const auto moved = session.takeDamage();
    EXPECT_FALSE(moved.whole);
    ASSERT_FALSE(moved.rects.empty());
    for (const Point p : {Point{125, 95}, Point{1025, 705}})
        EXPECT_TRUE(std::any_of(moved.rects.begin(), moved.rects.end(),
                                [&](const Rect& r) { return r.contains(p); }))
            << p.x << "," << p.y;
    for (const auto& r : moved.rects)
        EXPECT_FALSE(r.contains({-800, 400})) << "the other display";
    EXPECT_FALSE(changed());

    // Dragging the title bar moves the window: a change.
    session.pointerMoved({500, 100}, false);
    session.buttonDown({});
    session.pointerMoved({560, 140}, true);
    session.buttonUp({});
    EXPECT_EQ(world().frontmostWindowTitled("Inbox")->frame, (Rect{190, 130, 900, 620}));
    EXPECT_TRUE(changed());

    // Another application coming to the front changes the menu bar on every display.
    session.buttonDown({});
    session.buttonUp({});
    EXPECT_FALSE(changed());
    world().raiseWindow(world().frontmostWindowTitled("Project Notes")->number);
    EXPECT_TRUE(session.takeDamage().whole);

    // Keys Gridmere has no panel for change nothing a person sees.
    session.keyPressed("a", false, false);
    EXPECT_FALSE(changed());
}

// Gridmere's panels move by themselves (a fade, a highlight easing in run-loop time): the
// window keeps drawing while they do and stops once they are still.
TEST_F(PlaySessionTest, APopoverFadingInKeepsTheWindowDrawingUntilItIsStill) {
    session.advance(0.0);
    session.advance(1.0);
    changed();
    // Inbox's green button is at 175,104.
    session.pointerMoved({175, 104}, false);
    changed(); // the title-bar buttons under the pointer
    std::vector<bool> changed;
    std::vector<bool> settling;
    for (int i = 1; i <= 60; ++i) {
        session.advance(1.0 + i * 0.02);
        changed.push_back(this->changed());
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

// The window keeps its picture and draws again only what the session reports as damaged.
// After every frame of a session that glides through the popover's zones quickly, opens
// the menu and runs down its rows, drags a window and types, the kept picture must be
// exactly the picture drawn whole at that moment: a zone lit late, a menu row never lit
// or a shadow left behind shows as a difference.
TEST_F(PlaySessionTest, ThePictureDrawnWhereDamagedIsTheWholePictureAfterEveryFrame) {
    const double scale = 0.5;
    Picture picture;
    ASSERT_TRUE(picture.fit(*session.area(), scale));
    double clock = 1;
    session.advance(0);
    session.advance(clock);
    std::string error;
    int frames = 0;
    std::size_t redrawn = 0; // pixels drawn again, over every frame
    const auto frame = [&](const std::string& when) {
        clock += 1.0 / 60;
        session.advance(clock);
        for (const auto& r : picture.update(session, false, {}, error))
            redrawn += static_cast<std::size_t>(r.width) * static_cast<std::size_t>(r.height);
        ASSERT_EQ(error, "");
        cairo_surface_t* whole =
            cairo_image_surface_create(CAIRO_FORMAT_RGB24, picture.width(), picture.height());
        cairo_t* cr = cairo_create(whole);
        ASSERT_EQ(session.draw(cr, scale), "");
        cairo_destroy(cr);
        cairo_surface_flush(whole);
        const int stride = cairo_image_surface_get_stride(whole);
        const unsigned char* kept = cairo_image_surface_get_data(picture.surface());
        const unsigned char* drawn = cairo_image_surface_get_data(whole);
        int differing = 0;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x) {
                const auto offset = static_cast<std::ptrdiff_t>(y) * stride + x * 4;
                for (int c = 0; c < 3; ++c)
                    if (std::abs(kept[offset + c] - drawn[offset + c]) > 1) {
                        ++differing;
                        break;
                    }
            }
        cairo_surface_destroy(whole);
        ++frames;
        ASSERT_EQ(differing, 0) << when << " (frame " << frames << ")";
    };
    const auto frames_ = [&](int count, const std::string& when) {
        for (int i = 0; i < count && !::testing::Test::HasFatalFailure(); ++i)
            frame(when);
    };

    frames_(2, "at the start");
    const std::size_t wholePicture =
        static_cast<std::size_t>(picture.width()) * static_cast<std::size_t>(picture.height());
    // Inbox's green button is at 175,104: resting there opens the popover.
    session.pointerMoved({175, 104}, false);
    frames_(40, "while the popover comes");
    ASSERT_FALSE(HasFatalFailure());
    const auto panels = session.runner().desktop().panels().visiblePanels();
    ASSERT_EQ(panels.size(), 1u);
    const Rect popover = panels[0].frameAX;
    // The Halves miniature is the second: its left zone, then one quick move to its right.
    const Point left{popover.minX() + 14 + 92 + 12 + 23, popover.minY() + 14 + 29};
    session.pointerMoved(left, false);
    frames_(3, "in the left half");
    session.pointerMoved({left.x + 46, left.y}, false);
    frames_(12, "after one quick move to the right half");
    // The clock leaps past the highlight's ease (an application slow to answer) right
    // after a move: the next frame still shows where the ease ended.
    session.pointerMoved(left, false);
    picture.update(session, false, {}, error);
    session.runner().desktop().runLoop().blockFor(0.5);
    clock += 0.5;
    frames_(2, "after the clock leapt past the ease");
    for (int i = 0; i < 20; ++i) {
        redrawn = 0;
        session.pointerMoved({left.x - 20 + 4.0 * i, left.y + (i % 5)}, false);
        frame("gliding inside the popover");
        EXPECT_LT(redrawn * 8, wholePicture)
            << "a move inside the popover drew " << redrawn << " of " << wholePicture << " pixels";
    }
    ASSERT_FALSE(HasFatalFailure());

    // The menu under Gridmere's status item, its rows lit one after another.
    const auto* laptop = world().displayNamed("Built-in");
    const Rect item = render::statusItemFrame(*laptop);
    session.pointerMoved(item.center(), false);
    session.buttonDown({});
    session.buttonUp({});
    frames_(3, "with the menu open");
    ASSERT_TRUE(world().openMenu().has_value());
    const Rect menu = world().openMenu()->frame;
    for (double y = menu.minY() + 8; y < menu.maxY(); y += 11) {
        session.pointerMoved({menu.midX(), y}, false);
        frame("over the menu's rows");
    }
    ASSERT_FALSE(HasFatalFailure());
    session.keyPressed("escape", false, false);
    frames_(3, "after the menu closed");

    // A window dragged by its title bar, then typing.
    session.pointerMoved({600, 100}, false);
    session.buttonDown({});
    for (int i = 1; i <= 5; ++i) {
        session.pointerMoved({600.0 + 30 * i, 100.0 + 20 * i}, true);
        frame("while a window is dragged");
    }
    session.buttonUp({});
    frames_(25, "after the drag");
}

// What a person did in the window is written to play.scenario as it happens; played back
// by `gridmere run` it reaches the windows and state that F12's dump showed.
TEST_F(PlaySessionTest, TheRecordOfASessionPlaysBackToTheSameWindowsAndState) {
    double clock = 0;
    const auto at = [&](double seconds) {
        clock = seconds;
        session.advance(clock);
    };
    // A glide, many moves, onto Inbox's green button (175,104), resting there until the
    // popover shows; a click into the right half of the Halves layout.
    at(0);
    at(0.5);
    for (int i = 0; i <= 20; ++i) {
        session.pointerMoved({700.0 - 26.25 * i, 400.0 - 14.8 * i}, false);
        at(clock + 0.016);
    }
    at(clock + 1);
    const auto panels = session.runner().desktop().panels().visiblePanels();
    ASSERT_EQ(panels.size(), 1u);
    const Rect popover = panels[0].frameAX;
    session.pointerMoved({popover.minX() + 14 + 92 + 12 + 69, popover.minY() + 14 + 29}, false);
    at(clock + 0.2);
    session.buttonDown({});
    at(clock + 0.05);
    session.buttonUp({});
    at(clock + 1);
    // Project Notes dragged by its title bar on the other display, a new window, a
    // shortcut, the wheel and a display attached.
    session.pointerMoved({-1200, 70}, false);
    at(clock + 0.3);
    session.buttonDown({});
    for (int i = 1; i <= 10; ++i) {
        session.pointerMoved({-1200.0 + 15 * i, 70.0 + 8 * i}, true);
        at(clock + 0.016);
    }
    session.buttonUp({});
    at(clock + 0.5);
    session.perform(Control::newWindow);
    at(clock + 0.5);
    session.keyPressed("left", true, false, true); // ⌃⌥←
    at(clock + 0.5);
    session.scrolled({0, -32});
    session.perform(Control::attachExternal);
    at(clock + 1.5);
    ASSERT_EQ(session.perform(Control::savePlay), "Wrote play.json; writing play.png…");
    session.finishShots();

    const auto record = folder.path() / "play.scenario";
    ASSERT_TRUE(std::filesystem::exists(record));
    std::ostringstream replayed;
    scenario::Runner replay(folder.path() / "replay", replayed);
    std::filesystem::create_directories(folder.path() / "replay");
    const auto result = replay.runFile(record);
    ASSERT_EQ(result.status, 0) << result.message;

    const auto read = [](const std::filesystem::path& file) {
        std::ifstream in(file);
        return nlohmann::json::parse(in);
    };
    const auto live = read(folder.path() / "play.json");
    const auto again = read(folder.path() / "replay" / "play.json");
    const auto windows = [](const nlohmann::json& dump) {
        std::vector<std::string> shown;
        for (const auto& w : dump["windows"])
            shown.push_back(w["title"].get<std::string>() + " " + w["frame"].dump() +
                            (w["minimized"].get<bool>() ? " minimized" : ""));
        return shown;
    };
    EXPECT_EQ(windows(again), windows(live));
    EXPECT_EQ(again["displays"].size(), live["displays"].size());
    for (const char* member : {"popover", "assist", "menuOpen", "accessibilityGranted"})
        EXPECT_EQ(again["gridmere"][member].is_null(), live["gridmere"][member].is_null())
            << member;
    // The glide was coalesced: its way is not written move by move.
    std::ifstream in(record);
    const std::string text{std::istreambuf_iterator<char>(in), {}};
    std::size_t moves = 0;
    for (auto i = text.find("\npointer "); i != std::string::npos;
         i = text.find("\npointer ", i + 1))
        ++moves;
    EXPECT_LT(moves, 10u) << text;
    EXPECT_NE(text.find("mouse-down"), std::string::npos) << text;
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

// A window that grew on a display change moves back onto the screen, as far as it must.
TEST(KeepOnScreen, MovesInAsFarAsItMustAndKeepsTheTopLeftCornerOfAWindowTooLarge) {
    const PixelRect screen{0, 24, 1280, 776};
    struct Case {
        const char* what;
        PixelRect window;
        PixelRect placed;
    };
    const Case cases[] = {
        {"inside stays", {100, 100, 720, 450}, {100, 100, 720, 450}},
        {"past the bottom", {300, 335, 1264, 711}, {16, 89, 1264, 711}},
        {"past the right", {900, 100, 720, 450}, {560, 100, 720, 450}},
        {"above the screen", {100, -300, 720, 450}, {100, 24, 720, 450}},
        {"larger than the screen", {50, 50, 2000, 1000}, {0, 24, 2000, 1000}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(keepOnScreen(c.window, screen), c.placed) << c.what;
}

} // namespace
} // namespace gridmere::play
