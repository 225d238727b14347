#pragma once

#include "platform/Animation.hpp"
#include "platform/Canvas.hpp"
#include "platform/Geometry.hpp"
#include "platform/View.hpp"
#include "platform/WindowLevel.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace gridmere {

// NSWindowStyleMask bits used here.
namespace panelstyle {
inline constexpr std::uint64_t borderless = 0;
inline constexpr std::uint64_t titled = 1;
// NSWindowStyleMaskNonactivatingPanel: clicking the panel does not activate the application.
inline constexpr std::uint64_t nonactivatingPanel = 128;
} // namespace panelstyle

// NSBackingStoreType.
enum class BackingStore : std::uint32_t { retained = 0, nonretained = 1, buffered = 2 };

// NSWindowCollectionBehavior bits used here.
namespace collectionbehavior {
inline constexpr std::uint64_t canJoinAllSpaces = 1;
inline constexpr std::uint64_t transient = 8;
inline constexpr std::uint64_t ignoresCycle = 64;
inline constexpr std::uint64_t fullScreenAuxiliary = 256;
} // namespace collectionbehavior

// The part of a CATransform3D the interface uses: a scale about the layer's anchor point,
// then a translation in the superlayer's space (y up). Each factory makes one of the two.
struct Transform3D {
    double sx = 1;
    double sy = 1;
    double sz = 1;
    double tx = 0;
    double ty = 0;
    static Transform3D identity() { return {}; } // CATransform3DIdentity
    static Transform3D scale(double x, double y, double z) {
        return {x, y, z, 0, 0};
    } // CATransform3DMakeScale
    static Transform3D translation(double x, double y) {
        return {1, 1, 1, x, y};
    } // CATransform3DMakeTranslation(x, y, 0)
    friend bool operator==(const Transform3D&, const Transform3D&) = default;
};

// CABasicAnimation on the key path "transform": from one transform to another.
struct TransformAnimation {
    Transform3D from;
    Transform3D to;
    double duration = 0.25;
    TimingFunctionName timing = TimingFunctionName::defaultTiming;
    friend bool operator==(const TransformAnimation&, const TransformAnimation&) = default;
};

// The Core Animation layer of a layer-backed view (CALayer). Geometry is in the layer's
// superlayer space, which on this platform has its origin at the bottom-left, y up; the
// anchor point is in unit coordinates of the layer's bounds, (0, 0) its bottom-left corner.
// The frame follows from the others: origin = position - anchor × size.
class Layer {
public:
    virtual ~Layer() = default;
    virtual Point anchorPoint() const = 0;
    virtual void setAnchorPoint(Point anchor) = 0; // the position stays; the frame moves
    virtual Point position() const = 0;
    virtual void setPosition(Point position) = 0;
    virtual Rect frame() const = 0;
    // The model transform; an animation added for "transform" shows in its place while it
    // runs.
    virtual Transform3D transform() const = 0;
    virtual void setTransform(const Transform3D& transform) = 0;
    // addAnimation:forKey: — an animation under a key replaces the one under the same key.
    virtual void addTransformAnimation(const TransformAnimation& animation,
                                       const std::string& key) = 0;
};

// What a subclass of NSPanel answers for itself. The platform asks the panel's class
// whenever the panel might become the key or main window.
class PanelClass {
public:
    virtual ~PanelClass() = default;
    virtual bool canBecomeKey() const { return true; }  // canBecomeKeyWindow
    virtual bool canBecomeMain() const { return true; } // canBecomeMainWindow
    // NSWindow keyDown: a key the panel's views left unhandled, on its way up the
    // responder chain; whether the panel took it.
    virtual bool keyDown(const KeyEvent& /*event*/) const { return false; }
};

// One of Gridmere's own windows (NSPanel). Frames are in Cocoa coordinates. Main thread
// only. Dropping the panel takes it off the screen.
class Panel {
public:
    virtual ~Panel() = default;

    virtual void setOpaque(bool opaque) = 0;
    virtual void setBackgroundColor(const Color& color) = 0; // NSColor clearColor: Color::clear()
    virtual void setHasShadow(bool shadow) = 0;
    virtual void setLevel(int level) = 0;
    virtual int level() const = 0;
    virtual void setHidesOnDeactivate(bool hides) = 0;
    virtual void setReleasedWhenClosed(bool released) = 0;
    virtual void setBecomesKeyOnlyIfNeeded(bool onlyIfNeeded) = 0;
    virtual void setCollectionBehavior(std::uint64_t behavior) = 0;

    // The root view; none drops the one held.
    virtual void setContentView(std::shared_ptr<View> view) = 0;
    virtual View* contentView() const = 0;
    // NSView setWantsLayer: on the content view; its layer, while it has one.
    virtual void setContentViewWantsLayer(bool wantsLayer) = 0;
    virtual Layer* contentViewLayer() = 0;

    virtual void orderFrontRegardless() = 0; // shown, in front, without activating anything
    virtual void orderOut() = 0;
    virtual bool isVisible() const = 0;
    virtual Rect frame() const = 0;
    virtual void setFrameOrigin(Point origin) = 0;
    virtual void setFrame(const Rect& frame) = 0;
    // NSWindow ignoresMouseEvents: a panel that ignores the mouse is passed over by
    // hit-testing, so clicks and moves over it go to whatever lies beneath it.
    virtual void setIgnoresMouseEvents(bool ignores) = 0;
    virtual bool ignoresMouseEvents() const = 0;

    // NSWindow alphaValue: while an animation runs, the value shown at this moment.
    virtual double alphaValue() const = 0;
    virtual void setAlphaValue(double alpha) = 0;
    // NSAnimationContext runAnimationGroup:completionHandler: with `panel.animator
    // .alphaValue = to` inside. The completion runs on the main thread on a later turn of
    // the run loop, once the group's time is over (also when a newer change took over).
    virtual void animateAlpha(double to, const AnimationGroup& group,
                              std::function<void()> completion = {}) = 0;

    // NSWindow makeKeyWindow: a panel whose class answers no stays as it is.
    virtual void makeKeyWindow() = 0;
    virtual bool isKeyWindow() const = 0;
    virtual bool isMainWindow() const = 0;
};

// Making panels: NSPanel initWithContentRect:styleMask:backing:defer:.
class Panels {
public:
    virtual ~Panels() = default;
    // `panelClass` stands for the subclass; the panel holds it weakly and, once it is gone,
    // answers as NSPanel itself does.
    virtual std::unique_ptr<Panel> makePanel(const Rect& contentRectCocoa, std::uint64_t styleMask,
                                             BackingStore backing, bool defer,
                                             std::weak_ptr<const PanelClass> panelClass) = 0;
};

} // namespace gridmere
