#pragma once

#include "core/Layout.hpp"
#include "platform/Platform.hpp"
#include "platform/Registration.hpp"
#include "ui/FloatingPanel.hpp"
#include "ui/LayoutGridView.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace gridmere {

// The popover's panel: an NSPanel that never becomes the main window, and the key window
// only when the popover was opened from the keyboard, so that a hover leaves the focus
// with the window whose button is hovered. Being non-activating, it takes the keys it is
// given as the key window without activating Gridmere; the application keeps its place
// as the active one, and its window the keyboard once the panel goes.
class PassivePanel final : public FloatingPanel<PassivePanel> {
public:
    bool canBecomeKey() const override { return takesKeys; }
    bool canBecomeMain() const override { return false; }

    bool takesKeys = false;

private:
    friend class FloatingPanel<PassivePanel>;
    PassivePanel() = default;
};

// The panel's content view: it hosts the layout grid and takes the very first click on
// the inactive panel, which would otherwise only bring the panel forward.
class FirstMouseHostingView final : public View {
public:
    explicit FirstMouseHostingView(std::shared_ptr<View> root);

    View& root() { return *root_; }

    Size fittingSize() override { return root_->fittingSize(); }
    void draw(Canvas& canvas) override { children_.draw(canvas); }
    void mouseEntered(const MouseEvent& event) override { children_.mouseMoved(event); }
    void mouseMoved(const MouseEvent& event) override { children_.mouseMoved(event); }
    void mouseExited(const MouseEvent& event) override { children_.mouseExited(event); }
    void mouseDown(const MouseEvent& event) override { (void)children_.mouseDown(event); }
    bool acceptsFirstMouse(const MouseEvent& /*event*/) override { return true; }
    bool keyDown(const KeyEvent& event) override { return root_->keyDown(event); }
    AccessibilityDescription accessibility() override;

private:
    std::shared_ptr<View> root_;
    ChildViews children_;
};

// What the popover on screen shows now.
struct PopoverState {
    Rect frameCocoa;
    double alpha = 0; // how far it has faded in
    // The layout (its id) and zone under the pointer, if any.
    std::optional<std::string> hoveredLayout;
    std::optional<int> hoveredZone;
    // Opened from the keyboard, and then the layout (its id) and zone the keys have lit.
    bool keyboard = false;
    std::optional<std::string> litLayout;
    std::optional<int> litZone;
    std::vector<std::string> layouts; // the ids of the layouts shown, in order
};

// How the popover was asked for: by a hover on the green button, which it follows and
// leaves with, or from the keyboard, which it takes until a choice, Escape or a click
// elsewhere.
enum class PopoverOpening { hover, keyboard };

// Shows the layout popover just below a window's green button (above it where there is no
// room below) and takes it away again: on a selection, when asked, on a click in another
// application, once the button it belongs to has gone from its place, or on its own once the
// pointer has stayed away from both the popover and the button for a grace period. Main
// thread only.
class LayoutPopoverController : public std::enable_shared_from_this<LayoutPopoverController> {
public:
    using OnSelect = std::function<void(const SnapLayout&, int)>;
    // Asked now and then while the popover is shown: whether the button it belongs to is
    // still where it was. False takes the popover away.
    using ButtonStillThere = std::function<bool()>;

    static constexpr double leaveGrace = 0.3;   // outside, after having been inside
    static constexpr double initialGrace = 1.0; // outside, never having been inside
    static constexpr double pollInterval = 0.05;
    // The button is looked at on every fourth poll (5 times a second): one accessibility
    // query each time, and none while nothing is shown.
    static constexpr int pollsPerButtonCheck = 4;
    static constexpr double edgeMargin = 4; // inside margin, button overlap, screen margin
    static constexpr double fadeInDuration = 0.16;
    static constexpr double fadeOutDuration = 0.12;
    static constexpr double initialScale = 0.94;
    // Style, level and collection behaviour of the panel.
    static constexpr std::uint64_t styleMask = panelstyle::nonactivatingPanel;
    static constexpr int level = windowlevel::popUpMenu;
    static constexpr std::uint64_t collectionBehavior =
        collectionbehavior::canJoinAllSpaces | collectionbehavior::transient |
        collectionbehavior::ignoresCycle | collectionbehavior::fullScreenAuxiliary;

    static std::shared_ptr<LayoutPopoverController> create(Platform& platform);
    LayoutPopoverController(const LayoutPopoverController&) = delete;
    LayoutPopoverController& operator=(const LayoutPopoverController&) = delete;

    // Shows the popover with a miniature of each of `layouts` for the green button whose
    // frame `near` is given in accessibility coordinates, replacing any popover shown.
    // `onSelect` receives the chosen layout and zone index, after the popover has begun to
    // fade out. `buttonStillThere`, if given, is asked while the popover is shown; once it
    // answers false the popover goes.
    // Opened from the keyboard, the miniatures are numbered, the popover becomes the key
    // window and keys choose; the pointer's comings and goings do not close it.
    // The miniatures are `miniatureSize` (the screen's shape, LayoutMiniatureView::sizeFor);
    // the popover grows by a row for every three layouts.
    void show(const Rect& near, std::vector<SnapLayout> layouts, OnSelect onSelect,
              ButtonStillThere buttonStillThere = {},
              PopoverOpening opening = PopoverOpening::hover,
              Size miniatureSize = LayoutMiniatureView::defaultSize);
    // Fades the popover out.
    void hide();
    // Whether the pointer is over the shown popover (not within 4 points of its edge) or
    // over the button it belongs to.
    bool isPointerInside() const;

    // The popover the controller holds on screen, if any (a fading one is no longer the
    // controller's).
    std::optional<PopoverState> state() const;
    std::optional<Rect> anchorCocoa() const { return anchorCocoa_; }
    bool hasEntered() const { return hasEntered_; }
    // Whether the popover shown was opened from the keyboard.
    bool openedByKeyboard() const { return panel_ && panel_->takesKeys; }
    bool polling() const { return static_cast<bool>(pollTimer_); }

private:
    // Where the popover goes: its origin in Cocoa coordinates, and whether it opens above
    // the button rather than below it.
    struct Placement {
        Point origin;
        bool above = false;
    };

    explicit LayoutPopoverController(Platform& platform) : platform_(platform) {}

    // Where a popover of `size` goes for the button `anchorCocoa` on a screen whose visible
    // frame is `visibleFrame` (none: no screen, no clamping). Below the button where it
    // fits, else above it; where neither fits, on the side with more room, kept on the
    // screen but never over more of the button than the 4-point overlap.
    static Placement place(const Rect& anchorCocoa, Size size,
                           const std::optional<Rect>& visibleFrame);

    void hide(bool animated);
    void startPolling();
    void stopPolling();
    void tick();
    // The screen the popover belongs on: the first that meets the button or holds its
    // centre, else the main screen.
    std::optional<Screen> screenFor(const Rect& anchorCocoa) const;

    Platform& platform_;
    std::shared_ptr<PassivePanel> panel_;
    std::shared_ptr<LayoutGridView> grid_; // the content of panel_
    Registration pollTimer_;
    Registration clickMonitor_;
    ButtonStillThere buttonStillThere_;
    int pollsSinceButtonCheck_ = 0;
    std::optional<double> outsideSince_;
    bool hasEntered_ = false;
    std::optional<Rect> anchorCocoa_;
};

} // namespace gridmere
