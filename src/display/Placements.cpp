#include "display/Placements.hpp"

#include "core/UnicodeText.hpp"
#include "platform/Hash.hpp"

#include <unordered_map>
#include <utility>

namespace gridmere {
namespace {

// Placement indices in stored order, handed out front first; `next` skips the ones
// already taken through another queue.
struct Queue {
    std::vector<std::size_t> indices;
    std::size_t next = 0;

    std::optional<std::size_t> take(std::vector<bool>& used) {
        while (next < indices.size() && used[indices[next]])
            ++next;
        if (next == indices.size())
            return std::nullopt;
        const std::size_t index = indices[next++];
        used[index] = true;
        return index;
    }
};

struct TitleKey {
    std::string bundle; // canonical forms
    std::string title;
    friend bool operator==(const TitleKey&, const TitleKey&) = default;
};
struct TitleKeyHash {
    std::size_t operator()(const TitleKey& k) const { return hashAll(k.bundle, k.title); }
};

} // namespace

std::string placementKey(const SavedPlacement& p) {
    // The "|" between the parts is a starter character, so the canonical form of the
    // joined text is the joined canonical forms.
    std::string key;
    key.reserve(p.bundleID.size() + p.windowTitle.size() + p.displayUUID.size() + 2);
    key.append(p.bundleID).append("|").append(p.windowTitle).append("|").append(p.displayUUID);
    return canonicalForm(key);
}

std::vector<SavedPlacement> mergePlacements(std::vector<SavedPlacement> stored,
                                            std::vector<SavedPlacement> fresh, std::size_t limit) {
    // Replaced entries become holes instead of being erased, so positions never shift and
    // the index needs no rebuilding; the holes go when the list is compacted at the end.
    std::vector<std::optional<SavedPlacement>> merged;
    merged.reserve(stored.size() + fresh.size());
    std::unordered_map<std::string, std::size_t> index; // key -> position, the later wins
    for (auto& p : stored) {
        index[placementKey(p)] = merged.size();
        merged.emplace_back(std::move(p));
    }
    for (auto& p : fresh) {
        auto key = placementKey(p);
        auto found = index.find(key);
        if (found != index.end())
            merged[found->second].reset();
        index[std::move(key)] = merged.size();
        merged.emplace_back(std::move(p));
    }

    std::vector<SavedPlacement> result;
    result.reserve(merged.size());
    for (auto& p : merged)
        if (p)
            result.push_back(std::move(*p));
    if (result.size() > limit)
        result.erase(result.begin(),
                     result.begin() + static_cast<std::ptrdiff_t>(result.size() - limit));
    return result;
}

std::vector<std::optional<std::size_t>>
assignPlacements(const std::vector<PlacementSeeker>& windows,
                 const std::vector<SavedPlacement>& placements) {
    // Placements keyed the way windows ask for them: by application and title, and by
    // application alone.
    std::unordered_map<TitleKey, Queue, TitleKeyHash> byTitle;
    std::unordered_map<std::string, Queue> byBundle;
    for (std::size_t p = 0; p < placements.size(); ++p) {
        std::string bundle = canonicalForm(placements[p].bundleID);
        byTitle[TitleKey{bundle, canonicalForm(placements[p].windowTitle)}].indices.push_back(p);
        byBundle[std::move(bundle)].indices.push_back(p);
    }

    std::vector<bool> used(placements.size(), false);
    std::vector<std::optional<std::size_t>> assignment(windows.size());
    std::vector<std::string> bundles(windows.size());
    for (std::size_t w = 0; w < windows.size(); ++w) {
        bundles[w] = canonicalForm(windows[w].bundleID);
        auto it = byTitle.find(TitleKey{bundles[w], canonicalForm(windows[w].title)});
        if (it != byTitle.end())
            assignment[w] = it->second.take(used);
    }
    for (std::size_t w = 0; w < windows.size(); ++w) {
        if (assignment[w])
            continue;
        auto it = byBundle.find(bundles[w]);
        if (it != byBundle.end())
            assignment[w] = it->second.take(used);
    }
    return assignment;
}

} // namespace gridmere
