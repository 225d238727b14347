// The FileSystem port: the user's Application Support folder and POSIX files. An atomic write
// goes to a temporary file beside the target, is flushed to the drive (F_FULLFSYNC: fsync
// alone leaves it in the drive's cache on a Mac) and renamed over the target.

#import "macos/Cocoa.h"
#include "macos/MacObjects.h"
#include "macos/MacPorts.hpp"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace gridmere::macos {

namespace fs = std::filesystem;

namespace {

FileResult failed(const std::string& what, int error) {
    return {false, what + ": " + std::strerror(error)};
}

// Flushes the file to the drive itself.
int flushToDrive(int fd) {
#ifdef F_FULLFSYNC
    if (fcntl(fd, F_FULLFSYNC) == 0)
        return 0;
        // Some file systems (network volumes) refuse the full flush; fsync is what they offer.
#endif
    return fsync(fd);
}

} // namespace

fs::path MacFileSystem::applicationSupportDirectory() {
    if (root_)
        return *root_ / "Library" / "Application Support";
    NSURL* url = [[NSFileManager defaultManager] URLForDirectory:NSApplicationSupportDirectory
                                                        inDomain:NSUserDomainMask
                                               appropriateForURL:nil
                                                          create:NO
                                                           error:nullptr];
    if (url.path)
        return fs::path(stdString(url.path));
    return fs::path(stdString(NSHomeDirectory())) / "Library" / "Application Support";
}

FileReadResult MacFileSystem::readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        const int error = errno;
        std::error_code ec;
        return {std::nullopt, fs::exists(path, ec), path.string() + ": " + std::strerror(error)};
    }
    std::ostringstream contents;
    contents << in.rdbuf();
    if (in.bad())
        return {std::nullopt, true, path.string() + ": read failed"};
    return {contents.str(), true, {}};
}

FileResult MacFileSystem::writeFileAtomically(const fs::path& path, const std::string& contents) {
    fs::path temporary = path;
    temporary += ".tmp-XXXXXX";
    std::string pattern = temporary.string();
    const int fd = mkstemp(pattern.data());
    if (fd < 0)
        return failed(pattern, errno);
    std::size_t written = 0;
    while (written < contents.size()) {
        const ssize_t n = ::write(fd, contents.data() + written, contents.size() - written);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            const int error = errno;
            ::close(fd);
            ::unlink(pattern.c_str());
            return failed(pattern, error);
        }
        written += static_cast<std::size_t>(n);
    }
    if (flushToDrive(fd) != 0 || ::close(fd) != 0) {
        const int error = errno;
        ::unlink(pattern.c_str());
        return failed(pattern, error);
    }
    if (::rename(pattern.c_str(), path.c_str()) != 0) {
        const int error = errno;
        ::unlink(pattern.c_str());
        return failed(path.string(), error);
    }
    return {true, {}};
}

FileResult MacFileSystem::createDirectories(const fs::path& path) {
    std::error_code ec;
    fs::create_directories(path, ec);
    if (ec)
        return {false, path.string() + ": " + ec.message()};
    return {true, {}};
}

FileResult MacFileSystem::rename(const fs::path& from, const fs::path& to) {
    if (::rename(from.c_str(), to.c_str()) != 0)
        return failed(from.string(), errno);
    return {true, {}};
}

bool MacFileSystem::exists(const fs::path& path) {
    std::error_code ec;
    return fs::exists(path, ec);
}

std::optional<FileStamp> MacFileSystem::stamp(const fs::path& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || S_ISDIR(info.st_mode) || info.st_size < 0)
        return std::nullopt;
#if defined(__APPLE__)
    const timespec modified = info.st_mtimespec;
#else
    const timespec modified = info.st_mtim; // the compile check's libc names it so
#endif
    constexpr std::int64_t perSecond = 1'000'000'000;
    return FileStamp{static_cast<std::int64_t>(modified.tv_sec) * perSecond +
                         static_cast<std::int64_t>(modified.tv_nsec),
                     static_cast<std::uint64_t>(info.st_size)};
}

} // namespace gridmere::macos
