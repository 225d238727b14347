#pragma once

#include "core/Layout.hpp"
#include "platform/View.hpp"
#include "ui/ChildViews.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace gridmere {

// One layout drawn small: each zone a rounded tile; the zone under the pointer lights up
// in the accent colour and a click on it reports its index.
class LayoutMiniatureView final : public View {
public:
    // The miniature of a landscape screen.
    static constexpr double width = 92;
    static constexpr double height = 58;
    static constexpr Size defaultSize{width, height};
    static constexpr double tileRadius = 4;
    static constexpr double tileBorder = 0.5;
    static constexpr double tileFillOpacity = 0.16;
    static constexpr double tileBorderOpacity = 0.25;
    static constexpr double highlightDuration = 0.1; // ease-out

    LayoutMiniatureView(SnapLayout layout, std::function<void(int)> onSelect,
                        Size size = defaultSize);

    // The miniature's size for a screen of this size: the landscape one, or for a screen
    // taller than it is wide (where the built-in layouts turn) one as tall as the landscape
    // one is wide and in the screen's proportions (at least half as wide as tall).
    static Size sizeFor(Size screen);

    const SnapLayout& layout() const { return layout_; }
    Size size() const { return size_; }
    // The zone under the pointer, if any.
    std::optional<int> hovered() const { return hovered_; }
    // The zone the keyboard has lit, if any: drawn as a hovered one, and what accessibility
    // reports as selected.
    std::optional<int> lit() const { return lit_; }
    void setLit(std::optional<int> zone, double now);
    // Whether each zone shows its 1-based number, for typing it.
    void setShowsZoneNumbers(bool shows) { showsZoneNumbers_ = shows; }
    // Inset of every drawn tile from its zone's rectangle.
    double spacing() const { return spacing_; }

    Size fittingSize() override { return size_; }
    void draw(Canvas& canvas) override;
    void mouseEntered(const MouseEvent& event) override;
    void mouseMoved(const MouseEvent& event) override;
    void mouseExited(const MouseEvent& event) override;
    void mouseDown(const MouseEvent& event) override;
    AccessibilityDescription accessibility() override;
    bool performAccessibilityAction(std::string_view name) override;

private:
    // How lit a zone's tile is (0 plain, 1 the accent), easing towards its target.
    struct Emphasis {
        double from = 0;
        double to = 0;
        double start = 0;
        double at(double now) const;
    };

    // The zone whose full unit rectangle holds the point, gaps included: right and lower
    // edges belong to the next zone.
    std::optional<int> zoneIndex(Point p) const;
    void setHovered(std::optional<int> zone, double now);
    // Eases every zone towards being lit when it is hovered or keyboard-lit.
    void updateEmphasis(double now);
    void select(int zone);

    SnapLayout layout_;
    std::function<void(int)> onSelect_;
    Size size_;
    std::optional<int> hovered_;
    std::optional<int> lit_;
    bool showsZoneNumbers_ = false;
    double spacing_ = 2;
    std::vector<Emphasis> emphasis_; // one per zone
};

// The popover's material: what lies behind the window, blurred, under the popover tint.
class VisualEffectBlur final : public View {
public:
    explicit VisualEffectBlur(Material material) : material_(material) {}
    Material material() const { return material_; }
    Size fittingSize() override { return bounds().size(); }
    void draw(Canvas& canvas) override { canvas.drawMaterial(material_, bounds()); }
    AccessibilityDescription accessibility() override {
        AccessibilityDescription d;
        d.hidden = true;
        return d;
    }

private:
    Material material_;
};

// The whole content of the layout popover: a grid of miniatures, three fixed columns as
// wide as a miniature, as many rows as the layouts fill, on the blurred material, clipped
// to a rounded rectangle with a hairline border. It takes its ideal size.
class LayoutGridView final : public View {
public:
    static constexpr int columns = 3;
    static constexpr double spacing = 12; // between columns and between rows
    static constexpr double inset = 14;
    static constexpr double cornerRadius = 14;
    static constexpr double tintOpacity = 0.04; // white over the material
    static constexpr double borderWidth = 0.5;
    static constexpr double borderOpacity = 0.18; // white

    // The number badge of each miniature when the grid is opened from the keyboard.
    static constexpr double badgeSize = 16;
    static constexpr double badgeOffset = 7; // how far it reaches out past the corner

    LayoutGridView(std::vector<SnapLayout> layouts,
                   std::function<void(const SnapLayout&, int)> onSelect,
                   Size miniatureSize = LayoutMiniatureView::defaultSize);

    // Opened from the keyboard: each miniature shows its number, the first zone is lit, and
    // keys choose (keyDown). `onCancel` is what Escape asks for.
    void useKeyboard(std::function<void()> onCancel, double now);
    bool usesKeyboard() const { return static_cast<bool>(onCancel_); }
    // The popover is on its way out: keys that still reach it do nothing, so a second
    // Return cannot choose twice.
    void stopTakingKeys() { takesKeys_ = false; }
    // The layout (its index among the miniatures) and zone the keyboard has lit.
    struct LitZone {
        std::size_t layout = 0;
        int zone = 0;
        friend bool operator==(const LitZone&, const LitZone&) = default;
    };
    std::optional<LitZone> litZone() const { return lit_; }

    const std::vector<std::shared_ptr<LayoutMiniatureView>>& miniatures() const {
        return miniatures_;
    }
    // The layout and zone under the pointer, if any.
    struct HoveredZone {
        std::string layout; // its id
        int zone = 0;
    };
    std::optional<HoveredZone> hoveredZone() const;

    Size fittingSize() override;
    void draw(Canvas& canvas) override;
    void mouseEntered(const MouseEvent& event) override { children_.mouseMoved(event); }
    void mouseMoved(const MouseEvent& event) override { children_.mouseMoved(event); }
    void mouseExited(const MouseEvent& event) override { children_.mouseExited(event); }
    void mouseDown(const MouseEvent& event) override { (void)children_.mouseDown(event); }
    // From the keyboard: a layout's number then a zone's number chooses that zone; the
    // arrows move the lit zone (left and right through every zone in reading order, up and
    // down to the miniature above or below); Return chooses the lit zone; Escape cancels.
    bool keyDown(const KeyEvent& event) override;
    AccessibilityDescription accessibility() override;

private:
    void light(std::optional<LitZone> zone, double now);
    // Left and right: the zone before or after the lit one, on through the miniatures.
    void step(int direction, double now);
    // Up and down: the same zone (or the nearest there is) of the miniature a row away.
    void stepRow(int direction, double now);
    void choose(std::size_t layout, int zone);
    void drawBadges(Canvas& canvas) const;

    std::vector<SnapLayout> layouts_;
    std::function<void(const SnapLayout&, int)> onSelect_;
    Size miniatureSize_;
    std::shared_ptr<VisualEffectBlur> background_;
    std::vector<std::shared_ptr<LayoutMiniatureView>> miniatures_;
    ChildViews children_; // the miniatures
    std::function<void()> onCancel_;
    bool takesKeys_ = false;
    std::optional<LitZone> lit_;
    // A layout's number was typed; its zone's number is awaited.
    std::optional<std::size_t> typedLayout_;
};

} // namespace gridmere
