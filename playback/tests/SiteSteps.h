#pragma once
// The program's loop over the simulated site as the playback tests drive it: one step settles the
// site for 20 ms of virtual time and hands its events to the windows under test.

#include <functional>

// Steps until the condition holds after a step, at most budgetMs of virtual time; answers
// whether it came.
inline bool StepUntil(const std::function<void()>& step, const std::function<bool()>& condition, int budgetMs)
{
    for (int spent = 0; spent <= budgetMs; spent += 20) {
        step();
        if (condition())
            return true;
    }
    return false;
}

inline void StepFor(const std::function<void()>& step, int ms)
{
    for (int spent = 0; spent < ms; spent += 20)
        step();
}
