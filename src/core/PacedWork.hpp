#pragma once

#include "platform/Registration.hpp"
#include "platform/RunLoop.hpp"

#include <functional>

namespace gridmere {

// Work on the main thread that would hold it too long in one go, done in pieces with the
// run loop turning between them, so that the pointer, the keyboard and every click wait
// at most one piece.
//
// The work is a sequence of steps, each small: at most one round trip to another
// application (whose answer may take tens of milliseconds). A piece takes steps until it
// has used `budget` seconds of the run loop's clock, then the rest waits for a later
// turn (posted to the main queue); a piece thus holds the thread for at most the budget
// and one step. The first piece runs at once, in the caller's turn: work whose steps cost
// nothing (applications that answer at once) is done before `run` returns. Work started
// from a step of other paced work (its next phase) shares the budget of the piece under
// way, and begins on a later turn when that piece has used it up.
//
// `step` returns whether any step is left. Dropping the handle stops the work between two
// steps (a step under way ends first); the step function and whatever it holds are let go
// once the work ends or stops. Main thread only.
class PacedWork {
public:
    // About half the longest hold worth noticing (a tenth of a second), leaving room for
    // the one step that crosses it: a healthy application answers a call in under 40 ms.
    static constexpr double defaultBudget = 0.045;

    static Registration run(RunLoop& loop, std::function<bool()> step,
                            double budget = defaultBudget);
};

} // namespace gridmere
