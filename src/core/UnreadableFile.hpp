#pragma once

#include "platform/FileSystem.hpp"
#include "platform/Log.hpp"
#include "platform/RunLoop.hpp"

#include <filesystem>
#include <string_view>

namespace gridmere {

// Moves a file of Gridmere's that could not be read out of the way, beside itself, as
// "<name>.unreadable-20240315T142501Z.json" (the run loop's date in UTC, numbered when a
// copy of that second is already there), so that a damaged file is never silently
// replaced or forgotten: the user can still open it. On success the log says where it went
// and `reason`, naming the file by its name only (a log line should not carry the user's
// home folder); a failure is the caller's to report.
FileResult keepUnreadableFileAside(FileSystem& fileSystem, RunLoop& runLoop, Log& log,
                                   const std::filesystem::path& file, std::string_view what,
                                   std::string_view reason);

} // namespace gridmere
