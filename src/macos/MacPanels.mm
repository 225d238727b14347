// The Panels port: Gridmere's own windows. Each is a non-activating NSPanel (only NSPanel
// honours that style) whose content is a flipped container holding the material (an
// NSVisualEffectView, at the back) and the host view that draws the product's root view and
// hands it the mouse, the keys and accessibility's questions.

#import "macos/Cocoa.h"
#include "macos/MacCanvas.h"
#include "macos/MacObjects.h"
#include "macos/MacPorts.hpp"

namespace {

gridmere::KeyEvent keyEvent(NSEvent* event) {
    gridmere::KeyEvent key;
    key.keyCode = event.keyCode;
    key.modifierFlags = static_cast<std::uint64_t>(event.modifierFlags);
    key.timestamp = event.timestamp;
    switch (event.keyCode) {
    case 53:
        key.key = "escape";
        break;
    case 36:
    case 76:
        key.key = "return";
        break;
    case 48:
        key.key = "tab";
        break;
    default:
        key.key = gridmere::macos::stdString(event.charactersIgnoringModifiers);
    }
    return key;
}

} // namespace

// Answers for the product's panel class while it exists, as NSPanel does once it is gone.
@interface GMPanel : NSPanel
@property(nonatomic) std::weak_ptr<const gridmere::PanelClass> panelClass;
@end

@implementation GMPanel
- (BOOL)canBecomeKeyWindow {
    if (auto panelClass = self.panelClass.lock())
        return panelClass->canBecomeKey();
    return [super canBecomeKeyWindow];
}
- (BOOL)canBecomeMainWindow {
    if (auto panelClass = self.panelClass.lock())
        return panelClass->canBecomeMain();
    return [super canBecomeMainWindow];
}
- (void)keyDown:(NSEvent*)event {
    if (auto panelClass = self.panelClass.lock())
        if (panelClass->keyDown(keyEvent(event)))
            return;
    [super keyDown:event];
}
@end

// A container whose subviews are laid out in the same top-left coordinates as the views.
@interface GMFlippedView : NSView
@end

@implementation GMFlippedView
- (BOOL)isFlipped {
    return YES;
}
@end

// A named accessibility action of a view: the custom action's target (which holds it weakly;
// the host keeps the targets of the elements it last described).
@interface GMAccessibilityAction : NSObject
- (instancetype)initWithView:(gridmere::View*)view name:(std::string)name;
- (BOOL)perform:(NSAccessibilityCustomAction*)action;
@end

@implementation GMAccessibilityAction {
    gridmere::View* _view;
    std::string _name;
}
- (instancetype)initWithView:(gridmere::View*)view name:(std::string)name {
    if ((self = [super init])) {
        _view = view;
        _name = std::move(name);
    }
    return self;
}
- (BOOL)perform:(NSAccessibilityCustomAction*)action {
    (void)action;
    return _view->performAccessibilityAction(_name);
}
@end

@interface GMHostView : NSView
- (instancetype)initWithFrame:(NSRect)frame
                      runLoop:(gridmere::RunLoop*)runLoop
                     material:(NSVisualEffectView*)material;
@property(nonatomic) std::shared_ptr<gridmere::View> root;
@end

@implementation GMHostView {
    gridmere::RunLoop* _runLoop;
    NSVisualEffectView* __weak _material;
    NSTrackingArea* _tracking;
    NSMutableArray* _actionTargets;
}

- (instancetype)initWithFrame:(NSRect)frame
                      runLoop:(gridmere::RunLoop*)runLoop
                     material:(NSVisualEffectView*)material {
    if ((self = [super initWithFrame:frame])) {
        _runLoop = runLoop;
        _material = material;
    }
    return self;
}

- (BOOL)isFlipped {
    return YES;
}

- (BOOL)acceptsFirstResponder {
    return YES;
}

- (void)drawRect:(NSRect)dirty {
    (void)dirty;
    auto root = self.root;
    if (!root)
        return;
    NSVisualEffectView* material = _material;
    gridmere::macos::MacCanvas canvas([NSGraphicsContext currentContext].CGContext,
                                      _runLoop->uptime(), [material](const gridmere::Rect& rect) {
                                          const NSRect frame = gridmere::macos::nsRect(rect);
                                          if (!NSEqualRects(material.frame, frame))
                                              material.frame = frame;
                                          material.hidden = NO;
                                      });
    [NSGraphicsContext saveGraphicsState];
    const gridmere::Rect frame = root->frame();
    NSAffineTransform* toRoot = [NSAffineTransform transform];
    [toRoot translateXBy:frame.minX() yBy:frame.minY()];
    [toRoot concat];
    root->draw(canvas);
    [NSGraphicsContext restoreGraphicsState];
}

- (void)updateTrackingAreas {
    if (_tracking)
        [self removeTrackingArea:_tracking];
    _tracking = [[NSTrackingArea alloc]
        initWithRect:NSZeroRect
             options:NSTrackingMouseEnteredAndExited | NSTrackingMouseMoved |
                     NSTrackingActiveAlways | NSTrackingInVisibleRect
               owner:self
            userInfo:nil];
    [self addTrackingArea:_tracking];
    [super updateTrackingAreas];
}

// A mouse event in the root view's own coordinates.
- (gridmere::MouseEvent)mouseEvent:(NSEvent*)event {
    const NSPoint local = [self convertPoint:event.locationInWindow fromView:nil];
    const gridmere::Rect frame = self.root ? self.root->frame() : gridmere::Rect{};
    return {{local.x - frame.minX(), local.y - frame.minY()},
            event.timestamp,
            static_cast<int>(event.clickCount)};
}

- (void)mouseEntered:(NSEvent*)event {
    if (auto root = self.root)
        root->mouseEntered([self mouseEvent:event]);
}
- (void)mouseMoved:(NSEvent*)event {
    if (auto root = self.root)
        root->mouseMoved([self mouseEvent:event]);
}
- (void)mouseExited:(NSEvent*)event {
    if (auto root = self.root)
        root->mouseExited([self mouseEvent:event]);
}
- (void)mouseDown:(NSEvent*)event {
    if (auto root = self.root)
        root->mouseDown([self mouseEvent:event]);
    [self setNeedsDisplay:YES];
}
- (BOOL)acceptsFirstMouse:(NSEvent*)event {
    auto root = self.root;
    return root && event && root->acceptsFirstMouse([self mouseEvent:event]);
}
- (void)scrollWheel:(NSEvent*)event {
    auto root = self.root;
    if (!root)
        return;
    // A wheel without precise deltas moves by lines; a line is about ten points.
    const double scale = event.hasPreciseScrollingDeltas ? 1 : 10;
    const auto mouse = [self mouseEvent:event];
    root->scrollWheel({mouse.location,
                       {event.scrollingDeltaX * scale, event.scrollingDeltaY * scale},
                       mouse.timestamp});
    [self setNeedsDisplay:YES];
}
- (void)keyDown:(NSEvent*)event {
    auto root = self.root;
    if (root && root->keyDown(keyEvent(event))) {
        [self setNeedsDisplay:YES];
        return;
    }
    [super keyDown:event]; // on to the panel
}

// The views' accessibility elements, built afresh each time they are asked for: the views
// say who they are, and they change as the product redraws them.
- (NSArray*)elementsFor:(gridmere::View*)view origin:(gridmere::Point)origin {
    auto description = view->accessibility();
    const gridmere::Rect frame = view->frame();
    const gridmere::Point inner{origin.x + frame.minX(), origin.y + frame.minY()};
    NSMutableArray* children = [NSMutableArray array];
    for (gridmere::View* child : description.children)
        if (child)
            [children addObjectsFromArray:[self elementsFor:child origin:inner]];
    if (description.hidden)
        return children;

    const gridmere::Rect local{origin.x + frame.minX(), origin.y + frame.minY(), frame.absWidth(),
                               frame.absHeight()};
    const NSRect inWindow = [self convertRect:gridmere::macos::nsRect(local) toView:nil];
    const NSRect onScreen = self.window ? [self.window convertRectToScreen:inWindow] : inWindow;
    NSString* role = description.isButton ? NSAccessibilityButtonRole
                                          : gridmere::macos::nsString(description.role);
    NSAccessibilityElement* element = [NSAccessibilityElement
        accessibilityElementWithRole:role
                               frame:onScreen
                               label:gridmere::macos::nsString(description.label)
                              parent:self];
    element.accessibilityHelp = gridmere::macos::nsString(description.hint);
    element.accessibilityChildren = children;
    NSMutableArray* actions = [NSMutableArray array];
    for (const std::string& name : description.actions) {
        GMAccessibilityAction* target = [[GMAccessibilityAction alloc] initWithView:view name:name];
        [_actionTargets addObject:target];
        [actions addObject:[[NSAccessibilityCustomAction alloc]
                               initWithName:gridmere::macos::nsString(name)
                                     target:target
                                   selector:@selector(perform:)]];
    }
    element.accessibilityCustomActions = actions;
    return @[ element ];
}

- (NSArray*)accessibilityChildren {
    auto root = self.root;
    _actionTargets = [NSMutableArray array];
    if (!root)
        return @[];
    return [self elementsFor:root.get() origin:{0, 0}];
}
@end

namespace gridmere::macos {

namespace {

CAMediaTimingFunction* timingFunction(TimingFunctionName name) {
    switch (name) {
    case TimingFunctionName::linear:
        return [CAMediaTimingFunction functionWithName:kCAMediaTimingFunctionLinear];
    case TimingFunctionName::easeIn:
        return [CAMediaTimingFunction functionWithName:kCAMediaTimingFunctionEaseIn];
    case TimingFunctionName::easeOut:
        return [CAMediaTimingFunction functionWithName:kCAMediaTimingFunctionEaseOut];
    case TimingFunctionName::easeInEaseOut:
        return [CAMediaTimingFunction functionWithName:kCAMediaTimingFunctionEaseInEaseOut];
    case TimingFunctionName::defaultTiming:
        break;
    }
    return [CAMediaTimingFunction functionWithName:kCAMediaTimingFunctionDefault];
}

// Scaled about the anchor point, then moved: Core Animation multiplies row vectors, so the move
// sits in the fourth row (m41, m42) and is not scaled with the layer.
CATransform3D caTransform(const Transform3D& t) {
    CATransform3D transform = CATransform3DMakeScale(t.sx, t.sy, t.sz);
    transform.m41 = t.tx;
    transform.m42 = t.ty;
    return transform;
}

NSValue* transformValue(const Transform3D& t) {
    return [NSValue valueWithCATransform3D:caTransform(t)];
}

// The content view's layer, while it has one. Core Animation on the Mac is y up, as the port
// describes it, so the values pass as they are.
class MacLayer final : public Layer {
public:
    explicit MacLayer(NSView* view) : view_(view) {}
    CALayer* layer() const {
        NSView* view = view_;
        return view.layer;
    }
    Point anchorPoint() const override {
        const CGPoint p = layer().anchorPoint;
        return {p.x, p.y};
    }
    void setAnchorPoint(Point anchor) override {
        layer().anchorPoint = CGPoint{anchor.x, anchor.y};
    }
    Point position() const override {
        const CGPoint p = layer().position;
        return {p.x, p.y};
    }
    void setPosition(Point position) override {
        layer().position = CGPoint{position.x, position.y};
    }
    Rect frame() const override {
        const CGRect r = layer().frame;
        return {r.origin.x, r.origin.y, r.size.width, r.size.height};
    }
    Transform3D transform() const override {
        const CATransform3D t = layer().transform;
        return {t.m11, t.m22, t.m33, t.m41, t.m42};
    }
    void setTransform(const Transform3D& t) override { layer().transform = caTransform(t); }
    void addTransformAnimation(const TransformAnimation& animation,
                               const std::string& key) override {
        CABasicAnimation* basic = [CABasicAnimation animationWithKeyPath:@"transform"];
        basic.fromValue = transformValue(animation.from);
        basic.toValue = transformValue(animation.to);
        basic.duration = animation.duration;
        basic.timingFunction = timingFunction(animation.timing);
        [layer() addAnimation:basic forKey:nsString(key)];
    }

private:
    NSView* __weak view_;
};

class MacPanel final : public Panel {
public:
    MacPanel(GMPanel* panel, NSView* container, GMHostView* host)
        : panel_(panel), container_(container), host_(host), layer_(container) {}
    ~MacPanel() override {
        host_.root = nullptr;
        [panel_ orderOut:nil];
    }

    void setOpaque(bool opaque) override { panel_.opaque = opaque; }
    void setBackgroundColor(const Color& color) override {
        panel_.backgroundColor = nsColor(color);
    }
    void setHasShadow(bool shadow) override { panel_.hasShadow = shadow; }
    void setLevel(int level) override { panel_.level = level; }
    int level() const override { return static_cast<int>(panel_.level); }
    void setHidesOnDeactivate(bool hides) override { panel_.hidesOnDeactivate = hides; }
    void setReleasedWhenClosed(bool released) override { panel_.releasedWhenClosed = released; }
    void setBecomesKeyOnlyIfNeeded(bool onlyIfNeeded) override {
        panel_.becomesKeyOnlyIfNeeded = onlyIfNeeded;
    }
    void setCollectionBehavior(std::uint64_t behavior) override {
        panel_.collectionBehavior = static_cast<NSWindowCollectionBehavior>(behavior);
    }

    void setContentView(std::shared_ptr<View> view) override {
        host_.root = std::move(view);
        [host_ setNeedsDisplay:YES];
    }
    View* contentView() const override { return host_.root.get(); }
    void setContentViewWantsLayer(bool wantsLayer) override { container_.wantsLayer = wantsLayer; }
    Layer* contentViewLayer() override { return container_.layer ? &layer_ : nullptr; }

    void orderFrontRegardless() override {
        [host_ setNeedsDisplay:YES];
        [panel_ orderFrontRegardless];
    }
    void orderOut() override { [panel_ orderOut:nil]; }
    bool isVisible() const override { return [panel_ isVisible]; }
    Rect frame() const override { return rectFromNS(panel_.frame); }
    void setFrameOrigin(Point origin) override {
        [panel_ setFrameOrigin:NSMakePoint(origin.x, origin.y)];
    }
    void setFrame(const Rect& frame) override { [panel_ setFrame:nsRect(frame) display:YES]; }
    void setIgnoresMouseEvents(bool ignores) override { panel_.ignoresMouseEvents = ignores; }
    bool ignoresMouseEvents() const override { return panel_.ignoresMouseEvents; }

    // The window's own value: AppKit shows an animated alpha without exposing the value shown
    // at a given moment.
    double alphaValue() const override { return panel_.alphaValue; }
    void setAlphaValue(double alpha) override { panel_.alphaValue = alpha; }
    void animateAlpha(double to, const AnimationGroup& group,
                      std::function<void()> completion) override {
        GMPanel* panel = panel_;
        [NSAnimationContext
            runAnimationGroup:^(NSAnimationContext* context) {
                context.duration = group.duration;
                context.timingFunction = timingFunction(group.timing);
                [panel animator].alphaValue = to;
            }
            completionHandler:^{
                if (completion)
                    completion();
            }];
    }

    void makeKeyWindow() override { [panel_ makeKeyWindow]; }
    bool isKeyWindow() const override { return [panel_ isKeyWindow]; }
    bool isMainWindow() const override { return [panel_ isMainWindow]; }

private:
    GMPanel* panel_;
    NSView* container_;
    GMHostView* host_;
    MacLayer layer_;
};

} // namespace

std::unique_ptr<Panel> MacPanels::makePanel(const Rect& contentRectCocoa, std::uint64_t styleMask,
                                            BackingStore backing, bool defer,
                                            std::weak_ptr<const PanelClass> panelClass) {
    GMPanel* panel = [[GMPanel alloc] initWithContentRect:nsRect(contentRectCocoa)
                                                styleMask:static_cast<NSWindowStyleMask>(styleMask)
                                                  backing:static_cast<NSBackingStoreType>(backing)
                                                    defer:defer];
    panel.panelClass = std::move(panelClass);
    const NSRect bounds =
        NSMakeRect(0, 0, contentRectCocoa.absWidth(), contentRectCocoa.absHeight());

    NSView* container = [[GMFlippedView alloc] initWithFrame:bounds];
    // The material: what is behind the panel, blurred. An accessory application is never the
    // active one, so the material is told to look active always.
    NSVisualEffectView* material = [[NSVisualEffectView alloc] initWithFrame:NSZeroRect];
    material.material = NSVisualEffectMaterialPopover;
    material.blendingMode = NSVisualEffectBlendingModeBehindWindow;
    material.state = NSVisualEffectStateActive;
    material.hidden = YES; // until a view draws it
    GMHostView* host = [[GMHostView alloc] initWithFrame:bounds
                                                 runLoop:&runLoop_
                                                material:material];
    host.autoresizingMask = NSViewWidthSizable | NSViewHeightSizable;
    [container addSubview:material];
    [container addSubview:host];
    panel.contentView = container;
    [panel makeFirstResponder:host];
    return std::make_unique<MacPanel>(panel, container, host);
}

} // namespace gridmere::macos
