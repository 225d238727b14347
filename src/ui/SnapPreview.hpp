#pragma once

#include "platform/Platform.hpp"
#include "ui/FloatingPanel.hpp"
#include "ui/LayoutPopoverController.hpp"

#include <memory>
#include <optional>

namespace gridmere {

// Where a dragged window would go: a translucent tile of the accent colour with an accent
// border, over the whole frame the window would take.
class SnapPreviewView final : public View {
public:
    static constexpr double cornerRadius = 10;
    static constexpr double fillOpacity = 0.2;
    static constexpr double borderWidth = 1;

    Size fittingSize() override { return bounds().size(); }
    void draw(Canvas& canvas) override;
    AccessibilityDescription accessibility() override {
        // A picture of what letting go would do; nothing to act on.
        AccessibilityDescription d;
        d.hidden = true;
        return d;
    }
};

// Shows the preview of the frame a dragged window would take if let go now, and takes it
// away. Like the layout bar it never takes the mouse. Main thread only.
class SnapPreviewController {
public:
    // Over other applications' windows, under the layout bar; wherever the popover may be.
    static constexpr int level = windowlevel::floating;
    static constexpr std::uint64_t collectionBehavior = LayoutPopoverController::collectionBehavior;
    static constexpr double fadeInDuration = 0.1;
    static constexpr double fadeOutDuration = 0.1;

    explicit SnapPreviewController(Platform& platform) : platform_(platform) {}
    SnapPreviewController(const SnapPreviewController&) = delete;
    SnapPreviewController& operator=(const SnapPreviewController&) = delete;

    // Shows the preview over `frameCocoa`; a preview already shown moves there at once.
    void show(const Rect& frameCocoa);
    // Fades the preview out.
    void hide();
    // The frame of the preview shown, if any.
    std::optional<Rect> frameCocoa() const;

private:
    Platform& platform_;
    std::shared_ptr<PassivePanel> panel_;
};

} // namespace gridmere
