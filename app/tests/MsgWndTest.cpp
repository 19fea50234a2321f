#include "CoreContext.h"
#include "FakeCorvex.h"
#include "MsgWnd.h"
#include "corvex/CorvexSimulator.h"
#include "corvex/EventRecords.h"
#include "automation/Automation.h"
#include "win/Time.h"

#include <gtest/gtest.h>

#include <cstring>
#include <thread>
#include <vector>

namespace {

// What the dispatcher saw, in order. The handler runs on the test's (GUI) thread only.
std::vector<LogicCommand> seen;
CMsgWnd* pushDuringDrain = nullptr;

void Record(LogicCommand& record)
{
    seen.push_back(record);
    if (pushDuringDrain != nullptr && record.code == LOGIC_CMD_DEVICE_LIST_CHANGED) {
        LogicCommand follow = MakeLogicCommand(LOGIC_CMD_SERVER_STATE);
        pushDuringDrain->PushMessage(follow);
    }
}

class MsgWndTest : public ::testing::Test {
protected:
    // On the virtual clock a drain's time slice ends only when a test moves the clock.
    void SetUp() override
    {
        seen.clear();
        pushDuringDrain = nullptr;
        PlatformClock::SetVirtual(1'700'000'000'000LL);
    }
    void TearDown() override { PlatformClock::SetReal(); }
};

LogicCommand Event(int code, int value = 0)
{
    LogicCommand record = MakeLogicCommand(code);
    record.value = value;
    return record;
}

} // namespace

TEST_F(MsgWndTest, OneTickDispatchesEverythingInArrivalOrder)
{
    CMsgWnd window(Record);
    window.PushMessage(Event(LOGIC_CMD_DEVICE_STATE, 1));
    window.PushMessage(Event(LOGIC_CMD_DEVICE_LIST_CHANGED));
    window.PushMessage(Event(LOGIC_CMD_DEVICE_STATE, 2));
    EXPECT_EQ(window.GetQueuedCount(), 3);

    window.OnTimer(kMsgWndDrainTimer + 1);  // another timer does not drain
    EXPECT_TRUE(seen.empty());

    window.OnTimer(kMsgWndDrainTimer);
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].code, LOGIC_CMD_DEVICE_STATE);
    EXPECT_EQ(seen[0].value, 1);
    EXPECT_EQ(seen[1].code, LOGIC_CMD_DEVICE_LIST_CHANGED);
    EXPECT_EQ(seen[2].value, 2);
    EXPECT_EQ(window.GetQueuedCount(), 0);
}

TEST_F(MsgWndTest, RecordPushedDuringADrainIsHandledInTheSameTick)
{
    CMsgWnd window(Record);
    pushDuringDrain = &window;
    window.PushMessage(Event(LOGIC_CMD_DEVICE_LIST_CHANGED));
    window.PushMessage(Event(LOGIC_CMD_DEVICE_STATE));
    window.OnTimer(kMsgWndDrainTimer);
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[1].code, LOGIC_CMD_DEVICE_STATE);
    EXPECT_EQ(seen[2].code, LOGIC_CMD_SERVER_STATE);
    EXPECT_EQ(window.GetQueuedCount(), 0);
}

TEST_F(MsgWndTest, ADrainGivesTheThreadBackAfterFiveMillisecondsAndTheRestFollowsInOrder)
{
    CMsgWnd window([](LogicCommand& record) {
        seen.push_back(record);
        PlatformClock::Advance(1);  // each record costs the GUI thread a millisecond
    });
    for (int i = 0; i < 40; ++i)
        window.PushMessage(Event(LOGIC_CMD_DEVICE_STATE, i));

    window.OnTimer(kMsgWndDrainTimer);
    EXPECT_GE(seen.size(), 1u);
    EXPECT_LE(seen.size(), static_cast<std::size_t>(kMsgWndDrainSliceMs));
    EXPECT_EQ(window.GetQueuedCount(), static_cast<INT_PTR>(40 - seen.size()));

    window.PushMessage(Event(LOGIC_CMD_DEVICE_STATE, 40));
    for (int tick = 0; tick < 40 && window.GetQueuedCount() > 0; ++tick)
        window.OnTimer(kMsgWndDrainTimer);
    ASSERT_EQ(seen.size(), 41u);
    for (int i = 0; i <= 40; ++i)
        EXPECT_EQ(seen[static_cast<std::size_t>(i)].value, i);
}

// Quick handlers make the drain read the clock less often; handlers that turn slow after them still
// end the turn soon after its 5 ms, within sixteen records.
TEST_F(MsgWndTest, SlowRecordsAfterQuickOnesStillEndTheTurnWithinSixteenRecords)
{
    CMsgWnd window([](LogicCommand& record) {
        seen.push_back(record);
        if (record.value >= 200)
            PlatformClock::Advance(1);
    });
    for (int i = 0; i < 260; ++i)
        window.PushMessage(Event(LOGIC_CMD_DEVICE_STATE, i));
    window.OnTimer(kMsgWndDrainTimer);
    EXPECT_GT(seen.size(), 200u + kMsgWndDrainSliceMs - 1);
    EXPECT_LE(seen.size(), 200u + kMsgWndDrainSliceMs + 15);
    EXPECT_EQ(window.GetQueuedCount(), static_cast<INT_PTR>(260 - seen.size()));
}

// The window as the program has it, counting the drain timer's ticks and the producers' wake-ups.
class CountingMsgWnd : public CMsgWnd {
public:
    using CMsgWnd::CMsgWnd;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_TIMER && wParam == kMsgWndDrainTimer)
            ++ticks;
        if (message == WM_LOGIC_EVENTS_WAKE)
            ++wakes;
        return CMsgWnd::WindowProc(message, wParam, lParam);
    }
    int ticks = 0;
    int wakes = 0;
};

HWND OwnerWindow()
{
    static const bool registered = [] {
        WNDCLASSW wc{};
        wc.lpfnWndProc = &DefWindowProcW;
        wc.lpszClassName = L"MsgWndTestOwner";
        return RegisterClassW(&wc) != 0;
    }();
    (void)registered;
    return CreateWindowExW(0, L"MsgWndTestOwner", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
}

// An idle event window costs the GUI thread nothing; a record from another thread is dispatched
// at once, without waiting for a tick, also right after a drain (the login's answer comes a few
// milliseconds after the drain that ran before the press); a long burst is drained tick by tick in
// order, and the ticks stop again once the queue is empty.
TEST_F(MsgWndTest, AnIdleWindowHasNoTicksAndARecordWakesItAtOnce)
{
    CWnd owner;
    owner.Attach(OwnerWindow());
    vela::automation::Session ui;
    {
        CountingMsgWnd window([](LogicCommand& record) {
            seen.push_back(record);
            if (record.value >= 100)
                PlatformClock::Advance(1);  // the burst's records cost a millisecond each
        });
        window.PushMessage(Event(LOGIC_CMD_DEVICE_STATE, 1));  // queued before the window exists
        const RECT empty{0, 0, 0, 0};
        ASSERT_TRUE(window.Create(nullptr, nullptr, WS_OVERLAPPEDWINDOW, empty, &owner, 77));
        ui.Pump();  // the clock does not move
        ASSERT_EQ(seen.size(), 1u) << "a record queued before creation is drained at once";
        ui.PumpUntil([] { return false; }, 1000);
        EXPECT_EQ(window.ticks, 0) << "an emptied queue stops the ticks";

        // Each record comes while the one before it has just been drained.
        for (int value : {2, 3}) {
            const int wakes = window.wakes;
            std::thread([&window, value] { window.PushMessage(Event(LOGIC_CMD_DEVICE_STATE, value)); }).join();
            ui.Pump();  // the clock does not move
            ASSERT_EQ(seen.size(), static_cast<std::size_t>(value));
            EXPECT_EQ(seen.back().value, value);
            EXPECT_EQ(window.wakes, wakes + 1);
        }
        ui.PumpUntil([] { return false; }, 1000);
        EXPECT_EQ(window.ticks, 0);

        const int wakesBeforeBurst = window.wakes;
        std::thread([&window] {
            for (int i = 100; i < 140; ++i)
                window.PushMessage(Event(LOGIC_CMD_DEVICE_STATE, i));
        }).join();
        EXPECT_TRUE(ui.PumpUntil([] { return seen.size() == 43u; }, 1000));
        for (std::size_t i = 3; i < seen.size(); ++i)
            EXPECT_EQ(seen[i].value, static_cast<int>(i) + 97);
        EXPECT_EQ(window.wakes, wakesBeforeBurst + 1) << "one wake-up per burst";
        EXPECT_GT(window.ticks, 0) << "a drain cut short by its slice goes on at the ticks";
        const int ticksAfterBurst = window.ticks;
        ui.PumpUntil([] { return false; }, 1000);
        EXPECT_LE(window.ticks - ticksAfterBurst, 1) << "at most the tick after a turn that ended with the last record";

        window.DestroyWindow();
        window.PushMessage(Event(LOGIC_CMD_DEVICE_STATE, 3));
        ui.PumpUntil([] { return false; }, 100);
        EXPECT_EQ(seen.size(), 43u) << "nothing after destroy";
    }
    DestroyWindow(owner.Detach());
}

// A handler that ends its turn (the login's answer, whose dialog loop then returns) leaves the
// records behind it to the next message, which the drain posts itself: they follow in order without
// waiting for a tick. Asked outside a drain, nothing is cut short.
TEST_F(MsgWndTest, AHandlerThatEndsItsTurnLeavesTheRestToTheNextMessageInOrder)
{
    CWnd owner;
    owner.Attach(OwnerWindow());
    vela::automation::Session ui;
    {
        static CountingMsgWnd* current = nullptr;
        static std::vector<int> wakeOfRecord;
        wakeOfRecord.clear();
        CountingMsgWnd window([](LogicCommand& record) {
            seen.push_back(record);
            wakeOfRecord.push_back(current->wakes);
            if (record.value == 2)
                current->EndTurn();
        });
        current = &window;
        const RECT empty{0, 0, 0, 0};
        ASSERT_TRUE(window.Create(nullptr, nullptr, WS_OVERLAPPEDWINDOW, empty, &owner, 77));
        ui.PumpUntil([] { return false; }, 100);
        const int ticks = window.ticks;
        const int wakes = window.wakes;

        window.EndTurn();
        std::thread([&window] {
            for (int i = 1; i <= 4; ++i)
                window.PushMessage(Event(LOGIC_CMD_DEVICE_STATE, i));
        }).join();
        ui.Pump();  // the clock does not move: no tick
        ASSERT_EQ(seen.size(), 4u);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(seen[static_cast<std::size_t>(i)].value, i + 1);
        EXPECT_EQ(wakeOfRecord, (std::vector<int>{wakes + 1, wakes + 1, wakes + 2, wakes + 2}));
        EXPECT_EQ(window.ticks, ticks);
        window.DestroyWindow();
        current = nullptr;
    }
    DestroyWindow(owner.Detach());
}

TEST_F(MsgWndTest, DispatchMessageTakesOneRecordAndNegativeWParamNone)
{
    CMsgWnd window(Record);
    EXPECT_EQ(window.OnDispatchEvent(0, 0), 0);  // empty queue: nothing
    EXPECT_TRUE(seen.empty());

    window.PushMessage(Event(LOGIC_CMD_DEVICE_STATE));
    window.PushMessage(Event(LOGIC_CMD_SERVER_STATE));
    EXPECT_EQ(window.OnDispatchEvent(static_cast<WPARAM>(-1), 0), 0);
    EXPECT_TRUE(seen.empty());
    EXPECT_EQ(window.GetQueuedCount(), 2);

    window.OnDispatchEvent(0, 0);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].code, LOGIC_CMD_DEVICE_STATE);
    EXPECT_EQ(window.GetQueuedCount(), 1);
}

TEST_F(MsgWndTest, NothingIsDispatchedAfterDestroy)
{
    CMsgWnd window(Record);
    window.PushMessage(Event(LOGIC_CMD_DEVICE_STATE));
    window.OnDestroy();
    window.PushMessage(Event(LOGIC_CMD_DEVICE_STATE));
    window.OnTimer(kMsgWndDrainTimer);
    window.OnDispatchEvent(0, 0);
    EXPECT_TRUE(seen.empty());
    EXPECT_EQ(window.GetQueuedCount(), 2);
}

// Fills the queue from another thread until the drain, which does not run, is given up on: what
// follows is kept packed.
void FloodPastAStalledDrain(CMsgWnd& window, const std::vector<LogicCommand>& after)
{
    std::thread([&] {
        for (int i = 0; i < 1100; ++i)
            window.PushMessage(Event(LOGIC_CMD_DEVICE_STATE, i));
        for (const LogicCommand& record : after)
            window.PushMessage(record);
    }).join();
}

TEST_F(MsgWndTest, TheLibrarysBlocksOfRecordsNeverDispatchedAreFreedWithTheWindow)
{
    const int before = CorvexLiveMemoryBlocks();
    {
        CMsgWnd window(Record);
        LogicCommand walls = Event(LOGIC_CMD_TVWALL_DATA);
        AttachHeapPart(walls.part1, NewMemory(241));
        LogicCommand presets = Event(LOGIC_CMD_PRESET_LIST);
        AttachHeapPart(presets.part1, NewMemory(72));
        window.PushMessage(walls);
        window.PushMessage(presets);
        // A plain number in part1 of another code is no block and stays untouched.
        window.PushMessage(Event(LOGIC_CMD_DEVICE_STATE, 7));
        // One more queued past a stalled drain, kept packed.
        LogicCommand packed = Event(LOGIC_CMD_PRESET_LIST);
        AttachHeapPart(packed.part1, NewMemory(72));
        FloodPastAStalledDrain(window, {packed});
        EXPECT_EQ(window.GetQueuedCount(), 1104);
        EXPECT_EQ(CorvexLiveMemoryBlocks(), before + 3);
    }
    EXPECT_EQ(CorvexLiveMemoryBlocks(), before);
    EXPECT_TRUE(seen.empty());
}

TEST_F(MsgWndTest, UnknownAndOwnNoticeCodesAreDroppedByTheDispatcher)
{
    CMsgWnd window;  // the program's dispatcher
    window.PushMessage(Event(LOGIC_CMD_RUNNER_TEXT));
    window.PushMessage(Event(987654));
    window.OnTimer(kMsgWndDrainTimer);
    EXPECT_EQ(window.GetQueuedCount(), 0);
}

// A handler that runs a modal loop drains the queue inside its own dispatch; the record it was
// handed must still hold its values afterwards, even when the nested drain has gone through many
// records and producers have queued as many again.
TEST_F(MsgWndTest, ARecordStaysIntactWhileItsHandlerRunsANestedDrain)
{
    static CMsgWnd* nestedWindow = nullptr;
    static std::vector<int> afterNested;
    afterNested.clear();
    CMsgWnd window([](LogicCommand& record) {
        seen.push_back(record);
        if (record.code != LOGIC_CMD_DEVICE_LIST_CHANGED)
            return;
        nestedWindow->OnTimer(kMsgWndDrainTimer);
        for (int i = 0; i < 300; ++i)
            nestedWindow->PushMessage(Event(LOGIC_CMD_SERVER_STATE, 5000 + i));
        nestedWindow->OnTimer(kMsgWndDrainTimer);
        afterNested.push_back(record.value);
        afterNested.push_back(record.channel);
    });
    nestedWindow = &window;
    LogicCommand modal = Event(LOGIC_CMD_DEVICE_LIST_CHANGED, 77);
    modal.channel = 9;
    window.PushMessage(modal);
    for (int i = 0; i < 200; ++i)
        window.PushMessage(Event(LOGIC_CMD_DEVICE_STATE, i));
    window.OnTimer(kMsgWndDrainTimer);
    EXPECT_EQ(afterNested, (std::vector<int>{77, 9}));
    ASSERT_EQ(seen.size(), 501u);
    for (int i = 0; i < 200; ++i)
        ASSERT_EQ(seen[1 + i].value, i);
    for (int i = 0; i < 300; ++i)
        ASSERT_EQ(seen[201 + i].value, 5000 + i);
    EXPECT_EQ(window.GetQueuedCount(), 0);
    nestedWindow = nullptr;
}

TEST_F(MsgWndTest, FourProducersLoseNothingAndKeepTheirOwnOrder)
{
    CMsgWnd window(Record);
    constexpr int kProducers = 4;
    constexpr int kPerProducer = 25000;
    std::vector<std::thread> producers;
    for (int producer = 0; producer < kProducers; ++producer)
        producers.emplace_back([&window, producer] {
            for (int i = 0; i < kPerProducer; ++i) {
                LogicCommand record = MakeLogicCommand(LOGIC_CMD_DEVICE_STATE);
                record.channel = producer;
                record.value = i;
                window.PushMessage(record);
            }
        });
    // The GUI thread drains while the producers run.
    while (seen.size() < static_cast<std::size_t>(kProducers * kPerProducer)) {
        window.OnTimer(kMsgWndDrainTimer);
        std::this_thread::yield();
    }
    for (auto& thread : producers)
        thread.join();
    window.OnTimer(kMsgWndDrainTimer);

    ASSERT_EQ(seen.size(), static_cast<std::size_t>(kProducers * kPerProducer));
    int next[kProducers] = {};
    for (const LogicCommand& record : seen) {
        ASSERT_GE(record.channel, 0);
        ASSERT_LT(record.channel, kProducers);
        ASSERT_EQ(record.value, next[record.channel]) << "producer " << record.channel;
        ++next[record.channel];
    }
}

// A long queue holds producers on other threads up until the drain takes from it, but a GUI
// thread that stops draining holds them only once and briefly: every record is queued, and all
// follow in order when the drain runs again.
TEST_F(MsgWndTest, AStalledDrainHoldsProducersOnlyBrieflyAndLosesNothing)
{
    CMsgWnd window(Record);
    constexpr int kRecords = 5000;
    std::thread([&window] {
        for (int i = 0; i < kRecords; ++i)
            window.PushMessage(Event(LOGIC_CMD_DEVICE_STATE, i));
    }).join();
    EXPECT_EQ(window.GetQueuedCount(), kRecords);

    window.OnTimer(kMsgWndDrainTimer);  // the clock stands still: the slice never ends
    ASSERT_EQ(seen.size(), static_cast<std::size_t>(kRecords));
    for (int i = 0; i < kRecords; ++i)
        ASSERT_EQ(seen[static_cast<std::size_t>(i)].value, i);
    EXPECT_EQ(window.GetQueuedCount(), 0);
}

// Records queued while the drain stalls reach their handler byte for byte, whichever of their
// bytes are used: zeros between used fields stay, a byte at the record's very end is kept.
TEST_F(MsgWndTest, RecordsQueuedPastAStalledDrainArriveWhole)
{
    std::vector<LogicCommand> records;
    records.push_back(MakeLogicCommand(0));  // nothing but zeros
    LogicCommand online = Event(LOGIC_CMD_DEVICE_STATE, 1);
    std::memcpy(online.deviceId, "10042", 5);
    records.push_back(online);
    LogicCommand textOnly = MakeLogicCommand(LOGIC_CMD_LOG_START_RECORD);
    ASSERT_TRUE(SetOperationLogText(textOnly, "Dms_Con DevId=7"));
    records.push_back(textOnly);
    LogicCommand full = Event(LOGIC_CMD_SERVER_STATE, -1);
    std::memset(full.secondText, 'p', sizeof full.secondText);
    full.thirdText[sizeof full.thirdText - 1] = 'z';
    full.wide40 = 1LL << 40;
    records.push_back(full);
    LogicCommand lastByteOnly = MakeLogicCommand(LOGIC_CMD_DEVICE_STATE);
    lastByteOnly.thirdText[sizeof lastByteOnly.thirdText - 1] = 1;
    records.push_back(lastByteOnly);

    CMsgWnd window(Record);
    FloodPastAStalledDrain(window, records);
    window.OnTimer(kMsgWndDrainTimer);
    ASSERT_EQ(seen.size(), 1100u + records.size());
    for (std::size_t i = 0; i < records.size(); ++i)
        EXPECT_EQ(std::memcmp(&seen[1100 + i], &records[i], sizeof(LogicCommand)), 0) << "record " << i;
    EXPECT_EQ(window.GetQueuedCount(), 0);
}

// Records queued after the drain has taken some of the packed ones, but not all, follow the rest
// of them: the queue is one order however far behind the drain is.
TEST_F(MsgWndTest, RecordsQueuedWhileTheDrainCatchesUpFollowTheOnesBeforeThem)
{
    CMsgWnd window([](LogicCommand& record) {
        seen.push_back(record);
        if (record.value == 2000)
            PlatformClock::Advance(10);  // the turn ends soon after this record
    });
    std::vector<LogicCommand> backlog;
    for (int i = 1100; i < 3000; ++i)
        backlog.push_back(Event(LOGIC_CMD_DEVICE_STATE, i));
    FloodPastAStalledDrain(window, backlog);
    window.OnTimer(kMsgWndDrainTimer);
    ASSERT_GT(seen.size(), 2000u);
    ASSERT_LT(seen.size(), 2100u);
    std::thread([&window] {
        for (int i = 3000; i < 3100; ++i)
            window.PushMessage(Event(LOGIC_CMD_DEVICE_STATE, i));
    }).join();
    for (int tick = 0; tick < 10 && window.GetQueuedCount() > 0; ++tick)
        window.OnTimer(kMsgWndDrainTimer);
    // Caught up: a record queued now is handled as before.
    std::thread([&window] { window.PushMessage(Event(LOGIC_CMD_DEVICE_STATE, 3100)); }).join();
    window.OnTimer(kMsgWndDrainTimer);
    ASSERT_EQ(seen.size(), 3101u);
    for (int i = 0; i <= 3100; ++i)
        ASSERT_EQ(seen[static_cast<std::size_t>(i)].value, i);
    EXPECT_EQ(window.GetQueuedCount(), 0);
}

TEST(CoreContext, CommandsGoToTheLibraryOnlyWhileItExists)
{
    LogicCommand record = MakeLogicCommand(LOGIC_CMD_OPEN_VIDEO);
    record.value = 77;
    {
        CCoreContext context(FakeCorvexLibrary::For(nullptr));
        ASSERT_EQ(context.Corvex(), nullptr);
        EXPECT_EQ(context.PostLogicCommand(record), 0);  // no library: dropped
    }

    FakeCorvex corvex;
    CCoreContext context(FakeCorvexLibrary::For(&corvex));
    corvex.posted.clear();
    EXPECT_EQ(context.PostLogicCommand(record), 0);
    ASSERT_EQ(corvex.posted.size(), 1u);
    EXPECT_EQ(corvex.posted[0].code, LOGIC_CMD_OPEN_VIDEO);
    EXPECT_EQ(corvex.posted[0].value, 77);
}

TEST(CoreContext, ProducersQueueOnTheContextsEventWindow)
{
    CMsgWnd& window = GetCoreContext()->MessageWindow();
    const INT_PTR before = window.GetQueuedCount();
    LogicCommand event = MakeLogicCommand(LOGIC_CMD_STREAM_STATUS);
    EXPECT_EQ(CorvexEventCallback(&event, nullptr), 0);
    EXPECT_EQ(CorvexEventCallback(nullptr, nullptr), 0);
    AlarmEngineNotify(LOGIC_CMD_ALARM_PLAN_STATE, reinterpret_cast<const void*>(std::intptr_t{3}), 1);
    QueueRunnerNotice(4, 1, 2, "dev");
    EXPECT_EQ(window.GetQueuedCount(), before + 3);
    ReleaseCoreContext();
}
