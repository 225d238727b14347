/*
 * Tests ProfileStore over a simulated file system, log and run loop that share one call counter.
 * The checks cover the exact JSON it writes, what a later store reads back, and how it starts
 * empty from a damaged file that it keeps aside before its first write. They also cover failed
 * writes, which are logged and leave the change in memory, and the order of writes when several
 * threads save at once. Each makeStore call builds a fresh store that reads the file again, which
 * is how the tests check what actually persisted.
 */
#include "display/ProfileStore.hpp"

#include "sim/SimFileSystem.hpp"
#include "sim/SimLog.hpp"
#include "sim/SimRunLoop.hpp"
#include "support/CaseNames.hpp"
#include "support/TestFolder.hpp"

#include <atomic>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <iterator>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace gridmere {
namespace {

using testsupport::PrintTo;

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::StartsWith;

// Fixed display identifiers: builtInOnly uses the panel one, and placement() defaults to it.
const std::string panelUUID = "37D8832A-2D66-02CA-B9F7-8F30A301B230";
const std::string externalUUID = "9F2C4E61-7A0B-4C3D-8E5F-1A2B3C4D5E6F";

// The run loop's date when a store made here keeps a file: the simulated clock starts at
// 2026-01-01 00:00:00 UTC and the fixture moves it on to 14:25:01.
constexpr double runLoopTime = 14 * 3600 + 25 * 60 + 1;
// Expected name of the kept-aside damaged file; its time stamp comes from the simulated clock as
// the fixture sets it. A second copy within the same second gets a "-2" suffix, as
// AnEarlierKeptCopyIsNeverReplaced checks.
const char* keptName = "profiles.unreadable-20260101T142501Z.json";

// Fixture: a temporary root folder, the simulated file system rooted there, a log and a run loop,
// with the profiles file's expected path precomputed.
class ProfileStoreTest : public ::testing::Test {
protected:
    // Declared first: removed after everything that writes into it.
    ::gridmere::testsupport::TestFolder tempFolder{"gridmere-display"};
    // Initialized from tempFolder, which works only because members initialize in declaration
    // order and tempFolder comes first.
    const fs::path root = tempFolder.path();

    // The file system and log are built here rather than in member initializers because they take
    // counter, which is declared later. The log's clock always reads 0. Blocking the run loop for
    // runLoopTime moves its clock so that the kept file's stamp matches keptName.
    ProfileStoreTest() {
        files = std::make_unique<sim::SimFileSystem>(counter, root);
        log = std::make_unique<sim::SimLog>(counter, [] { return 0.0; });
        folder = files->applicationSupportDirectory() / "Gridmere";
        file = folder / "profiles.json";
        runLoop.blockFor(runLoopTime);
    }
    // A new store over the same files each time, so a second call sees only what the first one
    // wrote to disk.
    std::unique_ptr<ProfileStore> makeStore() {
        return std::make_unique<ProfileStore>(*files, *log, runLoop, std::nullopt);
    }

    // Reads the whole file as bytes; a missing or unopenable file yields an empty string.
    static std::string read(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    // Writes straight to disk, making the folder first because it does not exist until a store
    // writes.
    void put(const std::string& contents) {
        fs::create_directories(folder);
        std::ofstream(file, std::ios::binary) << contents;
    }
    // Sorted because directory_iterator's order is unspecified, and the ElementsAre checks depend
    // on order.
    std::vector<std::string> folderEntries() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    // Shared by the file system, the log and the run loop.
    sim::CallCounter counter;
    sim::SimRunLoop runLoop{counter};
    fs::path folder, file;
    std::unique_ptr<sim::SimFileSystem> files;
    std::unique_ptr<sim::SimLog> log;
};

// One built-in display. Its signature's id becomes the profile id, and its default name is
// "Built-in only".
TopologySignature builtInOnly() {
    return TopologySignature({{panelUUID, 1552, 41001, 0, true, {2880, 1800}, {0, 0}}});
}

// Argument order follows the struct: bundle, title, display identifier, frame.
SavedPlacement placement(std::string bundle, std::string title, NormalizedRect n,
                         std::string uuid = panelUUID) {
    return {std::move(bundle), std::move(title), std::move(uuid), n};
}

// ---------------------------------------------------------------------------------------
// The file form

TEST_F(ProfileStoreTest, WritesTheDocumentedFormByteForByte) {
    // ensureProfile creates and writes the profile, then the placement is added and saved again.
    auto store = makeStore();
    auto profile = store->ensureProfile(builtInOnly());
    profile.placements.push_back(placement("com.example.editor", "notes.txt", {0, 0, 0.5, 1}));
    store->save(profile);

    // Keys are written in alphabetical order with " : " between key and value and a two-space
    // indent per level. Whole numbers are written without a decimal point.
    const std::string expected = "[\n"
                                 "  {\n"
                                 "    \"id\" : \"" +
                                 builtInOnly().id +
                                 "\",\n"
                                 "    \"name\" : \"Built-in only\",\n"
                                 "    \"placements\" : [\n"
                                 "      {\n"
                                 "        \"bundleID\" : \"com.example.editor\",\n"
                                 "        \"displayUUID\" : \"" +
                                 panelUUID +
                                 "\",\n"
                                 "        \"normalized\" : {\n"
                                 "          \"h\" : 1,\n"
                                 "          \"w\" : 0.5,\n"
                                 "          \"x\" : 0,\n"
                                 "          \"y\" : 0\n"
                                 "        },\n"
                                 "        \"windowTitle\" : \"notes.txt\"\n"
                                 "      }\n"
                                 "    ]\n"
                                 "  }\n"
                                 "]";
    EXPECT_EQ(read(file), expected);
    // Two writes: one when ensureProfile creates the profile, one for the save.
    EXPECT_EQ(files->writeCount(file), 2u);
}

// Profiles come out sorted by id, not in save order. An empty placements array is written as a
// bracket, a blank line and an indented bracket.
TEST_F(ProfileStoreTest, WritesProfilesByIdWithEmptyArraysNumbersAndEscapes) {
    auto store = makeStore();
    store->save({"ffff000000000000", "Later id, saved first", {}});
    store->save({"0000ffff00000000",
                 "Built-in + 1 display",
                 {placement("com.example.a", "say \"hi\" \\ a/b\tc\nd \x01 caf\xc3\xa9 \xff",
                            {1.0 / 3, 0.1 + 0.2, -0.25, 1e-7}, externalUUID),
                  placement("com.example.b", "", {1440, -0.0, 2e6, 123456.5})}});

    const std::string expected =
        "[\n"
        "  {\n"
        "    \"id\" : \"0000ffff00000000\",\n"
        "    \"name\" : \"Built-in + 1 display\",\n"
        "    \"placements\" : [\n"
        "      {\n"
        "        \"bundleID\" : \"com.example.a\",\n"
        "        \"displayUUID\" : \"" +
        externalUUID +
        "\",\n"
        "        \"normalized\" : {\n"
        "          \"h\" : 1e-07,\n"
        "          \"w\" : -0.25,\n"
        "          \"x\" : 0.3333333333333333,\n"
        "          \"y\" : 0.30000000000000004\n"
        "        },\n"
        // Bytes that are not UTF-8 are written as U+FFFD so that the file stays readable.
        // "/" is written "\/", as the platform's encoder writes it.
        "        \"windowTitle\" : \"say \\\"hi\\\" \\\\ a\\/b\\tc\\nd \\u0001 caf\xc3\xa9 "
        "\xef\xbf\xbd\"\n"
        "      },\n"
        "      {\n"
        "        \"bundleID\" : \"com.example.b\",\n"
        "        \"displayUUID\" : \"" +
        panelUUID +
        "\",\n"
        "        \"normalized\" : {\n"
        "          \"h\" : 123456.5,\n"
        "          \"w\" : 2000000,\n"
        "          \"x\" : 1440,\n"
        "          \"y\" : 0\n"
        "        },\n"
        "        \"windowTitle\" : \"\"\n"
        "      }\n"
        "    ]\n"
        "  },\n"
        "  {\n"
        "    \"id\" : \"ffff000000000000\",\n"
        "    \"name\" : \"Later id, saved first\",\n"
        "    \"placements\" : [\n"
        "\n"
        "    ]\n"
        "  }\n"
        "]";
    EXPECT_EQ(read(file), expected);
    // With no profiles at all, the array still gets its blank inner line.
    EXPECT_EQ(ProfileStore::encode({}), "[\n\n]");
}

// Round trip through the file with extremes: the largest finite double, the smallest subnormal,
// 1e-300, non-ASCII text and both slash forms in a title.
TEST_F(ProfileStoreTest, WhatIsSavedReadsBackTheSame) {
    const std::vector<DisplayProfile> saved{
        {"00000000000000aa",
         "Built-in + 2 displays",
         {placement("com.example.a", "Ünïcødé — 東京 1/2 \\/", {0.1, 0.7, 1.0 / 7, 2.0 / 3}),
          placement("com.example.b", "", {-0.5, 1e-300, 1.7976931348623157e308, 5e-324},
                    externalUUID)}},
        {"00000000000000bb", "No displays", {}},
    };
    {
        // Scoped so that the writing store is gone before another one reopens the file.
        auto store = makeStore();
        for (const auto& p : saved)
            store->save(p);
    }
    auto reopened = makeStore();
    for (const auto& p : saved)
        EXPECT_EQ(reopened->profile(p.id), p);
    // An id that was never saved reads back as nullopt, not as an empty profile.
    EXPECT_EQ(reopened->profile("00000000000000cc"), std::nullopt);
    EXPECT_THAT(log->lines(), IsEmpty());
}

// decode is static and needs no store. Unknown keys ("extra", "more") are skipped, and 5E-1, 1e0
// and 25e-2 parse as 0.5, 1 and 0.25.
TEST(ProfileStoreDecodeTest, ReadsAnyWhitespaceKeyOrderAndNumberForm) {
    auto decoded = ProfileStore::decode(
        R"([{"placements":[{"windowTitle":"t","normalized":{"y":-0,"x":5E-1,"w":1e0,"h":25e-2},)"
        R"("displayUUID":"U","bundleID":"b","extra":[null]}],"name":"n","id":"a","more":{}}])");
    ASSERT_TRUE(decoded.profiles) << decoded.error;
    // The decoded -0 passes as 0, because -0 == 0 holds for doubles.
    EXPECT_EQ(*decoded.profiles,
              (std::vector<DisplayProfile>{{"a", "n", {{"b", "t", "U", {0.5, 0, 1, 0.25}}}}}));
}

// ---------------------------------------------------------------------------------------
// Lifecycle

TEST_F(ProfileStoreTest, FirstSetupCreatesFolderAndFileThenKnownSetupsDoNotWrite) {
    auto store = makeStore();
    EXPECT_EQ(store->url(), file);
    EXPECT_FALSE(fs::exists(folder)); // creating the store creates nothing

    const auto created = store->ensureProfile(builtInOnly());
    // A new profile takes the signature's id and the default name, with no placements.
    EXPECT_EQ(created, (DisplayProfile{builtInOnly().id, "Built-in only", {}}));
    EXPECT_EQ(files->writeCount(file), 1u);
    EXPECT_EQ(store->profile(builtInOnly().id), created);

    // A known setup keeps its stored name and placements, and costs no write.
    DisplayProfile renamed{builtInOnly().id, "Desk", {placement("b", "t", {0, 0, 1, 1})}};
    store->save(renamed);
    EXPECT_EQ(files->writeCount(file), 2u);
    // The stored profile comes back unchanged, not reset to the default name.
    EXPECT_EQ(store->ensureProfile(builtInOnly()), renamed);
    EXPECT_EQ(files->writeCount(file), 2u);

    // A save replaces the whole profile, name included.
    DisplayProfile replaced{builtInOnly().id, "Other", {}};
    store->save(replaced);
    // A fresh store reads the file, so this proves the replacement reached disk.
    EXPECT_EQ(makeStore()->profile(builtInOnly().id), replaced);
    EXPECT_THAT(log->lines(), IsEmpty());
}

// When two profiles share an id, the later one in the file wins. The first save rewrites the whole
// file in the store's own form, which drops the earlier duplicate and every unknown key.
TEST_F(ProfileStoreTest, LaterDuplicateWinsAndUnknownKeysVanishAtTheNextSave) {
    const std::string original = R"([{"id":"a","name":"first","placements":[],"color":"red"},)"
                                 R"( {"id":"a","name":"second","placements":[],"color":"blue"}])";
    put(original);
    auto store = makeStore();
    EXPECT_EQ(store->profile("a"), (DisplayProfile{"a", "second", {}}));
    EXPECT_EQ(read(file), original); // loading leaves the file alone

    // Saving an unrelated profile is enough to rewrite the file, including profile "a".
    store->save({"b", "other", {}});
    EXPECT_EQ(read(file), "[\n"
                          "  {\n"
                          "    \"id\" : \"a\",\n"
                          "    \"name\" : \"second\",\n"
                          "    \"placements\" : [\n\n    ]\n"
                          "  },\n"
                          "  {\n"
                          "    \"id\" : \"b\",\n"
                          "    \"name\" : \"other\",\n"
                          "    \"placements\" : [\n\n    ]\n"
                          "  }\n"
                          "]");
    // A readable file is simply replaced: nothing kept aside, nothing said.
    EXPECT_THAT(folderEntries(), ElementsAre("profiles.json"));
    EXPECT_THAT(log->lines(), IsEmpty());
}

// Builds a signature from built-in flags in order. The result depends on the count of each kind,
// not on their order: {false, true} and {true, false} both give "Built-in + 1 display".
TEST(ProfileStoreNameTest, DefaultNameCountsBuiltInAndOtherDisplays) {
    auto setup = [](std::vector<bool> builtIn) {
        std::vector<DisplayInfo> displays;
        for (std::size_t i = 0; i < builtIn.size(); ++i)
            displays.push_back(
                {"UUID-" + std::to_string(i), 1, 2, 3, builtIn[i], {}, {i * 2000.0, 0}});
        return ProfileStore::defaultName(TopologySignature(displays));
    };
    EXPECT_EQ(setup({}), "No displays");
    EXPECT_EQ(setup({false}), "1 display");
    EXPECT_EQ(setup({false, false, false}), "3 displays");
    EXPECT_EQ(setup({true}), "Built-in only");
    EXPECT_EQ(setup({false, true}), "Built-in + 1 display");
    EXPECT_EQ(setup({true, false, false}), "Built-in + 2 displays");
}

// ---------------------------------------------------------------------------------------
// Damaged files: the store starts empty, and the first write keeps the old file aside.

struct DamagedFile {
    // Used as the test instance's name.
    const char* name;
    std::string contents;
    std::string reason; // what the log line says after the names (its start)
    // Makes the simulated file system refuse reads, while the contents stay on disk.
    bool unreadable = false;
};

class DamagedFileTest : public ProfileStoreTest,
                        public ::testing::WithParamInterface<DamagedFile> {};

TEST_P(DamagedFileTest, StartsEmptyAndKeepsTheFileAsideBeforeTheFirstWrite) {
    const auto& damaged = GetParam();
    put(damaged.contents);
    if (damaged.unreadable)
        files->setUnreadable(file);

    auto store = makeStore();
    // Both ids that appear in some damaged contents are absent, so nothing of a damaged file is
    // loaded.
    EXPECT_EQ(store->profile("a"), std::nullopt);
    EXPECT_EQ(store->profile("0000000000000001"), std::nullopt);
    EXPECT_EQ(read(file), damaged.contents); // untouched until the first save
    EXPECT_THAT(log->lines(), IsEmpty());

    // The first write copies the old file aside under keptName, then writes a file holding only
    // the new profile.
    const auto created = store->ensureProfile(builtInOnly());
    EXPECT_EQ(read(folder / keptName), damaged.contents);
    EXPECT_EQ(ProfileStore::decode(read(file)).profiles, std::vector<DisplayProfile>{created});
    // The line says why, so the user knows what to look for in the kept file.
    EXPECT_THAT(log->lines(),
                ElementsAre(StartsWith("Gridmere: kept the unreadable profiles file as " +
                                       std::string(keptName) +
                                       " beside profiles.json: " + damaged.reason)));

    // Only the file found at start-up is kept; later saves replace the store's own file.
    store->save({"0000000000000001", "second", {}});
    // Still one kept copy, with the second save's file beside it.
    EXPECT_THAT(folderEntries(), ElementsAre("profiles.json", keptName));
    // The second save adds no line.
    EXPECT_EQ(log->lines().size(), 1u);
}

// The parse columns are 1-based. In NotJSON, the 18 characters end after "name": and the missing
// value would start at column 19.
INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedFileTest,
    ::testing::Values(
        DamagedFile{"Unreadable", R"([{"id":"a","name":"n","placements":[]}])",
                    "Permission denied (profiles.json)", true},
        DamagedFile{"Empty", "", "not JSON: parse error at line 1, column 1: "},
        DamagedFile{"NotJSON",
                    "[{\"id\":\"a\",\"name\":", "not JSON: parse error at line 1, column 19: "},
        DamagedFile{"NotAnArray", R"({"id":"a","name":"n","placements":[]})", "not an array"},
        DamagedFile{"ProfileMissingName", R"([{"id":"a","placements":[]}])",
                    R"([0]: missing "name")"},
        // One damaged placement among good ones spoils the whole file.
        DamagedFile{
            "OnePlacementWithoutTitle",
            R"([{"id":"0000000000000001","name":"n","placements":[)"
            R"({"bundleID":"b","displayUUID":"U","normalized":{"h":1,"w":1,"x":0,"y":0},"windowTitle":"t"},)"
            R"({"bundleID":"b","displayUUID":"U","normalized":{"h":1,"w":1,"x":0,"y":0}}]}])",
            R"([0].placements[1]: missing "windowTitle")"},
        DamagedFile{"NumberAsString",
                    R"([{"id":"a","name":"n","placements":[{"bundleID":"b","displayUUID":"U",)"
                    R"("normalized":{"h":"1","w":1,"x":0,"y":0},"windowTitle":"t"}]}])",
                    R"([0].placements[0].normalized: "h" is not a number)"},
        DamagedFile{"NullName", R"([{"id":"a","name":null,"placements":[]}])",
                    R"([0]: "name" is not a string)"},
        DamagedFile{"NumberOutOfRange",
                    R"([{"id":"a","name":"n","placements":[{"bundleID":"b","displayUUID":"U",)"
                    R"("normalized":{"h":1e400,"w":1,"x":0,"y":0},"windowTitle":"t"}]}])",
                    "not JSON: number overflow parsing '1e400'"},
        DamagedFile{"InvalidUTF8", "[{\"id\":\"a\",\"name\":\"\xff\",\"placements\":[]}]",
                    "not JSON: parse error at line 1, column 20: "},
        // The reader would stop at the NUL and take the first array for the whole file;
        // the second one would be lost at the next save.
        DamagedFile{"NulAfterValidJSON",
                    std::string(R"([{"id":"a","name":"aaaa","placements":[]}])") + '\0' +
                        R"([{"id":"b","name":"bbbb","placements":[]}])",
                    "not JSON: a NUL byte at offset 42"}),
    [](const auto& info) { return std::string(info.param.name); });

// The older kept copy keeps its contents, and the new copy takes the "-2" name.
TEST_F(ProfileStoreTest, AnEarlierKeptCopyIsNeverReplaced) {
    put("garbage");
    std::ofstream(folder / keptName, std::ios::binary) << "kept last time";
    auto store = makeStore();
    store->ensureProfile(builtInOnly());

    // The suffix goes before the extension.
    const auto second = "profiles.unreadable-20260101T142501Z-2.json";
    EXPECT_THAT(folderEntries(), ElementsAre("profiles.json", second, keptName));
    EXPECT_EQ(read(folder / keptName), "kept last time");
    EXPECT_EQ(read(folder / second), "garbage");
}

// Keeping the old file aside fails in the locked folder, so the store does not write over it. The
// failure is logged as a failed write, and the new profile stays in memory.
TEST_F(ProfileStoreTest, WhenTheFileCannotBeKeptAsideItIsNotReplaced) {
    put("garbage");
    files->setUnwritable(folder);
    auto store = makeStore();
    const auto created = store->ensureProfile(builtInOnly());

    EXPECT_EQ(read(file), "garbage");
    EXPECT_THAT(folderEntries(), ElementsAre("profiles.json"));
    EXPECT_THAT(log->lines(), ElementsAre(StartsWith("Gridmere: failed to write profiles: ")));
    EXPECT_EQ(store->profile(created.id), created);

    // Once the folder takes writes again, the next save keeps the file and writes.
    files->setUnwritable(folder, false);
    // Keeping aside happens at this later save instead, and the new file holds both profiles.
    store->save({"0000000000000001", "second", {}});
    EXPECT_EQ(read(folder / keptName), "garbage");
    EXPECT_EQ(ProfileStore::decode(read(file)).profiles->size(), 2u);
}

// ---------------------------------------------------------------------------------------
// Failed writes: logged once per save, the change stays in memory.

TEST_F(ProfileStoreTest, UnwritableFolderLogsEachSaveAndKeepsChangesInMemory) {
    // Two passes: either the support directory is locked, so the folder cannot be made, or the
    // folder exists and is itself locked.
    for (bool folderExists : {false, true}) {
        SCOPED_TRACE(folderExists ? "folder exists" : "folder cannot be made");
        // Clears what the previous pass left.
        fs::remove_all(folder);
        if (folderExists)
            fs::create_directories(folder);
        const auto locked = folderExists ? folder : files->applicationSupportDirectory();
        files->setUnwritable(locked);
        // The log keeps lines across passes, so only this pass's lines are counted.
        const auto linesBefore = log->lines().size();

        auto store = makeStore();
        const auto created = store->ensureProfile(builtInOnly());
        DisplayProfile edited{"0000000000000002", "edited", {placement("b", "t", {0, 0, 1, 1})}};
        store->save(edited);

        const auto lines = log->lines();
        // One line for each attempted write: the ensureProfile and the save.
        ASSERT_EQ(lines.size(), linesBefore + 2);
        for (auto i = linesBefore; i < lines.size(); ++i)
            EXPECT_EQ(lines[i],
                      "Gridmere: failed to write profiles: Permission denied (" +
                          (folderExists ? std::string("profiles.json") : std::string("Gridmere")) +
                          ")");
        EXPECT_EQ(store->profile(created.id), created);
        EXPECT_EQ(store->profile(edited.id), edited);
        EXPECT_FALSE(fs::exists(file));
        files->setUnwritable(locked, false);
    }
    // Across both passes, nothing reached the file system.
    EXPECT_EQ(files->totalWrites(), 0u);
}

// A NaN frame cannot be encoded, so the save fails before any write. A repeat of the same failure
// is not logged again, and the profile stays in memory with its NaN.
TEST_F(ProfileStoreTest, ProfileThatCannotBeEncodedIsNotWrittenAndLoggedOnce) {
    auto store = makeStore();
    const auto created = store->ensureProfile(builtInOnly());
    const auto before = read(file);
    DisplayProfile bad{"0000000000000003",
                       "bad",
                       {placement("b", "t", {std::numeric_limits<double>::quiet_NaN(), 0, 1, 1})}};
    const std::string failure =
        "Gridmere: failed to write profiles: a saved frame is not a finite number";
    store->save(bad);
    store->save(bad);
    EXPECT_EQ(read(file), before);
    // The only write is the one made when ensureProfile created the first profile.
    EXPECT_EQ(files->writeCount(file), 1u);
    EXPECT_THAT(log->lines(), ElementsAre(failure)) << "once, not at every save";
    ASSERT_TRUE(store->profile(bad.id));
    EXPECT_TRUE(std::isnan(store->profile(bad.id)->placements[0].normalized.x));

    // Once the number is gone the file is written again, and a new failure is said again.
    bad.placements[0].normalized.x = 0;
    store->save(bad);
    // Two profiles: the first one created and the now-encodable one.
    EXPECT_EQ(ProfileStore::decode(read(file)).profiles->size(), 2u);
    bad.placements[0].normalized.w = std::numeric_limits<double>::infinity();
    // Infinity is another encoding failure after a success, so it is logged again.
    store->save(bad);
    EXPECT_THAT(log->lines(), ElementsAre(failure, failure));
}

// ---------------------------------------------------------------------------------------
// Saves from several threads

// Files in memory, safe from any thread, keeping every text written to the profiles file
// in the order the writes happened.
class MemoryFileSystem final : public FileSystem {
public:
    // The support directory is a fixed path that has no meaning outside this map.
    fs::path applicationSupportDirectory() override { return "/support"; }
    // Fields in brace order: contents, whether the read succeeded, error text.
    FileReadResult readFile(const fs::path& path) override {
        std::lock_guard guard(mutex_);
        auto it = files_.find(path);
        if (it == files_.end())
            return {std::nullopt, false, "No such file or directory"};
        return {it->second, true, {}};
    }
    FileResult writeFileAtomically(const fs::path& path, const std::string& contents) override {
        std::lock_guard guard(mutex_);
        // Each write is recorded, so the test can check every text in order, not only the last
        // one.
        files_[path] = contents;
        writes_.push_back(contents);
        return {true, {}};
    }
    FileResult createDirectories(const fs::path&) override { return {true, {}}; }
    // Copies the contents to the new name and then drops the old one.
    FileResult rename(const fs::path& from, const fs::path& to) override {
        std::lock_guard guard(mutex_);
        files_[to] = files_[from];
        files_.erase(from);
        return {true, {}};
    }
    bool exists(const fs::path& path) override {
        std::lock_guard guard(mutex_);
        return files_.contains(path);
    }
    std::optional<FileStamp> stamp(const fs::path& path) override {
        std::lock_guard guard(mutex_);
        auto it = files_.find(path);
        if (it == files_.end())
            return std::nullopt;
        // The first field is always 0 here; the second is the content length.
        return FileStamp{0, it->second.size()};
    }
    // Also clears the stored files, so the next round's store starts with no profiles file.
    std::vector<std::string> takeWrites() {
        std::lock_guard guard(mutex_);
        files_.clear();
        return std::exchange(writes_, {});
    }

private:
    std::mutex mutex_;
    std::map<fs::path, std::string> files_;
    std::vector<std::string> writes_;
};

TEST(ProfileStoreThreadsTest, WritesReachTheFileInTheOrderOfTheStatesTheyHold) {
    // Four threads save their own profile over and over, each save numbered in its name,
    // while a fifth reads. Every write must hold each profile at the same or a later
    // number than the write before it: an older copy written after a newer one would leave
    // the file older than memory. The race is rare, so the rounds are many.
    constexpr int threads = 4;
    // Each thread's saves are numbered 0 to 39, and that number goes into the profile's name.
    constexpr int savesPerThread = 40;
    constexpr int rounds = 8;
    MemoryFileSystem files;
    sim::CallCounter counter;
    sim::SimLog log(counter, [] { return 0.0; });
    sim::SimRunLoop runLoop{counter};
    // Thread t's profile id is "000000000000000" followed by t, so four threads give four distinct
    // ids.
    auto profileOf = [](int thread, int save) {
        DisplayProfile p{"000000000000000" + std::to_string(thread), std::to_string(save), {}};
        // Enough placements that encoding takes a while, as a real profile's does.
        for (int i = 0; i < 12; ++i)
            p.placements.push_back(placement("com.example.app" + std::to_string(i),
                                             "window " + std::to_string(i),
                                             {i / 12.0, 0.25, 0.5, 0.5}));
        return p;
    };

    for (int round = 0; round < rounds; ++round) {
        // A new store each round over the same files, which takeWrites emptied at the end of the
        // previous round.
        ProfileStore store(files, log, runLoop, std::nullopt);
        std::atomic<bool> done = false;
        // Keeps calling profile() while the saves run, so reads contend with the saves.
        std::thread reader([&] {
            while (!done)
                (void)store.profile("0000000000000000");
        });
        std::vector<std::thread> savers;
        for (int t = 0; t < threads; ++t)
            savers.emplace_back([&, t] {
                for (int n = 0; n < savesPerThread; ++n)
                    store.save(profileOf(t, n));
            });
        for (auto& saver : savers)
            saver.join();
        done = true;
        reader.join();

        std::map<std::string, int> seen;
        const auto writes = files.takeWrites();
        // Every save writes once: 4 threads times 40 saves is 160 writes.
        ASSERT_EQ(writes.size(), static_cast<std::size_t>(threads * savesPerThread));
        for (std::size_t w = 0; w < writes.size(); ++w) {
            const auto decoded = ProfileStore::decode(writes[w]);
            ASSERT_TRUE(decoded.profiles) << decoded.error;
            for (const auto& p : *decoded.profiles) {
                const int number = std::stoi(p.name);
                // The map gives 0 for an id not seen yet, so a profile's first appearance always
                // passes.
                ASSERT_GE(number, seen[p.id])
                    << "round " << round << ", write " << w << ": " << p.id << " went back";
                seen[p.id] = number;
            }
        }
        // The last write is the state in memory: every thread's last save.
        for (int t = 0; t < threads; ++t)
            EXPECT_EQ(seen["000000000000000" + std::to_string(t)], savesPerThread - 1);
    }
    // None of the saves or reads in any round may log a line.
    EXPECT_THAT(log.lines(), IsEmpty());
}

} // namespace
} // namespace gridmere
