/*
 * Runs the task runner on a virtual clock against a recording host and checks which commands leave
 * it, in which order and at which tick. A test posts steps, lets virtual time pass and compares
 * the commands taken from the host, mostly as short text lines. Each command also updates a list
 * of playing streams per pane, which the host gives back when asked, so what was sent earlier
 * shapes what a later request meets. The host is called from the runner's thread and read from the
 * test's, hence the mutexes. The clock must be virtual before the runner starts and real again
 * before it stops.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "TaskRunner.h"
#include "win/Files.h"
#include "win/Sync.h"
#include "win/Time.h"
#include "win/Utf.h"

namespace {

// Each test begins at this tick, so a step with switch time start + 10000 is due at 110000.
constexpr ULONGLONG kStartTick = 100000;

// The device-logic library as the runner sees it: 201 adds a stream to the pane with the request's
// source, 203 removes the named stream; every command is kept with the tick it left at.
class FakeLibrary final : public ITaskRunnerHost {
public:
    // The tick is read while the command is being recorded, so two equal ticks mean that the
    // virtual clock did not move between the two sends.
    struct Sent {
        LogicCommand record;
        DWORD tick;
    };

    FakeLibrary()
    {
        // Both events are manual-reset and start unsignalled. Holding can therefore be polled
        // repeatedly without using up the signal, and a Release that comes before any hold lets
        // the held send pass straight through. Nothing resets them, so one library serves one
        // hold.
        held = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        released = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    }
    ~FakeLibrary()
    {
        // No thread may still be waiting on the events here, so the runner has to be stopped
        // before its library goes.
        CloseHandle(held);
        CloseHandle(released);
    }

    void PostCommand(const LogicCommand& record) override
    {
        // Recorded before the hold, so a test can take the command while the sending thread is
        // still held.
        Keep(record);
        // A failed exchange overwrites its first argument, so the code goes in as a copy. A match
        // swaps holdCode back to 0 in the same step, which makes exactly one send wait while later
        // ones with the same code pass.
        int expected = record.code;
        if (holdCode.compare_exchange_strong(expected, 0)) {
            SetEvent(held);
            WaitForSingleObject(released, INFINITE);
        }
    }

    // The next send of the code (kept first) holds the runner's thread until Release: the runner
    // takes its queue at once, so a test that needs a request still queued acts while it is held.
    // Platform events, so that the clock's helpers count the held thread as waiting.
    void HoldNextSend(int code) { holdCode = code; }
    // The zero timeout makes this a poll that never blocks the test.
    bool Holding() { return WaitForSingleObject(held, 0) == WAIT_OBJECT_0; }
    void Release() { SetEvent(released); }

    void Keep(const LogicCommand& record)
    {
        // One lock covers the command list and the pane lists, so a reader never sees a command
        // without its effect on the pane.
        std::lock_guard<std::mutex> guard(mutex);
        sent.push_back({record, GetTickCount()});
        // This creates an entry for a pane on any command, even one that opens nothing, which is
        // why GetWindowStreams treats an empty list like an unknown pane.
        auto& pane = panes[record.value];
        if (record.code == 201) {
            LogicStreamInfo info{};
            CopyFixedText(info.deviceId, FieldText(record.deviceId));
            info.channel = record.channel;
            // The stored flag is the inverse of the request's field: wide32 0 gives stream 1, any
            // other value gives 0. The close below compares with the same inversion, so it removes
            // only the stream that was opened with an equivalent wide32.
            info.stream = record.wide32 == 0 ? 1 : 0;
            info.windowId = record.value;
            info.state = 1;
            // Keeps the source of the open with the stream, so that a later request for the pane
            // can be weighed against it.
            info.purposeMask = record.kind;
            pane.push_back(info);
        } else if (record.code == 203) {
            std::erase_if(pane, [&](const LogicStreamInfo& s) {
                return s.channel == record.channel && std::strcmp(s.deviceId, record.deviceId) == 0 &&
                       (s.stream != 0) == (record.wide32 == 0);
            });
        }
    }

    // Appends to the caller's list without clearing it, and returns -1 with the list untouched
    // when nothing plays.
    int GetWindowStreams(int windowId, std::vector<LogicStreamInfo>& out) override
    {
        std::lock_guard<std::mutex> guard(mutex);
        auto found = panes.find(windowId);
        if (found == panes.end() || found->second.empty())
            return -1;
        out.insert(out.end(), found->second.begin(), found->second.end());
        return 0;
    }

    // The prefix shows which part of a text went through translation: "T-Stop task:tour" has a
    // translated label and an untouched name.
    std::wstring TranslateText(const wchar_t* key) override { return std::wstring(L"T-") + key; }
    void RebuildRunMenus() override { ++menuRebuilds; }

    // Puts a stream on a pane as if it had been opened earlier. It goes through PostCommand to
    // fill the pane list, then drops everything recorded so far, so it has to run before the
    // commands a test wants to see.
    void Play(int windowId, const char* deviceId, int channel, int source)
    {
        LogicCommand open{};
        open.code = 201;
        open.kind = source;
        open.value = windowId;
        open.channel = channel;
        std::strcpy(open.deviceId, deviceId);
        PostCommand(open);
        std::lock_guard<std::mutex> guard(mutex);
        sent.clear();
    }

    // Swapping empties the record, so each call returns only what was sent since the call before.
    std::vector<Sent> Take()
    {
        std::lock_guard<std::mutex> guard(mutex);
        std::vector<Sent> copy;
        copy.swap(sent);
        return copy;
    }

    int menuRebuilds = 0;

private:
    std::atomic<int> holdCode{0};
    HANDLE held = nullptr;
    HANDLE released = nullptr;
    std::mutex mutex;
    std::vector<Sent> sent;
    std::map<int, std::vector<LogicStreamInfo>> panes;
};

// The refusal callback is a plain function without a context argument, so it reports through
// globals. They outlive a test and have to be cleared before each one.
std::mutex refusedMutex;
std::vector<tagTaskStep> refused;

void RecordRefusal(tagTaskStep step, int reason)
{
    EXPECT_EQ(reason, 0);
    std::lock_guard<std::mutex> guard(refusedMutex);
    refused.push_back(step);
}

// Compact view of a command for comparisons: "201 w7 dev1/2 src4 pre1".
std::string Describe(const LogicCommand& c)
{
    // Codes other than the three handled below give the bare number, so a log entry reads as
    // "1002". The wide32 of an open or close is left out, and a test that cares about the stream
    // checks the record itself.
    std::string text = std::to_string(c.code);
    if (c.code == 201 || c.code == 203)
        text += " w" + std::to_string(c.value) + " " + c.deviceId + "/" + std::to_string(c.channel) + " src" +
                std::to_string(c.kind) + " pre" + std::to_string(c.part1);
    else if (c.code == 603)
        text += " " + std::string(c.deviceId) + "/" + std::to_string(c.channel) + " preset" + std::to_string(c.wide32);
    return text;
}

std::vector<std::string> Describe(const std::vector<FakeLibrary::Sent>& sent)
{
    std::vector<std::string> out;
    for (const auto& s : sent)
        out.push_back(Describe(s.record));
    return out;
}

// The library is declared before the runner, so it is built first and destroyed last, and the
// runner's host pointer stays valid for the runner's whole life.
class TaskRunnerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Set before Start, so that the runner's thread never reads the real clock.
        PlatformClock::SetVirtual(1700000000000LL, kStartTick);
        {
            std::lock_guard<std::mutex> guard(refusedMutex);
            refused.clear();
        }
        ASSERT_TRUE(runner.Start(&RecordRefusal));
    }

    void TearDown() override
    {
        // The runner's thread sleeps on the virtual clock; the real one lets it see the stop.
        PlatformClock::SetReal();
        // A test that ended early may have left a send held. Without this the runner's thread
        // would wait forever and could not see the stop.
        library.Release();
        runner.Stop();
    }

    static tagTaskStep Open(int source, int window, const char* device, int channel, int preset = 0)
    {
        tagTaskStep step = MakeTaskRequest(TASK_STEP_SINGLE, TASK_ACTION_OPEN, source, window, device, channel, 0);
        step.preset = preset;
        return step;
    }

    // A step of a running task: the pane's cycle, its dwell and its switch time.
    static tagTaskStep Cycle(int window, const char* device, int channel, std::uint32_t cycle, int dwell,
                             std::uint32_t switchTime)
    {
        // The cycle length is the sum of the dwells of the pane's steps: two steps of 10000 each
        // carry 20000. The switch time is an absolute tick, not a delay.
        tagTaskStep step = MakeTaskRequest(TASK_STEP_CYCLE, TASK_ACTION_OPEN, TASK_SOURCE_TASK, window, device,
                                           channel, 0);
        step.cycleLength = cycle;
        step.dwell = dwell;
        step.switchTime = switchTime;
        return step;
    }

    static DWORD Now() { return GetTickCount(); }

    FakeLibrary library;
    TaskRunner runner{&library};
};

TEST_F(TaskRunnerTest, OpenOntoAPaneIsArbitratedByTheSourceOfItsPlayingStream)
{
    struct Case {
        int playing;  // source of the pane's playing stream, 0 for none
        int request;
        std::vector<std::string> expected;
        bool refused;
    };
    // An operator open (1) is refused over a task stream (4), and a task open over source 8.
    // Otherwise the old stream is closed first, except that 8 over 8 opens without a close. The
    // close carries the playing stream's source, and pre1 when that source is 4.
    const Case cases[] = {
        {0, 1, {"201 w7 new/1 src1 pre0"}, false},
        {4, 1, {}, true},
        {8, 4, {}, true},
        {4, 8, {"203 w7 old/3 src4 pre1", "201 w7 new/1 src8 pre0"}, false},
        {1, 1, {"203 w7 old/3 src1 pre0", "201 w7 new/1 src1 pre0"}, false},
        {1, 4, {"203 w7 old/3 src1 pre0", "201 w7 new/1 src4 pre0"}, false},
        {4, 4, {"203 w7 old/3 src4 pre1", "201 w7 new/1 src4 pre0"}, false},
        {8, 8, {"201 w7 new/1 src8 pre0"}, false},
    };
    int window = 7;
    for (const Case& c : cases) {
        SCOPED_TRACE("playing " + std::to_string(c.playing) + ", request " + std::to_string(c.request));
        // Every case uses pane 7, so each gets a library and runner of its own; a stream left from
        // the case before would change the outcome.
        FakeLibrary fresh;
        TaskRunner local(&fresh);
        ASSERT_TRUE(local.Start(&RecordRefusal));
        {
            std::lock_guard<std::mutex> guard(refusedMutex);
            refused.clear();
        }
        // With playing 0 the pane stays unknown to the library and the request meets no stream at
        // all.
        if (c.playing != 0)
            fresh.Play(window, "old", 3, c.playing);
        local.PostStep(Open(c.request, window, "new", 1));
        PlatformClock::RunFor(30, 5);
        auto sent = fresh.Take();
        EXPECT_EQ(Describe(sent), c.expected);
        if (sent.size() == 2) {
            EXPECT_EQ(sent[0].tick, sent[1].tick) << "the close and its open leave in one tick";
        }
        std::lock_guard<std::mutex> guard(refusedMutex);
        EXPECT_EQ(refused.size(), c.refused ? 1u : 0u);
        if (c.refused && !refused.empty()) {
            EXPECT_EQ(refused[0].source, c.request);
        }
        // The same order as in TearDown: the local runner can only see its stop on the real clock.
        // Virtual time then restarts at the same tick for the next case.
        PlatformClock::SetReal();
        local.Stop();
        PlatformClock::SetVirtual(1700000000000LL, kStartTick);
    }
}

TEST_F(TaskRunnerTest, APostIsTakenAtOnceWithoutWaitingForTheClock)
{
    // The runner has to be asleep before the post. If it were still on its way there, it could
    // find the step without having been woken by it.
    ASSERT_TRUE(PlatformClock::Settle());
    const DWORD posted = Now();
    runner.PostStep(Open(TASK_SOURCE_OPERATOR, 7, "dev", 1));
    // The clock stands still: only the post itself can have woken the runner.
    ASSERT_TRUE(PlatformClock::Settle());
    auto sent = library.Take();
    ASSERT_EQ(Describe(sent), std::vector<std::string>{"201 w7 dev/1 src1 pre0"});
    EXPECT_EQ(sent[0].tick, posted);
}

TEST_F(TaskRunnerTest, PresetIsSentAfterTheOpenOnlyInItsRange)
{
    // Both edges of the range 1 to 128 with their neighbours outside it. A preset outside the
    // range suppresses only the 603; the open still goes out.
    const struct {
        int preset;
        bool sent;
    } cases[] = {{0, false}, {1, true}, {128, true}, {129, false}, {-1, false}};
    int window = 20;
    for (const auto& c : cases) {
        SCOPED_TRACE("preset " + std::to_string(c.preset));
        // Each case takes a fresh pane, because an open onto the pane of the case before would
        // first close its stream and add a 203.
        runner.PostStep(Open(TASK_SOURCE_OPERATOR, ++window, "dev", 2, c.preset));
        PlatformClock::RunFor(20, 5);
        auto sent = Describe(library.Take());
        std::vector<std::string> expected = {"201 w" + std::to_string(window) + " dev/2 src1 pre0"};
        if (c.sent)
            expected.push_back("603 dev/2 preset" + std::to_string(c.preset));
        EXPECT_EQ(sent, expected);
    }
}

TEST_F(TaskRunnerTest, CloseRequestGoesOutWithItsStreamAndOtherActionsAreDropped)
{
    // The last argument is the stream, which has to come out in wide32 below.
    tagTaskStep close = MakeTaskRequest(TASK_STEP_SINGLE, TASK_ACTION_CLOSE, TASK_SOURCE_OPERATOR, 9, "dev", 4, 1);
    runner.PostStep(close);
    tagTaskStep odd = Open(TASK_SOURCE_OPERATOR, 9, "dev", 5);
    odd.action = 2;
    runner.PostStep(odd);
    tagTaskStep oddKind = Open(TASK_SOURCE_OPERATOR, 9, "dev", 6);
    // A valid action does not save a step of unknown kind; it is dropped like the unknown action
    // above.
    oddKind.kind = 2;
    runner.PostStep(oddKind);
    PlatformClock::RunFor(40, 5);
    auto sent = library.Take();
    ASSERT_EQ(Describe(sent), std::vector<std::string>{"203 w9 dev/4 src1 pre0"});
    EXPECT_EQ(sent[0].record.wide32, 1);
    // Dropped requests must leave the queue too, not stay behind in it.
    EXPECT_EQ(runner.QueuedRequests(), 0u);
}

TEST_F(TaskRunnerTest, TwoStepCycleOpensAheadThenSwitchesAndComesBack)
{
    const DWORD start = Now();
    runner.PostStep(Cycle(5, "a", 1, 20000, 10000, start));
    runner.PostStep(Cycle(5, "b", 2, 20000, 10000, start + 10000));

    PlatformClock::RunFor(50, 5);
    EXPECT_EQ(Describe(library.Take()), std::vector<std::string>{"201 w5 a/1 src4 pre0"});

    // The second channel opens ahead about 5 s before its switch, beside the first.
    PlatformClock::RunFor(5100, 5);
    auto ahead = library.Take();
    ASSERT_EQ(Describe(ahead), std::vector<std::string>{"201 w5 b/2 src4 pre1"});
    EXPECT_GE(ahead[0].tick, start + 5000);
    EXPECT_LE(ahead[0].tick, start + 5100);

    // At the switch the first closes (kept ahead-open flag of a task stream) and the second opens.
    PlatformClock::RunFor(5000, 5);
    auto atSwitch = library.Take();
    ASSERT_EQ(Describe(atSwitch),
              (std::vector<std::string>{"203 w5 a/1 src4 pre1", "201 w5 b/2 src4 pre0"}));
    EXPECT_GE(atSwitch[0].tick, start + 10000);
    EXPECT_LE(atSwitch[0].tick, start + 10100);

    // This stretch runs from about start + 10150 to start + 20150. It holds the ahead-open of the
    // first channel at about 15000 and its switch at 20000, so the cycle wraps round to its first
    // step.
    PlatformClock::RunFor(10000, 5);
    EXPECT_EQ(Describe(library.Take()),
              (std::vector<std::string>{"201 w5 a/1 src4 pre1", "203 w5 b/2 src4 pre1", "201 w5 a/1 src4 pre0"}));
}

TEST_F(TaskRunnerTest, CycleShorterThanTheOpenAheadTimeIsNeverOpenedAhead)
{
    const DWORD start = Now();
    runner.PostStep(Cycle(5, "a", 1, 4000, 2000, start));
    runner.PostStep(Cycle(5, "b", 2, 4000, 2000, start + 2000));
    // The switches fall at 0, 2000, 4000, 6000 and 8000, so the 8100 ticks have room for five
    // opens; the check below asks for at least four.
    PlatformClock::RunFor(8100, 5);
    int opens = 0;
    for (const auto& sent : library.Take())
        if (sent.record.code == 201) {
            ++opens;
            EXPECT_EQ(sent.record.part1, 0) << Describe(sent.record);
        }
    EXPECT_GE(opens, 4);
}

TEST_F(TaskRunnerTest, SingleStepPaneOpensOnceAndAgainOnlyAfterItsPendingMarkIsCleared)
{
    const DWORD start = Now();
    // With a cycle of 6000 the step falls due again at 6000, 12000 and 18000 within the 20000
    // ticks, yet the channel already playing is not opened again.
    runner.PostStep(Cycle(11, "a", 1, 6000, 6000, start));
    PlatformClock::RunFor(20000, 5);
    EXPECT_EQ(Describe(library.Take()), std::vector<std::string>{"201 w11 a/1 src4 pre0"});

    // The open failed: the main dialog clears the pending mark and the runner tries again.
    runner.ClearWindowPending(11);
    // Longer than one cycle of 6000, so a due time falls inside it wherever the cycle stands now.
    // Only the last command is compared, since others may come before it.
    PlatformClock::RunFor(7000, 5);
    auto again = Describe(library.Take());
    ASSERT_FALSE(again.empty());
    EXPECT_EQ(again.back(), "201 w11 a/1 src4 pre0");
}

TEST_F(TaskRunnerTest, StepsOfOnePaneSplitByAnotherPaneFormTwoCycles)
{
    const DWORD start = Now();
    runner.PostStep(Cycle(1, "a", 1, 20000, 10000, start));
    // Posting order decides the grouping: this step for pane 2 ends the first group of pane 1, so
    // the next step for pane 1 starts a new one.
    runner.PostStep(Cycle(2, "x", 9, 10000, 10000, start));
    runner.PostStep(Cycle(1, "b", 2, 20000, 10000, start + 10000));
    PlatformClock::RunFor(30000, 5);
    // Two one-step cycles on pane 1: b replaces a once, and neither comes back, as one two-step
    // cycle would.
    EXPECT_EQ(Describe(library.Take()),
              (std::vector<std::string>{"201 w1 a/1 src4 pre0", "201 w2 x/9 src4 pre0", "201 w1 b/2 src4 pre1",
                                        "203 w1 a/1 src4 pre1", "201 w1 b/2 src4 pre0"}));
}

TEST_F(TaskRunnerTest, SwitchTimeMoreThanOneCycleAheadIsDueAtOnce)
{
    // The switch time lies 60000 ahead with a cycle of only 10000. The step opens within the 30
    // ticks below instead of waiting a minute.
    runner.PostStep(Cycle(3, "a", 1, 10000, 10000, Now() + 60000));
    PlatformClock::RunFor(30, 5);
    EXPECT_EQ(Describe(library.Take()), std::vector<std::string>{"201 w3 a/1 src4 pre0"});
}

TEST_F(TaskRunnerTest, StopTaskClosesEveryStepLogsOnlyWhenStepsExistAndResumes)
{
    // Stopping without any steps sends neither a close nor a log entry.
    runner.StopTask(L"none");
    PlatformClock::RunFor(20, 5);
    EXPECT_TRUE(library.Take().empty());

    // Held while it sends the cycle's first open, the runner cannot take the task open posted
    // next before the task stops.
    library.HoldNextSend(201);
    const DWORD start = Now();
    runner.PostStep(Cycle(5, "a", 1, 20000, 10000, start));
    runner.PostStep(Cycle(5, "b", 2, 20000, 10000, start + 10000));
    // Everything below relies on the runner's thread being stuck inside its send, so the test
    // waits for that first. The hold is used up by this 201, and the log entries of the pause and
    // the stop pass freely.
    ASSERT_TRUE(PlatformClock::AdvanceUntil([&] { return library.Holding(); }, 5, 1000));
    EXPECT_EQ(Describe(library.Take()), std::vector<std::string>{"201 w5 a/1 src4 pre0"});
    runner.PauseTask(L"tour");
    // The held thread cannot take this request, so it is still queued when the task stops. No open
    // for pane 6 may appear later.
    runner.PostStep(Open(TASK_SOURCE_TASK, 6, "q", 1));
    runner.StopTask(L"tour");
    EXPECT_TRUE(runner.IsResumed());
    EXPECT_EQ(runner.QueuedRequests(), 0u) << "queued task opens are dropped";
    library.Release();
    PlatformClock::RunFor(30, 5);
    auto sent = library.Take();
    // The pause entry 1003, the stop entry 1002 and one close for each step. The second channel is
    // closed although it was never opened, and both closes carry pre0, unlike a close at a switch.
    ASSERT_EQ(sent.size(), 4u);
    EXPECT_EQ(sent[0].record.code, 1003);
    EXPECT_EQ(sent[1].record.code, 1002);
    EXPECT_STREQ(sent[1].record.thirdText, "T-Stop task:tour");
    EXPECT_EQ(Describe(sent[2].record), "203 w5 a/1 src4 pre0");
    EXPECT_EQ(Describe(sent[3].record), "203 w5 b/2 src4 pre0");
    EXPECT_TRUE(runner.StepsSnapshot().empty());
}

TEST_F(TaskRunnerTest, PauseHoldsTheCycleAndResumeGoesOnOneDwellLater)
{
    const DWORD start = Now();
    runner.PostStep(Cycle(5, "a", 1, 20000, 10000, start));
    runner.PostStep(Cycle(5, "b", 2, 20000, 10000, start + 10000));
    PlatformClock::RunFor(50, 5);
    library.Take();

    // An empty name pauses without a log entry, so the Take after the long wait finds nothing at
    // all.
    runner.PauseTask(L"");
    EXPECT_FALSE(runner.IsResumed());
    runner.PauseTask(L"tour");  // already paused: no second log entry
    EXPECT_EQ(library.menuRebuilds, 0);
    // Three dwells pass, enough for ahead-opens and switches had the cycle been running.
    PlatformClock::RunFor(30000, 5);
    EXPECT_TRUE(library.Take().empty()) << "a paused cycle keeps its step";

    runner.ResumeTask(L"tour");
    EXPECT_EQ(library.menuRebuilds, 1);
    auto logged = library.Take();
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_EQ(logged[0].record.code, 1004);
    const DWORD resumedAt = Now();
    // One dwell plus 100 ticks of slack. The overdue switch is not made up for at once but counted
    // anew from the resume; the ahead-open and the close come earlier, so only the last command is
    // compared.
    PlatformClock::RunFor(10100, 5);
    auto sent = library.Take();
    ASSERT_EQ(Describe(sent).back(), "201 w5 b/2 src4 pre0");
    EXPECT_GE(sent.back().tick, resumedAt + 10000);
}

TEST(TaskRunnerRecords, LogEntryCutsLongNamesAtACharacterBoundary)
{
    // 500 characters make 1000 bytes, more than any of the three text fields takes.
    std::wstring name(500, L'\u00e9');  // two bytes each in UTF-8
    LogicCommand entry = BuildTaskLogEntry(1001, L"Open task", name.c_str());
    EXPECT_EQ(entry.code, 1001);
    // The lengths are even because no two-byte character is split: 254 bytes are 127 characters.
    // In thirdText the 10 bytes of "Open task:" and 378 whole characters make 766.
    EXPECT_EQ(std::strlen(entry.deviceId), 254u);
    EXPECT_EQ(std::strlen(entry.secondText), 766u);
    EXPECT_EQ(std::strlen(entry.thirdText), 766u);
    EXPECT_EQ(std::string(entry.thirdText).rfind("Open task:", 0), 0u);

    tagTaskStep step = MakeTaskRequest(1, 1, 8, 77, "0123456789012345678901234567890123456789", 3, 1);
    // The 40 digits are cut to 31, which leaves room for the terminating zero in a field of 32.
    EXPECT_EQ(std::strlen(step.deviceId), 31u);
    LogicCommand open = BuildOpenVideoCommand(step);
    // The source 8 goes into both kind and wide40, the stream into wide32 and the window into
    // value.
    EXPECT_EQ(open.kind, 8);
    EXPECT_EQ(open.wide40, 8);
    EXPECT_EQ(open.wide32, 1);
    EXPECT_EQ(open.value, 77);
    EXPECT_EQ(std::strlen(open.deviceId), 31u);
}

}  // namespace
