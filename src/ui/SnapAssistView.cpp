#include "ui/SnapAssistView.hpp"

#include "platform/Events.hpp"

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace gridmere {

using namespace snapassist;

namespace {

// "No other windows": its line, and the dark plate it is set on.
constexpr double emptyTextHeight = 28;
constexpr double emptyPlatePadding = 20;
constexpr double emptyPlateRadius = 12;
constexpr double emptyPlateOpacity = 0.5;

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
    const bool emphasized = hovering_ || lit_;
    canvas.fill(background, Color::white(emphasized ? tileHoverFillOpacity : tileFillOpacity));
    if (emphasized)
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
    layoutTiles();
}

void SnapAssistView::hide() {
    shown_ = false;
    for (auto& tile : inView_)
        tile->hide();
}

std::vector<std::shared_ptr<SnapAssistTile>> SnapAssistView::tiles() const {
    std::vector<std::shared_ptr<SnapAssistTile>> made;
    for (const auto& tile : tiles_)
        if (tile)
            made.push_back(tile);
    return made;
}

void SnapAssistView::rebuild() {
    const auto& candidates = model_->candidates();
    std::unordered_map<std::uint32_t, std::shared_ptr<SnapAssistTile>> made;
    for (auto& tile : tiles_)
        if (tile)
            made.emplace(tile->window().id, std::move(tile));
    std::vector<std::shared_ptr<SnapAssistTile>> tiles(candidates.size());
    for (std::size_t i = 0; i < candidates.size() && !made.empty(); ++i) {
        auto it = made.find(candidates[i].id);
        if (it == made.end())
            continue;
        it->second->setWindow(candidates[i]);
        tiles[i] = std::move(it->second);
        made.erase(it);
    }
    for (auto& [id, tile] : made)
        tile->hide();
    tiles_ = std::move(tiles);
    // The cursor stays in the grid: on the same place, or the last tile when the list got
    // shorter than that.
    if (litIndex_ && *litIndex_ >= tiles_.size())
        litIndex_ = tiles_.empty() ? std::nullopt : std::optional<std::size_t>(tiles_.size() - 1);
    scrollBy(0);
    layoutTiles();
}

void SnapAssistView::setLitIndex(std::optional<std::size_t> index) {
    if (index && *index >= slotCount())
        index.reset();
    litIndex_ = index;
    if (litIndex_) {
        // Scrolled just far enough that the whole tile shows, with the grid's inset.
        const Rect tile = frameAt(grid(), *litIndex_);
        if (tile.minY() < gridInset)
            scrollBy(tile.minY() - gridInset);
        else if (tile.maxY() > frame().absHeight() - gridInset)
            scrollBy(tile.maxY() - (frame().absHeight() - gridInset));
    }
    layoutTiles();
}

std::optional<std::uint32_t> SnapAssistView::litWindow() const {
    if (!litIndex_ || *litIndex_ >= slotCount())
        return std::nullopt;
    return model_->candidates()[*litIndex_].id;
}

bool SnapAssistView::keyDown(const KeyEvent& event) {
    const std::size_t n = slotCount();
    if (n == 0)
        return false;
    const std::size_t columns = grid().columns;
    const std::size_t at = litIndex_.value_or(0);
    std::optional<std::size_t> next;
    switch (event.keyCode) {
    case keycode::leftArrow:
        next = at > 0 ? at - 1 : at;
        break;
    case keycode::rightArrow:
        next = at + 1 < n ? at + 1 : at;
        break;
    case keycode::upArrow:
        next = at >= columns ? at - columns : at;
        break;
    case keycode::downArrow:
        next = at + columns < n ? at + columns : at;
        break;
    case keycode::returnKey: {
        if (!litIndex_)
            return true;
        // Held for the call: the pick closes this view's panel.
        auto self = shared_from_this();
        const ManagedWindow window = model_->candidates()[*litIndex_];
        if (onPick_)
            onPick_(window);
        return true;
    }
    default:
        return false;
    }
    setLitIndex(next);
    return true;
}

const std::shared_ptr<SnapAssistTile>& SnapAssistView::tileAt(std::size_t index) {
    auto& tile = tiles_[index];
    if (!tile) {
        const ManagedWindow& window = model_->candidates()[index];
        std::weak_ptr<SnapAssistView> weak = weak_from_this();
        tile = SnapAssistTile::create(platform_, scanner_, window, [weak, window] {
            if (auto self = weak.lock(); self && self->onPick_)
                self->onPick_(window);
        });
    }
    return tile;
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

SnapAssistView::Grid SnapAssistView::grid() const {
    Grid g;
    const double width = frame().absWidth();
    g.columns = columnCount(width, tiles_.size());
    const double c = static_cast<double>(g.columns);
    g.columnWidth =
        std::max(minimumColumnWidth, (width - 2 * gridInset - (c - 1) * gridSpacing) / c);
    const double rowWidth = c * g.columnWidth + (c - 1) * gridSpacing;
    // The grid's content is at least as tall as the zone and centred in it.
    const double rows = contentHeight() - 2 * gridInset;
    const double contentTall = std::max(frame().absHeight(), contentHeight());
    g.top = (contentTall - rows) / 2 - scrollOffset_;
    g.left = (width - rowWidth) / 2;
    return g;
}

Rect SnapAssistView::frameAt(const Grid& g, std::size_t index) const {
    const double col = static_cast<double>(index % g.columns);
    const double row = static_cast<double>(index / g.columns);
    return {g.left + col * (g.columnWidth + gridSpacing),
            g.top + row * (SnapAssistTile::height + gridSpacing), g.columnWidth,
            SnapAssistTile::height};
}

std::size_t SnapAssistView::slotCount() const {
    // The same as long as the view hears every change of the model; a tile is only ever
    // made for a candidate the model still has.
    return std::min(tiles_.size(), model_->candidates().size());
}

std::pair<std::size_t, std::size_t> SnapAssistView::rangeInView(const Grid& g) const {
    const std::size_t n = slotCount();
    if (n == 0)
        return {0, 0};
    const std::size_t rows = (n + g.columns - 1) / g.columns;
    const double pitch = SnapAssistTile::height + gridSpacing;
    const double rowCount = static_cast<double>(rows);
    // Row r spans top + r·pitch to that plus the tile's height; it is in view when that
    // overlaps 0 to the view's height. Clamped in floating point before converting, so a
    // size that is not a number or far out of range shows nothing rather than overflowing.
    const double firstRow = std::floor((-SnapAssistTile::height - g.top) / pitch) + 1;
    const double endRow = std::ceil((frame().absHeight() - g.top) / pitch);
    const double first = std::clamp(std::isnan(firstRow) ? rowCount : firstRow, 0.0, rowCount);
    const double end = std::clamp(std::isnan(endRow) ? 0.0 : endRow, first, rowCount);
    const auto firstIndex = static_cast<std::size_t>(first) * g.columns;
    const auto endIndex = std::min(n, static_cast<std::size_t>(end) * g.columns);
    return {std::min(firstIndex, endIndex), endIndex};
}

std::optional<Rect> SnapAssistView::tileFrame(std::uint32_t id) const {
    const auto& candidates = model_->candidates();
    for (std::size_t i = 0; i < slotCount(); ++i)
        if (candidates[i].id == id)
            return frameAt(grid(), i);
    return std::nullopt;
}

std::vector<SnapAssistTileState> SnapAssistView::tileStates() const {
    const auto& candidates = model_->candidates();
    const Grid g = grid();
    std::vector<SnapAssistTileState> states;
    states.reserve(slotCount());
    for (std::size_t i = 0; i < slotCount(); ++i)
        states.push_back({candidates[i].id, frameAt(g, i), tiles_[i] && tiles_[i]->image()});
    return states;
}

void SnapAssistView::layoutTiles() {
    const Grid g = grid();
    const auto [first, last] = rangeInView(g);
    std::vector<std::shared_ptr<SnapAssistTile>> inView;
    std::vector<std::shared_ptr<View>> children;
    inView.reserve(last - first);
    children.reserve(last - first);
    for (std::size_t i = first; i < last; ++i) {
        const auto& tile = tileAt(i);
        tile->setFrame(frameAt(g, i));
        tile->setLit(litIndex_ == i);
        if (shown_)
            tile->show();
        inView.push_back(tile);
        children.push_back(tile);
    }
    children_.assign(std::move(children));
    // The tiles that left the view drop their thumbnails, as the ones that came into it
    // load theirs. Both lists are short: what fits in one zone.
    std::sort(inView_.begin(), inView_.end());
    auto stays = inView;
    std::sort(stays.begin(), stays.end());
    for (auto& tile : inView_)
        if (!std::binary_search(stays.begin(), stays.end(), tile))
            tile->hide();
    inView_ = std::move(inView);
}

void SnapAssistView::draw(Canvas& canvas) {
    const Rect b = bounds();
    canvas.fill({b, 0, CornerStyle::circular}, Color::black(backdropOpacity));
    if (tiles_.empty()) {
        // White on a dark plate, as the system sets text on dark material: the dimmed
        // zone alone leaves it too faint over a light window (a page behind is dimmed only
        // to mid grey), and grey text is lost on it over a dark one.
        const double width = std::min(canvas.textWidth(emptyText, TextStyleName::title3), b.width);
        const Rect text{b.midX() - width / 2, b.midY() - emptyTextHeight / 2, width,
                        emptyTextHeight};
        const Rect plate = text.insetBy(-emptyPlatePadding, -emptyPlatePadding / 2);
        // Kept inside the zone, which a narrow one would not hold.
        if (const auto inside = plate.intersection(b))
            canvas.fill({*inside, emptyPlateRadius}, Color::black(emptyPlateOpacity));
        canvas.drawText(emptyText, text, TextStyleName::title3, Color::white());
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
    // Every click that lands here picks or cancels, and either closes this panel; so a
    // click that continues a double click began somewhere else — typically on the popover
    // zone whose snap opened this panel under the pointer — and is not meant for the zone.
    if (event.clickCount > 1)
        return;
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
    // Every candidate stays reachable, in or out of view: its tile is made (not shown).
    for (std::size_t i = 0; i < slotCount(); ++i)
        d.children.push_back(tileAt(i).get());
    return d;
}

} // namespace gridmere
