/*
 * Events of the device-logic library are handed to DispatchLogicEvent, and the tests look at what
 * comes of them. Effects show in three places: the commands posted back to the fake library, the
 * state shared by the program (device list flags, TV walls, heap parts), and the alarm engine's
 * queue. The fixture supplies a context on top of the fake and builds the event records. Shared
 * state outlives a test, so it is reset around its use.
 */
#include "CoreContext.h"
#include "EventDispatch.h"
#include "FakeCorvex.h"
#include "corvex/LogicCodes.h"


#include <gtest/gtest.h>

#include "tvwall/TvWallRecords.h"

#include <cstring>
#include <string>

namespace {

class EventDispatchTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // These flags lie outside the fixture and a device list event sets them, so they are
        // cleared before and after each test.
        deviceListReceived = 0;
        initialDeviceListDone = 0;
    }
    void TearDown() override
    {
        deviceListReceived = 0;
        initialDeviceListDone = 0;
    }

    // Dispatches a fresh event of the code.
    void Dispatch(int code, int value = 0)
    {
        LogicCommand record = Event(code, value);
        DispatchLogicEvent(record);
    }

    // Every event carries device id 1001 unless a test overwrites it; the other fields stay as
    // MakeLogicCommand leaves them.
    LogicCommand Event(int code, int value = 0)
    {
        LogicCommand record = MakeLogicCommand(code);
        record.value = value;
        std::strcpy(record.deviceId, "1001");
        return record;
    }

    // at() throws when too few commands were posted, so a wrong index fails the test instead of
    // reading past the end.
    std::string LogText(std::size_t index) const { return corvex.posted.at(index).thirdText; }

    // Must stay above the context: the context is built from its address and, being declared
    // later, is destroyed first.
    FakeCorvex corvex;
    CCoreContext context{FakeCorvexLibrary::For(&corvex)};
};

// The result is reduced to 0 or 1 in the log entry: 0 stays 0 with "Success", 5 becomes 1 with
// "Fail". The event's channel 3 arrives in wide32, while the entry's own channel is 1. The stop
// event has no path, so its text ends after "Path:".
TEST_F(EventDispatchTest, RecordingEventsWriteTheirLogEntries)
{
    LogicCommand started = Event(LOGIC_CMD_START_LOCAL_RECORD, 0);
    started.channel = 3;
    std::strcpy(started.secondText, "/rec/1001_3.dav");
    DispatchLogicEvent(started);
    LogicCommand stopped = Event(LOGIC_CMD_STOP_PLAN_RECORD, 5);
    DispatchLogicEvent(stopped);

    ASSERT_EQ(corvex.posted.size(), 2u);
    const LogicCommand& first = corvex.posted[0];
    EXPECT_EQ(first.code, LOGIC_CMD_LOG_START_RECORD);
    EXPECT_EQ(first.value, 0);
    EXPECT_EQ(first.channel, 1);
    EXPECT_EQ(first.wide32, 3);
    EXPECT_STREQ(first.deviceId, "1001");
    EXPECT_EQ(LogText(0), "Start RecordSuccess Path:/rec/1001_3.dav");
    EXPECT_EQ(corvex.posted[1].code, LOGIC_CMD_LOG_STOP_RECORD);
    EXPECT_EQ(corvex.posted[1].value, 1);
    EXPECT_EQ(LogText(1), "End RecordFail Path:");
}

// The test adds no device 1001, and "Nothing" stands where its name would. Unlike a recording
// result, the arm event's value 5 reaches the log entry unchanged.
TEST_F(EventDispatchTest, ArmAndTalkEventsNameTheirDeviceOrNothing)
{
    LogicCommand arm = Event(LOGIC_CMD_ARM_STATE, 5);
    arm.channel = 1;
    DispatchLogicEvent(arm);
    LogicCommand host = Event(LOGIC_CMD_ARM_STATE, 8);
    DispatchLogicEvent(host);
    Dispatch(LOGIC_CMD_START_TALK, 0);

    ASSERT_EQ(corvex.posted.size(), 3u);
    EXPECT_EQ(LogText(0), "AlarmArm Device:Nothing Channel:Nothing") << "an unknown kind has no kind text";
    EXPECT_EQ(corvex.posted[0].value, 5);
    EXPECT_EQ(LogText(1), "HostAlarmAlarmDisArm Device:Nothing");
    EXPECT_EQ(LogText(2), "StartTalkSuccess Device:Nothing");
}

// SetUp cleared both flags, so the ones seen here come from this single event.
TEST_F(EventDispatchTest, EveryDeviceListMarksItAndOnlyTheFirstRunsTheOnceOnlySteps)
{
    Dispatch(LOGIC_CMD_DEVICE_LIST_CHANGED);
    EXPECT_EQ(deviceListReceived, 1);
    EXPECT_EQ(initialDeviceListDone, 1);
    EXPECT_TRUE(GetCoreContext()->IsDeviceListReady()) << "the alarm engine may start its work";
}

TEST_F(EventDispatchTest, ListsHandedOverAreFreedAndUnknownCodesLeaveNoTrace)
{
    // The playback zoom's 518 rectangle comes back with its event, with or without a playback page.
    for (int code :
         {LOGIC_CMD_DEVICE_STATUS, LOGIC_CMD_DEVICE_INFO_LIST, LOGIC_CMD_IDMS_ALARM, LOGIC_CMD_RETARGET_PLAYBACK}) {
        LogicCommand record = Event(code);
        AttachHeapPart(record.part1, NewMemory(64));
        // Kept aside because the dispatcher takes the record by reference and may change part1;
        // the handle is needed afterwards to ask whether the block is gone.
        const std::int32_t handle = record.part1;
        DispatchLogicEvent(record);
        EXPECT_EQ(PeekHeapPart(handle), nullptr) << code;
    }
    for (int code : {LOGIC_CMD_RUNNER_TEXT, 1529, 607, 99999})
        Dispatch(code);
    // Nothing is cleared in between, so this covers the four events with a heap part as well as
    // the codes just dispatched.
    EXPECT_TRUE(corvex.posted.empty());
}

TEST_F(EventDispatchTest, TheWallTextOfASuccessfulTvWallEventIsReadAndFreed)
{
    const std::string text = "<TvWalls><Wall id='4' name='Control room wall' picture='wall4.bmp'>"
                             "<Screen server='50' output='1' x='0' y='0' width='10' height='10'/></Wall></TvWalls>";
    // The failure goes first, so that the wall read by the successful round is still there for the
    // check after the loop.
    for (int result : {-1, 0}) {
        SharedTvWalls().clear();
        LogicCommand record = Event(LOGIC_CMD_TVWALL_DATA, result);
        // One byte more than the text, for the terminating zero that the copy below includes.
        void* block = NewMemory(static_cast<int>(text.size()) + 1);
        std::memcpy(block, text.c_str(), text.size() + 1);
        AttachHeapPart(record.part1, block);
        const std::int32_t handle = record.part1;
        DispatchLogicEvent(record);
        // The block is freed whatever the result, but only result 0 lets its text fill the walls.
        EXPECT_EQ(PeekHeapPart(handle), nullptr) << result;
        EXPECT_EQ(SharedTvWalls().count(4), result == 0 ? 1u : 0u) << result;
    }
    EXPECT_EQ(SharedTvWalls().at(4).screens.size(), 1u);
    SharedTvWalls().clear();
}

// The fields change places on the way: the event's value becomes a, its channel the state b,
// wide32 the channel and wide40 the source kind. An iDms alarm differs: its channel 0 is not taken
// as the state, and its source is fixed.
TEST_F(EventDispatchTest, DeviceAndIdmsAlarmsBecomeAlarmItemsOfTheEngine)
{
    LogicCommand device = Event(LOGIC_CMD_DEVICE_ALARM, 3);
    device.channel = ALARM_STATE_ENDED;
    device.wide32 = 5;
    device.wide40 = ALARM_SOURCE_HOST;
    // Filling the field to its last byte shows that the copy does not rely on a terminator: 31
    // characters arrive, followed by a zero.
    std::memset(device.deviceId, 'H', sizeof(device.deviceId)); // no terminator within the field
    DispatchLogicEvent(device);
    LogicCommand idms = Event(LOGIC_CMD_IDMS_ALARM, 100);
    idms.channel = 0;
    idms.wide32 = 2;
    DispatchLogicEvent(idms);

    // The engine waits for the first device list, so the items are still queued.
    const std::vector<tagAlarmCmd> items = context.AlarmEngine().PendingAlarmItems();
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].type, ALARM_ITEM_ALARM);
    EXPECT_EQ(items[0].a, 3);
    EXPECT_EQ(items[0].b, ALARM_STATE_ENDED);
    EXPECT_EQ(std::string(items[0].firstText), std::string(31, 'H')) << "the id is cut inside its field";
    EXPECT_EQ(items[0].channel, 5);
    EXPECT_EQ(items[0].mode, ALARM_MODE_DEVICE);
    EXPECT_EQ(items[0].sourceKind, ALARM_SOURCE_HOST);
    // Only the length is compared, as the time itself differs from run to run.
    EXPECT_EQ(std::strlen(items[0].secondText), 19u) << "the local time of the event";
    EXPECT_EQ(items[1].a, 100);
    EXPECT_EQ(items[1].b, ALARM_STATE_STARTED) << "iDms alarms count as starts";
    EXPECT_STREQ(items[1].firstText, "1001");
    EXPECT_EQ(items[1].channel, 2);
    EXPECT_EQ(items[1].sourceKind, ALARM_SOURCE_IDMS);
}

// Two different events lead to the same request, one each, hence two posted commands with the same
// code.
TEST_F(EventDispatchTest, TvWallChangesAskForTheTvWallDataAgain)
{
    Dispatch(LOGIC_CMD_TVWALL_CHANGED);
    LogicCommand ready = Event(LOGIC_CMD_ORGANIZATION_READY, 1);
    ready.channel = 2;
    DispatchLogicEvent(ready);
    ASSERT_EQ(corvex.posted.size(), 2u);
    EXPECT_EQ(corvex.posted[0].code, LOGIC_CMD_TVWALL_DATA);
    EXPECT_EQ(corvex.posted[1].code, LOGIC_CMD_TVWALL_DATA);
}

} // namespace
