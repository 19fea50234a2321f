#pragma once

#include <atomic>
#include <exception>
#include <functional>
#include <future>
#include <thread>
#include <utility>

#include "win/Threads.h"

// Work begun on a thread of its own ahead of its need. Whoever asks for its result first and finds
// it not yet begun does it there and then: on a loaded machine a new thread can wait for a core
// longer than the work takes, and the start would wait for it. The work runs once, on one of the
// two threads; the thread is joined when this ends.
// Work the start asks for next, before anything else begun ahead, is NeededFirst: its thread keeps
// the start's priority, so that the other work ahead does not keep the start waiting for it.
enum class AheadOfNeed { GivesWay, NeededFirst };

template <class Result>
class WorkAhead {
public:
    explicit WorkAhead(std::function<Result()> work, AheadOfNeed need = AheadOfNeed::GivesWay)
        : work_(std::move(work)), result_(promise_.get_future()), thread_([this, need] {
              if (need == AheadOfNeed::GivesWay)
                  GiveWayToTheStart();
              RunUnlessBegun();
          })
    {}
    WorkAhead(const WorkAhead&) = delete;
    WorkAhead& operator=(const WorkAhead&) = delete;

    // The work's result (or its exception), once; waits only for work already begun.
    Result Get()
    {
        RunUnlessBegun();
        return result_.get();
    }

private:
    void RunUnlessBegun()
    {
        if (begun_.exchange(true, std::memory_order_acq_rel))
            return;
        try {
            promise_.set_value(work_());
        } catch (...) {
            promise_.set_exception(std::current_exception());
        }
    }

    std::function<Result()> work_;
    std::atomic<bool> begun_{false};
    std::promise<Result> promise_;
    std::future<Result> result_;
    std::jthread thread_;  // last: joined before the rest goes
};
