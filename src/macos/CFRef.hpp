#pragma once

#include "macos/sdk/Frameworks.h"

#include <utility>

namespace gridmere::macos {

// The one owner of CoreFoundation references in the adapter. CoreFoundation's rule: a
// function whose name has Create or Copy hands its caller a reference the caller must
// release (+1); any other (Get) lends one the caller must retain to keep. The two ways in say
// which: `adopt` takes over a +1 reference, `retain` takes a lent one and retains it. The
// owner releases exactly once, when it is reset, assigned over or destroyed; copying it
// retains. A Copy function's out-parameter is filled through `out()`, so its result lands in
// an owner the moment it exists and cannot be dropped on the way.
template <class Ref> class CFRef {
public:
    CFRef() = default;
    CFRef(const CFRef& other) : ref_(other.ref_) {
        if (ref_)
            CFRetain(ref_);
    }
    CFRef(CFRef&& other) noexcept : ref_(std::exchange(other.ref_, nullptr)) {}
    CFRef& operator=(CFRef other) noexcept {
        std::swap(ref_, other.ref_);
        return *this;
    }
    ~CFRef() { reset(); }

    // A reference from a Create or Copy function: already counted for us.
    [[nodiscard]] static CFRef adopt(Ref ref) {
        CFRef owner;
        owner.ref_ = ref;
        return owner;
    }
    // A reference from a Get function or a callback's argument: lent, so retained here.
    [[nodiscard]] static CFRef retain(Ref ref) {
        if (ref)
            CFRetain(ref);
        return adopt(ref);
    }

    Ref get() const { return ref_; }
    explicit operator bool() const { return ref_ != nullptr; }

    // Releases what is held, if anything; afterwards the owner is empty.
    void reset() {
        if (auto ref = std::exchange(ref_, nullptr))
            CFRelease(ref);
    }
    // For a Copy function's out-parameter: empties the owner and lends the slot, which the
    // function fills with a +1 reference (or leaves null).
    Ref* out() {
        reset();
        return &ref_;
    }
    // Hands the +1 reference to a caller that releases it itself (a transfer to the system
    // or to ARC); the owner is empty afterwards.
    [[nodiscard]] Ref release() { return std::exchange(ref_, nullptr); }

private:
    Ref ref_ = nullptr;
};

// A reference of one CoreFoundation type seen as another after its type id was checked, for
// reading a CFTypeRef that turned out to be, say, a CFString.
template <class To> To cfCast(CFTypeRef ref) {
    return static_cast<To>(const_cast<void*>(ref));
}

} // namespace gridmere::macos
