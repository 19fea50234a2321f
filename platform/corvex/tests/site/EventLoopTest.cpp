#include "EventLoop.h"

#include "win/Files.h"
#include "win/Sync.h"

#include <gtest/gtest.h>

#include <atomic>

namespace {

// The library is cleaned up from its own callbacks too: a job that stops its loop must not wait for
// its own thread, also when it runs at once on a loop just made.
TEST(EventLoop, AJobThatStopsItsOwnLoopReturnsAndLaterPostsAreDropped)
{
    for (int round = 0; round < 100 && !::testing::Test::HasFailure(); ++round) {
        HANDLE stopped = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        std::atomic<int> laterRan{0};
        {
            corvex::EventLoop loop;
            loop.Post(0, [&] {
                loop.Stop();
                loop.Post(0, [&] { ++laterRan; });
                SetEvent(stopped);
            });
            ASSERT_EQ(WaitForSingleObject(stopped, INFINITE), WAIT_OBJECT_0);
        }
        EXPECT_EQ(laterRan, 0);
        CloseHandle(stopped);
    }
}

}  // namespace
