/*
 * Draws snap layouts as small tiled miniatures and arranges them in a grid that takes the pointer,
 * the keyboard and accessibility actions. Each miniature keeps one eased emphasis value per zone,
 * aimed at 1 while that zone is under the pointer or lit by the keyboard, and reads it at the
 * canvas time when drawing. The grid places the miniatures in three columns, passes mouse events
 * to them through its children, and keeps its own keyboard cursor, which it pushes down to the
 * miniatures with setLit. A miniature reports a chosen zone to a closure made by the grid, which
 * adds the layout; keyboard choices reach the same callback through choose.
 */
#include "ui/LayoutGridView.hpp"

#include "platform/Animation.hpp"
#include "platform/Events.hpp"

#include <algorithm>
#include <cmath>
#include <string>

namespace gridmere {

namespace {

// Accessibility action names are this prefix plus the 1-based zone number; accessibility() builds
// them and performAccessibilityAction() matches the same strings.
constexpr const char* actionPrefix = "Snap to zone ";

} // namespace

// --- LayoutMiniatureView ------------------------------------------------------------------

LayoutMiniatureView::LayoutMiniatureView(SnapLayout layout, std::function<void(int)> onSelect,
                                         Size size)
    : layout_(std::move(layout)), onSelect_(std::move(onSelect)), size_(size),
      emphasis_(layout_.zones.size()) {
    // emphasis_ was sized to the zone count in the initializer list, so every zone starts plain.
    setFrame({{0, 0}, size_});
}

Size LayoutMiniatureView::sizeFor(Size screen) {
    // A screen's size comes from the system: anything but a finite, positive size of a
    // screen on which the built-in layouts turn gets the landscape miniature.
    const double w = screen.width;
    const double h = screen.height;
    // Example: a 1080 by 1920 screen gives 92 * 1080 / 1920 = 51.75, rounded to 52, above the
    // floor of 46, so the miniature is 52 by 92.
    if (!(std::isfinite(w) && std::isfinite(h) && w > 0 && LayoutCatalog::isTall(screen)))
        return defaultSize;
    // Whole points, so the tiles' edges fall on the same pixels as the landscape ones'.
    return {std::max(std::round(width * w / h), width / 2), width};
}

double LayoutMiniatureView::Emphasis::at(double now) const {
    // Past the duration the target is returned exactly, so a finished fade stops at 0 or 1.
    if (now >= start + highlightDuration)
        return to;
    const double progress =
        timingProgress(TimingFunctionName::easeOut, (now - start) / highlightDuration);
    return from + (to - from) * progress;
}

void LayoutMiniatureView::draw(Canvas& canvas) {
    const double now = canvas.time();
    for (std::size_t i = 0; i < layout_.zones.size(); ++i) {
        const auto& z = layout_.zones[i];
        // Zones are in unit coordinates; scaling by size_ turns them into points within the
        // miniature.
        const Rect zone{z.x * size_.width, z.y * size_.height, z.w * size_.width,
                        z.h * size_.height};
        // Each tile is inset by spacing_ on every side, so two neighbouring tiles show a gap of
        // twice spacing_.
        const RoundedRect tile{zone.insetBy(spacing_, spacing_), tileRadius,
                               CornerStyle::continuous};
        // The plain look and the accent blend as the highlight comes and goes.
        const double lit = emphasis_[i].at(now);
        // The plain fill is always drawn; the accent lies over it at opacity lit, and the border
        // fades out as lit nears 1 and is gone at 1.
        canvas.fill(tile, Color::primary(tileFillOpacity));
        if (lit > 0)
            canvas.fill(tile, Color::accent(lit));
        if (lit < 1)
            canvas.strokeInside(tile, tileBorder, Color::primary(tileBorderOpacity * (1 - lit)));
        if (showsZoneNumbers_) {
            // White on the accent, the label colour on the plain tile.
            const std::string number = std::to_string(i + 1);
            const double w = canvas.textWidth(number, TextStyleName::caption);
            // The ink flips at halfway through the fade, not at its end.
            const Color ink = lit >= 0.5 ? Color::white() : Color::primary(0.8);
            canvas.drawText(number, {zone.midX() - w / 2, zone.minY(), w, zone.height},
                            TextStyleName::caption, ink);
        }
    }
}

std::optional<int> LayoutMiniatureView::zoneIndex(Point p) const {
    // The point is brought into unit coordinates so it can be tested against the zones directly; a
    // point over no zone gives nullopt.
    const double nx = p.x / size_.width;
    const double ny = p.y / size_.height;
    for (std::size_t i = 0; i < layout_.zones.size(); ++i) {
        const auto& z = layout_.zones[i];
        if (z.x <= nx && nx < z.x + z.w && z.y <= ny && ny < z.y + z.h)
            return static_cast<int>(i);
    }
    return std::nullopt;
}

void LayoutMiniatureView::setHovered(std::optional<int> zone, double now) {
    // Returning on an unchanged zone keeps repeated mouse-moved events inside one zone from
    // restarting its fade.
    if (zone == hovered_)
        return;
    hovered_ = zone;
    updateEmphasis(now);
}

void LayoutMiniatureView::setLit(std::optional<int> zone, double now) {
    if (zone == lit_)
        return;
    lit_ = zone;
    updateEmphasis(now);
}

void LayoutMiniatureView::updateEmphasis(double now) {
    for (std::size_t i = 0; i < emphasis_.size(); ++i) {
        const auto is = [i](const std::optional<int>& zone) {
            return zone && static_cast<std::size_t>(*zone) == i;
        };
        // Hover and keyboard light are independent, so two zones of one miniature can be lit at
        // once.
        const double target = is(hovered_) || is(lit_) ? 1 : 0;
        auto& e = emphasis_[i];
        // A zone already heading to its target keeps its running fade.
        if (e.to == target)
            continue;
        // The new fade starts from the value shown now, so a reversal midway continues smoothly;
        // for instance a tile halfway lit that loses the pointer eases down from that value
        // instead of jumping.
        e = {e.at(now), target, now};
    }
}

void LayoutMiniatureView::mouseEntered(const MouseEvent& event) {
    setHovered(zoneIndex(event.location), event.timestamp);
}

void LayoutMiniatureView::mouseMoved(const MouseEvent& event) {
    setHovered(zoneIndex(event.location), event.timestamp);
}

void LayoutMiniatureView::mouseExited(const MouseEvent& event) {
    // Leaving the miniature clears only the hover; a keyboard-lit zone stays lit.
    setHovered(std::nullopt, event.timestamp);
}

void LayoutMiniatureView::mouseDown(const MouseEvent& event) {
    // A press outside every zone, such as in the margin around the tiles' unit rectangles, chooses
    // nothing.
    if (const auto zone = zoneIndex(event.location))
        select(*zone);
}

void LayoutMiniatureView::select(int zone) {
    // A copy: the callback may close the popover, and this view with it.
    auto onSelect = onSelect_;
    if (onSelect)
        onSelect(zone);
}

AccessibilityDescription LayoutMiniatureView::accessibility() {
    AccessibilityDescription d;
    d.role = ax::roleButton;
    d.label = layout_.name + " layout, " + std::to_string(layout_.zones.size()) + " zones";
    d.hint = "Choose a zone to snap the window into";
    d.isButton = true;
    for (std::size_t i = 0; i < layout_.zones.size(); ++i)
        d.actions.push_back(actionPrefix + std::to_string(i + 1));
    // Only the keyboard-lit zone is reported as the value; a hovered zone is not.
    if (lit_)
        d.value = "Zone " + std::to_string(*lit_ + 1) + " of " +
                  std::to_string(layout_.zones.size()) + ", selected";
    return d;
}

bool LayoutMiniatureView::performAccessibilityAction(std::string_view name) {
    for (std::size_t i = 0; i < layout_.zones.size(); ++i)
        if (name == actionPrefix + std::to_string(i + 1)) {
            select(static_cast<int>(i));
            return true;
        }
    // Unknown action names are refused so the caller can handle them.
    return false;
}

// --- LayoutGridView --------------------------------------------------------------------

LayoutGridView::LayoutGridView(std::vector<SnapLayout> layouts,
                               std::function<void(const SnapLayout&, int)> onSelect,
                               Size miniatureSize)
    : layouts_(std::move(layouts)), onSelect_(std::move(onSelect)), miniatureSize_(miniatureSize),
      background_(std::make_shared<VisualEffectBlur>(Material::popover)) {
    // fittingSize depends only on the layout count and miniatureSize_, so it is valid before any
    // miniature exists.
    setFrame({{0, 0}, fittingSize()});
    background_->setFrame(bounds());
    // Rows are filled left to right; the three columns are centred in the content width,
    // which they fill exactly.
    const double columnWidth = miniatureSize_.width;
    const double contentWidth = columns * columnWidth + (columns - 1) * spacing;
    // With the defaults, contentWidth is 3 * 92 + 2 * 12 = 300, the frame is 328 wide, and left
    // comes to the inset, 14.
    const double left = inset + (bounds().absWidth() - 2 * inset - contentWidth) / 2;
    for (std::size_t i = 0; i < layouts_.size(); ++i) {
        const auto column = static_cast<double>(i % columns);
        const auto row = static_cast<double>(i / columns);
        auto mini = std::make_shared<LayoutMiniatureView>(
            layouts_[i],
            [this, i](int zone) {
                // Like choose, the callback and the layout are copied before the call, since the
                // call may destroy this grid.
                auto onSelect = onSelect_;
                const SnapLayout layout = layouts_[i];
                if (onSelect)
                    onSelect(layout, zone);
            },
            miniatureSize_);
        // Example: layout 4 (0-based) sits in column 1, row 1, at x = 14 + 104 = 118, y = 14 + 70
        // = 84.
        mini->setFrame({left + column * (columnWidth + spacing),
                        inset + row * (miniatureSize_.height + spacing), columnWidth,
                        miniatureSize_.height});
        miniatures_.push_back(mini);
        children_.add(std::move(mini));
    }
}

std::optional<LayoutGridView::HoveredZone> LayoutGridView::hoveredZone() const {
    std::optional<HoveredZone> hovered;
    // The loop does not stop at a hit; if several miniatures report a hover, the last one is
    // answered.
    for (const auto& mini : miniatures_)
        if (const auto zone = mini->hovered())
            hovered = HoveredZone{mini->layout().id, *zone};
    return hovered;
}

void LayoutGridView::useKeyboard(std::function<void()> onCancel, double now) {
    onCancel_ = std::move(onCancel);
    // An empty onCancel turns keys off; usesKeyboard() follows onCancel_ the same way.
    takesKeys_ = static_cast<bool>(onCancel_);
    // A cursor to start from, where the eye starts: the first zone of the first layout.
    if (!lit_)
        for (std::size_t i = 0; i < miniatures_.size(); ++i)
            if (!layouts_[i].zones.empty()) {
                // A grid whose layouts all lack zones is left with nothing lit.
                light(LitZone{i, 0}, now);
                break;
            }
}

void LayoutGridView::light(std::optional<LitZone> zone, double now) {
    for (std::size_t i = 0; i < miniatures_.size(); ++i) {
        // Every miniature is updated, so lighting one zone clears the light in all others and
        // turns their zone numbers off.
        miniatures_[i]->setLit(
            zone && zone->layout == i ? std::optional<int>(zone->zone) : std::nullopt, now);
        // The lit miniature numbers its zones, for the second digit.
        miniatures_[i]->setShowsZoneNumbers(zone && zone->layout == i);
    }
    lit_ = zone;
}

void LayoutGridView::step(int direction, double now) {
    // Every zone of every miniature in one reading order; empty layouts are passed over.
    std::vector<LitZone> order;
    for (std::size_t i = 0; i < layouts_.size(); ++i)
        for (std::size_t z = 0; z < layouts_[i].zones.size(); ++z)
            order.push_back({i, static_cast<int>(z)});
    if (order.empty())
        return;
    // A lit zone missing from the order, or none at all, starts the cursor at the first zone.
    const auto at = lit_ ? std::find(order.begin(), order.end(), *lit_) : order.end();
    if (at == order.end()) {
        light(order.front(), now);
        return;
    }
    // Example: layouts of 2 and 3 zones give the order (0,0), (0,1), (1,0), (1,1), (1,2); from
    // (0,1), right moves to (1,0).
    const auto index = static_cast<std::ptrdiff_t>(at - order.begin()) + direction;
    // The ends stop the cursor rather than wrapping it round to the other end.
    if (index >= 0 && index < static_cast<std::ptrdiff_t>(order.size()))
        light(order[static_cast<std::size_t>(index)], now);
}

void LayoutGridView::stepRow(int direction, double now) {
    if (!lit_) {
        // With nothing lit, up and down start where right would, at the first zone.
        step(1, now);
        return;
    }
    // The next miniature straight above or below with zones; past the grid, nothing.
    auto target = static_cast<std::ptrdiff_t>(lit_->layout);
    const auto count = static_cast<std::ptrdiff_t>(layouts_.size());
    do
        target += direction * columns;
    while (target >= 0 && target < count &&
           layouts_[static_cast<std::size_t>(target)].zones.empty());
    if (target < 0 || target >= count)
        return;
    const auto& zones = layouts_[static_cast<std::size_t>(target)].zones;
    // The zone index is kept where the target has it; otherwise its last zone is taken, so zone 3
    // going to a 2-zone layout lights zone 1.
    light(LitZone{static_cast<std::size_t>(target),
                  std::min(lit_->zone, static_cast<int>(zones.size()) - 1)},
          now);
}

void LayoutGridView::choose(std::size_t layout, int zone) {
    // Copies: the callback closes the popover, and this view with it.
    auto onSelect = onSelect_;
    // The layout index must be valid; both callers pass an index already lit or typed.
    const SnapLayout chosen = layouts_[layout];
    if (onSelect)
        onSelect(chosen, zone);
}

bool LayoutGridView::keyDown(const KeyEvent& event) {
    if (!takesKeys_)
        return false;
    const double now = event.timestamp;
    switch (event.keyCode) {
    case keycode::escape: {
        auto onCancel = onCancel_;
        // The copy keeps the callback alive while it runs, since cancelling may close the popover.
        onCancel();
        return true;
    }
    case keycode::returnKey:
        // Return with nothing lit is still consumed.
        if (lit_)
            choose(lit_->layout, lit_->zone);
        return true;
    case keycode::leftArrow:
    case keycode::rightArrow:
        // An arrow abandons a half-typed layout number.
        typedLayout_.reset();
        step(event.keyCode == keycode::leftArrow ? -1 : 1, now);
        return true;
    case keycode::upArrow:
    case keycode::downArrow:
        typedLayout_.reset();
        stepRow(event.keyCode == keycode::upArrow ? -1 : 1, now);
        return true;
    default:
        break;
    }
    // Digits 1 to 9: the layout's number, then its zone's. A number that names nothing is
    // swallowed, as a popover taking keys takes every key it is given.
    if (event.key.size() != 1 || event.key[0] < '1' || event.key[0] > '9')
        return false;
    // Typed digits are 1-based; '1' becomes index 0.
    const auto digit = static_cast<std::size_t>(event.key[0] - '1');
    if (typedLayout_) {
        const std::size_t layout = *typedLayout_;
        // A zone digit past the layout's zones leaves the typed layout waiting: on a 4-zone
        // layout, typing 5 does nothing, then 3 chooses zone index 2.
        if (digit < layouts_[layout].zones.size()) {
            typedLayout_.reset();
            choose(layout, static_cast<int>(digit));
        }
        return true;
    }
    // A first digit naming a layout with zones remembers it and lights its first zone; any other
    // digit is swallowed.
    if (digit < layouts_.size() && !layouts_[digit].zones.empty()) {
        typedLayout_ = digit;
        light(LitZone{digit, 0}, now);
    }
    return true;
}

void LayoutGridView::drawBadges(Canvas& canvas) const {
    // A small dark keycap over each miniature's top-left corner, reaching out into the
    // margin so the zones stay visible.
    for (std::size_t i = 0; i < miniatures_.size(); ++i) {
        const Rect m = miniatures_[i]->frame();
        // With offset 7 and size 16, the badge reaches 7 points past the miniature's corner and 9
        // into it, still inside the 14-point inset.
        const Rect badge{m.minX() - badgeOffset, m.minY() - badgeOffset, badgeSize, badgeSize};
        const bool lit = lit_ && lit_->layout == i;
        canvas.fill({badge, badgeSize / 2, CornerStyle::circular},
                    lit ? Color::accent() : Color::black(0.72));
        const std::string number = std::to_string(i + 1);
        const double w = canvas.textWidth(number, TextStyleName::caption);
        canvas.drawText(number, {badge.midX() - w / 2, badge.minY(), w, badge.height},
                        TextStyleName::caption, Color::white());
    }
}

Size LayoutGridView::fittingSize() {
    const auto count = layouts_.size();
    // Rows round up: 7 layouts need 3 rows, giving a height of 3 * 58 + 2 * 12 + 28 = 226; no
    // layouts leave only the two insets, 28.
    const auto rows = static_cast<double>((count + columns - 1) / columns);
    const double gridHeight = rows > 0 ? rows * miniatureSize_.height + (rows - 1) * spacing : 0;
    return {columns * miniatureSize_.width + (columns - 1) * spacing + 2 * inset,
            gridHeight + 2 * inset};
}

void LayoutGridView::draw(Canvas& canvas) {
    const RoundedRect shape{bounds(), cornerRadius, CornerStyle::continuous};
    // Background, tint, miniatures and badges are clipped to the rounded shape; restoring first
    // lets the border stroke run unclipped along its edge.
    canvas.save();
    canvas.clip(shape);
    background_->draw(canvas);
    canvas.fill({bounds(), 0, CornerStyle::continuous}, Color::white(tintOpacity));
    children_.draw(canvas);
    if (usesKeyboard())
        drawBadges(canvas);
    canvas.restore();
    canvas.strokeInside(shape, borderWidth, Color::white(borderOpacity));
}

AccessibilityDescription LayoutGridView::accessibility() {
    AccessibilityDescription d;
    // Only the miniatures are listed as children, so the background is not among them.
    d.role = ax::roleGroup;
    for (const auto& mini : miniatures_)
        d.children.push_back(mini.get());
    return d;
}

} // namespace gridmere
