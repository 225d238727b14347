/*
 * Turns the system window list into entries for windows that can be arranged. onScreenRecords
 * makes one window-list call for on-screen windows, leaving out desktop elements, and accepts only
 * an array whose elements are all dictionaries. listedWindows runs listedWindow on each record in
 * list order, keeping those that pass every check. rectFromDictionary and stringOrEmpty are the
 * field readers listedWindow relies on.
 */
#include "accessibility/WindowListRecords.hpp"

#include "platform/WindowList.hpp"

namespace gridmere {
namespace {

// A missing key and a value that is not a string both give an empty string, so the two cases
// cannot be told apart afterwards.
std::string stringOrEmpty(const PlistValue& record, const char* key) {
    const PlistValue* value = record.find(key);
    if (!value)
        return {};
    if (const std::string* s = value->asString())
        return *s;
    return {};
}

} // namespace

std::optional<Rect> rectFromDictionary(const PlistValue& value) {
    if (!value.isDictionary())
        return std::nullopt;
    const PlistValue* x = value.find(windowlist::keyX);
    const PlistValue* y = value.find(windowlist::keyY);
    const PlistValue* width = value.find(windowlist::keyWidth);
    const PlistValue* height = value.find(windowlist::keyHeight);
    if (!x || !y || !width || !height)
        return std::nullopt;
    // A single field that does not read as a number rejects the whole rectangle rather than being
    // taken as zero.
    auto vx = x->asNumber(), vy = y->asNumber(), vw = width->asNumber(), vh = height->asNumber();
    if (!vx || !vy || !vw || !vh)
        return std::nullopt;
    return Rect{*vx, *vy, *vw, *vh};
}

std::optional<PlistValue> onScreenRecords(Platform& platform) {
    auto info = platform.windowList.copyWindowInfo(windowlist::optionOnScreenOnly |
                                                       windowlist::optionExcludeDesktopElements,
                                                   windowlist::nullWindowID);
    if (!info || !info->asArray())
        return std::nullopt;
    // One element that is not a dictionary rejects the whole list, so later code can treat every
    // record as a dictionary without checking.
    for (const PlistValue& record : *info->asArray())
        if (!record.isDictionary())
            return std::nullopt;
    return info;
}

// Applies the checks a record must pass, in the order the fields are tested, and makes
// its entry.
std::optional<ListedWindow> listedWindow(const PlistValue& record, std::int32_t ownPid) {
    // Layer 0 holds ordinary application windows; menus, the Dock and floating panels
    // live on other layers and cannot be arranged.
    const PlistValue* layer = record.find(windowlist::keyLayer);
    if (!layer || layer->asInteger() != 0)
        return std::nullopt;
    const PlistValue* pidValue = record.find(windowlist::keyOwnerPID);
    if (!pidValue)
        return std::nullopt;
    auto pid = pidValue->asInt32();
    // Records owned by the given process are dropped here, so Gridmere never lists its own
    // windows.
    if (!pid || *pid == ownPid)
        return std::nullopt;
    const PlistValue* numberValue = record.find(windowlist::keyNumber);
    if (!numberValue)
        return std::nullopt;
    auto number = numberValue->asUInt32();
    if (!number)
        return std::nullopt;
    const PlistValue* boundsValue = record.find(windowlist::keyBounds);
    if (!boundsValue)
        return std::nullopt;
    auto bounds = rectFromDictionary(*boundsValue);
    if (!bounds)
        return std::nullopt;
    // Slivers of a point or less are helper surfaces, not windows a user would arrange.
    if (!(bounds->absWidth() > 1 && bounds->absHeight() > 1))
        return std::nullopt;
    // The two names are optional: a record without them still yields an entry with empty strings.
    return ListedWindow{*number, *pid, stringOrEmpty(record, windowlist::keyOwnerName),
                        stringOrEmpty(record, windowlist::keyName), *bounds};
}

std::optional<std::vector<ListedWindow>> listedWindows(Platform& platform) {
    auto records = onScreenRecords(platform);
    if (!records)
        return std::nullopt;
    // Read once for the whole list, not once per record.
    const std::int32_t ownPid = platform.workspace.ownProcessId();
    std::vector<ListedWindow> listed;
    // Reserves the upper bound; records that are dropped only leave capacity unused.
    listed.reserve(records->asArray()->size());
    for (const PlistValue& record : *records->asArray())
        if (auto window = listedWindow(record, ownPid))
            listed.push_back(std::move(*window));
    // An empty vector means a list was read but nothing in it was usable, unlike none, which means
    // there was no list.
    return listed;
}

} // namespace gridmere
