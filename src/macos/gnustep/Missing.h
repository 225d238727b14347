// The pieces of AppKit, Foundation, QuartzCore, ScreenCaptureKit, UniformTypeIdentifiers and
// the unified log that Gridmere's adapter uses and GNUstep does not have, declared from
// Apple's public documentation with the signatures a Mac's SDK has, so that the adapter's
// Objective-C++ compiles against GNUstep in the compile check. Only what is used is here.
// Never used on a Mac: Cocoa.h takes the SDK's headers there.
#pragma once

#include "macos/sdk/Frameworks.h"

#import <AppKit/AppKit.h>
#import <Foundation/Foundation.h>
#include <stdint.h>

// ---- Foundation: ARC's bridging functions (GNUstep's headers have them only with libobjc2) --
static inline CFTypeRef CFBridgingRetain(id object) {
    // Under ARC, __bridge_retained hands the object to Core Foundation with one extra retain that
    // the compiler no longer tracks, so each result must be balanced by exactly one CFRelease or
    // CFBridgingRelease.
    return (__bridge_retained CFTypeRef)object;
}
static inline id CFBridgingRelease(CFTypeRef object) {
    // __bridge_transfer moves one owned Core Foundation reference into ARC, which releases it when
    // the returned id dies; passing a reference the caller does not own releases it once too
    // often.
    return (__bridge_transfer id)object;
}

// ---- QuartzCore ---------------------------------------------------------------------------
struct CATransform3D {
    // Sixteen CGFloat fields, four rows of four from m11 to m44; the order of the fields is the
    // layout, so they must stay in this order for the struct to match CALayer's.
    CGFloat m11, m12, m13, m14;
    CGFloat m21, m22, m23, m24;
    CGFloat m31, m32, m33, m34;
    CGFloat m41, m42, m43, m44;
};
typedef struct CATransform3D CATransform3D;
// CATransform3DMakeScale puts the three factors on the diagonal; for example (2, 2, 1) doubles
// width and height and leaves depth unchanged.
extern "C" CATransform3D CATransform3DMakeScale(CGFloat sx, CGFloat sy, CGFloat sz);
extern "C" const CATransform3D CATransform3DIdentity;

// The names are plain NSString pointers, so the constants below pass straight to
// functionWithName:.
typedef NSString* CAMediaTimingFunctionName;
extern "C" CAMediaTimingFunctionName const kCAMediaTimingFunctionLinear;
extern "C" CAMediaTimingFunctionName const kCAMediaTimingFunctionEaseIn;
extern "C" CAMediaTimingFunctionName const kCAMediaTimingFunctionEaseOut;
extern "C" CAMediaTimingFunctionName const kCAMediaTimingFunctionEaseInEaseOut;
extern "C" CAMediaTimingFunctionName const kCAMediaTimingFunctionDefault;

@interface CAMediaTimingFunction : NSObject
+ (instancetype)functionWithName:(CAMediaTimingFunctionName)name;
@end

@interface CAAnimation : NSObject
@property CFTimeInterval duration;
// Strong, so the animation keeps its timing function alive after the caller's reference goes away.
@property(strong) CAMediaTimingFunction* timingFunction;
@end

@interface CAPropertyAnimation : CAAnimation
+ (instancetype)animationWithKeyPath:(NSString*)path;
@end

@interface CABasicAnimation : CAPropertyAnimation
@property(strong) id fromValue;
@property(strong) id toValue;
@end

@interface CALayer : NSObject
@property CGPoint anchorPoint;
@property CGPoint position;
@property CGRect frame;
// The transform is a struct property, so it is copied in and out: changing one field means reading
// the whole value, editing the copy and assigning it back.
@property CATransform3D transform;
- (void)addAnimation:(CAAnimation*)anim forKey:(NSString*)key;
@end

@interface NSValue (GridmereCATransform3D)
+ (NSValue*)valueWithCATransform3D:(CATransform3D)t;
@end

// ---- AppKit -------------------------------------------------------------------------------
@interface NSView (GridmereLayers)
@property BOOL wantsLayer;
// Setting wantsLayer to YES asks AppKit to back the view with a layer; until then layer can be
// nil.
@property(strong) CALayer* layer;
@end

@interface NSAnimationContext (GridmereTiming)
@property(strong) CAMediaTimingFunction* timingFunction;
@end

@interface NSWindow (GridmereAnimator)
- (instancetype)animator;
@end

#define NSCompositingOperationSourceOver NSCompositeSourceOver

@interface NSColor (GridmereSystemColors)
+ (NSColor*)controlAccentColor;
@end

@interface NSMenu (GridmereMissing)
- (void)removeAllItems;
- (void)cancelTracking;
@end

@interface NSImage (GridmereSymbols)
- (void)setTemplate:(BOOL)isTemplate;
+ (NSImage*)imageWithSystemSymbolName:(NSString*)name
             accessibilityDescription:(NSString*)description;
- (instancetype)initWithCGImage:(CGImageRef)cgImage size:(NSSize)size;
@end

typedef NS_OPTIONS(NSUInteger, NSStatusItemBehavior) {
    // These are bit flags that combine with |; bit 0 is not used here, so RemovalAllowed (1 << 1 =
    // 2) with TerminationOnRemoval (1 << 2 = 4) gives 6.
    NSStatusItemBehaviorRemovalAllowed = (1 << 1),
    NSStatusItemBehaviorTerminationOnRemoval = (1 << 2),
};

@interface NSStatusBarButton (GridmereMissing)
@end

@interface NSStatusItem (GridmereButton)
@property(readonly, strong) NSStatusBarButton* button;
// A set of the NSStatusItemBehavior bits declared above, not a single case.
@property NSStatusItemBehavior behavior;
@property(getter=isVisible) BOOL visible;
@property(copy) NSString* autosaveName;
@end

typedef unsigned long long NSEventMask;
@interface NSEvent (GridmereGlobalMonitors)
+ (id)addGlobalMonitorForEventsMatchingMask:(NSEventMask)mask handler:(void (^)(NSEvent*))block;
+ (void)removeMonitor:(id)eventMonitor;
// The Core Graphics event behind this NSEvent, which can be read with the CGEvent functions of
// Frameworks.h such as CGEventGetFlags.
@property(readonly) CGEventRef CGEvent;
// YES means scrollingDeltaX and scrollingDeltaY are fine-grained trackpad-style deltas, while NO
// means they come in coarser wheel-line steps, so the two cases need different scaling.
@property(readonly) BOOL hasPreciseScrollingDeltas;
@property(readonly) CGFloat scrollingDeltaX;
@property(readonly) CGFloat scrollingDeltaY;
@end

@interface NSApplication (GridmereActivationPolicy)
- (BOOL)setActivationPolicy:(NSApplicationActivationPolicy)activationPolicy;
@end

@interface NSAccessibilityElement (GridmereProperties)
+ (instancetype)accessibilityElementWithRole:(NSString*)role
                                       frame:(NSRect)frame
                                       label:(NSString*)label
                                      parent:(id)parent;
@property(copy) NSString* accessibilityHelp;
@property(copy) NSArray* accessibilityChildren;
@property(copy) NSArray* accessibilityCustomActions;
@property(getter=isAccessibilityElement) BOOL accessibilityElement;
// Unlike a screen-space frame, this rectangle is relative to the parent element passed to
// accessibilityElementWithRole:frame:label:parent:.
@property NSRect accessibilityFrameInParentSpace;
@end

@interface NSView (GridmereTracking)
- (void)addTrackingArea:(NSTrackingArea*)trackingArea;
- (void)removeTrackingArea:(NSTrackingArea*)trackingArea;
- (void)updateTrackingAreas;
@end

@interface NSView (GridmereAccessibility)
@property(copy) NSArray* accessibilityChildren;
@end

// UniformTypeIdentifiers.
@interface UTType : NSObject
@end
extern "C" UTType* const UTTypeApplicationBundle;

// UTType declares no members here, so code compiled against this header can pass a UTType, such as
// UTTypeApplicationBundle, but cannot query one.
@interface NSWorkspace (GridmereContentTypes)
- (NSImage*)iconForContentType:(UTType*)contentType;
@end

// ---- ScreenCaptureKit (macOS 14 and later for screenshots) ----------------------------------
@interface SCWindow : NSObject
@property(readonly) CGWindowID windowID;
// The window's frame in points, which together with the filter's pointPixelScale gives the capture
// size in pixels.
@property(readonly) CGRect frame;
@end

@interface SCShareableContent : NSObject
@property(readonly) NSArray<SCWindow*>* windows;
+ (void)getShareableContentWithCompletionHandler:(void (^)(SCShareableContent* content,
                                                           NSError* error))completionHandler;
@end

@interface SCContentFilter : NSObject
- (instancetype)initWithDesktopIndependentWindow:(SCWindow*)window;
// Pixels per point of the filtered content; for example, with a scale of 2.0, a 400 by 300 point
// window needs width 800 and height 600 in SCStreamConfiguration to be captured at full
// resolution.
@property(readonly) float pointPixelScale;
@end

@interface SCStreamConfiguration : NSObject
@property size_t width;
// Width and height are in pixels, not points.
@property size_t height;
@property BOOL showsCursor;
// When YES, a single-window capture leaves out the drop shadow around the window.
@property BOOL ignoreShadowsSingleWindow;
@end

@interface SCScreenshotManager : NSObject
+ (void)captureImageWithFilter:(SCContentFilter*)contentFilter
                 configuration:(SCStreamConfiguration*)config
             completionHandler:(void (^)(CGImageRef sampleBuffer, NSError* error))completionHandler;
@end

// ---- The unified log ----------------------------------------------------------------------
typedef struct os_log_s* os_log_t;
// The type is one byte wide, so each level below must fit in eight bits.
typedef uint8_t os_log_type_t;
// An unnamed enum with os_log_type_t as its base type, so these constants convert to os_log_type_t
// without casts.
enum : os_log_type_t {
    OS_LOG_TYPE_DEFAULT = 0x00,
    OS_LOG_TYPE_INFO = 0x01,
    OS_LOG_TYPE_DEBUG = 0x02,
    OS_LOG_TYPE_ERROR = 0x10,
    OS_LOG_TYPE_FAULT = 0x11,
};
// Returns a log handle for one pair of subsystem and category strings.
extern "C" os_log_t os_log_create(const char* subsystem, const char* category);
// os_log_with_type is a macro over private functions on a Mac. Here it checks the format the
// way the Mac's does: clang's os_log format checking knows "%{public}s".
extern "C" void gridmere_os_log_with_type(os_log_t log, os_log_type_t type, const char* format, ...)
    __attribute__((format(os_log, 3, 4)));
// __VA_OPT__(, ) writes the comma only when arguments follow, so os_log_with_type(log, type,
// "done") expands with no trailing comma; the format attribute checks argument 3 as the format and
// the arguments from 4 on against it.
#define os_log_with_type(log, type, format, ...)                                                   \
    gridmere_os_log_with_type(log, type, format __VA_OPT__(, ) __VA_ARGS__)
