/*
 * Checks the stored form of alarm tasks, plans, globals and relations by saving lists to a
 * temporary folder, comparing raw bytes with hand-built ones and loading them back. Save and Load
 * take each file object through the order it needs: mode, open, hand the list over, write; or
 * mode, open, read, take the list. The id tables live outside the file objects and change with
 * saves and loads, so the fixture clears them around each test. Later tests feed cut or altered
 * bytes and a save that runs out of room.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

#include "AlarmTestSupport.h"
#include "alarm/engine/AlarmFileInOut.h"
#include "alarm/engine/AlarmIdTable.h"
#include "win/Utf.h"

namespace {

// chlid and idmsalarm are not stored in the file. Both get non-zero values here, so a zero after
// loading shows that they were left out and not merely unset.
tagAlarmParam Source(int id, const char* devid, int chlindex, int devtype, int alarmtype)
{
    tagAlarmParam source;
    source.id = id;
    CopyFixedText(source.devid, devid);
    CopyFixedText(source.devname, std::string("name-") + devid);
    CopyFixedText(source.chlname, "chl");
    source.chlindex = chlindex;
    source.chlid = 77;
    source.devtype = devtype;
    source.alarmtype = alarmtype;
    source.valid = 7;
    source.idmsalarm[3] = 1;
    return source;
}

// change 3 and show 1 differ from the 1 and 0 that a loaded task comes back with, so a default
// cannot pass for a stored value.
tagAlarmTask Task(int id, const wchar_t* name)
{
    tagAlarmTask task;
    task.id = id;
    CopyFixedText(task.name, name);
    task.change = 3;
    task.show = 1;
    task.used = 1;
    task.start = 1199116800;
    task.end = 4102444800;  // 2100: needs all 64 bits of the field
    return task;
}

// depname has text here but is not written, so it must come back empty. The other fields set here
// all appear in the camera bytes that the relation test expects.
tagRelateChannel Camera(int id, const char* devid)
{
    tagRelateChannel camera = MakeRelateChannel();
    camera.id = id;
    CopyFixedText(camera.devid, devid);
    CopyFixedText(camera.depname, "department");
    CopyFixedText(camera.point, "5");
    camera.chlindex = 2;
    camera.devtype = 3;
    camera.nparam2 = RELATE_CAMERA_RECORD;
    return camera;
}

// The member pointer lets one helper serve all four file classes. The mode is set first because it
// governs whether the list is handed over. The result is that of WriteFile, which is also false
// when the file was written but an entry had to be dropped.
template <class File, class List>
bool Save(File& file, const std::wstring& path, const List& list, void (File::*set)(const List&))
{
    file.SetMode(ALARM_FILE_MODE_WRITE);
    EXPECT_TRUE(file.Open(path.c_str(), L"wb+"));
    (file.*set)(list);
    const bool result = file.WriteFile();
    file.Close();
    return result;
}

// The list is filled only after a successful read, so on false the caller still has what it passed
// in. A failed open returns before Close.
template <class File, class List>
bool Load(File& file, const std::wstring& path, List& list, void (File::*get)(List&) const)
{
    file.SetMode(ALARM_FILE_MODE_READ);
    if (!file.Open(path.c_str(), L"rb+"))
        return false;
    const bool result = file.ReadFile();
    if (result)
        (file.*get)(list);
    file.Close();
    return result;
}

class AlarmFiles : public testing::Test {
protected:
    // The tables are shared by the whole process, so ids left by another test would change what
    // IsAlarmIdUsed answers.
    void SetUp() override { ClearAlarmIdTables(); }
    void TearDown() override { ClearAlarmIdTables(); }
    AlarmTempFolder folder;
};

TEST_F(AlarmFiles, EmptyTaskFileIsTheBareHeader)
{
    CAlarmFileInOut file;
    EXPECT_TRUE(Save(file, folder.Wide("a.velaa"), AlarmTaskMap{}, &CAlarmFileInOut::SetTasks));
    // The header takes 2084 bytes: 32 for the title, 256 slot ids from 32, 256 offsets from 1056
    // and the count at 2080.
    Bytes expected(2084);
    expected.Text(0, "AlarmTask");
    EXPECT_EQ(folder.Read("a.velaa"), expected.data);

    AlarmTaskMap tasks;
    tasks[9] = Task(9, L"kept");
    // A file without any task counts as a failed read, although saving it succeeded.
    EXPECT_FALSE(Load(file, folder.Wide("a.velaa"), tasks, &CAlarmFileInOut::GetTasks));
    EXPECT_EQ(tasks.size(), 1u);
}

TEST_F(AlarmFiles, TaskFileIsLaidOutByteForByteAndReadsBackWhatItStores)
{
    AlarmTaskMap tasks;
    // Task id 0 is valid and must be stored. The two characters of the name become six bytes of
    // UTF-8 in the file.
    tasks[0] = Task(0, L"\u524d\u95e8");
    tasks[0].channels = {Source(1, "dev-a", 1, 3, 0x4), Source(2, "dev-b", 0, 2, 0x7), Source(3, "host", 5, 5, 0x10000)};
    tasks[5] = Task(5, L"second");
    // A channel with id 0 is skipped on save, so this task holds two channels but stores one.
    tasks[5].channels = {Source(4, "dev-c", 4, 4, 0x10000), Source(0, "not stored", 1, 3, 0x4)};
    CAlarmFileInOut file;
    ASSERT_TRUE(Save(file, folder.Wide("t.velaa"), tasks, &CAlarmFileInOut::SetTasks));

    // A task takes 64 bytes plus 116 for each stored channel: 64 + 3 * 116 = 412 for the first
    // task, 64 + 116 for the second.
    Bytes expected(2084 + 412 + 64 + 116);
    // Slots fill without gaps in key order, so id 5 sits in slot 1, with offset 2496. The slot
    // index is not the task id.
    expected.Text(0, "AlarmTask").Int(32, 0).Int(36, 5).Int(1056, 2084).Int(1060, 2084 + 412).Int(2080, 2);
    // Positions are relative to the start of the task. The 64-bit times begin at 48, which leaves
    // the four bytes at 44 unset.
    auto task = [&](std::size_t at, int id, const std::string& name, int count) {
        expected.Int(at, id).Text(at + 4, name).Int(at + 36, count).Int(at + 40, 1);
        expected.Int(at + 48, 1199116800, 8).Int(at + 56, 4102444800, 8);
    };
    // Three texts of 32 bytes and five 32-bit numbers make 96 + 20 = 116 bytes.
    auto source = [&](std::size_t at, const tagAlarmParam& s) {
        expected.Text(at, s.devname).Text(at + 32, s.chlname).Text(at + 64, s.devid);
        expected.Int(at + 96, s.chlindex).Int(at + 100, s.devtype).Int(at + 104, s.id);
        expected.Int(at + 108, s.alarmtype).Int(at + 112, s.valid);
    };
    task(2084, 0, "\xe5\x89\x8d\xe9\x97\xa8", 3);
    for (int i = 0; i < 3; ++i)
        source(2084 + 64 + 116 * static_cast<std::size_t>(i), tasks[0].channels[static_cast<std::size_t>(i)]);
    task(2084 + 412, 5, "second", 1);
    source(2084 + 412 + 64, tasks[5].channels[0]);
    EXPECT_EQ(folder.Read("t.velaa"), expected.data);
    // This runs before the load, so it is the save that entered channel id 4 in the table.
    EXPECT_TRUE(IsAlarmIdUsed(AlarmIdTable::Param, 4));

    AlarmTaskMap back;
    ASSERT_TRUE(Load(file, folder.Wide("t.velaa"), back, &CAlarmFileInOut::GetTasks));
    ASSERT_EQ(back.size(), 2u);
    const tagAlarmTask& first = back.at(0);
    EXPECT_STREQ(first.name, L"\u524d\u95e8");
    EXPECT_EQ(first.change, 1);  // change and show are not stored
    EXPECT_EQ(first.show, 0);
    EXPECT_EQ(first.used, 1);
    EXPECT_EQ(first.end, 4102444800);
    ASSERT_EQ(first.channels.size(), 3u);
    EXPECT_STREQ(first.channels[2].devid, "host");
    EXPECT_EQ(first.channels[2].alarmtype, 0x10000);
    EXPECT_EQ(first.channels[0].chlid, 0);  // chlid and the iDms bytes are not stored
    EXPECT_EQ(std::string(first.channels[0].idmsalarm, 28), std::string(28, '\0'));
    EXPECT_EQ(back.at(5).channels.size(), 1u);
}

TEST_F(AlarmFiles, ReadingGoesByTheOffsetsAlone)
{
    AlarmTaskMap tasks;
    tasks[3] = Task(3, L"three");
    CAlarmFileInOut file;
    ASSERT_TRUE(Save(file, folder.Wide("t.velaa"), tasks, &CAlarmFileInOut::SetTasks));
    std::string bytes = folder.Read("t.velaa");
    // Title, count and slot id are all falsified, and only the offset at 1056 stays true. The map
    // key must come from the record's own id 3, not from the 9 in the slot.
    bytes.replace(0, 9, "Different");
    bytes.replace(2080, 4, std::string("\x63\0\0\0", 4));  // a lying count
    bytes.replace(32, 4, std::string("\x09\0\0\0", 4));    // a lying slot id
    folder.Write("t.velaa", bytes);
    AlarmTaskMap back;
    ASSERT_TRUE(Load(file, folder.Wide("t.velaa"), back, &CAlarmFileInOut::GetTasks));
    ASSERT_EQ(back.count(3), 1u);
    EXPECT_STREQ(back.at(3).name, L"three");
}

// No file is opened in this test, so it shows the object's own state alone.
TEST_F(AlarmFiles, ModeGatesTheListHandOver)
{
    AlarmTaskMap tasks;
    tasks[1] = Task(1, L"one");
    CAlarmFileInOut file;
    file.SetMode(ALARM_FILE_MODE_READ);
    file.SetTasks(tasks);
    EXPECT_FALSE(file.WriteFile());
    file.SetMode(ALARM_FILE_MODE_WRITE);
    file.SetTasks(tasks);
    AlarmTaskMap out;
    out[7] = Task(7, L"caller");
    // In write mode the getter leaves the caller's map alone. Had it replaced the map, key 7 would
    // have given way to key 1.
    file.GetTasks(out);
    EXPECT_EQ(out.count(7), 1u);
    EXPECT_FALSE(file.ReadFile());
    file.SetMode(ALARM_FILE_MODE_READ);
    file.GetTasks(out);
    EXPECT_TRUE(out.empty());  // the failed ReadFile emptied the object's list
}

TEST_F(AlarmFiles, TheTaskThatFindsNoSlotIsReportedAndTheRestAreStored)
{
    AlarmTaskMap tasks;
    // Ids 0 to 255 use up the 256 slots and the tree task is the 257th entry. Save returns false,
    // yet the file is valid and loads, so false does not mean that nothing was written.
    for (int id = 0; id < 256; ++id)
        tasks[id] = Task(id, L"t");
    tasks[ALARM_TREE_TASK_ID] = Task(ALARM_TREE_TASK_ID, ALARM_TREE_TASK_NAME);
    CAlarmFileInOut file;
    EXPECT_FALSE(Save(file, folder.Wide("t.velaa"), tasks, &CAlarmFileInOut::SetTasks));
    EXPECT_EQ(file.DroppedCount(), 1);
    AlarmTaskMap back;
    ASSERT_TRUE(Load(file, folder.Wide("t.velaa"), back, &CAlarmFileInOut::GetTasks));
    EXPECT_EQ(back.size(), 256u);
    EXPECT_EQ(back.count(ALARM_TREE_TASK_ID), 0u);
}

TEST_F(AlarmFiles, PlanFileStoresEntriesAndUsedButNotChange)
{
    AlarmPlanMap plans;
    plans[2].id = 2;
    CopyFixedText(plans[2].name, L"night");
    plans[2].used = 1;
    plans[2].change = 3;
    plans[2].entries = {Task(4, L"four"), Task(6, L"six")};
    CAlarmPlanFileInOut file;
    ASSERT_TRUE(Save(file, folder.Wide("p.velaa"), plans, &CAlarmPlanFileInOut::SetPlans));

    // A plan takes 44 bytes and each entry 64, so the entries start at 2128 and 2192 and the file
    // ends at 2256.
    Bytes expected(2084 + 44 + 2 * 64);
    expected.Text(0, "AlarmPlan").Int(32, 2).Int(1056, 2084).Int(2080, 1);
    expected.Int(2084, 2).Text(2088, "night").Int(2084 + 36, 2).Int(2084 + 40, 1);
    // Byte 40 of an entry stays unset although Task gives used = 1. The flag is stored for the
    // plan but not for its entries, which load with 0.
    expected.Int(2128, 4).Text(2132, "four").Int(2128 + 48, 1199116800, 8).Int(2128 + 56, 4102444800, 8);
    expected.Int(2192, 6).Text(2196, "six").Int(2192 + 48, 1199116800, 8).Int(2192 + 56, 4102444800, 8);
    EXPECT_EQ(folder.Read("p.velaa"), expected.data);

    AlarmPlanMap back;
    ASSERT_TRUE(Load(file, folder.Wide("p.velaa"), back, &CAlarmPlanFileInOut::GetPlans));
    EXPECT_EQ(back.at(2).change, 1);
    EXPECT_EQ(back.at(2).used, 1);
    ASSERT_EQ(back.at(2).entries.size(), 2u);
    EXPECT_STREQ(back.at(2).entries[1].name, L"six");
    EXPECT_EQ(back.at(2).entries[1].used, 0);
}

TEST_F(AlarmFiles, GlobalFileKeepsThirtyTwoRecordsAndNoTvWallTargets)
{
    AlarmGlobalList globals(33);
    for (std::size_t i = 0; i < globals.size(); ++i)
        globals[i].alarmtype = static_cast<int>(i) + 1;
    globals[0].alarmtype = GLOBAL_TV_RECORD;
    // Leaving these targets out is not counted as a drop: DroppedCount is 1, for the 33rd record
    // alone.
    globals[0].tvs.resize(2);
    globals[1].switchBits = 0x41;
    globals[1].Autio = {0x10001, 2, "C:\\sound\\alarm.wav"};
    globals[1].Video = {2, 20, 7};
    globals[1].Record = {2, 3, 0};
    globals[1].nparam1 = 9;
    CopyFixedText(globals[1].szParam2, "extra");
    CAlarmGlobalFileInOut file;
    EXPECT_FALSE(Save(file, folder.Wide("g.velaa"), globals, &CAlarmGlobalFileInOut::SetGlobals));
    EXPECT_EQ(file.DroppedCount(), 1);

    const std::string bytes = folder.Read("g.velaa");
    // The 32 offsets start at 160 and end the header at 288, with no count after them. Records
    // have a fixed 364 bytes, so the second starts at 652.
    ASSERT_EQ(bytes.size(), 288u + 32u * 364u);
    Bytes second(364);
    second.Int(0, 2).Int(4, 0x41).Int(8, 0x10001).Int(12, 2).Text(16, "C:\\sound\\alarm.wav");
    second.Int(272, 2).Int(276, 20).Int(280, 7).Int(296, 2).Int(300, 3).Int(308, 9).Text(316, "extra");
    EXPECT_EQ(bytes.substr(288 + 364, 364), second.data);
    EXPECT_EQ(bytes.substr(0, 11), "AlarmGlobal");
    EXPECT_EQ(bytes.substr(160, 8), std::string("\x20\x01\0\0\x8c\x02\0\0", 8));  // offsets 288, 652

    AlarmGlobalList back;
    ASSERT_TRUE(Load(file, folder.Wide("g.velaa"), back, &CAlarmGlobalFileInOut::GetGlobals));
    ASSERT_EQ(back.size(), 32u);
    EXPECT_EQ(back[0].alarmtype, GLOBAL_TV_RECORD);
    EXPECT_TRUE(back[0].tvs.empty());
    EXPECT_STREQ(back[1].Autio.szParam10, "C:\\sound\\alarm.wav");
    EXPECT_EQ(back[1].Video.nparam10, 7);
}

TEST_F(AlarmFiles, RelationFileRenumbersLinkedCamerasAndLeavesTheListsItDoesNotStore)
{
    AlarmRelateList relates(4);
    // The uneven counts show that numbering restarts in each relation: ids saved from 100 upwards
    // come back as 1 to 2, 1 to 3, and 1.
    const int cameraCounts[] = {2, 3, 1, 1};
    for (std::size_t i = 0; i < relates.size(); ++i) {
        relates[i].id = static_cast<int>(i) + 10;
        CopyFixedText(relates[i].devid, "dev");
        relates[i].alarmtype = 3;
        relates[i].cds = {4};
        relates[i].tvs.resize(1);
        for (int k = 0; k < cameraCounts[i]; ++k)
            relates[i].channels.push_back(Camera(100 + k, "cam"));
    }
    relates[3].id = 2000;  // out of range: not stored
    CAlarmRelateFileInOut file;
    // Save still returns true: unlike a task without a slot, a relation skipped for its id does
    // not fail the save.
    ASSERT_TRUE(Save(file, folder.Wide("r.velaa"), relates, &CAlarmRelateFileInOut::SetRelates));
    const std::string bytes = folder.Read("r.velaa");
    EXPECT_EQ(bytes.size(), 2084u + 3u * 124u + 6u * 148u);
    Bytes firstCamera(148);
    // The id on disk is still 100, so the renumbering belongs to the read.
    firstCamera.Int(0, 100).Text(4, "cam").Int(36, 2).Text(108, "5").Int(140, 3).Int(144, RELATE_CAMERA_RECORD);
    EXPECT_EQ(bytes.substr(2084 + 124, 148), firstCamera.data);

    AlarmRelateList back;
    ASSERT_TRUE(Load(file, folder.Wide("r.velaa"), back, &CAlarmRelateFileInOut::GetRelates));
    ASSERT_EQ(back.size(), 3u);
    std::vector<std::vector<int>> ids;
    for (const tagAlarmRelate& relate : back) {
        ids.emplace_back();
        for (const tagRelateChannel& camera : relate.channels)
            ids.back().push_back(camera.id);
        EXPECT_TRUE(relate.cds.empty());
        EXPECT_TRUE(relate.tvs.empty());
        EXPECT_STREQ(relate.channels[0].depname, "");
    }
    EXPECT_EQ(ids, (std::vector<std::vector<int>>{{1, 2}, {1, 2, 3}, {1}}));
    for (int id = 1; id <= 3; ++id)
        EXPECT_TRUE(IsAlarmIdUsed(AlarmIdTable::RelateChannel, id));
    // No relation has more than three cameras, so the table they share stops at 3, and the 100
    // from the file is not in it.
    EXPECT_FALSE(IsAlarmIdUsed(AlarmIdTable::RelateChannel, 4));
    EXPECT_FALSE(IsAlarmIdUsed(AlarmIdTable::RelateChannel, 100));
    EXPECT_TRUE(IsAlarmIdUsed(AlarmIdTable::Relate, 12));
}

// Every cut of a valid file fails to read (or reads what is whole) without a fault, and a failed
// read leaves the id table as it was.
TEST_F(AlarmFiles, TruncatedAndDamagedFilesGiveFalseNeverAFault)
{
    AlarmRelateList relates(2);
    relates[0].id = 1;
    relates[0].channels = {Camera(1, "a"), Camera(2, "b")};
    relates[1].id = 2;
    CAlarmRelateFileInOut file;
    ASSERT_TRUE(Save(file, folder.Wide("r.velaa"), relates, &CAlarmRelateFileInOut::SetRelates));
    const std::string whole = folder.Read("r.velaa");
    // Leaves 7 as the only used id, a mark that would vanish if a failed read replaced the table.
    ReplaceAlarmIds(AlarmIdTable::Relate, {7});
    // The cuts sit next to the borders: 2083 is one byte short of the header, 2084 leaves an
    // offset that points at the end of the file, + 123 is one byte short of the relation and + 124
    // + 147 of its first camera. The last cut loses only the final byte.
    for (std::size_t cut : {std::size_t{0}, std::size_t{100}, std::size_t{2083}, std::size_t{2084},
                            std::size_t{2084 + 123}, std::size_t{2084 + 124 + 147}, whole.size() - 1}) {
        SCOPED_TRACE(cut);
        folder.Write("cut.velaa", whole.substr(0, cut));
        AlarmRelateList back;
        EXPECT_FALSE(Load(file, folder.Wide("cut.velaa"), back, &CAlarmRelateFileInOut::GetRelates));
        EXPECT_TRUE(back.empty());
        EXPECT_TRUE(IsAlarmIdUsed(AlarmIdTable::Relate, 7));
    }
    // Offsets that point before the start, past the end, or counts that promise the moon.
    std::string damaged = whole;
    // Read as little-endian, the first offset becomes 0xffffffff, which is -1 when signed, and the
    // second 0x7f000000, far past the end.
    damaged.replace(1056, 8, std::string("\xff\xff\xff\xff\x00\x00\x00\x7f", 8));
    folder.Write("bad.velaa", damaged);
    AlarmRelateList back;
    EXPECT_FALSE(Load(file, folder.Wide("bad.velaa"), back, &CAlarmRelateFileInOut::GetRelates));
    damaged = whole;
    // The camera count becomes 0x7fffffff. At 148 bytes each the needed size overflows 32 bits, so
    // a bounds check in 32-bit arithmetic could wrongly pass.
    damaged.replace(2084 + 120, 4, std::string("\xff\xff\xff\x7f", 4));
    folder.Write("bad.velaa", damaged);
    EXPECT_FALSE(Load(file, folder.Wide("bad.velaa"), back, &CAlarmRelateFileInOut::GetRelates));
}

// A save that cannot be written whole keeps the file that was there: the new content goes to a
// temporary file that only replaces the old one once it is complete.
TEST_F(AlarmFiles, FailedSaveKeepsThePreviousFile)
{
    AlarmTaskMap small;
    small[1] = Task(1, L"kept");
    CAlarmFileInOut file;
    ASSERT_TRUE(Save(file, folder.Wide("t.velaa"), small, &CAlarmFileInOut::SetTasks));
    const std::string before = folder.Read("t.velaa");

    AlarmTaskMap big;
    for (int id = 0; id < 100; ++id) {
        big[id] = Task(id, L"big");
        // Each task needs 64 + 10 * 116 = 1224 bytes, so the file would take 124484 with its
        // header, far above the limit of 8192 set below.
        big[id].channels.assign(10, Source(1, "dev", 1, 3, 4));
    }
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    // Writing past the limit raises SIGXFSZ, which ends the process by default. When it is
    // ignored, the write fails with an error instead.
    auto* previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = old;
    // Only the soft limit is lowered, so it can be raised again without privileges. That is done
    // before the checks, since the limit holds for every file the process writes.
    limited.rlim_cur = 8192;
    setrlimit(RLIMIT_FSIZE, &limited);
    const bool result = Save(file, folder.Wide("t.velaa"), big, &CAlarmFileInOut::SetTasks);
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, previous);

    EXPECT_FALSE(result);
    // Tells this failure apart from a dropped entry, which also makes the save return false.
    EXPECT_TRUE(file.LastCommitFailed());
    EXPECT_EQ(folder.Read("t.velaa"), before);
    EXPECT_EQ(folder.Files(), std::vector<std::string>{"t.velaa"});
}

}  // namespace
