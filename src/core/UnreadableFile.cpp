#include "core/UnreadableFile.hpp"

#include <chrono>
#include <ctime>
#include <string>

namespace gridmere {

namespace {

// "20240315T142501Z": UTC, sortable, and without the colons some file systems refuse.
std::string fileTimestamp(std::chrono::system_clock::time_point when) {
    const std::time_t t = std::chrono::system_clock::to_time_t(when);
    std::tm utc{};
    gmtime_r(&t, &utc);
    char buffer[32];
    const auto length = std::strftime(buffer, sizeof buffer, "%Y%m%dT%H%M%SZ", &utc);
    return std::string(buffer, length);
}

} // namespace

FileResult keepUnreadableFileAside(FileSystem& fileSystem, RunLoop& runLoop, Log& log,
                                   const std::filesystem::path& file, std::string_view what,
                                   std::string_view reason) {
    // An earlier kept file is never replaced.
    const auto stamp = fileTimestamp(runLoop.currentDate());
    const auto stem = file.stem().string() + ".unreadable-" + stamp;
    const auto extension = file.extension().string();
    auto kept = file.parent_path() / (stem + extension);
    for (int n = 2; fileSystem.exists(kept); ++n)
        kept = file.parent_path() / (stem + "-" + std::to_string(n) + extension);

    auto moved = fileSystem.rename(file, kept);
    if (!moved.ok)
        return moved;
    // The reason tells the user what to look for in the copy.
    log.nslog(std::string("Gridmere: kept the unreadable ")
                  .append(what)
                  .append(" file as ")
                  .append(kept.filename().string())
                  .append(" beside ")
                  .append(file.filename().string())
                  .append(": ")
                  .append(reason));
    return moved;
}

} // namespace gridmere
