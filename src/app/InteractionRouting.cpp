#include "app/AppCoordinator.hpp"
#include "core/ScreenGeometry.hpp"

#include <algorithm>
#include <iterator>

namespace gridmere {

void AppCoordinator::snap(const AXElement& window, const SnapLayout& layout, int zone) {
    if (zone < 0 || static_cast<std::size_t>(zone) >= layout.zones.size())
        return;
    const auto current = accessor_->frame(window);
    if (!current)
        return;

    // The window's own screen is the one under its centre. A window dragged mostly off
    // every display still has to land somewhere the user can see: the main screen.
    const ScreenGeometry geometry(platform_.screens, platform_.displays);
    auto screen = geometry.screenContainingAX(current->center());
    if (!screen)
        screen = platform_.screens.mainScreen();
    if (!screen)
        return;

    const Rect target = LayoutCatalog::frame(layout.zones[static_cast<std::size_t>(zone)],
                                             geometry.visibleFrameAX(*screen));
    accessor_->setFrame(window, target);

    snapCandidates_.clear();
    if (layout.zones.size() < 2)
        return;

    // Listed once, right after the move, so the elements kept here are the ones a pick
    // will move later.
    const std::int32_t ownPid = platform_.workspace.ownProcessId();
    auto windows = accessor_->allWindows();
    std::copy_if(std::make_move_iterator(windows.begin()), std::make_move_iterator(windows.end()),
                 std::back_inserter(snapCandidates_), [&](const PlacedWindow& placed) {
                     return !axEqual(placed.element, window) && placed.window.pid != ownPid;
                 });
    // Snap Assist starts here once it exists; until then the candidates wait in
    // snapCandidates_.
}

} // namespace gridmere
