/*
 * Pins the layout rules of the command record that carries requests and events: request ids and
 * tags, text that is cut to fit, and heap blocks that travel as handles. The EventRecords tests
 * then build records from alarm notices and check which notice field lands in which record field,
 * since that differs with the command code. Unused bytes are expected to be zero. Where a record
 * owns a block, the test takes it and deletes it.
 */
#include "corvex/EventRecords.h"
#include "corvex/LogicCommand.h"

#include "win/Handles.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Looks at raw bytes from an offset to the end of the record, so it also catches stray writes to
// fields that a test does not name.
bool AllZeroFrom(const LogicCommand& record, std::size_t from)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(&record);
    for (std::size_t i = from; i < sizeof(record); ++i)
        if (bytes[i] != 0)
            return false;
    return true;
}

} // namespace

TEST(LogicCommand, RequestIdsRunFrom11AndWrapTo10Before65535)
{
    // The counter is process-wide and no other test draws ids.
    EXPECT_EQ(NextRequestId(), 11);
    EXPECT_EQ(NextRequestId(), 12);
    int previous = 12;
    int id = 0;
    // The bound only stops a counter that never wraps. From 13 to 65534 takes 65522 draws and the
    // next gives 10, well within 70000 passes.
    for (int guard = 0; guard < 70000; ++guard) {
        id = NextRequestId();
        if (id == 10)
            break;
        ASSERT_EQ(id, previous + 1);
        ASSERT_LT(id, 0xFFFF);
        previous = id;
    }
    EXPECT_EQ(previous, 65534);
    EXPECT_EQ(id, 10);
    EXPECT_EQ(NextRequestId(), 11);
}

TEST(LogicCommand, RequestTagKeepsIdAndRequesterApart)
{
    // Uses the largest id, 65534, so that an id spilling into the requester bits, or the reverse,
    // would change one of the two values read back.
    const auto tag = MakeRequestTag(65534, (5 << 2) | 2);
    EXPECT_EQ(RequestTagId(tag), 65534);
    EXPECT_EQ(RequestTagRequester(tag), (5 << 2) | 2);
    EXPECT_EQ(RequestTagRequester(MakeRequestTag(11, 4)), 4);
}

TEST(LogicCommand, OperationLogTextFitsExactly767BytesAndLongerIsCutAtACharacter)
{
    LogicCommand record = MakeLogicCommand(LOGIC_CMD_LOG_LOGIN);
    // The field has 768 bytes, so 767 characters and the terminator fill it exactly and the call
    // still reports that nothing was lost.
    const std::string exact(767, 'a');
    EXPECT_TRUE(SetOperationLogText(record, exact));
    EXPECT_EQ(std::string(record.thirdText), exact);
    EXPECT_EQ(record.thirdText[767], '\0');

    // 766 ASCII bytes and a two-byte character: the character would end past 767, so it goes.
    std::string longer(766, 'b');
    longer += "\xC3\xA9";
    // Old content is simulated with 'x' so that the zeros checked below must come from the call.
    // The two-byte character would need bytes 766 and 767 and leave no room for the terminator,
    // hence the cut to 766.
    std::memset(record.thirdText, 'x', sizeof(record.thirdText));
    EXPECT_FALSE(SetOperationLogText(record, longer));
    EXPECT_EQ(std::string(record.thirdText), std::string(766, 'b'));
    EXPECT_EQ(record.thirdText[766], '\0');
    EXPECT_EQ(record.thirdText[767], '\0');
}

TEST(LogicCommand, HeapPartTravelsAsHandleAndIsReleasedByItsTaker)
{
    LogicCommand record = MakeLogicCommand(LOGIC_CMD_VMS_SEND);
    // Counted before the attach, because other handles may be alive and only the difference is
    // meaningful.
    const auto live = LiveHandle32Count();
    void* block = NewMemory(16);
    AttachHeapPart(record.part1, block);
    EXPECT_NE(record.part1, 0);
    EXPECT_EQ(PeekHeapPart(record.part1), block);
    EXPECT_EQ(LiveHandle32Count(), live + 1);

    // Taking gives up the handle and zeroes the field but leaves the block allocated, so a second
    // take yields null and the taker must call DeleteMemory.
    void* taken = TakeHeapPart(record.part1);
    EXPECT_EQ(taken, block);
    EXPECT_EQ(record.part1, 0);
    EXPECT_EQ(LiveHandle32Count(), live);
    EXPECT_EQ(TakeHeapPart(record.part1), nullptr);
    DeleteMemory(taken);
}

TEST(EventRecords, RunnerTextCarriesKindNumbersAndText)
{
    const LogicCommand record = BuildRunnerTextRecord(256, 3, 7, "0012");
    EXPECT_EQ(record.code, LOGIC_CMD_RUNNER_TEXT);
    EXPECT_EQ(record.kind, 256);
    EXPECT_EQ(record.value, 3);
    EXPECT_EQ(record.channel, 7);
    EXPECT_STREQ(record.deviceId, "0012");
    // The text starts at byte 48, and "0012" with its terminator takes five bytes, so everything
    // from byte 53 on must be untouched.
    EXPECT_TRUE(AllZeroFrom(record, 48 + 5));
}

namespace {

AlarmNoticeItem MakeItem()
{
    AlarmNoticeItem item;
    // Clears the fields not set below, among them listValue and linkedItems. The numbers that
    // follow differ from each other so that swapped fields are noticed.
    std::memset(&item, 0, sizeof(item));
    item.type = 100;
    item.a = 3;
    item.b = 2;
    std::strcpy(item.firstText, "dev-1");
    std::strcpy(item.secondText, "cam-2");
    std::strcpy(item.thirdText, "2024-01-01 10:00:00");
    item.channel = -2;
    item.mode = 5;
    item.sourceKind = 9;
    item.lastValue = 44;
    return item;
}

} // namespace

TEST(EventRecords, AlarmEventFillsEveryNamedField)
{
    AlarmNoticeItem item = MakeItem();
    item.listValue = 1;
    const LogicCommand record = BuildAlarmEngineRecord(LOGIC_CMD_ALARM_EVENT, &item, 2);
    EXPECT_EQ(record.value, 3);
    // The record's channel is the state passed as the third argument; the notice's own channel,
    // -2, travels in wide32.
    EXPECT_EQ(record.channel, 2);
    EXPECT_EQ(record.part1, 9);
    EXPECT_EQ(record.part2, 1);
    EXPECT_EQ(record.word24, 44);
    EXPECT_EQ(record.wide32, -2);  // widened with its sign
    EXPECT_EQ(record.wide40, 5);
    EXPECT_STREQ(record.deviceId, "dev-1");
    EXPECT_STREQ(record.secondText, "cam-2");
    EXPECT_STREQ(record.thirdText, "2024-01-01 10:00:00");
}

TEST(EventRecords, LinkageDoneCarriesModeAt20AndNoThirdText)
{
    const AlarmNoticeItem item = MakeItem();
    const LogicCommand record = BuildAlarmEngineRecord(LOGIC_CMD_ALARM_LINKAGE_DONE, &item, 6);
    EXPECT_EQ(record.value, 3);
    EXPECT_EQ(record.channel, 6);
    EXPECT_EQ(record.part1, 9);
    EXPECT_EQ(record.part2, 5);
    EXPECT_EQ(record.wide32, -2);
    EXPECT_EQ(record.wide40, 0);
    EXPECT_EQ(record.word24, 0);
    // The notice does have a third text, so zeros from byte 1072 on show that it was left out.
    EXPECT_TRUE(AllZeroFrom(record, 1072));
}

TEST(EventRecords, LinkageReportCopiesLinkedCamerasIntoAFreshBlock)
{
    AlarmNoticeItem item = MakeItem();
    // Two whole records, because the builder copies that many from the list; a shorter buffer
    // would be read past its end.
    std::string cameras(2 * kRelateChannelRecordSize, '\0');
    for (std::size_t i = 0; i < cameras.size(); ++i)
        cameras[i] = static_cast<char>(i * 7);
    item.linkedItems = cameras.data();

    LogicCommand record = BuildAlarmEngineRecord(LOGIC_CMD_ALARM_LINKAGE_REPORT, &item, 0);
    // Here the channel carries the source kind, 9, and not the third argument, which is 0.
    EXPECT_EQ(record.channel, 9);
    EXPECT_EQ(record.wide40, 2);
    ASSERT_NE(record.part1, 0);
    void* block = TakeHeapPart(record.part1);
    ASSERT_NE(block, nullptr);
    // The record must own a copy, since the notice and its list may be gone when the record is
    // read.
    EXPECT_NE(block, cameras.data());
    EXPECT_EQ(std::memcmp(block, cameras.data(), cameras.size()), 0);
    DeleteMemory(block);
}

TEST(EventRecords, LinkageReportWithoutCamerasCarriesCountZeroAndNoArray)
{
    AlarmNoticeItem item = MakeItem();  // b = 2 but no list
    const LogicCommand record = BuildAlarmEngineRecord(LOGIC_CMD_ALARM_LINKAGE_REPORT, &item, 0);
    EXPECT_EQ(record.part1, 0);
    // The count drops to 0 together with the array, so a reader never walks a missing list.
    EXPECT_EQ(record.wide40, 0);
}

TEST(EventRecords, OtherNoticesCarryTheIdAndValueAndStateChangeOnlyTheCode)
{
    // For this code the pointer argument is itself the number, 42, and must not be dereferenced.
    const LogicCommand config = BuildAlarmEngineRecord(LOGIC_CMD_ALARM_CONFIG_STATE,
                                                       reinterpret_cast<const void*>(std::intptr_t{42}), 1);
    EXPECT_EQ(config.value, 42);
    EXPECT_EQ(config.channel, 1);

    const AlarmNoticeItem item = MakeItem();
    const LogicCommand changed = BuildAlarmEngineRecord(LOGIC_CMD_ALARM_STATE_CHANGED, &item, 3);
    EXPECT_EQ(changed.code, LOGIC_CMD_ALARM_STATE_CHANGED);
    // The code fills the first four bytes; the notice passed in must leave no trace behind it.
    EXPECT_TRUE(AllZeroFrom(changed, 4));
}
