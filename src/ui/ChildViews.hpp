#pragma once

#include "platform/View.hpp"

#include <memory>
#include <vector>

namespace gridmere {

// The children of a composite view, each at its frame in the parent's coordinates: drawn
// in order, and handed the mouse in their own coordinates. The parent forwards its events
// here; the child under the pointer hears that the pointer entered it, moves in it and
// left it, as each view of a window hears of its own tracking area.
class ChildViews {
public:
    void add(std::shared_ptr<View> child) { children_.push_back(std::move(child)); }
    // Replaces the children. The one last under the pointer stays remembered only if it
    // is still among them; one that is gone is forgotten without hearing that the pointer
    // left, so whoever drops a child resets its hover state.
    void assign(std::vector<std::shared_ptr<View>> children);
    const std::vector<std::shared_ptr<View>>& all() const { return children_; }

    // Draws each child translated to its frame.
    void draw(Canvas& canvas) const;

    // The pointer at `event.location` (parent coordinates) moved, entered or moved on.
    void mouseMoved(const MouseEvent& event);
    // The pointer left the parent.
    void mouseExited(const MouseEvent& event);
    // Hands the click to the child under it; false when there is none.
    bool mouseDown(const MouseEvent& event);
    // The last child under the pointer, if it is still there.
    View* hovered() const { return hovered_.lock().get(); }

private:
    std::shared_ptr<View> childAt(Point p) const;
    static MouseEvent local(const MouseEvent& event, const View& child);

    std::vector<std::shared_ptr<View>> children_;
    std::weak_ptr<View> hovered_;
};

} // namespace gridmere
