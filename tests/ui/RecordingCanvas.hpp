/*
 * Records drawing instead of performing it: each clip, fill, stroke, text, image and material call
 * appends an Op to the public ops list, shifted by the translation in force. save and restore keep
 * a stack of offsets only. The time is fixed at construction, and text width is a fixed
 * per-character estimate. Tests read ops directly or filtered by kind through of().
 */
#pragma once

#include "platform/Canvas.hpp"

#include <string>
#include <vector>

namespace gridmere::testsupport {

// A canvas that keeps what was drawn, in the coordinates of the view that drew it (the
// translations in force applied), so tests can read colours, shapes and order.
class RecordingCanvas final : public Canvas {
public:
    enum class Kind { fill, stroke, clip, material, text, image };
    struct Op {
        Kind kind;
        RoundedRect shape;
        Color color;
        double lineWidth = 0;
        std::string text;
    };

    explicit RecordingCanvas(double time = 0) : time_(time) {}

    double time() const override { return time_; }
    // Only the offset is stacked, so restore does not undo a clip; each restore needs an earlier
    // save, because back() on an empty stack is undefined.
    void save() override { stack_.push_back(offset_); }
    void restore() override {
        offset_ = stack_.back();
        stack_.pop_back();
    }
    void translate(double dx, double dy) override { offset_ = {offset_.x + dx, offset_.y + dy}; }
    void clip(const RoundedRect& shape) override {
        ops.push_back({Kind::clip, moved(shape), {}, 0, {}});
    }
    void fill(const RoundedRect& shape, const Color& color) override {
        ops.push_back({Kind::fill, moved(shape), color, 0, {}});
    }
    void strokeInside(const RoundedRect& shape, double width, const Color& color) override {
        ops.push_back({Kind::stroke, moved(shape), color, width, {}});
    }
    void drawText(std::string_view text, const Rect& box, TextStyleName,
                  const Color& color) override {
        ops.push_back({Kind::text, moved({box, 0}), color, 0, std::string(text)});
    }
    // Every character is taken as 7 points wide.
    double textWidth(std::string_view text, TextStyleName) override {
        // For example, "Inbox" measures 5 × 7 = 35 points.
        return 7.0 * static_cast<double>(text.size());
    }
    void drawImage(const Image&, const Rect& box) override {
        ops.push_back({Kind::image, moved({box, 0}), {}, 0, {}});
    }
    void drawMaterial(Material, const Rect& rect) override {
        ops.push_back({Kind::material, moved({rect, 0}), {}, 0, {}});
    }

    // Returns copies, in drawing order.
    std::vector<Op> of(Kind kind) const {
        std::vector<Op> found;
        for (const auto& op : ops)
            if (op.kind == kind)
                found.push_back(op);
        return found;
    }

    std::vector<Op> ops;

private:
    // Only the origin moves and the size is kept. After translate(10, 5) twice, a rect drawn at
    // 0,0 is recorded at 20,10.
    RoundedRect moved(RoundedRect shape) const {
        shape.rect.x += offset_.x;
        shape.rect.y += offset_.y;
        return shape;
    }
    double time_;
    Point offset_;
    std::vector<Point> stack_;
};

} // namespace gridmere::testsupport
