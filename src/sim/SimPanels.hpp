#pragma once

#include "platform/Panels.hpp"
#include "sim/CallCounter.hpp"
#include "sim/SimRunLoop.hpp"
#include "sim/World.hpp"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace gridmere::sim {

// What the renderer needs to draw one of Gridmere's panels as it looks at this moment.
struct PanelLook {
    std::uint32_t window = 0; // its window number in the world
    int level = windowlevel::normal;
    Rect frameAX;     // the panel's frame, accessibility coordinates
    double alpha = 1; // presentation alpha now
    bool opaque = true;
    bool hasShadow = true;
    Color background = Color::white();
    View* content = nullptr;
    // Where the content is drawn in the panel (top-left origin, y down), the scale about
    // `anchor` (the same space) and then the offset that the content layer's transform
    // shows now.
    Rect contentFrame;
    Point anchor;
    double scale = 1;
    Point offset;
    double time = 0; // the run-loop moment this look is of
};

// NSPanel and Core Animation over the world: each panel shown is a borderless window of
// Gridmere's own process at the panel's level, so it is on the window list, takes part in
// hit-testing and receives events. Counted as "Panels.<operation>".
//
// As on a Mac: alpha and transform animations run in run-loop time with their timing
// curves, and a completion runs on a later turn of the run loop once its group's time is
// over, never from inside the call that started it. A click on a panel that is not a
// non-activating one activates Gridmere; a click that reaches a panel while Gridmere is not
// active is handed to the view only if the view accepts the first mouse. A panel becomes
// key only when its class answers yes.
class SimPanels final : public Panels {
public:
    SimPanels(World& world, CallCounter& counter, SimRunLoop& runLoop);
    ~SimPanels() override;
    SimPanels(const SimPanels&) = delete;
    SimPanels& operator=(const SimPanels&) = delete;

    std::unique_ptr<Panel> makePanel(const Rect& contentRectCocoa, std::uint64_t styleMask,
                                     BackingStore backing, bool defer,
                                     std::weak_ptr<const PanelClass> panelClass) override;

    // --- Input from the simulated event system -----------------------------------------
    // The pointer moved to p (accessibility coordinates), over `window` (0: none): views
    // hear of entering, moving in and leaving the panel under it.
    void pointerMoved(Point p, std::uint32_t window);
    // A left mouse-down at p reached Gridmere's window; `clickCount` counts it in its run
    // of clicks (2: the second click of a double click).
    void mouseDown(Point p, std::uint32_t window, int clickCount = 1);
    // The wheel turned by `delta` points with the pointer at p over Gridmere's `window`.
    void scrollWheel(Point p, std::uint32_t window, Point delta);
    // A key went to Gridmere's key panel; whether one took it.
    bool keyDown(const KeyEvent& event);
    // The visible panel that is the key window, if any.
    std::optional<std::uint32_t> keyPanel() const;

    // --- Observation -------------------------------------------------------------------
    // The panels on screen, back to front.
    std::vector<PanelLook> visiblePanels() const;
    std::optional<PanelLook> look(std::uint32_t window) const;
    // The content views of the panels on screen, front to back (what assistive
    // technology finds there).
    std::vector<std::shared_ptr<View>> visibleContent() const;
    // Every panel made and not yet dropped, visible or not.
    std::size_t panelCount() const;
    // Whether any panel ever became the key or the main window.
    bool everKey() const;
    bool everMain() const;

    struct State; // shared with the panels, which may outlive this adapter

private:
    std::shared_ptr<State> state_;
};

} // namespace gridmere::sim
