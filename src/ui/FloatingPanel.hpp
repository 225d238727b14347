#pragma once

#include "platform/Panels.hpp"

#include <cstdint>
#include <memory>

namespace gridmere {

// What Gridmere's own panels (the popover's, Snap Assist's) share: each is made through
// the panels port with its class as the panel's delegate, and the class owns the panel.
// `Derived` befriends this base so that only make() creates it.
template <class Derived> class FloatingPanel : public PanelClass {
public:
    static std::shared_ptr<Derived> make(Panels& panels, const Rect& contentRect,
                                         std::uint64_t styleMask, BackingStore backing,
                                         bool defer) {
        std::shared_ptr<Derived> panel(new Derived());
        panel->panel_ = panels.makePanel(contentRect, styleMask, backing, defer, panel);
        return panel;
    }

    Panel& panel() { return *panel_; }
    const Panel& panel() const { return *panel_; }

private:
    std::unique_ptr<Panel> panel_;
};

// How a panel floats over other applications' windows: see-through around its content,
// at `level`, in every Space, out of window cycling, and kept on screen (and alive) when
// Gridmere is not the active application.
struct FloatingPanelStyle {
    int level = 0;
    std::uint64_t collectionBehavior = 0;
    bool hasShadow = false;
};

inline void setUpFloatingPanel(Panel& panel, const FloatingPanelStyle& style) {
    panel.setOpaque(false);
    panel.setBackgroundColor(Color::clear());
    panel.setHasShadow(style.hasShadow);
    panel.setLevel(style.level);
    panel.setHidesOnDeactivate(false);
    panel.setReleasedWhenClosed(false);
    panel.setCollectionBehavior(style.collectionBehavior);
}

// Takes a panel off the screen at once and drops its content, so no view tree outlives it.
inline void close(Panel& panel) {
    panel.orderOut();
    panel.setContentView(nullptr);
}

// Fades a panel out, then closes it. A panel on its way out takes no clicks, and the fade
// acts on this panel alone: a newer one shown meanwhile stays.
template <class Derived> void fadeOutAndClose(std::shared_ptr<Derived> panel, double duration) {
    if (!panel->panel().isVisible()) {
        close(panel->panel());
        return;
    }
    panel->panel().setIgnoresMouseEvents(true);
    Panel& window = panel->panel();
    window.animateAlpha(0, {duration, TimingFunctionName::easeIn},
                        [panel = std::move(panel)] { close(panel->panel()); });
}

} // namespace gridmere
