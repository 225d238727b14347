#include "core/PacedWork.hpp"

#include <memory>
#include <utility>

namespace gridmere {
namespace {

// When the piece running on this thread began: work started from within a piece (the next
// phase of the same task) shares that piece's budget instead of taking a fresh one in the
// same turn.
thread_local const double* pieceBegan = nullptr;

// Shared by the posted continuation and the handle's undo; whichever comes last lets go.
struct Job : std::enable_shared_from_this<Job> {
    Job(RunLoop& loop, std::function<bool()> step, double budget)
        : loop(loop), step(std::make_shared<std::function<bool()>>(std::move(step))),
          budget(budget) {}

    void piece() {
        if (!step)
            return; // stopped, or finished
        const bool nested = pieceBegan != nullptr;
        const double began = nested ? *pieceBegan : loop.uptime();
        // Started by a piece that has used its budget: this work begins on a later turn.
        if (nested && loop.uptime() - began >= budget) {
            loop.post([job = shared_from_this()] { job->piece(); });
            return;
        }
        struct Running {
            const double* outer;
            explicit Running(const double* began) : outer(std::exchange(pieceBegan, began)) {}
            ~Running() { pieceBegan = outer; }
            Running(const Running&) = delete;
            Running& operator=(const Running&) = delete;
        } running_(&began);
        for (;;) {
            // The step may drop the handle (its result handed on, the owner gone): then the
            // function is no longer here when it returns, and nothing follows.
            const auto running = step;
            const bool more = (*running)();
            if (!step)
                return;
            if (!more) {
                step = nullptr;
                return;
            }
            if (loop.uptime() - began >= budget)
                break;
        }
        loop.post([job = shared_from_this()] { job->piece(); });
    }

    RunLoop& loop;
    std::shared_ptr<std::function<bool()>> step; // null once stopped or finished
    double budget;
};

} // namespace

Registration PacedWork::run(RunLoop& loop, std::function<bool()> step, double budget) {
    auto job = std::make_shared<Job>(loop, std::move(step), budget);
    job->piece();
    return Registration([weak = std::weak_ptr<Job>(job)] {
        if (auto held = weak.lock())
            held->step = nullptr;
    });
}

} // namespace gridmere
