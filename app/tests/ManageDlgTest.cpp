#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "AppSendToVmsHost.h"
#include "alarm/centre/AlarmDlg.h"
#include "BottomToolDlg.h"
#include "ContextRecordPlan.h"
#include "ContextTaskRunner.h"
#include "CoreContext.h"
#include "EventDispatch.h"
#include "MainFrame.h"
#include "ManageDlg.h"
#include "alarm/centre/AlarmDlg.h"
#include "alarm/centre/FaceShowDlg.h"
#include "ManageRightToolHost.h"
#include "ManageScreenHost.h"
#include "ModulePath.h"
#include "PlaybackWindow.h"
#include "SearchAlarmWindow.h"
#include "alarm/centre/SAResLinkDlg.h"
#include "alarm/engine/AlarmCmd.h"
#include "alarm/engine/dialogs/ConfigAlarmDlg.h"
#include "alarm/engine/dialogs/RelateAlarmDlg.h"
#include "corvex/EventRecords.h"
#include "VelaVideoMonitorApp.h"
#include "model/XMLMonitorScheme.h"
#include "windows/AlarmCentreHost.h"
#include "windows/LoginDlg.h"
#include "TaskEditors.h"
#include "live/MonitorDlg.h"
#include "model/XMLMonitorScheme.h"
#include "automation/Automation.h"
#include "automation/ControlAutomation.h"
#include "corvex/CorvexSimulator.h"
#include "corvex/LogicCommand.h"
#include "devices/DevStateShowDlg.h"
#include "devices/DeviceState.h"
#include "devices/DeviceTreeDlg.h"
#include "devices/PtzControlDlg.h"
#include "devices/CuriseDlg.h"
#include "devices/PtzFiles.h"
#include "devices/PtzRecords.h"
#include "devices/RemoteDlg.h"
#include "devices/SetPresetDlg.h"
#include "res/PtzResources.h"
#include "skin/SkinDraw.h"
#include "devices/UserHistoryDlg.h"
#include "devices/OrganizationTreeFill.h"
#include "playback/VideoImplementation.h"
#include "platform/panelux/tests/RegisterGridControl.h"
#include "res/FavoritePageResources.h"
#include "TempFolder.h"
#include "tvwall/emap/PictureDlg.h"
#include "tvwall/DlgTvWall.h"
#include "tvwall/SendtoVMSDlg.h"
#include "tvwall/TvWallWnd.h"
#include "tvwall/TvWallRecords.h"
#include "model/TNLVMSOperate.h"
#include "corvex/LogicCodes.h"
#include "corvex/LogicCommand.h"
#include "devices/SelFavFolderDlg.h"
#include "devices/UserFavoriteDlg.h"
#include "model/XmlNames.h"
#include "users/LogDlg.h"
#include "win/Utf.h"
#include "res/SkinControlResources.h"
#include "res/StartupResources.h"
#include "model/FLChannel.h"
#include "model/FLDevice.h"
#include "model/FLOrganization.h"
#include "setvane/AdminRecords.h"
#include "setvane/AdminStore.h"
#include "setvane/Setvane.h"
#include "corvex/LogicCodes.h"
#include "skin/SkinServices.h"
#include "skin/tests/ProgramSkinBitmaps.h"
#include "video/VideoSurface.h"
#include "win/Time.h"

namespace {

TEST(ManageDlgRules, MaxScreenGivesTheGridMaximumAndDisablesOnlyButtonsAboveIt)
{
    const struct {
        const wchar_t* text;
        int maximum;
        bool unlimited;
        std::vector<int> disabled;
    } cases[] = {
        {L"100", 100, true, {}},
        {L"30", 25, false, {64, 36}},
        {L"64", 64, false, {}},
        {L"4", 4, false, {64, 36, 25, 20, 16, 13, 10, 9, 8, 6}},
        // No number reads as 0: one pane at most, and no button goes, as with any value below 1.
        {L"abc", 1, false, {}},
        {L"150", 100, false, {}},
        {L"0100", 100, false, {}},
        {L"0", 1, false, {}},
        {L"-3", 1, false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::wstring(c.text));
        bool unlimited = false;
        const int maximum = MaxScreenLayoutCount(c.text, &unlimited);
        EXPECT_EQ(maximum, c.maximum);
        EXPECT_EQ(unlimited, c.unlimited);
        EXPECT_EQ(DisabledSplitCounts(MaxScreenValue(c.text)), c.disabled);
    }
}

TEST(ManageDlgRules, CaptionsAndSplitCommandsAndPtzPositions)
{
    EXPECT_EQ(PaneCaption(2, L"Lobby"), L"03-Lobby");
    EXPECT_EQ(PaneCaption(11, L"Dock"), L"12-Dock");
    EXPECT_EQ(SplitCommandCount(4726), 25);
    EXPECT_EQ(SplitCommandCount(4736), 13);
    EXPECT_EQ(SplitCommandCount(4729), 100);
    EXPECT_EQ(SplitCommandCount(4740), 0);

    int x = 1, y = 1, z = 1;
    EXPECT_FALSE(ComputePtzPosition(RECT{0, 0, 0, 100}, 1, 1, 5, 5, 0, x, y, z)) << "a pane without width";
    EXPECT_FALSE(ComputePtzPosition(RECT{0, 0, 100, 0}, 1, 1, 5, 5, 0, x, y, z));
    EXPECT_EQ(x, 1);
    ASSERT_TRUE(ComputePtzPosition(RECT{0, 0, 200, 100}, 150, 50, 190, 90, 0, x, y, z));
    EXPECT_EQ(x, (170 - 100) * 16384 / 200);
    EXPECT_EQ(y, (70 - 50) * 16384 / 100);
    EXPECT_EQ(z, 200 * 100 / (40 * 40));
    ASSERT_TRUE(ComputePtzPosition(RECT{0, 0, 200, 100}, 190, 90, 150, 50, 1, x, y, z));
    EXPECT_EQ(z, -(200 * 100 / (40 * 40)));
    ASSERT_TRUE(ComputePtzPosition(RECT{0, 0, 200, 100}, 10, 10, 10, 60, 0, x, y, z));
    EXPECT_EQ(z, 0);
}

// The demonstration site behind the application context, logged in as the administrator, with
// the main working dialog over it. The library's events are handed to the dialog on this thread,
// as the event window would.
class ManageDlgSite : public ::testing::Test {
protected:
    void SetUp() override
    {
        PlatformClock::SetTimeZone("UTC");
        PlatformClock::SetVirtual(1700000000000LL, 5000);
        folder = std::filesystem::temp_directory_path() / ("managedlg-" + std::to_string(::getpid()));
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        for (const char* name : {"Site.xml", "Users.xml"})
            std::filesystem::copy_file(std::string(VELA_SOURCE_DIR) + "/dist/admin/" + name, folder / name);
        std::ofstream(folder / "Simulator.ini") << "[Site]\nLively=0\nFrameRate=10\nLoginDelay=100\nConnectDelay=200\n"
                                                << siteExtra;
        RegisterStartupResources();
        RegisterGridControl();
        InstallSkinServices(SkinServices{&ProgramSkinBitmap, [](const CString& key) { return key; }});

        context = std::make_unique<CCoreContext>();
        ASSERT_NE(context->Corvex(), nullptr);
        context->Corvex()->SetEventCallback(&ManageDlgSite::OnEvent, this);
        context->Corvex()->SetAdminDataPath(folder.string().c_str());
        if (ownProgramFolder) {
            // The PTZ panel keeps each camera's presets and cruises in the program folder: one of
            // its own per test, as test processes run side by side, with the program's skins.
            const std::filesystem::path program = folder / "program";
            std::filesystem::create_directories(program);
            std::filesystem::create_directory_symlink(
                std::filesystem::path(NativePath(GetModulePathInfo().folder.GetString())) / "Interface",
                program / "Interface");
            context->SetProgramFolder(CString((program.wstring() + L"/").c_str()));
        }
        SetLogCallbackFunc(&ManageDlgSite::OnLog, this);
        Login();
        ASSERT_TRUE(PlatformClock::AdvanceUntil([&] { return Count(103) > 0 && Count(403) >= 3; }, 10, 5000));
        context->OrganizationCache().Rebuild();
        SetOrgTreeEnvironment(&context->OrganizationCache(), context->Corvex(), 0);
        ASSERT_TRUE(StartContextTaskRunner(*context));

        host = CreateWindowExW(0, L"STATIC", L"", WS_POPUP | WS_VISIBLE, 0, 0, 1024, 768, nullptr, nullptr, nullptr,
                               nullptr);
        dialog = std::make_unique<CManageDlg>(*context);
        dialog->programFolder = VELA_PROGRAM_DIR L"/";
        ASSERT_TRUE(dialog->Create(IDD_MANAGE_DLG, CWnd::FromHandle(host)));
        dialog->MoveWindow(0, 0, 1024, 768);
        dialog->ShowWindow(SW_SHOW);
        ui.Pump();
        TakeEvents();
    }

    void TearDown() override
    {
        PlatformClock::SetReal();
        StopContextTaskRunner(*context);
        if (dialog != nullptr && dialog->GetSafeHwnd() != nullptr)
            dialog->DestroyWindow();
        dialog.reset();
        DestroyWindow(host);
        SetLogCallbackFunc(nullptr, nullptr);
        SetOrgTreeEnvironment(nullptr, static_cast<ICorvex*>(nullptr), 0);
        context.reset();
        // The library's blocks of events the test did not hand on, as the dispatcher frees them.
        for (std::int32_t& part : libraryBlocks)
            if (void* block = TakeHeapPart(part))
                DeleteMemory(block);
        std::filesystem::remove_all(folder);
    }

    void Login()
    {
        setvane::AdminStore store;
        store.Load(folder.string());
        const setvane::UserInfo* user = store.FindUser(loginUser);
        ASSERT_NE(user, nullptr);
        std::vector<const setvane::DeviceInfo*> devices = store.DevicesOf(*user);
        for (std::size_t i = 0; i < devices.size(); ++i) {
            AdminDeviceRecord record;
            setvane::FillDeviceRecord(*devices[i], record);
            context->Corvex()->SetDeviceEntry(reinterpret_cast<const BYTE*>(&record) + 4504, static_cast<int>(i),
                                              static_cast<int>(devices.size()) - 1, 0, 0);
        }
        LogicCommand request{};
        request.code = 101;
        // The demonstration users' passwords are their names.
        std::memcpy(request.secondText, loginUser.data(), loginUser.size());
        std::memcpy(request.secondText + loginUser.size() + 1, loginUser.data(), loginUser.size());
        context->Corvex()->PostCommand(&request);
    }

    static int OnEvent(LogicCommand* record, void* user)
    {
        auto* self = static_cast<ManageDlgSite*>(user);
        std::lock_guard<std::mutex> guard(self->lock);
        self->events.push_back(*record);
        self->seen.push_back(record->code);
        if (CarriesLibraryBlock(record->code) && record->part1 != 0)
            self->libraryBlocks.push_back(record->part1);
        return 0;
    }

    static void OnLog(void* user, const char* text, void*)
    {
        auto* self = static_cast<ManageDlgSite*>(user);
        std::lock_guard<std::mutex> guard(self->lock);
        self->logs.emplace_back(text);
    }

    int Count(int code)
    {
        std::lock_guard<std::mutex> guard(lock);
        return static_cast<int>(std::count(seen.begin(), seen.end(), code));
    }

    std::vector<LogicCommand> TakeEvents()
    {
        std::lock_guard<std::mutex> guard(lock);
        std::vector<LogicCommand> taken;
        taken.swap(events);
        return taken;
    }

    // Runs the virtual clock, handing the video, recording and talk events to the dispatcher as
    // the event window does.
    void Run(ULONGLONG ms)
    {
        for (ULONGLONG done = 0; done < ms; done += 10) {
            PlatformClock::RunFor(10, 5);
            for (LogicCommand& record : TakeEvents()) {
                if (record.code == 201 || record.code == 202 || record.code == 203 || record.code == 209 ||
                    record.code == 206 || record.code == 207 || record.code == 701 || record.code == 702 ||
                    record.code == 801 || (record.code >= 1101 && record.code <= 1103))
                    DispatchLogicEvent(record);
            }
            ui.Pump();
        }
    }

    std::vector<std::string> LogsWith(const std::string& part)
    {
        std::lock_guard<std::mutex> guard(lock);
        std::vector<std::string> found;
        for (const std::string& text : logs)
            if (text.find(part) != std::string::npos)
                found.push_back(text);
        return found;
    }

    void Open(int windowId, const char* device, int channel)
    {
        context->GetTaskRunner()->PostStep(
            MakeTaskRequest(TASK_STEP_SINGLE, TASK_ACTION_OPEN, TASK_SOURCE_OPERATOR, windowId, device, channel, 0));
    }

    HWND PaneWindow(int index) { return WindowFromId(dialog->grid.GetWindowHandle(index)); }

    // The alarm engine's page, which brings the alarm centre up.
    void AlarmPage()
    {
        tagAlarmCmd item{};
        LogicCommand page = BuildAlarmEngineRecord(LOGIC_CMD_ALARM_EVENT, &item, ALARM_EVENT_PAGE);
        DispatchLogicEvent(page);
        ui.Pump();
    }

    // The window is what a click at its centre lands on.
    static bool OnTop(HWND window)
    {
        const HWND hit = ::WindowFromPoint(vela::automation::Session::CentreOf(window));
        return hit != nullptr && ::GetAncestor(hit, GA_ROOT) == window;
    }

    // The pane window's text is its caption.
    std::wstring Caption(int index)
    {
        wchar_t text[128] = {};
        GetWindowTextW(PaneWindow(index), text, 128);
        return text;
    }

    bool Idle(int index) { return dialog->grid.GetWindowState(dialog->grid.GetWindowHandle(index)) == 0; }

    // The first pane selected, the site's first camera opened in it: true once it plays.
    bool PlayInSelectedFirstPane()
    {
        dialog->SelectWindow(0);
        Open(dialog->grid.GetWindowHandle(0), "1001", 0);
        Run(800);
        return !Idle(0);
    }

    // The mouse moved to a point of a pane's own client area, as a person moves it over the grid.
    void MoveOverPane(int index, POINT client)
    {
        ClientToScreen(PaneWindow(index), &client);
        ui.MoveTo(client);
        ui.Pump();
    }

    // The point of a pane where its tool bar floats: the top left corner, below the caption band.
    POINT ToolBarCorner(int index)
    {
        const long caption = dialog->grid.GetCaptionHeight(dialog->grid.GetWindowHandle(index));
        return POINT{5, static_cast<LONG>(caption == -1 ? 0 : caption) + 5};
    }

    // Samples of the pane as it shows on the screen.
    std::vector<COLORREF> Picture(int index) { return Pixels(index, 8); }

    COLORREF Pixel(int index, int x, int y)
    {
        ui.Pump();
        HDC dc = GetDC(PaneWindow(index));
        const COLORREF pixel = GetPixel(dc, x, y);
        ReleaseDC(PaneWindow(index), dc);
        return pixel;
    }

    std::vector<COLORREF> Pixels(int index, int step)
    {
        ui.Pump();
        std::vector<COLORREF> samples;
        RECT client;
        GetClientRect(PaneWindow(index), &client);
        HDC dc = GetDC(PaneWindow(index));
        for (int y = 0; y < client.bottom; y += step)
            for (int x = 0; x < client.right; x += step)
                samples.push_back(GetPixel(dc, x, y));
        ReleaseDC(PaneWindow(index), dc);
        return samples;
    }

    int ShownPanes()
    {
        int shown = 0;
        for (int i = 0; i < 100; ++i) {
            RECT client;
            GetClientRect(WindowFromId(dialog->grid.GetWindowHandle(i)), &client);
            if (client.right > 1)
                ++shown;
        }
        return shown;
    }

    std::filesystem::path folder;
    // More of Simulator.ini, for fixtures that need more of the site.
    std::string siteExtra;
    bool ownProgramFolder = false;
    std::string loginUser = "admin";
    std::unique_ptr<CCoreContext> context;
    std::unique_ptr<CManageDlg> dialog;
    HWND host = nullptr;
    vela::automation::Session ui;
    std::mutex lock;
    std::vector<LogicCommand> events;  // guarded by lock
    std::vector<std::int32_t> libraryBlocks;  // guarded by lock
    std::vector<int> seen;             // guarded by lock
    std::vector<std::string> logs;     // guarded by lock
};

// The gate camera pans, tilts and zooms.
// Chooses an item of the pane menu that a right click on the pane opens, resting first on the
// item that opens its submenu when it lies in one. False when the item cannot be chosen.
bool ChoosePaneMenuItem(vela::automation::Session& ui, CMenuDlg& menu, HWND pane, UINT itemId)
{
    ui.RightClick(pane);
    ui.Pump();
    if (!IsWindowVisible(menu.GetSafeHwnd()))
        return false;
    CWnd* opener = nullptr;
    CWnd* item = nullptr;
    switch (itemId) {
    case IDC_MENU_CLOSE:
        item = &menu.skinItems.close;
        break;
    case IDC_MENU_SNAPSHOT:
        item = &menu.skinItems.snapshot;
        break;
    case IDC_MENU_RECORD:
        item = &menu.skinItems.record;
        break;
    case IDC_MENU_RECORD_ON:
        item = &menu.recordOn;
        break;
    case IDC_MENU_COLOR:
        opener = &menu.skinItems.output;
        item = &menu.outMenu.skinItems.color;
        break;
    case IDC_MENU_AUDIO:
        opener = &menu.skinItems.output;
        item = &menu.outMenu.skinItems.audio;
        break;
    case IDC_MENU_AUDIO_ON:
        opener = &menu.skinItems.output;
        item = &menu.outMenu.audioOn;
        break;
    case IDC_MENU_TALK:
        item = &menu.skinItems.talk;
        break;
    case IDC_MENU_TALK_ON:
        item = &menu.talkOn;
        break;
    case IDC_MENU_TASK:
        opener = &menu.skinItems.save;
        item = &menu.saveMenu.skinItems.task;
        break;
    default:
        return false;
    }
    if (opener != nullptr) {
        ui.MoveTo(vela::automation::Session::CentreOf(opener->GetSafeHwnd()));
        ui.Pump();
    }
    if (!IsWindowVisible(item->GetSafeHwnd()) || !IsWindowEnabled(item->GetSafeHwnd()))
        return false;
    ui.Click(item->GetSafeHwnd());
    ui.Pump();
    return true;
}

class ManageDlgPtzSite : public ManageDlgSite {
public:
    ManageDlgPtzSite()
    {
        siteExtra = "[Device 1003]\nPtz=all\n";
        ownProgramFolder = true;
        // The keypad's skin file where the program finds it, put in place whole: test processes
        // run side by side.
        const std::filesystem::path interface =
            std::filesystem::path(NativePath(GetModulePathInfo().folder.GetString())) / "Interface";
        std::filesystem::create_directories(interface);
        for (const char* name : {"remote_config.ini", "Manage_Ptz_config.ini", "Ptz_config.ini"}) {
            const std::filesystem::path staged = interface / (std::string(name) + "." + std::to_string(::getpid()));
            std::filesystem::copy_file(std::filesystem::path(VELA_PROGRAM_DIR) / "Interface" / name, staged,
                                       std::filesystem::copy_options::overwrite_existing);
            std::filesystem::rename(staged, interface / name);
        }
    }

    // The gate camera playing in the second pane, selected, and the PTZ page shown.
    CPTZControlDlg* ShowGatePtzPage()
    {
        CPTZControlDlg* panel = dialog->ptzPanel;
        if (panel == nullptr)
            return nullptr;
        Open(dialog->grid.GetWindowHandle(1), "1003", 0);
        ui.Click(PaneWindow(1));
        Run(300);
        ui.Click(ui.Control(dialog->GetSafeHwnd(), IDC_PAGE_CHANNELS + 1));  // "PTZ Control"
        ui.Pump();
        return panel->IsWindowVisible() ? panel : nullptr;
    }

    // The shown control of the PTZ panel with the id, in whichever of its skins is up.
    HWND ShownPanelControl(int id)
    {
        std::pair<int, HWND> found{id, nullptr};
        ::EnumChildWindows(
            dialog->ptzPanel->GetSafeHwnd(),
            [](HWND child, LPARAM wanted) {
                auto* match = reinterpret_cast<std::pair<int, HWND>*>(wanted);
                if (::GetDlgCtrlID(child) == match->first && ::IsWindowVisible(child))
                    match->second = child;
                return match->second == nullptr ? TRUE : FALSE;
            },
            reinterpret_cast<LPARAM>(&found));
        return found.second;
    }
};

TEST_F(ManageDlgPtzSite, ThePtzPageSteersTheSelectedPanesCamera)
{
    CPTZControlDlg* panel = context->GetWindow<CPTZControlDlg>();
    ASSERT_NE(panel, nullptr);
    ASSERT_EQ(panel, dialog->ptzPanel);
    Open(dialog->grid.GetWindowHandle(1), "1003", 0);
    ui.Click(PaneWindow(1));
    Run(300);
    HWND ptzPage = ui.Control(dialog->GetSafeHwnd(), IDC_PAGE_CHANNELS + 1);  // "PTZ Control"
    ASSERT_NE(ptzPage, nullptr);
    ui.Click(ptzPage);
    ui.Pump();
    ASSERT_TRUE(panel->IsWindowVisible());
    EXPECT_EQ(panel->EnabledFlag(), 1);
    CorvexPtzState before{};
    ASSERT_EQ(CorvexGetPtzState(context->Corvex(), "1003", 0, &before), 0);
    const std::vector<COLORREF> pictureBefore = Picture(1);

    // Holding "Right" pans the camera, and the picture follows.
    const auto panelButton = [panel](int id) {
        HWND found = nullptr;
        for (HWND child = ::GetWindow(panel->GetSafeHwnd(), GW_CHILD); child != nullptr;
             child = ::GetWindow(child, GW_HWNDNEXT))
            if (::GetDlgCtrlID(child) == id && ::IsWindowVisible(child))
                found = child;
        return found;
    };
    HWND right = panelButton(IDC_PTZ_RIGHT);
    ASSERT_NE(right, nullptr);
    const POINT centre = vela::automation::Session::CentreOf(right);
    ui.ButtonDown(centre);
    Run(400);
    ui.ButtonUp(centre);
    Run(300);
    CorvexPtzState moved{};
    ASSERT_EQ(CorvexGetPtzState(context->Corvex(), "1003", 0, &moved), 0);
    EXPECT_GT(moved.pan, before.pan);
    EXPECT_NE(Picture(1), pictureBefore);

    // A preset set where the camera looks brings it back after it moved on: the preset list opened
    // by the page's "Set", the preset's number and name typed and its own "Set" pressed, the list
    // closed; then, once the camera turned on, the preset chosen in the page's list and "Move to".
    HWND presetSet = panelButton(IDC_PTZ_PRESET_SET);
    ASSERT_NE(presetSet, nullptr);
    ui.Click(presetSet);
    ui.Pump();
    ASSERT_TRUE(panel->presetDlg->IsWindowVisible());
    HWND presetList = panel->presetDlg->GetSafeHwnd();
    vela::automation::SetEditText(ui, ui.Control(presetList, IDC_PRESET_NUMBER), L"9");
    vela::automation::SetEditText(ui, ui.Control(presetList, IDC_PRESET_NAME), L"East");
    ui.Click(ui.Control(presetList, IDC_PRESET_SET));
    Run(200);
    ui.PressKey(VK_ESCAPE);
    ui.Pump();
    ASSERT_FALSE(panel->presetDlg->IsWindowVisible()) << "Escape closes the preset list";
    ui.ButtonDown(centre);
    Run(400);
    ui.ButtonUp(centre);
    Run(300);
    CorvexPtzState further{};
    CorvexGetPtzState(context->Corvex(), "1003", 0, &further);
    ASSERT_GT(further.pan, moved.pan);
    HWND presetCombo = panelButton(IDC_PTZ_PRESET_COMBO);
    ASSERT_NE(presetCombo, nullptr);
    ASSERT_TRUE(vela::automation::ChooseComboItem(ui, presetCombo, L"9  East"));
    HWND moveTo = panelButton(IDC_PTZ_MOVE_TO);
    ASSERT_NE(moveTo, nullptr);
    ui.Click(moveTo);
    Run(1500);
    CorvexPtzState back{};
    CorvexGetPtzState(context->Corvex(), "1003", 0, &back);
    EXPECT_NEAR(back.pan, moved.pan, 0.5);

    // "Sit" on, then a rectangle dragged over the pane right of its centre turns the camera that way.
    HWND sit = panelButton(IDC_PTZ_SIT);
    ASSERT_NE(sit, nullptr);
    ui.Click(sit);
    Run(100);
    RECT pane{};
    GetClientRect(PaneWindow(1), &pane);
    POINT from{pane.right * 3 / 4 - 20, pane.bottom / 2 - 20};
    POINT to{pane.right * 3 / 4 + 20, pane.bottom / 2 + 20};
    ClientToScreen(PaneWindow(1), &from);
    ClientToScreen(PaneWindow(1), &to);
    ui.Drag(from, to, 6);
    Run(300);
    CorvexPtzState aimed{};
    CorvexGetPtzState(context->Corvex(), "1003", 0, &aimed);
    EXPECT_GT(aimed.pan, back.pan);
    EXPECT_GT(aimed.zoom, back.zoom);
    if (const char* shots = std::getenv("VELA_SCREENSHOT_DIR")) {
        std::filesystem::create_directories(shots);
        EXPECT_TRUE(ui.Screenshot(dialog->GetSafeHwnd(), std::string(shots) + "/ptz-page-steered.png"));
    }

    // "Sim" puts the pane in simulate mode; closing the pane from its menu ends its modes.
    HWND simulate = panelButton(IDC_PTZ_SIMULATE);
    ASSERT_NE(simulate, nullptr);
    ui.Click(simulate);
    Run(100);
    ASSERT_EQ(dialog->grid.IsPtzSimulateMode(1), 1);
    ASSERT_TRUE(ChoosePaneMenuItem(ui, dialog->windowMenu, PaneWindow(1), IDC_MENU_CLOSE));
    Run(100);
    EXPECT_EQ(dialog->grid.IsPtzSimulateMode(1), 0);
    EXPECT_EQ(dialog->grid.IsPtzPositionMode(1), 0);
}

// The main view's pop-ups are made hidden with the main dialog; each takes its skin's keyed
// shape by the time it shows.
TEST_F(ManageDlgSite, ThePopUpsMadeHiddenAtStartShowInTheirSkinsShape)
{
    struct PopUp {
        const char* name;
        CWnd& window;
        CLoadBmp& skin;
    };
    const PopUp popUps[] = {{"screen layouts", dialog->screenDlg, dialog->screenDlg.skin},
                            {"right column", dialog->rightTool, dialog->rightTool.skin},
                            {"pane tool bar", dialog->windowToolBar, dialog->windowToolBar.skin}};
    for (const PopUp& popUp : popUps) {
        SCOPED_TRACE(popUp.name);
        ASSERT_NE(popUp.window.GetSafeHwnd(), nullptr);
        popUp.window.ShowWindow(SW_SHOWNA);
        ui.Pump();
        CRgn shape, keyed;
        shape.CreateRectRgn(0, 0, 0, 0);
        EXPECT_NE(GetWindowRgn(popUp.window.GetSafeHwnd(), static_cast<HRGN>(shape.GetSafeHandle())), ERROR);
        ASSERT_TRUE(popUp.skin.CreateMaskRegion(kSkinMaskColor, keyed));
        EXPECT_TRUE(EqualRgn(static_cast<HRGN>(shape.GetSafeHandle()), static_cast<HRGN>(keyed.GetSafeHandle())));
        popUp.window.ShowWindow(SW_HIDE);
        ui.Pump();
    }
}

// The panel's window is made when it first shows. What the main view did before that shows at
// once on the side panel that the full-screen layout's column opens, which reads nothing again:
// the floating skin's shape, the selected channel's presets kept from an earlier session, and
// whether the panel steers at all.
class ManageDlgPtzFirstShow : public ManageDlgPtzSite, public ::testing::WithParamInterface<bool> {};

TEST_P(ManageDlgPtzFirstShow, WhatCameBeforeThePanelFirstShowedIsShownAtOnce)
{
    const bool playing = GetParam();
    CPTZControlDlg* panel = dialog->ptzPanel;
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->GetSafeHwnd(), nullptr) << "no window before the panel shows";
    IPtzHost* ptz = panel->Host();
    ASSERT_NE(ptz, nullptr);
    const std::map<int, tagPresetEntry> kept{{3, MakePresetEntry(3, "Gate")}, {9, MakePresetEntry(9, "East")}};
    ASSERT_TRUE(WritePresetFile(
        PtzFilePath(ptz->ProgramFolder(), ptz->LoginUser(), ptz->LoginServer(), "1003", 0, L".Preset"), kept));
    Open(dialog->grid.GetWindowHandle(1), "1003", 0);
    Run(300);
    ui.Click(PaneWindow(playing ? 1 : 2));
    Run(100);
    dialog->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_SPLIT_FULL, BN_CLICKED), 0);
    ui.Pump();
    ASSERT_TRUE(dialog->fullScreen.IsLayout());
    RECT column{};
    dialog->rightTool.GetWindowRect(&column);
    ui.MoveTo(POINT{column.left + 2, (column.top + column.bottom) / 2});
    ui.Pump();
    ASSERT_TRUE(dialog->rightTool.IsWindowVisible());
    ui.Click(dialog->rightTool.skin.ptz.GetSafeHwnd());
    ui.Pump();
    ASSERT_TRUE(panel->IsWindowVisible());

    CRgn shape, floating;
    shape.CreateRectRgn(0, 0, 0, 0);
    ASSERT_NE(GetWindowRgn(panel->GetSafeHwnd(), static_cast<HRGN>(shape.GetSafeHandle())), ERROR);
    ASSERT_TRUE(panel->skinB.CreateMaskRegion(RGB(255, 0, 255), floating));
    EXPECT_TRUE(EqualRgn(static_cast<HRGN>(shape.GetSafeHandle()), static_cast<HRGN>(floating.GetSafeHandle())));
    EXPECT_TRUE(panel->skinB.up.IsWindowVisible());
    EXPECT_FALSE(panel->skinA.up.IsWindowVisible());
    EXPECT_EQ(panel->skinB.up.IsWindowEnabled() != FALSE, playing);
    std::vector<std::wstring> listed;
    for (int i = 0; i < panel->presetCombo.GetCount(); ++i) {
        CString text;
        panel->presetCombo.GetLBText(i, text);
        listed.emplace_back(text.GetString());
    }
    const std::vector<std::wstring> expected =
        playing ? std::vector<std::wstring>{L"3  Gate", L"9  East"} : std::vector<std::wstring>{};
    EXPECT_EQ(listed, expected);
}

INSTANTIATE_TEST_SUITE_P(SelectedPane, ManageDlgPtzFirstShow, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Playing" : "Empty"; });

// The gate camera with two named presets of its own.
class ManageDlgPtzPresetSite : public ManageDlgPtzSite {
public:
    ManageDlgPtzPresetSite() { siteExtra = "[Device 1003]\nPtz=all\nPreset1=Gate,0,-2,2\nPreset2=Barrier,45,-2,4\n"; }

    // Runs the clock and hands every event to the dispatcher, as the event window does.
    void RunAll(ULONGLONG ms)
    {
        for (ULONGLONG done = 0; done < ms; done += 10) {
            PlatformClock::RunFor(10, 5);
            for (LogicCommand& record : TakeEvents())
                DispatchLogicEvent(record);
            ui.Pump();
        }
    }
    // Runs as RunAll until `done` holds or budgetMs have passed: what the site's own thread
    // answers comes after a number of turns that depends on the machine's load.
    bool RunAllUntil(const std::function<bool()>& done, ULONGLONG budgetMs)
    {
        for (ULONGLONG spent = 0; !done(); spent += 10) {
            if (spent >= budgetMs)
                return false;
            RunAll(10);
        }
        return true;
    }
    HWND Visible(CWnd& parent, int id)
    {
        for (HWND child = ::GetWindow(parent.GetSafeHwnd(), GW_CHILD); child != nullptr;
             child = ::GetWindow(child, GW_HWNDNEXT))
            if (::GetDlgCtrlID(child) == id && ::IsWindowVisible(child))
                return child;
        return nullptr;
    }
    std::vector<std::wstring> ComboTexts(CComboBox& combo)
    {
        std::vector<std::wstring> texts;
        for (int i = 0; i < combo.GetCount(); ++i) {
            CString text;
            combo.GetLBText(i, text);
            texts.push_back(text.GetString());
        }
        return texts;
    }
};

TEST_F(ManageDlgPtzPresetSite, TheCamerasPresetsShowByNameAndStateEventsKeepTheOperatorsChoice)
{
    CPTZControlDlg* panel = context->GetWindow<CPTZControlDlg>();
    ASSERT_NE(panel, nullptr);
    dialog->OnRightPage(IDC_PAGE_CHANNELS + 1);  // "PTZ Control"
    ui.Click(PaneWindow(1));
    Open(dialog->grid.GetWindowHandle(1), "1003", 0);
    RunAll(600);
    ASSERT_TRUE(panel->IsWindowVisible());
    const std::vector<std::wstring> named = {L"1  Gate", L"2  Barrier"};
    const auto listed = [&] { return ComboTexts(panel->presetCombo) == named; };
    RunAllUntil(listed, 5000);
    EXPECT_EQ(ComboTexts(panel->presetCombo), named) << "the camera's presets when its channel plays";

    // Another pane and back: the channel's presets are still there.
    ui.Click(PaneWindow(0));
    RunAll(100);
    ui.Click(PaneWindow(1));
    RunAllUntil(listed, 5000);
    EXPECT_EQ(ComboTexts(panel->presetCombo), named) << "the channel's presets when it is selected again";

    // The operator picks a preset and opens the preset list; the device state list's poll of the
    // open videos' devices (one state event each) leaves both as they are.
    HWND combo = Visible(*panel, IDC_PTZ_PRESET_COMBO);
    ASSERT_NE(combo, nullptr);
    ASSERT_TRUE(vela::automation::ChooseComboItem(ui, combo, L"2  Barrier"));
    HWND set = Visible(*panel, IDC_PTZ_PRESET_SET);
    ASSERT_NE(set, nullptr);
    ui.Click(set);
    ui.Pump();
    ASSERT_TRUE(panel->presetDlg->IsWindowVisible());
    Open(dialog->grid.GetWindowHandle(2), "1001", 0);
    RunAll(300);
    for (const char* device : {"1001", "1003"})
        context->Corvex()->RefreshDeviceState(device);
    RunAll(300);
    EXPECT_TRUE(panel->presetDlg->IsWindowVisible()) << "the preset list stays open";
    EXPECT_EQ(vela::automation::ComboSelection(combo), L"2  Barrier") << "the chosen preset stays chosen";
}

// A full-screen round trip lays the docked panel out again and reads the channel's lists again;
// the preset the operator chose stays chosen, and "Move to" goes there, the first time and the
// second.
TEST_F(ManageDlgPtzPresetSite, TheChosenPresetOutlivesAFullScreenRoundTrip)
{
    CPTZControlDlg* panel = context->GetWindow<CPTZControlDlg>();
    ASSERT_NE(panel, nullptr);
    dialog->OnRightPage(IDC_PAGE_CHANNELS + 1);  // "PTZ Control"
    ui.Click(PaneWindow(1));
    Open(dialog->grid.GetWindowHandle(1), "1003", 0);
    RunAll(600);
    ASSERT_TRUE(RunAllUntil([&] { return ComboTexts(panel->presetCombo).size() == 2; }, 5000));
    HWND combo = Visible(*panel, IDC_PTZ_PRESET_COMBO);
    ASSERT_NE(combo, nullptr);
    ASSERT_TRUE(vela::automation::ChooseComboItem(ui, combo, L"2  Barrier"));
    ui.AnswerMessageBoxes(IDOK);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        dialog->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_SPLIT_FULL, BN_CLICKED), 0);
        RunAll(100);
        ASSERT_TRUE(dialog->fullScreen.IsLayout());
        dialog->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_SPLIT_FULL, BN_CLICKED), 0);
        RunAll(100);
        ASSERT_FALSE(dialog->fullScreen.IsLayout());
        ASSERT_TRUE(panel->IsWindowVisible());
        combo = Visible(*panel, IDC_PTZ_PRESET_COMBO);
        ASSERT_NE(combo, nullptr);
        EXPECT_EQ(vela::automation::ComboSelection(combo), L"2  Barrier") << "the chosen preset stays chosen";
        const std::size_t boxes = ui.MessageBoxes().size();
        HWND moveTo = Visible(*panel, IDC_PTZ_MOVE_TO);
        ASSERT_NE(moveTo, nullptr);
        ui.Click(moveTo);
        RunAll(1500);
        EXPECT_EQ(ui.MessageBoxes().size(), boxes) << "no \"please select an item!\"";
        CorvexPtzState at{};
        ASSERT_EQ(CorvexGetPtzState(context->Corvex(), "1003", 0, &at), 0);
        EXPECT_NEAR(at.pan, 45.0, 0.5) << "the camera went to \"Barrier\"";
        // The camera turns away before the next round.
        ASSERT_TRUE(vela::automation::ChooseComboItem(ui, combo, L"1  Gate"));
        ui.Click(moveTo);
        RunAll(1500);
        ASSERT_TRUE(vela::automation::ChooseComboItem(ui, combo, L"2  Barrier"));
    }
}

// An empty pane clears the panel each time the operator moves to it from the camera's pane; the
// device state events that come while no pane shows a channel leave the cleared panel unpainted.
TEST_F(ManageDlgPtzPresetSite, AnEmptyPaneClearsThePanelEachTimeAndDeviceEventsLeaveItUnpainted)
{
    CPTZControlDlg* panel = context->GetWindow<CPTZControlDlg>();
    ASSERT_NE(panel, nullptr);
    dialog->OnRightPage(IDC_PAGE_CHANNELS + 1);  // "PTZ Control"
    ui.Click(PaneWindow(1));
    Open(dialog->grid.GetWindowHandle(1), "1003", 0);
    RunAll(600);
    HWND combo = Visible(*panel, IDC_PTZ_PRESET_COMBO);
    HWND simulate = Visible(*panel, IDC_PTZ_SIMULATE);
    ASSERT_NE(combo, nullptr);
    ASSERT_NE(simulate, nullptr);
    for (int round = 0; round < 3; ++round) {
        ASSERT_TRUE(RunAllUntil([&] { return ComboTexts(panel->presetCombo).size() == 2; }, 5000))
            << "the camera's presets listed, round " << round;
        ASSERT_TRUE(vela::automation::ChooseComboItem(ui, combo, L"2  Barrier")) << round;
        if (panel->SimulateFlag() == 0) {
            ui.Click(simulate);
            RunAll(100);
        }
        ASSERT_EQ(panel->SimulateFlag(), 1) << round;
        ASSERT_EQ(panel->skinA.simulate.checked, 1) << round;
        ui.Click(PaneWindow(0));
        RunAll(100);
        EXPECT_EQ(vela::automation::ComboSelection(combo), L"") << "no preset chosen, round " << round;
        EXPECT_EQ(panel->skinA.simulate.checked, 0) << "\"Sim\" released, round " << round;
        EXPECT_EQ(panel->EnabledFlag(), 0) << round;
        if (round < 2) {
            ui.Click(PaneWindow(1));
            RunAll(100);
            ASSERT_EQ(panel->EnabledFlag(), 1) << "the camera's pane again, round " << round;
        }
    }

    // Every device reports its state; nothing of the cleared panel is painted again.
    ui.Pump();
    int stateEvents = 0;
    for (const char* device : {"1001", "1002", "1003", "1004", "1005", "1006", "1007"})
        context->Corvex()->RefreshDeviceState(device);
    for (ULONGLONG done = 0; done < 300; done += 10) {
        PlatformClock::RunFor(10, 5);
        for (LogicCommand& record : TakeEvents()) {
            stateEvents += record.code == LOGIC_CMD_DEVICE_STATE ? 1 : 0;
            DispatchLogicEvent(record);
        }
    }
    EXPECT_GE(stateEvents, 7);
    for (HWND child = ::GetWindow(panel->GetSafeHwnd(), GW_CHILD); child != nullptr;
         child = ::GetWindow(child, GW_HWNDNEXT))
        EXPECT_FALSE(::IsWindowVisible(child) && ::GetUpdateRect(child, nullptr, FALSE))
            << "control " << ::GetDlgCtrlID(child) << " repainted";
    EXPECT_EQ(panel->EnabledFlag(), 0);
}

// A cruise being made stays the operator's when alarms come: the alarm centre each one brings up
// comes under the cruise editor, the name typed stays, and the editor's "Exit" clicked right after
// is the editor's, which asks before dropping the edit. The second and third alarm as the first.
TEST_F(ManageDlgPtzSite, AnAlarmLeavesTheCruiseBeingMadeAboveTheCentreAndItsExitIsTheEditors)
{
    CPTZControlDlg* panel = ShowGatePtzPage();
    ASSERT_NE(panel, nullptr);
    ui.Click(ShownPanelControl(IDC_PTZ_GROUP_TOUR));  // "Auto-Tour"
    ui.Pump();
    const HWND cruiseSet = ShownPanelControl(IDC_PTZ_CRUISE_SET);
    ASSERT_NE(cruiseSet, nullptr);
    ui.Click(cruiseSet);
    ui.Pump();
    const HWND editor = panel->cruiseEditor->GetSafeHwnd();
    ASSERT_TRUE(::IsWindowVisible(editor));
    ui.Click(ui.Control(editor, IDC_CRUISE_NEW));
    ui.Pump();
    const HWND name = ui.Control(editor, IDC_CRUISE_NAME_EDIT);
    ASSERT_TRUE(::IsWindowVisible(name));
    ui.Click(name);
    ui.Chord({VK_CONTROL}, 'A');
    ui.Type(L"Gate round");
    ui.Pump();

    ui.AnswerMessageBoxes(IDNO);
    for (int alarm = 1; alarm <= 3; ++alarm) {
        SCOPED_TRACE(alarm);
        const HWND focus = GetFocus();
        ASSERT_EQ(::GetAncestor(focus, GA_ROOT), editor);
        AlarmPage();
        CAlarmDlg* centre = dialog->bottomTool->alarmCentre.get();
        ASSERT_NE(centre, nullptr);
        ASSERT_TRUE(centre->IsWindowVisible()) << "the alarm brought the centre up";
        EXPECT_TRUE(OnTop(editor)) << "the cruise editor stays over the centre";
        EXPECT_EQ(GetFocus(), focus) << "the keyboard stays where it was";
        wchar_t typed[64] = {};
        ::GetWindowTextW(name, typed, 64);
        EXPECT_STREQ(typed, L"Gate round");

        const std::size_t boxes = ui.MessageBoxes().size();
        ui.Click(ui.Control(editor, IDC_CRUISE_EXIT));
        ui.Pump();
        ASSERT_EQ(ui.MessageBoxes().size(), boxes + 1) << "Exit reached the editor";
        EXPECT_NE(ui.MessageBoxes().back().text.find(L"cancel this cruise edit"), std::wstring::npos);
        EXPECT_TRUE(::IsWindowVisible(editor)) << "kept: the operator said no";
    }
}

// The preset list the PTZ page's "Set" opens and the save-to-task dialog of the pane menu, each
// with a name typed: every alarm brings the centre up under it, the keyboard and the name stay;
// once the centre is put away, opening it again as the operator opened it brings it to the front
// with his name.
TEST_F(ManageDlgPtzSite, AnAlarmLeavesThePresetListAndTheTaskBeingSavedAboveTheCentreWithTheirNames)
{
    CPTZControlDlg* panel = ShowGatePtzPage();
    ASSERT_NE(panel, nullptr);
    const auto presetList = [&]() -> HWND {
        const HWND set = ShownPanelControl(IDC_PTZ_PRESET_SET);
        if (set == nullptr)
            return nullptr;
        ui.Click(set);
        ui.Pump();
        return panel->presetDlg->GetSafeHwnd();
    };
    const auto saveToTask = [&]() -> HWND {
        // A user with the right to save tasks.
        LocalSettings local;
        local.userLevel = 2;
        local.rights.flags[2] = 1;
        dialog->settings = &local;
        const bool chosen = ChoosePaneMenuItem(ui, dialog->windowMenu, PaneWindow(1), IDC_MENU_TASK);
        dialog->settings = nullptr;
        return chosen ? dialog->taskEditors->saveToTaskDlg.GetSafeHwnd() : nullptr;
    };
    struct Opening {
        const char* name;
        std::function<HWND()> open;
        int nameEdit;
        const wchar_t* typed;
    };
    for (const Opening& opening : {Opening{"preset list", presetList, IDC_PRESET_NAME, L"East gate"},
                                   Opening{"save to task", saveToTask, IDC_SAVE_TASK_NAME, L"Gate watch"}}) {
        SCOPED_TRACE(opening.name);
        const HWND window = opening.open();
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(::IsWindowVisible(window));
        const HWND name = ui.Control(window, opening.nameEdit);
        ui.Click(name);
        ui.Chord({VK_CONTROL}, 'A');
        ui.Type(opening.typed);
        ui.Pump();
        for (int alarm = 1; alarm <= 3; ++alarm) {
            SCOPED_TRACE(alarm);
            AlarmPage();
            CAlarmDlg* centre = dialog->bottomTool->alarmCentre.get();
            ASSERT_NE(centre, nullptr);
            ASSERT_TRUE(centre->IsWindowVisible()) << "the alarm brought the centre up";
            EXPECT_TRUE(OnTop(window)) << "it stays over the centre";
            EXPECT_EQ(GetFocus(), name) << "the keyboard stays in the name";
            EXPECT_EQ(ui.Text(name), opening.typed);
        }
        // The centre put away, what opened the dialog is in reach again.
        CAlarmDlg* centre = dialog->bottomTool->alarmCentre.get();
        ui.Click(ui.Control(centre->GetSafeHwnd(), 1099));  // its "Hide"
        ui.Pump();
        ASSERT_FALSE(centre->IsWindowVisible());
        EXPECT_EQ(opening.open(), window);
        EXPECT_TRUE(OnTop(window)) << "opened again, in front";
        EXPECT_EQ(ui.Text(name), opening.typed) << "opened again, with the name typed";
        ::ShowWindow(window, SW_HIDE);
        ui.Pump();
    }
}

TEST_F(ManageDlgPtzSite, TheRemoteKeypadSendsItsKeysToTheSelectedPanesCamera)
{
    EXPECT_EQ(context->GetWindow<CRemoteDlg>(), nullptr) << "made when first asked for";
    dialog->SelectWindow(1);
    dialog->rightToolHost->ShowRemoteKeypad();
    ui.Pump();
    CRemoteDlg* keypad = context->GetWindow<CRemoteDlg>();
    ASSERT_NE(keypad, nullptr);
    ASSERT_TRUE(keypad->IsWindowVisible());
    const HWND menuKey = ::GetDlgItem(keypad->GetSafeHwnd(), 1089);
    ASSERT_NE(menuKey, nullptr);
    EXPECT_FALSE(IsWindowEnabled(menuKey)) << "the selected pane shows nothing";

    Open(dialog->grid.GetWindowHandle(1), "1003", 0);
    Run(300);
    ASSERT_TRUE(IsWindowEnabled(menuKey)) << "the video result enables the keys";
    ui.Click(menuKey);
    ui.Pump();
    Run(100);
    EXPECT_EQ(Count(603), 1);
    CorvexPtzState state{};
    ASSERT_EQ(CorvexGetPtzState(context->Corvex(), "1003", 0, &state), 0);
    EXPECT_STREQ(state.label, "KEY 15");
    if (const char* shots = std::getenv("VELA_SCREENSHOT_DIR")) {
        std::filesystem::create_directories(shots);
        EXPECT_TRUE(ui.Screenshot(PaneWindow(1), std::string(shots) + "/ptz-pane-remote-key.png"));
    }
}

TEST_F(ManageDlgSite, OpenedChannelPlaysInItsPaneWithCaptionAndLogThenClosesIdle)
{
    ASSERT_EQ(dialog->GetWindowCount(), 4);
    EXPECT_EQ(ShownPanes(), 4);
    const int first = dialog->FindFreeWindow();
    ASSERT_EQ(first, dialog->grid.GetWindowHandle(0));
    Open(first, "1001", 0);
    Run(300);
    EXPECT_FALSE(Idle(0));
    EXPECT_EQ(Caption(0), L"01-Main entrance");
    auto opened = LogsWith("Op=RealPlay_Start");
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_NE(opened[0].find("StartRealPlaySuccess Device:Lobby DVR Channel:Main entrance Main window1"),
              std::string::npos)
        << opened[0];

    // The picture moves on with virtual time.
    const std::vector<COLORREF> before = Picture(0);
    EXPECT_NE(Pixel(0, 60, 120), Pixel(1, 60, 120)) << "a playing pane differs from an idle one";
    Run(1000);
    EXPECT_NE(Picture(0), before);

    // The next channel goes to the next free pane; an IPC's pane shows the device's name.
    dialog->SelectWindow(1);
    const int second = dialog->FindFreeWindow();
    EXPECT_EQ(second, dialog->grid.GetWindowHandle(1));
    Open(second, "1003", 0);
    Run(300);
    EXPECT_EQ(Caption(1), L"02-Gate camera");
    EXPECT_EQ(dialog->CountWindowsShowingChannel("1001", 0), 1);

    // Closing the first pane from its menu.
    dialog->SelectWindow(0);
    dialog->OnCloseWindow();
    Run(300);
    EXPECT_TRUE(Idle(0));
    EXPECT_EQ(Caption(0), L"");
    auto closed = LogsWith("Op=RealPlay_Stop");
    ASSERT_EQ(closed.size(), 1u);
    EXPECT_NE(closed[0].find("StopRealPlaySuccess"), std::string::npos);
    EXPECT_EQ(dialog->CountWindowsShowingChannel("1001", 0), 0);
}

// A plan being made stays the operator's when alarms come: the plan editor stays over the alarm
// centre each one brings up, and opened again from the toolbar's menu it comes to the front with
// the plan still being made and its name as typed. The second and third alarm as the first.
TEST_F(ManageDlgSite, AnAlarmLeavesThePlanBeingMadeAboveTheCentreAndOpeningItAgainKeepsIt)
{
    ASSERT_NE(dialog->taskEditors, nullptr);
    CPlanDlg& editor = dialog->taskEditors->planDlg;
    CBottomToolDlg* toolbar = dialog->bottomTool.get();
    toolbar->SendMessage(WM_COMMAND, ID_RUN_PLAN_EDITOR, 0);
    ui.Pump();
    ASSERT_TRUE(editor.IsWindowVisible());
    ui.Click(ui.Control(editor.GetSafeHwnd(), IDC_TASK_NEW));
    ui.Pump();
    ASSERT_EQ(editor.Mode(), PLAN_EDIT_NEW);
    ui.Click(editor.nameEdit.GetSafeHwnd());
    ui.Chord({VK_CONTROL}, 'A');
    ui.Type(L"Weekend");
    ui.Pump();

    for (int alarm = 1; alarm <= 3; ++alarm) {
        SCOPED_TRACE(alarm);
        AlarmPage();
        ASSERT_NE(toolbar->alarmCentre, nullptr);
        ASSERT_TRUE(toolbar->alarmCentre->IsWindowVisible()) << "the alarm brought the centre up";
        EXPECT_TRUE(OnTop(editor.GetSafeHwnd())) << "the plan editor stays over the centre";
        EXPECT_EQ(GetFocus(), editor.nameEdit.GetSafeHwnd()) << "the keyboard stays in the name";
        toolbar->SendMessage(WM_COMMAND, ID_RUN_PLAN_EDITOR, 0);
        ui.Pump();
        EXPECT_TRUE(OnTop(editor.GetSafeHwnd()));
        EXPECT_EQ(editor.Mode(), PLAN_EDIT_NEW) << "the plan is still being made";
        CString name;
        editor.nameEdit.GetWindowText(name);
        EXPECT_EQ(name, CString(L"Weekend"));
    }
}

// Hidden, the editor leaves the site's tree to be filled as it opens.
TEST_F(ManageDlgSite, TheTaskEditorMadeAtItsFirstOpeningFillsItsTreeFromTheSiteAndOpensCentred)
{
    ASSERT_NE(dialog->taskEditors, nullptr);
    CTaskDlg& editor = dialog->taskEditors->taskDlg;
    ASSERT_EQ(context->GetWindow<CTaskDlg>(), &editor);
    // Made when first opened: the device list that came before is in its tree all the same.
    EXPECT_EQ(editor.GetSafeHwnd(), nullptr);
    EXPECT_EQ(dialog->taskEditors->planDlg.GetSafeHwnd(), nullptr);
    LogicCommand ready = MakeLogicCommand(103);
    ready.value = 2;
    DispatchLogicEvent(ready);
    ui.Pump();

    dialog->taskEditors->OpenTaskEditor(dialog.get());
    ui.Pump();
    ASSERT_TRUE(editor.IsWindowVisible());
    EXPECT_NE(vela::automation::FindTreeItem(editor.tree.GetSafeHwnd(), {L"Head office", L"Lobby DVR"}), nullptr);
    CRect rect;
    editor.GetWindowRect(&rect);
    EXPECT_EQ(rect.Width(), 701);
    EXPECT_EQ(rect.Height(), 454);
    EXPECT_EQ(rect.left, (1024 - 701) / 2);
    EXPECT_EQ(editor.tabs.GetItemCount(), 1);

    // The two editors are never shown together.
    ui.AnswerMessageBoxes(IDOK);
    dialog->taskEditors->OpenPlanEditor(dialog.get());
    ui.Pump();
    ASSERT_EQ(ui.MessageBoxes().size(), 1u);
    EXPECT_EQ(ui.MessageBoxes()[0].text, L"please close the task first!");
    EXPECT_FALSE(dialog->taskEditors->planDlg.IsWindowVisible());
    editor.OnExit();
    dialog->taskEditors->OpenPlanEditor(dialog.get());
    ui.Pump();
    EXPECT_TRUE(dialog->taskEditors->planDlg.IsWindowVisible());
    dialog->taskEditors->OpenTaskEditor(dialog.get());
    ui.Pump();
    EXPECT_EQ(ui.MessageBoxes().back().text, L"please close the project first!");
    EXPECT_FALSE(editor.IsWindowVisible());
}

// The alarm configuration dialogs are made when one is first asked for, long after the login: the
// device list that came before them is in their trees all the same.
TEST_F(ManageDlgSite, TheAlarmConfigurationDialogsMadeAfterTheDeviceListShowItsDevices)
{
    EXPECT_EQ(context->GetWindow<CConfigAlarmDlg>(), nullptr);
    EXPECT_EQ(context->GetWindow<CRelateAlarmDlg>(), nullptr);
    LogicCommand ready = MakeLogicCommand(103);
    ready.value = 2;
    DispatchLogicEvent(ready);
    ui.Pump();

    LocalSettings settings;
    settings.allRights = true;
    dialog->settings = &settings;
    dialog->bottomTool->SendMessage(WM_COMMAND, ID_ALARM_TASK, 0);
    ui.Pump();
    CConfigAlarmDlg* tasks = context->GetWindow<CConfigAlarmDlg>();
    ASSERT_NE(tasks, nullptr);
    ASSERT_TRUE(tasks->IsWindowVisible());
    EXPECT_NE(vela::automation::FindTreeItem(tasks->tree.GetSafeHwnd(), {L"Head office", L"Lobby DVR"}), nullptr);
    tasks->ShowWindow(SW_HIDE);

    // The relation editor, made hidden with it, as the alarm centre opens a relation in it.
    std::unique_ptr<IAlarmCentreHost> centre = MakeAppAlarmCentreHost(*context);
    EXPECT_TRUE(centre->EditChannelRelate("1001", 2, RELATE_SOURCE_INPUT, 2));
    ui.Pump();
    CRelateAlarmDlg* relations = context->GetWindow<CRelateAlarmDlg>();
    ASSERT_NE(relations, nullptr);
    ASSERT_TRUE(relations->IsWindowVisible());
    EXPECT_NE(vela::automation::FindTreeItem(relations->tree.GetSafeHwnd(), {L"Head office", L"Lobby DVR"}), nullptr);
    dialog->settings = nullptr;
}

TEST_F(ManageDlgSite, TheTreeMenuPlaysAChannelBackOnThePlaybackPage)
{
    CDeviceTreeDlg* panel = dialog->deviceTree;
    ASSERT_NE(panel, nullptr);
    panel->SendMessage(WM_DEVICE_LIST_CHANGED);
    ui.Pump();
    HTREEITEM recorder = panel->Tree().FindNodeItem(FL_NODE_DEVICE, "1001");
    ASSERT_NE(recorder, nullptr);
    vela::automation::ExpandTreeItem(ui, panel->Tree().GetSafeHwnd(), recorder);
    HTREEITEM channel = panel->Tree().FindChannelItemByKey(L"100102");
    ASSERT_NE(channel, nullptr);
    panel->Tree().SelectItem(channel);
    CMenu* menu = panel->PrepareContextMenu(channel);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->GetMenuState(2, MF_BYPOSITION) & MF_GRAYED, 0u);
    panel->SendMessage(WM_COMMAND, ID_TREE_PLAYBACK);
    ui.Pump();

    CVideoImplementation* module = PlaybackModule();
    ASSERT_NE(module, nullptr);
    EXPECT_TRUE(module->IsWindowVisible());
    CPlaybackDlg* page = context->GetWindow<CPlaybackDlg>();
    ASSERT_NE(page, nullptr);
    HTREEITEM played = page->Tree().FindChannelItemByKey(L"100102");
    ASSERT_NE(played, nullptr);
    EXPECT_EQ(page->Tree().GetSelectedItem(), played);
    DestroyPlaybackModule();
}

// The bottom toolbar's command 10003 opens the same module: made once, shown again after a hide.
TEST_F(ManageDlgSite, TheBottomToolbarsPlaybackCommandOpensTheModuleOnceAndShowsItAgain)
{
    ASSERT_NE(dialog->bottomTool, nullptr);
    dialog->bottomTool->SendMessage(WM_COMMAND, MAKEWPARAM(ID_TOOL_PLAYBACK, BN_CLICKED), 0);
    ui.Pump();
    CVideoImplementation* module = PlaybackModule();
    ASSERT_NE(module, nullptr);
    EXPECT_TRUE(module->IsWindowVisible());
    EXPECT_EQ(context->GetWindow<CPlaybackDlg>(), &module->PlaybackPage());
    EXPECT_EQ(context->GetWindow<CPlaybackForRoomDlg>(), &module->PlaybackPage().ZoomWindow());
    module->OnHide();
    EXPECT_FALSE(module->IsWindowVisible());
    dialog->bottomTool->SendMessage(WM_COMMAND, MAKEWPARAM(ID_TOOL_PLAYBACK, BN_CLICKED), 0);
    ui.Pump();
    EXPECT_EQ(PlaybackModule(), module) << "the module is made once";
    EXPECT_TRUE(module->IsWindowVisible());
    DestroyPlaybackModule();
    EXPECT_EQ(context->GetWindow<CPlaybackForRoomDlg>(), nullptr);
}

TEST_F(ManageDlgSite, ThePlaybackButtonOpensTheModuleOverTheDialogAndItsPageGetsItsReplies)
{
    EXPECT_EQ(context->GetWindow<CPlaybackDlg>(), nullptr);
    dialog->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_BTN_PLAYBACK, BN_CLICKED), 0);
    ui.Pump();
    CVideoImplementation* module = PlaybackModule();
    ASSERT_NE(module, nullptr);
    EXPECT_TRUE(module->IsWindowVisible());
    CRect rect;
    module->GetWindowRect(&rect);
    CRect over;
    dialog->GetWindowRect(&over);
    EXPECT_EQ(rect, over);
    CPlaybackDlg* page = context->GetWindow<CPlaybackDlg>();
    ASSERT_EQ(page, &module->PlaybackPage());
    EXPECT_TRUE(page->IsInitialised());

    // The organisation notice fills the page's tree; a channel picked there is searched, and the
    // dispatcher hands the replies to the page.
    LogicCommand ready = MakeLogicCommand(103);
    ready.value = 2;
    DispatchLogicEvent(ready);
    CFLDevice* device = context->OrganizationCache().FindDevice("1001");
    ASSERT_NE(device, nullptr);
    CFLChannel* channel = context->OrganizationCache().FindDeviceChannel(device, 0);
    ASSERT_NE(channel, nullptr);
    HTREEITEM item = page->Tree().FindChannelItemByKey(CString(std::to_wstring(channel->channelId).c_str()));
    ASSERT_NE(item, nullptr);
    TakeEvents();
    page->Tree().SelectItem(item);
    for (int i = 0; i < 300 && !page->IsReady(); ++i) {
        PlatformClock::RunFor(10, 5);
        for (LogicCommand& record : TakeEvents())
            DispatchLogicEvent(record);
        ui.Pump();
    }
    EXPECT_TRUE(page->IsReady());
    EXPECT_FALSE(page->Window(page->SelectedWindow()).recordFiles.empty());

    DestroyPlaybackModule();
    EXPECT_EQ(context->GetWindow<CPlaybackDlg>(), nullptr);
}

// The alarm search's "GoToAllPlayback" plays every linked window of the alarm on the playback
// page, one after the other, each in a pane of its own, from two minutes before the alarm.
TEST_F(ManageDlgSite, GoToAllPlaybackPlaysEveryLinkedWindowOnThePlaybackPage)
{
    const std::pair<const char*, int> linked[] = {{"1001", 1}, {"1003", 0}};
    auto covered = [&](std::int64_t at) {
        for (const auto& [device, number] : linked) {
            std::vector<CorvexPlannedRecord> records(256);
            const int count = CorvexPlannedRecordings(context->Corvex(), device, number, at, records.data(),
                                                      static_cast<int>(records.size()));
            records.resize(count > 0 ? static_cast<std::size_t>(count) : 0);
            if (std::none_of(records.begin(), records.end(), [&](const CorvexPlannedRecord& record) {
                    return record.type == 6 && record.beginTime <= at - 120 && record.endTime >= at;
                }))
                return false;
        }
        return true;
    };
    std::int64_t alarmTime = PlatformTime() - 300;
    while (!covered(alarmTime) && alarmTime > PlatformTime() - 6 * 3600)
        alarmTime -= 300;
    ASSERT_TRUE(covered(alarmTime));
    std::vector<tagAlarmLogCamera> cameras(2);
    for (std::size_t i = 0; i < cameras.size(); ++i) {
        cameras[i].id = static_cast<int>(i) + 1;
        std::strcpy(cameras[i].devid, linked[i].first);
        cameras[i].chlindex = linked[i].second;
    }
    CAppSearchAlarmHost searchHost(*context);
    CSAResLinkDlg links(searchHost);
    links.SetLinks(cameras, alarmTime);
    links.OnGoToAllPlayback();
    ui.Pump();

    CVideoImplementation* module = PlaybackModule();
    ASSERT_NE(module, nullptr);
    EXPECT_TRUE(module->IsWindowVisible());
    CPlaybackDlg* page = context->GetWindow<CPlaybackDlg>();
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(page->IsLinkedMode());
    auto playing = [&] {
        return page->Window(0).playState == kPlayPlaying && page->Window(1).playState == kPlayPlaying &&
               !page->IsLinkedMode();
    };
    for (int i = 0; i < 3000 && !playing(); ++i) {
        PlatformClock::RunFor(10, 5);
        for (LogicCommand& record : TakeEvents())
            DispatchLogicEvent(record);
        ui.Pump();
    }
    ASSERT_TRUE(playing());
    for (int pane = 0; pane < 2; ++pane) {
        EXPECT_STREQ(page->Window(pane).deviceId, linked[pane].first) << pane;
        EXPECT_EQ(page->Window(pane).channel, linked[pane].second) << pane;
    }
    DestroyPlaybackModule();
}

TEST_F(ManageDlgSite, TheMonitorPlansPageListsTheTasksAndATaskSavedInTheEditorAtOnce)
{
    dialog->OnRightPage(IDC_PAGE_CHANNELS + 2);
    ui.Pump();
    auto* panel = dynamic_cast<CMonitorDlg*>(dialog->Panel(IDD_MONITOR_DIALOG));
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->IsWindowVisible());
    EXPECT_EQ(panel->framed, 0);
    CRect place;
    panel->GetWindowRect(&place);
    EXPECT_EQ(place.Width(), 167);
    const int before = panel->taskList.GetItemCount();

    PlatformClock::Advance(1000);
    ui.Click(panel->taskButton.GetSafeHwnd());
    ui.Pump();
    CTaskDlg& editor = dialog->taskEditors->taskDlg;
    ASSERT_TRUE(editor.IsWindowVisible());
    editor.OnNewTask();
    editor.nameEdit.SetWindowText(L"Lobby watch");
    editor.OnSaveTask();
    ui.Pump();
    ASSERT_EQ(panel->taskList.GetItemCount(), before + 1);
    EXPECT_NE(panel->taskList.GetItemText(before, 0).Find(L"Lobby watch"), -1);
    XMLMonitorScheme& plan = dialog->taskEditors->host.MonitorPlan();
    plan.RemoveTask("Lobby watch");
}

TEST_F(ManageDlgSite, SaveToTaskWritesThePanesOfTheSiteAsATask)
{
    Open(dialog->grid.GetWindowHandle(0), "1001", 0);
    Run(300);
    ASSERT_FALSE(Idle(0));
    dialog->taskEditors->OpenSaveToTask(dialog.get());
    ui.Pump();
    CSaveToTaskDlg& save = dialog->taskEditors->saveToTaskDlg;
    ASSERT_TRUE(save.IsWindowVisible());
    save.GetDlgItem(IDC_SAVE_TASK_NAME)->SetWindowText(L"Lobby panes");
    save.OnSave();
    ui.Pump();
    EXPECT_FALSE(save.IsWindowVisible());
    XMLMonitorScheme& plan = dialog->taskEditors->host.MonitorPlan();
    XMLTask* task = plan.FindTask("Lobby panes");
    ASSERT_NE(task, nullptr);
    EXPECT_EQ(task->windowCount, 4);
    CFLDevice* device = context->OrganizationCache().FindDevice("1001");
    ASSERT_NE(device, nullptr);
    CFLChannel* channel = context->OrganizationCache().FindDeviceChannel(device, 0);
    ASSERT_NE(channel, nullptr);
    ASSERT_NE(task->windows[0], nullptr);
    EXPECT_TRUE(task->windows[0]->HasChannel(static_cast<std::uint32_t>(channel->channelId)));
    EXPECT_EQ(task->windows[1]->FirstChannel(), nullptr);
    plan.RemoveTask("Lobby panes");
}

TEST_F(ManageDlgSite, OperatorOpenOntoAPlayingPaneReplacesItsStream)
{
    const int window = dialog->grid.GetWindowHandle(2);
    Open(window, "1001", 1);
    Run(300);
    EXPECT_EQ(Caption(2), L"03-Reception");
    Open(window, "1001", 2);
    Run(300);
    EXPECT_EQ(Caption(2), L"03-Lift hall");
    std::vector<LogicStreamInfo> streams;
    ASSERT_EQ(context->OrganizationCache().GetWindowStreams(window, streams), 0);
    ASSERT_EQ(streams.size(), 1u);
    EXPECT_EQ(streams[0].channel, 2);
}

TEST_F(ManageDlgSite, FailedOpenAndForeignEventsLeaveThePanesAsTheyAre)
{
    // A channel the device does not have: the open fails, the pane stays idle and says why.
    Open(dialog->grid.GetWindowHandle(0), "1001", 40);
    Run(300);
    EXPECT_TRUE(Idle(0));
    auto failed = LogsWith("StartRealPlayFail");
    EXPECT_EQ(failed.size(), 1u);

    // An event for a window no grid holds, and a stream status without meaning, change nothing.
    LogicCommand foreign{};
    foreign.code = 201;
    foreign.wide40 = 987654;
    std::strcpy(foreign.deviceId, "1001");
    dialog->OnVideoEvent(foreign);
    Open(dialog->grid.GetWindowHandle(1), "1003", 0);
    Run(300);
    const std::wstring caption = Caption(1);
    LogicCommand status{};
    status.code = 209;
    status.value = 4;
    status.wide40 = dialog->grid.GetWindowHandle(1);
    dialog->OnVideoEvent(status);
    EXPECT_EQ(Caption(1), caption);
    EXPECT_FALSE(Idle(1));
    EXPECT_EQ(LogsWith("Op=RealPlay_Start").size(), 2u);
}

// A pane never shows one camera's picture under another camera's caption: when a task moves a
// pane on to a camera that is off line, the picture of the camera before goes at once and the
// pane shows why on its background.
TEST_F(ManageDlgSite, ATasksNextCameraOffLineLeavesNoPictureOfTheOneBefore)
{
    const int window = dialog->grid.GetWindowHandle(0);
    const std::vector<COLORREF> idle = Picture(0);
    auto taskOpen = [&](const char* device) {
        context->GetTaskRunner()->PostStep(
            MakeTaskRequest(TASK_STEP_SINGLE, TASK_ACTION_OPEN, TASK_SOURCE_TASK, window, device, 0, 0));
    };
    auto shareLikeIdle = [&] {
        const std::vector<COLORREF> now = Picture(0);
        std::size_t same = 0;
        for (std::size_t i = 0; i < now.size() && i < idle.size(); ++i)
            same += now[i] == idle[i];
        return static_cast<double>(same) / static_cast<double>(idle.size());
    };
    taskOpen("1004");
    Run(800);
    ASSERT_FALSE(Idle(0));
    ASSERT_LT(shareLikeIdle(), 0.5) << "the dock camera plays";
    ASSERT_EQ(Caption(0), L"01-Dock camera");

    ASSERT_EQ(CorvexSetObjectOnline(context->Corvex(), "Device", "1006", 0), 0);
    taskOpen("1006");
    Run(800);
    EXPECT_EQ(Caption(0), L"01-Car park west");
    EXPECT_GT(shareLikeIdle(), 0.9) << "the pane shows its background and the failure, not the dock camera";
    EXPECT_TRUE(Idle(0));
}

TEST_F(ManageDlgSite, ScreenDivisionsLayOutTheirPanes)
{
    for (UINT id = 4717; id <= 4729; ++id) {
        SCOPED_TRACE(id);
        const int before = dialog->GetWindowCount();
        dialog->OnSplitScreen(id);
        EXPECT_EQ(dialog->GetWindowCount(), SplitCommandCount(id));
        EXPECT_EQ(dialog->screenDivision.PreviousCount(), before);
        EXPECT_EQ(ShownPanes(), SplitCommandCount(id));
    }
    dialog->SelectWindow(30);
    dialog->OnSplitScreen(4736);
    EXPECT_EQ(dialog->GetWindowCount(), 13);
    EXPECT_EQ(dialog->GetFirstVisibleWindow(), 0);
    EXPECT_EQ(ShownPanes(), 13);

    dialog->OnSplitScreen(4741);
    EXPECT_EQ(dialog->GetWindowCount(), 13) << "outside full screen only the id is kept";
    EXPECT_EQ(dialog->screenDivision.LastSplitId(), 4741u);

    // Panes are found under a screen point, as a drop of the device tree asks.
    const POINT centre = vela::automation::Session::CentreOf(WindowFromId(dialog->grid.GetWindowHandle(5)));
    EXPECT_EQ(dialog->WindowIndexFromPoint(centre), 5);
    EXPECT_EQ(dialog->SelectWindowAtPoint(centre), 5);
    EXPECT_EQ(dialog->GetSelectedWindow(), 5);
    EXPECT_EQ(dialog->WindowIndexFromPoint(POINT{1010, 20}), -1);
}

TEST_F(ManageDlgSite, ClicksOnTheGridSelectAndEnlargePanes)
{
    ui.Click(vela::automation::Session::CentreOf(PaneWindow(3)));
    ui.Pump();
    EXPECT_EQ(dialog->GetSelectedWindow(), 3);
    ui.DoubleClick(vela::automation::Session::CentreOf(PaneWindow(2)));
    ui.Pump();
    EXPECT_EQ(dialog->GetSelectedWindow(), 2);
    EXPECT_TRUE(dialog->IsPaneEnlarged());
    RECT client;
    GetClientRect(PaneWindow(2), &client);
    EXPECT_GT(client.right, 700) << "the pane fills the grid";
    ui.DoubleClick(vela::automation::Session::CentreOf(PaneWindow(2)));
    ui.Pump();
    EXPECT_FALSE(dialog->IsPaneEnlarged());
    EXPECT_EQ(ShownPanes(), 4);

    // A PTZ gesture outside every pane asks for a pane first.
    ui.AnswerMessageBoxes(IDOK);
    dialog->OnGridPtzGesture(-1, 1, 4);
    ASSERT_FALSE(ui.MessageBoxes().empty());
    EXPECT_EQ(ui.MessageBoxes().back().text, L"please select a monitor wnd first !");
}

TEST_F(ManageDlgSite, MaxScreenLimitsTheGridAndDisablesTheSplitButtonsAboveIt)
{
    dialog->DestroyWindow();
    LocalSettings limited;
    limited.maxScreen = L"30";
    limited.startSplitCount = L"4";
    dialog = std::make_unique<CManageDlg>(*context);
    dialog->settings = &limited;
    ASSERT_TRUE(dialog->Create(IDD_MANAGE_DLG, CWnd::FromHandle(host)));
    ui.Pump();
    const struct {
        UINT id;
        bool enabled;
    } buttons[] = {{4996, true}, {5004, true}, {5005, true}, {5006, false}, {5007, false}};
    for (const auto& b : buttons) {
        SCOPED_TRACE(b.id);
        CWnd* button = dialog->ButtonWindow(b.id);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->IsWindowEnabled() != FALSE, b.enabled);
    }
    dialog->OnSplitScreen(4728);
    EXPECT_LE(ShownPanes(), 25) << "the grid never shows more than its maximum";
    dialog->settings = nullptr;
}

TEST_F(ManageDlgSite, FindFreeWindowGrowsTheLayoutAndSkipsBusyPanes)
{
    const char* channels[] = {"1001", "1001", "1001", "1001"};
    for (int i = 0; i < 4; ++i)
        Open(dialog->grid.GetWindowHandle(i), channels[i], i);
    Run(400);
    dialog->SelectWindow(0);
    ASSERT_EQ(dialog->screenDivision.LastSplitId(), 4718u);
    const int free = dialog->FindFreeWindow();
    EXPECT_EQ(free, dialog->grid.GetWindowHandle(4));
    EXPECT_EQ(dialog->GetWindowCount(), 6);
    EXPECT_EQ(dialog->screenDivision.LastSplitId(), 4719u);
    EXPECT_EQ(ShownPanes(), 6);
}

TEST_F(ManageDlgSite, PaneMenuItemsFollowThePaneState)
{
    CMenu* sub = dialog->paneMenu.GetSubMenu(0);
    ASSERT_NE(sub, nullptr);
    dialog->SelectWindow(0);
    dialog->SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(sub->GetSafeHmenu()), 0);
    for (UINT id : {ID_PANE_CLOSE, ID_PANE_SNAPSHOT, ID_PANE_COLOR, ID_PANE_RECORD, ID_PANE_SAVE_TO_TASK})
        EXPECT_TRUE(sub->GetMenuState(id, MF_BYCOMMAND) & MF_GRAYED) << id;
    EXPECT_FALSE(sub->GetMenuState(ID_PANE_CLOSE_ALL, MF_BYCOMMAND) & MF_GRAYED);

    Open(dialog->grid.GetWindowHandle(0), "1001", 0);
    Run(300);
    dialog->SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(sub->GetSafeHmenu()), 0);
    for (UINT id : {ID_PANE_CLOSE, ID_PANE_SNAPSHOT, ID_PANE_COLOR, ID_PANE_RECORD, ID_PANE_SAVE_TO_TASK})
        EXPECT_FALSE(sub->GetMenuState(id, MF_BYCOMMAND) & MF_GRAYED) << id;

    // Without the task right the pane cannot be saved as a task.
    LocalSettings limited;
    limited.userLevel = 2;
    std::memset(limited.rights.flags, 1, sizeof limited.rights.flags);
    limited.rights.flags[2] = 0;
    dialog->settings = &limited;
    dialog->SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(sub->GetSafeHmenu()), 0);
    EXPECT_TRUE(sub->GetMenuState(ID_PANE_SAVE_TO_TASK, MF_BYCOMMAND) & MF_GRAYED);
    dialog->settings = nullptr;
}

}  // namespace

namespace {

// The right column's pages: "UserDefined" has no panel but shows its 66x67 window; every other
// page hides it again.
TEST_F(ManageDlgSite, UserDefinedPageShowsItsWindowAndOtherPagesHideIt)
{
    HWND dialogWindow = dialog->GetSafeHwnd();
    HWND window = GetDlgItem(dialogWindow, IDC_BTN_LAST_RELATE);
    ASSERT_NE(window, nullptr);
    ui.Click(GetDlgItem(dialogWindow, 5277));
    ui.Pump();
    ASSERT_TRUE(IsWindowVisible(window));
    RECT rect{};
    GetWindowRect(window, &rect);
    MapWindowPoints(nullptr, dialogWindow, reinterpret_cast<POINT*>(&rect), 2);
    EXPECT_EQ(rect.left, 1024 - 167);
    EXPECT_EQ(rect.top, 200);
    EXPECT_EQ(rect.right - rect.left, 66);
    EXPECT_EQ(rect.bottom - rect.top, 67);
    HDC dc = GetDC(window);
    const COLORREF centre = GetPixel(dc, 33, 33);
    ReleaseDC(window, dc);
    dc = GetDC(dialogWindow);
    const COLORREF beside = GetPixel(dc, 1024 - 167 - 10, 260);
    ReleaseDC(dialogWindow, dc);
    EXPECT_NE(centre, beside) << "the window draws its picture";
    if (const char* folder = std::getenv("VELA_SCREENSHOT_DIR")) {
        std::filesystem::create_directories(folder);
        EXPECT_TRUE(ui.Screenshot(host, std::string(folder) + "/manage-user-defined.png"));
    }
    ui.Click(GetDlgItem(dialogWindow, 5278));
    ui.Pump();
    EXPECT_FALSE(IsWindowVisible(window));
}

// The maximise button (and a double click on the top strip) lays the frame and the dialog over the
// monitor and the buttons out for its size; pressed again, everything goes back.
TEST_F(ManageDlgSite, MaximiseTakesTheMonitorWithTheFrameAndGivesItBack)
{
    auto* frame = new CMainFrame;
    ASSERT_TRUE(frame->LoadFrame(128, WS_POPUP));
    frame->MoveWindow(448, 156, 1024, 768);
    frame->ShowWindow(SW_SHOW);
    dialog->SetParent(frame);
    dialog->MoveWindow(0, 0, 1024, 768);
    ui.Pump();
    const HWND dialogWindow = dialog->GetSafeHwnd();
    const auto screenRect = [](HWND window) {
        RECT rect{};
        GetWindowRect(window, &rect);
        return rect;
    };
    const auto expectRect = [](const RECT& rect, RECT expected, const char* what) {
        EXPECT_EQ(rect.left, expected.left) << what;
        EXPECT_EQ(rect.top, expected.top) << what;
        EXPECT_EQ(rect.right, expected.right) << what;
        EXPECT_EQ(rect.bottom, expected.bottom) << what;
    };
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    ASSERT_TRUE(GetMonitorInfoW(MonitorFromWindow(dialogWindow, MONITOR_DEFAULTTONEAREST), &monitor));
    const RECT m = monitor.rcMonitor;
    const int w = m.right - m.left;
    dialog->SetFullScreenLayout(false);  // the grid at its normal place, arranged
    const RECT gridBefore = screenRect(dialog->grid.GetSafeHwnd());

    for (const bool byDoubleClick : {false, true}) {
        SCOPED_TRACE(byDoubleClick ? "double click" : "button");
        const auto toggle = [&] {
            if (byDoubleClick)
                ui.DoubleClick(POINT{screenRect(dialogWindow).left + 400, screenRect(dialogWindow).top + 10});
            else
                ui.Click(GetDlgItem(dialogWindow, IDC_BTN_MAXIMIZE));
            ui.Pump();
        };
        toggle();
        expectRect(screenRect(frame->GetSafeHwnd()), m, "frame");
        expectRect(screenRect(dialogWindow), m, "dialog");
        expectRect(screenRect(GetDlgItem(dialogWindow, IDC_BTN_MAXIMIZE)),
                   RECT{m.left + w - 128, m.top + 2, m.left + w - 72, m.top + 23}, "maximise button");
        EXPECT_EQ(screenRect(GetDlgItem(dialogWindow, 5273)).left, m.left + w - 184) << "the right column";
        EXPECT_GT(screenRect(dialog->grid.GetSafeHwnd()).right - m.left, 1024) << "the grid grows with the monitor";
        EXPECT_LE(screenRect(dialog->grid.GetSafeHwnd()).right - m.left, w - 211 + 14);

        toggle();
        expectRect(screenRect(frame->GetSafeHwnd()), RECT{448, 156, 448 + 1024, 156 + 768}, "frame back");
        expectRect(screenRect(dialogWindow), RECT{448, 156, 448 + 1024, 156 + 768}, "dialog back");
        EXPECT_EQ(screenRect(GetDlgItem(dialogWindow, IDC_BTN_MAXIMIZE)).left, 448 + 1024 - 128);
        expectRect(screenRect(dialog->grid.GetSafeHwnd()), gridBefore, "grid back");
    }
    if (const char* folder = std::getenv("VELA_SCREENSHOT_DIR")) {
        std::filesystem::create_directories(folder);
        ui.Click(GetDlgItem(dialogWindow, IDC_BTN_MAXIMIZE));
        ui.Pump();
        EXPECT_TRUE(ui.Screenshot(nullptr, std::string(folder) + "/manage-maximised.png"));
    }
    dialog->SetParent(CWnd::FromHandle(host));
    frame->DestroyWindow();
}

TEST_F(ManageDlgSite, ARectangleDrawnInRegionZoomModeShowsThatRegionMagnifiedInTheZoomWindow)
{
    EXPECT_EQ(context->GetWindow<CVideoForRoomDlg>(), &dialog->zoomWindow);
    ASSERT_TRUE(PlayInSelectedFirstPane());
    const HWND zoomPane = WindowFromId(dialog->zoomWindow.ZoomWindowId());
    ASSERT_NE(zoomPane, nullptr);
    EXPECT_FALSE(dialog->zoomWindow.IsWindowVisible());

    const HWND zoomButton = GetDlgItem(dialog->GetSafeHwnd(), IDC_BTN_MULTI);
    ui.Click(zoomButton);
    ui.Pump();
    ASSERT_TRUE(dialog->regionZoom);
    RECT paneRect;
    GetClientRect(PaneWindow(0), &paneRect);
    // Drawn from the lower right to the upper left: the corners are put in order.
    const RECT region{paneRect.right / 4, paneRect.bottom / 4, paneRect.right / 2, paneRect.bottom / 2};
    POINT from{region.right, region.bottom}, to{region.left, region.top};
    ClientToScreen(PaneWindow(0), &from);
    ClientToScreen(PaneWindow(0), &to);
    ui.Drag(from, to, 6);
    Run(600);
    ASSERT_TRUE(dialog->zoomWindow.IsWindowVisible());
    RECT zoomRect;
    dialog->zoomWindow.GetWindowRect(&zoomRect);
    EXPECT_EQ(zoomRect.right - zoomRect.left, 2 * (region.right - region.left));
    EXPECT_EQ(dialog->zoomWindow.SourceWindow(), dialog->grid.GetWindowHandle(0));
    EXPECT_STREQ(dialog->zoomWindow.DeviceId(), "1001");

    // The zoom pane shows the region stretched; both pictures are read from one frame.
    std::vector<std::uint32_t> source, zoom;
    int zoomWidth = 0, zoomHeight = 0, sourceStride = 0;
    bool matches = false;
    for (int attempt = 0; attempt < 30 && !matches; ++attempt) {
        Run(40);
        ReadVideoFrame(PaneWindow(0), [&](const VideoFrame& f) {
            source.assign(f.pixels, f.pixels + static_cast<std::size_t>(f.stride) * f.height);
            sourceStride = f.stride;
        });
        ReadVideoFrame(zoomPane, [&](const VideoFrame& f) {
            zoom.assign(f.pixels, f.pixels + static_cast<std::size_t>(f.stride) * f.height);
            zoomWidth = f.stride;
            zoomHeight = f.height;
        });
        if (zoom.empty() || source.empty())
            continue;
        int same = 0, sampled = 0;
        for (int y = 0; y < zoomHeight; y += 9)
            for (int x = 0; x < zoomWidth; x += 11, ++sampled) {
                const int sx = region.left + x * (region.right - region.left) / zoomWidth;
                const int sy = region.top + y * (region.bottom - region.top) / zoomHeight;
                same += zoom[static_cast<std::size_t>(y) * zoomWidth + x] ==
                        source[static_cast<std::size_t>(sy) * sourceStride + sx];
            }
        matches = same > sampled * 8 / 10;
    }
    EXPECT_TRUE(matches) << "the zoom pane shows the region of the source pane";

    if (const char* folder = std::getenv("VELA_SCREENSHOT_DIR")) {
        std::filesystem::create_directories(folder);
        EXPECT_TRUE(ui.Screenshot(nullptr, std::string(folder) + "/zoom-window.png"));
    }

    // Hidden, the zoom ends and its pane is closed.
    dialog->zoomWindow.ShowWindow(SW_HIDE);
    Run(300);
    EXPECT_EQ(dialog->zoomWindow.SourceWindow(), 0);
    bool framed = false;
    ReadVideoFrame(zoomPane, [&](const VideoFrame&) { framed = true; });
    EXPECT_FALSE(framed);
    EXPECT_FALSE(Idle(0)) << "the source plays on";
    ui.Click(zoomButton);
    ui.Pump();
    EXPECT_FALSE(dialog->regionZoom);
}

TEST_F(ManageDlgSite, TheToolBarFloatsOverTheSelectedPlayingPanesCornerWithItsBitRate)
{
    ASSERT_TRUE(PlayInSelectedFirstPane());
    CWindowToolBarDlg& toolBar = dialog->windowToolBar;
    ASSERT_NE(toolBar.GetSafeHwnd(), nullptr);
    EXPECT_FALSE(toolBar.IsWindowVisible());
    const long caption = dialog->grid.GetCaptionHeight(dialog->grid.GetWindowHandle(0));
    const long below = caption == -1 ? 0 : caption;
    RECT pane;
    GetWindowRect(PaneWindow(0), &pane);

    // Another playing pane than the selected one, then the selected pane away from its corner: hidden.
    Open(dialog->grid.GetWindowHandle(1), "1001", 1);
    Run(800);
    ASSERT_FALSE(Idle(1));
    ASSERT_EQ(dialog->GetSelectedWindow(), 0);
    MoveOverPane(1, ToolBarCorner(1));
    EXPECT_FALSE(toolBar.IsWindowVisible());
    MoveOverPane(0, POINT{200, 150});
    EXPECT_FALSE(toolBar.IsWindowVisible());
    MoveOverPane(0, ToolBarCorner(0));
    ASSERT_TRUE(toolBar.IsWindowVisible());
    RECT placed;
    toolBar.GetWindowRect(&placed);
    EXPECT_EQ(placed.left, pane.left + 1);
    EXPECT_EQ(placed.top, pane.top + 1 + below) << "below the caption band";
    // What the pane shows at the top is its caption band: the strip leaves it in sight.
    toolBar.ShowWindow(SW_HIDE);
    int bandRows = 1;
    while (bandRows < 60 && Pixel(0, 150, bandRows) == Pixel(0, 150, 1))
        ++bandRows;
    ASSERT_GT(bandRows, 10) << "the pane shows a caption band at its top";
    EXPECT_GE(placed.top, pane.top + bandRows) << "the strip covers none of the caption";
    MoveOverPane(0, POINT{200, 150});
    MoveOverPane(0, ToolBarCorner(0));
    ASSERT_TRUE(toolBar.IsWindowVisible());
    EXPECT_EQ(placed.right - placed.left, kToolBarWidth);
    EXPECT_EQ(toolBar.skin.face.IsWindowEnabled(), TRUE) << "face detection is offered";
    EXPECT_EQ(toolBar.skin.face.checked, 0) << "and does not run";
    EXPECT_EQ(toolBar.skin.record.checked, 0);
    EXPECT_GE(ToolBarByteRate(*dialog->toolBarHost, "1001", 0), 0) << "the playing channel has a rate";
    if (const char* folder = std::getenv("VELA_SCREENSHOT_DIR")) {
        std::filesystem::create_directories(folder);
        Run(1100);
        EXPECT_TRUE(ui.Screenshot(nullptr, std::string(folder) + "/pane-toolbar-on-pane.png"));
    }
    MoveOverPane(0, POINT{200, 150});
    EXPECT_FALSE(toolBar.IsWindowVisible());
}

// The strip's bit rate is brought up to date each second while the strip shows, and a hidden strip
// wakes nobody up.
TEST_F(ManageDlgSite, TheToolBarsBitRateTicksOnlyWhileTheBarShows)
{
    ASSERT_TRUE(PlayInSelectedFirstPane());
    CWindowToolBarDlg& toolBar = dialog->windowToolBar;
    ASSERT_FALSE(toolBar.IsWindowVisible());
    auto rateTicks = [&](ULONGLONG ms) {
        const vela::automation::TimerTicks ticks(toolBar.GetSafeHwnd(), 1);  // the rate's timer
        Run(ms);
        return ticks.Count();
    };
    EXPECT_EQ(rateTicks(3000), 0) << "hidden since the start";
    MoveOverPane(0, ToolBarCorner(0));
    ASSERT_TRUE(toolBar.IsWindowVisible());
    EXPECT_GE(rateTicks(3000), 2) << "shown";
    MoveOverPane(0, POINT{200, 150});
    ASSERT_FALSE(toolBar.IsWindowVisible());
    EXPECT_EQ(rateTicks(3000), 0) << "hidden again";
}

// The strip's "Pb" plays the pane's channel back, as the pane menu's item does.
TEST_F(ManageDlgSite, TheToolBarsPlaybackButtonPlaysThePanesChannelBack)
{
    ASSERT_TRUE(PlayInSelectedFirstPane());
    MoveOverPane(0, ToolBarCorner(0));
    CWindowToolBarDlg& toolBar = dialog->windowToolBar;
    ASSERT_TRUE(toolBar.IsWindowVisible());
    ui.Click(toolBar.skin.playback.GetSafeHwnd());
    ui.Pump();
    CVideoImplementation* module = PlaybackModule();
    ASSERT_NE(module, nullptr) << "the playback module opened";
    EXPECT_TRUE(module->IsWindowVisible());
    CPlaybackDlg* page = context->GetWindow<CPlaybackDlg>();
    ASSERT_NE(page, nullptr);
    CFLDevice* device = context->OrganizationCache().FindDevice("1001");
    ASSERT_NE(device, nullptr);
    CFLChannel* channel = context->OrganizationCache().FindDeviceChannel(device, 0);
    ASSERT_NE(channel, nullptr);
    HTREEITEM played = page->Tree().FindChannelItemByKey(CString(std::to_wstring(channel->channelId).c_str()));
    ASSERT_NE(played, nullptr);
    EXPECT_EQ(page->Tree().GetSelectedItem(), played) << "the pane's channel is the one searched";
    DestroyPlaybackModule();
}

TEST_F(ManageDlgSite, TheFaceButtonFillsTheFaceViewAndClosingTheViewStopsDetection)
{
    dialog->SelectWindow(0);
    const int windowId = dialog->grid.GetWindowHandle(0);
    Open(windowId, "1001", 2);
    Run(800);
    ASSERT_FALSE(Idle(0));
    CFaceShowDlg* view = dialog->FaceView();
    ASSERT_NE(view, nullptr) << "made with the dialog";
    EXPECT_FALSE(view->IsWindowVisible());
    EXPECT_EQ(view->GetParent()->GetSafeHwnd(), host) << "a pop-up owned by the main window";

    // The tool bar's face button over the pane.
    MoveOverPane(0, ToolBarCorner(0));
    CWindowToolBarDlg& toolBar = dialog->windowToolBar;
    ASSERT_TRUE(toolBar.IsWindowVisible());
    ui.Click(toolBar.skin.face.GetSafeHwnd());
    Run(200);
    ASSERT_TRUE(view->IsWindowVisible()) << "the start answer shows the view";
    CRect placed;
    view->GetWindowRect(&placed);
    EXPECT_EQ(placed, CRect(12, 284, 1012, 484)) << "1000 x 200 centred over the dialog";
    EXPECT_STREQ(view->deviceId, "1001");
    EXPECT_EQ(view->channel, 2);
    EXPECT_EQ(toolBar.skin.face.checked, 1) << "latched while detection runs";

    // Faces arrive over virtual time, the 25th pushing out the first.
    std::vector<std::string> paths;
    for (int round = 0; round < 200 && paths.size() < 25; ++round) {
        PlatformClock::RunFor(500, 50);
        for (LogicCommand& record : TakeEvents()) {
            if (record.code == LOGIC_CMD_FACE_RESULT)
                paths.emplace_back(record.secondText);
            DispatchLogicEvent(record);
        }
        ui.Pump();
    }
    ASSERT_EQ(paths.size(), 25u);
    ASSERT_EQ(view->faces.size(), 24u);
    EXPECT_EQ(view->shownPaths[0], CString(Utf8ToWide(paths[1]).c_str())) << "tile 0 shows the 2nd face";
    EXPECT_EQ(view->shownPaths[23], CString(Utf8ToWide(paths[24]).c_str())) << "tile 23 the 25th";

    // A click on tile 13 shows its face over the second column with its time.
    CRect tile;
    view->tiles[13].GetWindowRect(&tile);
    ui.MoveTo(tile.CenterPoint());
    ui.Click(tile.CenterPoint());
    ui.Pump();
    ASSERT_TRUE(view->pictureWindow.IsWindowVisible());
    CRect picture;
    view->pictureWindow.GetWindowRect(&picture);
    EXPECT_EQ(picture.left, placed.left + 82 + 2);
    EXPECT_EQ(picture.bottom, placed.top);
    EXPECT_EQ(view->pictureWindow.timeText.text, FaceTimeText(view->faces[13].time));
    if (const char* folder = std::getenv("VELA_SCREENSHOT_DIR")) {
        std::filesystem::create_directories(folder);
        EXPECT_TRUE(ui.Screenshot(nullptr, std::string(folder) + "/face-view.png"));
    }

    // Closing asks for the stop; its answer hides the view and its picture, and no face follows.
    view->SendMessage(WM_CLOSE);
    Run(200);
    EXPECT_FALSE(view->IsWindowVisible());
    EXPECT_FALSE(view->pictureWindow.IsWindowVisible());
    EXPECT_FALSE(context->Corvex()->GetWindowChannelFlag("1001", 2, windowId));
    const std::size_t faces = view->faces.size();
    Run(4000);
    EXPECT_EQ(view->faces.size(), faces);
}

TEST_F(ManageDlgSite, FourLivePanesShowTheirPicturesInTheSkinnedFrame)
{
    const struct {
        const char* device;
        int channel;
        const wchar_t* caption;
    } opened[] = {{"1001", 0, L"01-Main entrance"}, {"1001", 1, L"02-Reception"}, {"1003", 0, L"03-Gate camera"},
                  {"1002", 0, nullptr}};
    for (int i = 0; i < 4; ++i) {
        dialog->SelectWindow(i);
        const int window = dialog->FindFreeWindow();
        ASSERT_EQ(window, dialog->grid.GetWindowHandle(i));
        Open(window, opened[i].device, opened[i].channel);
    }
    Run(800);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_FALSE(Idle(i));
        if (opened[i].caption != nullptr)
            EXPECT_EQ(Caption(i), opened[i].caption);
        else
            EXPECT_EQ(Caption(i).rfind(L"04-", 0), 0u);
    }
    ASSERT_NE(dialog->deviceTree, nullptr);
    dialog->deviceTree->SendMessage(WM_DEVICE_LIST_CHANGED);
    ui.Pump();
    // The frame around the grid comes from the skin.
    HDC dc = GetDC(dialog->GetSafeHwnd());
    const COLORREF frame = GetPixel(dc, 4, 300);
    ReleaseDC(dialog->GetSafeHwnd(), dc);
    EXPECT_NE(frame, RGB(0, 0, 0));
    if (const char* folder = std::getenv("VELA_SCREENSHOT_DIR")) {
        std::filesystem::create_directories(folder);
        EXPECT_TRUE(ui.Screenshot(host, std::string(folder) + "/manage-4-live.png"));
    }
}

// The status area under the grid draws its clock and alarm count as the bottom toolbar does:
// the clock in cyan, and no count at all while no alarm waits.
TEST_F(ManageDlgSite, TheStatusAreaShowsTheClockInCyanAndNoCountWithoutAlarms)
{
    dialog->Invalidate(FALSE);
    ui.Pump();
    HDC dc = GetDC(dialog->GetSafeHwnd());
    auto count = [&](const RECT& area, COLORREF colour) {
        int n = 0;
        for (int y = area.top; y < area.bottom; ++y)
            for (int x = area.left; x < area.right; ++x)
                n += GetPixel(dc, x, y) == colour;
        return n;
    };
    auto kinds = [&](const RECT& area) {
        std::set<COLORREF> seen;
        for (int y = area.top; y < area.bottom; ++y)
            for (int x = area.left; x < area.right; ++x)
                seen.insert(GetPixel(dc, x, y));
        return seen.size();
    };
    const RECT clock{862, 732, 1012, 760};
    const RECT alarms{810, 732, 862, 760};
    const int cyan = count(clock, RGB(5, 212, 230));
    const int white = count(clock, RGB(255, 255, 255)) + count(alarms, RGB(255, 255, 255));
    const std::size_t alarmColours = kinds(alarms);
    ReleaseDC(dialog->GetSafeHwnd(), dc);
    EXPECT_GT(cyan, 40) << "the clock's digits are cyan";
    EXPECT_EQ(white, 0) << "nothing of the status area is written in white";
    EXPECT_LE(alarmColours, 2u) << "the count's field holds no digit, only its background";
}

}  // namespace

namespace {

TEST_F(ManageDlgSite, ChannelsOpenFromTheDeviceTreeIntoTheNextPanesAndByDropOntoAPane)
{
    CDeviceTreeDlg* panel = dialog->deviceTree;
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->IsWindowVisible()) << "the tree is the right column's first page";
    panel->SendMessage(WM_DEVICE_LIST_CHANGED);
    ui.Pump();
    HWND tree = panel->Tree().GetSafeHwnd();
    HTREEITEM recorder = panel->Tree().FindNodeItem(FL_NODE_DEVICE, "1001");
    ASSERT_NE(recorder, nullptr);
    vela::automation::ExpandTreeItem(ui, tree, recorder);
    auto itemPoint = [&](const wchar_t* key) {
        HTREEITEM item = panel->Tree().FindChannelItemByKey(key);
        EXPECT_NE(item, nullptr);
        panel->Tree().EnsureVisible(item);
        CRect row;
        panel->Tree().GetItemRect(item, &row, TRUE);
        POINT point{row.CenterPoint().x, row.CenterPoint().y};
        ClientToScreen(tree, &point);
        return point;
    };

    dialog->SelectWindow(0);
    ui.DoubleClick(itemPoint(L"100100"));
    Run(300);
    EXPECT_EQ(Caption(0), L"01-Main entrance");
    EXPECT_EQ(dialog->GetSelectedWindow(), 1) << "the next pane is selected for the next channel";
    ui.DoubleClick(itemPoint(L"100101"));
    Run(300);
    EXPECT_EQ(Caption(1), L"02-Reception");

    // Dropping a channel on a pane replaces what it shows.
    ui.Drag(itemPoint(L"100102"), vela::automation::Session::CentreOf(PaneWindow(0)), 8);
    Run(300);
    EXPECT_EQ(Caption(0), L"01-Lift hall");
    EXPECT_EQ(dialog->CountWindowsShowingChannel("1001", 0), 0);
}

// The disk notice follows the context's flag: shown in red over the dialog's corner, back whenever
// the bar's own close ended it while the disk stays short, closed once the flag clears.
TEST_F(ManageDlgSite, DiskNoticeFollowsTheContextFlag)
{
    auto noticeShown = [&] {
        HWND bar = dialog->msgBar.BarDialog();
        if (bar == nullptr || !IsWindowVisible(bar))
            return false;
        return ui.Text(GetDlgItem(bar, IDC_MSG_BAR_TEXT)).find(L"SS disk space not enough") == 0;
    };
    // The storage watch would set the flag from the volumes' free space; the test sets it itself.
    StopContextRecordPlans(*context);
    Run(1500);
    EXPECT_FALSE(dialog->msgBar.IsRunning()) << "no notice while the disk has room";

    context->SetDiskSpaceLow(true);
    Run(1000);
    ASSERT_TRUE(noticeShown());
    HWND edit = GetDlgItem(dialog->msgBar.BarDialog(), IDC_MSG_BAR_TEXT);
    CHARRANGE range{0, 1};
    SendMessageW(edit, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&range));
    CHARFORMAT2 format{};
    format.cbSize = sizeof format;
    SendMessageW(edit, EM_GETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&format));
    EXPECT_EQ(format.crTextColor, RGB(255, 0, 0));
    RECT bar{};
    GetWindowRect(dialog->msgBar.BarDialog(), &bar);
    EXPECT_EQ(bar.left, 5);
    EXPECT_EQ(bar.bottom, 768);
    if (const char* folder = std::getenv("VELA_SCREENSHOT_DIR")) {
        std::filesystem::create_directories(folder);
        EXPECT_TRUE(ui.Screenshot(nullptr, std::string(folder) + "/manage-disk-notice.png"));
    }

    // The bar's own close ends it two seconds on; the next tick brings the notice back.
    for (int i = 0; i < 400 && dialog->msgBar.IsRunning(); ++i)
        Run(10);
    ASSERT_FALSE(dialog->msgBar.IsRunning());
    Run(1100);
    EXPECT_TRUE(noticeShown());

    context->SetDiskSpaceLow(false);
    Run(1100);
    EXPECT_FALSE(dialog->msgBar.IsRunning());
    Run(3000);
    EXPECT_FALSE(dialog->msgBar.IsRunning()) << "nothing comes back once the flag cleared";
}

TEST_F(ManageDlgSite, ThePaneMenusTaskItemOpensTheSaveToTaskDialogOverTheMainDialog)
{
    Open(dialog->grid.GetWindowHandle(0), "1001", 0);
    Run(300);
    ASSERT_FALSE(Idle(0));
    CSaveToTaskDlg& save = dialog->taskEditors->saveToTaskDlg;
    ASSERT_TRUE(save.GetSafeHwnd() == nullptr || !save.IsWindowVisible());
    LocalSettings local;
    local.userLevel = 2;
    local.rights.flags[2] = 1;
    dialog->settings = &local;
    const bool chosen = ChoosePaneMenuItem(ui, dialog->windowMenu, PaneWindow(0), IDC_MENU_TASK);
    dialog->settings = nullptr;
    ASSERT_TRUE(chosen);
    ASSERT_NE(save.GetSafeHwnd(), nullptr);
    EXPECT_TRUE(save.IsWindowVisible());
    EXPECT_FALSE(ui.Text(save.GetDlgItem(IDC_SAVE_TASK_NAME)->GetSafeHwnd()).empty()) << "a name is proposed";
    CRect main, shown;
    dialog->GetWindowRect(&main);
    save.GetWindowRect(&shown);
    EXPECT_EQ(shown.CenterPoint().x, main.CenterPoint().x);
    save.ShowWindow(SW_HIDE);
}

// With the device tree panel's favourites page, a window of its own.
class ManageDlgFavoriteSite : public ManageDlgSite {
public:
    void SetUp() override
    {
        RegisterFavoritePageResources();
        ManageDlgSite::SetUp();
    }
};

// The pane menu's "PlayPb" plays the pane's channel on the playback page, and its "Favorite" saves
// the pane as a favourite named after the channel.
TEST_F(ManageDlgFavoriteSite, ThePaneMenuPlaysThePanesChannelBackAndSavesItAsAFavourite)
{
    CDeviceTreeDlg* panel = dialog->deviceTree;
    ASSERT_NE(panel, nullptr);
    panel->SendMessage(WM_DEVICE_LIST_CHANGED);
    Open(dialog->grid.GetWindowHandle(0), "1001", 0);
    Run(300);
    ASSERT_FALSE(Idle(0));
    CFLDevice* device = context->OrganizationCache().FindDevice("1001");
    ASSERT_NE(device, nullptr);
    CFLChannel* channel = context->OrganizationCache().FindDeviceChannel(device, 0);
    ASSERT_NE(channel, nullptr);

    ASSERT_TRUE(dialog->CanPlaybackWindow(dialog->grid.GetWindowHandle(0)));
    EXPECT_FALSE(dialog->CanPlaybackWindow(dialog->grid.GetWindowHandle(1))) << "a pane that plays nothing";
    ui.RightClick(PaneWindow(0));
    ui.Pump();
    CMenuButton& playItem = dialog->windowMenu.locateMenu.skinItems.playback;
    ASSERT_TRUE(playItem.IsWindowEnabled());
    dialog->windowMenu.locateMenu.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_MENU_PLAYBACK, BN_CLICKED),
                                              reinterpret_cast<LPARAM>(playItem.GetSafeHwnd()));
    ui.Pump();
    CVideoImplementation* module = PlaybackModule();
    ASSERT_NE(module, nullptr);
    EXPECT_TRUE(module->IsWindowVisible());
    CPlaybackDlg* page = context->GetWindow<CPlaybackDlg>();
    ASSERT_NE(page, nullptr);
    HTREEITEM played = page->Tree().FindChannelItemByKey(CString(std::to_wstring(channel->channelId).c_str()));
    ASSERT_NE(played, nullptr);
    EXPECT_EQ(page->Tree().GetSelectedItem(), played);
    DestroyPlaybackModule();

    CUserFavoriteDlg& favorites = panel->FavoritePage();
    TempFolder folder;
    favorites.LoadFavorites(folder.Path(), L"admin", L"127.0.0.1");
    const std::size_t before = favorites.MapSize();
    ui.RightClick(PaneWindow(0));
    ui.Pump();
    CMenuButton& favoriteItem = dialog->windowMenu.saveMenu.skinItems.favorite;
    ASSERT_TRUE(favoriteItem.IsWindowEnabled());
    dialog->windowMenu.saveMenu.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_MENU_FAVORITE, BN_CLICKED),
                                            reinterpret_cast<LPARAM>(favoriteItem.GetSafeHwnd()));
    ui.Pump();
    ASSERT_NE(dialog->favoriteChooser, nullptr);
    CSelFavFolderDlg& chooser = *dialog->favoriteChooser;
    ASSERT_TRUE(chooser.IsWindowVisible());
    EXPECT_EQ(ui.Text(chooser.GetDlgItem(IDC_FAV_NAME)->GetSafeHwnd()),
              Utf8ToWide(FieldText(channel->name, 32)))
        << "the channel's name is proposed";
    EXPECT_EQ(chooser.IsDlgButtonChecked(IDC_FAV_CURRENT_PANE), BST_CHECKED);
    CRect main, shown;
    dialog->GetWindowRect(&main);
    chooser.GetWindowRect(&shown);
    EXPECT_LE(std::abs(shown.CenterPoint().x - main.CenterPoint().x), 1);
    EXPECT_LE(std::abs(shown.CenterPoint().y - main.CenterPoint().y), 1);
    ui.Click(chooser.GetDlgItem(IDOK)->GetSafeHwnd());
    ui.Pump();
    EXPECT_FALSE(chooser.IsWindowVisible());
    EXPECT_EQ(favorites.MapSize(), before + 1);
}

// The pane menu's "MapPos" is offered for a camera a map holds and shows the map turned to it.
TEST_F(ManageDlgSite, ThePaneMenuLocatesACameraTheMapHolds)
{
    CPictureDlg* map = context->GetWindow<CPictureDlg>();
    ASSERT_NE(map, nullptr);
    map->mapXmlPath = CString(Utf8ToWide(std::string(VELA_PROGRAM_DIR) + "/admin/map/map.xml").c_str());
    ASSERT_EQ(map->LoadMapDocument(), 0);
    Open(dialog->grid.GetWindowHandle(0), "1003", 0);
    Run(300);
    ASSERT_FALSE(Idle(0));
    EXPECT_TRUE(dialog->IsWindowOnMap(dialog->grid.GetWindowHandle(0)));
    EXPECT_FALSE(dialog->IsWindowOnMap(dialog->grid.GetWindowHandle(1))) << "a pane that plays nothing";

    ui.RightClick(PaneWindow(0));
    ui.Pump();
    CMenuButton& mapItem = dialog->windowMenu.locateMenu.skinItems.map;
    ASSERT_TRUE(mapItem.IsWindowEnabled());
    ASSERT_FALSE(map->IsWindowVisible());
    dialog->windowMenu.locateMenu.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_MENU_MAP, BN_CLICKED),
                                              reinterpret_cast<LPARAM>(mapItem.GetSafeHwnd()));
    ui.Pump();
    EXPECT_TRUE(map->IsWindowVisible());
    map->ShowWindow(SW_HIDE);
}

// Without the right for a window no route opens it: the pane menu's items are greyed like the
// buttons, and the buttons, the floating tool bar and the page commands open nothing.
TEST_F(ManageDlgSite, EveryRouteToAWindowFollowsTheUsersRightForIt)
{
    CPictureDlg* map = context->GetWindow<CPictureDlg>();
    ASSERT_NE(map, nullptr);
    map->mapXmlPath = CString(Utf8ToWide(std::string(VELA_PROGRAM_DIR) + "/admin/map/map.xml").c_str());
    ASSERT_EQ(map->LoadMapDocument(), 0);
    dialog->SelectWindow(0);
    Open(dialog->grid.GetWindowHandle(0), "1003", 0);
    Run(300);
    ASSERT_FALSE(Idle(0));
    ASSERT_TRUE(dialog->IsWindowOnMap(dialog->grid.GetWindowHandle(0)));

    LocalSettings limited;
    limited.userLevel = 2;
    limited.windowToolbar = L"1";
    dialog->settings = &limited;
    auto withoutRights = [&](std::initializer_list<int> rights) {
        std::memset(limited.rights.flags, 1, sizeof limited.rights.flags);
        for (int right : rights)
            limited.rights.flags[right] = 0;
        dialog->bottomTool->ApplyUserRights();
        ui.Pump();
    };
    auto paneMenuItemEnabled = [&](CMenuButton& item) {
        ui.RightClick(PaneWindow(0));
        ui.Pump();
        const bool enabled = item.IsWindowEnabled() != FALSE;
        ui.PressKey(VK_ESCAPE);
        ui.Pump();
        return enabled;
    };
    auto press = [&](UINT id) {
        CWnd* button = dialog->ButtonWindow(id);
        ASSERT_NE(button, nullptr) << id;
        EXPECT_FALSE(button->IsWindowEnabled()) << id;
        ui.Click(button->GetSafeHwnd());
        ui.Pump();
    };

    withoutRights({20});
    EXPECT_FALSE(paneMenuItemEnabled(dialog->windowMenu.locateMenu.skinItems.map)) << "Go To Map Position";
    press(4990);
    EXPECT_FALSE(map->IsWindowVisible()) << "the map stays shut";

    withoutRights({6, 7, 8, 9});
    EXPECT_FALSE(paneMenuItemEnabled(dialog->windowMenu.locateMenu.skinItems.playback)) << "Go To Playback";
    press(4989);
    MoveOverPane(0, ToolBarCorner(0));
    ASSERT_TRUE(dialog->windowToolBar.IsWindowVisible());
    ui.Click(dialog->windowToolBar.skin.playback.GetSafeHwnd());
    ui.Pump();
    EXPECT_TRUE(PlaybackModule() == nullptr || !PlaybackModule()->IsWindowVisible()) << "the playback stays shut";

    withoutRights({10});
    press(4988);
    CAlarmDlg* centre = context->GetWindow<CAlarmDlg>();
    EXPECT_TRUE(centre == nullptr || !centre->IsWindowVisible()) << "the alarm centre stays shut";

    withoutRights({21});
    press(5276);
    auto* config = dynamic_cast<CDialog*>(dialog->Panel(244));
    EXPECT_TRUE(config == nullptr || !config->IsWindowVisible()) << "the Settings page stays shut";

    // With every right the same pane menu item goes to the map.
    withoutRights({});
    ASSERT_TRUE(paneMenuItemEnabled(dialog->windowMenu.locateMenu.skinItems.map));
    dialog->settings = nullptr;
}

TEST(ManageDlgRules, SnapshotNamesTellDepartmentDeviceAndChannelAndStayInTheirFolder)
{
    CFLDepartment department;
    department.departmentId = 4;
    std::strcpy(department.name, "Car park");
    CFLDepartment unsafe;
    unsafe.departmentId = 7;
    std::strcpy(unsafe.name, "A/B:C");
    CFLDevice recorder;
    std::strcpy(recorder.deviceId, "1001");
    std::strcpy(recorder.name, "Lobby DVR");
    std::strcpy(recorder.deviceType, "DVR");
    CFLDevice camera;
    std::strcpy(camera.deviceId, "1003");
    std::strcpy(camera.name, "Gate camera");
    std::strcpy(camera.deviceType, "IPC");
    CFLDevice climbing;
    std::strcpy(climbing.deviceId, "..");
    std::strcpy(climbing.name, "..\\up*?");
    std::strcpy(climbing.deviceType, "DVR");
    CFLChannel channel;
    channel.number = 12;
    std::strcpy(channel.name, "Yard \"north\"|<1>");
    SYSTEMTIME now{};
    now.wHour = 23;
    now.wMinute = 59;
    now.wSecond = 5;
    const struct {
        const CFLDepartment* department;
        const CFLDevice* device;
        const CFLChannel* channel;
        const wchar_t* name;
    } cases[] = {
        {&department, &recorder, &channel, L"Car park(4)_Lobby DVR(1001)_Yard _north___1_(12)_235905.bmp"},
        {&department, &camera, nullptr, L"Car park(4)_Gate camera(1003)_Gate camera(0)_235905.bmp"},
        {&unsafe, &climbing, &channel, L"A_B_C(7)_.._up__(__)_Yard _north___1_(12)_235905.bmp"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SnapshotFileName(*c.department, *c.device, c.channel, now), c.name);
    }
}

// The pane menu's "CatchPIC" saves the pane's picture under the user's day folder and logs it;
// "Color" opens the colour dialog on the pane's channel.
TEST_F(ManageDlgSite, SnapshotAndColourFromThePaneMenu)
{
    RegisterSkinControlResources();
    InstallSkinServices(SkinServices{&ProgramSkinBitmap, [](const CString& key) { return key; }, nullptr,
                                     [&] { return context->Corvex(); }});
    LocalSettings local;
    local.picturePath = (folder / "PIC").wstring().c_str();
    local.userName = L"admin";
    dialog->settings = &local;
    Open(dialog->grid.GetWindowHandle(0), "1001", 1);
    Open(dialog->grid.GetWindowHandle(1), "1003", 0);
    Run(300);
    ASSERT_EQ(Caption(0), L"01-Reception");

    ui.Click(PaneWindow(0));
    ASSERT_TRUE(ChoosePaneMenuItem(ui, dialog->windowMenu, PaneWindow(0), IDC_MENU_SNAPSHOT));
    Run(100);
    ui.Click(PaneWindow(1));
    ASSERT_TRUE(ChoosePaneMenuItem(ui, dialog->windowMenu, PaneWindow(1), IDC_MENU_SNAPSHOT));
    Run(100);
    const std::filesystem::path day = folder / "PIC" / "admin" / "20231114";
    for (const char* name : {"Head office(1)_Lobby DVR(1001)_Reception(1)_221320.bmp",
                             "Head office(1)_Gate camera(1003)_Gate camera(0)_221320.bmp"}) {
        SCOPED_TRACE(name);
        const std::filesystem::path file = day / name;
        ASSERT_TRUE(std::filesystem::exists(file));
        auto bitmap = static_cast<HBITMAP>(LoadImageW(nullptr, file.wstring().c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE));
        ASSERT_NE(bitmap, nullptr) << "a picture the viewer can open";
        BITMAP info{};
        GetObjectW(bitmap, sizeof info, &info);
        EXPECT_GT(info.bmWidth, 0);
        DeleteObject(bitmap);
    }
    auto logged = LogsWith("CatchPICSuccess Path:");
    ASSERT_EQ(logged.size(), 2u);
    EXPECT_NE(logged[0].find("Reception(1)_221320.bmp"), std::string::npos) << logged[0];

    // An empty pane takes no picture; a folder that cannot be made says so and logs nothing.
    dialog->SelectWindow(2);
    dialog->OnCatchPicture();
    Run(100);
    EXPECT_EQ(LogsWith("CatchPIC").size(), 2u);
    std::ofstream(folder / "blocker") << "x";
    local.picturePath = (folder / "blocker" / "PIC").wstring().c_str();
    ui.AnswerMessageBoxes(IDOK);
    dialog->SelectWindow(0);
    dialog->OnCatchPicture();
    Run(100);
    ASSERT_EQ(ui.MessageBoxes().size(), 1u);
    EXPECT_EQ(ui.MessageBoxes().back().text, L"The path is wrong!");
    EXPECT_EQ(LogsWith("CatchPIC").size(), 2u);

    // The colour dialog is titled with the device, and the channel unless the device is a camera,
    // and shows the channel's values.
    context->Corvex()->SetVideoColor("1001", 1, 35, 60, 45, 70);
    ASSERT_TRUE(ChoosePaneMenuItem(ui, dialog->windowMenu, PaneWindow(0), IDC_MENU_COLOR));
    CColorDlg& colour = dialog->deviceTree->colorDlg;
    ASSERT_NE(colour.GetSafeHwnd(), nullptr);
    EXPECT_TRUE(colour.IsWindowVisible());
    EXPECT_EQ(ui.Text(colour.GetSafeHwnd()), L"Lobby DVR(Reception)");
    EXPECT_EQ(colour.closed, 0);
    EXPECT_EQ(std::vector<int>(colour.shownValues, colour.shownValues + 4), std::vector<int>({35, 60, 45, 70}));
    if (const char* shots = std::getenv("VELA_SCREENSHOT_DIR")) {
        std::filesystem::create_directories(shots);
        EXPECT_TRUE(ui.Screenshot(nullptr, std::string(shots) + "/manage-colour-dialog.png"));
    }
    ui.Click(PaneWindow(1));
    ASSERT_TRUE(ChoosePaneMenuItem(ui, dialog->windowMenu, PaneWindow(1), IDC_MENU_COLOR));
    EXPECT_EQ(ui.Text(colour.GetSafeHwnd()), L"Gate camera");
    EXPECT_EQ(colour.channel, 0);
    colour.DestroyWindow();
    dialog->settings = nullptr;
}

// "Start Record" writes the pane's channel into a growing file of the user's day folder until
// "End Record"; the pane menu follows the library's record state.
TEST_F(ManageDlgSite, LocalRecordingFromThePaneMenu)
{
    LocalSettings local;
    local.recordPath = (folder / "Record").wstring().c_str();
    local.userName = L"admin";
    local.recordMinutes = L"30";
    dialog->settings = &local;
    Open(dialog->grid.GetWindowHandle(0), "1001", 1);
    Run(300);
    ASSERT_EQ(Caption(0), L"01-Reception");

    // The recording mark is the amber dot among the marks at the pane's top right.
    const auto recordMarked = [&] {
        ui.Pump();
        RECT client;
        GetClientRect(PaneWindow(0), &client);
        HDC dc = GetDC(PaneWindow(0));
        bool found = false;
        for (int y = 0; y < 40 && !found; ++y)
            for (int x = client.right - 80; x < client.right && !found; ++x)
                found = GetPixel(dc, x, y) == RGB(250, 190, 40);
        ReleaseDC(PaneWindow(0), dc);
        return found;
    };
    ASSERT_TRUE(ChoosePaneMenuItem(ui, dialog->windowMenu, PaneWindow(0), IDC_MENU_RECORD));
    Run(1500);
    EXPECT_TRUE(recordMarked()) << "the pane shows that its channel records";
    const std::filesystem::path file =
        folder / "Record" / "admin" / "20231114" / "Head office(1)_Lobby DVR(1001)_Reception(1)_221320.dav";
    ASSERT_TRUE(std::filesystem::exists(file));
    EXPECT_GT(context->Corvex()->GetRecordState("1001", 1, 1), 0);
    EXPECT_EQ(Count(206), 1);
    ASSERT_EQ(dialog->manualRecords.size(), 1u);
    const auto grown = std::filesystem::file_size(file);
    Run(2000);
    EXPECT_GT(std::filesystem::file_size(file), grown) << "the file grows while the recording runs";
    if (const char* shots = std::getenv("VELA_SCREENSHOT_DIR")) {
        std::filesystem::create_directories(shots);
        EXPECT_TRUE(ui.Screenshot(host, std::string(shots) + "/manage-recording-pane.png"));
    }

    ASSERT_TRUE(ChoosePaneMenuItem(ui, dialog->windowMenu, PaneWindow(0), IDC_MENU_RECORD_ON));
    Run(1500);
    EXPECT_FALSE(recordMarked());
    if (const char* shots = std::getenv("VELA_SCREENSHOT_DIR")) {
        EXPECT_TRUE(ui.Screenshot(host, std::string(shots) + "/manage-record-ended.png"));
    }
    EXPECT_EQ(Count(207), 1);
    EXPECT_TRUE(dialog->manualRecords.empty());
    EXPECT_EQ(context->Corvex()->GetRecordState("1001", 1, 1), 0);
    const auto stopped = std::filesystem::file_size(file);
    Run(2000);
    EXPECT_EQ(std::filesystem::file_size(file), stopped);
    dialog->settings = nullptr;
}

// Each recording owns its day splitter: stopping one leaves the other to move into the next day's
// folder at midnight; a camera records as channel 0 named after itself.
TEST_F(ManageDlgSite, RecordingsCrossMidnightEachWithItsOwnSplitter)
{
    LocalSettings local;
    local.recordPath = (folder / "Record").wstring().c_str();
    local.userName = L"admin";
    local.recordMinutes = L"30";
    dialog->settings = &local;
    Open(dialog->grid.GetWindowHandle(0), "1001", 1);
    Open(dialog->grid.GetWindowHandle(1), "1003", 0);
    Run(300);
    // 22:13:20.3 now; on to 23:59:58.
    PlatformClock::Advance((23 * 3600 + 59 * 60 + 58 - (22 * 3600 + 13 * 60 + 20)) * 1000ULL - 300);
    Run(10);
    dialog->SelectWindow(0);
    dialog->OnRecord();
    dialog->SelectWindow(1);
    dialog->OnRecord();
    Run(1000);
    const std::filesystem::path day = folder / "Record" / "admin" / "20231114";
    EXPECT_TRUE(std::filesystem::exists(day / "Head office(1)_Lobby DVR(1001)_Reception(1)_235958.dav"));
    EXPECT_TRUE(std::filesystem::exists(day / "Head office(1)_Gate camera(1003)_Gate camera(0)_235958.dav"));
    ASSERT_EQ(dialog->manualRecords.size(), 2u);

    dialog->SelectWindow(0);
    dialog->OnRecord();
    EXPECT_EQ(dialog->manualRecords.size(), 1u);
    Run(3000);
    const std::filesystem::path next = folder / "Record" / "admin" / "20231115";
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(next))
        names.push_back(entry.path().filename().string());
    ASSERT_EQ(names.size(), 1u) << "only the running recording moves on";
    EXPECT_EQ(names[0].rfind("Head office(1)_Gate camera(1003)_Gate camera(0)_0000", 0), 0u) << names[0];
    EXPECT_GT(context->Corvex()->GetRecordState("1003", 0, 1), 0);
    EXPECT_EQ(context->Corvex()->GetRecordState("1001", 1, 1), 0);
    dialog->settings = nullptr;
}

// Closing leaves task-driven and empty panes alone; closing all clears every pane's caption and
// marks.
TEST_F(ManageDlgSite, ClosingPanesLeavesTaskPanesAndClearsCaptionsAndMarks)
{
    Open(dialog->grid.GetWindowHandle(0), "1001", 0);
    Open(dialog->grid.GetWindowHandle(1), "1003", 0);
    Open(dialog->grid.GetWindowHandle(2), "1001", 2);
    Run(300);
    ASSERT_EQ(Caption(2), L"03-Lift hall");
    const int taskWindow = dialog->grid.GetWindowHandle(1);
    dialog->grid.SetWindowStatus(taskWindow, 1, 6, 2);
    ASSERT_EQ(dialog->grid.GetWindowState(taskWindow), 2);

    const auto closes = [&] { return Count(203); };
    const int before = closes();
    for (int pane : {1, 3}) {
        dialog->SelectWindow(pane);
        dialog->OnCloseWindow();
    }
    Run(300);
    EXPECT_EQ(closes(), before) << "a task's pane and an empty pane close nothing";
    EXPECT_EQ(Caption(1), L"02-Gate camera");

    dialog->grid.SetWindowStatus(taskWindow, 5, 6, 2);
    EXPECT_EQ(dialog->grid.GetWindowState(taskWindow), 1);
    dialog->OnCloseAllWindows();
    Run(300);
    EXPECT_EQ(closes(), before + 3);
    for (int pane = 0; pane < 3; ++pane) {
        SCOPED_TRACE(pane);
        EXPECT_TRUE(Idle(pane));
        EXPECT_EQ(Caption(pane), L"");
        const std::vector<COLORREF> strip = Pixels(pane, 4);
        EXPECT_EQ(std::count(strip.begin(), strip.end(), RGB(70, 200, 110)), 0) << "no mark stays";
    }
}

// The keyboard's pane number selects within the page, or widens the layout from the number on.
TEST_F(ManageDlgSite, SelectWindowByNumberWidensTheLayoutToHoldThePane)
{
    EXPECT_EQ(SelectionLayoutCount(32), 36);
    EXPECT_EQ(SelectionLayoutCount(10), 13) << "the keyboard skips the ten-pane layout";
    EXPECT_EQ(SelectionLayoutCount(2), 4);

    dialog->OnSplitScreen(4724);
    dialog->SelectWindow(20);
    ui.Pump();
    ASSERT_EQ(dialog->GetFirstVisibleWindow(), 16);
    dialog->SelectWindowByNumber(20);
    EXPECT_EQ(dialog->GetSelectedWindow(), 19);
    EXPECT_EQ(dialog->GetWindowCount(), 16) << "a pane on the page is only selected";

    dialog->SelectWindowByNumber(1);
    ui.Pump();
    EXPECT_EQ(dialog->GetWindowCount(), 36);
    EXPECT_EQ(dialog->GetFirstVisibleWindow(), 0);
    EXPECT_EQ(dialog->GetSelectedWindow(), 0);
    EXPECT_EQ(ShownPanes(), 36);

    dialog->SelectWindowByNumber(0);
    dialog->SelectWindowByNumber(-3);
    EXPECT_EQ(dialog->GetSelectedWindow(), 0);
    dialog->SelectWindowByNumber(150);
    ui.Pump();
    EXPECT_EQ(dialog->GetWindowCount(), 100);
    EXPECT_EQ(dialog->GetSelectedWindow(), 99);
    EXPECT_EQ(ShownPanes(), 100);
}

}  // namespace

namespace {

// A right-click on a playing pane opens the skinned pane menu at the cursor, titled after the
// pane (the menu is made by the first); its close item closes the pane at once and hides the menu.
TEST_F(ManageDlgSite, RightClickOpensThePaneMenuWhoseCloseItemClosesThePane)
{
    Open(dialog->grid.GetWindowHandle(0), "1001", 0);
    Run(300);
    ASSERT_FALSE(Idle(0));
    EXPECT_EQ(dialog->windowMenu.GetSafeHwnd(), nullptr);
    const POINT at = vela::automation::Session::CentreOf(PaneWindow(0));
    ui.RightClick(at);
    ui.Pump();
    CMenuDlg& menu = dialog->windowMenu;
    ASSERT_TRUE(IsWindowVisible(menu.GetSafeHwnd()));
    RECT rect{};
    GetWindowRect(menu.GetSafeHwnd(), &rect);
    EXPECT_EQ(rect.left, at.x);
    EXPECT_EQ(rect.top, at.y);
    EXPECT_EQ(menu.skinItems.title.Caption(), CString(L"Window:1"));
    EXPECT_TRUE(IsWindowEnabled(menu.skinItems.snapshot.GetSafeHwnd()));
    EXPECT_TRUE(IsWindowEnabled(menu.skinItems.close.GetSafeHwnd()));
    if (const char* folder = std::getenv("VELA_SCREENSHOT_DIR")) {
        ui.MoveTo(vela::automation::Session::CentreOf(menu.skinItems.tvWall.GetSafeHwnd()));
        ui.Pump();
        std::filesystem::create_directories(folder);
        EXPECT_TRUE(ui.Screenshot(nullptr, std::string(folder) + "/manage-pane-menu.png"));
    }

    ui.Click(menu.skinItems.close.GetSafeHwnd());
    Run(300);
    EXPECT_FALSE(IsWindowVisible(menu.GetSafeHwnd()));
    EXPECT_TRUE(Idle(0));

    // On the empty pane now, the video items are off.
    ui.RightClick(at);
    ui.Pump();
    EXPECT_TRUE(IsWindowVisible(menu.GetSafeHwnd()));
    EXPECT_FALSE(IsWindowEnabled(menu.skinItems.snapshot.GetSafeHwnd()));
    EXPECT_TRUE(IsWindowEnabled(menu.skinItems.close.GetSafeHwnd()));
}

// At nine and sixteen panes the test picture's first lines (the device's name, the channel) fall
// where a caption band at the top is drawn: the picture lies below the band, and shows whole.
TEST_F(ManageDlgSite, ThePicturesFirstLinesShowBelowTheCaptionBandAtNineAndSixteenPanes)
{
    // Captions "Enable"d, "Middle" size, "LeftU": the band at the top.
    dialog->ApplyOsdStyle(RGB(255, 255, 255), RGB(50, 50, 50), 1, 0, 0);
    // The split buttons of nine and sixteen panes, the fifth and eighth.
    for (const int position : {4, 7}) {
        SCOPED_TRACE(kLayoutCounts[position]);
        HWND button = ui.Control(dialog->GetSafeHwnd(), static_cast<int>(IDC_SPLIT_1) + position);
        ASSERT_NE(button, nullptr);
        ui.Click(button);
        ui.Pump();
        ASSERT_EQ(dialog->GetWindowCount(), kLayoutCounts[position]);
        if (Idle(0))
            Open(dialog->grid.GetWindowHandle(0), "1001", 0);
        Run(800);
        ASSERT_FALSE(Idle(0));
        const long band = dialog->grid.GetCaptionHeight(dialog->grid.GetWindowHandle(0));
        ASSERT_EQ(band, 22);
        RECT client;
        GetClientRect(PaneWindow(0), &client);
        // The picture's top left corner as the stream made it: its caption box's first two lines.
        std::vector<COLORREF> made;
        int width = 0, rows = 0;
        ASSERT_TRUE(ReadVideoFrame(PaneWindow(0), [&](const VideoFrame& frame) {
            EXPECT_EQ(frame.width, client.right);
            EXPECT_EQ(frame.height, client.bottom - band) << "the picture is made for the room below the band";
            width = std::min(frame.width, 120);
            rows = std::min(frame.height, 20);
            for (int y = 0; y < rows; ++y)
                for (int x = 0; x < width; ++x) {
                    const std::uint32_t p = frame.pixels[static_cast<std::size_t>(y) * frame.stride + x];
                    made.push_back(RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF));
                }
        }));
        ASSERT_EQ(rows, 20);
        int letters = 0;
        for (COLORREF c : made)
            letters += c == RGB(255, 255, 255);
        ASSERT_GT(letters, 20) << "the device's name is in the picture's first lines";
        // What the pane shows under its band: those lines, whole, the first one right below it.
        ui.Pump();
        HDC dc = GetDC(PaneWindow(0));
        int differ = 0;
        for (int y = 0; y < rows; ++y)
            for (int x = 1; x < width; ++x)
                differ += GetPixel(dc, x, band + y) != made[static_cast<std::size_t>(y) * width + x];
        ReleaseDC(PaneWindow(0), dc);
        EXPECT_EQ(differ, 0) << "of " << rows * (width - 1) << " pixels of the picture's first lines";
    }
}

TEST_F(ManageDlgSite, OsdStyleColoursThePaneCaptionBand)
{
    Open(dialog->grid.GetWindowHandle(0), "1001", 1);
    Run(300);
    RECT client;
    GetClientRect(PaneWindow(0), &client);
    auto shot = [&](const char* name) {
        if (const char* folder = std::getenv("VELA_SCREENSHOT_DIR")) {
            std::filesystem::create_directories(folder);
            ui.Pump();
            EXPECT_TRUE(ui.Screenshot(PaneWindow(0), std::string(folder) + "/" + name));
        }
    };
    shot("osd-before.png");
    // Size "Small", place "LeftU", "Enable" (0): the local settings' indexes.
    dialog->ApplyOsdStyle(RGB(255, 255, 255), RGB(0, 0, 128), 2, 0, 0);
    EXPECT_EQ(Pixel(0, client.right * 3 / 4, 3), RGB(0, 0, 128));
    dialog->ApplyOsdStyle(RGB(255, 255, 255), RGB(128, 0, 0), 2, 0, 0);
    EXPECT_EQ(Pixel(0, client.right * 3 / 4, 3), RGB(128, 0, 0));
    // "RightD": the band moves to the bottom.
    dialog->ApplyOsdStyle(RGB(255, 255, 0), RGB(128, 0, 0), 0, 4, 0);
    EXPECT_NE(Pixel(0, client.right * 3 / 4, 3), RGB(128, 0, 0));
    EXPECT_EQ(Pixel(0, client.right * 3 / 4, client.bottom - 4), RGB(128, 0, 0));
    shot("osd-after.png");
    // "Disable" (1): no band.
    dialog->ApplyOsdStyle(RGB(255, 255, 255), RGB(128, 0, 0), 2, 0, 1);
    EXPECT_NE(Pixel(0, client.right * 3 / 4, 3), RGB(128, 0, 0));
    EXPECT_NE(Pixel(0, client.right * 3 / 4, client.bottom - 4), RGB(128, 0, 0));
}

}  // namespace

namespace {

// Colours of the status marks the grid draws at a pane's top right, right to left.
constexpr COLORREF kMarkOpened = RGB(70, 200, 110);
constexpr COLORREF kMarkAlarm = RGB(220, 40, 40);
constexpr COLORREF kMarkRecording = RGB(250, 190, 40);
constexpr COLORREF kMarkTalking = RGB(240, 90, 200);
constexpr COLORREF kMarkOther = RGB(160, 160, 160);

class ManageDlgTalkSite : public ManageDlgSite {
protected:
    std::vector<COLORREF> Marks(int index) { return MarksOf(PaneWindow(index)); }

    std::vector<COLORREF> MarksOf(HWND pane)
    {
        ui.Pump();
        RECT client;
        GetClientRect(pane, &client);
        HDC dc = GetDC(pane);
        std::vector<COLORREF> marks;
        for (int x = client.right - 9; x > 0; x -= 14) {
            const COLORREF pixel = GetPixel(dc, x, 10);
            if (pixel != kMarkOpened && pixel != kMarkAlarm && pixel != kMarkRecording && pixel != kMarkTalking &&
                pixel != kMarkOther)
                break;
            marks.push_back(pixel);
        }
        ReleaseDC(pane, dc);
        return marks;
    }

    bool HasMark(int index, COLORREF colour) { return HasMarkOf(PaneWindow(index), colour); }

    bool HasMarkOf(HWND pane, COLORREF colour)
    {
        const std::vector<COLORREF> marks = MarksOf(pane);
        return std::find(marks.begin(), marks.end(), colour) != marks.end();
    }

    // The site's talk: device id, or "" when nothing talks.
    std::string SiteTalk(int* channel = nullptr, int* deviceLevel = nullptr)
    {
        char device[32] = {};
        int level = CorvexGetTalk(context->Corvex(), device, sizeof device, channel, nullptr);
        if (deviceLevel != nullptr)
            *deviceLevel = level;
        return level < 0 ? std::string() : std::string(device);
    }

    int Window(int index) { return dialog->grid.GetWindowHandle(index); }

    // Runs the virtual clock with every event going through the dispatcher, which also hands the
    // map and the alarm centre their own.
    void RunDispatched(ULONGLONG ms)
    {
        for (ULONGLONG done = 0; done < ms; done += 10) {
            PlatformClock::RunFor(10, 5);
            for (LogicCommand& record : TakeEvents())
                DispatchLogicEvent(record);
            ui.Pump();
        }
    }

    static std::wstring WindowCaption(long windowId)
    {
        wchar_t text[128] = {};
        GetWindowTextW(WindowFromId(windowId), text, 128);
        return text;
    }

    CString TalkItemText()
    {
        dialog->UpdateTalkItems(true);
        CString text;
        dialog->paneMenu.GetSubMenu(0)->GetMenuString(ID_PANE_TALK, text, MF_BYCOMMAND);
        return text;
    }
};

// The talk toggles between devices one at a time, follows the library's answers, and ends when
// forced, when its pane closes or when no pane shows a channel talk any more.
TEST_F(ManageDlgTalkSite, TalkTogglesFollowTheAnswersAndTheChecks)
{
    Open(Window(0), "1003", 0);
    Open(Window(1), "1001", 1);
    Open(Window(2), "1001", 2);
    Run(300);
    ASSERT_EQ(Caption(1), L"02-Reception");

    struct Step {
        const char* what;
        std::function<void()> act;
        int dialogState;      // right after the act
        std::string talking;  // the site's talk once the answers are in; "" none
        int stateAfter;
    };
    const Step steps[] = {
        {"start the gate camera", [&] { EXPECT_EQ(dialog->ToggleTalk("1003", 0, Window(0)), 1); }, 1, "1003", 2},
        {"the same device again stops it", [&] { EXPECT_EQ(dialog->ToggleTalk("1003", 0, Window(0)), -1); }, 0, "", 0},
        {"start the gate camera again", [&] { dialog->ToggleTalk("1003", 0, Window(0)); }, 1, "1003", 2},
        {"another device stops the first and starts", [&] { EXPECT_EQ(dialog->ToggleTalk("1001", 1, Window(1)), 1); },
         1, "1001", 2},
        {"a toggle without a device posts nothing", [&] { EXPECT_EQ(dialog->ToggleTalk("", 0, 0), -1); }, 2, "1001", 2},
        {"forced, the check stops any talk", [&] { dialog->CheckTalkChannel(true, 0); }, 0, "", 0},
        {"start the lobby recorder", [&] { dialog->ToggleTalk("1001", 1, Window(1)); }, 1, "1001", 2},
        {"a check of another pane leaves it", [&] { dialog->CheckTalkChannel(false, Window(2)); }, 2, "1001", 2},
        {"the check of its own pane stops it", [&] { dialog->CheckTalkChannel(false, Window(1)); }, 0, "", 0},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.act();
        EXPECT_EQ(dialog->talk.state, step.dialogState);
        if (step.dialogState == 1) {
            EXPECT_EQ(dialog->GetTalkState("1002", 7), 1) << "every channel reads as opening";
            EXPECT_EQ(dialog->GetTalkState(nullptr, -1), 1);
        }
        Run(200);
        EXPECT_EQ(SiteTalk(), step.talking);
        EXPECT_EQ(dialog->talk.state, step.stateAfter);
    }
    EXPECT_EQ(CorvexRequestCount(context->Corvex(), 701), 4);
    EXPECT_EQ(CorvexRequestCount(context->Corvex(), 702), 4);
    EXPECT_EQ(LogsWith("StartTalkSuccess").size(), 4u);
    EXPECT_EQ(LogsWith("StopTalkSuccess").size(), 4u);
    // Every ended talk tells the platform servers, as a started one does.
    char text[512] = {};
    ASSERT_EQ(CorvexGetTunnelText(context->Corvex(), 907, 0, text, sizeof text), 0);
    EXPECT_NE(std::string(text).find("<SendType>7</SendType>"), std::string::npos) << text;
    ASSERT_EQ(CorvexGetTunnelText(context->Corvex(), 907, 1, text, sizeof text), 0);
    EXPECT_NE(std::string(text).find("<SendType>6</SendType>"), std::string::npos) << text;
    EXPECT_GE(CorvexRequestCount(context->Corvex(), 211), 1) << "after a stop, the channel is still shown";

    // A start the site refuses leaves nothing talking.
    ASSERT_EQ(CorvexSetObjectOnline(context->Corvex(), "Device", "1005", 0), 0);
    Run(100);
    dialog->ToggleTalk("1005", 0, 0);
    Run(200);
    EXPECT_EQ(dialog->talk.state, 0);
    EXPECT_EQ(LogsWith("StartTalkFail").size(), 1u);

    // A stop that fails leaves the talk going on.
    dialog->ToggleTalk("1003", 0, Window(0));
    Run(200);
    ASSERT_EQ(dialog->talk.state, 2);
    LogicCommand failed = MakeLogicCommand(702);
    failed.kind = 1;
    failed.value = -1;
    std::strcpy(failed.deviceId, "1003");
    DispatchLogicEvent(failed);
    EXPECT_EQ(dialog->talk.state, 2);
    EXPECT_EQ(dialog->GetTalkState("1003", -1), 2);
    EXPECT_EQ(dialog->GetTalkState("1003", 0), 0) << "a device talk is asked for with channel -1";
    dialog->CheckTalkChannel(true, 0);
    Run(200);

    // A talk with one channel ends when no pane shows that channel any more.
    LogicCommand channelTalk = MakeLogicCommand(701);
    channelTalk.channel = 2;
    std::strcpy(channelTalk.deviceId, "1001");
    context->Corvex()->PostCommand(&channelTalk);
    Run(200);
    ASSERT_EQ(dialog->talk.state, 2);
    EXPECT_EQ(dialog->GetTalkState("1001", 2), 2);
    EXPECT_EQ(dialog->GetTalkState("1001", -1), 0);
    dialog->CheckTalkChannel(false, 0);
    EXPECT_EQ(dialog->talk.state, 2) << "its pane still shows it";
    dialog->SelectWindow(2);
    dialog->OnCloseWindow();
    Run(300);
    EXPECT_EQ(dialog->talk.state, 0);
    EXPECT_EQ(SiteTalk(), "");
}

// From the pane menu: the talk marks the pane and its item turns to the stop; sound switches with
// its item's check and gives way to a talk.
TEST_F(ManageDlgTalkSite, PaneMenuTalksAndSwitchesTheSound)
{
    Open(Window(0), "1003", 0);
    Open(Window(1), "1001", 1);
    Run(300);
    ui.Click(PaneWindow(1));
    ASSERT_TRUE(ChoosePaneMenuItem(ui, dialog->windowMenu, PaneWindow(1), IDC_MENU_AUDIO));
    Run(100);
    EXPECT_EQ(CorvexGetSoundWindow(context->Corvex()), Window(1));
    EXPECT_TRUE(context->IsSoundOpen("1001", 1, SOUND_LIVE));
    dialog->UpdateTalkItems(true);
    EXPECT_EQ(dialog->paneMenu.GetSubMenu(0)->GetMenuState(ID_PANE_AUDIO, MF_BYCOMMAND) & MF_CHECKED, MF_CHECKED);
    ASSERT_TRUE(ChoosePaneMenuItem(ui, dialog->windowMenu, PaneWindow(1), IDC_MENU_AUDIO_ON));
    Run(100);
    EXPECT_EQ(CorvexGetSoundWindow(context->Corvex()), 0);
    dialog->UpdateTalkItems(true);
    EXPECT_EQ(dialog->paneMenu.GetSubMenu(0)->GetMenuState(ID_PANE_AUDIO, MF_BYCOMMAND) & MF_CHECKED, 0u);

    ui.Click(PaneWindow(0));
    ui.Pump();
    dialog->OnAudio();
    ASSERT_EQ(CorvexGetSoundWindow(context->Corvex()), Window(0));
    EXPECT_EQ(TalkItemText(), L"StartVoiceTalk");
    ASSERT_TRUE(ChoosePaneMenuItem(ui, dialog->windowMenu, PaneWindow(0), IDC_MENU_TALK));
    EXPECT_EQ(CorvexGetSoundWindow(context->Corvex()), 0) << "the talk takes the channel's sound";
    EXPECT_EQ(TalkItemText(), L"VoiceTalkConning");
    Run(300);
    EXPECT_EQ(SiteTalk(), "1003");
    EXPECT_TRUE(HasMark(0, kMarkTalking));
    EXPECT_FALSE(HasMark(1, kMarkTalking));
    EXPECT_EQ(TalkItemText(), L"StopVoiceTalk");
    if (const char* shots = std::getenv("VELA_SCREENSHOT_DIR")) {
        std::filesystem::create_directories(shots);
        EXPECT_TRUE(ui.Screenshot(host, std::string(shots) + "/manage-talking-pane.png"));
    }
    // The menu shows its stop face for the talking pane.
    ASSERT_TRUE(ChoosePaneMenuItem(ui, dialog->windowMenu, PaneWindow(0), IDC_MENU_TALK_ON));
    Run(300);
    EXPECT_EQ(SiteTalk(), "");
    EXPECT_FALSE(HasMark(0, kMarkTalking));
    EXPECT_TRUE(HasMark(0, kMarkOther)) << "the pane shows that its talk ended";
    EXPECT_EQ(TalkItemText(), L"StartVoiceTalk");
}

class ManageDlgOperatorSite : public ManageDlgTalkSite {
public:
    ManageDlgOperatorSite() { loginUser = "operator"; }
};

// The operator may talk to the gate camera but not to the lobby recorder.
TEST_F(ManageDlgOperatorSite, TalkNeedsTheDevicesTalkRight)
{
    Open(Window(0), "1003", 0);
    Open(Window(1), "1001", 1);
    Run(300);
    ui.RightClick(PaneWindow(1));
    ui.Pump();
    ASSERT_TRUE(IsWindowVisible(dialog->windowMenu.GetSafeHwnd()));
    EXPECT_FALSE(IsWindowEnabled(dialog->windowMenu.skinItems.talk.GetSafeHwnd()));
    EXPECT_TRUE(IsWindowEnabled(dialog->windowMenu.skinItems.snapshot.GetSafeHwnd()));
    dialog->windowMenu.HideMenu();
    dialog->SelectWindow(1);
    dialog->UpdateTalkItems(true);
    EXPECT_EQ(dialog->paneMenu.GetSubMenu(0)->GetMenuState(ID_PANE_TALK, MF_BYCOMMAND) & MF_GRAYED, MF_GRAYED);

    ASSERT_TRUE(ChoosePaneMenuItem(ui, dialog->windowMenu, PaneWindow(0), IDC_MENU_TALK));
    Run(300);
    EXPECT_EQ(SiteTalk(), "1003");
}

// The marks of a pane that opens follow the site's alarm, recording and talk states; recording and
// alarm events mark the panes that show their channel.
TEST_F(ManageDlgTalkSite, PaneMarksFollowTheAlarmRecordAndTalkStates)
{
    LocalSettings local;
    local.recordPath = (folder / "Record").wstring().c_str();
    local.talkPath = (folder / "Talk").wstring().c_str();
    local.userName = L"admin";
    local.recordMinutes = L"30";
    local.talkRecord = L"1";
    dialog->settings = &local;

    AlarmArmRequest arm{};
    std::strcpy(arm.sourceId, "1001");
    arm.channel = 1;
    arm.alarmCode = 3;
    arm.target = 1;
    arm.enable = 1;
    ASSERT_EQ(context->Corvex()->SetAlarmArming(&arm, 1), 0);
    ASSERT_EQ(CorvexFireDeviceAlarm(context->Corvex(), "1001", 3, 1, 1), 0);
    Run(100);

    struct Case {
        const char* device;
        int channel;
        std::vector<COLORREF> marks;
    };
    // Pane 0: motion on the channel; pane 1: a quiet channel.
    Open(Window(0), "1001", 1);
    Open(Window(1), "1001", 2);
    Run(300);
    EXPECT_EQ(Marks(0), std::vector<COLORREF>({kMarkOpened}));
    EXPECT_TRUE(Marks(1).empty());

    // Recording: the event's look replaces the one found at opening; its end takes it off.
    dialog->SelectWindow(1);
    dialog->OnRecord();
    Run(300);
    EXPECT_EQ(Marks(1), std::vector<COLORREF>({kMarkRecording}));
    Open(Window(2), "1001", 2);
    Run(300);
    EXPECT_EQ(Marks(2), std::vector<COLORREF>({kMarkOpened})) << "a pane opening on a recording channel";
    dialog->SelectWindow(1);
    dialog->OnRecord();
    Run(300);
    EXPECT_TRUE(Marks(1).empty());

    // An alarm event marks the panes of its channel; an external input has no pane.
    ASSERT_EQ(CorvexFireDeviceAlarm(context->Corvex(), "1001", 3, 1, 0), 0);
    arm.channel = 2;
    ASSERT_EQ(context->Corvex()->SetAlarmArming(&arm, 1), 0);
    ASSERT_EQ(CorvexFireDeviceAlarm(context->Corvex(), "1001", 3, 2, 1), 0);
    Run(100);
    EXPECT_TRUE(HasMark(1, kMarkAlarm));
    EXPECT_TRUE(HasMark(2, kMarkAlarm));

    // A pane that opens on the talking channel shows the talk and starts its recording.
    dialog->ToggleTalk("1003", 0, 0);
    Run(300);
    ASSERT_EQ(dialog->talk.state, 2);
    int recording = 1;
    EXPECT_EQ(CorvexGetTalk(context->Corvex(), nullptr, 0, nullptr, &recording), 1);
    EXPECT_EQ(recording, 0) << "a talk no pane shows is not recorded";
    Open(Window(3), "1003", 0);
    Run(300);
    EXPECT_TRUE(HasMark(3, kMarkTalking));
    EXPECT_EQ(CorvexGetTalk(context->Corvex(), nullptr, 0, nullptr, &recording), 1);
    EXPECT_EQ(recording, 1);
    bool datFound = false;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder / "Talk"))
        datFound = datFound || entry.path().extension() == ".dat";
    EXPECT_TRUE(datFound);

    // A closed pane keeps no mark.
    dialog->SelectWindow(3);
    dialog->OnCloseWindow();
    Run(300);
    EXPECT_TRUE(Marks(3).empty());
    dialog->CheckTalkChannel(true, 0);
    Run(200);
    dialog->settings = nullptr;
}

// The map window's pane and its pop-up video are grids of the program as the main grid is: their
// opens and closes are logged, their panes captioned and marked, and their talk buttons follow a
// talk of the main view at once.
TEST_F(ManageDlgTalkSite, TheMapsPanesAreCaptionedLoggedAndFollowTheTalk)
{
    CPictureDlg* map = context->GetWindow<CPictureDlg>();
    ASSERT_NE(map, nullptr);
    ASSERT_TRUE(map->MakeWindow());
    map->mapXmlPath = CString(Utf8ToWide(std::string(VELA_PROGRAM_DIR) + "/admin/map/map.xml").c_str());
    ASSERT_EQ(map->LoadMapDocument(), 0);
    CVideoDlg& popup = map->popupVideo;
    ASSERT_NE(popup.GetSafeHwnd(), nullptr);
    auto logged = [&](const char* text) { return LogsWith(text).size(); };
    auto talkText = [](const CxSkinButton& button) { return std::wstring(button.Caption().GetString()); };

    map->OpenCameraVideo(100300, "1003");
    RunDispatched(300);
    const long paneWindow = map->PaneWindowId();
    EXPECT_EQ(WindowCaption(paneWindow), L"01-Gate camera");
    EXPECT_EQ(logged("StartRealPlaySuccess Device:Gate camera Channel:Gate camera Map window1"), 1u);

    // Full screen, the camera moves to the pop-up: the pane's close and the pop-up's open.
    map->ToggleFullScreen();
    RunDispatched(300);
    const long popupWindow = popup.GetPaneWindowId();
    ASSERT_TRUE(popup.HasChannel());
    EXPECT_EQ(WindowCaption(paneWindow), L"");
    EXPECT_EQ(logged("StopRealPlaySuccess Device:Gate camera Channel:Gate camera Map window1"), 1u);
    EXPECT_EQ(WindowCaption(popupWindow), L"01-Gate camera");
    EXPECT_EQ(logged("StartRealPlaySuccess Device:Gate camera Channel:Gate camera Full map window1"), 1u);

    // A talk started from the main view: the pop-up's talk button waits, then offers the stop,
    // and its pane shows the talk.
    Open(Window(0), "1003", 0);
    RunDispatched(300);
    dialog->SelectWindow(0);
    popup.UpdateVideoMenu();
    ASSERT_EQ(talkText(popup.skin.talk), L"Start Talk");
    ASSERT_TRUE(popup.skin.talk.IsWindowEnabled());
    dialog->OnVoiceTalk();
    EXPECT_FALSE(popup.skin.talk.IsWindowEnabled()) << "while the talk is being opened";
    RunDispatched(300);
    ASSERT_EQ(SiteTalk(), "1003");
    EXPECT_EQ(talkText(popup.skin.talk), L"Close Talk");
    EXPECT_TRUE(popup.skin.talk.IsWindowEnabled());
    EXPECT_TRUE(HasMarkOf(WindowFromId(popupWindow), kMarkTalking));
    if (const char* shots = std::getenv("VELA_SCREENSHOT_DIR")) {
        std::filesystem::create_directories(shots);
        EXPECT_TRUE(ui.Screenshot(popup.GetSafeHwnd(), std::string(shots) + "/map-popup-talking.png"));
    }
    dialog->OnVoiceTalk();
    RunDispatched(300);
    EXPECT_EQ(SiteTalk(), "");
    EXPECT_EQ(talkText(popup.skin.talk), L"Start Talk");

    // The local settings' caption style reaches the pop-up's pane too.
    HWND popupPane = WindowFromId(popupWindow);
    RECT client;
    GetClientRect(popupPane, &client);
    auto bandPixel = [&] {
        ui.Pump();
        HDC dc = GetDC(popupPane);
        const COLORREF pixel = GetPixel(dc, client.right * 3 / 4, 3);
        ReleaseDC(popupPane, dc);
        return pixel;
    };
    for (const COLORREF band : {RGB(0, 0, 128), RGB(128, 0, 0)}) {
        dialog->ApplyOsdStyle(RGB(255, 255, 255), band, 2, 0, 0);
        EXPECT_EQ(bandPixel(), band);
    }

    // Back from full screen the pane plays again and the pop-up closes; a talk from the main view
    // reaches the map window's own talk button.
    map->ToggleFullScreen();
    RunDispatched(300);
    EXPECT_EQ(WindowCaption(popupWindow), L"");
    EXPECT_EQ(logged("StopRealPlaySuccess Device:Gate camera Channel:Gate camera Full map window1"), 1u);
    EXPECT_EQ(WindowCaption(paneWindow), L"01-Gate camera");
    dialog->OnVoiceTalk();
    RunDispatched(300);
    EXPECT_EQ(talkText(map->skin.talk), L"Close Talk");
    dialog->OnVoiceTalk();
    RunDispatched(300);
    EXPECT_EQ(talkText(map->skin.talk), L"Start Talk");
    map->CloseMapVideo();
    RunDispatched(300);
    EXPECT_EQ(WindowCaption(paneWindow), L"");
}

// The alarm centre's panes, too: captioned and logged as "Relate window", and its talk item follows
// a talk of the main view.
TEST_F(ManageDlgTalkSite, TheAlarmCentresPanesAreCaptionedLoggedAndFollowTheTalk)
{
    CAlarmDlg* centre = context->GetWindow<CAlarmDlg>();
    ASSERT_NE(centre, nullptr);
    // The alarm centre offers a talk only to devices whose record says they talk.
    CFLDevice* camera = context->OrganizationCache().FindDevice("1003");
    ASSERT_NE(camera, nullptr);
    camera->extraNumber2 = 1;
    const long paneWindow = panelux::GridPaneWindow(centre->videoGrid, 0);
    ASSERT_NE(paneWindow, 0);
    context->GetTaskRunner()->PostStep(
        MakeTaskRequest(TASK_STEP_SINGLE, TASK_ACTION_OPEN, TASK_SOURCE_ALARM, paneWindow, "1003", 0, 0));
    Open(Window(0), "1003", 0);
    RunDispatched(300);
    EXPECT_EQ(WindowCaption(paneWindow), L"01-Gate camera");
    EXPECT_EQ(LogsWith("StartRealPlaySuccess Device:Gate camera Channel:Gate camera Relate window1").size(), 1u);

    constexpr UINT kTalkItem = 32821;
    auto talkItem = [&] {
        CString text;
        centre->videoMenu.GetSubMenu(0)->GetMenuString(kTalkItem, text, MF_BYCOMMAND);
        return std::wstring(text.GetString());
    };
    centre->UpdateVideoMenu();
    ASSERT_EQ(talkItem(), L"Start Talk");
    dialog->SelectWindow(0);
    dialog->OnVoiceTalk();
    EXPECT_EQ(talkItem(), L"VoiceTalkConning");
    RunDispatched(300);
    ASSERT_EQ(SiteTalk(), "1003");
    EXPECT_EQ(talkItem(), L"Close Talk");
    dialog->OnVoiceTalk();
    RunDispatched(300);
    EXPECT_EQ(talkItem(), L"Start Talk");
}

// An alarm's linked camera, as the alarm engine reports it, opens in the alarm centre's pane through
// the task runner the program hands the alarm centre when it makes it.
TEST_F(ManageDlgTalkSite, AnAlarmsLinkedCameraOpensInTheAlarmCentresPaneThroughTheTaskRunner)
{
    CAlarmDlg* centre = context->GetWindow<CAlarmDlg>();
    ASSERT_NE(centre, nullptr);
    const long paneWindow = panelux::GridPaneWindow(centre->videoGrid, 0);
    ASSERT_NE(paneWindow, 0);
    tagAlarmCmd camera;
    camera.a = 3;
    CopyFixedText(camera.firstText, "1003");
    CopyFixedText(camera.secondText, "1003");
    CopyFixedText(camera.thirdText, "2023-11-14 22:13:20");
    camera.listValue = 1;
    camera.lastValue = 1;  // the first camera: the first pane
    LogicCommand report = BuildAlarmEngineRecord(LOGIC_CMD_ALARM_EVENT, &camera, ALARM_EVENT_LINKED_CAMERA);
    DispatchLogicEvent(report);
    RunDispatched(300);
    ASSERT_EQ(centre->linkedVideos.size(), 1u);
    EXPECT_EQ(centre->linkedVideos.front().window, paneWindow);
    EXPECT_EQ(WindowCaption(paneWindow), L"01-Gate camera") << "the library opened the camera in that pane";
}

}  // namespace

namespace {

// The application object of a login as admin on the demonstration server, its plan and state
// files in the fixture's folder.
class ManageDlgStateSite : public ManageDlgTalkSite {
public:
    void SetUp() override
    {
        // The device tree panel's history page is a window of its own.
        RegisterFavoritePageResources();
        ManageDlgTalkSite::SetUp();
        app = std::make_unique<CVelaVideoMonitorApp>();
        app->coreContext = context.get();
        // The application object takes the library's log texts; the fixture keeps them.
        SetLogCallbackFunc(&ManageDlgSite::OnLog, this);
        app->SetLogin(L"127.0.0.1", L"admin");
        // Its monitor-state choice is asked of it.
        app->loginDlg = new CLoginDlg;
        app->planFolder = CString((folder.wstring() + L"/").c_str());
    }
    void TearDown() override
    {
        PendingGridState().Clear();
        delete app->loginDlg;
        app->loginDlg = nullptr;
        app.reset();
        ManageDlgTalkSite::TearDown();
    }

protected:
    // The panes that show a channel, by caption.
    std::map<int, std::wstring> ShownCaptions()
    {
        std::map<int, std::wstring> shown;
        for (int pane = 0; pane < 100; ++pane)
            if (!Caption(pane).empty())
                shown[pane] = Caption(pane);
        return shown;
    }

    void CloseEverything()
    {
        dialog->OnCloseAllWindows();
        Run(300);
        dialog->OnSplitScreen(4718);
        ASSERT_TRUE(ShownCaptions().empty());
    }

    void DeviceComesOnline(const char* deviceId)
    {
        LogicCommand online = MakeLogicCommand(403);
        online.value = 1;
        std::strcpy(online.deviceId, deviceId);
        DispatchLogicEvent(online);
    }

    std::unique_ptr<CVelaVideoMonitorApp> app;
};

// What the grid showed at the quit comes back at the next login with a state chosen: all panes
// once the history page has loaded, or a device's panes, once, when it comes on line.
TEST_F(ManageDlgStateSite, TheMonitorStateComesBackAtTheNextLogin)
{
    EXPECT_EQ(RestoreLayoutCommand(10), 4722);
    EXPECT_EQ(RestoreLayoutCommand(12), 4717);
    EXPECT_EQ(RestoreLayoutCommand(64), 4728);

    dialog->OnSplitScreen(4722);
    Open(Window(0), "1001", 1);
    Open(Window(2), "1003", 0);
    Open(Window(7), "1001", 2);
    Run(300);
    dialog->SelectWindow(7);
    const std::map<int, std::wstring> before = ShownCaptions();
    ASSERT_EQ(before.size(), 3u);
    dialog->SaveGridState();

    // Both files hold the layout, the first pane and the channels.
    for (const wchar_t* name : {L"127.0.0.1_admin.velaMonitor", L"127.0.0.1.velaMonitor"}) {
        SCOPED_TRACE(std::wstring(name));
        ASSERT_TRUE(std::filesystem::exists(folder / "MonitorState" / name));
    }
    XMLMonitorScheme saved;
    app->LoadMonitorState(saved, 2);
    PendingGridRestore read;
    TakeGridState(saved, read);
    EXPECT_EQ(read.layoutCount, 10);
    EXPECT_EQ(read.firstPane, 0);
    EXPECT_EQ(read.runType, 0);
    ASSERT_EQ(read.panes.size(), 64u);
    ASSERT_EQ(read.panes[2].size(), 1u);
    EXPECT_EQ(read.panes[2][0].deviceId, "1003");
    EXPECT_EQ(read.panes[2][0].id, 1003u) << "a camera is saved by its device number";
    EXPECT_EQ(read.panes[2][0].timeSpan, 10u);
    EXPECT_GT(read.panes[2][0].presetPos, 128u) << "no preset";
    ASSERT_EQ(read.panes[7].size(), 1u);
    EXPECT_EQ(read.panes[7][0].id, 100102u);
    EXPECT_EQ(read.panes[7][0].no, 2);
    EXPECT_TRUE(read.panes[1].empty());

    // A task started from the toolbar is kept with the state, under its own name.
    ASSERT_NE(dialog->bottomTool, nullptr);
    XMLTask* task = dialog->bottomTool->UserPlan()->AddTask("Lobby round", 4);
    ASSERT_NE(task, nullptr);
    dialog->bottomTool->directTaskName = L"Lobby round";
    dialog->SaveGridState();
    dialog->bottomTool->directTaskName = L"";
    app->LoadMonitorState(saved, 1);
    PendingGridRestore withTask;
    TakeGridState(saved, withTask);
    EXPECT_EQ(withTask.runType, 1);
    EXPECT_EQ(withTask.runName, "Lobby round");
    EXPECT_EQ(withTask.runId, task->id);
    EXPECT_EQ(withTask.panes[7].size(), 1u);

    // The next login, with the user's state chosen: the history page is still loading.
    CloseEverything();
    app->loginDlg->monitorState = 1;
    LoadSavedGridState();
    // A device that has left the organisation since is skipped.
    SavedGridChannel gone;
    gone.deviceId = "4040";
    gone.no = 0;
    PendingGridState().panes[9] = {gone};
    CUserHistoryDlg* history = context->GetWindow<CUserHistoryDlg>();
    ASSERT_NE(history, nullptr);
    ASSERT_FALSE(history->IsLoaded());
    DeviceComesOnline("1001");
    Run(300);
    EXPECT_TRUE(ShownCaptions().empty()) << "nothing opens before the history page has loaded";
    history->LoadHistory(CString((folder.wstring() + L"/").c_str()), L"admin", L"127.0.0.1");
    Run(500);
    EXPECT_EQ(ShownCaptions(), before);
    EXPECT_EQ(dialog->GetWindowCount(), 10);
    EXPECT_EQ(dialog->GetSelectedWindow(), 0);
    EXPECT_NE(history->Document().FirstItem(), nullptr) << "the reopened channels join today's history";

    // A device that comes on line reopens only its panes, and only once.
    CloseEverything();
    LoadSavedGridState();
    DeviceComesOnline("1003");
    Run(300);
    EXPECT_EQ(ShownCaptions(), (std::map<int, std::wstring>{{2, L"03-Gate camera"}}));
    const int opens = Count(201);
    DeviceComesOnline("1003");
    Run(300);
    EXPECT_EQ(Count(201), opens);

    // Without a state chosen, nothing comes back.
    CloseEverything();
    app->loginDlg->monitorState = 0;
    LoadSavedGridState();
    dialog->RestoreMonitorState();
    DeviceComesOnline("1001");
    Run(300);
    EXPECT_TRUE(ShownCaptions().empty());
}

// The TV wall's window is made when it is first opened, long after the site's devices came: its
// decoders and its device tree are the site's all the same.
TEST_F(ManageDlgStateSite, TheTvWallOpenedForTheFirstTimeHoldsTheSitesDecoders)
{
    EXPECT_EQ(context->GetWindow<CDlgTvWall>(), nullptr) << "no window before it is opened";
    context->SetApp(app.get());
    app->loggedIn = true;
    HWND button = ui.Control(dialog->GetSafeHwnd(), IDC_BTN_TV_WALL);
    ASSERT_NE(button, nullptr);
    ui.Click(button);
    Run(100);
    CDlgTvWall* wall = context->GetWindow<CDlgTvWall>();
    ASSERT_NE(wall, nullptr);
    EXPECT_TRUE(wall->IsWindowVisible());
    ASSERT_EQ(wall->decoderCount, 1);
    EXPECT_EQ(wall->decoderIds[0], 1007);
    EXPECT_EQ(wall->decoderWindows[0], 4);
    std::vector<std::wstring> names;
    CMyTreeCtrl& tree = wall->Tree();
    for (HTREEITEM item = tree.GetRootItem(); item != nullptr; item = tree.GetNextItem(item, TVGN_NEXTVISIBLE))
        names.emplace_back(tree.GetItemText(item).GetString());
    EXPECT_NE(std::find(names.begin(), names.end(), L"Head office"), names.end()) << names.size();
    context->SetApp(nullptr);
}

}  // namespace

namespace {

// The lobby recorder's clock runs 95 s fast, as on the shipped site.
class ManageDlgClockSite : public ManageDlgSite {
public:
    ManageDlgClockSite() { siteExtra = "[Device 1001]\nClockOffset=95\n"; }

    // Runs the clock, handing the device replies to the dispatcher as the event window does.
    void RunDispatching(ULONGLONG ms)
    {
        for (ULONGLONG done = 0; done < ms; done += 10) {
            PlatformClock::RunFor(10, 5);
            for (LogicCommand& record : TakeEvents())
                if (record.code == LOGIC_CMD_GET_DEVICE_TIME || record.code == LOGIC_CMD_TIME_SYNC)
                    DispatchLogicEvent(record);
            ui.Pump();
        }
    }
};

TEST_F(ManageDlgClockSite, TheTreeMenuRebootsADeviceAndSetsItsClock)
{
    CDeviceTreeDlg* panel = dialog->deviceTree;
    ASSERT_NE(panel, nullptr);
    panel->SendMessage(WM_DEVICE_LIST_CHANGED);
    ui.Pump();
    HTREEITEM recorder = panel->Tree().FindNodeItem(FL_NODE_DEVICE, "1001");
    ASSERT_NE(recorder, nullptr);
    // What each box said and the platform clock's second when it showed; the answer to questions.
    std::vector<std::pair<std::wstring, std::int64_t>> shown;
    int answer = IDYES;
    ui.WhenMessageBoxOpens([&](const vela::automation::ShownMessageBox& box) {
        shown.emplace_back(box.text, PlatformClock::NowUnixMs() / 1000);
        HWND button = GetDlgItem(box.box, answer);
        ui.Click(button != nullptr ? button : GetDlgItem(box.box, IDOK));
    });
    auto choose = [&](UINT command) {
        panel->Tree().SelectItem(recorder);
        ASSERT_NE(panel->PrepareContextMenu(recorder), nullptr);
        panel->SendMessage(WM_COMMAND, command);
        ui.Pump();
    };
    // The question for a device clock that is offset seconds off, read at most a second before.
    auto asksWithClock = [&](const std::pair<std::wstring, std::int64_t>& box, int offset) {
        for (std::int64_t second : {box.second + offset, box.second + offset - 1}) {
            std::tm local{};
            if (!PlatformLocalTime(static_cast<std::time_t>(second), &local))
                return false;
            wchar_t time[32];
            swprintf(time, 32, L"%04d-%02d-%02d %02d:%02d:%02d", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                     local.tm_hour, local.tm_min, local.tm_sec);
            if (box.first == std::wstring(L"Device Time:") + time + L"\r\nAre you sure to verify the device time?")
                return true;
        }
        return false;
    };

    // The clock: shown 95 s ahead, set on Yes, then shown right.
    choose(ID_TREE_TIME);
    RunDispatching(600);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_TRUE(asksWithClock(shown[0], 95)) << std::string(shown[0].first.begin(), shown[0].first.end());
    EXPECT_EQ(shown[1].first, L"Success to verify the device time!");
    answer = IDNO;
    choose(ID_TREE_TIME);
    RunDispatching(300);
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_TRUE(asksWithClock(shown[2], 0)) << "set right";

    // Voice talk with a camera goes through the main view's talk, which the menu then reads.
    HTREEITEM camera = panel->Tree().FindNodeItem(FL_NODE_DEVICE, "1003");
    ASSERT_NE(camera, nullptr);
    panel->Tree().SelectItem(camera);
    CMenu* menu = panel->PrepareContextMenu(camera);
    ASSERT_NE(menu, nullptr);
    CString text;
    menu->GetMenuString(0, text, MF_BYPOSITION);
    EXPECT_EQ(text, L"Start VoiceTalk");
    panel->SendMessage(WM_COMMAND, ID_TREE_TALK);
    EXPECT_EQ(dialog->GetTalkState("1003", 0), 1) << "being opened";
    menu = panel->PrepareContextMenu(camera);
    menu->GetMenuString(0, text, MF_BYPOSITION);
    EXPECT_EQ(text, L"VoiceTalkConning");
    dialog->CheckTalkChannel(true, 0);
    Run(300);

    // Reboot: off line, and back after the restart.
    answer = IDYES;
    choose(ID_TREE_REBOOT);
    Run(300);
    int state = -1;
    context->Corvex()->GetDeviceOnlineState("1001", &state);
    EXPECT_EQ(state, 0);
    EXPECT_TRUE(context->Corvex()->IsDeviceRebooting("1001"));
    EXPECT_TRUE(PlatformClock::AdvanceUntil(
        [&] {
            context->Corvex()->GetDeviceOnlineState("1001", &state);
            return state == 1;
        },
        100, 40000));
    EXPECT_FALSE(context->Corvex()->IsDeviceRebooting("1001"));
}

}  // namespace

namespace {

TEST_F(ManageDlgSite, TheDeviceStateButtonListsTheSiteAndItsOpenVideosQuality)
{
    CDeviceState* list = context->GetWindow<CDeviceState>();
    ASSERT_NE(list, nullptr);
    EXPECT_FALSE(list->IsWindowVisible());
    dialog->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_BTN_DEVICE_STATE, BN_CLICKED), 0);
    ui.Pump();
    ASSERT_TRUE(list->IsWindowVisible());
    CRect shown;
    list->GetWindowRect(&shown);
    CRect over;
    dialog->GetWindowRect(&over);
    EXPECT_LE(std::abs(shown.CenterPoint().x - over.CenterPoint().x), 1);
    EXPECT_LE(std::abs(shown.CenterPoint().y - over.CenterPoint().y), 1);

    // The bottom toolbar's device-state command shows the same list again.
    list->ShowWindow(SW_HIDE);
    ASSERT_NE(dialog->bottomTool, nullptr);
    dialog->bottomTool->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_TOOL_STATE, BN_CLICKED), 0);
    ui.Pump();
    EXPECT_TRUE(list->IsWindowVisible());

    // The site's seven devices: five on the first page, two on the second, then back.
    LogicCommand changed = MakeLogicCommand(LOGIC_CMD_DEVICE_LIST_CHANGED);
    DispatchLogicEvent(changed);
    EXPECT_EQ(list->List().GetItemCount(), 30);
    list->NextPage();
    EXPECT_EQ(list->List().GetItemCount(), 12);
    list->NextPage();
    EXPECT_EQ(list->Page(), 1);

    // A video opened on the lobby recorder gets its rate refreshed and its quality reported.
    const auto rows = list->PageRows();
    auto recorder = std::find_if(rows.begin(), rows.end(), [](const tagDeviceStateList& e) {
        return e.kind == STATE_ENTRY_RECORDER && std::string(e.deviceId) == "1001";
    });
    ASSERT_NE(recorder, rows.end());
    Open(dialog->grid.GetWindowHandle(0), "1001", 0);
    Run(500);
    ASSERT_EQ(list->OpenVideoRows().size(), 1u);
    list->RefreshRates();
    EXPECT_FALSE(list->List().GetItemText(recorder->row + 1, 2).IsEmpty());
    const int blocks = CorvexLiveMemoryBlocks();
    list->RefreshOpenDevices();
    for (int i = 0; i < 30; ++i) {
        PlatformClock::RunFor(10, 5);
        for (LogicCommand& record : TakeEvents())
            if (record.code == LOGIC_CMD_DEVICE_INFO_LIST || record.code == LOGIC_CMD_DEVICE_STATE)
                DispatchLogicEvent(record);
        ui.Pump();
    }
    EXPECT_EQ(list->List().GetItemText(recorder->row + 5, 0), L"ThroughServer");
    EXPECT_EQ(list->List().GetItemText(recorder->row + 5, 2), L"good");
    EXPECT_EQ(CorvexLiveMemoryBlocks(), blocks) << "the report is freed";

    // Clicking the pane selects the device's block, whether the list shows or not.
    list->ShowWindow(SW_HIDE);
    EXPECT_EQ(list->List().GetItemState(recorder->row, LVIS_SELECTED), 0u);
    ui.Click(PaneWindow(0));
    ui.Pump();
    EXPECT_NE(list->List().GetItemState(recorder->row, LVIS_SELECTED), 0u);
}

}  // namespace

TEST_F(ManageDlgSite, TheZoomButtonThenADraggedRectangleOpensTheZoomWindowOnThatRegion)
{
    const HWND dialogWindow = dialog->GetSafeHwnd();
    ASSERT_TRUE(PlayInSelectedFirstPane());
    const HWND zoomPane = WindowFromId(dialog->zoomWindow.ZoomWindowId());
    ASSERT_NE(zoomPane, nullptr);

    RECT paneScreen;
    GetWindowRect(PaneWindow(0), &paneScreen);
    const POINT inside{(paneScreen.left + paneScreen.right) / 2, (paneScreen.top + paneScreen.bottom) / 2};
    RECT otherPane;
    GetWindowRect(PaneWindow(1), &otherPane);
    const POINT elsewhere{(otherPane.left + otherPane.right) / 2, (otherPane.top + otherPane.bottom) / 2};
    const HCURSOR arrow = LoadCursorW(nullptr, IDC_ARROW);
    // The cursor the window system asks for over a point of the screen.
    auto cursorOver = [&](POINT point) {
        SetCursorPos(point.x, point.y);
        SetCursor(arrow);
        SendMessageW(WindowFromPoint(point), WM_SETCURSOR, reinterpret_cast<WPARAM>(WindowFromPoint(point)),
                     MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
        return GetCursor();
    };
    EXPECT_EQ(cursorOver(inside), arrow) << "no zoom cursor before the mode is on";

    ui.Click(GetDlgItem(dialogWindow, IDC_BTN_MULTI));
    ui.Pump();
    EXPECT_TRUE(dialog->regionZoom);
    const HCURSOR zoomCursor = cursorOver(inside);
    EXPECT_NE(zoomCursor, arrow) << "the selected pane shows the zoom cursor";
    EXPECT_NE(cursorOver(elsewhere), zoomCursor) << "only over the selected pane";

    // The operator drags a rectangle over the pane: the grid, in zoom mode, reports it as a region.
    const int width = paneScreen.right - paneScreen.left, height = paneScreen.bottom - paneScreen.top;
    const RECT region{width / 4, height / 4, width / 2, height / 2};
    ui.Drag(POINT{paneScreen.left + region.left, paneScreen.top + region.top},
            POINT{paneScreen.left + region.right, paneScreen.top + region.bottom}, 6);
    Run(600);
    ASSERT_TRUE(dialog->zoomWindow.IsWindowVisible());
    EXPECT_EQ(dialog->zoomWindow.SourceWindow(), dialog->grid.GetWindowHandle(0));

    // Its pane shows the source's region stretched; both pictures read from one frame.
    std::vector<std::uint32_t> source, zoom;
    int zoomWidth = 0, zoomHeight = 0, sourceStride = 0, sourceHeight = 0;
    bool matches = false;
    for (int attempt = 0; attempt < 30 && !matches; ++attempt) {
        Run(40);
        ReadVideoFrame(PaneWindow(0), [&](const VideoFrame& f) {
            source.assign(f.pixels, f.pixels + static_cast<std::size_t>(f.stride) * f.height);
            sourceStride = f.stride;
            sourceHeight = f.height;
        });
        ReadVideoFrame(zoomPane, [&](const VideoFrame& f) {
            zoom.assign(f.pixels, f.pixels + static_cast<std::size_t>(f.stride) * f.height);
            zoomWidth = f.stride;
            zoomHeight = f.height;
        });
        if (zoom.empty() || source.empty())
            continue;
        // The drawn region in the frame's own pixels.
        const double sx = static_cast<double>(sourceStride) / width, sy = static_cast<double>(sourceHeight) / height;
        int same = 0, sampled = 0;
        for (int y = 0; y < zoomHeight; y += 9)
            for (int x = 0; x < zoomWidth; x += 11, ++sampled) {
                const int px = static_cast<int>((region.left + x * (region.right - region.left) / zoomWidth) * sx);
                const int py = static_cast<int>((region.top + y * (region.bottom - region.top) / zoomHeight) * sy);
                same += zoom[static_cast<std::size_t>(y) * zoomWidth + x] ==
                        source[static_cast<std::size_t>(py) * sourceStride + px];
            }
        matches = same > sampled * 8 / 10;
    }
    EXPECT_TRUE(matches) << "the zoom pane shows the dragged region of the source pane";
    if (const char* folder = std::getenv("VELA_SCREENSHOT_DIR")) {
        std::filesystem::create_directories(folder);
        EXPECT_TRUE(ui.Screenshot(nullptr, std::string(folder) + "/zoom-mode-drag.png"));
    }

    // Off again: the zoom of that pane ends and the cursor is the pane's own.
    const int offBefore = CorvexRequestCount(context->Corvex(), 217);
    ui.Click(GetDlgItem(dialogWindow, IDC_BTN_MULTI));
    Run(100);
    EXPECT_FALSE(dialog->regionZoom);
    EXPECT_GT(CorvexRequestCount(context->Corvex(), 217), offBefore) << "the zoom-off request went out";
    EXPECT_NE(cursorOver(inside), zoomCursor);
    EXPECT_FALSE(dialog->zoomWindow.IsWindowVisible()) << "the zoom window goes with its mode";
    Run(300);
    EXPECT_FALSE(Idle(0)) << "the source plays on";
}

TEST_F(ManageDlgSite, ThePaneMenusRatioItemTogglesTheSelectedPanesNativeRatio)
{
    dialog->SelectWindow(0);
    dialog->OnPaneMenuCommand(IDC_MENU_RATIO);
    EXPECT_EQ(dialog->grid.GetOriginalRatio(0), 0) << "an empty pane has no picture size";

    Open(dialog->grid.GetWindowHandle(0), "1001", 0);
    Run(800);
    ASSERT_FALSE(Idle(0));
    dialog->OnPaneMenuCommand(IDC_MENU_RATIO);
    EXPECT_NE(dialog->grid.GetOriginalRatio(0), 0);
    EXPECT_EQ(dialog->grid.GetOriginalRatio(1), 0) << "only the selected pane";
    dialog->OnPaneMenuCommand(IDC_MENU_RATIO_ON);
    EXPECT_EQ(dialog->grid.GetOriginalRatio(0), 0);
    dialog->OnPaneMenuCommand(IDC_MENU_RATIO);
    ASSERT_NE(dialog->grid.GetOriginalRatio(0), 0);
    dialog->OnCloseWindow();
    EXPECT_EQ(dialog->grid.GetOriginalRatio(0), 0) << "closing the pane drops the ratio";
}

// The grid on the TV wall: the task the send dialog sends, the dialog itself and a pane sent to a
// decoder's output.
TEST_F(ManageDlgSite, TheGridBecomesTheSendToMatrixTaskByWindowType)
{
    dialog->OnSplitScreen(4721);  // nine panes
    Open(dialog->grid.GetWindowHandle(3), "1001", 0);
    Open(dialog->grid.GetWindowHandle(7), "1006", 0);
    Run(800);
    ASSERT_FALSE(Idle(3));
    ASSERT_FALSE(Idle(7));
    COrganizationCache& cache = context->OrganizationCache();
    const std::uint32_t lobby0 =
        static_cast<std::uint32_t>(cache.FindDeviceChannel(cache.FindDevice("1001"), 0)->channelId);
    struct Window {
        std::uint32_t id;  // 0: empty
        const char* deviceId;
        int devType;
    };
    struct Case {
        int mode;
        int selected;
        int result;
        std::vector<Window> windows;
    };
    const Window none{0, "", 0};
    // Every playing pane in order; one pane; the shown page.
    const Case cases[] = {
        {1, 0, 1, {{lobby0, "1001", 1}, {1006, "1006", 12}}},
        {0, 7, 1, {{1006, "1006", 12}}},
        {2, 0, 1, {none, none, none, {lobby0, "1001", 1}, none, none, none, {1006, "1006", 12}, none}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("mode " + std::to_string(c.mode));
        dialog->SelectWindow(c.selected);
        XMLMonitorScheme scheme;
        int pane = -1;
        ASSERT_EQ(dialog->BuildMatrixTask(scheme, c.mode, cache, pane, 0, 0), c.result);
        XMLTask* task = scheme.FirstTask();
        ASSERT_NE(task, nullptr);
        EXPECT_STREQ(task->name, "sendtomatrix");
        ASSERT_EQ(task->windowCount, static_cast<int>(c.windows.size()));
        for (std::size_t w = 0; w < c.windows.size(); ++w) {
            ASSERT_NE(task->windows[w], nullptr) << w;
            XMLChannel* channel = task->windows[w]->FirstChannel();
            if (c.windows[w].id == 0) {
                EXPECT_EQ(channel, nullptr) << w;
                continue;
            }
            ASSERT_NE(channel, nullptr) << w;
            EXPECT_EQ(channel->id, c.windows[w].id) << w;
            EXPECT_STREQ(channel->deviceId, c.windows[w].deviceId) << w;
            EXPECT_EQ(channel->devType, c.windows[w].devType) << w;
            EXPECT_EQ(channel->timeSpan, 10u);
            EXPECT_EQ(channel->presetPos, 0xFFFFFFFFu);
        }
        EXPECT_EQ(pane, c.mode == 0 ? c.selected : -1) << "a one-pane send keeps its pane";
    }

    // Nothing plays: as many empty windows as the layout has panes, and nothing to send.
    dialog->OnCloseAllWindows();
    Run(500);
    XMLMonitorScheme empty;
    int pane = -1;
    EXPECT_EQ(dialog->BuildMatrixTask(empty, 1, cache, pane, 0, 0), -1);
    ASSERT_NE(empty.FirstTask(), nullptr);
    EXPECT_EQ(empty.FirstTask()->windowCount, 9);
    XMLMonitorScheme resend;
    EXPECT_EQ(dialog->BuildMatrixTask(resend, 1, cache, pane, 2, 0), 1) << "a re-send of nothing is no failure";
}

TEST_F(ManageDlgSite, MapToVmsOpensTheSendDialogOverTheDialogWithItsWallPicture)
{
    dialog->SendMessage(WM_COMMAND, MAKEWPARAM(ID_PANE_MAP_TO_VMS, 0), 0);
    ui.Pump();
    ASSERT_NE(dialog->sendToVmsDlg, nullptr);
    CSendtoVMSDlg& send = *dialog->sendToVmsDlg;
    EXPECT_TRUE(send.IsWindowVisible());
    EXPECT_EQ(send.SendMode(), 1);
    EXPECT_EQ(context->GetWindow<CTvWallWnd>(), &send.Picture());
    EXPECT_NE(std::find(std::begin(context->PopupWindows()), std::end(context->PopupWindows()), send.GetSafeHwnd()),
              std::end(context->PopupWindows()));
    RECT place{};
    send.GetWindowRect(&place);
    EXPECT_EQ(place.left, (1024 - 816) / 2);
    EXPECT_EQ(place.top, (768 - 544) / 2);

    // Event 904 of the picture window reaches it through the dispatcher; the window's kind routes it.
    SharedTvWalls()[3] = tagTvWallRecord{3, "missing.bmp", "Wall", {}};
    send.Open(1);
    ASSERT_EQ(send.Picture().PendingWallId(), 3);
    ui.AnswerMessageBoxes(IDOK);
    LogicCommand answer = MakeLogicCommand(LOGIC_CMD_TVWALL_PICTURE);
    answer.kind = 3;
    answer.value = 0;
    answer.part1 = 2;
    DispatchLogicEvent(answer);
    EXPECT_TRUE(ui.MessageBoxes().empty()) << "kind 2 is not the send dialog's";
    answer.part1 = kTvWallPictureKind;
    DispatchLogicEvent(answer);
    ASSERT_EQ(ui.MessageBoxes().size(), 1u);
    EXPECT_EQ(ui.MessageBoxes()[0].text, L"The pic is not exist!");
    SharedTvWalls().clear();

    dialog->DestroyWindow();
    EXPECT_EQ(context->GetWindow<CTvWallWnd>(), nullptr);
}

// The send dialog of "map to VMS" with a round of 15 s chosen: every alarm brings the centre up
// under it, the keyboard and the choice stay, and asked for again it comes to the front with them.
TEST_F(ManageDlgSite, AnAlarmLeavesTheSendDialogAboveTheCentreWithTheOperatorsChoice)
{
    dialog->SendMessage(WM_COMMAND, MAKEWPARAM(ID_PANE_MAP_TO_VMS, 0), 0);
    ui.Pump();
    ASSERT_NE(dialog->sendToVmsDlg, nullptr);
    CSendtoVMSDlg& send = *dialog->sendToVmsDlg;
    ASSERT_TRUE(send.IsWindowVisible());
    const HWND round = ui.Control(send.GetSafeHwnd(), IDC_VMS_ROUND);
    const HWND interval = ui.Control(send.GetSafeHwnd(), IDC_VMS_INTERVAL);
    ui.Click(round);
    ui.Pump();
    ASSERT_TRUE(::IsWindowEnabled(interval));
    ui.Click(interval);
    ui.Chord({VK_CONTROL}, 'A');
    ui.Type(L"15");
    ui.Pump();
    for (int alarm = 1; alarm <= 3; ++alarm) {
        SCOPED_TRACE(alarm);
        AlarmPage();
        CAlarmDlg* centre = context->GetWindow<CAlarmDlg>();
        ASSERT_NE(centre, nullptr);
        ASSERT_TRUE(centre->IsWindowVisible()) << "the alarm brought the centre up";
        EXPECT_TRUE(OnTop(send.GetSafeHwnd())) << "the send dialog stays over the centre";
        EXPECT_EQ(GetFocus(), interval) << "the keyboard stays in the interval";
        dialog->SendMessage(WM_COMMAND, MAKEWPARAM(ID_PANE_MAP_TO_VMS, 0), 0);
        ui.Pump();
        EXPECT_TRUE(OnTop(send.GetSafeHwnd())) << "asked for again, in front";
        EXPECT_EQ(::SendMessageW(round, BM_GETCHECK, 0, 0), BST_CHECKED);
        EXPECT_EQ(ui.Text(interval), L"15");
    }
    PressButton(ui, ui.Control(send.GetSafeHwnd(), IDC_VMS_CANCEL));
    ui.Pump();
    EXPECT_FALSE(send.IsWindowVisible());
}

TEST_F(ManageDlgSite, TheSendToVmsDialogTakesTheAlarmCentresPanesAsItsTask)
{
    CAlarmDlg* centre = context->GetWindow<CAlarmDlg>();
    ASSERT_NE(centre, nullptr);
    CAppSendToVmsHost vms(*context);
    XMLMonitorScheme idle;
    EXPECT_EQ(vms.BuildAlarmCentreTask(idle, 1, 0), -1) << "no pane plays: nothing to send";

    const long window = panelux::GridPaneWindow(centre->videoGrid, 1);
    LogicCommand open = MakeLogicCommand(201);
    open.kind = 1;
    open.value = static_cast<std::int32_t>(window);
    CopyFixedText(open.deviceId, "1003");
    context->Corvex()->PostCommand(&open);
    Run(800);
    XMLMonitorScheme scheme;
    ASSERT_EQ(vms.BuildAlarmCentreTask(scheme, 1, 0), 1);
    XMLTask* task = scheme.FirstTask();
    ASSERT_NE(task, nullptr);
    EXPECT_STREQ(task->name, "sendtomatrix");
    ASSERT_EQ(task->windowCount, 1);
    XMLChannel* channel = task->windows[0]->FirstChannel();
    ASSERT_NE(channel, nullptr);
    EXPECT_EQ(channel->id, 1003u);
    EXPECT_STREQ(channel->deviceId, "1003");

    // The dialog the alarm centre opens sends it to a screen of the site's VMS wall.
    const std::string picture = "alarm-centre-wall-" + std::to_string(::getpid()) + ".bmp";
    const std::filesystem::path vmsFolder =
        std::filesystem::path(NativePath(GetModulePathInfo().folder.GetString())) / "vms";
    std::filesystem::create_directories(vmsFolder);
    std::filesystem::copy_file(VELA_PROGRAM_DIR "/admin/vms/controlroom.bmp", vmsFolder / picture,
                               std::filesystem::copy_options::overwrite_existing);
    tagTvWallScreen screen{};
    CopyFixedText(screen.serverId, "5001");
    screen.x = 40;
    screen.y = 20;
    screen.width = 320;
    screen.height = 160;
    SharedTvWalls()[7] = tagTvWallRecord{7, picture, "Control room wall", {screen}};
    ui.AnswerMessageBoxes(IDOK);
    dialog->ShowSendToVmsDlg(0);
    ui.Pump();
    ASSERT_NE(dialog->sendToVmsDlg, nullptr);
    CSendtoVMSDlg& send = *dialog->sendToVmsDlg;
    ASSERT_EQ(send.Picture().CurrentWallId(), 7);
    ui.Click(send.Picture().Walls().at(7).screens.at(0).icon);
    ui.Pump();
    const int before = CorvexRequestCount(context->Corvex(), LOGIC_CMD_VMS_SEND);
    PressButton(ui, ui.Control(send.GetSafeHwnd(), IDC_VMS_OK));
    ui.Pump();
    EXPECT_TRUE(ui.MessageBoxes().empty()) << "no \"Sending to vms is defeated!\"";
    EXPECT_TRUE(PlatformClock::AdvanceUntil(
        [&] { return CorvexRequestCount(context->Corvex(), LOGIC_CMD_VMS_SEND) > before; }, 10, 3000));
    std::vector<char> text(65536);
    ASSERT_GE(CorvexGetTunnelText(context->Corvex(), LOGIC_CMD_VMS_SEND, 0, text.data(), static_cast<int>(text.size())),
              0);
    CTNLVMSOperate message;
    ASSERT_TRUE(message.ParseXml(text.data()));
    // The dialog starts with the four panes: the gate camera's is the second window.
    ASSERT_EQ(message.windowNum, 4);
    ASSERT_NE(message.windows[1], nullptr);
    EXPECT_EQ(message.windows[0]->FirstChannel(), nullptr);
    XMLProtocalChannel* sent = message.windows[1]->FirstChannel();
    ASSERT_NE(sent, nullptr);
    EXPECT_STREQ(sent->deviceId, "1003");
    EXPECT_STREQ(sent->chlTitle, "Gate camera");
    SharedTvWalls().clear();
    std::filesystem::remove(vmsFolder / picture);
}

TEST_F(ManageDlgSite, TheTvChannelItemSendsTheSelectedPaneToTheDecodersOutput)
{
    Open(dialog->grid.GetWindowHandle(1), "1003", 0);
    Run(800);
    ASSERT_FALSE(Idle(1));
    dialog->SelectWindow(1);
    const int before = CorvexDecoderMessages(context->Corvex(), "1007", 0, nullptr, 0);
    ::PostMessageW(dialog->GetSafeHwnd(), WM_SEND_TO_TV_CHANNEL, 2, 1001);  // not a decoder
    ::PostMessageW(dialog->GetSafeHwnd(), WM_SEND_TO_TV_CHANNEL, 2, 1007);
    Run(300);
    ASSERT_EQ(CorvexDecoderMessages(context->Corvex(), "1007", 0, nullptr, 0), before + 1);
    std::vector<char> text(90000);
    CorvexDecoderMessages(context->Corvex(), "1007", before, text.data(), static_cast<int>(text.size()));
    const std::string sent(text.data());
    EXPECT_NE(sent.find(R"("nChn":2,"nCmd":2)"), std::string::npos) << sent;
    EXPECT_NE(sent.find(R"("szIP":"192.0.2.21")"), std::string::npos) << sent;
    CorvexDecoderWindow shown{};
    CorvexGetDecoderWindow(context->Corvex(), "1007", 2, &shown);
    EXPECT_EQ(shown.nState, 2);
}

// The "Device Status" page shows the device of the selected pane as the library reports it.
TEST_F(ManageDlgSite, TheDeviceStatusPageFollowsTheSelectedPanesDevice)
{
    CDevStateShowDlg* status = GetCoreContext()->GetWindow<CDevStateShowDlg>();
    ASSERT_NE(status, nullptr);
    dialog->OnRightPage(IDC_PAGE_CHANNELS + 5);
    ui.Pump();
    ASSERT_TRUE(status->IsWindowVisible());
    RECT placed{};
    status->GetWindowRect(&placed);
    dialog->ScreenToClient(&placed);
    EXPECT_EQ(placed.left, 1024 - 185);
    EXPECT_EQ(placed.top, 223);
    EXPECT_EQ(placed.right - placed.left, 174);

    // The first device list lays the groups out as the local settings say (all five without
    // settings of their own); every list asks for no device, and nothing will come for none, so the
    // page says so.
    status->ArrangeStateIcons(0, 0, 0, 0, 0);
    const std::int32_t listDone = initialDeviceListDone;
    initialDeviceListDone = 0;
    LogicCommand list = MakeLogicCommand(LOGIC_CMD_DEVICE_LIST_CHANGED);
    DispatchLogicEvent(list);
    initialDeviceListDone = listDone;
    EXPECT_EQ(status->ShownGroups(), 5);
    EXPECT_EQ(status->Caption().text, L"NotDevice");
    EXPECT_FALSE(status->DeviceIcon(0).IsWindowEnabled());

    // The library's answers go through the dispatcher, as the event window hands them on.
    const auto answered = [&] {
        for (int step = 0; step < 500; ++step) {
            PlatformClock::RunFor(10, 5);
            for (LogicCommand& record : TakeEvents())
                if (record.code == LOGIC_CMD_DEVICE_STATUS) {
                    DispatchLogicEvent(record);
                    return true;
                }
        }
        return false;
    };
    Open(dialog->grid.GetWindowHandle(1), "1001", 1);
    Run(300);
    ui.Click(vela::automation::Session::CentreOf(PaneWindow(1)));
    ui.Pump();
    EXPECT_STREQ(status->DeviceId(), "1001");
    ASSERT_TRUE(answered());
    EXPECT_EQ(status->Caption().text, L"Lobby DVR");
    EXPECT_TRUE(status->ChannelIcon(STATE_GROUP_RECORD, 1).IsWindowEnabled());
    EXPECT_EQ(status->ChannelIcon(STATE_GROUP_RECORD, 1).checked, 0) << "not recording";
    EXPECT_FALSE(status->ChannelIcon(STATE_GROUP_RECORD, 8).IsWindowEnabled()) << "the recorder has eight channels";
    EXPECT_TRUE(status->DeviceIcon(0).IsWindowEnabled());

    // An answer about another device, late after the selection moved on, changes nothing.
    ASSERT_TRUE(context->Corvex()->RequestDeviceStatus("1002"));
    ASSERT_TRUE(answered());
    EXPECT_EQ(status->Caption().text, L"Lobby DVR");

    // A pane without video names no device: the page keeps what it shows.
    ui.Click(vela::automation::Session::CentreOf(PaneWindow(3)));
    ui.Pump();
    EXPECT_STREQ(status->DeviceId(), "1001");
    EXPECT_EQ(status->RequestCounter(), 1);

    if (const char* folder = std::getenv("VELA_SCREENSHOT_DIR")) {
        std::filesystem::create_directories(folder);
        dialog->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
        ui.Pump();
        EXPECT_TRUE(ui.Screenshot(dialog->GetSafeHwnd(), std::string(folder) + "/device-status-page.png"));
    }
}

// The serial keyboard on the site: frames from the keyboard's reader go through the application's
// queue to the log window, whose commands open channels by their numbers in the next panes,
// select panes and choose the screen division.
TEST_F(ManageDlgSite, KeyboardNumbersOpenChannelsInTheNextPanesAndSelectPanesAndDivisions)
{
    ASSERT_NE(dialog->deviceTree, nullptr);
    dialog->deviceTree->SendMessage(WM_DEVICE_LIST_CHANGED);
    ui.Pump();
    CVelaVideoMonitorApp app;
    app.coreContext = context.get();
    ASSERT_TRUE(app.logDialog->Create(dialog.get()));
    app.logWindow = app.logDialog->GetSafeHwnd();
    auto keys = [&](const std::vector<std::pair<BYTE, BYTE>>& frames) {
        for (const auto& [command, value] : frames) {
            const BYTE frame[5] = {0xA8, command, value, 0x00, 0x5A};
            app.OnBoardFrame(frame, 5);
        }
        ui.Pump();
    };
    auto digits = [](const char* number) {
        std::vector<std::pair<BYTE, BYTE>> frames;
        for (const char* at = number; *at != '\0'; ++at)
            frames.emplace_back(BYTE{0x01}, static_cast<BYTE>(*at - '0'));
        return frames;
    };
    auto with = [](std::vector<std::pair<BYTE, BYTE>> frames, BYTE command) {
        frames.emplace_back(command, BYTE{0});
        return frames;
    };

    // Nothing is taken before the organisation is ready.
    keys(with(digits("100102"), 0x14));
    Run(800);
    EXPECT_TRUE(Idle(0));

    app.organizationReady = true;
    dialog->SelectWindow(0);
    keys(with(digits("100102"), 0x14));
    Run(800);
    ASSERT_FALSE(Idle(0)) << "channel 100102 opens in the selected pane";
    EXPECT_NE(Caption(0).find(L"Lift hall"), std::wstring::npos) << WideToUtf8(Caption(0));
    keys(with(digits("100103"), 0x14));
    Run(800);
    EXPECT_NE(Caption(1).find(L"Stairs north"), std::wstring::npos) << "the next one in the next pane";
    EXPECT_EQ(dialog->GetSelectedWindow(), 2);

    keys(with(digits("1"), 0x15));
    EXPECT_EQ(dialog->GetSelectedWindow(), 0);
    keys(with(digits("9"), 0x13));
    EXPECT_EQ(dialog->GetWindowCount(), 9);
    keys(with(digits("150"), 0x13));
    EXPECT_EQ(dialog->GetWindowCount(), 1) << "above 100 panes: one";

    // A locked screen takes no keys.
    app.screenLocked = true;
    keys(with(digits("9"), 0x13));
    EXPECT_EQ(dialog->GetWindowCount(), 1);
    app.logWindow = nullptr;
}

namespace {

// The serial keyboard steers the selected pane's camera, and nothing when that pane shows nothing.
TEST_F(ManageDlgPtzSite, TheKeyboardsPtzRequestSteersOnlyAPlayingSelectedPane)
{
    CorvexPtzState before{};
    ASSERT_EQ(CorvexGetPtzState(context->Corvex(), "1003", 0, &before), 0);
    dialog->SelectWindow(2);
    dialog->SendPtzToSelectedWindow(PTZ_RIGHT, 4, LOGIC_CMD_PTZ_MOVE);
    Open(dialog->grid.GetWindowHandle(1), "1003", 0);
    Run(300);
    CorvexPtzState idle{};
    CorvexGetPtzState(context->Corvex(), "1003", 0, &idle);
    EXPECT_DOUBLE_EQ(idle.pan, before.pan) << "the selected pane plays nothing";

    dialog->SelectWindow(1);
    dialog->SendPtzToSelectedWindow(PTZ_RIGHT, 4, LOGIC_CMD_PTZ_MOVE);
    Run(100);
    CorvexPtzState moved{};
    CorvexGetPtzState(context->Corvex(), "1003", 0, &moved);
    EXPECT_NEAR(moved.pan, before.pan + 2.0, 0.01) << "four speed steps of half a degree to the right";

    // The same from the keyboard: its "right" key with speed 4.
    CVelaVideoMonitorApp app;
    app.coreContext = context.get();
    ASSERT_TRUE(app.logDialog->Create(dialog.get()));
    app.logWindow = app.logDialog->GetSafeHwnd();
    app.organizationReady = true;
    const BYTE right[5] = {0xA8, 0xD3, 0x04, 0x00, 0x5A};
    app.OnBoardFrame(right, 5);
    ui.Pump();
    Run(100);
    CorvexPtzState keyed{};
    CorvexGetPtzState(context->Corvex(), "1003", 0, &keyed);
    EXPECT_NEAR(keyed.pan, moved.pan + 2.0, 0.01);
    app.logWindow = nullptr;
}

TEST_F(ManageDlgSite, UserRightsEnableThePageButtons)
{
    struct Case {
        const char* name;
        std::vector<int> rights;
        bool allRights;
        std::map<UINT, bool> enabled;  // MonitorProject, AlarmConfigS, PlaybackS, ElectricMapS, Setting
    };
    const Case cases[] = {
        {"none", {}, false, {{5275, false}, {4988, false}, {4989, false}, {4990, false}, {5276, false}}},
        {"all rights", {}, true, {{5275, true}, {4988, true}, {4989, true}, {4990, true}, {5276, true}}},
        {"task", {1}, false, {{5275, true}, {4988, false}, {4989, false}, {4990, false}, {5276, false}}},
        {"alarm and map", {10, 20}, false, {{5275, false}, {4988, true}, {4989, false}, {4990, true}, {5276, false}}},
        {"playback by download alone", {9}, false, {{5275, false}, {4989, true}, {5276, false}}},
        {"playback by right 6", {6}, false, {{5275, false}, {4989, true}}},
        {"settings", {21}, false, {{5276, true}, {4988, false}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LocalSettings settings;
        settings.allRights = c.allRights;
        std::memset(settings.rights.flags, 0, sizeof settings.rights.flags);
        for (int right : c.rights)
            settings.rights.flags[right] = 1;
        dialog->settings = &settings;
        dialog->ApplyUserRights();
        for (const auto& [id, on] : c.enabled) {
            CWnd* button = dialog->ButtonWindow(id);
            ASSERT_NE(button, nullptr) << id;
            EXPECT_EQ(button->IsWindowEnabled() != FALSE, on) << id;
        }
        dialog->settings = nullptr;
    }
}

// The administration library's device page tests a device's login through the device-logic
// library; the answer goes back into the library's record of the device.
TEST_F(ManageDlgSite, TheAdministrationsLoginTestGoesToTheDeviceLogicLibraryAndItsAnswerBack)
{
    VELA_CONFIG_HANDLE opened = nullptr;
    ASSERT_EQ(Vela_Config_Open(&opened), 0);
    context->SetSetvaneHandle(opened);
    ASSERT_EQ(Vela_Config_SetPath(context->SetvaneHandle(), folder.string().c_str()), 0);
    auto storedRecords = [&] {
        BYTE* records = nullptr;
        int count = 0, level = 0;
        std::vector<AdminDeviceRecord> out;
        if (Vela_Config_SetLoginUser(context->SetvaneHandle(), "admin", &records, &count, &level) == 0) {
            out.resize(static_cast<std::size_t>(count));
            std::memcpy(out.data(), records, out.size() * sizeof(AdminDeviceRecord));
            Vela_Config_FreeBuffer(context->SetvaneHandle(), records, count);
        }
        return out;
    };
    auto runUntilAnswered = [&] {
        int answers = 0;
        for (int step = 0; step < 100 && answers == 0; ++step) {
            PlatformClock::RunFor(10, 5);
            for (LogicCommand& record : TakeEvents())
                if (record.code == LOGIC_CMD_ADMIN_DEVICE_LOGIN) {
                    ++answers;
                    DispatchLogicEvent(record);
                }
        }
        // A second answer would come within the same turns.
        PlatformClock::RunFor(100, 5);
        for (LogicCommand& record : TakeEvents())
            answers += record.code == LOGIC_CMD_ADMIN_DEVICE_LOGIN;
        return answers;
    };
    std::vector<AdminDeviceRecord> devices = storedRecords();
    ASSERT_GE(devices.size(), 2u);

    // A reachable device: one request however often the page asks before the answer; the answer's
    // values and result are stored.
    AdminDeviceRecord reachable = devices[0];
    reachable.sessionValue1 = 0;
    reachable.sessionValue2 = 0;
    reachable.login.loginResult = -1;
    context->OnSetvaneMessage(context->SetvaneHandle(), sizeof reachable, &reachable, VELA_CONFIG_MSG_DEVICE_RECORD);
    context->OnSetvaneMessage(context->SetvaneHandle(), sizeof reachable, &reachable, VELA_CONFIG_MSG_DEVICE_RECORD);
    EXPECT_EQ(runUntilAnswered(), 1);
    AdminDeviceRecord stored = storedRecords()[0];
    EXPECT_EQ(stored.login.loginResult, 0);
    EXPECT_EQ(stored.sessionValue1, reachable.port) << "the simulator answers with the request's two values";
    EXPECT_EQ(stored.sessionValue2, reachable.deviceKind);

    // A device with no address fails: its session values are cleared.
    AdminDeviceRecord unreachable = devices[1];
    std::memset(unreachable.address, 0, sizeof unreachable.address);
    unreachable.sessionValue1 = 7;
    unreachable.sessionValue2 = 8;
    context->OnSetvaneMessage(context->SetvaneHandle(), sizeof unreachable, &unreachable,
                              VELA_CONFIG_MSG_DEVICE_RECORD);
    EXPECT_EQ(runUntilAnswered(), 1);
    stored = storedRecords()[1];
    EXPECT_LT(stored.login.loginResult, 0);
    EXPECT_EQ(stored.sessionValue1, 0);
    EXPECT_EQ(stored.sessionValue2, 0);

    // A notice of another size asks nothing; an answer nobody waits for changes nothing.
    context->OnSetvaneMessage(context->SetvaneHandle(), sizeof reachable - 1, &reachable,
                              VELA_CONFIG_MSG_DEVICE_RECORD);
    EXPECT_EQ(runUntilAnswered(), 0);
    LogicCommand stray = MakeLogicCommand(LOGIC_CMD_ADMIN_DEVICE_LOGIN);
    stray.kind = devices[0].deviceNumber;
    stray.value = -3;
    DispatchLogicEvent(stray);
    EXPECT_EQ(storedRecords()[0].login.loginResult, 0);
    Vela_Config_Close(context->SetvaneHandle());
    context->SetSetvaneHandle(nullptr);
}

// The administration's device page, as the operator uses it: "Test Login" on a device's row asks the
// simulated site through the program, and the row shows what the site answered.
TEST_F(ManageDlgSite, TheAdministrationsDevicePageTestsADevicesLoginThroughTheProgram)
{
    VELA_CONFIG_HANDLE opened = nullptr;
    ASSERT_EQ(Vela_Config_Open(&opened), 0);
    context->SetSetvaneHandle(opened);
    ASSERT_EQ(Vela_Config_SetPath(context->SetvaneHandle(), folder.string().c_str()), 0);
    Vela_Config_SetMsgCallback(context->SetvaneHandle(), &SetvaneMessageCallback, nullptr);
    ASSERT_EQ(Vela_Config_Show(context->SetvaneHandle(), 0, 0, 800, 600, VELA_CONFIG_PAGE_DEVICE), 0);
    ui.Pump();
    HWND page = ui.WindowWithCaption(L"Administration");
    ASSERT_NE(page, nullptr);
    HWND list = ui.Control(page, 1002);
    HWND button = ui.Control(page, 1006);
    auto rowOf = [&](const wchar_t* number) {
        const int rows = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
        for (int row = 0; row < rows; ++row)
            if (vela::automation::ListCellText(list, row, 0) == number)
                return row;
        return -1;
    };
    auto testLogin = [&](const wchar_t* number) {
        const int row = rowOf(number);
        EXPECT_TRUE(vela::automation::ClickListCell(ui, list, row, 1));
        EXPECT_TRUE(IsWindowEnabled(button));
        vela::automation::PressButton(ui, button);
        const std::wstring waiting = vela::automation::ListCellText(list, row, 5);
        // The site answers through the event window's dispatcher.
        PlatformClock::AdvanceUntil(
            [&] {
                for (LogicCommand& record : TakeEvents())
                    DispatchLogicEvent(record);
                ui.Pump();
                return vela::automation::ListCellText(list, row, 5) != waiting;
            },
            10, 5000);
        return std::make_pair(waiting, vela::automation::ListCellText(list, row, 5));
    };

    EXPECT_EQ(testLogin(L"1003"), std::make_pair(std::wstring(L"Testing"), std::wstring(L"Success")));
    if (const char* shots = std::getenv("VELA_SCREENSHOT_DIR")) {
        std::filesystem::create_directories(shots);
        EXPECT_TRUE(ui.Screenshot(page, std::string(shots) + "/admin-device-login-test.png"));
    }

    // A device that has dropped off line cannot be reached.
    ASSERT_EQ(CorvexSetObjectOnline(context->Corvex(), "Device", "1005", 0), 0);
    const auto [waiting, answered] = testLogin(L"1005");
    EXPECT_EQ(waiting, L"Testing");
    EXPECT_EQ(answered.rfind(L"Fail (-", 0), 0u) << std::string(answered.begin(), answered.end());
    EXPECT_EQ(vela::automation::ListCellText(list, rowOf(L"1003"), 5), L"Success") << "the earlier answer stays";

    Vela_Config_Close(context->SetvaneHandle());
    context->SetSetvaneHandle(nullptr);
}

}  // namespace
