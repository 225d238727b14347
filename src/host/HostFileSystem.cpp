/*
 * Implements FileSystem on the host disk. Every operation first refuses a relative path with a
 * reason that names only the file, then forwards to the DiskFiles functions. The
 * application-support folder is taken from the injected environment function, falling back from
 * XDG_DATA_HOME to HOME to the password database. All atomic writes draw their temporary-name
 * serials from one shared atomic counter.
 */
#include "host/HostFileSystem.hpp"

#include "host/DiskFiles.hpp"

#include <cerrno>
#include <cstdlib>
#include <pwd.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace gridmere::host {

namespace fs = std::filesystem;

namespace {

// An environment value that names a folder: set, and absolute (the XDG rule ignores a
// relative one; an empty one is the same as unset).
std::optional<fs::path> absoluteFolder(const std::optional<std::string>& value) {
    if (!value || value->empty())
        return std::nullopt;
    fs::path path(*value);
    if (!path.is_absolute())
        return std::nullopt;
    return path;
}

std::optional<fs::path> passwordDatabaseHome() {
    // sysconf returns -1 when the system suggests no size, so 16384 bytes is the starting buffer
    // then.
    long suggested = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(suggested > 0 ? static_cast<std::size_t>(suggested) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    for (;;) {
        int error = ::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found);
        // ERANGE means the entry did not fit: the buffer doubles (16384, 32768, ...) until it
        // reaches 1 MiB, after which ERANGE ends the search with no home.
        if (error == ERANGE && buffer.size() < (std::size_t{1} << 20)) {
            buffer.resize(buffer.size() * 2);
            continue;
        }
        if (error != 0 || !found || !found->pw_dir)
            return std::nullopt;
        // The database's home folder must also be absolute, or there is none.
        return absoluteFolder(std::string(found->pw_dir));
    }
}

const char* const notAbsolute = "Not an absolute path";

FileResult refuseRelative(const fs::path& path) {
    return {false, std::string(notAbsolute) + " (" + path.filename().string() + ")"};
}

} // namespace

HostFileSystem::HostFileSystem() : HostFileSystem(&HostFileSystem::processEnvironment) {}

HostFileSystem::HostFileSystem(Environment environment) : environment_(std::move(environment)) {}

std::optional<std::string> HostFileSystem::processEnvironment(const std::string& name) {
    // Read-only: Gridmere never changes its own environment.
    const char* value = std::getenv(name.c_str());
    if (!value)
        return std::nullopt;
    return std::string(value);
}

std::optional<fs::path> HostFileSystem::homeDirectory() const {
    // A HOME that is unset, empty or relative falls through to the password database.
    if (auto home = absoluteFolder(environment_("HOME")))
        return home;
    return passwordDatabaseHome();
}

fs::path HostFileSystem::applicationSupportDirectory() {
    if (auto data = absoluteFolder(environment_("XDG_DATA_HOME")))
        return *data;
    if (auto home = homeDirectory())
        return *home / ".local" / "share";
    // An empty path, which every operation then refuses as relative, so nothing lands in the
    // working folder.
    return {};
}

FileReadResult HostFileSystem::readFile(const fs::path& path) {
    if (!path.is_absolute())
        return {std::nullopt, false, refuseRelative(path).error};
    return host::readFile(path);
}

FileResult HostFileSystem::writeFileAtomically(const fs::path& path, const std::string& contents) {
    if (!path.is_absolute())
        return refuseRelative(path);
    // serial++ inside the write is an atomic increment, so concurrent writes never try the same
    // temporary name.
    return host::writeFileAtomically(path, contents, nextTemporary_);
}

FileResult HostFileSystem::createDirectories(const fs::path& path) {
    if (!path.is_absolute())
        return refuseRelative(path);
    return host::createDirectories(path);
}

FileResult HostFileSystem::rename(const fs::path& from, const fs::path& to) {
    if (!from.is_absolute())
        return refuseRelative(from);
    if (!to.is_absolute())
        return refuseRelative(to);
    return host::renameFile(from, to);
}

bool HostFileSystem::exists(const fs::path& path) {
    // A relative path is reported as missing rather than as an error.
    return path.is_absolute() && host::exists(path);
}

std::optional<FileStamp> HostFileSystem::stamp(const fs::path& path) {
    if (!path.is_absolute())
        return std::nullopt;
    return host::stamp(path);
}

} // namespace gridmere::host
