#pragma once

#include "platform/FileSystem.hpp"

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

// File operations on the real disk, shared by the host's file system and the simulated
// desktop's (which keeps its counters and simulated faults on top). Paths are used as
// given. Nothing here throws: what fails comes back as a result with a reason.
namespace gridmere::host {

// The system's reason and the file's own name, never its folder: the text ends up in log
// lines, which should not carry the user's home folder (nor a test's temporary folder).
std::string describeError(int error, const std::filesystem::path& path);

// The whole file. A missing file (or a missing folder on its way) is `exists == false`;
// any other failure counts as a file that is there but cannot be read, so that a caller
// never mistakes a file it may not open for one it may replace.
FileReadResult readFile(const std::filesystem::path& path);

// Writes to a new temporary file beside the target, flushes it to disk and renames it over
// the target, so a reader sees the old or the new contents, never a mix; then flushes the
// folder, so the new name survives a power loss. A target that is a symbolic link is
// written through: the file at the end of the link is replaced and the link stays. The
// new file keeps the permission bits of the file it replaces. The temporary's
// name comes from `serial` (see temporaryPathFor); it is created exclusively and never
// follows a name that is already there, be it a file or a link, but moves on to the next
// serial. It is removed when any step fails.
FileResult writeFileAtomically(const std::filesystem::path& path, std::string_view contents,
                               std::atomic<std::uint64_t>& serial);

// The temporary file an atomic write of `target` tries for one serial: hidden, beside the
// target (a rename within one folder is what makes the replacement atomic), and unique per
// process and serial.
std::filesystem::path temporaryPathFor(const std::filesystem::path& target, std::uint64_t serial);

// With intermediate folders; a folder that is already there is success.
FileResult createDirectories(const std::filesystem::path& path);

// Replaces `to` when it is a file; the folders are flushed, so the move survives a power
// loss.
FileResult renameFile(const std::filesystem::path& from, const std::filesystem::path& to);

bool exists(const std::filesystem::path& path);

// The file's modification time and size (following links); none when it cannot be
// looked at or is a folder.
std::optional<FileStamp> stamp(const std::filesystem::path& path);

} // namespace gridmere::host
