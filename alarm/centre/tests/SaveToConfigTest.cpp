/*
 * Follows alarm sources from the centre's list into a stored alarm task. The first test calls
 * ScanConfigSource directly, with a library that answers from a set and records its questions. The
 * others use the save dialog with the real engine: they arm sources in the library, put them into
 * the dialog's list, press Save, and then look at the engine's tasks, the table of used ids, the
 * posted log records and the message boxes. A save that is refused must leave the dialog open and
 * the engine's tasks as they were.
 */
#include "AlarmCentreSite.h"

#include "alarm/centre/SaveToConfig.h"
#include "alarm/engine/AlarmIdTable.h"
#include "platform/corvex/tests/FakeCorvex.h"
#include "win/Utf.h"

#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// A library that answers "armed" for the alarm types a test names and keeps every question.
class ArmingQuestions : public FakeCorvex {
public:
    // Keeps each question as id/channel/type/kind, so "1003/0/2/1" asks device 1003, channel 0,
    // about type 2 as source kind 1. The answer depends on the type alone, whichever source is
    // asked.
    int GetAlarmArmed(const char* sourceId, int channel, int alarmType, BYTE* armed, int sourceKind) override
    {
        asked.push_back(std::string(sourceId) + "/" + std::to_string(channel) + "/" + std::to_string(alarmType) + "/" +
                        std::to_string(sourceKind));
        *armed = armedTypes.count(alarmType) != 0 ? 1 : 0;
        return 0;
    }
    std::set<int> armedTypes;
    std::vector<std::string> asked;
};

tagDeviceInfoList Source(int kind, const char* id, int number)
{
    tagDeviceInfoList source;
    source.kind = kind;
    source.id = id;
    source.channel = number;
    return source;
}

// The three questions for a picture source, in the order the scan must put them: types 1, 3 and 4,
// all with source kind 1.
std::vector<std::string> VideoQuestions(const std::string& id, int channel)
{
    return {id + "/" + std::to_string(channel) + "/1/1", id + "/" + std::to_string(channel) + "/3/1",
            id + "/" + std::to_string(channel) + "/4/1"};
}

TEST_F(AlarmCentreSite, EachKindOfSourceIsAskedForItsOwnAlarmTypes)
{
    struct Case {
        const char* what;
        tagDeviceInfoList source;
        std::set<int> armed;
        tagConfigSourceScan::Result result;
        // valid holds the types the source can have and alarmtype those that are armed. Type 1 is
        // bit 0x1, type 3 is 0x4, type 4 the remaining 0x2, and type 2 is 0x10000, so a camera
        // with an alarm input gets 0x10007.
        std::int32_t devtype, chlindex, valid, alarmtype;
        const char* devname;
        const char* chlname;
        std::vector<std::string> asked;
    };
    std::vector<std::string> cameraWithInput = VideoQuestions("1003", 0);
    cameraWithInput.push_back("1003/0/2/1");
    // Missing means that the device or host itself is not found. Nothing covers a known device
    // that lacks the channel or input, a kind that is not scanned, and a source with no type
    // armed. A host is asked with channel -1, yet its entry has chlindex 0. Camera 1005 has type 2
    // in its armed set but no input, so that type is not asked about and its alarmtype stays 0x7.
    const Case cases[] = {
        {"alarm host",
         Source(DEVINFO_HOST, "H-01", 0),
         {2},
         tagConfigSourceScan::Entry,
         5,
         0,
         0x10000,
         0x10000,
         "Perimeter panel",
         "Perimeter panel",
         {"H-01/-1/2/2"}},
        {"camera with an alarm input",
         Source(DEVINFO_IPC, "1003", 0),
         {1, 2, 3, 4},
         tagConfigSourceScan::Entry,
         2,
         0,
         0x10007,
         0x10007,
         "Gate camera",
         "Gate camera",
         cameraWithInput},
        {"camera without one",
         Source(DEVINFO_IPC, "1005", 0),
         {1, 2, 3, 4},
         tagConfigSourceScan::Entry,
         2,
         0,
         0x7,
         0x7,
         "Car park east",
         "Car park east",
         VideoQuestions("1005", 0)},
        {"camera, nothing armed",
         Source(DEVINFO_IPC, "1005", 0),
         {},
         tagConfigSourceScan::Nothing,
         2,
         0,
         0x7,
         0,
         "Car park east",
         "Car park east",
         VideoQuestions("1005", 0)},
        {"channel",
         Source(DEVINFO_CHANNEL, "1001", 5),
         {3},
         tagConfigSourceScan::Entry,
         3,
         5,
         0x7,
         0x4,
         "Lobby DVR",
         "Mail room",
         VideoQuestions("1001", 5)},
        {"alarm input",
         Source(DEVINFO_INPUT, "1001", 2),
         {2},
         tagConfigSourceScan::Entry,
         4,
         2,
         0x10000,
         0x10000,
         "Lobby DVR",
         "Server room smoke",
         {"1001/2/2/1"}},
        {"a channel the recorder lacks",
         Source(DEVINFO_CHANNEL, "1001", 42),
         {1},
         tagConfigSourceScan::Nothing,
         0,
         0,
         0,
         0,
         "",
         "",
         {}},
        {"an input the recorder lacks",
         Source(DEVINFO_INPUT, "1001", 9),
         {2},
         tagConfigSourceScan::Nothing,
         0,
         0,
         0,
         0,
         "",
         "",
         {}},
        {"an iDms channel it lacks",
         Source(DEVINFO_IDMS_CHANNEL, "IDMS-01", 9),
         {100},
         tagConfigSourceScan::Nothing,
         0,
         0,
         0,
         0,
         "",
         "",
         {}},
        {"zone", Source(DEVINFO_ZONE, "H-01", 3), {2}, tagConfigSourceScan::Nothing, 0, 0, 0, 0, "", "", {}},
        {"recorder row", Source(DEVINFO_DEVICE, "1001", 0), {1}, tagConfigSourceScan::Nothing, 0, 0, 0, 0, "", "", {}},
        {"missing device", Source(DEVINFO_IPC, "9999", 0), {1}, tagConfigSourceScan::Missing, 0, 0, 0, 0, "", "", {}},
        {"missing channel's device",
         Source(DEVINFO_CHANNEL, "9999", 0),
         {1},
         tagConfigSourceScan::Missing,
         0,
         0,
         0,
         0,
         "",
         "",
         {}},
        {"missing host", Source(DEVINFO_HOST, "H-99", 0), {2}, tagConfigSourceScan::Missing, 0, 0, 0, 0, "", "", {}},
        {"missing zone's host",
         Source(DEVINFO_ZONE, "H-99", 0),
         {2},
         tagConfigSourceScan::Missing,
         0,
         0,
         0,
         0,
         "",
         "",
         {}},
        {"missing iDms",
         Source(DEVINFO_IDMS_CHANNEL, "IDMS-99", 0),
         {100},
         tagConfigSourceScan::Missing,
         0,
         0,
         0,
         0,
         "",
         "",
         {}},
    };
    for (const Case& c : cases) {
        // A new library for each case, so that the recorded questions are this source's alone.
        ArmingQuestions corvex;
        corvex.armedTypes = c.armed;
        const tagConfigSourceScan scan = ScanConfigSource(cache, &corvex, c.source);
        EXPECT_EQ(scan.result, c.result) << c.what;
        EXPECT_EQ(corvex.asked, c.asked) << c.what;
        // Where no question was asked the entry is not compared, so the zeros and empty names in
        // those rows are only fillers. The camera with nothing armed is compared: its entry is
        // filled in although the result is Nothing.
        if (c.result == tagConfigSourceScan::Missing || c.asked.empty())
            continue;
        EXPECT_EQ(scan.entry.id, 0) << c.what << ": no id is taken by the scan";
        EXPECT_STREQ(scan.entry.devid, c.source.id) << c.what;
        EXPECT_EQ(scan.entry.devtype, c.devtype) << c.what;
        EXPECT_EQ(scan.entry.chlindex, c.chlindex) << c.what;
        EXPECT_EQ(scan.entry.valid, c.valid) << c.what;
        EXPECT_EQ(scan.entry.alarmtype, c.alarmtype) << c.what;
        EXPECT_STREQ(scan.entry.devname, c.devname) << c.what;
        EXPECT_STREQ(scan.entry.chlname, c.chlname) << c.what;
    }

    // An iDms channel: its 25 alarm types in their order, each armed one marked in its byte.
    ArmingQuestions corvex;
    corvex.armedTypes = {100, 205, 401};
    const tagConfigSourceScan scan = ScanConfigSource(cache, &corvex, Source(DEVINFO_IDMS_CHANNEL, "IDMS-01", 1));
    ASSERT_EQ(scan.result, tagConfigSourceScan::Entry);
    // Must hold before the indexed checks below. Type 100 comes first, 200 is at index 9, 300 at
    // 21 and 401 last at 24, which puts 205 at index 14.
    ASSERT_EQ(corvex.asked.size(), 25u);
    EXPECT_EQ(corvex.asked.front(), "IDMS-01/1/100/3");
    EXPECT_EQ(corvex.asked[9], "IDMS-01/1/200/3");
    EXPECT_EQ(corvex.asked[21], "IDMS-01/1/300/3");
    EXPECT_EQ(corvex.asked.back(), "IDMS-01/1/401/3");
    EXPECT_EQ(scan.entry.devtype, 7);
    EXPECT_EQ(scan.entry.chlindex, 1);
    EXPECT_EQ(scan.entry.valid, 0x10000);
    // All armed iDms types share this one bit; which of them are armed shows only in the idmsalarm
    // bytes.
    EXPECT_EQ(scan.entry.alarmtype, 0x10000);
    EXPECT_STREQ(scan.entry.devname, "Access control");
    EXPECT_STREQ(scan.entry.chlname, "Back door reader");
    for (int k = 0; k < 25; ++k)
        EXPECT_EQ(scan.entry.idmsalarm[k], k == 0 || k == 14 || k == 24 ? 1 : 0) << k;
}

// The save dialog over the alarm centre on the site, with the real engine.
class SaveToConfigSite : public AlarmCentreSite {
protected:
    // The dialog is opened on the finished site, and message boxes get an OK so that a refused
    // save can run on to its checks. Clearing the arming last leaves only what a test arms itself.
    void SetUp() override
    {
        AlarmCentreSite::SetUp();
        Open();
        ui.AnswerMessageBoxes(IDOK);
        site.corvex->ClearAlarmArming();
    }

    // The target is the source kind the scan asks with: 1 for cameras and channels, 2 for hosts, 3
    // for iDms channels. A host is armed on channel -1 to match its question.
    void Arm(const char* id, int channel, int code, int target)
    {
        AlarmArmRequest request{};
        CopyFixedText(request.sourceId, id);
        request.channel = channel;
        request.alarmCode = code;
        request.target = target;
        request.enable = 1;
        site.corvex->SetAlarmArming(&request, 1);
    }

    // SendMessage returns only once the command has been handled, so the dialog exists before it
    // is dereferenced, and the test's sources replace the list after opening but before Save reads
    // it.
    CSaveToConfig& Prepare(std::vector<tagDeviceInfoList> sources)
    {
        dialog->SendMessage(WM_COMMAND, ID_ALARM_SAVE_TO_CONFIG);
        // The sources are the list's as it is when Save is pressed.
        dialog->entries.assign(sources.begin(), sources.end());
        ui.Pump();
        return *dialog->saveToConfigDlg;
    }

    void SaveAs(CSaveToConfig& save, const CString& name)
    {
        save.SetDlgItemText(IDC_SAVE_CONFIG_NAME, name);
        ui.Click(ui.Control(save.GetSafeHwnd(), IDC_SAVE_CONFIG_SAVE));
        ui.Pump();
    }

    // A copy of the engine's tasks without task 1000, which therefore counts neither in the size
    // comparisons nor as a taken name.
    AlarmTaskMap EngineTasks()
    {
        AlarmTaskMap tasks;
        engine.GetTasks(tasks);
        tasks.erase(1000);
        return tasks;
    }

    // The pointer leads into the map passed in, so the map must outlive its use. A temporary map
    // will do only for a null check within the same expression.
    const tagAlarmTask* TaskNamed(const AlarmTaskMap& tasks, const wchar_t* name)
    {
        for (const auto& [id, task] : tasks)
            if (std::wstring(task.name) == name)
                return &task;
        return nullptr;
    }

    int Posted(int code)
    {
        int count = 0;
        for (const LogicCommand& record : host.posted)
            count += record.code == code ? 1 : 0;
        return count;
    }

    std::string LastMessage() { return ui.MessageBoxes().empty() ? "" : WideToUtf8(ui.MessageBoxes().back().text); }

    // Counts both ends of the range, 1 and ALARM_PARAM_ID_LAST, so a full table gives exactly
    // ALARM_PARAM_ID_LAST.
    int UsedSourceIds()
    {
        int used = 0;
        for (int id = 1; id <= ALARM_PARAM_ID_LAST; ++id)
            used += IsAlarmIdUsed(AlarmIdTable::Param, id) ? 1 : 0;
        return used;
    }
};

TEST_F(SaveToConfigSite, TheArmedSourcesBecomeANewTaskThatTheTreeFileHoldsAndTheLogRecords)
{
    Arm("1003", 0, 3, 1);
    Arm("1001", 5, 1, 1);
    Arm("H-01", -1, 2, 2);
    Arm("IDMS-01", 1, 205, 3);
    // Seven rows give four entries: the repeated channel is merged, and the unarmed and the
    // unknown channel are dropped without a message.
    CSaveToConfig& save = Prepare({
        Source(DEVINFO_IPC, "1003", 0),
        Source(DEVINFO_CHANNEL, "1001", 5),
        Source(DEVINFO_CHANNEL, "1001", 5),   // listed twice, kept once
        Source(DEVINFO_CHANNEL, "1001", 6),   // nothing armed
        Source(DEVINFO_CHANNEL, "1001", 42),  // a channel the recorder lacks
        Source(DEVINFO_HOST, "H-01", 0),
        Source(DEVINFO_IDMS_CHANNEL, "IDMS-01", 1),
    });
    ASSERT_TRUE(save.IsWindowVisible());
    CString proposed;
    save.GetDlgItemText(IDC_SAVE_CONFIG_NAME, proposed);
    EXPECT_EQ(proposed, CString(dialog->proposedTask.name));
    // Read before the save, because the stored task must carry the id that was proposed when the
    // dialog opened.
    const int taskId = dialog->proposedTask.id;
    Shot("save-to-config.png");
    if (const char* folder = std::getenv("VELA_SCREENSHOT_DIR")) {
        EXPECT_TRUE(ui.Screenshot(save.GetSafeHwnd(), std::string(folder) + "/save-to-config-dialog.png"));
    }

    SaveAs(save, L"Night watch");
    EXPECT_TRUE(ui.MessageBoxes().empty()) << LastMessage();
    EXPECT_FALSE(save.IsWindowVisible());
    const AlarmTaskMap tasks = EngineTasks();
    const tagAlarmTask* saved = TaskNamed(tasks, L"Night watch");
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(saved->id, taskId);
    ASSERT_EQ(saved->channels.size(), 4u);
    struct Expected {
        const char* devid;
        std::int32_t devtype, chlindex, alarmtype;
    };
    // The entries keep the list's order. Type 3 armed on the camera gives 0x4, type 1 on the
    // channel gives 0x1, and the host and the iDms channel both give 0x10000.
    const Expected expected[] = {
        {"1003", 2, 0, 0x4}, {"1001", 3, 5, 0x1}, {"H-01", 5, 0, 0x10000}, {"IDMS-01", 7, 1, 0x10000}};
    std::set<std::int32_t> ids;
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        const tagAlarmParam& entry = saved->channels[i];
        EXPECT_STREQ(entry.devid, expected[i].devid) << i;
        EXPECT_EQ(entry.devtype, expected[i].devtype) << i;
        EXPECT_EQ(entry.chlindex, expected[i].chlindex) << i;
        EXPECT_EQ(entry.alarmtype, expected[i].alarmtype) << i;
        EXPECT_GE(entry.id, 1);
        EXPECT_LE(entry.id, ALARM_PARAM_ID_LAST);
        // A set drops repeats, so four ids at the end mean that no two entries share one.
        ids.insert(entry.id);
    }
    EXPECT_EQ(ids.size(), 4u) << "each entry has an id of its own";
    EXPECT_EQ(saved->channels[3].idmsalarm[14], 1);
    // The dialog's own copy of the tasks must have the new one as well as the engine.
    EXPECT_EQ(dialog->taskCopy.count(taskId), 1u);

    // The log record: the name in its two text fields, "New config:" and the name at +1072.
    ASSERT_EQ(Posted(LOGIC_CMD_LOG_NEW_ALARM_CONFIG), 1);
    const LogicCommand& log = host.posted.back();
    const auto* bytes = reinterpret_cast<const char*>(&log);
    EXPECT_STREQ(bytes + 48, "Night watch");
    EXPECT_STREQ(bytes + 304, "Night watch");
    EXPECT_STREQ(bytes + 1072, "New config:Night watch");

    // The engine saves the tree with the new task.
    RunEngine();
    std::ifstream file(programFolder / "Alarm" / "127.0.0.1-admin.valarm", std::ios::binary);
    const std::string content((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    EXPECT_NE(content.find("Night watch"), std::string::npos);
}

TEST_F(SaveToConfigSite, NamesThatAreTooLongOrTakenAreRefusedAndNothingIsStored)
{
    Arm("1003", 0, 3, 1);
    const AlarmTaskMap before = EngineTasks();
    ASSERT_FALSE(before.empty()) << "the shipped alarm tree has tasks";
    const CString taken(before.begin()->second.name);
    struct Case {
        CString name;
        const char* message;
    };
    // 32 characters are one too many and 31 pass, as the end of the test shows. The other refused
    // name belongs to a task the engine already has.
    const Case refused[] = {
        {CString(std::wstring(32, L'n').c_str()), "Config name is too long!"},
        {taken, "Config name cann't same!"},
    };
    CSaveToConfig& save = Prepare({Source(DEVINFO_IPC, "1003", 0)});
    for (const Case& c : refused) {
        // The boxes add up over the loop, so each round checks for one more than before instead of
        // a fixed number.
        const std::size_t boxes = ui.MessageBoxes().size();
        SaveAs(save, c.name);
        ASSERT_EQ(ui.MessageBoxes().size(), boxes + 1) << c.message;
        EXPECT_EQ(LastMessage(), c.message);
        EXPECT_EQ(WideToUtf8(ui.MessageBoxes().back().caption), "System Prompt");
        EXPECT_TRUE(save.IsWindowVisible()) << c.message;
        // The focus must be back in the name field, ready for another name.
        EXPECT_EQ(::GetFocus(), ::GetDlgItem(save.GetSafeHwnd(), IDC_SAVE_CONFIG_NAME)) << c.message;
        EXPECT_EQ(EngineTasks().size(), before.size()) << c.message;
    }
    EXPECT_EQ(Posted(LOGIC_CMD_LOG_NEW_ALARM_CONFIG), 0);

    // 31 characters are accepted.
    const CString longest(std::wstring(31, L'n').c_str());
    // The same dialog is used again after two refusals, which shows that a refused save does not
    // spoil the next one.
    SaveAs(save, longest);
    EXPECT_FALSE(save.IsWindowVisible());
    EXPECT_NE(TaskNamed(EngineTasks(), longest.GetString()), nullptr);
}

TEST_F(SaveToConfigSite, AnEmptyNameAndNothingArmedStoreATaskWithoutEntriesAndTakeNoId)
{
    // Neither source gives an entry: camera 1005 has nothing armed and the recorder has no input
    // 9. The task is still stored, under the empty name.
    CSaveToConfig& save = Prepare({Source(DEVINFO_IPC, "1005", 0), Source(DEVINFO_INPUT, "1001", 9)});
    // Counted after the dialog has opened, so that the comparison covers the save alone.
    const int used = UsedSourceIds();
    SaveAs(save, L"");
    EXPECT_TRUE(ui.MessageBoxes().empty()) << LastMessage();
    EXPECT_EQ(UsedSourceIds(), used);
    const AlarmTaskMap tasks = EngineTasks();
    const tagAlarmTask* saved = TaskNamed(tasks, L"");
    ASSERT_NE(saved, nullptr);
    EXPECT_TRUE(saved->channels.empty());
}

TEST_F(SaveToConfigSite, AMissingSourceIsNamedAndStopsTheSave)
{
    Arm("1003", 0, 3, 1);
    const std::size_t before = EngineTasks().size();
    // The first source is armed and would give an entry; the missing one behind it must still stop
    // the whole save, so no task with only part of the list is stored.
    CSaveToConfig& save = Prepare({Source(DEVINFO_IPC, "1003", 0), Source(DEVINFO_IPC, "9999", 0)});
    SaveAs(save, L"Gone");
    ASSERT_EQ(ui.MessageBoxes().size(), 1u);
    EXPECT_EQ(LastMessage(), "Config source not found: 9999");
    EXPECT_TRUE(save.IsWindowVisible());
    EXPECT_EQ(EngineTasks().size(), before);
    EXPECT_EQ(Posted(LOGIC_CMD_LOG_NEW_ALARM_CONFIG), 0);
}

TEST_F(SaveToConfigSite, WithoutAFreeEntryIdNothingIsStoredAndCancelReleasesTheIds)
{
    Arm("1003", 0, 3, 1);
    const std::size_t before = EngineTasks().size();
    std::vector<int> all;
    for (int id = 1; id <= ALARM_PARAM_ID_LAST; ++id)
        all.push_back(id);
    // Marks every entry id as used before the dialog opens, so the single armed source finds none
    // free.
    ReplaceAlarmIds(AlarmIdTable::Param, all);
    CSaveToConfig& save = Prepare({Source(DEVINFO_IPC, "1003", 0)});
    SaveAs(save, L"Full");
    ASSERT_EQ(ui.MessageBoxes().size(), 1u);
    EXPECT_EQ(LastMessage(), "Config Total can not more than 10000!");
    EXPECT_TRUE(save.IsWindowVisible());
    EXPECT_EQ(EngineTasks().size(), before);

    ui.Click(ui.Control(save.GetSafeHwnd(), IDC_SAVE_CONFIG_CANCEL));
    ui.Pump();
    EXPECT_FALSE(save.IsWindowVisible());
    // The count is taken after an engine run, because the table is rebuilt there from the tasks'
    // own entries. The ids this test marked belong to no task and drop out.
    RunEngine();
    EXPECT_LT(UsedSourceIds(), ALARM_PARAM_ID_LAST) << "the rebuild keeps only the ids the tasks hold";
}

}  // namespace
