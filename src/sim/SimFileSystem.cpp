#include "sim/SimFileSystem.hpp"

#include "host/DiskFiles.hpp"

#include <algorithm>
#include <cerrno>
#include <system_error>

namespace gridmere::sim {

namespace fs = std::filesystem;

namespace {

// Absolute and without "." or "..", and without a trailing separator, so the same file
// is the same key however the caller spelled it.
fs::path normal(const fs::path& path) {
    std::error_code ec;
    fs::path p = fs::absolute(path, ec);
    if (ec)
        p = path;
    p = p.lexically_normal();
    if (!p.has_filename() && p.has_relative_path())
        p = p.parent_path();
    return p;
}

bool isAtOrUnder(const fs::path& path, const fs::path& base) {
    auto [b, p] = std::mismatch(base.begin(), base.end(), path.begin(), path.end());
    return b == base.end();
}

bool isAtOrUnderAny(const fs::path& path, const std::set<fs::path>& bases) {
    return std::any_of(bases.begin(), bases.end(),
                       [&](const fs::path& base) { return isAtOrUnder(path, base); });
}

// Only the reason and the file's own name (as on the real disk): error text ends up in log
// lines, which must not depend on where a run's temporary folder happens to be.
FileResult failure(int error, const fs::path& path) {
    return {false, host::describeError(error, path)};
}

} // namespace

SimFileSystem::SimFileSystem(CallCounter& counter, fs::path root)
    : counter_(counter), root_(normal(root)) {}

fs::path SimFileSystem::applicationSupportDirectory() {
    counter_.count("FileSystem.applicationSupportDirectory");
    return root_ / "Library" / "Application Support";
}

FileReadResult SimFileSystem::readFile(const fs::path& path) {
    counter_.count("FileSystem.readFile");
    const fs::path p = normal(path);
    // A refused read still finds the file there, as the system's does.
    std::error_code ec;
    if (isUnreadable(p) && fs::exists(p, ec))
        return {std::nullopt, true, host::describeError(EACCES, p)};
    return host::readFile(p);
}

FileResult SimFileSystem::writeFileAtomically(const fs::path& path, const std::string& contents) {
    counter_.count("FileSystem.writeFileAtomically");
    const fs::path p = normal(path);
    if (isUnwritable(p))
        return failure(EACCES, p);
    auto result = host::writeFileAtomically(p, contents, nextTemporary_);
    if (!result.ok)
        return result;

    std::lock_guard lock(mutex_);
    ++writes_[p];
    ++totalWrites_;
    return result;
}

FileResult SimFileSystem::createDirectories(const fs::path& path) {
    counter_.count("FileSystem.createDirectories");
    const fs::path p = normal(path);
    std::error_code ec;
    // Like the system's call with intermediate directories: a folder that is already
    // there is success, even inside a folder that could not take a new one.
    if (!fs::is_directory(p, ec) && isUnwritable(p))
        return failure(EACCES, p);
    return host::createDirectories(p);
}

FileResult SimFileSystem::rename(const fs::path& from, const fs::path& to) {
    counter_.count("FileSystem.rename");
    const fs::path source = normal(from);
    const fs::path target = normal(to);
    // A rename changes both folders.
    if (isUnwritable(source))
        return failure(EACCES, source);
    if (isUnwritable(target))
        return failure(EACCES, target);
    return host::renameFile(source, target);
}

bool SimFileSystem::exists(const fs::path& path) {
    counter_.count("FileSystem.exists");
    return host::exists(normal(path));
}

std::optional<FileStamp> SimFileSystem::stamp(const fs::path& path) {
    counter_.count("FileSystem.stamp");
    // The disk's own clock: a file rewritten at the same size within one tick of it looks
    // unchanged, which is the stamp's limit on any system.
    return host::stamp(normal(path));
}

void SimFileSystem::setUnwritable(const fs::path& path, bool unwritable) {
    std::lock_guard lock(mutex_);
    if (unwritable)
        unwritable_.insert(normal(path));
    else
        unwritable_.erase(normal(path));
}

void SimFileSystem::setUnreadable(const fs::path& path, bool unreadable) {
    std::lock_guard lock(mutex_);
    if (unreadable)
        unreadable_.insert(normal(path));
    else
        unreadable_.erase(normal(path));
}

std::uint64_t SimFileSystem::writeCount(const fs::path& path) const {
    std::lock_guard lock(mutex_);
    auto it = writes_.find(normal(path));
    return it == writes_.end() ? 0 : it->second;
}

std::uint64_t SimFileSystem::totalWrites() const {
    std::lock_guard lock(mutex_);
    return totalWrites_;
}

bool SimFileSystem::isUnwritable(const fs::path& normalPath) const {
    std::lock_guard lock(mutex_);
    return isAtOrUnderAny(normalPath, unwritable_);
}

bool SimFileSystem::isUnreadable(const fs::path& normalPath) const {
    std::lock_guard lock(mutex_);
    return isAtOrUnderAny(normalPath, unreadable_);
}

} // namespace gridmere::sim
