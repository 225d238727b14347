#include "accessibility/WindowAccessor.hpp"
#include "core/UnicodeText.hpp"
#include "platform/Hash.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

namespace gridmere {
namespace {

// One usable record of the system window list.
struct Entry {
    std::uint32_t id = 0;
    std::int32_t pid = 0;
    std::string owner;
    std::string name;
    Rect bounds;
};

// A window-list record and an accessibility window are taken to be the same window when
// their frames agree within this many points on every measure. The two views are read at
// different moments from different parts of the system, so a window that is still
// settling may differ by a point or two between them.
constexpr double matchTolerance = 3;

// The dictionary form of a rectangle, as CGRectMakeWithDictionaryRepresentation reads it:
// all four numbers must be there.
std::optional<Rect> rectFromDictionary(const PlistValue& value) {
    if (!value.isDictionary())
        return std::nullopt;
    const PlistValue* x = value.find(windowlist::keyX);
    const PlistValue* y = value.find(windowlist::keyY);
    const PlistValue* width = value.find(windowlist::keyWidth);
    const PlistValue* height = value.find(windowlist::keyHeight);
    if (!x || !y || !width || !height)
        return std::nullopt;
    auto vx = x->asNumber(), vy = y->asNumber(), vw = width->asNumber(), vh = height->asNumber();
    if (!vx || !vy || !vw || !vh)
        return std::nullopt;
    return Rect{*vx, *vy, *vw, *vh};
}

std::string stringOrEmpty(const PlistValue& record, const char* key) {
    const PlistValue* value = record.find(key);
    if (!value)
        return {};
    if (const std::string* s = value->asString())
        return *s;
    return {};
}

// Applies the checks a record must pass, in the order the fields are tested, and makes
// its entry.
std::optional<Entry> entryFrom(const PlistValue& record, std::int32_t ownPid) {
    // Layer 0 holds ordinary application windows; menus, the Dock and floating panels
    // live on other layers and cannot be arranged.
    const PlistValue* layer = record.find(windowlist::keyLayer);
    if (!layer || layer->asInteger() != 0)
        return std::nullopt;
    const PlistValue* pidValue = record.find(windowlist::keyOwnerPID);
    if (!pidValue)
        return std::nullopt;
    auto pid = pidValue->asInt32();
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
    return Entry{*number, *pid, stringOrEmpty(record, windowlist::keyOwnerName),
                 stringOrEmpty(record, windowlist::keyName), *bounds};
}

bool framesMatch(const Rect& bounds, const Rect& frame) {
    return std::abs(bounds.minX() - frame.minX()) <= matchTolerance &&
           std::abs(bounds.minY() - frame.minY()) <= matchTolerance &&
           std::abs(bounds.absWidth() - frame.absWidth()) <= matchTolerance &&
           std::abs(bounds.absHeight() - frame.absHeight()) <= matchTolerance;
}

// The remaining entry that stands for a window with frame `frame` and title `title`:
// among the entries whose bounds match, the first one with the same name (windows of one
// application often share a frame, e.g. tabs torn off in place), else the first one,
// which is the frontmost since entries keep the list's front-to-back order.
std::optional<std::size_t> pickEntry(const std::vector<Entry>& remaining, const Rect& frame,
                                     const std::string& title) {
    std::optional<std::size_t> first;
    for (std::size_t i = 0; i < remaining.size(); ++i) {
        if (!framesMatch(remaining[i].bounds, frame))
            continue;
        if (title.empty())
            return i;
        if (!first)
            first = i;
        if (canonicallyEqual(remaining[i].name, title))
            return i;
    }
    return first;
}

// The on-screen window list as an array of dictionaries, front to back; none when there is
// no list or it is not one.
std::optional<PlistValue> onScreenRecords(Platform& platform) {
    auto info = platform.windowList.copyWindowInfo(windowlist::optionOnScreenOnly |
                                                       windowlist::optionExcludeDesktopElements,
                                                   windowlist::nullWindowID);
    if (!info || !info->asArray())
        return std::nullopt;
    for (const PlistValue& record : *info->asArray())
        if (!record.isDictionary())
            return std::nullopt;
    return info;
}

// A sequence of values digested so that equal sequences, and only those in all likelihood,
// give equal digests. Lengths go in before text so that no two sequences of strings feed
// the same bytes.
class Digest {
public:
    void feed(std::uint64_t value) { state_ = mix64(state_ ^ value); }
    // Exact bits (adding 0 makes -0 and +0 alike), so that any change at all counts.
    void feed(double value) { feed(std::bit_cast<std::uint64_t>(value + 0.0)); }
    void feed(const std::string& text) {
        feed(static_cast<std::uint64_t>(text.size()));
        for (std::size_t i = 0; i < text.size(); i += sizeof(std::uint64_t)) {
            std::uint64_t chunk = 0;
            std::memcpy(&chunk, text.data() + i, std::min(sizeof chunk, text.size() - i));
            feed(chunk);
        }
    }
    // Whatever a record holds under the key: absent, a number, text, or something else.
    void feed(const PlistValue& record, const char* key) {
        const PlistValue* value = record.find(key);
        if (!value) {
            feed(std::uint64_t{1});
        } else if (auto n = value->asNumber()) {
            feed(std::uint64_t{2});
            feed(*n);
        } else if (const std::string* text = value->asString()) {
            feed(std::uint64_t{3});
            feed(*text);
        } else if (auto bounds = rectFromDictionary(*value)) {
            feed(std::uint64_t{4});
            for (const double v : {bounds->x, bounds->y, bounds->width, bounds->height})
                feed(v);
        } else {
            feed(std::uint64_t{5});
        }
    }
    std::uint64_t value() const { return state_; }

private:
    std::uint64_t state_ = 0;
};

} // namespace

std::vector<PlacedWindow> WindowAccessor::allWindows() {
    const auto records = onScreenRecords(platform_);
    if (!records)
        return {};
    // Gridmere's own panels are on screen too, but must never be arranged or offered.
    const std::int32_t ownPid = platform_.workspace.ownProcessId();
    std::unordered_map<std::int32_t, std::vector<Entry>> entriesByPid;
    for (const PlistValue& record : *records->asArray())
        if (auto entry = entryFrom(record, ownPid))
            entriesByPid[entry->pid].push_back(std::move(*entry));

    std::vector<PlacedWindow> result;
    for (auto& [pid, remaining] : entriesByPid) {
        auto windows = copy(appElement(pid), ax::windows);
        if (!windows)
            continue;
        const auto* elements = std::get_if<std::vector<AXElement>>(&*windows);
        if (!elements)
            continue;
        for (const AXElement& window : *elements) {
            if (!window)
                continue;
            // The list was read a moment ago; a window minimized since is still in it. A
            // failed read says nothing about the window and keeps it.
            if (boolean(window, ax::minimized) == true)
                continue;
            auto frame = this->frame(window);
            if (!frame)
                continue;
            const std::string title = string(window, ax::title).value_or(std::string());
            auto picked = pickEntry(remaining, *frame, title);
            if (!picked)
                continue;
            Entry entry = std::move(remaining[*picked]);
            remaining.erase(remaining.begin() + static_cast<std::ptrdiff_t>(*picked));
            // Names are cleaned here, where they enter: everything downstream (placement
            // keys, the profiles file, dumps) then holds one and the same text.
            result.push_back(
                PlacedWindow{ManagedWindow{entry.id, pid, validUTF8(entry.owner),
                                           validUTF8(title.empty() ? entry.name : title), *frame},
                             window});
        }
    }
    return result;
}

std::optional<std::uint64_t> WindowAccessor::listFingerprint() {
    Digest digest;
    const auto records = onScreenRecords(platform_);
    if (!records)
        return digest.value();
    // Every record of another process counts, not only the usable ones: an application's
    // accessibility windows include its floating panels and sheets, and one of those can
    // take the record of an ordinary window whose frame it shares. Each record counts with
    // everything enumeration reads from it, the names too, since they decide which of
    // several windows sharing a frame takes which record.
    const std::int32_t ownPid = platform_.workspace.ownProcessId();
    for (const PlistValue& record : *records->asArray()) {
        const PlistValue* pid = record.find(windowlist::keyOwnerPID);
        if (pid && pid->asInt32() == ownPid)
            continue;
        for (const char* key :
             {windowlist::keyLayer, windowlist::keyOwnerPID, windowlist::keyNumber,
              windowlist::keyBounds, windowlist::keyOwnerName, windowlist::keyName})
            digest.feed(record, key);
    }
    return digest.value();
}

} // namespace gridmere
