#include "ui/LayoutGridView.hpp"

#include "platform/Animation.hpp"

#include <algorithm>
#include <cmath>
#include <string>

namespace gridmere {

namespace {

constexpr const char* actionPrefix = "Snap to zone ";

} // namespace

// --- LayoutMiniatureView ------------------------------------------------------------------

LayoutMiniatureView::LayoutMiniatureView(SnapLayout layout, std::function<void(int)> onSelect,
                                         Size size)
    : layout_(std::move(layout)), onSelect_(std::move(onSelect)), size_(size),
      emphasis_(layout_.zones.size()) {
    setFrame({{0, 0}, size_});
}

Size LayoutMiniatureView::sizeFor(Size screen) {
    // A screen's size comes from the system: anything but a finite, positive size of a
    // screen on which the built-in layouts turn gets the landscape miniature.
    const double w = screen.width;
    const double h = screen.height;
    if (!(std::isfinite(w) && std::isfinite(h) && w > 0 && LayoutCatalog::isTall(screen)))
        return defaultSize;
    // Whole points, so the tiles' edges fall on the same pixels as the landscape ones'.
    return {std::max(std::round(width * w / h), width / 2), width};
}

double LayoutMiniatureView::Emphasis::at(double now) const {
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
        const Rect zone{z.x * size_.width, z.y * size_.height, z.w * size_.width,
                        z.h * size_.height};
        const RoundedRect tile{zone.insetBy(spacing_, spacing_), tileRadius,
                               CornerStyle::continuous};
        // The plain look and the accent blend as the highlight comes and goes.
        const double lit = emphasis_[i].at(now);
        canvas.fill(tile, Color::primary(tileFillOpacity));
        if (lit > 0)
            canvas.fill(tile, Color::accent(lit));
        if (lit < 1)
            canvas.strokeInside(tile, tileBorder, Color::primary(tileBorderOpacity * (1 - lit)));
    }
}

std::optional<int> LayoutMiniatureView::zoneIndex(Point p) const {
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
    if (zone == hovered_)
        return;
    hovered_ = zone;
    for (std::size_t i = 0; i < emphasis_.size(); ++i) {
        const double target = hovered_ && static_cast<std::size_t>(*hovered_) == i ? 1 : 0;
        auto& e = emphasis_[i];
        if (e.to == target)
            continue;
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
    setHovered(std::nullopt, event.timestamp);
}

void LayoutMiniatureView::mouseDown(const MouseEvent& event) {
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
    return d;
}

bool LayoutMiniatureView::performAccessibilityAction(std::string_view name) {
    for (std::size_t i = 0; i < layout_.zones.size(); ++i)
        if (name == actionPrefix + std::to_string(i + 1)) {
            select(static_cast<int>(i));
            return true;
        }
    return false;
}

// --- LayoutGridView --------------------------------------------------------------------

LayoutGridView::LayoutGridView(std::vector<SnapLayout> layouts,
                               std::function<void(const SnapLayout&, int)> onSelect,
                               Size miniatureSize)
    : layouts_(std::move(layouts)), onSelect_(std::move(onSelect)), miniatureSize_(miniatureSize),
      background_(std::make_shared<VisualEffectBlur>(Material::popover)) {
    setFrame({{0, 0}, fittingSize()});
    background_->setFrame(bounds());
    // Rows are filled left to right; the three columns are centred in the content width,
    // which they fill exactly.
    const double columnWidth = miniatureSize_.width;
    const double contentWidth = columns * columnWidth + (columns - 1) * spacing;
    const double left = inset + (bounds().absWidth() - 2 * inset - contentWidth) / 2;
    for (std::size_t i = 0; i < layouts_.size(); ++i) {
        const auto column = static_cast<double>(i % columns);
        const auto row = static_cast<double>(i / columns);
        auto mini = std::make_shared<LayoutMiniatureView>(
            layouts_[i],
            [this, i](int zone) {
                auto onSelect = onSelect_;
                const SnapLayout layout = layouts_[i];
                if (onSelect)
                    onSelect(layout, zone);
            },
            miniatureSize_);
        mini->setFrame({left + column * (columnWidth + spacing),
                        inset + row * (miniatureSize_.height + spacing), columnWidth,
                        miniatureSize_.height});
        miniatures_.push_back(mini);
        children_.add(std::move(mini));
    }
}

std::optional<LayoutGridView::HoveredZone> LayoutGridView::hoveredZone() const {
    std::optional<HoveredZone> hovered;
    for (const auto& mini : miniatures_)
        if (const auto zone = mini->hovered())
            hovered = HoveredZone{mini->layout().id, *zone};
    return hovered;
}

Size LayoutGridView::fittingSize() {
    const auto count = layouts_.size();
    const auto rows = static_cast<double>((count + columns - 1) / columns);
    const double gridHeight = rows > 0 ? rows * miniatureSize_.height + (rows - 1) * spacing : 0;
    return {columns * miniatureSize_.width + (columns - 1) * spacing + 2 * inset,
            gridHeight + 2 * inset};
}

void LayoutGridView::draw(Canvas& canvas) {
    const RoundedRect shape{bounds(), cornerRadius, CornerStyle::continuous};
    canvas.save();
    canvas.clip(shape);
    background_->draw(canvas);
    canvas.fill({bounds(), 0, CornerStyle::continuous}, Color::white(tintOpacity));
    children_.draw(canvas);
    canvas.restore();
    canvas.strokeInside(shape, borderWidth, Color::white(borderOpacity));
}

AccessibilityDescription LayoutGridView::accessibility() {
    AccessibilityDescription d;
    d.role = ax::roleGroup;
    for (const auto& mini : miniatures_)
        d.children.push_back(mini.get());
    return d;
}

} // namespace gridmere
