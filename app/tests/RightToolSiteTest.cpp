#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "ConfigDlg.h"
#include "CoreContext.h"
#include "MainFrame.h"
#include "ManageDlg.h"
#include "ModulePath.h"
#include "VelaVideoMonitorView.h"
#include "automation/Automation.h"
#include "devices/DeviceState.h"
#include "devices/DeviceTreeDlg.h"
#include "platform/panelux/tests/RegisterGridControl.h"
#include "res/PtzResources.h"
#include "res/StartupResources.h"
#include "res/TaskEditorResources.h"
#include "skin/SkinServices.h"
#include "skin/tests/ProgramSkinBitmaps.h"
#include "TwoMonitors.h"
#include "win/Time.h"

namespace {

// A button of the column and the side panel it opens.
struct PanelButton {
    CxSkinButton& button;
    UINT panel;
};

// The frame, its view and the main working dialog as the program builds them, on two monitors,
// the frame on the second; the full-screen layout is entered through the screen pop-up.
class RightToolSite : public ::testing::Test {
protected:
    void SetUp() override
    {
        PlatformClock::SetTimeZone("UTC");
        PlatformClock::SetVirtual(1700000000000LL, 5000);
        vela::automation::Session::UseHeadlessMonitors({kFirstMonitor, kSecondMonitor});
        // The skin files where the program finds them, each put in place whole: test processes run
        // side by side.
        const std::filesystem::path interface =
            std::filesystem::path(NativePath(GetModulePathInfo().folder.GetString())) / "Interface";
        std::filesystem::create_directories(interface);
        for (const char* name : {"Screen_config.ini", "right_config.ini"}) {
            const std::filesystem::path staged = interface / (std::string(name) + "." + std::to_string(::getpid()));
            std::filesystem::copy_file(std::filesystem::path(VELA_PROGRAM_DIR) / "Interface" / name, staged,
                                       std::filesystem::copy_options::overwrite_existing);
            std::filesystem::rename(staged, interface / name);
        }
        RegisterStartupResources();
        RegisterGridControl();
        InstallSkinServices(SkinServices{&ProgramSkinBitmap, [](const CString& key) { return key; }});
        context = std::make_unique<CCoreContext>();

        CCreateContext create;
        create.m_pNewViewClass = RUNTIME_CLASS(CVelaVideoMonitorView);
        frame = new CMainFrame;
        ASSERT_TRUE(frame->LoadFrame(128, WS_POPUP, nullptr, &create));
        frame->MoveWindow(&kFramePlace);
        frame->ShowWindow(SW_SHOW);
        ui.Pump();
        view = dynamic_cast<CVelaVideoMonitorView*>(frame->GetActiveView());
        ASSERT_NE(view, nullptr);
        dialog = &view->manageDlg;
        ASSERT_NE(dialog->rightTool.GetSafeHwnd(), nullptr);
    }

    void TearDown() override
    {
        if (frame != nullptr && frame->GetSafeHwnd() != nullptr)
            frame->DestroyWindow();
        PlatformClock::SetReal();
        context.reset();
        InstallSkinServices(SkinServices{});
        vela::automation::Session::UseHeadlessMonitors({});
    }

    void PressFull()
    {
        dialog->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_SPLIT_FULL, BN_CLICKED), 0);
        ui.Pump();
    }

    void MoveTo(int x, int y)
    {
        ui.MoveTo(POINT{x, y});
        ui.Pump();
    }

    bool ColumnShown() { return dialog->rightTool.IsWindowVisible() != FALSE; }

    RECT ColumnRect()
    {
        RECT rect{};
        dialog->rightTool.GetWindowRect(&rect);
        return rect;
    }

    void ClickButton(CxSkinButton& button)
    {
        ui.Click(button.GetSafeHwnd());
        ui.Pump();
    }

    static constexpr RECT kFramePlace{1100, 100, 1100 + 1024, 100 + 768};
    std::unique_ptr<CCoreContext> context;
    CMainFrame* frame = nullptr;
    CVelaVideoMonitorView* view = nullptr;
    CManageDlg* dialog = nullptr;
    vela::automation::Session ui;
};

TEST_F(RightToolSite, TheColumnShowsOnlyInTheFullScreenLayoutWhileTheMouseIsAtTheRightEdge)
{
    EXPECT_FALSE(ColumnShown()) << "created hidden";
    EXPECT_EQ(dialog->rightTool.fullScreen, 0);
    MoveTo(kFramePlace.right - 5, 400);
    EXPECT_FALSE(ColumnShown()) << "the normal layout has no column";

    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        PressFull();
        ASSERT_TRUE(dialog->fullScreen.IsLayout());
        EXPECT_EQ(dialog->rightTool.fullScreen, 1);
        EXPECT_FALSE(ColumnShown()) << "placed, hidden until the mouse comes";
        const RECT column = ColumnRect();
        EXPECT_EQ(column.right, kSecondMonitor.right) << "at the monitor's right edge";
        EXPECT_EQ(column.right - column.left, 34);

        MoveTo(1600, 500);
        EXPECT_FALSE(ColumnShown());
        MoveTo(column.left - 1, 900);
        EXPECT_FALSE(ColumnShown()) << "left of the band";
        MoveTo(column.left, 900);
        EXPECT_TRUE(ColumnShown()) << "the band runs the dialog's whole height, below the column too";
        for (CxSkinButton* button : {&dialog->rightTool.skin.tree, &dialog->rightTool.skin.ptz,
                                     &dialog->rightTool.skin.task, &dialog->rightTool.skin.setting})
            EXPECT_TRUE(button->IsWindowVisible());
        MoveTo(1600, 500);
        EXPECT_FALSE(ColumnShown()) << "hidden again when the mouse leaves the band";

        PressFull();
        EXPECT_EQ(dialog->rightTool.fullScreen, 0);
        EXPECT_FALSE(ColumnShown());
        MoveTo(kFramePlace.right - 5, 400);
        EXPECT_FALSE(ColumnShown()) << "back in the normal layout";
    }
}

TEST_F(RightToolSite, ItsButtonsOpenTheSidePanelsBesideItAndTheDeviceStateListCentred)
{
    PressFull();
    const RECT column = ColumnRect();
    MoveTo(column.left + 2, 700);
    ASSERT_TRUE(ColumnShown());

    const PanelButton cases[] = {{dialog->rightTool.skin.tree, IDD_DEVICE_TREE},
                                 {dialog->rightTool.skin.ptz, IDD_PTZ_CONTROL}};
    for (const PanelButton& c : cases) {
        SCOPED_TRACE(c.panel);
        CDialog* panel = dialog->Panel(c.panel);
        ASSERT_NE(panel, nullptr);
        ClickButton(c.button);
        EXPECT_TRUE(panel->IsWindowVisible());
        RECT placed{};
        panel->GetWindowRect(&placed);
        EXPECT_EQ(placed.right, column.left - 5) << "beside the column";
        EXPECT_EQ(placed.right - placed.left, 182);
    }

    if (const char* folder = std::getenv("VELA_SCREENSHOT_DIR")) {
        std::filesystem::create_directories(folder);
        EXPECT_TRUE(ui.Screenshot(nullptr, std::string(folder) + "/right-tool-full-screen.png"));
        EXPECT_TRUE(ui.Screenshot(dialog->rightTool.GetSafeHwnd(), std::string(folder) + "/right-tool-column.png"));
    }

    // The bottom row's "Device State" goes through the column, which centres the list.
    ASSERT_NE(dialog->deviceStateWindow, nullptr);
    dialog->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_BTN_DEVICE_STATE, BN_CLICKED), 0);
    ui.Pump();
    ASSERT_TRUE(dialog->deviceStateWindow->IsWindowVisible());
    RECT list{};
    dialog->deviceStateWindow->GetWindowRect(&list);
    const int width = list.right - list.left;
    const int height = list.bottom - list.top;
    EXPECT_EQ(list.left, kSecondMonitor.left + (kSecondMonitor.right - kSecondMonitor.left - width) / 2);
    EXPECT_EQ(list.top, kSecondMonitor.top + (kSecondMonitor.bottom - kSecondMonitor.top - height) / 2);
}

// In the full-screen layout the "Setting" button shows the configuration menu floating framed beside
// the column, whole, with its title and close button.
TEST_F(RightToolSite, SettingShowsTheConfigurationMenuFloatingBesideTheColumn)
{
    PressFull();
    const RECT column = ColumnRect();
    MoveTo(column.left + 2, 700);
    ASSERT_TRUE(ColumnShown());
    auto* menu = dynamic_cast<CConfigDlg*>(dialog->Panel(244));
    ASSERT_NE(menu, nullptr);
    ClickButton(dialog->rightTool.skin.setting);
    ASSERT_TRUE(menu->IsWindowVisible());
    EXPECT_EQ(menu->floatingMode, 1);
    RECT placed{};
    menu->GetWindowRect(&placed);
    EXPECT_EQ(placed.right, column.left - 5);
    EXPECT_EQ(placed.bottom - placed.top, kConfigFloatingHeight) << "the last page button is not cut off";
    EXPECT_TRUE(menu->title.IsWindowVisible());
    EXPECT_TRUE(menu->closeButton.IsWindowVisible());
    RECT last{};
    menu->pages[6].GetWindowRect(&last);
    EXPECT_LE(last.bottom, placed.bottom);
}

// The PTZ and monitor panels are where the operator works once the column opened them: the column
// gives way to them at once, though the mouse is still on it and the grid, whose mouse moves
// alone hide it otherwise, has seen none.
TEST_F(RightToolSite, ThePtzAndMonitorPanelsHideTheColumnThatOpenedThem)
{
    PressFull();
    const RECT column = ColumnRect();
    const PanelButton cases[] = {{dialog->rightTool.skin.ptz, IDD_PTZ_CONTROL},
                                 {dialog->rightTool.skin.task, IDD_MONITOR_DIALOG}};
    for (const PanelButton& c : cases) {
        SCOPED_TRACE(c.panel);
        MoveTo(column.left + 2, 700);
        ASSERT_TRUE(ColumnShown());
        CDialog* panel = dialog->Panel(c.panel);
        ASSERT_NE(panel, nullptr);
        ClickButton(c.button);
        ASSERT_TRUE(panel->IsWindowVisible());
        POINT cursor{};
        GetCursorPos(&cursor);
        EXPECT_GE(cursor.x, column.left) << "the mouse is still on the column";
        EXPECT_FALSE(ColumnShown());
    }
}

// The monitor panel floats beside the full-screen column as a pop-up and docks again in the
// normal layout's "Monitor Plans" page: there, the windows that hide the pop-ups leave it alone.
TEST_F(RightToolSite, ADockedPanelIsNotHiddenWithThePopUps)
{
    CDialog* monitor = dialog->Panel(IDD_MONITOR_DIALOG);
    ASSERT_NE(monitor, nullptr);
    PressFull();
    const RECT column = ColumnRect();
    MoveTo(column.left + 2, 700);
    ASSERT_TRUE(ColumnShown());
    ClickButton(dialog->rightTool.skin.task);
    ASSERT_TRUE(monitor->IsWindowVisible()) << "floating";
    PressFull();
    ASSERT_FALSE(dialog->fullScreen.IsLayout());

    const HWND plans = ::GetDlgItem(dialog->GetSafeHwnd(), IDC_PAGE_CHANNELS + 2);
    ASSERT_NE(plans, nullptr);
    ASSERT_TRUE(::IsWindowVisible(plans));
    ui.Click(plans);
    ui.Pump();
    ASSERT_TRUE(monitor->IsWindowVisible()) << "docked in its page";
    RECT docked{};
    monitor->GetWindowRect(&docked);

    const HWND deviceState = ::GetDlgItem(dialog->GetSafeHwnd(), IDC_BTN_DEVICE_STATE);
    ASSERT_NE(deviceState, nullptr);
    for (int time = 0; time < 2; ++time) {
        SCOPED_TRACE(time);
        // A view of its own hides the pop-ups first.
        ui.Click(deviceState);
        ui.Pump();
        ASSERT_TRUE(dialog->deviceStateWindow->IsWindowVisible());
        EXPECT_TRUE(monitor->IsWindowVisible()) << "the docked panel stays filled";
        RECT now{};
        monitor->GetWindowRect(&now);
        EXPECT_EQ(now.left, docked.left);
        EXPECT_EQ(now.top, docked.top);
        dialog->deviceStateWindow->ShowWindow(SW_HIDE);
        ui.Pump();
    }
}

}  // namespace
