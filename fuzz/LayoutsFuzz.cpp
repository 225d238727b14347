// libFuzzer target for the layouts file reader: the file is the user's own, edited by hand,
// and read at start-up and whenever it changes. Whatever it holds, every layout accepted
// must be one the popover can draw and a snap can use.
#include "core/UserLayouts.hpp"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using gridmere::UserLayouts;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto decoded = UserLayouts::decode(text);
    if (!decoded.layouts)
        return 0;
    if (decoded.layouts->size() > UserLayouts::maxLayouts)
        std::abort();
    std::set<std::string> ids;
    for (const auto& layout : *decoded.layouts) {
        if (!ids.insert(layout.id).second || layout.zones.empty() ||
            layout.zones.size() > UserLayouts::maxZones)
            std::abort();
        for (const auto& z : layout.zones)
            if (!std::isfinite(z.x + z.y + z.w + z.h) || z.w < UserLayouts::minZoneSize ||
                z.h < UserLayouts::minZoneSize || z.x < 0 || z.y < 0 || z.x + z.w > 1.000001 ||
                z.y + z.h > 1.000001)
                std::abort();
    }
    return 0;
}
