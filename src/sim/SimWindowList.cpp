#include "sim/SimWindowList.hpp"

#include <cmath>
#include <string>

namespace gridmere::sim {

namespace {

// A value of another type than the key's own: numbers turn into text, text into a
// number, the bounds dictionary into text.
PlistValue mistype(const PlistValue& value) {
    if (value.isString())
        return PlistValue(std::int64_t{0});
    if (auto n = value.asNumber()) {
        // Whole numbers as digits; a frame value from a script can be any finite double.
        std::string text = std::abs(*n) < 9e18 ? std::to_string(static_cast<std::int64_t>(*n))
                                               : std::to_string(*n);
        return PlistValue(std::move(text));
    }
    return PlistValue("mistyped");
}

} // namespace

PlistValue::Dictionary SimWindowList::record(const SimWindow& w) const {
    namespace wl = windowlist;
    // The keys go in in sorted order, so each one lands at the end of the record.
    PlistValue::Dictionary r;
    r.reserve(6);
    r[wl::keyBounds] = PlistValue(PlistValue::Dictionary{
        {wl::keyHeight, PlistValue(w.frame.height)},
        {wl::keyWidth, PlistValue(w.frame.width)},
        {wl::keyX, PlistValue(w.frame.x)},
        {wl::keyY, PlistValue(w.frame.y)},
    });
    r[wl::keyLayer] = PlistValue(std::int64_t{w.layer});
    // Without Screen Recording the system leaves the names of other processes' windows
    // out of their records.
    const bool namesShown = w.pid == world_.ownPid() || world_.granted(Permission::screenRecording);
    if (auto name = World::listNameOf(w); name && namesShown)
        r[wl::keyName] = PlistValue(*name);
    r[wl::keyNumber] = PlistValue(std::int64_t{w.number});
    if (const auto* app = world_.findApp(w.pid))
        r[wl::keyOwnerName] = PlistValue(app->name);
    r[wl::keyOwnerPID] = PlistValue(std::int64_t{w.pid});
    for (const auto& [key, fault] : w.listFaults) {
        auto it = r.find(key);
        if (fault == ListFieldFault::missing) {
            if (it != r.end())
                r.erase(it);
        } else if (fault == ListFieldFault::wrongType) {
            r[key] = it != r.end() ? mistype(it->second) : PlistValue("mistyped");
        }
    }
    return r;
}

std::optional<PlistValue> SimWindowList::copyWindowInfo(std::uint32_t options,
                                                        std::uint32_t /*relativeToWindow*/) {
    counter_.count("WindowList.copyWindowInfo");
    if (world_.faults().windowListUnavailable)
        return std::nullopt;
    const bool onScreenOnly = (options & windowlist::optionOnScreenOnly) != 0;
    PlistValue::Array list;
    for (const auto& w : world_.windows())
        if (!onScreenOnly || world_.isOnScreen(w))
            list.emplace_back(record(w));
    return PlistValue(std::move(list));
}

} // namespace gridmere::sim
