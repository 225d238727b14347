/*
 * Runs the simulated menu bar's status items and the one menu that can be open from them, all held
 * in World. Items are kept twice: their descriptions in items_ and their visible entries in
 * World::statusItems(), in the order they were added. Opening a menu asks the item's callbacks for
 * rows, lays them out under the item and switches the run loop to tracking mode. From then on
 * handleMouse and handleKey take every event until close(), which choose() calls before running
 * the row's action. actions_ stays index-aligned with the open menu's rows.
 */
#include "sim/SimStatusBar.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace gridmere::sim {

namespace {

// Characters of UTF-8 text (continuation bytes are not counted).
std::size_t characters(std::string_view text) {
    // Counts every byte that is not a 10xxxxxx continuation byte, so "é" (0xC3 0xA9) counts as
    // one.
    return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}

double estimatedWidth(std::string_view text, double fontSize) {
    // Ten characters at font size 13 come to 10 × 13 × 0.6 = 78 points.
    return static_cast<double>(characters(text)) * fontSize * 0.6;
}

std::string lower(std::string text) {
    for (auto& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The key-equivalent modifiers an event's flags hold.
std::uint32_t modifiersOf(std::uint64_t flags) {
    // Only command and option are read; any other flag bit is dropped, so those keys still match a
    // row as if they were not held.
    std::uint32_t modifiers = 0;
    if (flags & eventflags::maskCommand)
        modifiers |= keymodifiers::command;
    if (flags & eventflags::maskAlternate)
        modifiers |= keymodifiers::option;
    return modifiers;
}

} // namespace

Rect menubar::statusItemFrame(const Rect& b, double menuBarHeight, std::size_t index) {
    // Index 0 sits right against the clock and Control Center slots, and each higher index moves
    // one item width to the left.
    const double right = b.maxX() - rightMargin - clockSlot - controlCenterSlot -
                         static_cast<double>(index) * statusItemWidth;
    return {right - statusItemWidth, b.minY(), statusItemWidth,
            std::min(menuBarHeight, b.absHeight())};
}

std::string SimMenuRow::keyEquivalentLabel() const {
    // With no key there is no label, even if modifiers are set.
    if (keyEquivalent.empty())
        return {};
    std::string label;
    // The system writes modifiers in this order, then the key in upper case.
    if (keyModifiers & keymodifiers::option)
        label += "\u2325";
    if (keyModifiers & keymodifiers::command)
        label += "\u2318";
    // Upper-casing works byte by byte, so only single-byte characters change case.
    for (char c : keyEquivalent)
        label += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return label;
}

std::optional<std::size_t> SimOpenMenu::rowAt(Point p) const {
    // Rows are stacked without overlap by layOut, so at most one can contain the point.
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (rows[i].frame.contains(p))
            return i;
    return std::nullopt;
}

SimStatusBar::SimStatusBar(World& world, CallCounter& counter, SimRunLoop& runLoop)
    : world_(world), counter_(counter), runLoop_(runLoop), measure_(estimatedWidth) {}

void SimStatusBar::setTextMeasure(TextMeasure measure) {
    // Passing an empty function brings back the character-count estimate instead of leaving no
    // measure.
    measure_ = measure ? std::move(measure) : TextMeasure(estimatedWidth);
}

std::optional<StatusItemID> SimStatusBar::addStatusItem(StatusItemDescription item) {
    counter_.count("StatusBar.addStatusItem");
    // Ids start at 1 and only grow, so a removed item's id never comes back; every call gets an
    // id.
    const StatusItemID id = nextId_++;
    // The newest item goes to the end of the world's list, which indexOf turns into index 0, the
    // rightmost place.
    world_.statusItems().push_back({id, item.title, item.symbolName});
    items_.emplace(id, Item{std::move(item)});
    return id;
}

void SimStatusBar::removeStatusItem(StatusItemID item) {
    counter_.count("StatusBar.removeStatusItem");
    // The open menu is closed first so tracking mode ends and no stale actions stay behind for the
    // removed item.
    if (world_.openMenu() && world_.openMenu()->item == item)
        close();
    std::erase_if(world_.statusItems(), [&](const SimStatusItem& s) { return s.id == item; });
    items_.erase(item);
}

void SimStatusBar::menuContentChanged(StatusItemID item) {
    counter_.count("StatusBar.menuContentChanged");
    auto& menu = world_.openMenu();
    // Only a menu that is open for this item is rebuilt; any other call is counted and does
    // nothing.
    if (!menu || menu->item != item)
        return;
    const auto it = items_.find(item);
    const auto* display = world_.displayNamed(menu->display);
    if (it == items_.end() || !display || !it->second.description.menuContent)
        return;
    // The highlight stays on the row of the same text, if it is still there.
    std::optional<std::string> highlighted;
    // The title is read before layOut, because layOut clears the rows.
    if (menu->highlighted)
        highlighted = menu->rows[*menu->highlighted].title;
    auto content = it->second.description.menuContent();
    layOut(*menu, content, *display);
    menu->highlighted.reset();
    // The loop does not stop at a match, so with two enabled rows of the same title the later one
    // ends up highlighted.
    for (std::size_t i = 0; highlighted && i < menu->rows.size(); ++i)
        if (menu->rows[i].enabled() && menu->rows[i].title == *highlighted)
            menu->highlighted = i;
}

std::size_t SimStatusBar::indexOf(StatusItemID item) const {
    const auto& items = world_.statusItems();
    for (std::size_t i = 0; i < items.size(); ++i)
        if (items[i].id == item)
            return items.size() - 1 - i; // the newest nearest to Control Center
    // Returning the list size means "not listed", which itemFrame treats as no frame.
    return items.size();
}

std::optional<Rect> SimStatusBar::itemFrame(StatusItemID item, const SimDisplay& display) const {
    const std::size_t index = indexOf(item);
    // A display with no menu bar height shows no items.
    if (index >= world_.statusItems().size() || display.menuBarHeight <= 0)
        return std::nullopt;
    const Rect frame = menubar::statusItemFrame(display.bounds, display.menuBarHeight, index);
    // An item that would start left of the display, when the status area does not fit, has no
    // frame instead of a clipped one.
    if (frame.minX() < display.bounds.minX())
        return std::nullopt;
    return frame;
}

std::optional<SimStatusBar::ItemHit> SimStatusBar::itemAt(Point p) const {
    // Displays are searched in screenDisplays order and the first frame that contains the point
    // wins.
    for (const auto* display : world_.screenDisplays())
        for (const auto& item : world_.statusItems())
            if (auto frame = itemFrame(item.id, *display); frame && frame->contains(p))
                return ItemHit{item.id, display->name};
    return std::nullopt;
}

void SimStatusBar::layOut(SimOpenMenu& menu, const MenuDescription& content,
                          const SimDisplay& display) {
    namespace ml = menulayout;
    menu.rows.clear();
    // Rows and actions are cleared together so that action i always belongs to row i.
    actions_.clear();
    double width = ml::minWidth;
    double height = 2 * ml::verticalPadding;
    for (const auto& item : content) {
        SimMenuRow row{item.kind,          item.title,        item.checked,
                       item.keyEquivalent, item.keyModifiers, {}};
        // Separators add a fixed height and never widen the menu.
        if (item.kind == MenuItemKind::separator) {
            row.title.clear();
            height += ml::separatorHeight;
        } else {
            height += ml::rowHeight;
            double needed = ml::textLeft + measure_(row.title, ml::fontSize) + ml::rightPadding;
            if (const auto label = row.keyEquivalentLabel(); !label.empty())
                needed += ml::keyGap + measure_(label, ml::fontSize);
            // The width is the widest row, rounded up to whole points, but never below minWidth.
            width = std::max(width, std::ceil(needed));
        }
        menu.rows.push_back(std::move(row));
        // Separators and plain text rows get an empty action, so choosing them runs nothing.
        actions_.push_back(item.kind == MenuItemKind::separator || item.kind == MenuItemKind::text
                               ? std::function<void()>()
                               : item.action);
    }
    // It hangs from the item's left edge and stays on its display.
    const Rect bounds = display.bounds;
    const auto item = itemFrame(menu.item, display);
    // Without an item frame the menu starts right-aligned; both cases are then clamped so the
    // whole menu stays screenMargin inside the display.
    double x = item ? item->minX() : bounds.maxX() - width;
    x = std::min(x, bounds.maxX() - ml::screenMargin - width);
    x = std::max(x, bounds.minX() + ml::screenMargin);
    const double y =
        bounds.minY() + std::min(display.menuBarHeight, bounds.absHeight()) + ml::gapBelowBar;
    menu.frame = {x, y, width, height};
    double rowY = y + ml::verticalPadding;
    for (auto& row : menu.rows) {
        const double h = row.kind == MenuItemKind::separator ? ml::separatorHeight : ml::rowHeight;
        row.frame = {x, rowY, width, h};
        rowY += h;
    }
}

void SimStatusBar::open(StatusItemID id, const std::string& displayName) {
    const auto it = items_.find(id);
    if (it == items_.end())
        return;
    // The delegate may change what the content reads (and announce it) before the rows
    // are asked for; the menu is not open yet, so nothing is rebuilt twice.
    if (auto willOpen = it->second.description.menuWillOpen)
        willOpen();
    // The item is looked up again because the callback may have removed it.
    const auto again = items_.find(id);
    const auto* display = world_.displayNamed(displayName);
    if (again == items_.end() || !display)
        return;
    // Without content the menu opens with no rows: minWidth wide and two paddings tall.
    const auto content = again->second.description.menuContent
                             ? again->second.description.menuContent()
                             : MenuDescription{};
    SimOpenMenu menu;
    menu.item = id;
    menu.display = displayName;
    layOut(menu, content, *display);
    world_.openMenu() = std::move(menu);
    runLoop_.setTrackingMode(true);
}

void SimStatusBar::close() {
    world_.openMenu().reset();
    actions_.clear();
    // Safe to call with no menu open; it just leaves tracking mode.
    runLoop_.setTrackingMode(false);
}

void SimStatusBar::choose(std::size_t row) {
    const auto& menu = world_.openMenu();
    if (!menu || row >= menu->rows.size() || !menu->rows[row].enabled())
        return;
    // The action is copied out because close() clears actions_.
    auto action = row < actions_.size() ? actions_[row] : std::function<void()>();
    // The menu is gone before the action runs, as the system sends it after tracking.
    close();
    if (action)
        action();
}

bool SimStatusBar::handleMouse(EventType type, Point p) {
    const bool down = type == EventType::leftMouseDown || type == EventType::rightMouseDown;
    const bool up = type == EventType::leftMouseUp || type == EventType::rightMouseUp;
    auto& menu = world_.openMenu();
    if (!menu) {
        // The release of the press that opened or closed the menu is taken here so nothing else
        // sees half a click.
        if (up && swallowNextUp_) {
            swallowNextUp_ = false;
            return true;
        }
        // Only a left press opens a menu; a right press over an item is not taken.
        if (type != EventType::leftMouseDown)
            return false;
        const auto hit = itemAt(p);
        if (!hit)
            return false;
        swallowNextUp_ = true;
        open(hit->item, hit->display);
        return true;
    }
    // A point outside the menu frame matches no row, even one that lies beyond it horizontally.
    const auto row = menu->frame.contains(p) ? menu->rowAt(p) : std::nullopt;
    if (type == EventType::mouseMoved) {
        menu->highlighted.reset();
        if (row && menu->rows[*row].enabled())
            menu->highlighted = row;
        return true;
    }
    // A press inside the menu does nothing; rows are chosen on release, so press on the item, drag
    // and release on a row also chooses.
    if (down) {
        swallowNextUp_ = false;
        if (!menu->frame.contains(p)) {
            // Outside, or the item again: the menu closes and the click goes no further.
            close();
            swallowNextUp_ = true;
        }
        return true;
    }
    if (up) {
        swallowNextUp_ = false;
        // A release outside every enabled row leaves the menu open.
        if (row && menu->rows[*row].enabled())
            choose(*row);
        return true;
    }
    // Any other event type is taken without effect while the menu is open.
    return true;
}

bool SimStatusBar::handleKey(EventType type, const std::string& key, std::uint64_t flags) {
    auto& menu = world_.openMenu();
    if (!menu)
        return false;
    // Key-ups and other key events are taken, so nothing behind the menu sees them.
    if (type != EventType::keyDown)
        return true;
    if (key == "escape") {
        close();
        return true;
    }
    if (key == "return") {
        if (menu->highlighted)
            choose(*menu->highlighted);
        return true;
    }
    const auto modifiers = modifiersOf(flags);
    // Keys compare without regard to case and the modifiers must match exactly; the first matching
    // row in menu order is chosen, and a key that matches none is still taken.
    for (std::size_t i = 0; i < menu->rows.size(); ++i) {
        const auto& row = menu->rows[i];
        if (row.enabled() && !row.keyEquivalent.empty() && lower(row.keyEquivalent) == lower(key) &&
            row.keyModifiers == modifiers) {
            choose(i);
            break;
        }
    }
    return true;
}

} // namespace gridmere::sim
