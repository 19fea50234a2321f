// Timers on the platform's virtual clock.

#include "WindowTestSupport.h"

#include "win/Time.h"

#include <gtest/gtest.h>

#include <thread>

using namespace testsupport;

namespace {

// Each test starts at a virtual time that only its own Advance calls move, so due times are exact
// and no test sleeps. Pump delivers what is due, and the window's log is then read back through
// TimerIds.
class TimerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Reset();
        PlatformClock::SetVirtual(0, 1000);
        window = CreateWindowExW(0, RecordingClass(), L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
        Pump();
        Log().clear();
    }
    void TearDown() override
    {
        Reset();
        DestroyAllTopLevel();
        // The clock is switched through static calls, so the virtual time would outlast this
        // fixture if it were not put back.
        PlatformClock::SetReal();
    }
    // Reads the log without clearing it, so the ids add up over a whole test and later
    // expectations include the earlier firings.
    std::vector<WPARAM> TimerIds()
    {
        std::vector<WPARAM> ids;
        for (auto& r : Log())
            if (r.message == WM_TIMER)
                ids.push_back(r.wParam);
        return ids;
    }
    HWND window = nullptr;
};

// A timer procedure is a plain function pointer with no context argument, so it reports through a
// global, which the test clears first.
std::vector<UINT_PTR> g_procTimers;
void TimerProcedure(HWND, UINT, UINT_PTR id, DWORD)
{
    g_procTimers.push_back(id);
}

} // namespace

TEST_F(TimerTest, DueTimersFireInOrderOnlyAfterTheClockMoves)
{
    SetTimer(window, 2, 300, nullptr);
    SetTimer(window, 1, 100, nullptr);
    Pump();
    EXPECT_TRUE(TimerIds().empty());
    PlatformClock::Advance(99);
    Pump();
    EXPECT_TRUE(TimerIds().empty());
    PlatformClock::Advance(1);
    Pump();
    EXPECT_EQ(TimerIds(), std::vector<WPARAM>{1});
    // Timer 1 fired at 100 and has been due again since 200, so at 300 it comes before timer 2.
    PlatformClock::Advance(200);
    Pump();
    // Both due at 300: the earlier-due one first; each timer once.
    EXPECT_EQ(TimerIds(), (std::vector<WPARAM>{1, 1, 2}));
}

TEST_F(TimerTest, ALateTimerGivesOneMessageNotABacklog)
{
    SetTimer(window, 9, 10, nullptr);
    // A hundred periods of 10 pass before the queue is pumped, yet one message comes out.
    PlatformClock::Advance(1000);
    Pump();
    EXPECT_EQ(TimerIds(), std::vector<WPARAM>{9});
    PlatformClock::Advance(10);
    Pump();
    EXPECT_EQ(TimerIds().size(), 2u);
}

TEST_F(TimerTest, KillTimerStopsItAndResettingRestartsThePeriod)
{
    SetTimer(window, 1, 100, nullptr);
    PlatformClock::Advance(60);
    SetTimer(window, 1, 100, nullptr); // restarts from now
    // The time is now 120: past the first due time of 100, but short of the restarted one, 60 +
    // 100 = 160.
    PlatformClock::Advance(60);
    Pump();
    EXPECT_TRUE(TimerIds().empty());
    PlatformClock::Advance(40);
    Pump();
    EXPECT_EQ(TimerIds().size(), 1u);
    EXPECT_TRUE(KillTimer(window, 1));
    EXPECT_FALSE(KillTimer(window, 1));
    PlatformClock::Advance(500);
    Pump();
    EXPECT_EQ(TimerIds().size(), 1u);
}

TEST_F(TimerTest, TimerProceduresAndThreadTimersRunThroughDispatch)
{
    g_procTimers.clear();
    SetTimer(window, 5, 50, &TimerProcedure);
    // With no window the requested id is ignored and SetTimer returns a new one, which KillTimer
    // needs later.
    const UINT_PTR threadTimer = SetTimer(nullptr, 0, 20, &TimerProcedure);
    ASSERT_NE(threadTimer, 0u);
    PlatformClock::Advance(50);
    Pump();
    EXPECT_EQ(g_procTimers, (std::vector<UINT_PTR>{threadTimer, 5}));
    EXPECT_TRUE(TimerIds().empty()); // the window procedure never saw them
    KillTimer(nullptr, threadTimer);
}

TEST_F(TimerTest, GetMessageBlocksUntilTheClockReachesTheTimer)
{
    // The result is the same if the clock moves before the wait begins, since the timer is then
    // already due.
    SetTimer(window, 3, 500, nullptr);
    // Another thread moves the clock while this one waits in GetMessage.
    std::thread mover([] { PlatformClock::Advance(500); });
    MSG msg;
    ASSERT_GT(GetMessageW(&msg, nullptr, 0, 0), 0);
    mover.join();
    EXPECT_EQ(msg.message, WM_TIMER);
    EXPECT_EQ(msg.wParam, 3u);
    KillTimer(window, 3);
}

TEST_F(TimerTest, DestroyingTheWindowKillsItsTimers)
{
    SetTimer(window, 1, 10, nullptr);
    DestroyWindow(window);
    PlatformClock::Advance(100);
    MSG msg;
    // PeekMessage returns at once on an empty queue, where GetMessage would wait.
    EXPECT_FALSE(PeekMessageW(&msg, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE));
}
