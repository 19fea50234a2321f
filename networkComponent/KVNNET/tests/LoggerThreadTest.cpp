/*
 * Checks when the logger prints and how ThreadBase paces, stops and restarts its thread. The
 * logger tests read back what reaches stderr after setting the singleton's level and print switch.
 * The thread tests run a counting subclass on a virtual clock: Settle lets the thread come to
 * rest, then Advance moves time, so step counts can be compared exactly without real sleeping.
 */
#include "Logger.h"
#include "model/ThreadBase.h"

#include "win/Threads.h"
#include "win/Time.h"

#include <gtest/gtest.h>

#include <mutex>
#include <set>
#include <string>

namespace {

// Returns just what this one log call wrote, since capturing starts right before it and ends right
// after.
std::string Logged(std::int32_t level, const char* text)
{
    testing::internal::CaptureStderr();
    KVN_LOG(level, "%s", text);
    return testing::internal::GetCapturedStderr();
}

TEST(Logger, OnlyErrorsPrintAndOnlyWithPrintSwitchTwo)
{
    Logger::GetInstance()->SetLevel(LOG_ERROR);
    struct Case {
        std::int32_t printSwitch;
        std::int32_t level;
        bool printed;
    };
    const Case cases[] = {
        {2, LOG_ERROR, true}, {2, LOG_WARN, false}, {2, LOG_FATAL, false}, {2, LOG_INFO, false},
        {0, LOG_ERROR, false}, {1, LOG_ERROR, false}, {3, LOG_ERROR, false},
    };
    for (const Case& c : cases) {
        Logger::SetPrintSwitch(c.printSwitch);
        EXPECT_EQ(Logged(c.level, "hello"), c.printed ? "[KVNNET]hello\n" : "")
            << "switch " << c.printSwitch << " level " << c.level;
    }
    Logger::GetInstance()->SetLevel(LOG_OFF);
    Logger::SetPrintSwitch(2);
    EXPECT_EQ(Logged(LOG_ERROR, "x"), "");
    // The logger is shared by the whole process, so the level is put back for later tests.
    Logger::GetInstance()->SetLevel(LOG_ERROR);
}

TEST(Logger, LongMessagesAreCutTo511Characters)
{
    Logger::GetInstance()->SetLevel(LOG_ERROR);
    Logger::SetPrintSwitch(2);
    std::string text(700, 'a');
    // The limit applies to the message alone; prefix and newline come on top of the 511
    // characters.
    EXPECT_EQ(Logged(LOG_ERROR, text.c_str()), "[KVNNET]" + std::string(511, 'a') + "\n");
}

class CountingThread : public ThreadBase {
public:
    explicit CountingThread(std::int32_t result) : result(result) {}
    // Stops the thread while the mutex, the set and the Run override still exist; the base
    // destructor would run after they are gone.
    ~CountingThread() override { StopThread(); }

    std::int32_t Run() override
    {
        std::lock_guard lock(mutex);
        // Two threads would leave two ids here, which is how a second Start is checked.
        ids.insert(GetCurrentThreadId());
        ++steps;
        return result;
    }

    std::size_t Threads()
    {
        std::lock_guard lock(mutex);
        return ids.size();
    }
    int Steps()
    {
        std::lock_guard lock(mutex);
        return steps;
    }

private:
    std::int32_t result;
    std::mutex mutex;
    std::set<DWORD> ids;
    int steps = 0;
};

class ThreadBaseTest : public ::testing::Test {
protected:
    void SetUp() override { PlatformClock::SetVirtual(1700000000000LL); }
    void TearDown() override { PlatformClock::SetReal(); }
};

TEST_F(ThreadBaseTest, StartTwiceMakesOneThreadThatPausesFiveMillisecondsBetweenSteps)
{
    CountingThread thread(0);
    EXPECT_TRUE(thread.Start());
    EXPECT_TRUE(thread.Start());
    ASSERT_TRUE(PlatformClock::Settle());
    // The first step needs no clock movement; the pause comes after it.
    EXPECT_EQ(thread.Steps(), 1);
    PlatformClock::Advance(4);
    ASSERT_TRUE(PlatformClock::Settle());
    EXPECT_EQ(thread.Steps(), 1);
    // Completes the five milliseconds, 4 + 1.
    PlatformClock::Advance(1);
    ASSERT_TRUE(PlatformClock::Settle());
    EXPECT_EQ(thread.Steps(), 2);
    EXPECT_EQ(thread.Threads(), 1u);
    EXPECT_TRUE(thread.Stop());
    EXPECT_FALSE(thread.IsRunning());
    int steps = thread.Steps();
    PlatformClock::Advance(50);
    EXPECT_EQ(thread.Steps(), steps);
}

TEST_F(ThreadBaseTest, StopOfAThreadNeverStartedReturnsAtOnce)
{
    CountingThread thread(0);
    EXPECT_TRUE(thread.Stop());
    EXPECT_FALSE(thread.IsRunning());
}

TEST_F(ThreadBaseTest, NegativeStepEndsTheThreadWithBothLinesAndItCanStartAgain)
{
    CountingThread thread(-1);
    testing::internal::CaptureStdout();
    ASSERT_TRUE(thread.Start());
    // The result -1 makes the thread leave its loop by itself, without a Stop call.
    ASSERT_TRUE(PlatformClock::AdvanceUntil([&] { return !thread.IsRunning(); }, 1, 100));
    ASSERT_TRUE(PlatformClock::Settle());
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(thread.Steps(), 1);
    EXPECT_NE(out.find("exit because of return value!\n"), std::string::npos) << out;
    EXPECT_NE(out.find("thread exit: "), std::string::npos) << out;
    EXPECT_TRUE(thread.Stop());
    // The counter survives the restart, so one more step brings it to 2.
    ASSERT_TRUE(thread.Start());
    ASSERT_TRUE(PlatformClock::AdvanceUntil([&] { return !thread.IsRunning(); }, 1, 100));
    EXPECT_EQ(thread.Steps(), 2);
}

}  // namespace
