#pragma once

#include <functional>
#include <utility>

namespace gridmere {

// Something registered with the system — a scheduled timer, a pending work item, a global
// monitor, an event tap, a display callback, an observer — held by whoever registered it
// and undone when the holder lets go: the handle runs its undo once, when it is reset,
// assigned over or destroyed. Move-only, so exactly one holder owns each registration.
//
// The port that hands one out makes its undo safe to run after the port itself is gone
// (it then does nothing), so a service may hold handles without caring about the order
// of destruction. Marked nodiscard: a handle dropped on the spot undoes what it just did.
class [[nodiscard]] Registration {
public:
    Registration() = default;
    explicit Registration(std::function<void()> undo) : undo_(std::move(undo)) {}

    Registration(Registration&& other) noexcept : undo_(std::exchange(other.undo_, nullptr)) {}
    Registration& operator=(Registration&& other) noexcept {
        if (this != &other) {
            reset();
            undo_ = std::exchange(other.undo_, nullptr);
        }
        return *this;
    }
    Registration(const Registration&) = delete;
    Registration& operator=(const Registration&) = delete;
    ~Registration() { reset(); }

    // Undoes the registration now; afterwards the handle is empty. An empty handle does
    // nothing.
    void reset() {
        // Emptied before the undo runs: an undo that ends up here again finds nothing.
        if (auto undo = std::exchange(undo_, nullptr))
            undo();
    }
    // Lets go without undoing: the registration stays for the life of the process.
    void release() { undo_ = nullptr; }

    // Whether the handle still holds a registration.
    explicit operator bool() const { return static_cast<bool>(undo_); }

private:
    std::function<void()> undo_;
};

} // namespace gridmere
