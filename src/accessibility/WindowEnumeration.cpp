#include "accessibility/WindowAccessor.hpp"
#include "accessibility/WindowListRecords.hpp"
#include "core/PacedWork.hpp"
#include "core/UnicodeText.hpp"
#include "platform/AccessibilityReads.hpp"
#include "platform/Digest.hpp"
#include "platform/Hash.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace gridmere {
namespace {

using Entry = ListedWindow;

// A window-list record and an accessibility window are taken to be the same window when
// their frames agree within this many points on every measure. The two views are read at
// different moments from different parts of the system, so a window that is still
// settling may differ by a point or two between them.
constexpr double matchTolerance = 3;

// The window-list entries of one application, in list order (front to back), indexed so
// that each accessibility window finds its entry without looking at the others: by frame,
// and by name and frame. Each entry is handed out once. The index is built when the first
// window is matched, so that a listing holds the indexes of one application at a time.
class AppEntries {
public:
    explicit AppEntries(std::int32_t pid) : pid_(pid) {}

    std::int32_t pid() const { return pid_; }
    std::size_t size() const { return entries_.size(); }

    void add(Entry entry) {
        entries_.push_back(std::move(entry));
        if (indexed_)
            indexEntry(entries_.size() - 1);
    }

    // The unused entry that stands for a window with frame `frame` and title `title`:
    // among the entries whose bounds match, the first one with the same name (windows of
    // one application often share a frame, e.g. tabs torn off in place), else the first
    // one, which is the frontmost since entries keep the list's order. Records without a
    // name (no Screen Recording permission) thus pair with same-frame windows one to one,
    // in list order.
    const Entry* take(const Rect& frame, const std::string& title) {
        if (!indexed_) {
            indexed_ = true;
            used_.reserve(entries_.size());
            for (std::size_t index = 0; index < entries_.size(); ++index)
                indexEntry(index);
        }
        std::optional<std::size_t> picked;
        if (!title.empty()) {
            const std::string name = canonicalForm(title);
            const std::size_t nameHash = std::hash<std::string>{}(name);
            picked = firstMatch(frame, [&](const FrameCell& cell) {
                auto it = byName_.find(NamedCellRef{name, nameHash, cell});
                return it == byName_.end() ? nullptr : &it->second;
            });
        }
        if (!picked)
            picked = firstMatch(frame, [&](const FrameCell& cell) {
                auto it = byFrame_.find(cell);
                return it == byFrame_.end() ? nullptr : &it->second;
            });
        if (!picked)
            return nullptr;
        used_[*picked] = true;
        return &entries_[*picked];
    }

    // The entries no window took, in list order.
    template <typename F> void forEachUnused(F f) const {
        for (std::size_t index = 0; index < entries_.size(); ++index)
            if (!indexed_ || !used_[index])
                f(entries_[index]);
    }

private:
    void indexEntry(std::size_t index) {
        used_.push_back(false);
        const Entry& entry = entries_[index];
        const auto cell = cellOf(entry.bounds);
        if (!cell)
            return;
        byFrame_[*cell].indices.push_back(index);
        if (!entry.name.empty()) {
            std::string name = canonicalForm(entry.name);
            const std::size_t nameHash = std::hash<std::string>{}(name);
            byName_[NamedCell{std::move(name), nameHash, *cell}].indices.push_back(index);
        }
    }

    // Frames are bucketed on a grid of cells wider than twice the tolerance, so every
    // frame within the tolerance of a given one lies in one of at most two cells per
    // measure. Cells several times wider than the tolerance mean a window's frame touches
    // one cell per measure most of the time (a lookup rarely probes more than two
    // buckets), while a bucket still holds only frames within a few dozen points.
    static constexpr double cellSize = 32;
    static_assert(cellSize > 2 * matchTolerance);
    // Far beyond any display; clamping keeps the cell number representable, and matching
    // still compares the exact frames.
    static constexpr double cellLimit = 1e12;
    using FrameCell = std::array<std::int64_t, 4>;

    // A name's hash is worked out once per entry and once per window, not once for each
    // cell a match could lie in; looking up by NamedCellRef copies no text.
    struct NamedCell {
        std::string name; // canonical form
        std::size_t nameHash;
        FrameCell cell;
    };
    struct NamedCellRef {
        std::string_view name;
        std::size_t nameHash;
        FrameCell cell;
    };
    struct CellHash {
        using is_transparent = void;
        std::size_t operator()(const FrameCell& c) const { return hashAll(c[0], c[1], c[2], c[3]); }
        std::size_t operator()(const NamedCell& k) const { return of(k.nameHash, k.cell); }
        std::size_t operator()(const NamedCellRef& k) const { return of(k.nameHash, k.cell); }

    private:
        std::size_t of(std::size_t nameHash, const FrameCell& cell) const {
            std::size_t seed = nameHash;
            hashCombine(seed, (*this)(cell));
            return seed;
        }
    };
    struct NamedCellEqual {
        using is_transparent = void;
        template <typename A, typename B> bool operator()(const A& a, const B& b) const {
            return a.nameHash == b.nameHash && a.cell == b.cell &&
                   std::string_view(a.name) == std::string_view(b.name);
        }
    };
    // Entry indices in list order; the ones before `next` are all used.
    struct Bucket {
        std::vector<std::size_t> indices;
        std::size_t next = 0;
    };

    static std::array<double, 4> measures(const Rect& r) {
        return {r.minX(), r.minY(), r.absWidth(), r.absHeight()};
    }
    static std::int64_t cellNumber(double v) {
        return static_cast<std::int64_t>(
            std::floor(std::clamp(v, -cellLimit, cellLimit) / cellSize));
    }
    // None for a frame that cannot match anything (a measure that is not a finite number).
    static std::optional<FrameCell> cellOf(const Rect& r) {
        FrameCell cell{};
        const auto m = measures(r);
        for (std::size_t i = 0; i < 4; ++i) {
            if (!std::isfinite(m[i]))
                return std::nullopt;
            cell[i] = cellNumber(m[i]);
        }
        return cell;
    }

    // The first unused entry, in list order, whose bounds match `frame`, looking only in
    // the buckets `bucketAt` gives for the cells a match can lie in.
    template <typename BucketAt>
    std::optional<std::size_t> firstMatch(const Rect& frame, BucketAt bucketAt) {
        const auto m = measures(frame);
        std::array<std::int64_t, 4> low{}, high{};
        for (std::size_t i = 0; i < 4; ++i) {
            if (!std::isfinite(m[i]))
                return std::nullopt;
            low[i] = cellNumber(m[i] - matchTolerance);
            high[i] = cellNumber(m[i] + matchTolerance);
        }
        std::optional<std::size_t> best;
        FrameCell cell{};
        for (cell[0] = low[0]; cell[0] <= high[0]; ++cell[0])
            for (cell[1] = low[1]; cell[1] <= high[1]; ++cell[1])
                for (cell[2] = low[2]; cell[2] <= high[2]; ++cell[2])
                    for (cell[3] = low[3]; cell[3] <= high[3]; ++cell[3])
                        if (Bucket* bucket = bucketAt(cell))
                            best = firstMatchIn(*bucket, frame, best);
        return best;
    }

    std::optional<std::size_t> firstMatchIn(Bucket& bucket, const Rect& frame,
                                            std::optional<std::size_t> best) {
        while (bucket.next < bucket.indices.size() && used_[bucket.indices[bucket.next]])
            ++bucket.next;
        for (std::size_t i = bucket.next; i < bucket.indices.size(); ++i) {
            const std::size_t index = bucket.indices[i];
            if (best && index >= *best)
                break;
            if (!used_[index] && entries_[index].bounds.equalWithin(frame, matchTolerance))
                return index;
        }
        return best;
    }

    std::int32_t pid_;
    std::vector<Entry> entries_;
    bool indexed_ = false;
    std::vector<bool> used_; // one flag per indexed entry
    std::unordered_map<FrameCell, Bucket, CellHash> byFrame_;
    std::unordered_map<NamedCell, Bucket, CellHash, NamedCellEqual> byName_;
};

// Whatever a record holds under the key: absent, a number, text, or something else.
void feedField(Digest& digest, const PlistValue& record, const char* key) {
    const PlistValue* value = record.find(key);
    if (!value) {
        digest.feed(std::uint64_t{1});
    } else if (auto n = value->asNumber()) {
        digest.feed(std::uint64_t{2});
        digest.feed(*n);
    } else if (const std::string* text = value->asString()) {
        digest.feed(std::uint64_t{3});
        digest.feed(std::string_view(*text));
    } else if (auto bounds = rectFromDictionary(*value)) {
        digest.feed(std::uint64_t{4});
        for (const double v : {bounds->x, bounds->y, bounds->width, bounds->height})
            digest.feed(v);
    } else {
        digest.feed(std::uint64_t{5});
    }
}

// The usable records of the on-screen window list, grouped by application in the order
// each one's first window appears; none when there is no list. The list is the largest
// thing a listing holds: each record is let go as soon as it is read, while it is still
// at hand, and all before a single window is asked anything.
std::optional<std::vector<AppEntries>> appEntries(Platform& platform) {
    auto records = onScreenRecords(platform);
    if (!records)
        return std::nullopt;
    // Gridmere's own panels are on screen too, but must never be arranged or offered.
    const std::int32_t ownPid = platform.workspace.ownProcessId();
    std::vector<AppEntries> apps;
    std::unordered_map<std::int32_t, std::size_t> appIndex;
    for (PlistValue& record : *records->asArray()) {
        auto entry = listedWindow(record, ownPid);
        record = PlistValue();
        if (!entry)
            continue;
        auto [it, added] = appIndex.try_emplace(entry->pid, apps.size());
        if (added)
            apps.emplace_back(entry->pid);
        apps[it->second].add(std::move(*entry));
    }
    return apps;
}

} // namespace

// The join of the list's records and the applications' windows, one accessibility call a
// step: each application's windows, then for each window whether it is minimized, its
// position, its size and its title.
class WindowAccessor::Listing {
public:
    Listing(WindowAccessor& accessor, std::vector<AppEntries> apps, ListedFrames frames)
        : accessor_(accessor), apps_(std::move(apps)), frames_(frames) {
        // At most one window per usable record: one block, never moved as it fills.
        std::size_t records = 0;
        for (const AppEntries& app : apps_)
            records += app.size();
        result_.windows.reserve(records);
    }

    // Makes the next call; false once the listing is over (nothing was asked then).
    bool step() {
        Accessibility& accessibility = accessor_.platform_.accessibility;
        for (;;) {
            if (!app_) {
                if (nextApp_ == apps_.size()) {
                    if (frames_ == ListedFrames::windowList && !finished_)
                        claimMoved();
                    finished_ = true;
                    return false;
                }
                // Freed at the end of this application's turn, its index with it.
                app_.emplace(std::move(apps_[nextApp_++]));
                ask_ = Ask::windows;
            }
            if (ask_ == Ask::windows) {
                auto windows =
                    axread::value(accessibility, accessor_.appElement(app_->pid()), ax::windows);
                auto* elements = windows ? std::get_if<std::vector<AXElement>>(&*windows) : nullptr;
                if (!elements) {
                    result_.complete = false;
                    endApp();
                } else {
                    elements_ = std::move(*elements);
                    window_ = 0;
                    ask_ = Ask::minimized;
                }
                return true;
            }
            while (window_ < elements_.size() && !elements_[window_])
                ++window_;
            if (window_ == elements_.size()) {
                endApp();
                continue;
            }
            const AXElement& window = elements_[window_];
            switch (ask_) {
            case Ask::windows:
                break;
            case Ask::minimized:
                // Every read of the window waits as long as a healthy application may take.
                accessor_.allowHealthyLatency(window);
                // The list was read a moment ago; a window minimized since is still in it. A
                // failed read says nothing about the window and keeps it.
                if (axread::boolean(accessibility, window, ax::minimized) == true)
                    ++window_;
                else
                    ask_ = Ask::position;
                return true;
            case Ask::position:
                position_ = axread::value(accessibility, window, ax::position);
                if (position_) {
                    ask_ = Ask::size;
                } else {
                    result_.complete = false;
                    nextWindow();
                }
                return true;
            case Ask::size:
                frame_ =
                    axread::frameFrom(*position_, axread::value(accessibility, window, ax::size));
                if (frame_) {
                    ask_ = Ask::title;
                } else {
                    result_.complete = false;
                    nextWindow();
                }
                return true;
            case Ask::title:
                claim(window,
                      axread::string(accessibility, window, ax::title).value_or(std::string()));
                nextWindow();
                return true;
            }
        }
    }

    WindowListing take() { return std::move(result_); }

private:
    enum class Ask { windows, minimized, position, size, title };

    void claim(const AXElement& window, const std::string& title) {
        const Entry* entry = app_->take(*frame_, title);
        if (!entry) {
            // Held in its place in the listing's order until the list is read again.
            if (frames_ == ListedFrames::windowList) {
                unmatched_.push_back({app_->pid(), window, *frame_, title, result_.windows.size()});
                result_.windows.push_back(PlacedWindow{ManagedWindow{}, window});
            }
            return;
        }
        // Names are cleaned here, where they enter: everything downstream (placement keys,
        // the profiles file, dumps) then holds one and the same text.
        result_.windows.push_back(PlacedWindow{
            ManagedWindow{entry->id, app_->pid(), validUTF8(entry->owner),
                          validUTF8(title.empty() ? entry->name : title),
                          frames_ == ListedFrames::windowList ? entry->bounds : *frame_},
            window});
    }
    void nextWindow() {
        ++window_;
        ask_ = Ask::minimized;
    }
    void endApp() {
        if (frames_ == ListedFrames::windowList)
            app_->forEachUnused([&](const Entry& e) { unclaimed_.push_back(e); });
        app_.reset();
        elements_.clear();
    }
    // A window the system moved after the list was read has a frame no record of that
    // list matches. The list read again shows it where it is now, under the same number:
    // joined by that, the window keeps the place the first list showed. The records left
    // unclaimed after that are handed on as the first list showed them.
    void claimMoved() {
        std::unordered_map<std::uint32_t, std::size_t> unclaimedById;
        for (std::size_t i = 0; i < unclaimed_.size(); ++i)
            unclaimedById.emplace(unclaimed_[i].id, i);
        std::vector<bool> claimed(unclaimed_.size(), false);
        std::vector<bool> held(result_.windows.size(), false);
        for (const Unmatched& window : unmatched_)
            held[window.index] = true;
        if (!unmatched_.empty()) {
            if (auto now = appEntries(accessor_.platform_)) {
                std::unordered_map<std::int32_t, AppEntries*> byPid;
                for (AppEntries& app : *now)
                    byPid.emplace(app.pid(), &app);
                for (const Unmatched& window : unmatched_) {
                    const auto app = byPid.find(window.pid);
                    const Entry* entry = app == byPid.end()
                                             ? nullptr
                                             : app->second->take(window.frame, window.title);
                    const auto it = entry ? unclaimedById.find(entry->id) : unclaimedById.end();
                    if (it == unclaimedById.end() || claimed[it->second])
                        continue;
                    claimed[it->second] = true;
                    held[window.index] = false;
                    const Entry& then = unclaimed_[it->second];
                    result_.windows[window.index].window = ManagedWindow{
                        then.id, then.pid, validUTF8(then.owner),
                        validUTF8(window.title.empty() ? then.name : window.title), then.bounds};
                }
            }
        }
        // The places of the windows still not joined to a record go.
        std::size_t kept = 0;
        for (std::size_t i = 0; i < result_.windows.size(); ++i) {
            if (held[i])
                continue;
            if (kept != i)
                result_.windows[kept] = std::move(result_.windows[i]);
            ++kept;
        }
        result_.windows.resize(kept);
        for (std::size_t i = 0; i < unclaimed_.size(); ++i)
            if (!claimed[i])
                result_.unclaimed.push_back(ManagedWindow{
                    unclaimed_[i].id, unclaimed_[i].pid, validUTF8(unclaimed_[i].owner),
                    validUTF8(unclaimed_[i].name), unclaimed_[i].bounds});
        unclaimed_.clear();
        unmatched_.clear();
    }

    // An accessibility window no record took, as it was asked, and its place in the
    // listing.
    struct Unmatched {
        std::int32_t pid;
        AXElement element;
        Rect frame;
        std::string title;
        std::size_t index;
    };

    WindowAccessor& accessor_;
    std::vector<AppEntries> apps_;
    ListedFrames frames_;
    std::size_t nextApp_ = 0;
    std::optional<AppEntries> app_; // the application being asked
    std::vector<AXElement> elements_;
    std::size_t window_ = 0;
    Ask ask_ = Ask::windows;
    std::optional<AXAttributeValue> position_;
    std::optional<Rect> frame_;
    // With ListedFrames::windowList: the records no window took and the windows that took
    // no record, until the list is read again at the end.
    std::vector<Entry> unclaimed_;
    std::vector<Unmatched> unmatched_;
    bool finished_ = false;
    WindowListing result_;
};

std::vector<PlacedWindow> WindowAccessor::allWindows() {
    auto listed = appEntries(platform_);
    if (!listed) {
        lastListingComplete_ = false;
        return {};
    }
    Listing listing(*this, std::move(*listed), ListedFrames::accessibility);
    while (listing.step()) {
    }
    auto result = listing.take();
    lastListingComplete_ = result.complete;
    return std::move(result.windows);
}

Registration WindowAccessor::listWindows(ListedFrames frames,
                                         std::function<void(WindowListing)> done) {
    // Read now: the listing stands for the desktop at this moment.
    auto listed = appEntries(platform_);
    if (!listed) {
        lastListingComplete_ = false;
        done(WindowListing{{}, false, {}});
        return {};
    }
    auto listing = std::make_shared<Listing>(*this, std::move(*listed), frames);
    return pace([this, listing, done = std::move(done)] {
        if (listing->step())
            return true;
        auto result = listing->take();
        lastListingComplete_ = result.complete;
        done(std::move(result));
        return false;
    });
}

// windowElement's search, one call a step: the application's windows, then each window's
// position, size and, where frames tie and the list gave a name, title.
class WindowAccessor::ElementSearch {
public:
    ElementSearch(WindowAccessor& accessor, ManagedWindow listed)
        : accessor_(accessor), listed_(std::move(listed)) {}

    // Makes the next call; false once the search is over (found() then holds the answer).
    bool step() {
        Accessibility& accessibility = accessor_.platform_.accessibility;
        if (!elements_) {
            auto windows =
                axread::value(accessibility, accessor_.appElement(listed_.pid), ax::windows);
            auto* elements = windows ? std::get_if<std::vector<AXElement>>(&*windows) : nullptr;
            if (!elements)
                return false;
            elements_ = std::move(*elements);
            return true;
        }
        while (window_ < elements_->size() && !(*elements_)[window_])
            ++window_;
        if (window_ == elements_->size()) {
            found_ = first_;
            return false;
        }
        const AXElement& window = (*elements_)[window_];
        switch (ask_) {
        case Ask::position:
            accessor_.allowHealthyLatency(window);
            position_ = axread::value(accessibility, window, ax::position);
            if (position_)
                ask_ = Ask::size;
            else
                ++window_;
            return true;
        case Ask::size: {
            const auto frame =
                axread::frameFrom(*position_, axread::value(accessibility, window, ax::size));
            ask_ = Ask::position;
            if (!frame || !frame->equalWithin(listed_.frame, matchTolerance)) {
                ++window_;
                return true;
            }
            // Windows of one application often share a frame (tabs torn off in place); the
            // title tells them apart where the list gave one.
            if (listed_.title.empty()) {
                found_ = window;
                return false;
            }
            ask_ = Ask::title;
            return true;
        }
        case Ask::title: {
            const auto title = axread::string(accessibility, window, ax::title);
            if (title && canonicalForm(*title) == canonicalForm(listed_.title)) {
                found_ = window;
                return false;
            }
            if (!first_)
                first_ = window;
            ++window_;
            ask_ = Ask::position;
            return true;
        }
        }
        return false;
    }

    const AXElement& found() const { return found_; }

private:
    enum class Ask { position, size, title };
    WindowAccessor& accessor_;
    ManagedWindow listed_;
    std::optional<std::vector<AXElement>> elements_;
    std::size_t window_ = 0;
    Ask ask_ = Ask::position;
    std::optional<AXAttributeValue> position_;
    AXElement first_;
    AXElement found_;
};

AXElement WindowAccessor::windowElement(const ManagedWindow& listed) {
    ElementSearch search(*this, listed);
    while (search.step()) {
    }
    return search.found();
}

Registration WindowAccessor::findWindowElement(const ManagedWindow& listed,
                                               std::function<void(AXElement)> done) {
    auto search = std::make_shared<ElementSearch>(*this, listed);
    return pace([search, done = std::move(done)] {
        if (search->step())
            return true;
        done(search->found());
        return false;
    });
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
            feedField(digest, record, key);
    }
    return digest.value();
}

} // namespace gridmere
