// Who is logged in, after the login dialog has gone: the operator logs in on the demonstration
// site through the login dialog, and every part of the program that names a file or an entry
// after the login names it after that login, the alarm centre's day file, its import and export
// and the alarm search among them.

#include "BottomToolDlg.h"
#include "CoreContext.h"
#include "EventDispatch.h"
#include "LogWindow.h"
#include "ManageDlg.h"
#include "SearchAlarmWindow.h"
#include "VelaVideoMonitorApp.h"
#include "windows/AlarmCentreHost.h"
#include "windows/AppLocalSetHost.h"
#include "windows/AppLogHost.h"
#include "windows/LoginDlg.h"

#include "TempFolder.h"
#include "alarm/centre/AlarmDlg.h"
#include "automation/Automation.h"
#include "automation/ControlAutomation.h"
#include "corvex/CorvexSimulator.h"
#include "corvex/LogicCodes.h"
#include "corvex/LogicCommand.h"
#include "devices/DeviceTreeDlg.h"
#include "res/LogResources.h"
#include "users/LogDlg.h"
#include "users/LogTreeDlg.h"
#include "platform/panelux/tests/RegisterGridControl.h"
#include "res/StartupResources.h"
#include "skin/SkinServices.h"
#include "skin/tests/ProgramSkinBitmaps.h"
#include "tvwall/TvWallRecords.h"
#include "win/CommonDialogs.h"
#include "win/Time.h"
#include "win/Utf.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <vector>

using namespace vela::automation;

namespace {

namespace fs = std::filesystem;

std::string Read(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The demonstration site behind the program's context and application object, logged in as
// "admin" on the server the login dialog offers, through the login dialog, which has gone when a
// test begins; the main working dialog, its toolbar and the alarm centre made after it as the
// program makes them.
class LoginOnSite : public ::testing::Test {
protected:
    void SetUp() override
    {
        PlatformClock::SetTimeZone("UTC");
        PlatformClock::SetVirtual(1700000000000LL, 5000);
        const fs::path admin = folder.Native("admin");
        fs::create_directories(admin);
        for (const char* name : {"Site.xml", "Users.xml"})
            fs::copy_file(fs::path(VELA_SOURCE_DIR) / "dist/admin" / name, admin / name);
        std::ofstream(admin / "Simulator.ini") << "[Site]\nLively=0\nLoginDelay=100\nConnectDelay=200\n";
        fs::create_directories(folder.Native("Right"));
        fs::create_directories(folder.Native("Alarm"));
        const fs::path interface = folder.Native("Interface");
        fs::create_directories(interface);
        for (const char* name : {"Login_config_C.ini", "Login_config_E.ini", "Login_config_I.ini"})
            fs::copy_file(fs::path(VELA_PROGRAM_DIR) / "Interface" / name, interface / name);
        RegisterStartupResources();
        RegisterGridControl();
        InstallSkinServices(SkinServices{&ProgramSkinBitmap, [](const CString& key) { return key; }});

        context = std::make_unique<CCoreContext>();
        ASSERT_NE(context->Corvex(), nullptr);
        app.coreContext = context.get();
        context->Corvex()->SetEventCallback(&LoginOnSite::OnEvent, this);
        context->Corvex()->SetAdminDataPath(admin.string().c_str());
        context->SetProgramFolder(folder.Path());
        ASSERT_TRUE(app.OpenLocalDatabase(folder.Path()));
        context->SetLocalDatabase(app.database);
        ASSERT_TRUE(context->OpenSetvane());
        ui.AnswerMessageBoxes(IDOK);

        LogIn();
        ASSERT_EQ(loginResult, IDOK);
        ASSERT_FALSE(IsWindow(loginWindow)) << "the login dialog has gone";

        host = CreateWindowExW(0, L"STATIC", L"", WS_POPUP | WS_VISIBLE, 0, 0, 1024, 768, nullptr, nullptr, nullptr,
                               nullptr);
        dialog = std::make_unique<CManageDlg>(*context);
        dialog->programFolder = VELA_PROGRAM_DIR L"/";
        ASSERT_TRUE(dialog->Create(IDD_MANAGE_DLG, CWnd::FromHandle(host)));
        dialog->MoveWindow(0, 0, 1024, 768);
        dialog->ShowWindow(SW_SHOW);
        ASSERT_NE(dialog->bottomTool, nullptr);
        centre = dialog->bottomTool->alarmCentre.get();
        ASSERT_NE(centre, nullptr);
        Run(500);
    }

    void TearDown() override
    {
        if (dialog != nullptr && dialog->GetSafeHwnd() != nullptr)
            dialog->DestroyWindow();
        dialog.reset();
        DestroyWindow(host);
        PlatformClock::SetReal();
        app.coreContext = nullptr;
        context.reset();
        for (std::int32_t& part : libraryBlocks)
            if (void* block = TakeHeapPart(part))
                DeleteMemory(block);
        // What the dispatcher keeps for the whole program, which the next test starts without.
        SharedTvWalls().clear();
        deviceListReceived = 0;
        initialDeviceListDone = 0;
        if (app.database != nullptr) {
            vela_SQLite_DisConnect(app.database);
            vela_SQLite_UnInitialize();
            app.database = nullptr;
        }
        InstallSkinServices(SkinServices{});
    }

    // The operator types the server, the name and the password and presses OK; the site's answer
    // comes through the dispatcher, as the event window hands it on. The typing runs from the
    // dialog's own loop once the dialog shows, so that the dialog sees its end.
    void LogIn()
    {
        WNDCLASSW actionClass{};
        actionClass.lpfnWndProc = &LoginOnSite::ActionProc;
        actionClass.lpszClassName = L"LoginOnSiteActions";
        RegisterClassW(&actionClass);
        HWND actions =
            CreateWindowExW(0, L"LoginOnSiteActions", L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
        CLoginDlg login;
        pending = [&] {
            loginWindow = login.GetSafeHwnd();
            server = ReadText(login.skin.serverCombo.GetSafeHwnd());
            // The rights the demonstration gives admin, on the server offered.
            fs::copy_file(fs::path(VELA_SOURCE_DIR) / "dist/Right/127.0.0.1_admin.pw",
                          folder.Native("Right/" + WideToUtf8(server) + "_admin.pw"));
            SetEditText(ui, login.skin.userCombo.GetSafeHwnd(), L"admin");
            SetEditText(ui, login.skin.passwordEdit.GetSafeHwnd(), L"admin");
            PressButton(ui, login.skin.ok.GetSafeHwnd());
            PlatformClock::AdvanceUntil(
                [&] {
                    DispatchSiteEvents();
                    return loginAnswered;
                },
                10, 5000);
        };
        current = this;
        const int watcher = ui.WhenWindowOpens(L"VideoMonitor", [&](HWND window) {
            if (window == login.GetSafeHwnd())
                PostMessageW(actions, kRunAction, 0, 0);
        });
        loginResult = static_cast<int>(login.DoModal());
        ui.RemoveWatcher(watcher);
        current = nullptr;
        DestroyWindow(actions);
    }
    static constexpr UINT kRunAction = WM_APP + 78;
    static LRESULT CALLBACK ActionProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
    {
        if (message == kRunAction && current != nullptr && current->pending) {
            auto action = std::move(current->pending);
            current->pending = nullptr;
            action();
            return 0;
        }
        return DefWindowProcW(window, message, wParam, lParam);
    }

    static int OnEvent(LogicCommand* record, void* user)
    {
        auto* self = static_cast<LoginOnSite*>(user);
        std::lock_guard<std::mutex> guard(self->lock);
        self->events.push_back(*record);
        if (CarriesLibraryBlock(record->code) && record->part1 != 0)
            self->libraryBlocks.push_back(record->part1);
        return 0;
    }

    void DispatchSiteEvents()
    {
        std::vector<LogicCommand> taken;
        {
            std::lock_guard<std::mutex> guard(lock);
            taken.swap(events);
        }
        for (LogicCommand& record : taken) {
            loginAnswered = loginAnswered || record.code == LOGIC_CMD_LOGIN;
            DispatchLogicEvent(record);
        }
    }

    // Runs the virtual clock, handing the site's events to the dispatcher as the event window does.
    void Run(ULONGLONG ms)
    {
        for (ULONGLONG done = 0; done < ms; done += 10) {
            PlatformClock::RunFor(10, 5);
            DispatchSiteEvents();
            ui.Pump();
        }
    }

    fs::path DayFile() const { return folder.Native("Alarm/admin/" + WideToUtf8(server) + "_admin_2023-11-14.txt"); }

    TempFolder folder;
    CVelaVideoMonitorApp app;
    std::unique_ptr<CCoreContext> context;
    Session ui;
    int loginResult = -1;
    // The server the login dialog offered, which the operator kept.
    std::wstring server;
    HWND loginWindow = nullptr;
    bool loginAnswered = false;
    std::function<void()> pending;
    static inline LoginOnSite* current = nullptr;
    std::unique_ptr<CManageDlg> dialog;
    CAlarmDlg* centre = nullptr;
    HWND host = nullptr;
    std::mutex lock;
    std::vector<LogicCommand> events;         // guarded by lock
    std::vector<std::int32_t> libraryBlocks;  // guarded by lock
};

}  // namespace

TEST_F(LoginOnSite, EveryReaderOfTheLoginAnswersTheOperatorAfterTheDialogHasGone)
{
    ASSERT_FALSE(server.empty());
    const std::string login = WideToUtf8(server) + "/admin";
    std::string serverText, userText;
    EXPECT_TRUE(MakeAppAlarmCentreHost(*context)->LoginIdentity(serverText, userText));
    EXPECT_EQ(serverText + "/" + userText, login) << "the alarm centre's host";
    serverText.clear();
    userText.clear();
    CAppSearchAlarmHost search(*context);
    EXPECT_TRUE(search.LoginIdentity(serverText, userText));
    EXPECT_EQ(serverText + "/" + userText, login) << "the alarm search's host";

    std::wstring wideServer, wideUser;
    CAppLogHost log(app);
    log.GetUserAndServer(wideServer, wideUser);
    EXPECT_EQ(WideToUtf8(wideServer + L"/" + wideUser), login) << "the log window's host";
    wideServer.clear();
    wideUser.clear();
    CAppLocalSetHost settings(app);
    settings.GetUserAndServer(wideServer, wideUser);
    EXPECT_EQ(WideToUtf8(wideServer + L"/" + wideUser), login) << "the local settings' and rights' host";

    // The monitor plan is saved in the file of the login.
    app.planFolder = folder.Path();
    app.SaveMonitorPlan(app.userPlan);
    EXPECT_TRUE(fs::exists(folder.Native(WideToUtf8(server) + "_admin.vplan")));
}

TEST_F(LoginOnSite, TheAlarmCentreWritesTheOperatorsDayFileAndExportsAndImportsTheOperatorsConfiguration)
{
    PressButton(ui, ui.Control(dialog->GetSafeHwnd(), IDC_BTN_ALARM_CONFIG));
    ASSERT_TRUE(centre->IsWindowVisible());
    // The operator's alarm configuration, where the alarm engine keeps it.
    const fs::path current = folder.Native("Alarm/" + WideToUtf8(server) + "-admin.valarm");
    fs::copy_file(fs::path(VELA_SOURCE_DIR) / "dist/Alarm/127.0.0.1-admin.valarm", current);

    // The gate camera's motion, armed on the site as its alarm task arms it, starts and ends.
    AlarmArmRequest motion{};
    std::strcpy(motion.sourceId, "1003");
    motion.alarmCode = 3;
    motion.target = 1;
    motion.enable = 1;
    ASSERT_EQ(context->Corvex()->SetAlarmArming(&motion, 1), 0);
    ASSERT_EQ(CorvexFireDeviceAlarm(context->Corvex(), "1003", 3, 0, 1), 0);
    Run(200);
    ASSERT_EQ(centre->alarmList.GetItemCount(), 1);
    ASSERT_EQ(CorvexFireDeviceAlarm(context->Corvex(), "1003", 3, 0, 0), 0);
    Run(200);
    EXPECT_FALSE(fs::exists(DayFile())) << "written once confirmed";
    ASSERT_TRUE(ClickListCell(ui, centre->alarmList.GetSafeHwnd(), 0, 4));
    PressButton(ui, ui.Control(centre->GetSafeHwnd(), 1108));  // "AlarmOK"
    const std::string line = Read(DayFile());
    EXPECT_EQ(line.rfind("Gate camera(1003)/t", 0), 0u) << line;
    EXPECT_NE(line.find("/tMotion Detect/t2023-11-14 22:13:"), std::string::npos) << line;
    EXPECT_FALSE(fs::exists(folder.Native("Alarm/__2023-11-14.txt"))) << "no file of nobody";

    // Export writes the operator's configuration to the file chosen; import takes it back.
    const fs::path chosen = folder.Native("chosen.valarm");
    int watcher = ui.WhenWindowOpens(L"Save As", [&](HWND save) {
        SetEditText(ui, ui.Control(save, kFileDialogName), chosen.wstring());
        ui.Click(ui.Control(save, IDOK));
    });
    PressButton(ui, ui.Control(centre->GetSafeHwnd(), 1107));  // "Export"
    ui.RemoveWatcher(watcher);
    ASSERT_FALSE(ui.MessageBoxes().empty());
    EXPECT_EQ(ui.MessageBoxes().back().text, L"Success to export Alarm file!");
    const std::string exported = Read(chosen);
    EXPECT_EQ(exported, Read(current));
    EXPECT_NE(exported.find("<Alarm>"), std::string::npos);

    std::ofstream(chosen, std::ios::app) << "<!-- brought back -->\n";
    watcher = ui.WhenWindowOpens(L"Open", [&](HWND open) {
        SetEditText(ui, ui.Control(open, kFileDialogName), chosen.wstring());
        ui.Click(ui.Control(open, IDOK));
    });
    PressButton(ui, ui.Control(centre->GetSafeHwnd(), 1106));  // "Import"
    ui.RemoveWatcher(watcher);
    EXPECT_EQ(ui.MessageBoxes().back().text, L"Success to import Alarm file!");
    EXPECT_EQ(Read(current), Read(chosen));
}

namespace {

// Every item of a tree from the root down, as its depth, text and the organisation node it stands
// for, so that two fills compare item for item.
std::vector<std::string> TreeItems(CMyTreeCtrl& tree)
{
    std::vector<std::string> items;
    const std::function<void(HTREEITEM, int)> walk = [&](HTREEITEM item, int depth) {
        for (; item != nullptr; item = tree.GetNextSiblingItem(item)) {
            std::string line = std::string(static_cast<std::size_t>(depth), ' ') +
                               WideToUtf8(TreeItemText(tree.GetSafeHwnd(), item).c_str());
            if (CFLXmlNode* node = tree.TreeNode(item))
                line += " #" + std::to_string(node->GetNodeType());
            items.push_back(line);
            walk(tree.GetChildItem(item), depth + 1);
        }
    };
    walk(tree.GetRootItem(), 0);
    return items;
}

}  // namespace

// The log window's device picker is hidden at the login: the site's organisation notice fills the
// main device tree and leaves the picker's empty; the picker fills its tree as it opens, with the
// current organisation's nodes, and keeps doing so while it shows; hidden again, a notice empties it
// and it opens with the same items.
TEST_F(LoginOnSite, TheLogsDevicePickerShowsTheOrganisationOfTheLoginAsItOpens)
{
    ASSERT_NE(app.logDialog, nullptr);
    ASSERT_NE(app.logDialog->GetSafeHwnd(), nullptr);
    CLogTreeDlg* picker = app.logDialog->Picker();
    ASSERT_EQ(context->GetWindow<CLogTreeDlg>(), picker);
    CMyTreeCtrl& tree = picker->Tree();
    ASSERT_NE(DeviceTree(), nullptr);
    auto notice = [&] {
        LogicCommand ready = MakeLogicCommand(LOGIC_CMD_ORGANIZATION_READY);
        ready.value = 2;
        DispatchLogicEvent(ready);
        ui.Pump();
    };
    auto open = [&] {
        ui.Click(ui.Control(app.logDialog->GetSafeHwnd(), IDC_LOG_DEVICE_EDIT));
        ui.Pump();
        return picker->IsWindowVisible() != FALSE;
    };
    auto gateNode = [&]() -> CFLXmlNode* {
        HTREEITEM gate = tree.FindNodeItem(FL_NODE_DEVICE, "1003");
        return gate != nullptr ? tree.TreeNode(gate) : nullptr;
    };

    notice();
    ASSERT_GT(DeviceTree()->Tree().GetCount(), 0u) << "the notice reached the trees";
    ASSERT_FALSE(picker->IsWindowVisible());
    EXPECT_EQ(tree.GetCount(), 0u) << "nothing placed for a pane nobody sees";

    OpenLogWindow();
    ui.Pump();
    ASSERT_TRUE(app.logDialog->IsWindowVisible());
    ASSERT_TRUE(open());
    const std::vector<std::string> opened = TreeItems(tree);
    ASSERT_GT(opened.size(), 1u);
    ASSERT_NE(gateNode(), nullptr);
    EXPECT_EQ(gateNode(), context->OrganizationCache().FindDevice("1003"));

    notice();
    ASSERT_TRUE(picker->IsWindowVisible());
    EXPECT_EQ(TreeItems(tree), opened) << "refilled while it shows";
    EXPECT_EQ(gateNode(), context->OrganizationCache().FindDevice("1003"));

    picker->HidePane();
    notice();
    EXPECT_EQ(tree.GetCount(), 0u) << "no items of a replaced organisation kept hidden";
    app.logDialog->ShowDevicePicker();
    ui.Pump();
    ASSERT_TRUE(picker->IsWindowVisible());
    EXPECT_EQ(TreeItems(tree), opened);
    EXPECT_EQ(gateNode(), context->OrganizationCache().FindDevice("1003"));
}
