/*
 * Tests HostFileSystem against real temporary folders, each instance reading variables through its
 * own lookup function rather than the process's environment. One group checks how the
 * application-support folder is chosen from XDG_DATA_HOME, HOME and the password database, and
 * that ProfileStore saves there and finds its file again. Another checks atomic writes: holders of
 * the old file keep the old contents, permission bits and symbolic links survive, and taken
 * temporary names are neither followed nor overwritten. Failures must carry the system's reason
 * with the file name in parentheses and leave no stray files, and reads must tell a missing file
 * from one that exists but cannot be read.
 */
#include "host/HostFileSystem.hpp"

#include "display/ProfileStore.hpp"
#include "host/DiskFiles.hpp"
#include "platform/Log.hpp"
#include "sim/SimRunLoop.hpp"
#include "support/TestFolder.hpp"

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <iterator>
#include <map>
#include <optional>
#include <pwd.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace gridmere::host {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using testsupport::TestFolder;

using Variables = std::map<std::string, std::string>;

// An environment of our own, so that no test reads or changes the process's.
HostFileSystem::Environment environmentOf(Variables variables) {
    // The map is moved into the returned lookup, which then owns its own copy. A name absent from
    // the map reads as unset (nullopt), while a name mapped to "" is set but empty; the rows below
    // depend on that difference.
    return
        [variables = std::move(variables)](const std::string& name) -> std::optional<std::string> {
            auto it = variables.find(name);
            if (it == variables.end())
                return std::nullopt;
            return it->second;
        };
}

// Binary mode keeps embedded NULs and newlines byte for byte. A file that cannot be opened gives
// an empty string, because the failed stream yields no characters.
std::string slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The temporary stream truncates any existing contents, and it is flushed and closed at the end of
// this statement, so the file is complete before the next line runs.
void put(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// The names are sorted so that ElementsAre checks do not depend on the order in which the
// directory is iterated.
std::vector<std::string> namesIn(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Both logging paths land in the same list, so a test can check that nothing at all was logged.
class RecordingLog final : public Log {
public:
    void nslog(std::string_view message) override { lines.emplace_back(message); }
    void unified(std::string_view, std::string_view, LogLevel, std::string_view message) override {
        lines.emplace_back(message);
    }
    std::vector<std::string> lines;
};

// ---------------------------------------------------------------------------------------
// Where the application-support folder is

TEST(HostFileSystemTest, ApplicationSupportFollowsTheXdgRule) {
    struct Row {
        const char* what;
        Variables variables;
        fs::path expected;
    };
    // Only an absolute XDG_DATA_HOME is used as is. A relative or empty value counts as unset, and
    // the folder then becomes HOME followed by .local/share.
    const Row rows[] = {
        {"XDG_DATA_HOME set and absolute",
         {{"XDG_DATA_HOME", "/srv/ana/data"}, {"HOME", "/home/ana"}},
         "/srv/ana/data"},
        {"XDG_DATA_HOME set but relative",
         {{"XDG_DATA_HOME", "srv/ana/data"}, {"HOME", "/home/ana"}},
         "/home/ana/.local/share"},
        {"XDG_DATA_HOME set but empty",
         {{"XDG_DATA_HOME", ""}, {"HOME", "/home/ana"}},
         "/home/ana/.local/share"},
        {"XDG_DATA_HOME unset", {{"HOME", "/home/ana"}}, "/home/ana/.local/share"},
    };
    for (const auto& row : rows) {
        HostFileSystem files(environmentOf(row.variables));
        EXPECT_EQ(files.applicationSupportDirectory(), row.expected) << row.what;
    }
}

TEST(HostFileSystemTest, WithoutAUsableHomeTheHomeComesFromThePasswordDatabase) {
    // The expected folder comes from the password database itself, so the test is skipped, not
    // failed, when that entry has no absolute home.
    const passwd* entry = ::getpwuid(::getuid());
    if (!entry || !entry->pw_dir || fs::path(entry->pw_dir).is_relative())
        GTEST_SKIP() << "this user has no home folder in the password database";
    const fs::path expected = fs::path(entry->pw_dir) / ".local" / "share";

    // The three HOME states that count as unusable: unset, empty and relative. Each one must fall
    // back to the password database's home.
    const Variables rows[] = {{}, {{"HOME", ""}}, {{"HOME", "home/ana"}}};
    for (const auto& variables : rows) {
        HostFileSystem files(environmentOf(variables));
        EXPECT_EQ(files.applicationSupportDirectory(), expected)
            << "HOME " << (variables.empty() ? "unset" : "\"" + variables.at("HOME") + "\"");
    }
}

TEST(HostFileSystemTest, ProfileStoreKeepsItsFileUnderXdgDataHome) {
    TestFolder folder("gridmere-host-profiles");
    const fs::path data = folder.path() / "data";
    RecordingLog log;
    sim::CallCounter counter;
    sim::SimRunLoop runLoop{counter};
    // One profile with a single window entry; after reopening, it must compare equal as a whole.
    const DisplayProfile saved{"0123456789abcdef",
                               "Built-in only",
                               {{"com.example.notes",
                                 "Project Notes",
                                 "37D8832A-2D66-02CA-B9F7-8F30A301B230",
                                 {0, 0, 0.5, 1}}}};
    {
        // The store and its HostFileSystem live only in this block, so the file is read back later
        // by a second, separate store. HOME points nowhere, which shows that the path comes from
        // XDG_DATA_HOME alone.
        HostFileSystem files(
            environmentOf({{"XDG_DATA_HOME", data.string()}, {"HOME", "/nowhere"}}));
        ProfileStore store(files, log, runLoop);
        EXPECT_EQ(store.url(), data / "Gridmere" / "profiles.json");
        store.save(saved); // creates the folders on the way
    }
    // An empty log means the save reported no error, including when it created the missing
    // folders.
    EXPECT_THAT(log.lines, IsEmpty());
    EXPECT_THAT(namesIn(data / "Gridmere"), ElementsAre("profiles.json"));

    // This time HOME is not set at all, so the reopened store can only find the file through
    // XDG_DATA_HOME.
    HostFileSystem files(environmentOf({{"XDG_DATA_HOME", data.string()}}));
    ProfileStore reopened(files, log, runLoop);
    EXPECT_EQ(reopened.profile(saved.id), saved);
}

// ---------------------------------------------------------------------------------------
// Reading and writing

TEST(HostFileSystemTest, AtomicWriteReplacesTheFileWithoutTouchingTheOldOne) {
    TestFolder folder("gridmere-host-write");
    const fs::path file = folder.path() / "profiles.json";
    HostFileSystem files(environmentOf({}));

    ASSERT_TRUE(files.writeFileAtomically(file, "old").ok);
    // A reader holding the old file keeps the old contents: the new ones arrive as a new
    // file renamed over the name, never by rewriting the old one in place.
    fs::create_hard_link(file, folder.path() / "reader");
    // The length of 22 is given explicitly so that the NUL and the "tail" after it belong to the
    // string. Built from a plain C string, it would stop at the NUL after 17 bytes.
    const std::string binary("[\n  {\"id\": \"x\"}\n]\0tail", 22);
    auto written = files.writeFileAtomically(file, binary);

    ASSERT_TRUE(written.ok) << written.error;
    // The hard link still names the original file. It reads "old" only if the new contents went
    // into a new file that was renamed over the name, not into the old one rewritten in place.
    EXPECT_EQ(slurp(folder.path() / "reader"), "old");
    auto read = files.readFile(file);
    EXPECT_TRUE(read.exists);
    EXPECT_EQ(read.contents, binary);
    EXPECT_THAT(namesIn(folder.path()), ElementsAre("profiles.json", "reader")); // no leftovers
}

TEST(HostFileSystemTest, AtomicWriteKeepsThePermissionBitsOfTheFileItReplaces) {
    TestFolder folder("gridmere-host-mode");
    const fs::path file = folder.path() / "profiles.json";
    HostFileSystem files(environmentOf({}));
    put(file, "old");
    // Window titles are the user's: a file they made private stays private.
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);

    ASSERT_TRUE(files.writeFileAtomically(file, "new").ok);

    EXPECT_EQ(slurp(file), "new");
    // Masking with perms::all compares only the permission bits. Owner read/write must survive the
    // replacement instead of taking the mode a freshly made file would get.
    EXPECT_EQ(fs::status(file).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
}

TEST(HostFileSystemTest, AtomicWriteThroughALinkReplacesItsTargetAndKeepsTheLink) {
    struct Row {
        const char* what;
        std::string link; // what profiles.json points to
        bool targetExists;
    };
    const Row rows[] = {
        {"relative link", "synced/profiles.json", true},
        {"link to a file not made yet", "synced/profiles.json", false},
        {"link to a link", "second-link", true},
    };
    for (const auto& row : rows) {
        TestFolder folder("gridmere-host-link");
        const fs::path base = folder.path();
        fs::create_directories(base / "synced");
        if (row.targetExists)
            put(base / "synced" / "profiles.json", "old");
        // second-link exists in every row, but only the third row points profiles.json at it,
        // which forms a chain of two links to the same target.
        fs::create_symlink("synced/profiles.json", base / "second-link");
        fs::create_symlink(row.link, base / "profiles.json");
        HostFileSystem files(environmentOf({}));

        const auto written = files.writeFileAtomically(base / "profiles.json", "new");

        ASSERT_TRUE(written.ok) << row.what << ": " << written.error;
        EXPECT_TRUE(fs::is_symlink(base / "profiles.json")) << row.what;
        // The link must still hold its original text, relative path included, so the write
        // replaced the target rather than the link.
        EXPECT_EQ(fs::read_symlink(base / "profiles.json"), row.link) << row.what;
        EXPECT_EQ(slurp(base / "synced" / "profiles.json"), "new") << row.what;
        // The synced folder holds only the target afterwards: whether or not the target existed
        // beforehand, no temporary file is left beside it.
        EXPECT_THAT(namesIn(base / "synced"), ElementsAre("profiles.json")) << row.what;
    }
}

TEST(HostFileSystemTest, AtomicWriteThroughALinkLoopFails) {
    TestFolder folder("gridmere-host-loop");
    const fs::path file = folder.path() / "profiles.json";
    // The link points at itself, so resolving it can never end.
    fs::create_symlink("profiles.json", file);
    HostFileSystem files(environmentOf({}));

    const auto written = files.writeFileAtomically(file, "new");

    EXPECT_FALSE(written.ok);
    EXPECT_THAT(written.error, HasSubstr("Too many levels of symbolic links (profiles.json)"));
    // The failed write must leave the looping link where it was instead of replacing it with a
    // regular file.
    EXPECT_TRUE(fs::is_symlink(file));
}

TEST(HostFileSystemTest, AtomicWriteNeverFollowsATakenTemporaryName) {
    TestFolder folder("gridmere-host-planted");
    const fs::path file = folder.path() / "profiles.json";
    const fs::path victim = folder.path() / "victim";
    put(victim, "victim");
    std::atomic<std::uint64_t> serial{0};
    // The names the next writes would take: a link to another file, then a stale leftover.
    fs::create_symlink(victim, temporaryPathFor(file, 0));
    put(temporaryPathFor(file, 1), "leftover");

    // With the serial starting at 0, the first two temporary names are the taken ones. The write
    // must succeed by moving past both of them.
    auto written = host::writeFileAtomically(file, "new", serial);

    ASSERT_TRUE(written.ok) << written.error;
    EXPECT_EQ(slurp(file), "new");
    // The victim is unchanged, so the write did not go through the planted link.
    EXPECT_EQ(slurp(victim), "victim");
    EXPECT_TRUE(fs::is_symlink(temporaryPathFor(file, 0)));
    EXPECT_EQ(slurp(temporaryPathFor(file, 1)), "leftover");
}

TEST(HostFileSystemTest, FailuresComeBackWithAReasonAndLeaveNothingBehind) {
    TestFolder folder("gridmere-host-failures");
    const fs::path base = folder.path();
    HostFileSystem files(environmentOf({}));
    fs::create_directories(base / "taken" / "full");
    put(base / "taken" / "full" / "inside", "x");
    put(base / "plain", "x");

    struct Row {
        const char* what;
        FileResult result;
        const char* reason;
    };
    // Every call runs while the array is built, so all seven operations are done before any check.
    // Relative paths are refused with "Not an absolute path". For the two rows that only list a
    // name in parentheses, the check covers just the name and not the system's wording.
    const Row rows[] = {
        {"write into a missing folder",
         files.writeFileAtomically(base / "missing" / "profiles.json", "[]"),
         "No such file or directory (profiles.json)"},
        {"write over a folder", files.writeFileAtomically(base / "taken" / "full", "[]"), "(full)"},
        {"write to a relative path", files.writeFileAtomically("profiles.json", "[]"),
         "Not an absolute path (profiles.json)"},
        {"folder under a file", files.createDirectories(base / "plain" / "sub"), "(sub)"},
        {"folder at a relative path", files.createDirectories("Gridmere"),
         "Not an absolute path (Gridmere)"},
        {"rename of a missing file", files.rename(base / "gone", base / "moved"),
         "No such file or directory (gone)"},
        {"rename to a relative path", files.rename(base / "plain", "moved"),
         "Not an absolute path (moved)"},
    };
    for (const auto& row : rows) {
        EXPECT_FALSE(row.result.ok) << row.what;
        EXPECT_THAT(row.result.error, HasSubstr(row.reason)) << row.what;
    }

    // The failed write into a missing folder must not create that folder on the way.
    EXPECT_FALSE(fs::exists(base / "missing"));
    EXPECT_THAT(namesIn(base), ElementsAre("plain", "taken")); // nothing created or moved
    EXPECT_THAT(namesIn(base / "taken"), ElementsAre("full")); // no temporary left over
    EXPECT_TRUE(fs::exists(base / "taken" / "full" / "inside"));
}

TEST(HostFileSystemTest, ReadsTellAMissingFileFromOneThatCannotBeRead) {
    TestFolder folder("gridmere-host-read");
    const fs::path base = folder.path();
    HostFileSystem files(environmentOf({}));
    put(base / "plain", "x");
    fs::create_directories(base / "folder");

    struct Row {
        const char* what;
        fs::path path;
        bool exists;
        const char* reason;
    };
    // Only the folder row counts as existing: it is there but cannot be read as a file. A path
    // under a regular file fails with "Not a directory" and counts as missing, like an absent
    // file.
    const Row rows[] = {
        {"missing file", base / "profiles.json", false, "No such file or directory"},
        {"under a file", base / "plain" / "profiles.json", false, "Not a directory"},
        {"a folder", base / "folder", true, "Is a directory (folder)"},
        {"relative path", "plain", false, "Not an absolute path (plain)"},
    };
    for (const auto& row : rows) {
        auto read = files.readFile(row.path);
        // Every failed read comes back with no contents at all, not with an empty string.
        EXPECT_FALSE(read.contents) << row.what;
        EXPECT_EQ(read.exists, row.exists) << row.what;
        EXPECT_THAT(read.error, HasSubstr(row.reason)) << row.what;
        // exists() must agree with the exists flag that readFile reports for the same path.
        EXPECT_EQ(files.exists(row.path), row.exists) << row.what;
    }
    // A regular file that is present counts as existing, which shows that exists() does not just
    // return false every time.
    EXPECT_TRUE(files.exists(base / "plain"));
}

} // namespace
} // namespace gridmere::host
