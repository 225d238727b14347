#include "host/DiskFiles.hpp"

#include <cerrno>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <utility>

namespace gridmere::host {

namespace fs = std::filesystem;

namespace {

FileResult failure(int error, const fs::path& path) {
    return {false, describeError(error, path)};
}

// A folder full of leftovers named like ours (from earlier processes that had the same
// id) should not stop a write, but an endless run of taken names means something else
// is wrong.
constexpr int temporaryAttempts = 64;

// As many links as the system itself follows before it gives up (ELOOP).
constexpr int maxLinkHops = 40;

// Flushes a folder's entries to disk, so that a rename in it survives a power loss (a
// file's fsync covers its contents, not the name that points to it). A file system that
// cannot sync folders (EINVAL) gives no stronger promise to be had.
int syncFolder(const fs::path& folder) {
    int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    int error = ::fsync(fd) == 0 || errno == EINVAL ? 0 : errno;
    ::close(fd);
    return error;
}

// The file a write of `path` lands in: the end of its chain of symbolic links, so that
// a profiles file linked into a synced folder is replaced there and stays a link. A link
// is read as the system reads it: relative to the folder it is in.
std::optional<fs::path> resolveLinks(fs::path path, int& error) {
    for (int hop = 0; hop < maxLinkHops; ++hop) {
        struct stat info {};
        if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode))
            return path; // a missing file is created at this name
        std::error_code ec;
        const fs::path target = fs::read_symlink(path, ec);
        if (ec) {
            error = ec.value();
            return std::nullopt;
        }
        path = target.is_absolute() ? target : path.parent_path() / target;
    }
    error = ELOOP;
    return std::nullopt;
}

} // namespace

std::string describeError(int error, const fs::path& path) {
    return std::generic_category().message(error) + " (" + path.filename().string() + ")";
}

FileReadResult readFile(const fs::path& path) {
    FileReadResult result;
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        result.exists = error != ENOENT && error != ENOTDIR;
        result.error = describeError(error, path);
        return result;
    }
    result.exists = true;
    auto fail = [&](int error) {
        ::close(fd);
        result.error = describeError(error, path);
        return std::move(result);
    };
    // Opening a folder for reading works; reading it does not, and says so less clearly.
    struct stat info {};
    if (::fstat(fd, &info) != 0)
        return fail(errno);
    if (S_ISDIR(info.st_mode))
        return fail(EISDIR);

    std::string contents;
    char buffer[65536];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return fail(errno);
        if (n == 0)
            break;
        contents.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    result.contents = std::move(contents);
    return result;
}

fs::path temporaryPathFor(const fs::path& target, std::uint64_t serial) {
    // Appended piece by piece: GCC 12 at -O2 and above warns (-Wrestrict, wrongly) about
    // the insert at the front that `"." + std::string` compiles to.
    std::string name = ".";
    name.append(target.filename().string())
        .append(".tmp-")
        .append(std::to_string(::getpid()))
        .append("-")
        .append(std::to_string(serial));
    return target.parent_path() / name;
}

FileResult writeFileAtomically(const fs::path& path, std::string_view contents,
                               std::atomic<std::uint64_t>& serial) {
    int linkError = 0;
    const auto resolved = resolveLinks(path, linkError);
    if (!resolved)
        return failure(linkError, path);
    const fs::path& target = *resolved;
    // The new file keeps the permission bits of the one it replaces: a file the user made
    // private (0600, its window titles are theirs) stays private.
    struct stat existing {};
    const bool replacing = ::stat(target.c_str(), &existing) == 0 && S_ISREG(existing.st_mode);

    // O_EXCL fails on any name that is already there, a link included, so the write can
    // never be led onto another file through a planted temporary name.
    fs::path temporary;
    int fd = -1;
    for (int attempt = 0; fd < 0; ++attempt) {
        temporary = temporaryPathFor(target, serial++);
        fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0 && (errno != EEXIST || attempt + 1 == temporaryAttempts))
            return failure(errno, path);
    }

    auto abandon = [&](int error, bool open) {
        if (open)
            ::close(fd);
        ::unlink(temporary.c_str());
        return failure(error, path);
    };
    if (replacing && ::fchmod(fd, existing.st_mode & 07777) != 0)
        return abandon(errno, true);
    const char* data = contents.data();
    std::size_t left = contents.size();
    while (left > 0) {
        ssize_t n = ::write(fd, data, left);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return abandon(errno, true);
        data += n;
        left -= static_cast<std::size_t>(n);
    }
    if (::fsync(fd) != 0)
        return abandon(errno, true);
    // A failed close can be the first word of a failed write-back: the file is not safe to
    // put in place.
    if (::close(fd) != 0)
        return abandon(errno, false);
    if (::rename(temporary.c_str(), target.c_str()) != 0)
        return abandon(errno, false);
    // The new contents are in place; until the folder is synced, a power loss can still
    // bring back the old name's file.
    if (const int error = syncFolder(target.parent_path()); error != 0)
        return failure(error, path);
    return {true, {}};
}

FileResult createDirectories(const fs::path& path) {
    std::error_code ec;
    if (fs::is_directory(path, ec))
        return {true, {}};
    fs::create_directories(path, ec);
    if (ec)
        return {false, ec.message() + " (" + path.filename().string() + ")"};
    return {true, {}};
}

FileResult renameFile(const fs::path& from, const fs::path& to) {
    if (::rename(from.c_str(), to.c_str()) != 0)
        return failure(errno, from);
    // Both names change: the new one must survive a power loss, and the old one must not
    // come back (a file set aside would be read again as if it had never been).
    if (const int error = syncFolder(to.parent_path()); error != 0)
        return failure(error, to);
    if (from.parent_path() != to.parent_path())
        if (const int error = syncFolder(from.parent_path()); error != 0)
            return failure(error, from);
    return {true, {}};
}

std::optional<FileStamp> stamp(const fs::path& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || S_ISDIR(info.st_mode) || info.st_size < 0)
        return std::nullopt;
    constexpr std::int64_t perSecond = 1'000'000'000;
    return FileStamp{static_cast<std::int64_t>(info.st_mtim.tv_sec) * perSecond +
                         static_cast<std::int64_t>(info.st_mtim.tv_nsec),
                     static_cast<std::uint64_t>(info.st_size)};
}

bool exists(const fs::path& path) {
    std::error_code ec;
    return fs::exists(path, ec);
}

} // namespace gridmere::host
