// The simulated desktop keeps the port contract.

#include "contract/PortContract.hpp"
#include "sim/Desktop.hpp"

namespace gridmere::contract {
namespace {

struct SimDesktopFactory {
    using Desktop = sim::Desktop;

    // A laptop with a taller display to its left, so a screen other than the primary one
    // has a different height and the coordinate flip shows which one it goes by.
    static std::unique_ptr<Desktop> make(const std::filesystem::path& folder) {
        auto desktop = std::make_unique<Desktop>(folder);
        auto& world = desktop->world();
        world.attachDisplay(sim::World::makeDisplay("Built-in", Rect{0, 0, 1512, 982}));
        world.attachDisplay(sim::World::makeDisplay("Portrait", Rect{-1080, -400, 1080, 1920}));
        world.grant(sim::Permission::accessibility);
        return desktop;
    }
    static Platform& platform(Desktop& desktop) { return desktop.platform(); }
    static void advance(Desktop& desktop, double seconds) { desktop.runLoop().runFor(seconds); }
    static void placePointer(Desktop& desktop, Point pointAX) {
        desktop.world().setPointer(pointAX);
    }
    // The simulated keyboard types keys by name; the contract's keys are among them.
    static void pressKey(Desktop& desktop, std::uint16_t keyCode, std::uint32_t modifiers) {
        std::string name;
        for (const char* candidate : {"f9", "z", "left", "return"})
            if (sim::SimEvents::keyCodeFor(candidate) == keyCode)
                name = candidate;
        ASSERT_FALSE(name.empty()) << "no key name for key code " << keyCode;
        desktop.events().key(
            name, (modifiers & hotkeymod::option) != 0, (modifiers & hotkeymod::command) != 0,
            (modifiers & hotkeymod::control) != 0, (modifiers & hotkeymod::shift) != 0);
    }
    // The virtual clock runs every timer at its deadline exactly.
    static constexpr double timingSlack = 0;
};

} // namespace

INSTANTIATE_TYPED_TEST_SUITE_P(SimulatedDesktop, PortContract, ::testing::Types<SimDesktopFactory>);

} // namespace gridmere::contract
