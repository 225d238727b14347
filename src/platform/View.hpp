#pragma once

#include "platform/Accessibility.hpp"
#include "platform/Canvas.hpp"
#include "platform/Geometry.hpp"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace gridmere {

// A mouse event as a view receives it (NSEvent): the location in the receiving view's own
// coordinates (top-left origin, y down) and when it happened, in run-loop uptime seconds.
struct MouseEvent {
    Point location;
    double timestamp = 0;
    int clickCount = 1;
};

// A scroll-wheel or trackpad swipe (NSEvent scrollWheel): where the pointer is, in the
// receiving view's coordinates, and how far the content should move, in points
// (scrollingDeltaX/Y with precise deltas: positive y moves the content down, as when a
// wheel is turned towards the top of the content).
struct ScrollEvent {
    Point location;
    Point delta;
    double timestamp = 0;
};

// A key event (NSEvent keyDown): the key's name ("escape", "return", "tab", or the
// character), its virtual key code and the modifier flags (CGEventFlags bits).
struct KeyEvent {
    std::string key;
    std::uint16_t keyCode = 0; // NSEvent keyCode: the virtual key code (Escape is 53)
    std::uint64_t modifierFlags = 0;
    double timestamp = 0;
};

class View;

// How a view presents itself to assistive technology (NSAccessibility): an element with a
// role, a label, a hint, traits and named actions, or, when hidden, nothing of its own (its
// children stand for it).
struct AccessibilityDescription {
    std::string role = ax::roleGroup; // NSAccessibilityRole
    std::string label;
    std::string hint;
    // NSAccessibilityValue: the element's current state in words, read after the label
    // ("Zone 2 of 3, selected"); empty when it has none.
    std::string value;
    bool isButton = false; // the button trait
    bool hidden = false;   // not an element itself; only its children are seen
    std::vector<std::string> actions;
    std::vector<View*> children; // the elements inside it, in reading order
};

// A view of Gridmere's own interface (an NSView, or the SwiftUI view it hosts). The product
// implements it; the platform measures it, draws it into a canvas and hands it the mouse
// and keys, in the view's own coordinates: top-left origin, y growing downwards, one unit a
// point. A view keeps its frame in its parent's coordinates (for the root, the panel's).
class View {
public:
    virtual ~View() = default;

    // NSView fittingSize: the size the view wants.
    virtual Size fittingSize() = 0;
    // Draws the view into the canvas, whose user space is the view's own bounds.
    virtual void draw(Canvas& canvas) = 0;

    virtual void mouseEntered(const MouseEvent& /*event*/) {}
    virtual void mouseMoved(const MouseEvent& /*event*/) {}
    virtual void mouseExited(const MouseEvent& /*event*/) {}
    virtual void mouseDown(const MouseEvent& /*event*/) {}
    // Scrolling goes to the view under the pointer, whether or not its window is active.
    virtual void scrollWheel(const ScrollEvent& /*event*/) {}
    // NSView acceptsFirstMouse:: whether the click that reaches an inactive window is also
    // handed to the view, rather than only bringing the window forward.
    virtual bool acceptsFirstMouse(const MouseEvent& /*event*/) { return false; }
    // Whether the view handled the key.
    virtual bool keyDown(const KeyEvent& /*event*/) { return false; }

    virtual AccessibilityDescription accessibility() { return {}; }
    // Performs a named action of accessibility(); false when the view has no such action.
    virtual bool performAccessibilityAction(std::string_view /*name*/) { return false; }

    // NSView frame / setFrame:, in the parent's coordinates.
    const Rect& frame() const { return frame_; }
    void setFrame(const Rect& frame) { frame_ = frame; }
    Rect bounds() const { return {0, 0, frame_.absWidth(), frame_.absHeight()}; }

private:
    Rect frame_;
};

} // namespace gridmere
