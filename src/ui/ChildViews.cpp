/*
 * Keeps a composite view's children in drawing order and routes mouse events to them. The hovered
 * child is held by weak_ptr, so remembering it never keeps a removed child alive. Moves compare
 * the child now under the pointer with the remembered one, send exit and then enter on a change,
 * and then pass the move on. Each event is shifted into the child's coordinates by subtracting its
 * frame origin.
 */
#include "ui/ChildViews.hpp"

#include <algorithm>

namespace gridmere {

// Save and restore around each translate stop one child's offset from adding onto the next
// child's.
void ChildViews::draw(Canvas& canvas) const {
    for (const auto& child : children_) {
        canvas.save();
        canvas.translate(child->frame().minX(), child->frame().minY());
        child->draw(canvas);
        canvas.restore();
    }
}

void ChildViews::assign(std::vector<std::shared_ptr<View>> children) {
    children_ = std::move(children);
    const auto hovered = hovered_.lock();
    if (hovered && std::find(children_.begin(), children_.end(), hovered) == children_.end())
        hovered_.reset();
}

MouseEvent ChildViews::local(const MouseEvent& event, const View& child) {
    // For an event at 150,40 and a child frame at 100,30, the child sees 50,10.
    MouseEvent e = event;
    e.location = {event.location.x - child.frame().minX(), event.location.y - child.frame().minY()};
    return e;
}

// Walks back to front, so where children overlap the frontmost one receives the event.
std::shared_ptr<View> ChildViews::childAt(Point p) const {
    // The last one drawn is the one in front.
    for (auto it = children_.rbegin(); it != children_.rend(); ++it)
        if ((*it)->frame().contains(p))
            return *it;
    return nullptr;
}

void ChildViews::mouseMoved(const MouseEvent& event) {
    auto under = childAt(event.location);
    auto previous = hovered_.lock();
    // The old child hears exit before the new one hears enter.
    if (previous != under) {
        if (previous)
            previous->mouseExited(local(event, *previous));
        if (under)
            under->mouseEntered(local(event, *under));
        hovered_ = under;
    }
    if (under)
        under->mouseMoved(local(event, *under));
}

void ChildViews::mouseExited(const MouseEvent& event) {
    if (auto previous = hovered_.lock())
        previous->mouseExited(local(event, *previous));
    hovered_.reset();
}

// Returns true whenever a child is hit, whatever that child does with the click.
bool ChildViews::mouseDown(const MouseEvent& event) {
    auto under = childAt(event.location);
    if (!under)
        return false;
    under->mouseDown(local(event, *under));
    return true;
}

} // namespace gridmere
