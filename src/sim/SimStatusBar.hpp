#pragma once

#include "platform/Events.hpp"
#include "platform/StatusBar.hpp"
#include "sim/CallCounter.hpp"
#include "sim/SimRunLoop.hpp"
#include "sim/World.hpp"

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace gridmere::sim {

// The system status bar of the simulated Mac, counted as "StatusBar.<operation>". Items
// show on every display's menu bar (World::statusItems); a mouse-down on one opens its menu
// under it, built at that moment (the product's menuWillOpen, then its content), laid out
// with the system's menu metrics (World::openMenu).
//
// While a menu is open the system tracks it: the run loop is in its tracking mode (timers
// of the default mode wait), and every mouse and key event goes to the menu, none to a
// window or another application's monitor. A mouse-up on an enabled row chooses it: the
// menu closes, then the row's action runs. A mouse-down outside the menu, or on the item
// again, closes it and is not passed on; Escape closes it; a key with the modifiers of a
// row's key equivalent chooses that row, Return the highlighted one. While no menu is
// open, the items' key equivalents do nothing, as Gridmere is never the active
// application.
class SimStatusBar final : public StatusBar {
public:
    // Width of a text at a font size, in points.
    using TextMeasure = std::function<double(std::string_view text, double fontSize)>;

    SimStatusBar(World& world, CallCounter& counter, SimRunLoop& runLoop);

    // StatusBar
    std::optional<StatusItemID> addStatusItem(StatusItemDescription item) override;
    void removeStatusItem(StatusItemID item) override;
    void menuContentChanged(StatusItemID item) override;

    // How menu texts are measured for the layout. By default a rough estimate from the
    // number of characters; the renderer installs the measure of the font it draws with,
    // so that rows and drawing agree.
    void setTextMeasure(TextMeasure measure);

    // Where an item sits on a display's menu bar; none if the item is unknown or the
    // display is narrower than the status area.
    std::optional<Rect> itemFrame(StatusItemID item, const SimDisplay& display) const;
    // The item under a point of some display's menu bar.
    struct ItemHit {
        StatusItemID item = 0;
        std::string display;
    };
    std::optional<ItemHit> itemAt(Point p) const;

    // What the system does with an input event before windows see it: true when the menu
    // bar took it (the event then goes nowhere else).
    bool handleMouse(EventType type, Point locationAX);
    bool handleKey(EventType type, const std::string& key, std::uint64_t flags);

    bool isMenuOpen() const { return world_.openMenu().has_value(); }

private:
    struct Item {
        StatusItemDescription description;
    };

    void open(StatusItemID item, const std::string& display);
    void close();
    // Lays out the item's current content into the open menu.
    void layOut(SimOpenMenu& menu, const MenuDescription& rows, const SimDisplay& display);
    void choose(std::size_t row);
    std::size_t indexOf(StatusItemID item) const;

    World& world_;
    CallCounter& counter_;
    SimRunLoop& runLoop_;
    TextMeasure measure_;
    std::map<StatusItemID, Item> items_;
    // The actions of the open menu's rows, by row.
    std::vector<std::function<void()>> actions_;
    StatusItemID nextId_ = 1;
    bool swallowNextUp_ = false; // the mouse-up of the press that opened the menu
};

} // namespace gridmere::sim
