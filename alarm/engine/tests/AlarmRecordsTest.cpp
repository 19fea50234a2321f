/*
 * Checks the data that the alarm engine and its editors share: default values and copies of the
 * records, the tables that hand out ids, and conversion between byte and wide text. An id stays
 * taken from its allocation until the table is cleared, replaced from a list or rebuilt from the
 * records in use. The tables outlive a single test, so the id fixture clears them before and after
 * each one.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <ctime>
#include <thread>

#include "AlarmTestSupport.h"
#include "alarm/engine/AlarmIdTable.h"
#include "alarm/engine/AlarmRecords.h"
#include "alarm/engine/AlarmText.h"
#include "win/Time.h"
#include "win/Utf.h"

namespace {

tagAlarmParam Source(int id)
{
    tagAlarmParam source;
    source.id = id;
    return source;
}

TEST(AlarmRecords, DefaultTaskAndGlobalAreAsTheEditorsExpect)
{
    // The default start and end are local times, so the zone has to be set before the task is
    // built. "CST-8" means eight hours east of UTC, which puts local midnight at 16:00 UTC on the
    // day before.
    PlatformClock::SetTimeZone("CST-8");
    tagAlarmTask task;
    EXPECT_EQ(task.change, 1);
    EXPECT_EQ(task.used, 0);
    EXPECT_EQ(task.show, 0);
    EXPECT_EQ(task.start, LocalSeconds(2008, 1, 1, 0, 0, 0));
    EXPECT_EQ(task.end, LocalSeconds(2008, 1, 1, 23, 59, 0));
    EXPECT_EQ(task.start, 1199116800);  // 2007-12-31 16:00:00 UTC
    EXPECT_TRUE(task.channels.empty());
    PlatformClock::SetTimeZone(nullptr);

    tagAlarmGlobal global;
    EXPECT_EQ(global.alarmtype, 0);
    EXPECT_EQ(global.switchBits, 0);
    EXPECT_EQ(global.Autio.szParam10[0], '\0');
    EXPECT_EQ(global.Record.nparam10, 0);
    EXPECT_TRUE(global.tvs.empty());
}

TEST(AlarmRecords, CopiesAreDeep)
{
    tagAlarmTask task;
    task.channels.push_back(Source(1));
    tagAlarmTask copy = task;
    // One change alters the count and the other an existing element, so storage shared in either
    // way would show in the original.
    copy.channels.push_back(Source(2));
    copy.channels[0].id = 9;
    ASSERT_EQ(task.channels.size(), 1u);
    EXPECT_EQ(task.channels[0].id, 1);

    tagAlarmRelate relate;
    relate.cds = {3};
    tagAlarmRelate relateCopy;
    // Assignment to an existing record, where the task above was copied by construction.
    relateCopy = relate;
    relateCopy.cds.push_back(4);
    EXPECT_EQ(relate.cds.size(), 1u);
}

TEST(AlarmRecords, HasChannelMatchesIdChannelAndKindExactly)
{
    tagAlarmTask task;
    tagAlarmParam source;
    CopyFixedText(source.devid, "dev-1");
    source.chlindex = 2;
    source.devtype = 3;
    task.channels.push_back(source);
    // Each refusal below changes one argument of this match: the kind, the channel, the case of
    // the id, its length, or a null id.
    EXPECT_TRUE(task.HasChannel("dev-1", 2, 3));
    EXPECT_FALSE(task.HasChannel("dev-1", 2, 4));
    EXPECT_FALSE(task.HasChannel("dev-1", 1, 3));
    EXPECT_FALSE(task.HasChannel("DEV-1", 2, 3));
    EXPECT_FALSE(task.HasChannel("dev-", 2, 3));
    EXPECT_FALSE(task.HasChannel(nullptr, 2, 3));
}

class AlarmIds : public testing::Test {
protected:
    void SetUp() override { ClearAlarmIdTables(); }
    void TearDown() override { ClearAlarmIdTables(); }
};

TEST_F(AlarmIds, AllocatorsHandOutTheLowestFreeIdUpToTheirLimit)
{
    struct Case {
        const char* name;
        AlarmIdTable table;
        int (*alloc)();
        int last;
    } cases[] = {
        {"source", AlarmIdTable::Param, AllocAlarmParamId, 9999},
        {"relation", AlarmIdTable::Relate, AllocRelateAlarmId, 1999},
        {"camera", AlarmIdTable::RelateChannel, AllocRelateChannelId, 9999},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.alloc(), 1);
        EXPECT_EQ(c.alloc(), 2);
        std::vector<int> used;
        // Leaves just the last id free. For relations, 1 to 1998 are taken, the next call gives
        // 1999, and the calls after that give -1 without going back to lower ids.
        for (int id = 1; id < c.last; ++id)
            used.push_back(id);
        used.push_back(c.last + 1);  // outside the range: never marks anything
        used.push_back(0);
        ReplaceAlarmIds(c.table, used);
        EXPECT_EQ(c.alloc(), c.last);
        EXPECT_EQ(c.alloc(), -1);
        EXPECT_EQ(c.alloc(), -1);
    }
}

TEST_F(AlarmIds, RebuildFreesIdsOfRecordsThatNoLongerExist)
{
    AlarmTaskMap tasks;
    tasks[0].channels = {Source(1), Source(3)};
    EXPECT_EQ(AllocAlarmParamId(), 1);
    EXPECT_EQ(AllocAlarmParamId(), 2);
    // The records hold 1 and 3. The rebuild frees 2, which was allocated but never stored, and
    // marks 3, so the next ids are 2 and then 4.
    RebuildAlarmParamIds(tasks);
    EXPECT_EQ(AllocAlarmParamId(), 2);
    EXPECT_EQ(AllocAlarmParamId(), 4);

    AlarmRelateList relates(2);
    relates[0].id = 2;
    relates[1].id = 5000;  // out of range: ignored
    tagRelateChannel camera = MakeRelateChannel();
    camera.id = 1;
    // The relation's own id is out of range, but its cameras still count: camera id 1 is taken and
    // the next one is 2.
    relates[1].channels = {camera};
    RebuildRelateIds(relates);
    EXPECT_EQ(AllocRelateAlarmId(), 1);
    EXPECT_EQ(AllocRelateAlarmId(), 3);
    EXPECT_EQ(AllocRelateChannelId(), 2);
}

// The editors allocate on the GUI thread while the engine rebuilds: no id may be handed out twice
// and the table never shows the gap of a half-done rebuild.
TEST_F(AlarmIds, AllocationAndRebuildOnTwoThreadsNeverHandOutAnIdTwice)
{
    AlarmTaskMap tasks;
    for (int id = 1; id <= 50; ++id)
        tasks[0].channels.push_back(Source(id));
    RebuildAlarmParamIds(tasks);
    std::vector<int> got;
    std::thread editor([&] {
        // Ids 1 to 50 belong to stored records, so a lower one could only come from a half-rebuilt
        // table. Even without any rebuild, 500 allocations end at 550, far below the limit of
        // 9999.
        for (int i = 0; i < 500; ++i)
            got.push_back(AllocAlarmParamId());
    });
    for (int i = 0; i < 200; ++i)
        RebuildAlarmParamIds(tasks);
    // Only the editor thread fills the list, and it is read after the join, so it needs no lock.
    editor.join();
    for (int id : got)
        EXPECT_GT(id, 50);
}

TEST(AlarmText, ConvertsBetweenAnsiUtf8AndWide)
{
    wchar_t wide[ALARM_TEXT_BUFFER];
    char bytes[ALARM_TEXT_BUFFER];
    EXPECT_STREQ(AnsiToWide("\xe5\x89\x8d\xe9\x97\xa8 1", wide), L"\u524d\u95e8 1");
    EXPECT_STREQ(WideToMultiByte(L"\u524d\u95e8", bytes, true), "\xe5\x89\x8d\xe9\x97\xa8");
    // The ANSI form gives the same six bytes as the UTF-8 form here.
    EXPECT_STREQ(WideToMultiByte(L"\u524d\u95e8", bytes, false), "\xe5\x89\x8d\xe9\x97\xa8");
    // A mark in the buffer shows that empty or null input really writes a terminator.
    bytes[0] = 'x';
    EXPECT_STREQ(WideToMultiByte(L"", bytes, true), "");
    wide[0] = L'x';
    EXPECT_STREQ(AnsiToWide(nullptr, wide), L"");

    // Too long for the buffer: cut at a character boundary, always terminated.
    std::wstring longText(2000, L'\u524d');
    WideToMultiByte(longText.c_str(), bytes, true);
    // Each character takes three bytes, so 341 of them fill 1023 bytes and leave room for the
    // terminator.
    EXPECT_EQ(std::strlen(bytes), 1023u / 3u * 3u);
}

}  // namespace
