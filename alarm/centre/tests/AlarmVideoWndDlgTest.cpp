// The alarm video pop-up on the simulated site, headless and on the virtual clock, beside an alarm
// centre: alarm sets fed through its interface, the program around it recorded.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "AlarmCentreSite.h"
#include "RecordingTaskSteps.h"
#include "alarm/centre/AlarmVideoWndDlg.h"
#include "alarm/engine/AlarmCmd.h"
#include "corvex/LogicCodes.h"
#include "res/AlarmVideoResources.h"
#include "win/Menus.h"

namespace {

// Plays the program around the pop-up. The pointers and texts that the pop-up asks for are set by
// the fixture, and what it sends out is collected in order for the tests to read.
class RecordingVideoHost : public IAlarmVideoHost {
public:
    ICorvex* Corvex() override { return corvex; }
    COrganizationCache* OrganizationCache() override { return cache; }
    // The "~" marks a text that went through translation, so a test can tell it from organisation
    // data, which appears without the mark.
    CString Translate(const wchar_t* key) override { return CString(L"~") + key; }
    CString ProgramFolder() override { return programFolder; }
    void PostLogicCommand(const LogicCommand& record) override { commands.push_back(record); }
    void PostAlarmItem(const tagAlarmCmd& item) override { items.push_back(item); }
    // Hands out each free window once and in order, then -1: with {701, 702} the third call finds
    // nothing. Removing the entry stands for the pane being taken by the video sent to it.
    int FindFreeMainWindow() override
    {
        if (freeWindows.empty())
            return -1;
        const int window = freeWindows.front();
        freeWindows.erase(freeWindows.begin());
        return window;
    }
    void ToggleTalkForWindow(int windowId) override { talks.push_back(windowId); }
    void EndMainTalk() override { ++talkEnds; }
    void SelectDeviceRow(const char* deviceId) override { selectedDevices.emplace_back(deviceId); }
    CAlarmDlg* AlarmCentre() override { return centre; }
    void RegisterAlarmVideoWindow(CAlarmVideoWndDlg* window) override { slot = window; }

    ICorvex* corvex = nullptr;
    COrganizationCache* cache = nullptr;
    CString programFolder;
    CAlarmDlg* centre = nullptr;
    CAlarmVideoWndDlg* slot = nullptr;
    std::vector<LogicCommand> commands;
    std::vector<tagAlarmCmd> items;
    std::vector<int> freeWindows;
    std::vector<int> talks;
    int talkEnds = 0;
    std::vector<std::string> selectedDevices;
};

// A pop-up whose grid gives no window for some panes, as a grid whose panes are not all made.
class PopupWithMissingPanes : public CAlarmVideoWndDlg {
public:
    using CAlarmVideoWndDlg::CAlarmVideoWndDlg;
    // Pane indexes counted from 0 for which the pop-up is told that there is no window.
    std::vector<long> missing;

protected:
    long PaneWindowId(long pane) override
    {
        for (long gone : missing)
            if (gone == pane)
                return 0;
        return CAlarmVideoWndDlg::PaneWindowId(pane);
    }
};

// Builds a camera as an alarm carries it. The point is the preset as text, so "7" is expected as
// preset 7 in the open step. Texts longer than their field are cut, and the last byte stays as
// MakeRelateChannel set it.
tagRelateChannel Camera(const char* deviceId, int channel, const char* point = "")
{
    tagRelateChannel camera = MakeRelateChannel();
    std::strncpy(camera.devid, deviceId, sizeof camera.devid - 1);
    camera.chlindex = channel;
    std::strncpy(camera.point, point, sizeof camera.point - 1);
    return camera;
}

// Builds an alarm with its source and the cameras to show, which are moved in. A source kind of 1
// makes the id be looked up as a device, 2 as an alarm host.
AlarmVideoSet Alarm(const char* deviceId, int channel, int kind, const char* time,
                    std::vector<tagRelateChannel> cameras, int sourceKind = 1)
{
    AlarmVideoSet alarm;
    std::strncpy(alarm.devid, deviceId, sizeof alarm.devid - 1);
    alarm.chlindex = channel;
    alarm.kind = kind;
    alarm.devtype = sourceKind;
    std::strncpy(alarm.timeansi, time, sizeof alarm.timeansi - 1);
    alarm.channels = std::move(cameras);
    return alarm;
}

class AlarmVideoPopup : public AlarmCentreSite {
protected:
    void SetUp() override
    {
        // The base fixture has to run first: it provides the site, the cache and the alarm
        // centre's dialog that the host hands on. A failed assertion in it returns only from its
        // own SetUp, which is why the failure is checked here.
        AlarmCentreSite::SetUp();
        if (HasFatalFailure())
            return;
        // The alarm centre's fixture links the program's skin folder already.
        if (!std::filesystem::exists(programFolder / "Interface"))
            std::filesystem::create_directory_symlink(std::string(VELA_PROGRAM_DIR) + "/Interface",
                                                      programFolder / "Interface");
        // Resources and host pointers have to be ready before Create, which builds the window from
        // them.
        RegisterAlarmVideoResources();
        videoHost.corvex = site.corvex;
        videoHost.cache = &cache;
        videoHost.centre = dialog.get();
        videoHost.programFolder = CString((programFolder.wstring() + L"/").c_str());
        ASSERT_TRUE(popup.Create());
        ui.Pump();
    }

    void TearDown() override
    {
        // A test may have destroyed the window already. Otherwise it goes before the base fixture
        // takes down the centre and the site it refers to.
        if (popup.GetSafeHwnd() != nullptr)
            popup.DestroyWindow();
        AlarmCentreSite::TearDown();
    }

    // Three alarms: two cameras, one camera with a preset, none.
    void FeedThree()
    {
        ASSERT_TRUE(popup.AddAlarm(Alarm("1001", 1, 3, "2023-11-14 22:13:20", {Camera("1001", 0), Camera("1003", 0)})));
        // The alarm comes from channel 15, but its camera is channel 14, so mixing up the two
        // would show in the opened channel.
        ASSERT_TRUE(popup.AddAlarm(Alarm("1002", 15, 1, "2023-11-14 22:14:00", {Camera("1002", 14, "7")})));
        ASSERT_TRUE(popup.AddAlarm(Alarm("1003", 0, 5, "2023-11-14 22:15:00", {})));
        ui.Pump();
    }

    void Show()
    {
        // The pop-up is created hidden, and mouse clicks need it on the screen. The zero size is
        // ignored because of SWP_NOSIZE.
        popup.SetWindowPos(nullptr, 20, 20, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_SHOWWINDOW);
        ui.Pump();
    }

    // The middle of the row's device column, converted to screen coordinates, which is what the
    // simulated mouse takes.
    CPoint RowPoint(int row)
    {
        CRect rect;
        popup.eventList.GetSubItemRect(row, 2, LVIR_BOUNDS, rect);
        CPoint point = rect.CenterPoint();
        popup.eventList.ClientToScreen(&point);
        return point;
    }

    CString Text()
    {
        CString text;
        popup.GetDlgItemText(IDC_ALARM_VIDEO_WND_TEXT, text);
        return text;
    }

    // Asks the grid directly and so bypasses PaneWindowId: a pane listed in missing still has its
    // real window here.
    long Pane(long index) { return panelux::GridPaneWindow(popup.videoGrid, index); }

    void PopupShot(const char* name)
    {
        // Pictures are taken only when the environment variable names a folder; otherwise nothing
        // is written.
        if (const char* folder = std::getenv("VELA_SCREENSHOT_DIR")) {
            std::filesystem::create_directories(folder);
            EXPECT_TRUE(ui.Screenshot(popup.GetSafeHwnd(), std::string(folder) + "/" + name));
        }
    }

    RecordingVideoHost videoHost;
    RecordingTaskSteps popupSteps;
    // Declared last because it is built with the host and the step recorder, and so it is also
    // destroyed before them.
    PopupWithMissingPanes popup{videoHost, &popupSteps};
};

TEST_F(AlarmVideoPopup, MadeHiddenWithItsSkinGridColumnsAndLayoutAndHeldInTheSlot)
{
    EXPECT_EQ(videoHost.slot, &popup);
    EXPECT_EQ(popup.GetParent(), nullptr);
    EXPECT_FALSE(popup.IsWindowVisible());
    CRect window;
    popup.GetWindowRect(&window);
    EXPECT_EQ(window.Size(), CSize(766, 690)) << "the skin's window size";

    const wchar_t* columns[] = {L"~NO.", L"~Org", L"~Device", L"~Channel", L"~Time"};
    const int widths[] = {40, 120, 120, 70, 165};
    for (int column = 0; column < 5; ++column) {
        wchar_t text[64] = {};
        LVCOLUMNW info{};
        // The mask selects what GetColumn fills in; a field left out of it would keep its zero and
        // fail the comparison.
        info.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT;
        info.pszText = text;
        info.cchTextMax = 64;
        ASSERT_TRUE(popup.eventList.GetColumn(column, &info));
        EXPECT_STREQ(text, columns[column]);
        EXPECT_EQ(info.cx, widths[column]);
        EXPECT_EQ(info.fmt & LVCFMT_JUSTIFYMASK, LVCFMT_CENTER);
    }
    const struct {
        UINT id;
        CRect rect;
    } places[] = {{IDC_ALARM_VIDEO_WND_GRID, {6, 6, 679, 555}},
                  {IDC_ALARM_VIDEO_WND_LIST, {8, 563, 542, 684}},
                  {IDC_ALARM_VIDEO_WND_TEXT, {553, 565, 759, 681}}};
    for (const auto& place : places) {
        CRect rect;
        popup.GetDlgItem(static_cast<int>(place.id))->GetWindowRect(&rect);
        // The rectangle arrives in screen coordinates and is compared with places in the client
        // area.
        popup.ScreenToClient(&rect);
        EXPECT_EQ(rect, place.rect) << place.id;
    }
    for (UINT id : {145u, 1228u, 1229u, 1105u, 167u, 147u})
        EXPECT_NE(popup.GetDlgItem(static_cast<int>(id)), nullptr) << id;
    EXPECT_NE(Pane(3), 0);

    // Closing hides the window; it is not destroyed.
    Show();
    popup.SendMessage(WM_CLOSE);
    EXPECT_TRUE(::IsWindow(popup.GetSafeHwnd()));
    EXPECT_FALSE(popup.IsWindowVisible());

    // Destroying the window, unlike closing it, must clear the host's slot, or the host would keep
    // a pointer to a window that is gone.
    popup.DestroyWindow();
    EXPECT_EQ(videoHost.slot, nullptr);
}

TEST_F(AlarmVideoPopup, AlarmsOfSourcesOutsideTheOrganisationAreNotListed)
{
    FeedThree();
    EXPECT_FALSE(popup.AddAlarm(Alarm("9999", 0, 1, "2023-11-14 22:16:00", {Camera("1001", 0)})));
    // 1001 is known as a device, so it is the source kind 2 that makes the lookup fail.
    EXPECT_FALSE(popup.AddAlarm(Alarm("1001", 0, 4, "2023-11-14 22:16:00", {}, 2))) << "no such alarm host";
    ASSERT_EQ(popup.eventList.GetItemCount(), 3);
    // A refused alarm must leave both the list and the alarms untouched, because a row's number is
    // the index of its alarm.
    ASSERT_EQ(popup.alarms.size(), 3u);
    const wchar_t* row0[] = {L"1", L"Head office", L"Lobby DVR", L"Reception", L"2023-11-14 22:13:20"};
    for (int column = 0; column < 5; ++column)
        EXPECT_EQ(popup.eventList.GetItemText(0, column), CString(row0[column])) << column;
    EXPECT_EQ(popup.eventList.GetItemText(1, 3), CString(L"Fence west"));
    EXPECT_EQ(popup.eventList.GetItemText(2, 0), CString(L"3"));
}

TEST_F(AlarmVideoPopup, ClickingARowClosesTheShownVideosAndOpensItsCamerasOnePerPane)
{
    FeedThree();
    Show();
    ui.Click(RowPoint(0));
    ui.Pump();
    EXPECT_EQ(popup.currentRow, 0);
    // The translated kind comes first, then after a line break the description of the alarm's
    // source.
    EXPECT_EQ(Text(), CString(L"~Moving Detect\r\nEight-channel recorder in the lobby rack"));
    // Nothing was playing before, so there are only the two open steps and no close step.
    ASSERT_EQ(popupSteps.steps.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        const tagTaskStep& step = popupSteps.steps[i];
        EXPECT_EQ(step.kind, TASK_STEP_SINGLE);
        EXPECT_EQ(step.action, TASK_ACTION_OPEN);
        EXPECT_EQ(step.source, TASK_SOURCE_ALARM);
        EXPECT_EQ(step.windowHandle, Pane(static_cast<long>(i))) << "camera i goes to pane i";
        EXPECT_EQ(step.stream, 0);
    }
    EXPECT_STREQ(popupSteps.steps[1].deviceId, "1003");
    ASSERT_EQ(popup.openVideos.size(), 2u);
    // An open video remembers the alarm it belongs to, not only its own camera.
    EXPECT_STREQ(popup.openVideos.front().alarmDeviceId, "1001");
    EXPECT_EQ(popup.openVideos.front().alarmKind, 3);

    // Clicking the same row again reopens nothing.
    ui.Click(RowPoint(0));
    ui.Pump();
    EXPECT_EQ(popupSteps.steps.size(), 2u);

    // The next row: both videos closed first, then its camera opened with its preset.
    popupSteps.steps.clear();
    ui.Click(RowPoint(1));
    ui.Pump();
    // Two closes and one open. The closes must come first, since the new camera uses pane 0, which
    // one of the old videos still holds.
    ASSERT_EQ(popupSteps.steps.size(), 3u);
    EXPECT_EQ(popupSteps.steps[0].action, TASK_ACTION_CLOSE);
    EXPECT_STREQ(popupSteps.steps[0].deviceId, "1001");
    EXPECT_EQ(popupSteps.steps[0].windowHandle, Pane(0));
    EXPECT_EQ(popupSteps.steps[1].action, TASK_ACTION_CLOSE);
    EXPECT_STREQ(popupSteps.steps[1].deviceId, "1003");
    EXPECT_EQ(popupSteps.steps[2].action, TASK_ACTION_OPEN);
    EXPECT_EQ(popupSteps.steps[2].channel, 14);
    EXPECT_EQ(popupSteps.steps[2].preset, 7);
    EXPECT_EQ(Text(), CString(L"~Video Lose\r\nSixteen-channel recorder of the warehouse"));
    EXPECT_EQ(popup.openVideos.size(), 1u);
}

TEST_F(AlarmVideoPopup, APaneWithoutWindowIsSkippedAndLaterCamerasKeepTheirPanes)
{
    // The second pane reports window 0, meaning that it has none.
    popup.missing = {1};
    ASSERT_TRUE(popup.AddAlarm(
        Alarm("1002", 0, 3, "2023-11-14 22:13:20", {Camera("1002", 0), Camera("1002", 1), Camera("1002", 2)})));
    popup.SelectRow(0);
    ASSERT_EQ(popupSteps.steps.size(), 2u);
    EXPECT_EQ(popupSteps.steps[0].windowHandle, Pane(0));
    EXPECT_EQ(popupSteps.steps[0].channel, 0);
    // The third camera stays in the third pane: a camera's index decides its pane, and a gap does
    // not move the later ones up.
    EXPECT_EQ(popupSteps.steps[1].windowHandle, Pane(2));
    EXPECT_EQ(popupSteps.steps[1].channel, 2);
    EXPECT_EQ(popup.openVideos.size(), 2u);
}

TEST_F(AlarmVideoPopup, UpAndDownStepThroughTheRowsAndStopAtTheEnds)
{
    // Nothing happens without alarms, or before a row was chosen.
    popup.SendMessage(WM_COMMAND, IDC_ALARM_VIDEO_WND_DOWN);
    // With no alarms there is no row 0, so the selection stays at -1.
    popup.SelectRow(0);
    EXPECT_EQ(popup.currentRow, -1);
    FeedThree();
    popup.SendMessage(WM_COMMAND, IDC_ALARM_VIDEO_WND_UP);
    popup.SendMessage(WM_COMMAND, IDC_ALARM_VIDEO_WND_DOWN);
    // Rows exist now, but none was chosen. Up and Down start from the current row and do not pick
    // a first one.
    EXPECT_EQ(popup.currentRow, -1);
    EXPECT_TRUE(popupSteps.steps.empty());

    popup.SelectRow(0);
    const std::size_t opened = popupSteps.steps.size();
    popup.SendMessage(WM_COMMAND, IDC_ALARM_VIDEO_WND_UP);
    EXPECT_EQ(popup.currentRow, 0) << "Up on the first row";
    EXPECT_EQ(popupSteps.steps.size(), opened);

    Show();
    // The keys go to the window with the focus, so the list has to have it.
    popup.eventList.SetFocus();
    ui.PressKey(VK_DOWN);
    ui.Pump();
    EXPECT_EQ(popup.currentRow, 1) << "the Down key";
    popup.SendMessage(WM_COMMAND, IDC_ALARM_VIDEO_WND_DOWN);
    EXPECT_EQ(popup.currentRow, 2);
    EXPECT_EQ(popup.eventList.GetNextItem(-1, LVNI_SELECTED), 2);
    EXPECT_EQ(popup.eventList.GetNextItem(2, LVNI_SELECTED), -1) << "one row selected";
    EXPECT_EQ(Text(), CString(L"~Discon\r\n")) << "the camera has no description";
    // This alarm has no cameras, but arriving here closed the previous row's video, so the count
    // is taken afresh before checking that another Down adds nothing.
    const std::size_t atLast = popupSteps.steps.size();
    popup.SendMessage(WM_COMMAND, IDC_ALARM_VIDEO_WND_DOWN);
    EXPECT_EQ(popup.currentRow, 2) << "Down on the last row";
    EXPECT_EQ(popupSteps.steps.size(), atLast);

    ui.PressKey(VK_UP);
    ui.Pump();
    EXPECT_EQ(popup.currentRow, 1);
    // Enter and Esc neither close nor hide it.
    ui.PressKey(VK_ESCAPE);
    ui.PressKey(VK_RETURN);
    ui.Pump();
    EXPECT_TRUE(popup.IsWindowVisible());
}

TEST_F(AlarmVideoPopup, SendGivesEachOpenVideoAFreeMainPane100MsApartUntilNoneIsLeft)
{
    ASSERT_TRUE(popup.AddAlarm(
        Alarm("1002", 0, 3, "2023-11-14 22:13:20", {Camera("1002", 4), Camera("1002", 5), Camera("1002", 6)})));
    popup.SelectRow(0);
    // Two free windows for three open videos, so the last one must stay unsent.
    videoHost.freeWindows = {701, 702};
    popup.SendMessage(WM_COMMAND, IDC_ALARM_VIDEO_WND_SEND);
    ASSERT_EQ(videoHost.commands.size(), 1u);
    // The first command goes out at once and the next one is due after 100 ms. At 99 nothing may
    // have been added, and one more millisecond releases it.
    PlatformClock::Advance(99);
    ui.Pump();
    EXPECT_EQ(videoHost.commands.size(), 1u);
    PlatformClock::Advance(1);
    ui.Pump();
    ASSERT_EQ(videoHost.commands.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        const LogicCommand& record = videoHost.commands[i];
        EXPECT_EQ(record.code, LOGIC_CMD_OPEN_VIDEO);
        EXPECT_EQ(record.kind, 8);
        EXPECT_EQ(record.value, 701 + static_cast<int>(i));
        // Videos are sent in the order of their panes: channel 4 to window 701, channel 5 to 702.
        EXPECT_EQ(record.channel, 4 + static_cast<int>(i));
        EXPECT_EQ(record.wide32, 0);
        EXPECT_STREQ(record.deviceId, "1002");
    }
    PlatformClock::Advance(1000);
    ui.Pump();
    EXPECT_EQ(videoHost.commands.size(), 2u) << "the main view has no third free pane";

    // "Vms" does nothing.
    popup.SendMessage(WM_COMMAND, IDC_ALARM_VIDEO_WND_VMS);
    EXPECT_EQ(videoHost.commands.size(), 2u);
}

TEST_F(AlarmVideoPopup, ConfirmPostsTheMappedKindAndConfirmsTheSameAlarmInTheCentre)
{
    // The alarm centre holds the same alarm (motion, kind 3 in both numberings) and another.
    for (int key : {1, 2}) {
        tagAlarmInfo entry;
        std::strcpy(entry.devid, key == 1 ? "1001" : "1002");
        entry.chlindex = 1;
        entry.alarmtype = 3;
        entry.devtype = 1;
        entry.key = key;
        // Entry 1 agrees with the first alarm of FeedThree in device, channel, kind and time.
        // Entry 2 differs in its device alone and must therefore survive the confirmation.
        std::strcpy(entry.timeansi, "2023-11-14 22:13:20");
        dialog->alarms[key] = entry;
    }
    // Nothing is selected yet: no item, nothing confirmed.
    popup.SendMessage(WM_COMMAND, IDC_ALARM_VIDEO_WND_CONFIRM);
    FeedThree();
    popup.SendMessage(WM_COMMAND, IDC_ALARM_VIDEO_WND_CONFIRM);
    EXPECT_TRUE(videoHost.items.empty());
    EXPECT_EQ(dialog->alarms.size(), 2u);

    popup.SelectRow(0);
    popup.SendMessage(WM_COMMAND, IDC_ALARM_VIDEO_WND_TALK);
    // Talk is toggled for the window of pane 0, which shows the first camera of the selected
    // alarm.
    EXPECT_EQ(videoHost.talks, (std::vector<int>{static_cast<int>(Pane(0))}));
    // This is the command of the menu, where the earlier calls used the button's; both have to
    // lead to the same confirmation.
    popup.SendMessage(WM_COMMAND, ID_ALARM_VIDEO_WND_CONFIRM);
    ASSERT_EQ(videoHost.items.size(), 1u);
    const tagAlarmCmd& item = videoHost.items[0];
    EXPECT_EQ(item.type, 100);
    EXPECT_EQ(item.a, 3);
    EXPECT_EQ(item.b, 3);
    EXPECT_STREQ(item.firstText, "1001");
    EXPECT_STREQ(item.secondText, "2023-11-14 22:13:20");
    EXPECT_EQ(item.channel, 1);
    EXPECT_EQ(item.mode, 1);
    EXPECT_EQ(item.sourceKind, 1);
    EXPECT_EQ(dialog->alarms.count(1), 0u) << "confirmed in the alarm centre";
    EXPECT_EQ(dialog->alarms.count(2), 1u);
    EXPECT_EQ(videoHost.talkEnds, 1) << "the talk started here ends";
    EXPECT_EQ(popup.talkFlag, 0);

    // Each kind maps to the engine's numbering.
    const int kinds[][2] = {{1, 1}, {2, 4}, {3, 3}, {4, 2}, {5, 7}, {6, 0}};
    for (const auto& kind : kinds) {
        // The kind is changed in place while row 0 stays selected, so each confirmation posts the
        // same alarm with another kind. Kind 2 becomes 4 and kind 4 becomes 2, while 6 has no
        // counterpart of its own and gives 0.
        popup.alarms[0].kind = kind[0];
        popup.ConfirmSelected();
        EXPECT_EQ(videoHost.items.back().a, kind[1]) << kind[0];
    }
}

TEST_F(AlarmVideoPopup, ARightClickOpensTheCentresMenuWhoseConfirmComesHereWithoutReopening)
{
    FeedThree();
    Show();
    ui.Click(RowPoint(0));
    ui.Pump();
    const std::size_t opened = popupSteps.steps.size();
    const CString text = Text();

    HMENU shown = nullptr;
    bool confirm = true;
    // The watcher is set up before the right click, so that it can answer the menu as soon as it
    // opens. Other windows that open are ignored.
    const int watcher = ui.WhenWindowOpens(L"", [&](HWND window) {
        if (window != ui.OpenPopupMenu())
            return;
        // The menu window is asked for its menu handle, which shows below that it is the centre's
        // own submenu and not a copy.
        shown = reinterpret_cast<HMENU>(::SendMessageW(window, MN_GETHMENU, 0, 0));
        if (confirm)
            ui.ChooseMenuCommand(ID_ALARM_VIDEO_WND_CONFIRM);
        else
            ui.DismissMenu();
    });
    ui.RightClick(RowPoint(0));
    ui.Pump();
    EXPECT_EQ(shown, ::GetSubMenu(dialog->fileMenuBar.GetSafeHmenu(), 0));
    EXPECT_EQ(popupSteps.steps.size(), opened) << "the current row opens nothing again";
    ASSERT_EQ(videoHost.items.size(), 1u) << "the menu's confirmation comes to this window";
    EXPECT_STREQ(videoHost.items[0].firstText, "1001");
    confirm = false;

    // A right click on another row switches to it without writing its text.
    shown = nullptr;
    ui.RightClick(RowPoint(1));
    ui.Pump();
    // The watcher refers to local variables and is removed while they still exist.
    ui.RemoveWatcher(watcher);
    EXPECT_NE(shown, nullptr);
    EXPECT_EQ(popup.currentRow, 1);
    EXPECT_GT(popupSteps.steps.size(), opened);
    // The text still describes row 0 although row 1 is current and its camera has been opened.
    EXPECT_EQ(Text(), text);
}

TEST_F(AlarmVideoPopup, AClickOnAPlayingPaneSelectsItsDeviceAndADoubleClickEnlargesIt)
{
    // A real open through the library, as the task runner makes it.
    LogicCommand open = SiteFixture::Command(LOGIC_CMD_OPEN_VIDEO);
    open.kind = 1;
    // The video is opened straight in the window of pane 0, without an alarm or a row behind it.
    open.value = static_cast<int>(Pane(0));
    open.channel = 2;
    std::strcpy(open.deviceId, "1001");
    site.corvex->PostCommand(&open);
    ASSERT_TRUE(PlatformClock::AdvanceUntil(
        [&] {
            LogicStreamInfo* streams = nullptr;
            int count = 0;
            site.corvex->GetWindowStreams(open.value, &streams, &count);
            const bool playing = count > 0 && streams[0].state == 1;
            // The library allocates the array of streams and the caller frees it, so the state is
            // read before this point.
            if (streams != nullptr)
                DeleteMemory(streams);
            return playing;
        },
        10, 10000));
    Show();
    CRect pane;
    popup.GetDlgItem(IDC_ALARM_VIDEO_WND_GRID)->GetWindowRect(&pane);
    // A point slightly inside the grid's upper left corner, which belongs to pane 0.
    ui.Click(CPoint(pane.left + 40, pane.top + 40));
    ui.Pump();
    EXPECT_EQ(videoHost.selectedDevices, (std::vector<std::string>{"1001"}));

    ui.DoubleClick(CPoint(pane.left + 40, pane.top + 40));
    ui.Pump();
    EXPECT_EQ(popup.enlarged, 1);
    // The same double click restores the grid, so the flag goes from 0 to 1 and back.
    ui.DoubleClick(CPoint(pane.left + 40, pane.top + 40));
    ui.Pump();
    EXPECT_EQ(popup.enlarged, 0);
}

TEST_F(AlarmVideoPopup, ShotWithTwoPlayingPanes)
{
    // The task runner's part: each open step becomes the library's open of that pane.
    popupSteps.runner = [&](const tagTaskStep& step) {
        // Only open steps are carried out; other steps are recorded without reaching the library.
        if (step.action != TASK_ACTION_OPEN)
            return;
        LogicCommand open = SiteFixture::Command(LOGIC_CMD_OPEN_VIDEO);
        open.kind = 1;
        open.value = step.windowHandle;
        open.channel = step.channel;
        std::memcpy(open.deviceId, step.deviceId, sizeof step.deviceId);
        site.corvex->PostCommand(&open);
    };
    FeedThree();
    Show();
    ui.Click(RowPoint(0));
    ui.Pump();
    auto playing = [&](long window) {
        LogicStreamInfo* streams = nullptr;
        int count = 0;
        site.corvex->GetWindowStreams(static_cast<int>(window), &streams, &count);
        const bool on = count > 0 && streams[0].state == 1;
        if (streams != nullptr)
            DeleteMemory(streams);
        return on;
    };
    // Waits on the virtual clock until both panes play, since the two streams need not start
    // together.
    ASSERT_TRUE(PlatformClock::AdvanceUntil([&] { return playing(Pane(0)) && playing(Pane(1)); }, 10, 10000));
    // Lets the streams run on for half a second and then settle, so that the picture is taken of
    // panes that have been playing for a while.
    PlatformClock::RunFor(500, 10);
    PlatformClock::Settle();
    ui.Pump();
    PopupShot("alarm_video_popup.png");
}

}  // namespace
