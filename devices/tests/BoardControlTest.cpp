#include "devices/BoardControl.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "serivo/Comm.h"
#include "serivo/PtyPair.h"
#include "win/Time.h"

namespace {

std::mutex framesLock;
std::condition_variable framesArrived;
std::vector<std::string> frames;  // guarded by framesLock

void RecordFrame(const BYTE* data, int length)
{
    std::lock_guard<std::mutex> hold(framesLock);
    frames.emplace_back(reinterpret_cast<const char*>(data), static_cast<std::size_t>(length));
    framesArrived.notify_all();
}

std::vector<std::string> TakeFrames()
{
    std::lock_guard<std::mutex> hold(framesLock);
    return std::exchange(frames, {});
}

std::string TestName()
{
    return ::testing::UnitTest::GetInstance()->current_test_info()->name();
}

// Runs the reader's steps on the test's thread: no thread is started.
class SteppedBoard : public CBoardControl {
public:
    using CBoardControl::Step;
    bool Start() override { return true; }
    // Steps until the reader finds nothing to read; the last step's result.
    int StepUntilIdle()
    {
        for (int guard = 0; guard < 10000; ++guard)
            if (int result = Step(); result != 0)
                return result;
        return 0;
    }
};

// The reader on its own thread, as the program runs it. Stopped before its part of the object goes:
// the thread would otherwise call the reader's steps through an object half taken apart.
class ThreadedBoard : public CBoardControl {
public:
    ~ThreadedBoard() override { Stop(); }
};

struct BoardFixture : ::testing::Test {
    void SetUp() override
    {
        ASSERT_TRUE(pty.Ready());
        pty.PointAt(3, pty.slave);
        TakeFrames();
        board.SetFrameCallback(&RecordFrame);
    }
    void TearDown() override { PlatformClock::SetReal(); }

    PtyPair pty{TestName()};
    SteppedBoard board;
};

}  // namespace

TEST_F(BoardFixture, CutsFramesAtTheStartByte)
{
    ASSERT_EQ(board.OpenPort(3, 9600, 0, 8, 0), 0);
    const struct {
        const char* name;
        std::vector<std::string> pieces;
        std::vector<std::string> expected;
    } cases[] = {
        {"leading noise", {std::string("\x00\x13\xA8\x01\x02\x02\x10\x20\x7E", 9)}, {"\xA8\x01\x02\x02\x10\x20\x7E"}},
        {"empty payload", {std::string("\xA8\x05\x06\x00\x7E", 5)}, {std::string("\xA8\x05\x06\x00\x7E", 5)}},
        {"header split across reads", {"\xA8\x01", std::string("\x02\x00\x7E", 3)}, {std::string("\xA8\x01\x02\x00\x7E", 5)}},
        {"two frames back to back",
         {std::string("\xA8\x01\x02\x01\x33\x7E\xA8\x01\x02\x00\x7E", 11)},
         {"\xA8\x01\x02\x01\x33\x7E", std::string("\xA8\x01\x02\x00\x7E", 5)}},
        // A length byte of 0x80..0xFF is no frame: the start byte goes and the reader looks for
        // the next 0xA8, also among the header bytes it already took.
        {"negative length", {std::string("\xA8\x01\x02\xFF\xA8\x01\x02\x00\x7E", 9)}, {std::string("\xA8\x01\x02\x00\x7E", 5)}},
        {"start byte inside a bad header", {std::string("\xA8\x01\xA8\x80\x02\x00\x7E", 7)}, {std::string("\xA8\x80\x02\x00\x7E", 5)}},
        {"a partial frame stays unreported", {"\xA8\x01\x02\x05\x01"}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(board.OpenPort(3, 9600, 0, 8, 0), 0);  // a fresh assembly per case
        for (const auto& piece : c.pieces) {
            ASSERT_TRUE(pty.Send(piece));
            EXPECT_EQ(board.StepUntilIdle(), 1);
        }
        EXPECT_EQ(TakeFrames(), c.expected);
    }
}

TEST_F(BoardFixture, ReportsSilenceOnlyAfterAFirstFrameAndAnHour)
{
    PlatformClock::SetVirtual(1700000000000LL, 5000);
    ASSERT_EQ(board.OpenPort(3, 9600, 0, 8, 0), 0);
    PlatformClock::Advance(2 * CBoardControl::kSilenceMs);
    EXPECT_EQ(board.StepUntilIdle(), 1);
    EXPECT_TRUE(TakeFrames().empty());

    ASSERT_TRUE(pty.Send(std::string("\xA8\x01\x02\x00\x7E", 5)));
    board.StepUntilIdle();
    EXPECT_EQ(TakeFrames().size(), 1u);
    PlatformClock::Advance(CBoardControl::kSilenceMs);
    board.StepUntilIdle();
    EXPECT_TRUE(TakeFrames().empty());
    PlatformClock::Advance(1);
    board.StepUntilIdle();
    board.StepUntilIdle();
    EXPECT_EQ(TakeFrames(), (std::vector<std::string>{"", ""}));  // every idle step until the next frame
}

TEST_F(BoardFixture, ReopeningTheSamePortRestartsTheFrameAndKeepsTheLine)
{
    ASSERT_EQ(board.OpenPort(3, 9600, 0, 8, 0), 0);
    ASSERT_TRUE(pty.Send("\xA8\x01"));
    board.StepUntilIdle();
    CComm* port = board.PortObject();
    ASSERT_EQ(board.OpenPort(3, 19200, 2, 7, 2), 0);
    EXPECT_EQ(board.PortObject(), port);
    EXPECT_TRUE(port->isOpen());
    // Without the restart these bytes would complete the old header into a wrong frame.
    ASSERT_TRUE(pty.Send(std::string("\xA8\x03\x04\x00\x7E", 5)));
    board.StepUntilIdle();
    EXPECT_EQ(TakeFrames(), (std::vector<std::string>{std::string("\xA8\x03\x04\x00\x7E", 5)}));
    EXPECT_EQ(board.OpenPort(3, 9601, 0, 8, 0), -2);
}

TEST_F(BoardFixture, AnotherPortClosesAndReleasesTheOldOne)
{
    PtyPair second{TestName() + "-second"};
    ASSERT_TRUE(second.Ready());
    SerivoSetIniPath((pty.folder / "Serivo.ini").string());
    ASSERT_EQ(board.OpenPort(3, 9600, 0, 8, 0), 0);
    pty.Ports("COM3=" + pty.slave + "\nCOM4=" + second.slave + "\n");
    ASSERT_EQ(board.OpenPort(4, 9600, 0, 8, 0), 0);
    EXPECT_EQ(board.PortNumber(), 4);
    // The old port's object is gone: the library hands out a fresh, closed one.
    EXPECT_FALSE(CComm::getComObject(3)->isOpen());
    CComm::removeComObject(3);
    ASSERT_TRUE(second.Send(std::string("\xA8\x01\x02\x00\x7E", 5)));
    board.StepUntilIdle();
    EXPECT_EQ(TakeFrames().size(), 1u);
}

TEST_F(BoardFixture, OpenFailuresAndAVanishingDevice)
{
    pty.PointAt(3, (pty.folder / "missing").string());
    EXPECT_EQ(board.OpenPort(3, 9600, 0, 8, 0), -1);
    EXPECT_EQ(board.PortNumber(), 0);
    EXPECT_EQ(board.Step(), -1);  // the reader cannot open it either

    pty.PointAt(3, pty.slave);
    EXPECT_EQ(board.OpenPort(3, 9600, 0, 8, 0), 0);
    EXPECT_EQ(board.OpenPort(3, 1234, 0, 8, 0), -2);
    ASSERT_TRUE(pty.Send("\xA8\x01"));
    pty.CloseMaster();
    EXPECT_EQ(board.StepUntilIdle(), -3);
    EXPECT_TRUE(TakeFrames().empty());
}

TEST_F(BoardFixture, OpenPortRestartsAReaderThatEnded)
{
    ThreadedBoard threaded;
    threaded.SetFrameCallback(&RecordFrame);
    pty.PointAt(3, (pty.folder / "missing").string());
    EXPECT_EQ(threaded.OpenPort(3, 9600, 0, 8, 0), -1);
    // The reader fails to open the port and ends.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (threaded.IsRunning() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    ASSERT_FALSE(threaded.IsRunning());

    pty.PointAt(3, pty.slave);
    ASSERT_EQ(threaded.OpenPort(3, 9600, 0, 8, 0), 0);
    EXPECT_TRUE(threaded.IsRunning());
    ASSERT_TRUE(pty.Write(std::string("\xA8\x01\x02\x00\x7E", 5)));
    std::unique_lock<std::mutex> hold(framesLock);
    EXPECT_TRUE(framesArrived.wait_for(hold, std::chrono::seconds(20), [] { return !frames.empty(); }));
}
