#include "WorkAhead.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>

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

// A failure of the work reaches whoever asks for its result.
TEST(WorkAhead, HandsOnTheWorksException)
{
    WorkAhead<bool> ahead([]() -> bool { throw std::runtime_error("unreadable"); });
    EXPECT_THROW(ahead.Get(), std::runtime_error);
}

}  // namespace
