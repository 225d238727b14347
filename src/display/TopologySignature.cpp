#include "display/TopologySignature.hpp"

#include "core/ScreenGeometry.hpp"

#include <algorithm>
#include <cmath>
#include <map>
#include <openssl/evp.h>
#include <optional>
#include <set>

namespace gridmere {

namespace {

// Left to right, then top to bottom; displays at the same place by uuid so that the
// order never depends on the order the system listed them in.
void arrange(std::vector<DisplayInfo>& displays) {
    std::stable_sort(displays.begin(), displays.end(),
                     [](const DisplayInfo& a, const DisplayInfo& b) {
                         if (a.position.x != b.position.x)
                             return a.position.x < b.position.x;
                         if (a.position.y != b.position.y)
                             return a.position.y < b.position.y;
                         return a.uuid < b.uuid;
                     });
}

} // namespace

TopologySignature::TopologySignature() : TopologySignature(std::vector<DisplayInfo>{}) {}

TopologySignature::TopologySignature(std::vector<DisplayInfo> input)
    : id(idOf(canonicalString(input))), displays(std::move(input)) {
    arrange(displays);
}

std::string TopologySignature::canonicalString(const std::vector<DisplayInfo>& input) {
    auto arranged = input;
    arrange(arranged);
    // Where two displays claim the same uuid the later place wins, for both of them.
    std::map<std::string, std::size_t> rank;
    for (std::size_t i = 0; i < arranged.size(); ++i)
        rank[arranged[i].uuid] = i;

    // Tokens go in uuid order so that the system's listing order does not matter; the
    // arrangement enters only through the ranks.
    auto byUUID = input;
    std::stable_sort(byUUID.begin(), byUUID.end(),
                     [](const DisplayInfo& a, const DisplayInfo& b) { return a.uuid < b.uuid; });

    std::string canonical;
    for (std::size_t i = 0; i < byUUID.size(); ++i) {
        const auto& d = byUUID[i];
        if (i > 0)
            canonical += ';';
        auto it = rank.find(d.uuid);
        const std::size_t r = it == rank.end() ? 0 : it->second;
        canonical += d.uuid;
        for (std::uint64_t n : {std::uint64_t{d.vendor}, std::uint64_t{d.model},
                                std::uint64_t{d.serial}, std::uint64_t{r}}) {
            canonical += '|';
            canonical += std::to_string(n);
        }
    }
    return canonical;
}

std::string TopologySignature::idOf(std::string_view canonical) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(canonical.data(), canonical.size(), digest, &length, EVP_sha256(), nullptr);
    static constexpr char digits[] = "0123456789abcdef";
    std::string id;
    for (int i = 0; i < 8; ++i) {
        id += digits[digest[i] >> 4];
        id += digits[digest[i] & 0x0f];
    }
    return id;
}

TopologySignature TopologySignature::current(Displays& displays, Screens& screens) {
    // The list keeps the length first reported even when the second call fills fewer
    // (a display left in between): the unfilled ids stay 0 and name no display.
    const auto count = displays.activeDisplayList({});
    std::vector<DisplayID> ids(count, 0);
    displays.activeDisplayList(ids);

    // Only displays that back a screen count (a display the system keeps active without
    // a screen cannot hold windows). When no screen says which display it is on, the
    // filter would drop everything, so it is not applied.
    std::set<DisplayID> backing;
    for (const auto& screen : screens.screens())
        if (auto number = ScreenGeometry::screenNumber(screen))
            backing.insert(*number);
    if (!backing.empty())
        std::erase_if(ids, [&](DisplayID id) { return !backing.contains(id); });

    std::vector<DisplayInfo> infos;
    for (DisplayID id : ids) {
        // A mirror shows the same windows as its source: it is not a place of its own.
        if (displays.mirrorsDisplay(id) != 0)
            continue;
        // Without a uuid a display cannot be recognised again, so it takes no part.
        auto uuid = displays.uuidString(id);
        if (!uuid)
            continue;
        DisplayInfo info;
        info.uuid = std::move(*uuid);
        info.vendor = displays.vendorNumber(id);
        info.model = displays.modelNumber(id);
        info.serial = displays.serialNumber(id);
        info.isBuiltIn = displays.isBuiltin(id);
        info.pixelSize = {static_cast<double>(displays.pixelsWide(id)),
                          static_cast<double>(displays.pixelsHigh(id))};
        info.position = displays.bounds(id).origin();
        infos.push_back(std::move(info));
    }
    return TopologySignature(std::move(infos));
}

} // namespace gridmere
