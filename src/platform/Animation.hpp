#pragma once

#include <algorithm>
#include <cmath>

namespace gridmere {

// CAMediaTimingFunction by name: how an animation's progress follows its time. Each is the
// cubic Bézier curve from (0, 0) to (1, 1) with the system's control points.
enum class TimingFunctionName {
    linear,        // kCAMediaTimingFunctionLinear
    easeIn,        // kCAMediaTimingFunctionEaseIn: (0.42, 0) (1, 1)
    easeOut,       // kCAMediaTimingFunctionEaseOut: (0, 0) (0.58, 1)
    easeInEaseOut, // kCAMediaTimingFunctionEaseInEaseOut: (0.42, 0) (0.58, 1)
    defaultTiming, // kCAMediaTimingFunctionDefault: (0.25, 0.1) (0.25, 1)
};

// The progress (0 to 1) of an animation `fraction` (0 to 1) of the way through its
// duration. Values outside [0, 1] are taken as the nearest end.
inline double timingProgress(TimingFunctionName name, double fraction) {
    const double t = std::clamp(std::isnan(fraction) ? 1.0 : fraction, 0.0, 1.0);
    if (t == 0 || t == 1)
        return t; // the ends exactly, whatever the curve
    double x1 = 0, y1 = 0, x2 = 1, y2 = 1;
    switch (name) {
    case TimingFunctionName::linear:
        return t;
    case TimingFunctionName::easeIn:
        x1 = 0.42;
        break;
    case TimingFunctionName::easeOut:
        x2 = 0.58;
        break;
    case TimingFunctionName::easeInEaseOut:
        x1 = 0.42;
        x2 = 0.58;
        break;
    case TimingFunctionName::defaultTiming:
        x1 = 0.25;
        y1 = 0.1;
        x2 = 0.25;
        break;
    }
    // The curve is given by its x (time) and y (progress) polynomials in a parameter s;
    // solve x(s) = t by bisection (x is monotonic for these control points), then read y.
    auto bezier = [](double a, double b, double s) {
        const double u = 1 - s;
        return 3 * u * u * s * a + 3 * u * s * s * b + s * s * s;
    };
    double lo = 0, hi = 1;
    for (int i = 0; i < 60; ++i) {
        const double s = (lo + hi) / 2;
        if (bezier(x1, x2, s) < t)
            lo = s;
        else
            hi = s;
    }
    return bezier(y1, y2, (lo + hi) / 2);
}

// NSAnimationContext's settings for one group of animated changes.
struct AnimationGroup {
    double duration = 0.25; // seconds (NSAnimationContext's default)
    TimingFunctionName timing = TimingFunctionName::defaultTiming;
    friend bool operator==(const AnimationGroup&, const AnimationGroup&) = default;
};

} // namespace gridmere
