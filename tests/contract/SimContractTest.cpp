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
    // The virtual clock runs every timer at its deadline exactly.
    static constexpr double timingSlack = 0;
};

} // namespace

INSTANTIATE_TYPED_TEST_SUITE_P(SimulatedDesktop, PortContract, ::testing::Types<SimDesktopFactory>);

} // namespace gridmere::contract
