/*
 * Tests the simulated preferences, file system and log, and the platform bundle with one port
 * swapped out. Each service takes a CallCounter, and each test calls it through its port interface
 * to check the per-operation counts. Calls made directly on the simulation type do not go through
 * the port. The file system tests work in a temporary folder used as the root, so real files can
 * be inspected with std::filesystem. The last test checks that platformWith swaps in exactly one
 * port and shares every other one with the desktop's own platform.
 */
#include "sim/SimFileSystem.hpp"
#include "sim/SimLog.hpp"
#include "sim/SimPreferences.hpp"
#include "support/SimDesktop.hpp"
#include "support/TestFolder.hpp"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace gridmere::sim {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// ---------------------------------------------------------------------------------------
// Preferences

TEST(SimPreferencesTest, StoresValuesWithTheirOwnTypes) {
    CallCounter counter;
    SimPreferences prefs(counter);
    // Only calls through this reference count. In this test that is object five times (439, 446,
    // 450, 451, 457), setBool twice and setObject once; set, get and remove on prefs add nothing.
    Preferences& port = prefs;

    EXPECT_EQ(port.object("gridmere.trueZoom"), std::nullopt);

    port.setBool("gridmere.trueZoom", false);
    prefs.set("gridmere.autoCaptureInterval", PlistValue(2.5));
    prefs.set("gridmere.hoverPopover", PlistValue("yes")); // a wrong-typed value stays as is
    port.setObject("list", PlistValue(PlistValue::Array{1, "two"}));

    auto zoom = port.object("gridmere.trueZoom");
    ASSERT_TRUE(zoom);
    EXPECT_TRUE(zoom->isBool()); // not stored as a number
    EXPECT_EQ(zoom->asBool(), false);
    EXPECT_EQ(port.object("gridmere.autoCaptureInterval"), PlistValue(2.5));
    EXPECT_EQ(port.object("gridmere.hoverPopover"), PlistValue("yes"));
    EXPECT_EQ(prefs.get("list"), PlistValue(PlistValue::Array{1, "two"}));

    port.setBool("gridmere.trueZoom", true); // overwrites
    EXPECT_EQ(prefs.get("gridmere.trueZoom"), PlistValue(true));
    prefs.remove("gridmere.trueZoom");
    EXPECT_EQ(port.object("gridmere.trueZoom"), std::nullopt);

    // Only the product's calls through the port are counted.
    EXPECT_EQ(counter.snapshot(), (std::map<std::string, std::uint64_t>{
                                      {"Preferences.object", 5},
                                      {"Preferences.setBool", 2},
                                      {"Preferences.setObject", 1},
                                  }));
}

// ---------------------------------------------------------------------------------------
// File system

class SimFileSystemTest : public ::testing::Test {
protected:
    // Declared first: removed after everything that writes into it.
    ::gridmere::testsupport::TestFolder tempFolder{"gridmere-sim-fs"};
    // Initialised from tempFolder, which works only because tempFolder is declared, and so
    // constructed, before root.
    const fs::path root = tempFolder.path();

    // files is an optional so it can be built in the body, after counter and root exist. Calling
    // applicationSupportDirectory here is itself a counted port call.
    SimFileSystemTest() {
        files.emplace(counter, root);
        folder = files->applicationSupportDirectory() / "Gridmere";
        file = folder / "profiles.json";
    }
    static std::string slurp(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    // Sorted so ElementsAre does not depend on directory iteration order; since every entry is
    // listed, a leftover temporary file from an atomic write would show up.
    std::vector<std::string> namesIn(const fs::path& dir) {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    CallCounter counter;
    std::optional<SimFileSystem> files;
    fs::path folder;
    fs::path file;
};

TEST_F(SimFileSystemTest, ApplicationSupportLivesUnderTheRootAndIsNotCreatedForYou) {
    EXPECT_EQ(files->applicationSupportDirectory(), root / "Library" / "Application Support");
    EXPECT_FALSE(fs::exists(root / "Library"));
}

TEST_F(SimFileSystemTest, WritesAtomicallyReadsBackAndCountsWritesPerFile) {
    ASSERT_TRUE(files->createDirectories(folder).ok);
    EXPECT_TRUE(files->createDirectories(folder).ok); // already there is fine

    ASSERT_TRUE(files->writeFileAtomically(file, "[]").ok);
    // A reader holding the old file keeps the old contents: the new ones arrive as a new
    // file renamed over the name, never by rewriting the old one in place.
    fs::create_hard_link(file, root / "reader");
    // The explicit length of 22 keeps the embedded NUL and the "tail" after it; the char-pointer
    // constructor would stop at the NUL and leave 17 bytes.
    std::string binary("[\n  {\"id\": \"x\"}\n]\0tail", 22);
    // The "." spelling still names profiles.json, so this second write must count toward the same
    // file as the first.
    ASSERT_TRUE(files->writeFileAtomically(folder / "." / "profiles.json", binary).ok);
    ASSERT_TRUE(files->writeFileAtomically(folder / "other.json", "{}").ok);

    // The hard link was made after the first write, so it still names the file holding "[]".
    EXPECT_EQ(slurp(root / "reader"), "[]");
    auto read = files->readFile(file);
    EXPECT_TRUE(read.exists);
    EXPECT_EQ(read.contents, binary);
    EXPECT_THAT(namesIn(folder), ElementsAre("other.json", "profiles.json")); // no leftovers

    // Two writes: the "[]" one and the binary one through "./profiles.json".
    EXPECT_EQ(files->writeCount(file), 2u); // however the path was spelled
    EXPECT_EQ(files->writeCount(folder / "other.json"), 1u);
    EXPECT_EQ(files->writeCount(folder / "never.json"), 0u);
    // The per-file counts 2 + 1 add up to the total.
    EXPECT_EQ(files->totalWrites(), 3u);
}

TEST_F(SimFileSystemTest, MissingFilesAndFoldersAreReportedNotThrown) {
    auto read = files->readFile(file);
    EXPECT_FALSE(read.exists);
    // contents is empty when the read fails, not merely an empty string.
    EXPECT_FALSE(read.contents);
    EXPECT_THAT(read.error, HasSubstr("No such file"));

    auto write = files->writeFileAtomically(file, "[]"); // its folder does not exist
    EXPECT_FALSE(write.ok);
    EXPECT_THAT(write.error, HasSubstr("No such file"));
    EXPECT_EQ(files->totalWrites(), 0u);

    // Fails because the source is missing; only a non-empty message is required, not a particular
    // wording.
    auto move = files->rename(folder / "a", folder / "b");
    EXPECT_FALSE(move.ok);
    EXPECT_FALSE(move.error.empty());
}

TEST_F(SimFileSystemTest, UnwritableFolderRefusesChangesAtAndUnderItButNotBeside) {
    ASSERT_TRUE(files->createDirectories(folder).ok);
    ASSERT_TRUE(files->writeFileAtomically(file, "old").ok);
    fs::create_directories(root / "elsewhere");
    std::ofstream(root / "elsewhere" / "loose") << "x";
    const fs::path locked = root / "elsewhere" / "locked.json";

    // Marking a folder covers everything beneath it; 552 marks one file only.
    files->setUnwritable(folder);
    files->setUnwritable(locked); // a single file, not a folder

    struct Case {
        const char* what;
        FileResult result;
    };
    // Each call runs once, in order, while the array is built; later checks see the state these
    // attempts left.
    const Case refused[] = {
        {"write inside", files->writeFileAtomically(file, "new")},
        {"new folder inside", files->createDirectories(folder / "sub" / "deeper")},
        {"rename into", files->rename(root / "elsewhere" / "loose", folder / "loose")},
        {"rename out of", files->rename(file, root / "elsewhere" / "taken")},
        {"write to a locked file", files->writeFileAtomically(locked, "x")},
    };
    // The case name is streamed so a failure says which operation was let through.
    for (const auto& c : refused) {
        EXPECT_FALSE(c.result.ok) << c.what;
        EXPECT_THAT(c.result.error, HasSubstr("Permission denied")) << c.what;
    }

    EXPECT_EQ(slurp(file), "old"); // untouched
    EXPECT_THAT(namesIn(folder), ElementsAre("profiles.json"));
    EXPECT_EQ(files->writeCount(file), 1u);
    // Succeeds even though the folder is unwritable, because nothing has to be created.
    EXPECT_TRUE(files->createDirectories(folder).ok); // exists already
    EXPECT_TRUE(files->readFile(file).contents);      // reading is still allowed

    // A sibling whose name merely starts the same is another folder.
    ASSERT_TRUE(files->createDirectories(folder.string() + "2").ok);
    EXPECT_TRUE(files->writeFileAtomically(folder.string() + "2/profiles.json", "x").ok);

    // The second argument lifts the mark; the write that follows must succeed and replace the
    // contents.
    files->setUnwritable(folder, false);
    EXPECT_TRUE(files->writeFileAtomically(file, "new").ok);
    EXPECT_EQ(slurp(file), "new");
}

TEST_F(SimFileSystemTest, UnreadableFileIsThereButCannotBeRead) {
    ASSERT_TRUE(files->createDirectories(folder).ok);
    ASSERT_TRUE(files->writeFileAtomically(file, "[]").ok);
    // The unreadable mark hides contents but not existence: readFile reports exists with no
    // contents, and exists stays true.
    files->setUnreadable(folder);

    auto read = files->readFile(file);
    EXPECT_TRUE(read.exists);
    EXPECT_FALSE(read.contents);
    EXPECT_THAT(read.error, HasSubstr("Permission denied"));
    EXPECT_TRUE(files->exists(file));

    files->setUnreadable(folder, false);
    EXPECT_EQ(files->readFile(file).contents, "[]");
}

// applicationSupportDirectory is expected twice because the fixture constructor already called it
// once.
TEST_F(SimFileSystemTest, CountsEveryPortCallByOperation) {
    FileSystem& port = *files;
    port.applicationSupportDirectory();
    port.createDirectories(folder);
    port.writeFileAtomically(file, "a");
    port.readFile(file);
    port.rename(file, folder / "b");
    // After the rename, file no longer exists and b does; both queries count whatever they return.
    port.exists(file);
    port.exists(folder / "b");

    EXPECT_EQ(counter.snapshot(), (std::map<std::string, std::uint64_t>{
                                      {"FileSystem.applicationSupportDirectory", 2},
                                      {"FileSystem.createDirectories", 1},
                                      {"FileSystem.writeFileAtomically", 1},
                                      {"FileSystem.readFile", 1},
                                      {"FileSystem.rename", 1},
                                      {"FileSystem.exists", 2},
                                  }));
}

// ---------------------------------------------------------------------------------------
// Log

TEST(SimLogTest, CapturesBothOutletsInOrderWithTheVirtualTime) {
    CallCounter counter;
    double clock = 0;
    // The log stamps each record with whatever this callable returns, so changing clock between
    // calls sets the times checked below.
    SimLog log(counter, [&] { return clock; });
    std::vector<std::string> sunk;
    log.setSink([&](const std::string& line) { sunk.push_back(line); });

    Log& port = log;
    // An nslog record carries empty subsystem and category and the default level.
    port.nslog("Gridmere start, trusted=1");
    clock = 1.25;
    port.unified("com.example.gridmere", "zoom", LogLevel::defaultLevel, "hover enter");
    clock = 2;
    port.nslog("Gridmere: failed to write profiles: Permission denied");
    port.unified("com.example.gridmere", "zoom", LogLevel::error, "hover enter");

    EXPECT_THAT(log.records(),
                ElementsAre(LogRecord{0, LogKind::nslog, "", "", LogLevel::defaultLevel,
                                      "Gridmere start, trusted=1"},
                            LogRecord{1.25, LogKind::unified, "com.example.gridmere", "zoom",
                                      LogLevel::defaultLevel, "hover enter"},
                            LogRecord{2, LogKind::nslog, "", "", LogLevel::defaultLevel,
                                      "Gridmere: failed to write profiles: Permission denied"},
                            LogRecord{2, LogKind::unified, "com.example.gridmere", "zoom",
                                      LogLevel::error, "hover enter"}));
    // lines holds the bare messages of both outlets.
    EXPECT_THAT(log.lines(), ElementsAre("Gridmere start, trusted=1", "hover enter",
                                         "Gridmere: failed to write profiles: Permission denied",
                                         "hover enter"));
    // The sink prefixes unified messages with "[subsystem:category] " and passes nslog messages
    // unchanged.
    EXPECT_THAT(sunk,
                ElementsAre("Gridmere start, trusted=1", "[com.example.gridmere:zoom] hover enter",
                            "Gridmere: failed to write profiles: Permission denied",
                            "[com.example.gridmere:zoom] hover enter"));

    // count counts records whose message contains the text.
    EXPECT_EQ(log.count("hover enter"), 2u);
    EXPECT_EQ(log.count("Gridmere"), 2u); // messages only, not the subsystem
    EXPECT_EQ(log.count("trusted=0"), 0u);

    // Each outlet has its own counter name, two calls apiece.
    EXPECT_EQ(counter.get("Log.nslog"), 2u);
    EXPECT_EQ(counter.get("Log.unified"), 2u);
}

// ---------------------------------------------------------------------------------------
// The bundle with one port replaced

class NoWindowList final : public WindowList {
public:
    // Returns no window info for any pair of ids.
    std::optional<PlistValue> copyWindowInfo(std::uint32_t, std::uint32_t) override {
        return std::nullopt;
    }
};

class PlatformWithTest : public SimDesktopTest {
protected:
    // The name is passed on to SimDesktopTest.
    PlatformWithTest() : SimDesktopTest("gridmere-platform-with") {}
};

TEST_F(PlatformWithTest, ReplacesTheOnePortAndKeepsEveryOther) {
    NoWindowList list;
    // p's windowList must refer to list, and every other member must refer to the same object as
    // the desktop's own platform.
    const Platform p = desktop.platformWith(list);
    const Platform& own = desktop.platform();
    EXPECT_EQ(&p.windowList, &list);
    // Stored as const void* so ports of different types fit in one vector; there are sixteen
    // pairs, one for each port besides windowList.
    const std::vector<std::pair<const void*, const void*>> kept{
        {&p.accessibility, &own.accessibility},
        {&p.displays, &own.displays},
        {&p.screens, &own.screens},
        {&p.runLoop, &own.runLoop},
        {&p.preferences, &own.preferences},
        {&p.fileSystem, &own.fileSystem},
        {&p.log, &own.log},
        {&p.workspace, &own.workspace},
        {&p.permissions, &own.permissions},
        {&p.events, &own.events},
        {&p.application, &own.application},
        {&p.panels, &own.panels},
        {&p.statusBar, &own.statusBar},
        {&p.windowCapture, &own.windowCapture},
        {&p.images, &own.images},
        {&p.background, &own.background}};
    // The index in the failure message identifies the port by its position in kept.
    for (std::size_t i = 0; i < kept.size(); ++i)
        EXPECT_EQ(kept[i].first, kept[i].second) << "port " << i;
}

} // namespace
} // namespace gridmere::sim
