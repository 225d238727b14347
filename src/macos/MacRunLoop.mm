// The RunLoop port: the main run loop, NSTimer and the main operation queue.

#import "macos/Cocoa.h"
#include "macos/MacPorts.hpp"

// An NSTimer's target: runs the port's block each time the timer fires. The timer holds its
// target until it is invalidated (or, for a one-shot timer, has fired), so the block lives
// exactly as long as the registration can still matter.
@interface GMTimerTarget : NSObject
- (instancetype)initWithBlock:(std::function<void()>)block;
- (void)fire:(NSTimer*)timer;
@end

@implementation GMTimerTarget {
    std::function<void()> _block;
}
- (instancetype)initWithBlock:(std::function<void()>)block {
    if ((self = [super init]))
        _block = std::move(block);
    return self;
}
- (void)fire:(NSTimer*)timer {
    (void)timer;
    if (_block)
        _block();
}
@end

namespace gridmere::macos {

void postToMain(std::function<void()> work) {
    [[NSOperationQueue mainQueue] addOperationWithBlock:^{
        work();
    }];
}

namespace {

// A timer in the main run loop's mode; the handle invalidates it. Invalidating a timer that
// has fired or was invalidated does nothing, and NSTimer needs no port to do it, so the
// handle is safe after the port is gone.
Registration scheduleOnMainRunLoop(double interval, bool repeats, NSRunLoopMode mode,
                                   std::function<void()> block) {
    GMTimerTarget* target = [[GMTimerTarget alloc] initWithBlock:std::move(block)];
    NSTimer* timer = [NSTimer timerWithTimeInterval:interval
                                             target:target
                                           selector:@selector(fire:)
                                           userInfo:nil
                                            repeats:repeats];
    [[NSRunLoop mainRunLoop] addTimer:timer forMode:mode];
    return Registration([timer] { [timer invalidate]; });
}

} // namespace

double MacRunLoop::uptime() {
    return [NSProcessInfo processInfo].systemUptime;
}

std::chrono::system_clock::time_point MacRunLoop::currentDate() {
    const double seconds = [NSDate date].timeIntervalSince1970;
    return std::chrono::system_clock::time_point(
        std::chrono::duration_cast<std::chrono::system_clock::duration>(
            std::chrono::duration<double>(seconds)));
}

bool MacRunLoop::isMainThread() {
    return [NSThread isMainThread];
}

Registration MacRunLoop::scheduleTimer(double interval, bool repeats, RunLoopMode mode,
                                       std::function<void()> block) {
    return scheduleOnMainRunLoop(interval, repeats,
                                 mode == RunLoopMode::common ? NSRunLoopCommonModes
                                                             : NSDefaultRunLoopMode,
                                 std::move(block));
}

void MacRunLoop::post(std::function<void()> work) {
    postToMain(std::move(work));
}

// A cancellable work item after a delay: a one-shot timer in the common modes, which is when
// the main queue's delayed work runs too. Cancelling is invalidating it.
Registration MacRunLoop::postAfter(double delay, std::function<void()> work) {
    return scheduleOnMainRunLoop(delay, false, NSRunLoopCommonModes, std::move(work));
}

} // namespace gridmere::macos
