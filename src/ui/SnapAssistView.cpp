#include "ui/SnapAssistView.hpp"

#include <algorithm>
#include <cmath>
#include <map>

namespace gridmere {

using namespace snapassist;

namespace {

// An opaque sRGB grey of the given white level.
Color grey(double white) {
    return Color::rgb(white, white, white);
}

} // namespace

// --- SnapAssistTile -------------------------------------------------------------------

std::shared_ptr<SnapAssistTile> SnapAssistTile::create(Platform& platform,
                                                       std::shared_ptr<WindowScanner> scanner,
                                                       ManagedWindow window,
                                                       std::function<void()> onTap) {
    return std::shared_ptr<SnapAssistTile>(
        new SnapAssistTile(platform, std::move(scanner), std::move(window), std::move(onTap)));
}

SnapAssistTile::SnapAssistTile(Platform& platform, std::shared_ptr<WindowScanner> scanner,
                               ManagedWindow window, std::function<void()> onTap)
    : platform_(platform), scanner_(std::move(scanner)), window_(std::move(window)),
      onTap_(std::move(onTap)) {}

void SnapAssistTile::setWindow(ManagedWindow window) {
    const bool newId = window.id != window_.id;
    window_ = std::move(window);
    if (newId && shown_)
        load();
}

void SnapAssistTile::show() {
    if (shown_)
        return;
    shown_ = true;
    load();
}

void SnapAssistTile::hide() {
    shown_ = false;
    ++generation_;
    image_.reset();
    hovering_ = false;
}

void SnapAssistTile::load() {
    const std::uint64_t generation = ++generation_;
    // Started from the run loop, as a task is, so showing a tile never waits for the
    // permission check; the capture itself runs in the scanner's background job.
    std::weak_ptr<SnapAssistTile> weak = weak_from_this();
    platform_.runLoop.post([weak, generation] {
        auto self = weak.lock();
        if (!self || self->generation_ != generation || !self->scanner_)
            return;
        self->scanner_->thumbnail(self->window_.id, thumbnailMaxSize,
                                  [weak, generation](ImageRef image) {
                                      auto tile = weak.lock();
                                      // An absent thumbnail leaves the icon in place.
                                      if (tile && tile->generation_ == generation && image)
                                          tile->image_ = std::move(image);
                                  });
    });
}

ImageRef SnapAssistTile::appIcon() const {
    if (auto icon = platform_.workspace.applicationIcon(window_.pid))
        return icon;
    return platform_.workspace.genericApplicationIcon();
}

void SnapAssistTile::draw(Canvas& canvas) {
    const Rect b = bounds();
    const RoundedRect background{b, tileCornerRadius};
    canvas.fill(background, Color::white(hovering_ ? tileHoverFillOpacity : tileFillOpacity));
    if (hovering_)
        canvas.strokeInside(background, tileHoverBorderWidth, Color::accent());

    const Rect inner = b.insetBy(tileInset, tileInset);
    const Rect preview{inner.minX(), inner.minY(), inner.absWidth(), previewHeight};
    canvas.save();
    canvas.clip({preview, previewCornerRadius});
    canvas.fill({preview, previewCornerRadius}, grey(previewGrey));
    if (image_) {
        canvas.drawImage(*image_, preview.insetBy(thumbnailInset, thumbnailInset));
    } else if (auto icon = appIcon()) {
        canvas.drawImage(*icon, {preview.midX() - iconSide / 2, preview.midY() - iconSide / 2,
                                 iconSide, iconSide});
    }
    canvas.restore();

    // One line, centred, truncated at the end when it is wider than the tile.
    const std::string text = caption(window_);
    const Rect line{inner.minX(), preview.maxY() + tileStackSpacing, inner.absWidth(),
                    captionHeight};
    const double width = std::min(canvas.textWidth(text, TextStyleName::caption), line.width);
    canvas.drawText(text, {line.midX() - width / 2, line.minY(), width, line.height},
                    TextStyleName::caption, Color::white());
}

void SnapAssistTile::mouseEntered(const MouseEvent& /*event*/) {
    hovering_ = true;
}

void SnapAssistTile::mouseExited(const MouseEvent& /*event*/) {
    hovering_ = false;
}

void SnapAssistTile::mouseDown(const MouseEvent& /*event*/) {
    // The tap may end Snap Assist and with it this tile's zone: held for the call.
    auto self = shared_from_this();
    if (onTap_)
        onTap_();
}

AccessibilityDescription SnapAssistTile::accessibility() {
    AccessibilityDescription d;
    d.role = ax::roleButton;
    d.label = label(window_);
    d.hint = tileHint;
    d.isButton = true;
    d.actions = {ax::actionPress};
    return d;
}

bool SnapAssistTile::performAccessibilityAction(std::string_view name) {
    if (name != ax::actionPress)
        return false;
    mouseDown({});
    return true;
}

// --- SnapAssistView -------------------------------------------------------------------

std::shared_ptr<SnapAssistView> SnapAssistView::create(Platform& platform,
                                                       std::shared_ptr<WindowScanner> scanner,
                                                       std::shared_ptr<SnapAssistZoneModel> model,
                                                       int zoneNumber, OnPick onPick,
                                                       std::function<void()> onCancel) {
    std::shared_ptr<SnapAssistView> view(
        new SnapAssistView(platform, std::move(scanner), std::move(model), zoneNumber,
                           std::move(onPick), std::move(onCancel)));
    std::weak_ptr<SnapAssistView> weak = view;
    view->model_->onChange = [weak] {
        if (auto self = weak.lock())
            self->rebuild();
    };
    view->rebuild();
    return view;
}

SnapAssistView::SnapAssistView(Platform& platform, std::shared_ptr<WindowScanner> scanner,
                               std::shared_ptr<SnapAssistZoneModel> model, int zoneNumber,
                               OnPick onPick, std::function<void()> onCancel)
    : platform_(platform), scanner_(std::move(scanner)), model_(std::move(model)),
      zoneNumber_(zoneNumber), onPick_(std::move(onPick)), onCancel_(std::move(onCancel)) {}

SnapAssistView::~SnapAssistView() {
    if (model_)
        model_->onChange = nullptr;
}

void SnapAssistView::show() {
    shown_ = true;
    for (auto& tile : tiles_)
        tile->show();
}

void SnapAssistView::hide() {
    shown_ = false;
    for (auto& tile : tiles_)
        tile->hide();
}

void SnapAssistView::rebuild() {
    std::map<std::uint32_t, std::shared_ptr<SnapAssistTile>> old;
    for (auto& tile : tiles_)
        old.emplace(tile->window().id, tile);
    std::vector<std::shared_ptr<SnapAssistTile>> tiles;
    std::weak_ptr<SnapAssistView> weak = weak_from_this();
    for (const auto& window : model_->candidates()) {
        auto it = old.find(window.id);
        if (it != old.end()) {
            it->second->setWindow(window);
            tiles.push_back(it->second);
            old.erase(it);
            continue;
        }
        auto tile = SnapAssistTile::create(platform_, scanner_, window, [weak, window] {
            if (auto self = weak.lock(); self && self->onPick_)
                self->onPick_(window);
        });
        if (shown_)
            tile->show();
        tiles.push_back(std::move(tile));
    }
    for (auto& [id, tile] : old)
        tile->hide();
    tiles_ = std::move(tiles);
    children_ = ChildViews();
    for (auto& tile : tiles_)
        children_.add(tile);
    scrollBy(0);
}

double SnapAssistView::contentHeight() const {
    const std::size_t n = tiles_.size();
    if (n == 0)
        return 0;
    const std::size_t columns = columnCount(frame().absWidth(), n);
    const std::size_t rows = (n + columns - 1) / columns;
    return static_cast<double>(rows) * SnapAssistTile::height +
           static_cast<double>(rows - 1) * gridSpacing + 2 * gridInset;
}

void SnapAssistView::scrollBy(double dy) {
    const double limit = std::max(0.0, contentHeight() - frame().absHeight());
    const double next = scrollOffset_ + (std::isfinite(dy) ? dy : 0);
    scrollOffset_ = std::clamp(next, 0.0, limit);
}

std::vector<Rect> SnapAssistView::tileFrames() const {
    std::vector<Rect> frames;
    const std::size_t n = tiles_.size();
    if (n == 0)
        return frames;
    const double width = frame().absWidth();
    const std::size_t columns = columnCount(width, n);
    const double c = static_cast<double>(columns);
    const double columnWidth =
        std::max(minimumColumnWidth, (width - 2 * gridInset - (c - 1) * gridSpacing) / c);
    const double rowWidth = c * columnWidth + (c - 1) * gridSpacing;
    // The grid's content is at least as tall as the zone and centred in it.
    const double grid = contentHeight() - 2 * gridInset;
    const double contentTall = std::max(frame().absHeight(), contentHeight());
    const double top = (contentTall - grid) / 2 - scrollOffset_;
    const double left = (width - rowWidth) / 2;
    for (std::size_t i = 0; i < n; ++i) {
        const double col = static_cast<double>(i % columns);
        const double row = static_cast<double>(i / columns);
        frames.push_back({left + col * (columnWidth + gridSpacing),
                          top + row * (SnapAssistTile::height + gridSpacing), columnWidth,
                          SnapAssistTile::height});
    }
    return frames;
}

void SnapAssistView::layoutTiles() {
    const auto frames = tileFrames();
    for (std::size_t i = 0; i < tiles_.size(); ++i)
        tiles_[i]->setFrame(frames[i]);
}

void SnapAssistView::draw(Canvas& canvas) {
    const Rect b = bounds();
    canvas.fill({b, 0, CornerStyle::circular}, Color::black(backdropOpacity));
    if (tiles_.empty()) {
        const double width = std::min(canvas.textWidth(emptyText, TextStyleName::title3), b.width);
        canvas.drawText(emptyText, {b.midX() - width / 2, b.midY() - 14, width, 28},
                        TextStyleName::title3, Color::secondary());
        return;
    }
    layoutTiles();
    canvas.save();
    canvas.clip({b, 0, CornerStyle::circular});
    children_.draw(canvas);
    // The scroll indicator, while the grid is taller than the zone.
    const double content = contentHeight();
    if (content > b.height) {
        const double track = b.height - 8;
        const double knob = std::max(24.0, track * b.height / content);
        const double y = 4 + (track - knob) * scrollOffset_ / (content - b.height);
        canvas.fill({{b.maxX() - 9, y, 5, knob}, 2.5}, Color::white(0.5));
    }
    canvas.restore();
}

void SnapAssistView::mouseDown(const MouseEvent& event) {
    layoutTiles();
    // Held for the call: a pick or a cancel may close this view's panel.
    auto self = shared_from_this();
    if (!children_.mouseDown(event) && onCancel_)
        onCancel_();
}

void SnapAssistView::scrollWheel(const ScrollEvent& event) {
    // Positive y moves the content down, towards its top: the offset shrinks.
    scrollBy(-event.delta.y);
    // The tile now under the pointer is the highlighted one, as after a move.
    layoutTiles();
    children_.mouseMoved({event.location, event.timestamp});
}

AccessibilityDescription SnapAssistView::accessibility() {
    AccessibilityDescription d;
    d.role = ax::roleGroup;
    d.label = viewLabel(zoneNumber_);
    for (auto& tile : tiles_)
        d.children.push_back(tile.get());
    return d;
}

} // namespace gridmere
