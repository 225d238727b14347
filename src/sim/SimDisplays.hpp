#pragma once

#include "platform/Displays.hpp"
#include "platform/RunLoop.hpp"
#include "sim/CallCounter.hpp"
#include "sim/PortLifetime.hpp"
#include "sim/World.hpp"

#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace gridmere::sim {

// Quartz display services over the world's displays, in the system's order. Every call
// is counted as "Displays.<operation>". The world's reconfigurations reach the
// registered callbacks here: on the calling thread, or, with the system fault
// reconfigurationOffMainThread, on a background thread the world's operation waits for.
class SimDisplays final : public Displays {
public:
    SimDisplays(World& world, CallCounter& counter);
    ~SimDisplays() override;
    SimDisplays(const SimDisplays&) = delete;
    SimDisplays& operator=(const SimDisplays&) = delete;

    std::uint32_t activeDisplayList(std::span<DisplayID> out) override;
    DisplayID mirrorsDisplay(DisplayID display) override;
    std::optional<std::string> uuidString(DisplayID display) override;
    Rect bounds(DisplayID display) override;
    std::size_t pixelsWide(DisplayID display) override;
    std::size_t pixelsHigh(DisplayID display) override;
    std::uint32_t vendorNumber(DisplayID display) override;
    std::uint32_t modelNumber(DisplayID display) override;
    std::uint32_t serialNumber(DisplayID display) override;
    bool isBuiltin(DisplayID display) override;
    // Dropping the handle is counted as "Displays.removeReconfigurationCallback".
    Registration registerReconfigurationCallback(DisplayReconfigurationCallback callback) override;

    // The callbacks registered and not removed.
    std::size_t registrationCount() const;

private:
    void removeReconfigurationCallback(std::uint64_t id);
    void deliver(const std::vector<ReconfigurationCall>& calls);

    World& world_;
    CallCounter& counter_;
    mutable std::mutex mutex_; // a callback on another thread may register or remove
    // Shared so a delivery runs callbacks removed while it is under way, as the system may.
    std::map<std::uint64_t, std::shared_ptr<DisplayReconfigurationCallback>> callbacks_;
    std::uint64_t nextID_ = 1;
    PortLifetime lifetime_;
};

// AppKit screens over the world: one screen per display that does not mirror another,
// in the system's order, with Cocoa frames flipped about the primary display's height.
// The screen-parameters notification is posted to the main run loop for each observer.
// Counted as "Screens.<operation>".
class SimScreens final : public Screens {
public:
    SimScreens(World& world, CallCounter& counter, RunLoop& runLoop);
    ~SimScreens() override;
    SimScreens(const SimScreens&) = delete;
    SimScreens& operator=(const SimScreens&) = delete;

    std::vector<Screen> screens() override;
    std::optional<Screen> mainScreen() override;
    // Dropping the handle is counted as "Screens.removeScreenParametersObserver".
    Registration addScreenParametersObserver(std::function<void()> block) override;

    // The screen of one display, as screens() lists it.
    Screen screenOf(const SimDisplay& display) const;
    std::vector<const SimDisplay*> orderedScreens() const;

    // The observers added and not removed.
    std::size_t observerCount() const { return observers_->size(); }

private:
    using Observers = std::map<std::uint64_t, std::function<void()>>;
    void notify();
    void removeScreenParametersObserver(std::uint64_t token);

    World& world_;
    CallCounter& counter_;
    RunLoop& runLoop_;
    // Shared with the posted notifications, which find an observer removed meanwhile
    // gone and skip it.
    std::shared_ptr<Observers> observers_ = std::make_shared<Observers>();
    std::uint64_t nextToken_ = 1;
    PortLifetime lifetime_;
};

} // namespace gridmere::sim
