#pragma once

#include "core/DisplayProfile.hpp"
#include "display/TopologySignature.hpp"
#include "platform/FileSystem.hpp"
#include "platform/Log.hpp"
#include "platform/Platform.hpp"

#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace gridmere {

// The saved window layouts, one profile per display setup, keyed by the setup's signature
// id. Read from the profiles file once, at creation; the whole file is rewritten after
// every change.
class ProfileStore {
public:
    // Without a path the file is "Gridmere/profiles.json" in the application-support folder.
    explicit ProfileStore(Platform& platform, std::optional<std::filesystem::path> filePath = {});
    // The run loop's date names the copy of an unreadable file; there is no other clock.
    ProfileStore(FileSystem& fileSystem, Log& log, RunLoop& runLoop,
                 std::optional<std::filesystem::path> filePath = {});

    ProfileStore(const ProfileStore&) = delete;
    ProfileStore& operator=(const ProfileStore&) = delete;

    std::optional<DisplayProfile> profile(const std::string& id) const;
    // The stored profile for the setup, or a new empty one under the default name, saved
    // at once. A stored profile keeps its name even when the default would now differ.
    DisplayProfile ensureProfile(const TopologySignature& signature);
    // Replaces any profile with the same id and rewrites the file. A failed write is
    // logged (a profile that cannot be encoded once, until a write succeeds again); the
    // change stays in memory either way. Safe from any thread: the file always ends with
    // the state of the last save.
    void save(const DisplayProfile& profile);

    static std::string defaultName(const TopologySignature& signature);

    const std::filesystem::path& url() const { return url_; }

    // The file form, without the file system (the fuzz target reads through it).
    struct Decoded {
        std::optional<std::vector<DisplayProfile>> profiles; // none: not a profiles file
        std::string error;                                   // why, when none
    };
    static Decoded decode(std::string_view text);
    // Pretty-printed with sorted keys, in the order given. None when a number is not
    // finite (JSON has no form for it).
    static std::optional<std::string> encode(const std::vector<DisplayProfile>& profiles);

    static constexpr std::string_view writeFailurePrefix = "Gridmere: failed to write profiles: ";

private:
    void load();
    // Called with writeLock_ held.
    void write(std::unordered_map<std::string, DisplayProfile> snapshot);
    // Moves a file that was there at start-up but could not be read out of the way of the
    // first write, so that a damaged file is never silently replaced. False when it had
    // to stay (and was logged): the write must not go ahead.
    bool keepUnreadableFile();

    FileSystem& fileSystem_;
    Log& log_;
    const std::filesystem::path url_;
    RunLoop& runLoop_;

    mutable std::mutex lock_; // guards profiles_
    std::unordered_map<std::string, DisplayProfile> profiles_;

    // Taken for a whole save, before lock_: orders the writes and guards the two below.
    std::mutex writeLock_;
    // Why the file found at start-up could not be read; none when it was read or absent.
    std::optional<std::string> unreadableAtLoad_;
    bool encodeFailureLogged_ = false;
};

} // namespace gridmere
