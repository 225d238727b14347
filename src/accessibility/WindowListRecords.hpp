#pragma once

#include "platform/Geometry.hpp"
#include "platform/Platform.hpp"
#include "platform/PropertyList.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace gridmere {

// One usable record of the system window list: an ordinary (layer 0) on-screen window of
// another process, with every field enumeration relies on present and of its type. Read
// without asking any application anything.
struct ListedWindow {
    std::uint32_t id = 0;
    std::int32_t pid = 0;
    std::string owner; // the owner's name as the list gives it, possibly empty
    std::string name;  // the window's name, empty without Screen Recording
    Rect bounds;       // accessibility coordinates
};

// The dictionary form of a rectangle, as CGRectMakeWithDictionaryRepresentation reads it:
// all four numbers must be there.
std::optional<Rect> rectFromDictionary(const PlistValue& value);

// The on-screen window list as an array of dictionaries, front to back; none when there is
// no list or it is not one. One window-list call.
std::optional<PlistValue> onScreenRecords(Platform& platform);

// The usable window a record describes, or none (another layer, Gridmere's own, a field
// missing or mistyped, a sliver of a point).
std::optional<ListedWindow> listedWindow(const PlistValue& record, std::int32_t ownPid);

// Every usable record of the on-screen list, front to back; none when there is no list.
std::optional<std::vector<ListedWindow>> listedWindows(Platform& platform);

} // namespace gridmere
