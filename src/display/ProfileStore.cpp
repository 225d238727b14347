#include "display/ProfileStore.hpp"

#include "core/JsonText.hpp"
#include "core/UnreadableFile.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <nlohmann/json.hpp>

namespace gridmere {

namespace {

using Json = nlohmann::json;

// --- Reading -------------------------------------------------------------------------

// Reading is strict: a missing key or a value of another type anywhere makes the whole
// file unreadable, so that a half-understood file is never taken for the user's layouts.
struct Reader {
    std::string error;

    const Json* member(const Json& object, const char* key, const std::string& where) {
        auto it = object.find(key);
        if (it == object.end()) {
            error = where + ": missing \"" + key + "\"";
            return nullptr;
        }
        return &*it;
    }

    bool string(const Json& object, const char* key, const std::string& where, std::string& out) {
        auto* value = member(object, key, where);
        if (!value)
            return false;
        if (!value->is_string()) {
            error = where + ": \"" + key + "\" is not a string";
            return false;
        }
        out = value->get_ref<const std::string&>();
        return true;
    }

    bool number(const Json& object, const char* key, const std::string& where, double& out) {
        auto* value = member(object, key, where);
        if (!value)
            return false;
        if (!value->is_number()) {
            error = where + ": \"" + key + "\" is not a number";
            return false;
        }
        out = value->get<double>();
        // A literal too large for a double (1e400) has no value to hold.
        if (!std::isfinite(out)) {
            error = where + ": \"" + key + "\" is out of range";
            return false;
        }
        return true;
    }

    bool placement(const Json& json, const std::string& where, SavedPlacement& out) {
        if (!json.is_object()) {
            error = where + " is not an object";
            return false;
        }
        if (!string(json, "bundleID", where, out.bundleID) ||
            !string(json, "displayUUID", where, out.displayUUID) ||
            !string(json, "windowTitle", where, out.windowTitle))
            return false;
        auto* normalized = member(json, "normalized", where);
        if (!normalized)
            return false;
        const auto inner = where + ".normalized";
        if (!normalized->is_object()) {
            error = inner + " is not an object";
            return false;
        }
        return number(*normalized, "h", inner, out.normalized.h) &&
               number(*normalized, "w", inner, out.normalized.w) &&
               number(*normalized, "x", inner, out.normalized.x) &&
               number(*normalized, "y", inner, out.normalized.y);
    }

    bool profile(const Json& json, const std::string& where, DisplayProfile& out) {
        if (!json.is_object()) {
            error = where + " is not an object";
            return false;
        }
        if (!string(json, "id", where, out.id) || !string(json, "name", where, out.name))
            return false;
        auto* placements = member(json, "placements", where);
        if (!placements)
            return false;
        if (!placements->is_array()) {
            error = where + ": \"placements\" is not an array";
            return false;
        }
        out.placements.reserve(placements->size());
        for (std::size_t i = 0; i < placements->size(); ++i) {
            SavedPlacement p;
            if (!placement((*placements)[i], where + ".placements[" + std::to_string(i) + "]", p))
                return false;
            out.placements.push_back(std::move(p));
        }
        return true;
    }
};

// --- Writing -------------------------------------------------------------------------

// The form the platform's JSON encoder gives with pretty printing and sorted keys: one
// member per line, two spaces per level, " : " between key and value, an empty array as
// "[", an empty line and "]". Keys are written in sorted order by the callers.
class Writer {
public:
    std::string out;

    void indent(int level) { out.append(static_cast<std::size_t>(level) * 2, ' '); }

    void key(int level, std::string_view name) {
        indent(level);
        string(name);
        out += " : ";
    }

    // Escaped as JSON requires, and "/" as "\/" as the platform's encoder writes it, so a
    // file is byte for byte the one a Mac would write. Bytes that are not UTF-8 become
    // U+FFFD, so the file always reads back; titles are cleaned where they enter, so this
    // only guards text that came in some other way.
    void string(std::string_view text) {
        const auto escaped =
            Json(std::string(text)).dump(-1, ' ', false, Json::error_handler_t::replace);
        // "/" (0x2F) is never part of a multi-byte UTF-8 sequence nor of an escape the
        // dump wrote, so every one of them is a solidus of the text.
        for (const char c : escaped) {
            if (c == '/')
                out += '\\';
            out += c;
        }
    }

    bool number(double value) {
        if (!std::isfinite(value))
            return false;
        char buffer[64];
        std::to_chars_result result;
        // Whole values as integers ("1", "0", "1440"), never "1e+06"; others in the
        // shortest form that reads back as the same double.
        // Negative zero is written "0": it compares equal, and readers take "-0" for the
        // integer 0 anyway.
        if (value == std::trunc(value) && std::fabs(value) < 9007199254740992.0)
            result =
                std::to_chars(buffer, buffer + sizeof buffer, static_cast<std::int64_t>(value));
        else
            result = std::to_chars(buffer, buffer + sizeof buffer, value);
        out.append(buffer, result.ptr);
        return true;
    }

    template <typename Items, typename Each> bool array(int level, const Items& items, Each each) {
        out += "[\n";
        for (std::size_t i = 0; i < items.size(); ++i) {
            if (i > 0)
                out += ",\n";
            if (!each(level + 1, items[i]))
                return false;
        }
        out += '\n';
        indent(level);
        out += ']';
        return true;
    }

    bool normalized(int level, const NormalizedRect& n) {
        out += "{\n";
        const std::pair<const char*, double> members[] = {
            {"h", n.h}, {"w", n.w}, {"x", n.x}, {"y", n.y}};
        bool first = true;
        for (const auto& [name, value] : members) {
            if (!first)
                out += ",\n";
            first = false;
            key(level + 1, name);
            if (!number(value))
                return false;
        }
        out += '\n';
        indent(level);
        out += '}';
        return true;
    }

    bool placement(int level, const SavedPlacement& p) {
        indent(level);
        out += "{\n";
        key(level + 1, "bundleID");
        string(p.bundleID);
        out += ",\n";
        key(level + 1, "displayUUID");
        string(p.displayUUID);
        out += ",\n";
        key(level + 1, "normalized");
        if (!normalized(level + 1, p.normalized))
            return false;
        out += ",\n";
        key(level + 1, "windowTitle");
        string(p.windowTitle);
        out += '\n';
        indent(level);
        out += '}';
        return true;
    }

    bool profile(int level, const DisplayProfile& profile) {
        indent(level);
        out += "{\n";
        key(level + 1, "id");
        string(profile.id);
        out += ",\n";
        key(level + 1, "name");
        string(profile.name);
        out += ",\n";
        key(level + 1, "placements");
        if (!array(level + 1, profile.placements,
                   [this](int l, const SavedPlacement& p) { return placement(l, p); }))
            return false;
        out += '\n';
        indent(level);
        out += '}';
        return true;
    }
};

} // namespace

ProfileStore::Decoded ProfileStore::decode(std::string_view text) {
    auto parsed = parseJsonText(text);
    if (!parsed.json)
        return {std::nullopt, std::move(parsed.error)};
    const Json& json = *parsed.json;
    if (!json.is_array())
        return {std::nullopt, "not an array"};
    Reader reader;
    std::vector<DisplayProfile> profiles;
    profiles.reserve(json.size());
    for (std::size_t i = 0; i < json.size(); ++i) {
        DisplayProfile profile;
        // Appended rather than `"[" + ...`: GCC 12 warns (-Wrestrict, wrongly) about the
        // insert at the front that form compiles to once this function is inlined.
        std::string where = "[";
        where.append(std::to_string(i)).append("]");
        if (!reader.profile(json[i], where, profile))
            return {std::nullopt, reader.error};
        profiles.push_back(std::move(profile));
    }
    return {std::move(profiles), {}};
}

std::optional<std::string> ProfileStore::encode(const std::vector<DisplayProfile>& profiles) {
    Writer writer;
    if (!writer.array(0, profiles, [&writer](int level, const DisplayProfile& p) {
            return writer.profile(level, p);
        }))
        return std::nullopt;
    return std::move(writer.out);
}

ProfileStore::ProfileStore(Platform& platform, std::optional<std::filesystem::path> filePath)
    : ProfileStore(platform.fileSystem, platform.log, platform.runLoop, std::move(filePath)) {}

ProfileStore::ProfileStore(FileSystem& fileSystem, Log& log, RunLoop& runLoop,
                           std::optional<std::filesystem::path> filePath)
    : fileSystem_(fileSystem), log_(log),
      url_(filePath ? std::move(*filePath)
                    : fileSystem.applicationSupportDirectory() / "Gridmere" / "profiles.json"),
      runLoop_(runLoop) {
    load();
}

void ProfileStore::load() {
    // Runs before the store is shared: no lock.
    auto read = fileSystem_.readFile(url_);
    if (!read.contents) {
        if (read.exists)
            unreadableAtLoad_ = read.error;
        return;
    }
    auto decoded = decode(*read.contents);
    if (!decoded.profiles) {
        unreadableAtLoad_ = std::move(decoded.error);
        return;
    }
    std::unordered_map<std::string, DisplayProfile> loaded;
    for (auto& profile : *decoded.profiles) {
        auto id = profile.id;
        loaded.insert_or_assign(std::move(id), std::move(profile)); // the later one wins
    }
    profiles_ = std::move(loaded);
}

std::optional<DisplayProfile> ProfileStore::profile(const std::string& id) const {
    std::lock_guard guard(lock_);
    auto it = profiles_.find(id);
    if (it == profiles_.end())
        return std::nullopt;
    return it->second;
}

DisplayProfile ProfileStore::ensureProfile(const TopologySignature& signature) {
    if (auto existing = profile(signature.id))
        return *existing;
    DisplayProfile created{signature.id, defaultName(signature), {}};
    save(created);
    return created;
}

void ProfileStore::save(const DisplayProfile& profile) {
    // Held from the snapshot to the end of its write: snapshots reach the disk in the order
    // they were taken, so with saves from several threads the last write is always the
    // newest state, never an older copy that lost the race to the file.
    std::lock_guard order(writeLock_);
    std::unordered_map<std::string, DisplayProfile> snapshot;
    {
        std::lock_guard guard(lock_);
        profiles_.insert_or_assign(profile.id, profile);
        snapshot = profiles_;
    }
    write(std::move(snapshot));
}

void ProfileStore::write(std::unordered_map<std::string, DisplayProfile> snapshot) {
    std::vector<DisplayProfile> list;
    list.reserve(snapshot.size());
    for (auto& [id, profile] : snapshot)
        list.push_back(std::move(profile));
    std::sort(list.begin(), list.end(),
              [](const DisplayProfile& a, const DisplayProfile& b) { return a.id < b.id; });

    auto text = encode(list);
    if (!text) {
        // Every later save fails the same way until the number is gone, so one line says
        // it; a periodic capture would otherwise repeat it every few seconds.
        if (!encodeFailureLogged_)
            log_.nslog(std::string(writeFailurePrefix) + "a saved frame is not a finite number");
        encodeFailureLogged_ = true;
        return;
    }
    encodeFailureLogged_ = false;

    auto folder = fileSystem_.createDirectories(url_.parent_path());
    if (!folder.ok) {
        log_.nslog(std::string(writeFailurePrefix) + folder.error);
        return;
    }
    if (!keepUnreadableFile())
        return;
    auto written = fileSystem_.writeFileAtomically(url_, *text);
    if (!written.ok)
        log_.nslog(std::string(writeFailurePrefix) + written.error);
}

bool ProfileStore::keepUnreadableFile() {
    if (!unreadableAtLoad_)
        return true;
    if (!fileSystem_.exists(url_)) {
        // Gone since start-up: nothing left to lose.
        unreadableAtLoad_.reset();
        return true;
    }
    // Beside it as "profiles.unreadable-20240315T142501Z.json".
    auto kept =
        keepUnreadableFileAside(fileSystem_, runLoop_, log_, url_, "profiles", *unreadableAtLoad_);
    if (!kept.ok) {
        log_.nslog(std::string(writeFailurePrefix) +
                   "could not keep the unreadable file aside: " + kept.error);
        return false;
    }
    unreadableAtLoad_.reset();
    return true;
}

std::string ProfileStore::defaultName(const TopologySignature& signature) {
    const bool builtIn = std::any_of(signature.displays.begin(), signature.displays.end(),
                                     [](const DisplayInfo& d) { return d.isBuiltIn; });
    const auto others = std::count_if(signature.displays.begin(), signature.displays.end(),
                                      [](const DisplayInfo& d) { return !d.isBuiltIn; });
    auto render = [](std::ptrdiff_t n) {
        return n == 1 ? std::string("1 display") : std::to_string(n) + " displays";
    };
    if (!builtIn)
        return others == 0 ? "No displays" : render(others);
    return others == 0 ? "Built-in only" : "Built-in + " + render(others);
}

} // namespace gridmere
