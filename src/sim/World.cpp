/*
 * Implements the simulated desktop's application bookkeeping, its focus queries and the hooks
 * DisplayArrangement calls through its Owner interface. Launched applications live in apps_, with
 * appIndex_ mapping each pid to its position, while Gridmere's own process sits apart in own_ and
 * is still found by pid or name. Window operations go to the WindowStack together with the
 * arrangement and a check that the owning pid is running. Focus queries combine SystemState's
 * activation record and key window with isOnScreen. During display changes the arrangement calls
 * carry, refit, shiftAllBut, evict and screenBack to move windows, and displaysChanged to move the
 * pointer.
 */
#include "sim/World.hpp"

#include "platform/Hash.hpp"

#include <algorithm>
#include <cctype>
#include <utility>

namespace gridmere::sim {

World::World(std::int32_t ownPid) {
    // own_ is kept out of apps_, so apps() never lists Gridmere and quitApp cannot remove it.
    own_.pid = ownPid;
    own_.name = ownName;
    own_.bundleId = ownBundleId;
    // Gridmere asks its own panels nothing through another process.
    own_.latency = AnswerTimes::fixed(0);
}

// --- Applications ---------------------------------------------------------------------

double AnswerTimes::next() {
    // The post-increment means the first call mixes in 0, the second 1, and so on, so equal seeds
    // give equal sequences.
    const std::uint64_t draw = mix64(seed ^ mix64(answered++));
    // The top 53 bits as a fraction in [0, 1).
    const double u = static_cast<double>(draw >> 11) * 0x1.0p-53;
    // Raising u to the fourth power pulls most draws toward least: with the healthy values, u =
    // 0.5 gives 0.001 + 0.039 × 0.0625 ≈ 3.4 ms.
    return least + spread * (u * u) * (u * u);
}

SimApp World::makeApp(std::string name) {
    SimApp app;
    std::string lower = name;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // Each application its own sequence of answer times, the same in every run.
    std::uint64_t seed = 14695981039346656037ULL; // FNV-1a over the name
    // The seed is hashed over the name as given, so "Mail" and "mail" get different sequences but
    // the same bundle id.
    for (unsigned char c : name)
        seed = (seed ^ c) * 1099511628211ULL;
    app.latency = AnswerTimes::healthy(seed);
    app.bundleId = "com.example." + lower;
    // The name is moved last because the lower-casing and the hash above both read it first.
    app.name = std::move(name);
    return app;
}

std::int32_t World::launchApp(SimApp app) {
    // Applications without a colour of their own get the next one of a palette, so that
    // windows of different applications are told apart in shots.
    static constexpr std::uint32_t palette[] = {0x4a90d9, 0xe0a030, 0x5bb36a, 0xd9739b,
                                                0x8e6cc7, 0x3fb0b0, 0xc0504d, 0x7a8b99};
    if (app.color == 0)
        app.color = palette[apps_.size() % std::size(palette)];
    if (app.pid == 0) {
        // This skips pids taken by applications launched with an explicit pid, and Gridmere's own
        // pid, because findApp checks own_ too.
        while (findApp(nextPid_))
            ++nextPid_;
        app.pid = nextPid_++;
    } else if (findApp(app.pid)) {
        // An explicit pid equal to a running one, Gridmere's included, is refused.
        throw WorldError("pid " + std::to_string(app.pid) + " is already in use");
    }
    const auto pid = app.pid;
    // The size before push_back is exactly the new element's position.
    appIndex_[pid] = apps_.size();
    apps_.push_back(std::move(app));
    return pid;
}

void World::quitApp(std::int32_t pid) {
    auto found = appIndex_.find(pid);
    if (found == appIndex_.end())
        throw WorldError("no application with pid " + std::to_string(pid));
    const std::size_t gone = found->second;
    apps_.erase(apps_.begin() + static_cast<std::ptrdiff_t>(gone));
    appIndex_.erase(found);
    // Erasing shifts later applications down by one, so their stored positions must follow: with
    // apps at 0, 1 and 2, quitting 1 leaves the third mapped to 1.
    for (auto& [otherPid, position] : appIndex_)
        if (position > gone)
            --position;
    stack_.closeAllOf(pid);
}

SimApp* World::findApp(std::int32_t pid) {
    if (pid == own_.pid)
        return &own_;
    auto found = appIndex_.find(pid);
    return found == appIndex_.end() ? nullptr : &apps_[found->second];
}

const SimApp* World::findApp(std::int32_t pid) const {
    // This reuses the non-const lookup, which changes nothing.
    return const_cast<World*>(this)->findApp(pid);
}

SimApp* World::appNamed(std::string_view name) {
    for (auto& a : apps_)
        if (a.name == name)
            return &a;
    // Launched applications are searched first, so one sharing Gridmere's name wins.
    return name == own_.name ? &own_ : nullptr;
}

// --- Windows --------------------------------------------------------------------------

std::uint32_t World::openWindow(SimWindow window) {
    return stack_.open(std::move(window), arrangement_,
                       [this](std::int32_t pid) { return findApp(pid) != nullptr; });
}

std::vector<std::uint32_t> World::openWindows(std::vector<SimWindow> windows) {
    return stack_.open(std::move(windows), arrangement_,
                       [this](std::int32_t pid) { return findApp(pid) != nullptr; });
}

bool World::isOnScreen(const SimWindow& window) const {
    if (window.minimized || window.fullscreen || window.otherSpace)
        return false;
    const auto* app = findApp(window.pid);
    return app && !app->hidden;
}

std::optional<HitResult> World::hitTest(Point p) const {
    return stack_.hitTest(p, [this](const SimWindow& w) { return isOnScreen(w); });
}

void World::focusWindow(std::uint32_t number) {
    raiseWindow(number);
    // The order is raise, then activate, then mark key.
    activate(stack_.ref(number).pid);
    system_.setKeyWindow(number);
}

const SimWindow* World::keyWindow() const {
    const auto number = system_.keyWindowNumber();
    if (!number)
        return nullptr;
    const auto* w = findWindow(*number);
    // The recorded key window may since have closed, been minimized or belong to a hidden
    // application; none is returned then.
    return w && isOnScreen(*w) ? w : nullptr;
}

std::optional<std::int32_t> World::focusedApp() const {
    // A last activation counts only while that application still runs and is not Gridmere;
    // otherwise the front-to-back stack supplies the frontmost on-screen owner.
    if (const auto last = system_.lastActivated(); last && *last != ownPid() && findApp(*last))
        return last;
    for (const auto& w : stack_.windows())
        if (isOnScreen(w) && w.pid != ownPid())
            return w.pid;
    return std::nullopt;
}

const SimWindow* World::focusedWindow(std::int32_t pid) const {
    if (const auto* key = keyWindow(); key && key->pid == pid)
        return key;
    for (const SimWindow* w : windowsOf(pid))
        if (isOnScreen(*w))
            return w;
    return nullptr;
}

// --- Pointer --------------------------------------------------------------------------

Point World::pointerCocoa() const {
    return flippedVertically(pointer_, primaryHeight());
}

// --- What display changes do to the windows and the pointer -----------------------------

World::Tenants World::tenantsOf(DisplayID display) const {
    return stack_.windowsOn(display, arrangement_);
}

void World::carry(const Tenants& tenants, Point delta) {
    stack_.carry(tenants, delta);
}

void World::refit(const Tenants& tenants, const SimDisplay& display) {
    stack_.keepInside(tenants, display.bounds, arrangement_.visibleFrameAX(display));
}

void World::shiftAllBut(const Tenants& staying, Point delta) {
    stack_.shiftAllBut(staying, delta);
}

void World::evict(const Tenants& tenants, const Rect& gone, const std::string& key) {
    const auto* primary = arrangement_.primaryDisplay();
    // With no primary display there is nowhere to pile the windows, so they stay where they are.
    if (!primary)
        return;
    stack_.pile(tenants, gone, key, primary->bounds, arrangement_.visibleFrameAX(*primary));
}

void World::screenBack(DisplayID display, const std::string& key) {
    // The pile is taken before the fault check, so it is dropped even when putting back is
    // switched off.
    auto piled = stack_.takePiled(key);
    if (!piled || !faults_.putBackOnReconnect)
        return;
    arrangement_.schedule(SystemFaults::putBackDelay, [this, display, windows = std::move(*piled)] {
        const auto* home = arrangement_.display(display);
        // When the scheduled work runs, the display may have gone or be mirroring; then the
        // windows stay piled on the primary display.
        if (!home || arrangement_.mirrorTarget(*home))
            return;
        stack_.putBack(windows, home->bounds, arrangement_.visibleFrameAX(*home));
    });
}

void World::displaysChanged() {
    // The system brings a pointer left where no screen is onto the nearest remaining one.
    if (const auto onScreen = arrangement_.nearestOnScreen(pointer_))
        pointer_ = *onScreen;
}

} // namespace gridmere::sim
