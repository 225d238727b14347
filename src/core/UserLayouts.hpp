#pragma once

#include "core/Layout.hpp"
#include "platform/FileSystem.hpp"
#include "platform/Log.hpp"
#include "platform/RunLoop.hpp"

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace gridmere {

// The user's own layouts, from "Gridmere/layouts.json" in the application-support folder:
// a JSON array of {"id": TEXT, "name": TEXT, "zones": [[x, y, w, h], ...]} with zones in
// fractions of the visible frame, y from the top. Each entry is checked on its own; one
// that breaks a rule is left out and the log says which and why, and the others stay.
// A file that cannot be read at all is moved aside as a damaged profiles file is.
//
// Read when made, and again when asked to refresh once the file's modification time or
// size has changed. Gridmere never writes the file. Main thread only.
class UserLayouts {
public:
    static constexpr std::size_t maxLayouts = 12;
    static constexpr std::size_t maxZones = 12;
    static constexpr std::size_t maxIdLength = 64;
    static constexpr std::size_t maxNameLength = 64; // characters
    static constexpr double minZoneSize = 0.05;      // of the visible frame's width or height

    // Without a path the file is "Gridmere/layouts.json" in the application-support folder.
    UserLayouts(FileSystem& fileSystem, Log& log, RunLoop& runLoop,
                std::optional<std::filesystem::path> filePath = {});
    UserLayouts(const UserLayouts&) = delete;
    UserLayouts& operator=(const UserLayouts&) = delete;

    // The layouts read last, in the file's order; empty without a usable file.
    const std::vector<SnapLayout>& layouts() const { return layouts_; }
    // Reads the file again if it changed since it was last read (or appeared, or went).
    // Whether the layouts may have changed.
    bool refresh();

    const std::filesystem::path& url() const { return url_; }

    // The file form, without the file system.
    struct Decoded {
        std::optional<std::vector<SnapLayout>> layouts; // none: the file is unreadable
        std::string error;                              // why, when none
        // One line per entry left out: which ("[2] \"wide\"") and why.
        std::vector<std::string> leftOut;
    };
    static Decoded decode(std::string_view text);

private:
    void load();

    FileSystem& fileSystem_;
    Log& log_;
    RunLoop& runLoop_;
    const std::filesystem::path url_;
    std::optional<FileStamp> stamp_; // of the file read last; none when there was none
    std::vector<SnapLayout> layouts_;
};

} // namespace gridmere
