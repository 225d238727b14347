/*
 * Checks Gridmere's status-bar menu against a fixed specification of fourteen numbered rows.
 * MenuContent::rows is tested on its own for every combination of Accessibility, event tap and
 * screen capture, and for each switch's check mark. A fixture then runs the whole app on a
 * simulated desktop and uses the menu through clicks on the status item. That part covers the rows
 * shown at launch for each permission set, a refresh on every showing, the Accessibility link, the
 * three switches, save and restore, and quitting. After quitting, nothing of Gridmere is left
 * running and the saved profiles are unchanged.
 */
#include "app/GridmereApp.hpp"
#include "app/MenuContent.hpp"
#include "support/SimDesktop.hpp"

#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

namespace gridmere::sim {
namespace {

// Table rows print as their description.
using testsupport::PrintTo;

// One row as a person reads it: kind, text, check mark, key equivalent.
struct Row {
    // Defaults match a plain command row without a check mark or key equivalent.
    MenuItemKind kind = MenuItemKind::command;
    std::string text;
    bool checked = false;
    std::string key;
    friend bool operator==(const Row&, const Row&) = default;
    // The kind prints as its integer so that a failed comparison shows every field of both rows.
    friend std::ostream& operator<<(std::ostream& os, const Row& r) {
        return os << static_cast<int>(r.kind) << " \"" << r.text << "\"" << (r.checked ? " ✓" : "")
                  << (r.key.empty() ? "" : " " + r.key);
    }
};

// The menu's rows by their number, written out here character for character so that a
// wrong text in the product shows. Check-mark rows are shown checked.
Row makeRow(MenuItemKind kind, const char* text, bool checked = false, const char* key = "") {
    return {kind, text, checked, key};
}

// Rows 1 to 3 appear only without Accessibility, row 11 only without the tap and row 12 only
// without screen capture. The rest always appear, separated at 3, 7, 10 and 13.
Row specRow(int number) {
    using K = MenuItemKind;
    switch (number) {
    case 1:
        return makeRow(K::text, "Accessibility permission required");
    case 2:
        return makeRow(K::command, "Open Accessibility Settings\u2026");
    case 4:
        return makeRow(K::checkmark, "Hover Snap Layouts", true);
    case 5:
        return makeRow(K::checkmark, "True Zoom on Green Button (\u2325 = native)", true);
    case 6:
        return makeRow(K::checkmark, "Auto-restore on Display Change", true);
    case 8:
        return makeRow(K::command, "Save Layout for This Display Setup");
    case 9:
        return makeRow(K::command, "Restore Layout Now");
    case 11:
        return makeRow(K::command, "Enable Green-Button Override (Input Monitoring)\u2026");
    case 12:
        return makeRow(K::command, "Enable Window Thumbnails (Screen Recording)\u2026");
    case 14:
        return makeRow(K::command, "Quit Gridmere", false, "\u2318Q");
    default: // 3, 7, 10, 13
        return makeRow(K::separator, "");
    }
}

// Builds the expected menu from row numbers, in the order given.
std::vector<Row> specRows(const std::vector<int>& numbers) {
    std::vector<Row> rows;
    for (int n : numbers)
        rows.push_back(specRow(n));
    return rows;
}

// Builds a SimMenuRow only to reuse its keyEquivalentLabel, so both sides of the comparison show
// key equivalents the same way. Separator titles are blanked, since the specification gives
// separators no text.
Row rowOf(const MenuItem& item) {
    const SimMenuRow laidOut{item.kind,          item.title,        item.checked,
                             item.keyEquivalent, item.keyModifiers, {}};
    return {item.kind, item.kind == MenuItemKind::separator ? "" : item.title, item.checked,
            laidOut.keyEquivalentLabel()};
}

// MenuContent alone: every combination of the three conditions, with every switch on.
struct ContentCase {
    const char* what;
    bool accessibility;
    bool tap;
    bool screenCapture;
    std::vector<int> rows;
};

class MenuContentRows : public ::testing::TestWithParam<ContentCase> {};

TEST_P(MenuContentRows, FollowTheState) {
    const auto& c = GetParam();
    // Field order: the three conditions from the case, then all three switches on so that rows 4
    // to 6 are checked.
    const MenuState state{c.accessibility, c.tap, c.screenCapture, true, true, true};
    std::vector<Row> rows;
    for (const auto& item : MenuContent::rows(state, {}))
        rows.push_back(rowOf(item));
    EXPECT_EQ(rows, specRows(c.rows));
}

// Each missing condition adds its own rows, independently of the others. For example, "no tap"
// inserts row 11 between rows 10 and 13.
INSTANTIATE_TEST_SUITE_P(
    AllConditions, MenuContentRows,
    ::testing::Values(
        ContentCase{"all granted", true, true, true, {4, 5, 6, 7, 8, 9, 10, 13, 14}},
        ContentCase{"no screen capture", true, true, false, {4, 5, 6, 7, 8, 9, 10, 12, 13, 14}},
        ContentCase{"no tap", true, false, true, {4, 5, 6, 7, 8, 9, 10, 11, 13, 14}},
        ContentCase{
            "no tap nor capture", true, false, false, {4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}},
        ContentCase{"no accessibility", false, true, true, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 13, 14}},
        ContentCase{"no accessibility nor capture",
                    false,
                    true,
                    false,
                    {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12, 13, 14}},
        ContentCase{"no accessibility nor tap",
                    false,
                    false,
                    true,
                    {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 14}},
        ContentCase{
            "nothing", false, false, false, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}}));

// With every condition granted the menu has nine rows, the three switches first. Turning off one
// switch at a time clears exactly that row's check mark.
TEST(MenuContentSwitches, CheckMarksShowEachSwitchAlone) {
    for (int off = 0; off < 3; ++off) {
        const MenuState state{true, true, true, off != 0, off != 1, off != 2};
        const auto rows = MenuContent::rows(state, {});
        ASSERT_EQ(rows.size(), 9u);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(rows[static_cast<std::size_t>(i)].checked, i != off) << off << " " << i;
    }
}

// Gridmere on a simulated desktop, its menu used through clicks on the menu bar.
class MenuTest : public SimDesktopTest {
protected:
    // The termination handler posts the app's destruction instead of running it inline, so the
    // quitting event finishes before the app goes. The quit test checks that app is null
    // afterwards.
    MenuTest() : SimDesktopTest("gridmere-menu-tests") {
        world.attachDisplay(World::makeDisplay("Built-in", {0, 0, 1440, 900}));
        const auto notes = launch("Notes");
        open(notes, "Project Notes", {200, 150, 800, 600});
        // The host ends Gridmere after the event that asked for it, as the system does.
        desktop.application().setTerminationHandler(
            [this] { desktop.runLoop().post([this] { app.reset(); }); });
    }

    // The own-process launch comes first so that permissions granted in the settings, Screen
    // Recording among them, apply to this process. Half a second lets the posted start run.
    void launchGridmere() {
        // The process takes the permissions the settings grant as it starts.
        world.launchOwnProcess();
        app = std::make_unique<GridmereApp>(desktop.platform());
        desktop.runLoop().runFor(0.5);
    }

    // The status item's centre on the first display's menu bar, where a click opens the menu.
    Point itemPoint() {
        return desktop.statusBar()
            .itemFrame(*app->statusItem(), world.displays().front())
            ->center();
    }
    void openMenu() {
        desktop.events().click(itemPoint());
        ASSERT_TRUE(world.openMenu()) << "a click on the item opens its menu";
    }
    // Finds a row by title and skips separators. Returns nullptr when no row matches, so callers
    // must check the result.
    const SimMenuRow* row(const std::string& text) {
        for (const auto& r : world.openMenu()->rows)
            if (r.title == text && r.kind != MenuItemKind::separator)
                return &r;
        return nullptr;
    }
    // Opens the menu if needed and clicks the row.
    void choose(const std::string& text) {
        if (!world.openMenu())
            openMenu();
        const auto* r = row(text);
        ASSERT_NE(r, nullptr) << text;
        desktop.events().click(r->frame.center());
        EXPECT_FALSE(world.openMenu()) << "choosing a row closes the menu";
    }
    // Reads the open menu the same way rowOf reads MenuContent, so the result compares directly
    // with specRows.
    std::vector<Row> shown() {
        std::vector<Row> rows;
        for (const auto& r : world.openMenu()->rows)
            rows.push_back({r.kind, r.title, r.checked, r.keyEquivalentLabel()});
        return rows;
    }
    // While the app lives, reads from the store's own URL. After quitting, reads from profilesPath
    // instead, which the quit test records before the app is destroyed.
    std::string profilesText() {
        std::ifstream in(app ? app->coordinator().store().url() : profilesPath, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    std::unique_ptr<GridmereApp> app;
    std::filesystem::path profilesPath;
};

// Permissions as the system has them at launch, the menu as the first showing builds it.
struct LaunchCase {
    const char* what;
    bool accessibility;
    bool inputMonitoring;
    bool screenRecording;
    std::vector<int> rows;
};

class MenuAtLaunch : public MenuTest, public ::testing::WithParamInterface<LaunchCase> {};

// Permissions are set before launch, because the process takes them as it starts.
TEST_P(MenuAtLaunch, ShowsTheRowsOfThePermissions) {
    const auto& c = GetParam();
    const std::pair<bool, Permission> permissions[] = {
        {c.accessibility, Permission::accessibility},
        {c.inputMonitoring, Permission::inputMonitoring},
        {c.screenRecording, Permission::screenRecording}};
    for (const auto& [granted, permission] : permissions)
        if (granted)
            world.grant(permission);
        else
            world.revoke(permission);
    launchGridmere();
    openMenu();
    EXPECT_EQ(shown(), specRows(c.rows));
    // The event tap exists exactly when the services started with Input Monitoring.
    EXPECT_EQ(desktop.events().tapCount(), c.accessibility && c.inputMonitoring ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(
    AllPermissions, MenuAtLaunch,
    ::testing::Values(
        LaunchCase{"all granted", true, true, true, {4, 5, 6, 7, 8, 9, 10, 13, 14}},
        LaunchCase{"no screen recording", true, true, false, {4, 5, 6, 7, 8, 9, 10, 12, 13, 14}},
        LaunchCase{"no input monitoring", true, false, true, {4, 5, 6, 7, 8, 9, 10, 11, 13, 14}},
        LaunchCase{
            "accessibility only", true, false, false, {4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}},
        // Without Accessibility the services, and with them the tap, have not started.
        LaunchCase{
            "no accessibility", false, true, true, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 14}},
        LaunchCase{"input monitoring only",
                   false,
                   true,
                   false,
                   {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}},
        LaunchCase{"screen recording only",
                   false,
                   false,
                   true,
                   {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 14}},
        LaunchCase{
            "nothing", false, false, false, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}}));

// The status item, with its title and symbol, exists as soon as the app is constructed, before
// start has run. Opening and closing the menu twice over five seconds still logs a single start.
TEST_F(MenuTest, TheItemIsInTheMenuBarBeforeStartAndStartIsPostedOnce) {
    app = std::make_unique<GridmereApp>(desktop.platform());
    ASSERT_EQ(world.statusItems().size(), 1u);
    EXPECT_EQ(world.statusItems().front().title, "Gridmere");
    EXPECT_EQ(world.statusItems().front().symbolName, "rectangle.split.3x1");
    EXPECT_FALSE(app->coordinator().started());
    desktop.runLoop().runFor(5);
    openMenu();
    desktop.events().key("escape");
    openMenu();
    EXPECT_EQ(desktop.log().count("Gridmere start"), 1u) << "showing the menu starts nothing";
}

// Each opening makes exactly one new trust check. The Input Monitoring row goes away and the tap
// is created. The Screen Recording row stays, because that grant only reaches a relaunched
// process.
TEST_F(MenuTest, EachShowingRefreshesSoGrantedPermissionsDropTheirRows) {
    world.revoke(Permission::inputMonitoring);
    world.revoke(Permission::screenRecording);
    launchGridmere();
    openMenu();
    EXPECT_NE(row(specRow(11).text), nullptr);
    EXPECT_NE(row(specRow(12).text), nullptr);
    desktop.events().key("escape");
    ASSERT_FALSE(world.openMenu());

    world.grant(Permission::inputMonitoring);
    world.grant(Permission::screenRecording);
    const auto checks = desktop.counter().get("Accessibility.isProcessTrustedWithOptions");
    openMenu();
    EXPECT_EQ(desktop.counter().get("Accessibility.isProcessTrustedWithOptions"), checks + 1);
    // Screen Recording reaches the process only when it is launched again: its row stays.
    EXPECT_EQ(shown(), specRows({4, 5, 6, 7, 8, 9, 10, 12, 13, 14}));
    EXPECT_TRUE(app->coordinator().clickInterceptionActive()) << "the refresh retried the tap";
    EXPECT_EQ(desktop.events().tapCount(), 1u);
}

// The one prompt comes from start, not from the link, which only opens the settings URL. Opening
// the menu again after the grant refreshes, starts the services, ends the poll and shows the
// all-granted rows.
TEST_F(MenuTest, WithoutAccessibilityTheLinkOpensTheSettingsAndTheNextShowingStartsServices) {
    world.revoke(Permission::accessibility);
    world.grant(Permission::screenRecording); // its row would stay: only Accessibility's goes
    launchGridmere();
    choose("Open Accessibility Settings\u2026");
    EXPECT_EQ(world.openedURLs(),
              std::vector<std::string>{
                  "x-apple.systempreferences:com.apple.preference.security?Privacy_Accessibility"});
    EXPECT_FALSE(app->coordinator().servicesStarted()) << "the link only opens the settings";
    EXPECT_EQ(world.prompts(Permission::accessibility), 1u);

    world.grant(Permission::accessibility);
    openMenu();
    EXPECT_TRUE(app->coordinator().servicesStarted());
    EXPECT_FALSE(app->coordinator().permissionPollActive());
    EXPECT_EQ(shown(), specRows({4, 5, 6, 7, 8, 9, 10, 13, 14}));
}

// Each switch: choosing it flips the coordinator's value and its stored preference, and
// the check mark of an open menu follows an assignment at once.
struct SwitchCase {
    const char* what;
    const char* text;
    const char* key;
    // The read and write function pointers let one test body drive any of the three switches.
    bool (*read)(AppCoordinator&);
    void (*write)(AppCoordinator&, bool);
};

class MenuSwitches : public MenuTest, public ::testing::WithParamInterface<SwitchCase> {};

// Each switch starts on, so choosing it turns it off and stores false. An assignment made
// elsewhere while the menu is open rebuilds the check mark at once. Choosing the row again turns
// it off once more.
TEST_P(MenuSwitches, FlipTheStoredPreferenceAndTheCheckMarkFollows) {
    const auto& c = GetParam();
    launchGridmere();
    auto& coordinator = app->coordinator();
    choose(c.text);
    EXPECT_FALSE(c.read(coordinator));
    EXPECT_EQ(desktop.preferences().get(c.key), PlistValue(false));
    openMenu();
    EXPECT_FALSE(row(c.text)->checked);

    c.write(coordinator, true); // from elsewhere, while the menu is open
    ASSERT_TRUE(world.openMenu());
    EXPECT_TRUE(row(c.text)->checked) << "rebuilt at once";
    choose(c.text);
    EXPECT_FALSE(c.read(coordinator));
    EXPECT_EQ(desktop.preferences().get(c.key), PlistValue(false));
}

INSTANTIATE_TEST_SUITE_P(
    ThreeSwitches, MenuSwitches,
    ::testing::Values(SwitchCase{"hover", "Hover Snap Layouts", "gridmere.hoverPopover",
                                 [](AppCoordinator& c) { return c.hoverPopoverEnabled(); },
                                 [](AppCoordinator& c, bool v) { c.setHoverPopoverEnabled(v); }},
                      SwitchCase{"true zoom", "True Zoom on Green Button (\u2325 = native)",
                                 "gridmere.trueZoom",
                                 [](AppCoordinator& c) { return c.trueZoomEnabled(); },
                                 [](AppCoordinator& c, bool v) { c.setTrueZoomEnabled(v); }},
                      SwitchCase{"auto-restore", "Auto-restore on Display Change",
                                 "gridmere.autoRestore",
                                 [](AppCoordinator& c) { return c.autoRestore(); },
                                 [](AppCoordinator& c, bool v) { c.setAutoRestore(v); }}));

// Saving writes the profiles file exactly once, and the file contains the window's title.
// Restoring moves the window back from its new frame to the saved one.
TEST_F(MenuTest, SaveAndRestoreCommandsReachTheRecallService) {
    launchGridmere();
    const auto writes = desktop.fileSystem().writeCount(app->coordinator().store().url());
    choose("Save Layout for This Display Setup");
    EXPECT_EQ(desktop.fileSystem().writeCount(app->coordinator().store().url()), writes + 1);
    EXPECT_NE(profilesText().find("Project Notes"), std::string::npos);

    world.moveWindow(world.frontmostWindowTitled("Project Notes")->number, {10, 40, 500, 400});
    choose("Restore Layout Now");
    EXPECT_EQ(world.frontmostWindowTitled("Project Notes")->frame, (Rect{200, 150, 800, 600}));
}

struct QuitCase {
    const char* what;
    bool byKey;
};

class MenuQuit : public MenuTest, public ::testing::WithParamInterface<QuitCase> {};

// Quitting ends every timer, monitor, tap, callback and the item, and leaves the profiles
// file whole; the desktop goes on without Gridmere.
TEST_P(MenuQuit, LeavesNothingRunning) {
    launchGridmere();
    ASSERT_TRUE(app->coordinator().servicesStarted());
    choose("Save Layout for This Display Setup");
    profilesPath = app->coordinator().store().url();
    const auto saved = profilesText();
    ASSERT_GT(desktop.runLoop().pendingCount(), 0u);
    ASSERT_EQ(desktop.events().tapCount(), 1u);

    if (GetParam().byKey) {
        openMenu();
        desktop.events().key("q", false, true);
    } else {
        choose("Quit Gridmere");
    }
    EXPECT_EQ(desktop.application().terminationRequests(), 1u);
    EXPECT_EQ(app, nullptr);
    EXPECT_EQ(desktop.runLoop().pendingCount(), 0u) << "timers and work items";
    EXPECT_EQ(desktop.events().tapCount(), 0u);
    EXPECT_EQ(desktop.events().monitorCount(), 0u);
    EXPECT_EQ(desktop.displays().registrationCount(), 0u);
    EXPECT_EQ(desktop.screens().observerCount(), 0u);
    EXPECT_TRUE(world.statusItems().empty());
    EXPECT_FALSE(world.openMenu());
    EXPECT_EQ(profilesText(), saved);
    EXPECT_TRUE(nlohmann::json::accept(saved));

    // Without Gridmere the desktop still answers: a click on the green button zooms the
    // window natively, and nothing of Gridmere runs as time passes.
    const auto number = world.frontmostWindowTitled("Project Notes")->number;
    world.findWindow(number)->button = GreenButtonKind::zoom;
    desktop.events().click(
        titlebar::buttonFrame({200, 150, 800, 600}, titlebar::Button::zoom).center());
    EXPECT_EQ(world.findWindow(number)->frame, (Rect{0, 25, 1440, 875}));
    const auto calls = desktop.counter().get("Accessibility.isProcessTrustedWithOptions");
    desktop.runLoop().runFor(30);
    EXPECT_EQ(desktop.counter().get("Accessibility.isProcessTrustedWithOptions"), calls);
}

INSTANTIATE_TEST_SUITE_P(ByRowOrKey, MenuQuit,
                         ::testing::Values(QuitCase{"the row", false},
                                           QuitCase{"command-Q", true}));

// With the menu closed, command-Q reaches nothing, since Gridmere is never the active application.
// With the menu open, a plain "q" is not the key equivalent, so it neither quits nor closes the
// menu.
TEST_F(MenuTest, CommandQOnlyWhileTheMenuIsOpen) {
    launchGridmere();
    desktop.events().key("q", false, true);
    EXPECT_EQ(desktop.application().terminationRequests(), 0u) << "Gridmere is never active";
    openMenu();
    desktop.events().key("q"); // without Command: not the key equivalent
    EXPECT_EQ(desktop.application().terminationRequests(), 0u);
    EXPECT_TRUE(world.openMenu());
}

} // namespace
} // namespace gridmere::sim
