/*
 * Serves display queries and screen lists from the world's displays, and relays the world's
 * changes to registered listeners. SimDisplays looks each display up by id and answers 0, false or
 * empty for an unknown one. It keeps reconfiguration callbacks under a mutex and receives the
 * world's reconfigurations through a handler. SimScreens builds Screen values with the primary
 * display first, and posts a screen-parameters notification to the run loop for each observer.
 * Each constructor installs its handler on the world, and each destructor clears it, so the world
 * never calls an object that is gone.
 */
#include "sim/SimDisplays.hpp"

#include <algorithm>
#include <thread>

namespace gridmere::sim {

namespace {

// The system reports pixel sizes as integers. The world attaches only whole counts in
// range; anything else (a display built by hand) reads as 0, the system's "no display",
// never as an out-of-range conversion.
std::size_t pixelCount(double pixels) {
    // The negated test also rejects NaN, which fails both comparisons. For example, 1920.0 gives
    // 1920, while -1 or NaN gives 0.
    if (!(pixels >= 0 && pixels <= SimDisplay::maxPixels))
        return 0;
    return static_cast<std::size_t>(pixels);
}

} // namespace

// --- Displays -------------------------------------------------------------------------

SimDisplays::SimDisplays(World& world, CallCounter& counter) : world_(world), counter_(counter) {
    // The destructor clears this handler, so no later reconfiguration reaches a destroyed object.
    world_.setReconfigurationHandler(
        [this](const std::vector<ReconfigurationCall>& calls) { deliver(calls); });
}

SimDisplays::~SimDisplays() {
    world_.setReconfigurationHandler({});
}

void SimDisplays::deliver(const std::vector<ReconfigurationCall>& calls) {
    std::vector<std::shared_ptr<DisplayReconfigurationCallback>> targets;
    {
        std::lock_guard lock(mutex_);
        for (const auto& entry : callbacks_)
            targets.push_back(entry.second);
    }
    // Every callback hears one call before the next call is delivered. With calls A and B and
    // callbacks 1 and 2, the order is A1, A2, B1, B2. Callbacks run in id order, which is
    // registration order.
    const auto run = [&] {
        for (const auto& call : calls)
            for (const auto& callback : targets)
                (*callback)(call.display, call.flags);
    };
    // The fault runs the same loop on a fresh thread. The join keeps the world's operation waiting
    // until every callback has returned.
    if (world_.faults().reconfigurationOffMainThread) {
        std::thread background(run);
        background.join();
    } else {
        run();
    }
}

std::uint32_t SimDisplays::activeDisplayList(std::span<DisplayID> out) {
    counter_.count("Displays.activeDisplayList");
    const auto& all = world_.displays();
    // An empty span asks for the count only. Otherwise at most out.size() ids are written, in the
    // world's order, and the number written is returned: three displays and a span of two give 2.
    if (out.empty())
        return static_cast<std::uint32_t>(all.size());
    const std::size_t n = std::min(out.size(), all.size());
    for (std::size_t i = 0; i < n; ++i)
        out[i] = all[i].id;
    return static_cast<std::uint32_t>(n);
}

DisplayID SimDisplays::mirrorsDisplay(DisplayID display) {
    counter_.count("Displays.mirrorsDisplay");
    const auto* d = world_.display(display);
    const auto* target = d ? world_.mirrorTarget(*d) : nullptr;
    // 0 for an unknown display, or for one that mirrors no other.
    return target ? target->id : 0;
}

std::optional<std::string> SimDisplays::uuidString(DisplayID display) {
    counter_.count("Displays.uuidString");
    const auto* d = world_.display(display);
    return d ? d->uuid : std::nullopt;
}

Rect SimDisplays::bounds(DisplayID display) {
    counter_.count("Displays.bounds");
    const auto* d = world_.display(display);
    return d ? d->bounds : Rect{};
}

std::size_t SimDisplays::pixelsWide(DisplayID display) {
    counter_.count("Displays.pixelsWide");
    const auto* d = world_.display(display);
    return d ? pixelCount(d->pixels.width) : 0;
}

std::size_t SimDisplays::pixelsHigh(DisplayID display) {
    counter_.count("Displays.pixelsHigh");
    const auto* d = world_.display(display);
    return d ? pixelCount(d->pixels.height) : 0;
}

std::uint32_t SimDisplays::vendorNumber(DisplayID display) {
    counter_.count("Displays.vendorNumber");
    const auto* d = world_.display(display);
    return d ? d->vendor : 0;
}

std::uint32_t SimDisplays::modelNumber(DisplayID display) {
    counter_.count("Displays.modelNumber");
    const auto* d = world_.display(display);
    return d ? d->model : 0;
}

std::uint32_t SimDisplays::serialNumber(DisplayID display) {
    counter_.count("Displays.serialNumber");
    const auto* d = world_.display(display);
    return d ? d->serial : 0;
}

bool SimDisplays::isBuiltin(DisplayID display) {
    counter_.count("Displays.isBuiltin");
    const auto* d = world_.display(display);
    return d && d->builtin;
}

Registration SimDisplays::registerReconfigurationCallback(DisplayReconfigurationCallback callback) {
    counter_.count("Displays.registerReconfigurationCallback");
    // An empty callback is not stored, and a default Registration is returned.
    if (!callback)
        return {};
    std::lock_guard lock(mutex_);
    // Ids start at 1 and only grow, so an id is never reused and an old handle cannot erase a
    // later callback.
    const auto id = nextID_++;
    callbacks_.emplace(id, std::make_shared<DisplayReconfigurationCallback>(std::move(callback)));
    return lifetime_.registration([this, id] { removeReconfigurationCallback(id); });
}

void SimDisplays::removeReconfigurationCallback(std::uint64_t id) {
    counter_.count("Displays.removeReconfigurationCallback");
    std::lock_guard lock(mutex_);
    // Erasing an id that is already gone does nothing, so a second removal has no effect.
    callbacks_.erase(id);
}

std::size_t SimDisplays::registrationCount() const {
    std::lock_guard lock(mutex_);
    return callbacks_.size();
}

// --- Screens --------------------------------------------------------------------------

SimScreens::SimScreens(World& world, CallCounter& counter, RunLoop& runLoop)
    : world_(world), counter_(counter), runLoop_(runLoop) {
    world_.setScreenParametersHandler([this] { notify(); });
}

SimScreens::~SimScreens() {
    world_.setScreenParametersHandler({});
}

Screen SimScreens::screenOf(const SimDisplay& display) const {
    Screen s;
    s.frame = world_.frameCocoa(display);
    s.visibleFrame = world_.visibleFrameCocoa(display);
    // Only displays flagged with a screen number get that key, and it holds the display's id.
    if (display.hasScreenNumber)
        s.deviceDescription[screenkeys::screenNumber] = PlistValue(std::int64_t{display.id});
    return s;
}

std::vector<const SimDisplay*> SimScreens::orderedScreens() const {
    // The display at the origin comes first, whatever the order they were attached in;
    // the others follow in the system's order.
    auto all = world_.screenDisplays();
    if (const auto* primary = world_.primaryDisplay()) {
        auto it = std::find(all.begin(), all.end(), primary);
        // Rotating [it, it+1) brings the primary to the front and keeps the others' relative
        // order: [B, A, P, C] becomes [P, B, A, C].
        if (it != all.end())
            std::rotate(all.begin(), it, it + 1);
    }
    return all;
}

std::vector<Screen> SimScreens::screens() {
    counter_.count("Screens.screens");
    std::vector<Screen> result;
    for (const auto* d : orderedScreens())
        result.push_back(screenOf(*d));
    return result;
}

std::optional<Screen> SimScreens::mainScreen() {
    counter_.count("Screens.mainScreen");
    // The screen that holds the key window; without one, the first screen.
    if (const auto* key = world_.keyWindow())
        if (const auto* d = world_.displayForFrame(key->frame))
            return screenOf(*d);
    // This is reached when there is no key window, or displayForFrame finds no display for its
    // frame. With no screens there is no main screen.
    const auto all = orderedScreens();
    if (all.empty())
        return std::nullopt;
    return screenOf(*all.front());
}

Registration SimScreens::addScreenParametersObserver(std::function<void()> block) {
    counter_.count("Screens.addScreenParametersObserver");
    // Tokens start at 1 and only grow, so a stale removal never hits a later observer.
    const auto token = nextToken_++;
    (*observers_)[token] = std::move(block);
    return lifetime_.registration([this, token] { removeScreenParametersObserver(token); });
}

void SimScreens::removeScreenParametersObserver(std::uint64_t token) {
    counter_.count("Screens.removeScreenParametersObserver");
    // Notifications already posted for this token find it gone and skip it.
    observers_->erase(token);
}

void SimScreens::notify() {
    // The posted work holds only a weak reference, so it does nothing once this object and its map
    // are destroyed.
    std::weak_ptr<Observers> weak = observers_;
    // One post goes out per observer present now. An observer added before the posts run is not
    // called for this change.
    for (const auto& entry : *observers_) {
        const auto token = entry.first;
        runLoop_.post([weak, token] {
            auto observers = weak.lock();
            if (!observers)
                return;
            auto it = observers->find(token);
            // A token that was removed, or one registered with an empty block, is skipped.
            if (it == observers->end() || !it->second)
                return;
            // A copy: the block may remove its own observer while it runs.
            auto block = it->second;
            block();
        });
    }
}

} // namespace gridmere::sim
