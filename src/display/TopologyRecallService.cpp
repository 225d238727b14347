#include "display/TopologyRecallService.hpp"

#include "core/PacedWork.hpp"
#include "core/UnicodeText.hpp"
#include "display/Placements.hpp"
#include "display/ScreenSnapshot.hpp"
#include "platform/AccessibilityReads.hpp"
#include "platform/Weakly.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace gridmere {
namespace {

// Bundle identifiers by process id, asked of the workspace once per process within one
// capture or restore: a busy desktop has many windows per application.
class BundleLookup {
public:
    explicit BundleLookup(Workspace& workspace) : workspace_(workspace) {}

    const std::optional<std::string>& of(std::int32_t pid) {
        auto it = known_.find(pid);
        if (it == known_.end()) {
            std::optional<std::string> bundle;
            // Cleaned as window titles are, for the same reason: it is part of the key.
            if (auto app = workspace_.runningApplication(pid))
                if (app->bundleIdentifier)
                    bundle = validUTF8(*app->bundleIdentifier);
            it = known_.emplace(pid, std::move(bundle)).first;
        }
        return it->second;
    }

private:
    Workspace& workspace_;
    std::unordered_map<std::int32_t, std::optional<std::string>> known_;
};

bool isFinite(const NormalizedRect& n) {
    return std::isfinite(n.x) && std::isfinite(n.y) && std::isfinite(n.w) && std::isfinite(n.h);
}

// No arrangement of real displays reaches this far from the origin (a few tens of
// thousands of points at most); a frame beyond it comes from a damaged or hand-edited file.
constexpr double coordinateLimit = 1e6;

bool isRestorableFrame(const Rect& r) {
    for (const double v : {r.x, r.y, r.width, r.height})
        if (!std::isfinite(v) || std::abs(v) > coordinateLimit)
            return false;
    return r.width > 0 && r.height > 0;
}

} // namespace

TopologyRecallService::TopologyRecallService(Platform& platform,
                                             std::shared_ptr<WindowPlacing> placer,
                                             std::shared_ptr<ProfileStore> store,
                                             std::shared_ptr<DisplayTopologyMonitor> monitor)
    : platform_(platform), placer_(std::move(placer)), store_(std::move(store)),
      monitor_(std::move(monitor)), currentSignature_(TopologySignature::current(platform)),
      captureSuspendedUntil_(-std::numeric_limits<double>::infinity()) {}

void TopologyRecallService::start() {
    // The service may be created long before it starts (the menu reads autoRestore, a
    // save is asked for before Accessibility is granted), and until the monitor runs
    // nothing follows the displays: take the setup as it is now, or a setup left in the
    // meantime would get the windows of the new one and its return would restore nothing.
    // Once the monitor runs, its settles keep the setup current.
    if (!monitor_->isStarted())
        currentSignature_ = TopologySignature::current(platform_);
    store_->ensureProfile(currentSignature_);
    monitor_->onTopologyWillChange =
        weakly(weak_from_this(), &TopologyRecallService::topologyWillChange);
    monitor_->onTopologyChanged =
        weakly(weak_from_this(), &TopologyRecallService::topologyDidChange);
    monitor_->start();
    if (!monitoring_)
        monitoring_ = Registration([monitor = std::weak_ptr(monitor_)] {
            if (auto m = monitor.lock()) {
                m->stop();
                m->onTopologyWillChange = nullptr;
                m->onTopologyChanged = nullptr;
            }
        });
    scheduleTimer();
}

bool TopologyRecallService::autoRestore() const {
    return autoRestoreFrom(platform_.preferences.object(autoRestoreKey));
}

bool TopologyRecallService::autoRestoreFrom(const std::optional<PlistValue>& stored) {
    if (stored)
        if (auto enabled = stored->asBool())
            return *enabled;
    return true;
}

void TopologyRecallService::setAutoRestore(bool enabled) {
    platform_.preferences.setBool(autoRestoreKey, enabled);
}

double TopologyRecallService::autoCaptureInterval() const {
    if (auto value = platform_.preferences.object(autoCaptureIntervalKey))
        if (auto seconds = value->asNumber())
            return *seconds;
    return defaultAutoCaptureInterval;
}

void TopologyRecallService::topologyWillChange() {
    // Only the first announcement before a settle captures: by the next one the windows
    // may already have been moved by the system.
    if (inFlux_)
        return;
    inFlux_ = true;
    // A setup entered moments ago, whose windows are still where a restore or the system
    // put them (a display coming back in stages), holds no layout of the user's: captured
    // now, it would replace the saved one with the half-way state.
    if (platform_.runLoop.uptime() < suspendedUntil()) {
        platform_.log.nslog("Gridmere: no capture as the displays change: the windows were "
                            "still settling after the last change");
        return;
    }
    // Still the setup being left: its profile gets the layout the user is leaving. A
    // capture begun before lists windows the system may be moving by now; this one takes
    // their places from the list as it is at this moment.
    drop({Work::Kind::periodic, Work::Kind::onDemand});
    startCapture(Work::Kind::announcing);
}

bool TopologyRecallService::adoptSetupChangedUnannounced() {
    const auto now = TopologySignature::current(platform_);
    if (now.id == currentSignature_.id)
        return false;
    platform_.log.nslog("Gridmere: the display setup changed without a notice");
    topologyDidChange(now);
    return true;
}

void TopologyRecallService::topologyDidChange(const TopologySignature& signature) {
    const bool setupChanged = signature.id != currentSignature_.id;
    // A display coming back in stages (mirrored, then at a lower mode or another place,
    // then as the user set it) settles more than once. A settle on the same setup whose
    // change began while the windows were still settling from a restore (or while it was
    // still moving them) finishes that restore: the windows were put back on the display
    // as it was half-way.
    const auto began = monitor_->fluxBeganAt();
    const bool finishesRestore =
        !setupChanged && restoredAtLastSettle_ && began && *began < suspendedUntil();
    currentSignature_ = signature;
    ++setupsEntered_;
    store_->ensureProfile(signature);
    // Captures begun during the change list windows the system was moving, and a restore
    // to the setup left would put them where that setup had them.
    drop({Work::Kind::periodic, Work::Kind::onDemand});
    if (setupChanged)
        drop({Work::Kind::restoring});
    inFlux_ = false;
    // The first tick after the rest captures whatever the new setup looks like by then.
    stateWatch_.forget();
    // Where the windows were on the setup left says nothing about the new one.
    lastCapturedDisplay_.clear();
    captureSuspendedUntil_ = platform_.runLoop.uptime() + settleRest;
    // A settle on the same setup (a resolution or Dock change) leaves the windows alone.
    if ((setupChanged || finishesRestore) && autoRestore()) {
        if (finishesRestore)
            platform_.log.nslog("Gridmere: the displays were still settling; restoring the "
                                "layout again");
        // The rest begins again once the windows are placed.
        restoredAtLastSettle_ = true;
        restore(weakly(weak_from_this(), [signature](TopologyRecallService& self, int restored) {
            self.settled(signature, restored);
        }));
        return;
    }
    settled(signature, 0);
}

double TopologyRecallService::suspendedUntil() const {
    // No capture while a restore is moving the windows: where they are is no layout of the
    // user's yet.
    return anyUnderWay({Work::Kind::restoring}) ? std::numeric_limits<double>::infinity()
                                                : captureSuspendedUntil_;
}

void TopologyRecallService::settled(const TopologySignature& signature, int restored) {
    restoredAtLastSettle_ = restored > 0;
    captureSuspendedUntil_ = platform_.runLoop.uptime() + settleRest;
    if (auto callback = onTopologyHandled)
        callback(signature, restored);
}

void TopologyRecallService::scheduleTimer() {
    idleTimer_.reset();
    const double interval = autoCaptureInterval();
    if (!(interval > 0))
        return;
    idleTimer_ =
        platform_.runLoop.scheduleTimer(interval, true, RunLoopMode::defaultMode,
                                        weakly(weak_from_this(), &TopologyRecallService::idleTick));
}

void TopologyRecallService::idleTick() {
    if (inFlux_ || monitor_->isInFlux() || platform_.runLoop.uptime() < suspendedUntil())
        return;
    // A display change the system did not announce at all is found here, before the
    // windows it moved are captured into the profile of a setup that is gone.
    if (adoptSetupChangedUnannounced())
        return;
    // A listing still under way tells soon enough.
    if (anyUnderWay({Work::Kind::periodic, Work::Kind::onDemand}))
        return;
    // The common case is an unchanged desktop: one window-list read, no application asked
    // anything and no file written. A change is captured from the windows listed to see it.
    if (stateWatch_.mustList(*placer_))
        startCapture(Work::Kind::periodic);
}

void TopologyRecallService::captureCurrent() {
    // The listing begins now, so it sees everything a capture under way would.
    drop({Work::Kind::periodic, Work::Kind::onDemand});
    if (anyUnderWay({Work::Kind::restoring})) {
        captureAfterRestore_ = true;
        return;
    }
    startCapture(Work::Kind::onDemand);
}

TopologyRecallService::WorkPtr TopologyRecallService::beginWork(Work::Kind kind) {
    auto work = std::make_shared<Work>(
        Work{kind, currentSignature_, setupsEntered_, std::nullopt, {}, {}, {}});
    if (kind == Work::Kind::announcing)
        work->screens.emplace(platform_.screens, platform_.displays);
    works_.push_back(work);
    return work;
}

bool TopologyRecallService::underWay(const WorkPtr& work) const {
    return std::find(works_.begin(), works_.end(), work) != works_.end();
}

bool TopologyRecallService::anyUnderWay(std::initializer_list<Work::Kind> kinds) const {
    return std::any_of(works_.begin(), works_.end(), [&](const WorkPtr& work) {
        return std::find(kinds.begin(), kinds.end(), work->kind) != kinds.end();
    });
}

void TopologyRecallService::drop(std::initializer_list<Work::Kind> kinds) {
    // Let go outside the list: a handle's undo must not find it half-changed.
    std::vector<WorkPtr> dropped;
    std::erase_if(works_, [&](const WorkPtr& work) {
        const bool match = std::find(kinds.begin(), kinds.end(), work->kind) != kinds.end();
        if (match)
            dropped.push_back(work);
        return match;
    });
}

void TopologyRecallService::finish(const WorkPtr& work) {
    std::erase(works_, work);
    if (work->kind == Work::Kind::restoring && captureAfterRestore_ &&
        !anyUnderWay({Work::Kind::restoring})) {
        captureAfterRestore_ = false;
        startCapture(Work::Kind::onDemand);
    }
}

void TopologyRecallService::startCapture(Work::Kind kind) {
    const WorkPtr work = beginWork(kind);
    const bool announcing = kind == Work::Kind::announcing;
    // Each phase's handle has a slot of its own: a phase that ends at once starts the next
    // one before its own handle is stored.
    work->listing = placer_->listWindows(
        announcing ? ListedFrames::windowList : ListedFrames::accessibility,
        [this, weak = std::weak_ptr(work)](WindowListing listing) {
            const WorkPtr work = weak.lock();
            if (!work || !underWay(work))
                return;
            std::vector<PlacedWindow> windows = std::move(listing.windows);
            if (work->kind == Work::Kind::periodic) {
                auto changed = stateWatch_.seen(std::move(windows), listing.complete);
                if (!changed) {
                    finish(work);
                    return;
                }
                windows = std::move(*changed);
            }
            // Only a listing that heard from everyone shows which windows are gone.
            const bool prune = listing.complete && work->kind != Work::Kind::announcing;
            readFullScreen(work, std::move(windows), prune,
                           [this, weak, unclaimed = std::move(listing.unclaimed)](
                               std::vector<PlacedWindow> kept) {
                               const WorkPtr work = weak.lock();
                               if (!work || !underWay(work))
                                   return;
                               // Windows the system moved before they were asked: what the
                               // last listings knew of them, where the list showed them.
                               for (const ManagedWindow& record : unclaimed) {
                                   const auto it = known_.find(record.id);
                                   if (it == known_.end() || it->second.fullscreen)
                                       continue;
                                   ManagedWindow window = record;
                                   window.title = it->second.title;
                                   kept.push_back({std::move(window), nullptr});
                               }
                               capture(*work, kept);
                               finish(work);
                           });
        });
}

void TopologyRecallService::readFullScreen(const WorkPtr& work, std::vector<PlacedWindow> windows,
                                           bool prune,
                                           std::function<void(std::vector<PlacedWindow>)> then) {
    struct Reading {
        std::vector<PlacedWindow> windows;
        std::vector<PlacedWindow> kept;
        std::unordered_set<std::uint32_t> listed;
        std::size_t next = 0;
    };
    auto reading = std::make_shared<Reading>();
    reading->windows = std::move(windows);
    reading->kept.reserve(reading->windows.size());
    // The steps run only while the work holds their handle, and the service holds the work.
    work->reading =
        PacedWork::run(platform_.runLoop, [this, reading, prune, then = std::move(then)] {
            if (reading->next == reading->windows.size()) {
                if (prune)
                    std::erase_if(known_, [&](const auto& entry) {
                        return !reading->listed.contains(entry.first);
                    });
                then(std::move(reading->kept));
                return false;
            }
            PlacedWindow& placed = reading->windows[reading->next++];
            const bool fullscreen =
                isFullscreen(platform_.accessibility, placed.element, placed.window.frame);
            known_.insert_or_assign(placed.window.id, Known{placed.window.title, fullscreen});
            reading->listed.insert(placed.window.id);
            // A full-screen window is never captured nor moved; its placement stays free for
            // another window of its application.
            if (!fullscreen)
                reading->kept.push_back(std::move(placed));
            return true;
        });
}

void TopologyRecallService::capture(const Work& work, const std::vector<PlacedWindow>& windows) {
    if (windows.empty())
        return;
    const bool announcing = work.kind == Work::Kind::announcing;
    // Where each window was captured last counts within one setup; a capture that ends
    // after the next setup was entered still fills the profile of its own.
    const bool setupCurrent = work.setupEntered == setupsEntered_;

    const ScreenSnapshot screens =
        work.screens ? *work.screens : ScreenSnapshot(platform_.screens, platform_.displays);
    BundleLookup bundles(platform_.workspace);
    std::vector<SavedPlacement> fresh;
    fresh.reserve(windows.size());
    for (const auto& [window, element] : windows) {
        const auto* screen = screens.screenForAX(window.frame);
        if (!screen || !screen->displayUUID)
            continue;
        const auto& bundle = bundles.of(window.pid);
        if (!bundle)
            continue;
        // A window whose title bar is out of reach could never be dragged back from where
        // a restore would put it: its saved place stays the last one that was reachable.
        if (!screens.titleBarReachable(window.frame)) {
            platform_.log.nslog("Gridmere: kept the saved place of \"" + window.title +
                                "\": its title bar is out of reach");
            continue;
        }
        // Some systems pile the windows of a display that is going onto the remaining ones
        // before they announce the change. A window found on another display than at the
        // last capture when a change is announced was most likely moved by the system: its
        // place on the setup being left is the one captured before, which must not be
        // replaced by the pile (a user's own move to another display in those last
        // seconds is the smaller loss).
        if (announcing && setupCurrent) {
            auto last = lastCapturedDisplay_.find(window.id);
            if (last != lastCapturedDisplay_.end() && last->second != *screen->displayUUID) {
                platform_.log.nslog("Gridmere: kept the saved place of \"" + window.title +
                                    "\": it moved to another display as the change began");
                continue;
            }
        }
        if (setupCurrent)
            lastCapturedDisplay_[window.id] = *screen->displayUUID;
        const auto normalized = ScreenGeometry::normalize(window.frame, screen->visibleFrameAX);
        // A huge window on a tiny display overflows; JSON has no form for the result, and
        // one such placement would keep every later profile from being written.
        if (!isFinite(normalized))
            continue;
        fresh.push_back({*bundle, window.title, *screen->displayUUID, normalized});
    }
    if (fresh.empty())
        return;

    auto profile = store_->ensureProfile(work.setup);
    profile.placements =
        mergePlacements(std::move(profile.placements), std::move(fresh), placementLimit);
    store_->save(profile);
}

void TopologyRecallService::restore(std::function<void(int)> done) {
    const auto profile = store_->profile(currentSignature_.id);
    if (!profile || profile->placements.empty()) {
        if (done)
            done(0);
        return;
    }
    // Its windows are listed anew: whatever the one under way was still to do is done
    // again, to the placements as they are now.
    drop({Work::Kind::restoring});
    const WorkPtr work = beginWork(Work::Kind::restoring);
    work->listing =
        placer_->listWindows(ListedFrames::accessibility, [this, weak = std::weak_ptr(work),
                                                           done](WindowListing listing) {
            const WorkPtr work = weak.lock();
            if (!work || !underWay(work))
                return;
            readFullScreen(work, std::move(listing.windows), listing.complete,
                           [this, weak, done](std::vector<PlacedWindow> windows) {
                               const WorkPtr work = weak.lock();
                               if (!work || !underWay(work))
                                   return;
                               // The profile as it is now: a capture may have ended meanwhile.
                               const auto profile = store_->profile(work->setup.id);
                               auto moves = profile ? restoreMoves(windows, work->setup, *profile)
                                                    : std::vector<FrameMove>();
                               const int count = static_cast<int>(moves.size());
                               work->moving =
                                   placer_->setFrames(std::move(moves), [this, weak, done, count] {
                                       const WorkPtr work = weak.lock();
                                       if (!work || !underWay(work))
                                           return;
                                       finish(work);
                                       if (done)
                                           done(count);
                                   });
                           });
        });
}

std::vector<FrameMove> TopologyRecallService::restoreMoves(const std::vector<PlacedWindow>& windows,
                                                           const TopologySignature& setup,
                                                           const DisplayProfile& profile) {
    const auto& placements = profile.placements;
    BundleLookup bundles(platform_.workspace);
    std::vector<const PlacedWindow*> candidates;
    std::vector<PlacementSeeker> seekers;
    for (const auto& placed : windows) {
        const auto& bundle = bundles.of(placed.window.pid);
        if (!bundle)
            continue;
        candidates.push_back(&placed);
        seekers.push_back({*bundle, placed.window.title});
    }
    const auto assignment = assignPlacements(seekers, placements);
    const ScreenSnapshot screens(platform_.screens, platform_.displays);
    std::unordered_map<std::string, const ScreenSnapshot::Entry*> screenByUUID;
    for (const auto& entry : screens.entries())
        if (entry.displayUUID)
            screenByUUID.try_emplace(canonicalForm(*entry.displayUUID), &entry);
    // The primary screen is the one at the Cocoa origin, else the main screen.
    std::optional<Rect> primaryVisibleFrameAX;
    for (const auto& entry : screens.entries())
        if (entry.screen.frame.x == 0 && entry.screen.frame.y == 0) {
            primaryVisibleFrameAX = entry.visibleFrameAX;
            break;
        }
    if (!primaryVisibleFrameAX)
        if (auto main = platform_.screens.mainScreen())
            primaryVisibleFrameAX =
                ScreenGeometry(platform_.screens, platform_.displays).visibleFrameAX(*main);
    // A window saved on a display that is gone goes to the same relative place on the
    // primary screen, but only when there is a single display: with several there is no
    // telling which one would stand in for the missing one.
    const bool singleDisplay = setup.displays.size() == 1;

    std::vector<FrameMove> moves;
    for (std::size_t c = 0; c < candidates.size(); ++c) {
        if (!assignment[c])
            continue;
        const SavedPlacement& placement = placements[*assignment[c]];
        std::optional<Rect> visibleFrameAX;
        if (auto it = screenByUUID.find(canonicalForm(placement.displayUUID));
            it != screenByUUID.end())
            visibleFrameAX = it->second->visibleFrameAX;
        else if (singleDisplay)
            visibleFrameAX = primaryVisibleFrameAX;
        if (!visibleFrameAX)
            continue;
        const Rect frame = ScreenGeometry::denormalize(placement.normalized, *visibleFrameAX);
        // The file may say anything: a window sent to an infinite or absurd origin no longer
        // matches its window-list record, and could never be listed or moved again.
        if (!isRestorableFrame(frame)) {
            platform_.log.nslog("Gridmere: skipped restoring \"" + placement.windowTitle +
                                "\" of " + placement.bundleID +
                                ": its saved frame is out of range");
            continue;
        }
        moves.push_back({candidates[c]->element, frame});
    }
    return moves;
}

std::optional<Screen> TopologyRecallService::screenForAX(Screens& screens, Displays& displays,
                                                         const Rect& rect) {
    const ScreenSnapshot snapshot(screens, displays);
    const auto* entry = snapshot.screenForAX(rect);
    return entry ? std::optional<Screen>(entry->screen) : std::nullopt;
}

bool TopologyRecallService::isFullscreen(Accessibility& accessibility, const AXElement& element,
                                         const Rect& /*frame*/) {
    return axread::boolean(accessibility, element, ax::fullScreen,
                           axread::BooleanForm::booleanOnly) == true;
}

} // namespace gridmere
