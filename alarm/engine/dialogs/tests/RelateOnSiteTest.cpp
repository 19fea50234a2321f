// The relation editor on the simulated site: a linked camera picked in the editor and saved makes
// the next alarm of the source open that camera, also once the engine has read the saved tree back.

#include <gtest/gtest.h>

#include <algorithm>

#include "AlarmDialogFixture.h"
#include "alarm/engine/dialogs/GlobalAlarmDlg.h"
#include "alarm/engine/dialogs/RelateAlarmDlg.h"
#include "alarm/engine/tests/site/EngineOnSite.h"
#include "devices/DeviceTreeDlg.h"
#include "model/OrganizationSource.h"
#include "res/AlarmConfigResources.h"
#include "tvwall/TvWallRecords.h"

namespace {

using namespace vela::automation;

class RelateOnSite : public testing::Test {
protected:
    void SetUp() override
    {
        SkinServices services;
        services.translate = [](const CString& key) { return key; };
        InstallSkinServices(services);
        ASSERT_TRUE(site.LoginAndConnect());
        TakeReports();
        ClearAlarmIdTables();
        engine.Configure(Utf8ToWide((site.folder / "Alarm/").string()).c_str(), &RecordReport);
        engine.SetConfigName(L"127.0.0.1-admin");
        cache.Rebuild();
        SetOrgTreeEnvironment(&cache, site.corvex, 0);
        host.engine = &engine;
        host.cache = &cache;
    }
    void TearDown() override
    {
        SetOrgTreeEnvironment(nullptr, static_cast<ICorvex*>(nullptr), 0);
        InstallSkinServices({});
        ClearAlarmIdTables();
    }

    // The recorder's alarm input 2 armed by a running task; external alarms open their cameras.
    void ArmInput()
    {
        tagAlarmParam input;
        input.id = 1;
        CopyFixedText(input.devid, "1001");
        input.chlindex = 2;
        input.devtype = 4;
        input.alarmtype = ALARM_MASK_EXTERNAL;
        input.valid = ALARM_MASK_EXTERNAL;
        tagAlarmTask task;
        task.id = 7;
        CopyFixedText(task.name, L"Server room");
        task.channels.push_back(input);
        engine.SetTasks({{task.id, task}});
        engine.PostCommand(ALARM_CMD_TASK_RUNNING, task.id, 1);
        tagAlarmGlobal external;
        external.alarmtype = 4;
        external.switchBits = GLOBAL_SWITCH_VIDEO;
        external.Video = {0, 30, 0};
        engine.SetGlobals({external});
        RunEngine();
    }
    void RunEngine()
    {
        while (engine.RunCycle()) {
        }
    }
    // Fires the input and says whether the engine asked the alarm panes for the camera.
    bool AlarmOpensCamera(const char* camera, int channel)
    {
        TakeReports();
        CorvexFireDeviceAlarm(site.corvex, "1001", 2, 2, 1);
        site.Settle();
        DispatchAlarmEvents(site, engine, OccurrenceNow());
        RunEngine();
        const std::vector<Report> sent = TakeReports();
        CorvexFireDeviceAlarm(site.corvex, "1001", 2, 2, 0);
        site.Settle();
        DispatchAlarmEvents(site, engine, OccurrenceNow());
        engine.PostCommand(ALARM_CMD_STOP_ALL, 0, 0);
        RunEngine();
        return std::any_of(sent.begin(), sent.end(), [&](const Report& report) {
            return report.code == LOGIC_CMD_ALARM_EVENT && report.value == 2 && report.camera == camera &&
                   report.cameraChannel == channel;
        });
    }

    SiteFixture site;
    SiteAlarmHost engineHost{site.corvex};
    CAlarmEngine engine{&engineHost};
    CorvexOrganizationSource source{site.corvex};
    COrganizationCache cache{&source};
    RecordingConfigHost host;
    Session ui;
};

TEST_F(RelateOnSite, ALinkedCameraSavedInTheEditorOpensAtTheNextAlarmAndAfterTheTreeIsReadBack)
{
    ArmInput();
    EXPECT_FALSE(AlarmOpensCamera("1001", 1)) << "no relation yet";

    CRelateAlarmDlg editor;
    ASSERT_TRUE(editor.Create(nullptr, &host));
    editor.SendMessage(WM_DEVICE_LIST_CHANGED, 0, 0);
    // The alarm centre asks for the relation of the input's external alarm.
    editor.EditChannelRelate("1001", 2, RELATE_SOURCE_INPUT, 2);
    RunEngine();
    ASSERT_EQ(editor.list.GetItemCount(), 1);
    editor.SendMessage(WM_PLIST_BUTTON_CLICK, PlistCell(0, 7), 0);
    CRelateChannelDlg& cameras = editor.cameraEditor;
    cameras.OpenChannelTree(0, POINT{10, 10});
    HTREEITEM reception =
        FindTreeItem(cameras.channelTree.tree.GetSafeHwnd(), {L"Head office", L"Lobby DVR", L"Reception"});
    ASSERT_NE(reception, nullptr);
    ASSERT_TRUE(cameras.channelTree.PickItem(reception));
    PressButton(ui, ui.Control(cameras.GetSafeHwnd(), IDC_RELATE_CHANNEL_OK));
    ui.Pump();
    PressButton(ui, ui.Control(editor.GetSafeHwnd(), IDC_RELATE_SAVE));
    ui.Pump();
    RunEngine();

    EXPECT_TRUE(AlarmOpensCamera("1001", 1));

    // The engine forgets its relations and reads the saved tree back.
    engine.LockConfig();
    engine.RelatesLocked().clear();
    engine.UnlockConfig();
    engine.PostCommand(ALARM_CMD_LOAD_TREE, 0, 0);
    RunEngine();
    AlarmRelateList relates;
    engine.GetRelates(relates);
    ASSERT_EQ(relates.size(), 1u);
    EXPECT_TRUE(AlarmOpensCamera("1001", 1));
}

// The global settings' TV-wall page on the site's wall: the walls of event 903, the picture asked
// for with 904 and copied by the library, and the chosen screens kept by the engine.
TEST_F(RelateOnSite, TheTvWallPageShowsTheSitesWallAndTheEngineKeepsItsChosenScreens)
{
    const LogicCommand data = MakeLogicCommand(LOGIC_CMD_TVWALL_DATA);
    site.corvex->PostCommand(&data);
    ASSERT_TRUE(site.WaitFor(LOGIC_CMD_TVWALL_DATA));
    LogicCommand reply = site.Last(LOGIC_CMD_TVWALL_DATA);
    ASSERT_EQ(reply.value, 0);
    void* text = TakeHeapPart(reply.part1);
    ASSERT_NE(text, nullptr);
    ASSERT_EQ(ParseTvWallText(static_cast<const char*>(text), SharedTvWalls()), 0);
    DeleteMemory(text);
    WriteBitmap(site.folder / "vms" / "controlroom.bmp", 1200, 600);
    const std::filesystem::path program = site.folder / "program";
    std::filesystem::create_directories(program);
    host.programFolder = program.wstring() + L"/";

    CGlobalAlarmDlg dialog;
    ASSERT_TRUE(dialog.Create(nullptr, &host));
    dialog.Open();
    ASSERT_TRUE(SelectTab(ui, ui.Control(dialog.GetSafeHwnd(), IDC_GLOBAL_TABS), 7));
    ui.Pump();
    EXPECT_EQ(ComboSelection(ui.Control(dialog.GetSafeHwnd(), IDC_GLOBAL_WALL_COMBO)), L"Control room wall");
    // What the program hands the library.
    site.ClearEvents();
    for (LogicCommand& request : host.posted)
        if (request.code == LOGIC_CMD_TVWALL_PICTURE)
            site.corvex->PostCommand(&request);
    ASSERT_TRUE(site.WaitFor(LOGIC_CMD_TVWALL_PICTURE));
    const LogicCommand answer = site.Last(LOGIC_CMD_TVWALL_PICTURE);
    ASSERT_EQ(answer.part1, kAlarmTvPictureKind);
    dialog.tvPicture.OnPictureDownloaded(answer.kind, answer.value);
    ASSERT_EQ(dialog.tvPicture.ShownWall(), 1);
    EXPECT_TRUE(std::filesystem::exists(program / "vms" / "controlroom.bmp"));
    HWND second = dialog.tvPicture.Icon(1, "5001|1");
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(::IsWindowEnabled(second)) << "the administrator may use the output";
    ui.Click(second);
    ui.Pump();
    PressButton(ui, ui.Control(dialog.GetSafeHwnd(), IDC_GLOBAL_SPLIT_FIRST + 2));
    ui.Pump();
    PressButton(ui, ui.Control(dialog.GetSafeHwnd(), IDC_GLOBAL_SAVE));
    ui.Pump();
    RunEngine();

    // The engine forgets its settings and reads the saved tree back.
    engine.SetGlobals({});
    engine.PostCommand(ALARM_CMD_LOAD_TREE, 0, 0);
    RunEngine();
    AlarmGlobalList globals;
    engine.GetGlobals(globals);
    ASSERT_EQ(globals.size(), 1u);
    EXPECT_EQ(globals[0].alarmtype, -1);
    ASSERT_EQ(globals[0].tvs.size(), 1u);
    EXPECT_EQ(globals[0].tvs[0].devid, 5001);
    EXPECT_EQ(globals[0].tvs[0].chlindex, 1);
    EXPECT_EQ(globals[0].tvs[0].wndnum, 9);
    SharedTvWalls().clear();
}

}  // namespace
