#include "display/TopologyRecallService.hpp"

#include "core/UnicodeText.hpp"
#include "display/Placements.hpp"
#include "display/ScreenSnapshot.hpp"
#include "platform/AccessibilityReads.hpp"
#include "platform/Weakly.hpp"

#include <cmath>
#include <limits>
#include <string>
#include <unordered_map>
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
    if (platform_.runLoop.uptime() < captureSuspendedUntil_) {
        platform_.log.nslog("Gridmere: no capture as the displays change: the windows were "
                            "still settling after the last change");
        return;
    }
    // Still the setup being left: its profile gets the layout the user is leaving.
    capture(placer_->allWindows(), true);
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
    // change began while the windows were still settling from a restore finishes that
    // restore: the windows were put back on the display as it was half-way.
    const auto began = monitor_->fluxBeganAt();
    const bool finishesRestore =
        !setupChanged && restoredAtLastSettle_ && began && *began < captureSuspendedUntil_;
    currentSignature_ = signature;
    store_->ensureProfile(signature);
    int restored = 0;
    // A settle on the same setup (a resolution or Dock change) leaves the windows alone.
    if ((setupChanged || finishesRestore) && autoRestore()) {
        if (finishesRestore)
            platform_.log.nslog("Gridmere: the displays were still settling; restoring the "
                                "layout again");
        restored = restore();
    }
    restoredAtLastSettle_ = restored > 0;
    inFlux_ = false;
    // The first tick after the rest captures whatever the new setup looks like by then.
    stateWatch_.forget();
    // Where the windows were on the setup left says nothing about the new one.
    lastCapturedDisplay_.clear();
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
    if (inFlux_ || monitor_->isInFlux() || platform_.runLoop.uptime() < captureSuspendedUntil_)
        return;
    // A display change the system did not announce at all is found here, before the
    // windows it moved are captured into the profile of a setup that is gone.
    if (adoptSetupChangedUnannounced())
        return;
    // The common case is an unchanged desktop: one window-list read, no application asked
    // anything and no file written. A change is captured from the windows listed to see it.
    if (auto windows = stateWatch_.changedWindows(*placer_))
        capture(*windows);
}

void TopologyRecallService::captureCurrent() {
    capture(placer_->allWindows());
}

void TopologyRecallService::capture(const std::vector<PlacedWindow>& windows, bool announcing) {
    if (windows.empty())
        return;

    const ScreenSnapshot screens(platform_.screens, platform_.displays);
    BundleLookup bundles(platform_.workspace);
    std::vector<SavedPlacement> fresh;
    fresh.reserve(windows.size());
    for (const auto& [window, element] : windows) {
        if (isFullscreen(platform_.accessibility, element, window.frame))
            continue;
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
        if (announcing) {
            auto last = lastCapturedDisplay_.find(window.id);
            if (last != lastCapturedDisplay_.end() && last->second != *screen->displayUUID) {
                platform_.log.nslog("Gridmere: kept the saved place of \"" + window.title +
                                    "\": it moved to another display as the change began");
                continue;
            }
        }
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

    auto profile = store_->ensureProfile(currentSignature_);
    profile.placements =
        mergePlacements(std::move(profile.placements), std::move(fresh), placementLimit);
    store_->save(profile);
}

int TopologyRecallService::restore() {
    const auto profile = store_->profile(currentSignature_.id);
    if (!profile || profile->placements.empty())
        return 0;
    const auto& placements = profile->placements;

    const auto windows = placer_->allWindows();
    BundleLookup bundles(platform_.workspace);
    std::vector<const PlacedWindow*> candidates;
    std::vector<PlacementSeeker> seekers;
    for (const auto& placed : windows) {
        // A full-screen window is never moved; its placement stays free for another
        // window of its application.
        if (isFullscreen(platform_.accessibility, placed.element, placed.window.frame))
            continue;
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
    const bool singleDisplay = currentSignature_.displays.size() == 1;

    int restored = 0;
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
        placer_->setFrame(candidates[c]->element, frame);
        ++restored;
    }
    return restored;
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
