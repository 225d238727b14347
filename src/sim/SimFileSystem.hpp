#pragma once

#include "platform/FileSystem.hpp"
#include "sim/CallCounter.hpp"

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>
#include <string>

namespace gridmere::sim {

// The user's folders, over a real folder on disk (a run's output folder or a test's
// temporary folder), so the product's files are real files a person can look at.
//
// Tests run as root, for whom file modes stop nothing, so the sim refuses writes and
// reads itself: a path marked unwritable (or unreadable) fails at and under it with
// "Permission denied", as the system would for an ordinary user. Port calls are counted
// as "FileSystem.<operation>", and successful writes per file.
class SimFileSystem final : public FileSystem {
public:
    SimFileSystem(CallCounter& counter, std::filesystem::path root);

    // FileSystem
    // <root>/Library/Application Support.
    std::filesystem::path applicationSupportDirectory() override;
    FileReadResult readFile(const std::filesystem::path& path) override;
    FileResult writeFileAtomically(const std::filesystem::path& path,
                                   const std::string& contents) override;
    FileResult createDirectories(const std::filesystem::path& path) override;
    FileResult rename(const std::filesystem::path& from, const std::filesystem::path& to) override;
    bool exists(const std::filesystem::path& path) override;
    std::optional<FileStamp> stamp(const std::filesystem::path& path) override;

    const std::filesystem::path& root() const { return root_; }

    // Writes, folder creation and renames at or under path fail (or work again).
    void setUnwritable(const std::filesystem::path& path, bool unwritable = true);
    // Reads at or under path fail (or work again).
    void setUnreadable(const std::filesystem::path& path, bool unreadable = true);

    // Successful atomic writes of that file, and of all files.
    std::uint64_t writeCount(const std::filesystem::path& path) const;
    std::uint64_t totalWrites() const;

private:
    bool isUnwritable(const std::filesystem::path& normalPath) const;
    bool isUnreadable(const std::filesystem::path& normalPath) const;

    CallCounter& counter_;
    std::filesystem::path root_;

    mutable std::mutex mutex_;
    std::set<std::filesystem::path> unwritable_;
    std::set<std::filesystem::path> unreadable_;
    std::map<std::filesystem::path, std::uint64_t> writes_;
    std::uint64_t totalWrites_ = 0;
    std::atomic<std::uint64_t> nextTemporary_{0};
};

} // namespace gridmere::sim
