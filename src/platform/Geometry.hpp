#pragma once

#include "platform/Hash.hpp"

#include <algorithm>
#include <cmath>
#include <optional>

namespace gridmere {

// Points and sizes are in points, as doubles. Which coordinate space a value is in
// (accessibility: y down from the primary display's top; Cocoa: y up from its bottom)
// is said by the name of the variable or operation that carries it.
struct Point {
    double x = 0;
    double y = 0;
    friend bool operator==(const Point&, const Point&) = default;
};

struct Size {
    double width = 0;
    double height = 0;
    friend bool operator==(const Size&, const Size&) = default;
};

// A rectangle read the way CoreGraphics reads one: the min/max accessors and
// width/height look at the standardized rectangle, so a negative size flips the origin.
struct Rect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;

    constexpr Rect() = default;
    constexpr Rect(double x_, double y_, double w, double h) : x(x_), y(y_), width(w), height(h) {}
    constexpr Rect(Point origin, Size size)
        : x(origin.x), y(origin.y), width(size.width), height(size.height) {}

    Point origin() const { return {x, y}; }
    Size size() const { return {width, height}; }

    double minX() const { return std::min(x, x + width); }
    double maxX() const { return std::max(x, x + width); }
    double midX() const { return (minX() + maxX()) / 2; }
    double minY() const { return std::min(y, y + height); }
    double maxY() const { return std::max(y, y + height); }
    double midY() const { return (minY() + maxY()) / 2; }
    double absWidth() const { return maxX() - minX(); }
    double absHeight() const { return maxY() - minY(); }
    Point center() const { return {midX(), midY()}; }

    // Minimum edges inside, maximum edges outside.
    bool contains(Point p) const {
        return p.x >= minX() && p.x < maxX() && p.y >= minY() && p.y < maxY();
    }
    // Grows the rectangle by dx and dy on each side (negative values shrink it).
    Rect insetBy(double dx, double dy) const {
        return {minX() + dx, minY() + dy, absWidth() - 2 * dx, absHeight() - 2 * dy};
    }

    // Width times height; zero for an empty rectangle.
    double area() const { return absWidth() * absHeight(); }
    // The shared part of the two rectangles (CGRectIntersection), none when they do not
    // meet. Rectangles that only touch share an empty rectangle.
    std::optional<Rect> intersection(const Rect& other) const {
        const double left = std::max(minX(), other.minX());
        const double right = std::min(maxX(), other.maxX());
        const double top = std::max(minY(), other.minY());
        const double bottom = std::min(maxY(), other.maxY());
        if (left > right || top > bottom)
            return std::nullopt;
        return Rect{left, top, right - left, bottom - top};
    }
    // The area the two rectangles share; zero when they only touch or are apart (and
    // when either holds a value that is not a number).
    double overlapArea(const Rect& other) const {
        const double w = std::min(maxX(), other.maxX()) - std::max(minX(), other.minX());
        const double h = std::min(maxY(), other.maxY()) - std::max(minY(), other.minY());
        return (w > 0 && h > 0) ? w * h : 0;
    }
    // Whether the two rectangles share some area (CGRectIntersectsRect).
    bool intersects(const Rect& other) const {
        return minX() < other.maxX() && other.minX() < maxX() && minY() < other.maxY() &&
               other.minY() < maxY();
    }
    // Whether the two standardized rectangles differ by at most `tolerance` points on
    // each of origin x, origin y, width and height. Frames read from different parts of
    // the system, or before and after an application settles, differ by a point or two.
    bool equalWithin(const Rect& other, double tolerance) const {
        return std::abs(minX() - other.minX()) <= tolerance &&
               std::abs(minY() - other.minY()) <= tolerance &&
               std::abs(absWidth() - other.absWidth()) <= tolerance &&
               std::abs(absHeight() - other.absHeight()) <= tolerance;
    }

    friend bool operator==(const Rect&, const Rect&) = default;
};

// The same rectangle or point with y measured from the other edge of a span `height` high.
// With the primary display's height it turns accessibility coordinates into Cocoa ones and
// back; with a view's height, a y-up layer's into the y-down view's. Its own inverse.
inline Rect flippedVertically(const Rect& r, double height) {
    return {r.minX(), height - r.maxY(), r.absWidth(), r.absHeight()};
}
inline Point flippedVertically(Point p, double height) {
    return {p.x, height - p.y};
}

// The largest rectangle of `content`'s proportions that fits in `box`, centred in it: how an
// image is shown in a box, here and in a canvas on either desktop. None-sized content (a side
// not above zero) gives an empty rectangle at the box's centre.
inline Rect aspectFit(Size content, const Rect& box) {
    if (!(content.width > 0) || !(content.height > 0))
        return {box.midX(), box.midY(), 0, 0};
    const double scale = std::min(box.absWidth() / content.width, box.absHeight() / content.height);
    const double w = content.width * scale;
    const double h = content.height * scale;
    return {box.midX() - w / 2, box.midY() - h / 2, w, h};
}

} // namespace gridmere

template <> struct std::hash<gridmere::Point> {
    std::size_t operator()(const gridmere::Point& p) const { return gridmere::hashAll(p.x, p.y); }
};
template <> struct std::hash<gridmere::Size> {
    std::size_t operator()(const gridmere::Size& s) const {
        return gridmere::hashAll(s.width, s.height);
    }
};
template <> struct std::hash<gridmere::Rect> {
    std::size_t operator()(const gridmere::Rect& r) const {
        return gridmere::hashAll(r.x, r.y, r.width, r.height);
    }
};
