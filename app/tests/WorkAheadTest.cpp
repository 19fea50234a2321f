#include "WorkAhead.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>

#include <sys/resource.h>
#include <unistd.h>

namespace {

// Asked for at once or later, the work is done once and its result is the one asked for, whichever
// thread got to it first.
TEST(WorkAhead, RunsOnceOnWhicheverThreadComesFirst)
{
    for (int round = 0; round < 200; ++round) {
        std::atomic<int> runs{0};
        {
            WorkAhead<int> ahead([&runs, round] {
                ++runs;
                return round * 3;
            });
            if (round % 2 == 1)
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            ASSERT_EQ(ahead.Get(), round * 3);
        }
        ASSERT_EQ(runs.load(), 1) << "round " << round;
    }
}

// Work its thread has begun is waited for, not done a second time beside it.
TEST(WorkAhead, WaitsForWorkItsThreadHasBegun)
{
    std::atomic<bool> begun{false}, release{false};
    std::atomic<int> runs{0};
    std::thread::id ranOn;
    WorkAhead<int> ahead([&] {
        ++runs;
        ranOn = std::this_thread::get_id();
        begun = true;
        while (!release)
            std::this_thread::yield();
        return 7;
    });
    while (!begun)
        std::this_thread::yield();
    std::jthread releaser([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        release = true;
    });
    EXPECT_EQ(ahead.Get(), 7);
    EXPECT_EQ(runs.load(), 1);
    EXPECT_NE(ranOn, std::this_thread::get_id());
}

// The work's own thread runs below the thread that asks for it, which keeps the core, unless the
// work is needed first: then it runs at the asker's priority. An asker that does the work itself
// keeps its own priority.
TEST(WorkAhead, ItsThreadGivesWayUnlessNeededFirstAndTheAskerKeepsItsPriority)
{
    const auto niceness = [] { return ::getpriority(PRIO_PROCESS, static_cast<id_t>(::gettid())); };
    const int asker = niceness();
    const struct {
        AheadOfNeed need;
        int threadRunsAt;
    } cases[] = {
        {AheadOfNeed::GivesWay, std::min(asker + 10, 19)},
        {AheadOfNeed::NeededFirst, asker},
    };
    for (const auto& c : cases) {
        for (int round = 0; round < 100; ++round) {
            std::thread::id ranOn;
            int ranAt = 0;
            WorkAhead<int> ahead(
                [&] {
                    ranOn = std::this_thread::get_id();
                    ranAt = niceness();
                    return round;
                },
                c.need);
            if (round % 2 == 1)
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            ASSERT_EQ(ahead.Get(), round);
            if (ranOn == std::this_thread::get_id())
                EXPECT_EQ(ranAt, asker) << "round " << round;
            else
                EXPECT_EQ(ranAt, c.threadRunsAt) << "round " << round;
            ASSERT_EQ(niceness(), asker) << "round " << round;
        }
    }
}

// A failure of the work reaches whoever asks for its result.
TEST(WorkAhead, HandsOnTheWorksException)
{
    WorkAhead<bool> ahead([]() -> bool { throw std::runtime_error("unreadable"); });
    EXPECT_THROW(ahead.Get(), std::runtime_error);
}

}  // namespace
