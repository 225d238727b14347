#include "sim/SimFileSystem.hpp"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <system_error>
#include <unistd.h>
#include <utility>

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

// Only the reason and the file's own name: error text ends up in log lines, which must
// not depend on where a run's temporary folder happens to be.
std::string describe(int error, const fs::path& path) {
    return std::generic_category().message(error) + " (" + path.filename().string() + ")";
}

FileResult failure(int error, const fs::path& path) {
    return {false, describe(error, path)};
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
    FileReadResult result;
    std::error_code ec;
    auto status = fs::status(p, ec);
    if (!fs::exists(status)) {
        result.error = describe(ENOENT, p);
        return result;
    }
    result.exists = true;
    if (isUnreadable(p)) {
        result.error = describe(EACCES, p);
        return result;
    }
    if (fs::is_directory(status)) {
        result.error = describe(EISDIR, p);
        return result;
    }
    int fd = ::open(p.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        result.error = describe(errno, p);
        return result;
    }
    std::string contents;
    char buffer[65536];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            result.error = describe(errno, p);
            ::close(fd);
            return result;
        }
        if (n == 0)
            break;
        contents.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    result.contents = std::move(contents);
    return result;
}

FileResult SimFileSystem::writeFileAtomically(const fs::path& path, const std::string& contents) {
    counter_.count("FileSystem.writeFileAtomically");
    const fs::path p = normal(path);
    if (isUnwritable(p))
        return failure(EACCES, p);

    // The temporary file sits beside the target so the final rename stays within one
    // file system, which is what makes it atomic. Its name is unique per process and
    // write; O_EXCL makes sure it never clobbers anything.
    fs::path temporary;
    {
        std::lock_guard lock(mutex_);
        temporary =
            p.parent_path() / ("." + p.filename().string() + ".tmp-" + std::to_string(::getpid()) +
                               "-" + std::to_string(nextTemporary_++));
    }
    int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0)
        return failure(errno, p);

    auto abandon = [&](int error) {
        ::close(fd);
        ::unlink(temporary.c_str());
        return failure(error, p);
    };
    const char* data = contents.data();
    std::size_t left = contents.size();
    while (left > 0) {
        ssize_t n = ::write(fd, data, left);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return abandon(errno);
        data += n;
        left -= static_cast<std::size_t>(n);
    }
    if (::fsync(fd) != 0)
        return abandon(errno);
    if (::close(fd) != 0) {
        int error = errno;
        ::unlink(temporary.c_str());
        return failure(error, p);
    }
    if (::rename(temporary.c_str(), p.c_str()) != 0) {
        int error = errno;
        ::unlink(temporary.c_str());
        return failure(error, p);
    }

    std::lock_guard lock(mutex_);
    ++writes_[p];
    ++totalWrites_;
    return {true, {}};
}

FileResult SimFileSystem::createDirectories(const fs::path& path) {
    counter_.count("FileSystem.createDirectories");
    const fs::path p = normal(path);
    std::error_code ec;
    // Like the system's call with intermediate directories: a folder that is already
    // there is success, even inside a folder that could not take a new one.
    if (fs::is_directory(p, ec))
        return {true, {}};
    if (isUnwritable(p))
        return failure(EACCES, p);
    fs::create_directories(p, ec);
    if (ec)
        return {false, ec.message() + " (" + p.filename().string() + ")"};
    return {true, {}};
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
    if (::rename(source.c_str(), target.c_str()) != 0)
        return failure(errno, source);
    return {true, {}};
}

bool SimFileSystem::exists(const fs::path& path) {
    counter_.count("FileSystem.exists");
    std::error_code ec;
    return fs::exists(normal(path), ec);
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
