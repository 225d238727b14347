#include "core/UserLayouts.hpp"

#include "core/JsonText.hpp"
#include "core/UnreadableFile.hpp"

#include <algorithm>
#include <cmath>

namespace gridmere {

namespace {

using Json = nlohmann::json;

// Sums like 0.7 + 0.3 may land a hair past 1 in doubles; a zone that reaches further than
// that is outside.
constexpr double edgeTolerance = 1e-9;

bool isIdCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '_';
}

// Characters of UTF-8 text (the parser has already refused text that is not UTF-8): every
// byte that does not continue a sequence starts one.
std::size_t characterCount(std::string_view text) {
    return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}

// Why a zone [x, y, w, h] cannot be used, or empty.
std::string zoneProblem(const Json& zone, std::size_t k, NormalizedRect& out) {
    const std::string where = "zones[" + std::to_string(k) + "]";
    if (!zone.is_array() || zone.size() != 4 ||
        !std::all_of(zone.begin(), zone.end(), [](const Json& v) { return v.is_number(); }))
        return where + " is not four numbers [x, y, w, h]";
    const double x = zone[0].get<double>();
    const double y = zone[1].get<double>();
    const double w = zone[2].get<double>();
    const double h = zone[3].get<double>();
    // The parser refuses a literal too large for a double (1e400) with the whole file;
    // whatever else hands over numbers may not.
    if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(w) || !std::isfinite(h))
        return where + " holds a number out of range";
    if (w < UserLayouts::minZoneSize || h < UserLayouts::minZoneSize)
        return where + " is narrower or shorter than 0.05";
    if (x < 0 || y < 0 || x + w > 1 + edgeTolerance || y + h > 1 + edgeTolerance)
        return where + " reaches outside the unit square";
    out = {x, y, w, h};
    return {};
}

// Why an entry cannot be used, or empty. `taken` holds the ids of the entries kept so far,
// by position in the file.
std::string entryProblem(const Json& entry,
                         const std::vector<std::pair<std::string, std::size_t>>& taken,
                         SnapLayout& out) {
    if (!entry.is_object())
        return "not an object";
    const auto id = entry.find("id");
    if (id == entry.end() || !id->is_string())
        return "\"id\" is missing or not text";
    out.id = id->get<std::string>();
    if (out.id.empty() || out.id.size() > UserLayouts::maxIdLength ||
        !std::all_of(out.id.begin(), out.id.end(), isIdCharacter))
        return "the id is not 1 to 64 letters, digits, \"-\" or \"_\"";
    if (LayoutCatalog::find(out.id))
        return "the id is a built-in layout's";
    for (const auto& [other, index] : taken)
        if (other == out.id)
            return "the id is already taken by [" + std::to_string(index) + "]";
    const auto name = entry.find("name");
    if (name == entry.end() || !name->is_string())
        return "\"name\" is missing or not text";
    out.name = name->get<std::string>();
    if (out.name.empty() || characterCount(out.name) > UserLayouts::maxNameLength)
        return "the name is not 1 to 64 characters";
    const auto zones = entry.find("zones");
    if (zones == entry.end() || !zones->is_array())
        return "\"zones\" is missing or not an array";
    if (zones->empty() || zones->size() > UserLayouts::maxZones)
        return "it has " + std::to_string(zones->size()) + " zones, not 1 to 12";
    out.zones.resize(zones->size());
    for (std::size_t k = 0; k < zones->size(); ++k)
        if (auto problem = zoneProblem((*zones)[k], k, out.zones[k]); !problem.empty())
            return problem;
    return {};
}

} // namespace

UserLayouts::Decoded UserLayouts::decode(std::string_view text) {
    auto parsed = parseJsonText(text);
    if (!parsed.json)
        return {std::nullopt, std::move(parsed.error), {}};
    const Json& json = *parsed.json;
    if (!json.is_array())
        return {std::nullopt, "not an array", {}};

    Decoded decoded{std::vector<SnapLayout>{}, {}, {}};
    std::vector<std::pair<std::string, std::size_t>> taken;
    for (std::size_t i = 0; i < json.size(); ++i) {
        SnapLayout layout;
        auto problem = entryProblem(json[i], taken, layout);
        if (problem.empty() && decoded.layouts->size() == maxLayouts)
            problem = "there are already 12 layouts";
        if (!problem.empty()) {
            // The id only once it is known to be plain text of the allowed characters: the
            // rest of the file may hold anything, and log lines should hold nothing odd.
            std::string which = "[";
            which.append(std::to_string(i)).append("]");
            const bool plainId = !layout.id.empty() && layout.id.size() <= maxIdLength &&
                                 std::all_of(layout.id.begin(), layout.id.end(), isIdCharacter);
            if (plainId)
                which.append(" \"").append(layout.id).append("\"");
            decoded.leftOut.push_back(which + ": " + problem);
            continue;
        }
        taken.emplace_back(layout.id, i);
        decoded.layouts->push_back(std::move(layout));
    }
    return decoded;
}

UserLayouts::UserLayouts(FileSystem& fileSystem, Log& log, RunLoop& runLoop,
                         std::optional<std::filesystem::path> filePath)
    : fileSystem_(fileSystem), log_(log), runLoop_(runLoop),
      url_(filePath ? std::move(*filePath)
                    : fileSystem.applicationSupportDirectory() / "Gridmere" / "layouts.json") {
    stamp_ = fileSystem_.stamp(url_);
    load();
}

bool UserLayouts::refresh() {
    auto now = fileSystem_.stamp(url_);
    if (now == stamp_)
        return false;
    // Taken before the read: a change made while reading shows as a new stamp next time.
    stamp_ = now;
    load();
    return true;
}

void UserLayouts::load() {
    layouts_.clear();
    const std::string name = url_.filename().string();
    auto read = fileSystem_.readFile(url_);
    std::optional<std::string> unreadable;
    if (!read.contents) {
        if (!read.exists)
            return;
        unreadable = std::move(read.error);
    } else {
        auto decoded = decode(*read.contents);
        for (const auto& line : decoded.leftOut)
            log_.nslog("Gridmere: " + name + ": left out " + line);
        if (decoded.layouts)
            layouts_ = std::move(*decoded.layouts);
        else
            unreadable = std::move(decoded.error);
    }
    if (!unreadable)
        return;
    // Nothing of it is used; the user finds it beside where it was, and the built-in
    // layouts are offered meanwhile.
    auto kept = keepUnreadableFileAside(fileSystem_, runLoop_, log_, url_, "layouts", *unreadable);
    if (!kept.ok)
        log_.nslog("Gridmere: " + name + " cannot be read (" + *unreadable +
                   ") nor kept aside: " + kept.error);
    stamp_ = fileSystem_.stamp(url_);
}

} // namespace gridmere
