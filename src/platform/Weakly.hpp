#pragma once

#include <functional>
#include <memory>
#include <utility>

namespace gridmere {

// "Call this if the owner still exists": wraps f(owner, args...) — a lambda or a member
// function — as a callback for a slot, a timer, a monitor or a posted job that holds its
// owner weakly and does nothing once the owner is gone. Services are owned by shared_ptr
// and hand such callbacks out instead of `this`.
//
// The wrapper returns nothing: a callback whose result matters when the owner is gone (an
// event tap must then pass the event on) says so itself.
template <class Owner, class F> auto weakly(std::weak_ptr<Owner> owner, F f) {
    return [owner = std::move(owner), f = std::move(f)](auto&&... args) {
        if (auto self = owner.lock())
            (void)std::invoke(f, *self, std::forward<decltype(args)>(args)...);
    };
}

} // namespace gridmere
