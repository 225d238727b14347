/*
 * Builds Gridmere's services in dependency order and holds the permission and switch state that
 * the menu reads. start() wires the zoom monitor and the shortcuts, then either starts the
 * remaining services at once or prompts for Accessibility and polls every 1.5 seconds.
 * refreshPermissions() ends the poll and starts the services once the permission is granted. Each
 * permission or switch change is announced to every registered observer, and the switches are
 * saved to preferences. The layout recall service is created only on first use.
 */
#include "app/AppCoordinator.hpp"

#include "app/Actions.hpp"
#include "platform/Weakly.hpp"
#include "ui/WindowScanner.hpp"

#include <string>

namespace gridmere {

// The constructor is private, so creation goes through here into a shared_ptr; the timers and
// registrations below depend on weak_from_this, which needs that shared ownership.
std::shared_ptr<AppCoordinator> AppCoordinator::create(Platform& platform) {
    return std::shared_ptr<AppCoordinator>(new AppCoordinator(platform));
}

// Members are initialized in their declaration order, so the scanner exists before Snap Assist,
// and the accessor and both controllers exist before the snap service that takes them. The
// shortcut handler looks up the action by name, so an unknown name does nothing. It then runs the
// action with only the window set.
AppCoordinator::AppCoordinator(Platform& platform)
    : platform_(platform), accessor_(std::make_shared<WindowAccessor>(platform)),
      zoomMonitor_(std::make_shared<ZoomButtonMonitor>(platform)),
      popover_(LayoutPopoverController::create(platform)),
      scanner_(WindowScanner::create(platform)),
      assist_(SnapAssistController::create(platform, scanner_)),
      snapService_(SnapService::create(platform, accessor_, popover_, assist_)),
      dragSnap_(DragSnapService::create(platform, accessor_, snapService_)),
      topologyMonitor_(std::make_shared<DisplayTopologyMonitor>(platform, displayChangeDebounce)),
      store_(std::make_shared<ProfileStore>(platform)),
      shortcuts_(KeyboardShortcuts::create(
          platform, [accessor = accessor_] { return accessor->focusedWindow(); },
          [this](std::string_view name, const AXElement& window) {
              // The shortcuts live no longer than the coordinator that owns them.
              if (const auto* entry = findAction(name))
                  entry->run(*this, {window, {}, 0});
          })) {
    // Checks the permission without prompting; the prompt comes later, in start().
    accessibilityGranted_ = WindowAccessor::isTrusted(platform_.accessibility, false);
    screenCaptureGranted_ = WindowScanner::screenCaptureGranted(platform_.permissions);
    // Stays off until the zoom monitor has started and reported its event tap.
    clickInterceptionActive_ = false;
    // A switch with no stored Boolean defaults to on.
    hoverPopoverEnabled_ = readBoolPreference(hoverPopoverKey, true);
    trueZoomEnabled_ = readBoolPreference(trueZoomKey, true);
}

bool AppCoordinator::readBoolPreference(const char* key, bool fallback) {
    // Only a stored Boolean counts; a value of any other type reads as the default.
    auto value = platform_.preferences.object(key);
    // Nothing stored under the key.
    if (!value)
        return fallback;
    return value->asBool().value_or(fallback);
}

void AppCoordinator::start() {
    platform_.log.nslog("Gridmere start, trusted=" + std::to_string(accessibilityGranted_ ? 1 : 0));
    if (started_)
        return;
    started_ = true;
    // Wiring and hot keys go ahead even without Accessibility; only the services wait.
    wireZoomMonitor();
    shortcuts_->start();
    if (accessibilityGranted_) {
        // Already trusted: no prompt and no poll.
        startServices();
        return;
    }
    // Shows the system's dialog once; from then on the permission is polled.
    (void)WindowAccessor::isTrusted(platform_.accessibility, true);
    // A repeating timer. Each tick posts refreshPermissions to the run loop instead of calling it
    // inside the timer callback, and both steps hold the coordinator through a weak pointer.
    permissionTimer_ = platform_.runLoop.scheduleTimer(
        permissionPollInterval, true, RunLoopMode::defaultMode,
        weakly(weak_from_this(), [](AppCoordinator& self) {
            self.platform_.runLoop.post(
                weakly(self.weak_from_this(), &AppCoordinator::refreshPermissions));
        }));
}

void AppCoordinator::startServices() {
    // Reached from start() and from refreshPermissions(); the flag makes any later call do
    // nothing.
    if (servicesStarted_)
        return;
    servicesStarted_ = true;
    zoomMonitor_->start();
    // True when the system allowed the event tap (Input Monitoring).
    clickInterceptionActive_ = zoomMonitor_->clickInterceptionActive();
    announce();
    dragSnap_->start();
    // recall() creates the service if it does not exist yet.
    recall().start();
}

// Created lazily from the accessor, store and topology monitor already built in the constructor.
TopologyRecallService& AppCoordinator::recall() {
    if (!recall_)
        recall_ =
            std::make_shared<TopologyRecallService>(platform_, accessor_, store_, topologyMonitor_);
    return *recall_;
}

bool AppCoordinator::autoRestore() {
    return recall().autoRestore();
}

// The value lives in the recall service, so observers are told here; they cannot see the change
// any other way.
void AppCoordinator::setAutoRestore(bool enabled) {
    recall().setAutoRestore(enabled);
    announce();
}

void AppCoordinator::captureNow() {
    recall().captureCurrent();
}

void AppCoordinator::restoreNow() {
    (void)recall().restore();
}

// Runs on each poll tick and after a permission request. The first branch fires once, on the tick
// where Accessibility turns up while the poll is running. It does no tap retry because
// startServices starts the monitor anyway.
void AppCoordinator::refreshPermissions() {
    accessibilityGranted_ = WindowAccessor::isTrusted(platform_.accessibility, false);
    announce();
    screenCaptureGranted_ = WindowScanner::screenCaptureGranted(platform_.permissions);
    announce();
    // Resetting the registration ends the repeating timer, so permissionPollActive() reads false
    // from now on.
    if (accessibilityGranted_ && permissionTimer_) {
        permissionTimer_.reset();
        startServices();
        return;
    }
    // The poll is already over, or was never needed.
    if (accessibilityGranted_ && started_) {
        // The monitor adds only what is missing: this retries an event tap the system
        // refused before Input Monitoring was granted, and changes nothing otherwise.
        zoomMonitor_->start();
        clickInterceptionActive_ = zoomMonitor_->clickInterceptionActive();
        announce();
    }
}

// Refreshes immediately, so a grant made during the request reaches observers without waiting for
// a poll.
void AppCoordinator::requestScreenCapture() {
    WindowScanner::requestScreenCapture(platform_.permissions);
    refreshPermissions();
}

// Stop before start so the tap really is created again; start alone adds only what is missing.
void AppCoordinator::requestInputMonitoring() {
    (void)ZoomButtonMonitor::requestInputMonitoring(platform_.permissions);
    // Reinstalled whether or not the permission came: the tap is created only at start.
    zoomMonitor_->stop();
    zoomMonitor_->start();
    clickInterceptionActive_ = zoomMonitor_->clickInterceptionActive();
    announce();
}

// Saved before the announce, so an observer reading preferences sees the new value; the zoom
// monitor's pointer watching is then reconsidered.
void AppCoordinator::setHoverPopoverEnabled(bool enabled) {
    hoverPopoverEnabled_ = enabled;
    platform_.preferences.setBool(hoverPopoverKey, enabled);
    enableZoomMonitorForSwitches();
    announce();
}

void AppCoordinator::setTrueZoomEnabled(bool enabled) {
    trueZoomEnabled_ = enabled;
    platform_.preferences.setBool(trueZoomKey, enabled);
    enableZoomMonitorForSwitches();
    announce();
}

// Ids count up from 1 and are never reused, so a stale Registration cannot remove a later
// observer. The map calls observers in registration order. Removal goes through a weak pointer, so
// it has no effect once the coordinator is gone.
Registration AppCoordinator::addObserver(std::function<void()> observer) {
    const ObserverID id = nextObserver_++;
    observers_.emplace(id, std::move(observer));
    return Registration(
        weakly(weak_from_this(), [id](AppCoordinator& self) { self.observers_.erase(id); }));
}

// Because of the copy, an observer removed during this round is still called once, and one added
// during it waits until the next round.
void AppCoordinator::announce() {
    // Copy first: an observer may add or remove observers while being told.
    auto observers = observers_;
    for (auto& [id, observer] : observers)
        observer();
}

} // namespace gridmere
