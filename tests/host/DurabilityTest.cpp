// What reaches the disk, and in which order, when Gridmere replaces or sets aside a file.
// This program has its own fsync and rename, which note each call and then make the
// system call, so the test sees the calls DiskFiles makes without a disk that loses power.
// It is a test binary of its own so that no other test runs on these.

#include "host/DiskFiles.hpp"
#include "support/TestFolder.hpp"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <string>
#include <sys/syscall.h>
#include <unistd.h>
#include <vector>

namespace {

// Calls in order: "fsync <path>" and "rename <from> <to>", with paths as given or as the
// descriptor's path; a test reads them relative to its folder.
std::vector<std::string> journal;
// Makes fsync of a folder fail with EIO, as a failing disk would.
bool folderSyncFails = false;

std::string pathOf(int fd) {
    char target[4096];
    const auto link = "/proc/self/fd/" + std::to_string(fd);
    const auto n = ::readlink(link.c_str(), target, sizeof target - 1);
    return n < 0 ? "?" : std::string(target, static_cast<std::size_t>(n));
}

} // namespace

extern "C" int fsync(int fd) {
    const auto path = pathOf(fd);
    journal.push_back("fsync " + path);
    std::error_code ec;
    if (folderSyncFails && std::filesystem::is_directory(path, ec)) {
        errno = EIO;
        return -1;
    }
    return static_cast<int>(::syscall(SYS_fsync, fd));
}

extern "C" int rename(const char* from, const char* to) noexcept {
    journal.push_back(std::string("rename ") + from + " " + to);
    return ::renameat(AT_FDCWD, from, AT_FDCWD, to);
}

namespace gridmere::host {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::MatchesRegex;

class DurabilityTest : public ::testing::Test {
protected:
    DurabilityTest() {
        journal.clear();
        folderSyncFails = false;
    }

    // The journal with the test's folder written as "~".
    std::vector<std::string> calls() const {
        std::vector<std::string> shown;
        const auto base = fs::canonical(folder.path()).string();
        for (const auto& line : journal) {
            std::string text;
            std::size_t from = 0;
            for (auto at = line.find(base); at != std::string::npos; at = line.find(base, from)) {
                text.append(line, from, at - from).push_back('~');
                from = at + base.size();
            }
            text.append(line, from);
            shown.push_back(std::move(text));
        }
        return shown;
    }

    testsupport::TestFolder folder{"gridmere-durability"};
    std::atomic<std::uint64_t> serial{0};
};

TEST_F(DurabilityTest, AReplacedFileIsSyncedThenRenamedThenItsFolderIsSynced) {
    const auto file = fs::canonical(folder.path()) / "profiles.json";

    ASSERT_TRUE(writeFileAtomically(file, "[]", serial).ok);

    const auto temporary = "~/" + temporaryPathFor(file, 0).filename().string();
    EXPECT_THAT(calls(), ElementsAre("fsync " + temporary,
                                     "rename " + temporary + " ~/profiles.json", "fsync ~"));
}

TEST_F(DurabilityTest, AFileSetAsideIsFollowedByASyncOfItsFolder) {
    const auto base = fs::canonical(folder.path());
    ASSERT_TRUE(writeFileAtomically(base / "profiles.json", "{", serial).ok);
    journal.clear();

    ASSERT_TRUE(renameFile(base / "profiles.json", base / "profiles.corrupt.json").ok);

    EXPECT_THAT(calls(), ElementsAre("rename ~/profiles.json ~/profiles.corrupt.json", "fsync ~"));
}

TEST_F(DurabilityTest, AFolderThatCannotBeSyncedIsAFailedWrite) {
    const auto base = fs::canonical(folder.path());
    folderSyncFails = true;

    const auto written = writeFileAtomically(base / "profiles.json", "[]", serial);
    const auto moved = renameFile(base / "profiles.json", base / "aside.json");

    EXPECT_FALSE(written.ok);
    EXPECT_THAT(written.error, HasSubstr("Input/output error (profiles.json)"));
    EXPECT_FALSE(moved.ok);
    EXPECT_THAT(moved.error, HasSubstr("Input/output error"));
}

TEST_F(DurabilityTest, AWriteThroughALinkSyncsTheFolderOfTheLinkedFile) {
    const auto base = fs::canonical(folder.path());
    fs::create_directories(base / "synced");
    fs::create_symlink("synced/profiles.json", base / "profiles.json");

    ASSERT_TRUE(writeFileAtomically(base / "profiles.json", "[]", serial).ok);

    ASSERT_EQ(calls().size(), 3u);
    EXPECT_THAT(calls()[1], MatchesRegex("rename ~/synced/\\.profiles\\.json\\.tmp-.* "
                                         "~/synced/profiles\\.json"));
    EXPECT_EQ(calls()[2], "fsync ~/synced");
}

} // namespace
} // namespace gridmere::host
