#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace gridmere {

struct FileResult {
    bool ok = false;
    std::string error; // a readable reason when !ok
};

// What tells one version of a file from the next without reading it: its modification
// time (NSFileModificationDate, to the nanosecond) and its size.
struct FileStamp {
    std::int64_t modifiedNanoseconds = 0; // since the Unix epoch
    std::uint64_t size = 0;
    friend bool operator==(const FileStamp&, const FileStamp&) = default;
};

struct FileReadResult {
    std::optional<std::string> contents; // none when the file could not be read
    bool exists = false;                 // whether there was a file at all
    std::string error;
};

// Files in the user's folders (Foundation file APIs). Paths are real paths.
class FileSystem {
public:
    virtual ~FileSystem() = default;

    // The user's application-support folder (it may not exist yet).
    virtual std::filesystem::path applicationSupportDirectory() = 0;

    virtual FileReadResult readFile(const std::filesystem::path& path) = 0;
    // Writes atomically: to a temporary file beside the target, flushed to disk, then
    // renamed over it, so readers see the old or the new contents, never a mix.
    virtual FileResult writeFileAtomically(const std::filesystem::path& path,
                                           const std::string& contents) = 0;
    virtual FileResult createDirectories(const std::filesystem::path& path) = 0;
    virtual FileResult rename(const std::filesystem::path& from,
                              const std::filesystem::path& to) = 0;
    virtual bool exists(const std::filesystem::path& path) = 0;
    // attributesOfItemAtPath: the file's stamp; none when there is no file there (or it
    // cannot be looked at).
    virtual std::optional<FileStamp> stamp(const std::filesystem::path& path) = 0;
};

} // namespace gridmere
