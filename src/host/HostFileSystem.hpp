#pragma once

#include "platform/FileSystem.hpp"

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace gridmere::host {

// The user's files on the real disk of a Linux host.
//
// The application-support folder follows the XDG base-directory rule: $XDG_DATA_HOME
// when it is set to an absolute path, else $HOME/.local/share, with the home folder taken
// from the password database when HOME is unset (as it is for some services).
//
// Paths stand for file URLs, which are always absolute: a relative path is refused rather
// than taken against whatever folder the program was started in. This is also what happens
// when no home folder can be found at all: the application-support folder is then empty,
// and everything put under it fails with a reason instead of landing in the working folder.
class HostFileSystem final : public FileSystem {
public:
    // Reads one environment variable; none when it is not set.
    using Environment = std::function<std::optional<std::string>(const std::string& name)>;

    // The process environment.
    HostFileSystem();
    explicit HostFileSystem(Environment environment);

    // FileSystem
    std::filesystem::path applicationSupportDirectory() override;
    FileReadResult readFile(const std::filesystem::path& path) override;
    FileResult writeFileAtomically(const std::filesystem::path& path,
                                   const std::string& contents) override;
    FileResult createDirectories(const std::filesystem::path& path) override;
    FileResult rename(const std::filesystem::path& from, const std::filesystem::path& to) override;
    bool exists(const std::filesystem::path& path) override;
    std::optional<FileStamp> stamp(const std::filesystem::path& path) override;

    static std::optional<std::string> processEnvironment(const std::string& name);

private:
    std::optional<std::filesystem::path> homeDirectory() const;

    Environment environment_;
    std::atomic<std::uint64_t> nextTemporary_{0};
};

} // namespace gridmere::host
