/*
 * Builds the program's real main window headless and checks where the frame, the dialog and the
 * grid stand before, during and after full screen. The fixture sets up the process-wide services,
 * opens the frame on the second monitor and records the grid's normal rectangle. The tests then
 * enter and leave full screen by button, by pane menu, through the frame or by the window manager,
 * pumping messages before they look. ExpectFullScreen and ExpectNormal compare the flags together
 * with the screen rectangles, so a flag that changes without its window, or the reverse, fails.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "CoreContext.h"
#include "MainFrame.h"
#include "ManageDlg.h"
#include "video/VideoSurface.h"
#include "ModulePath.h"
#include "StagedSkinFile.h"
#include "VelaVideoMonitorView.h"
#include "automation/Automation.h"
#include "platform/panelux/tests/RegisterGridControl.h"
#include "res/StartupResources.h"
#include "skin/SkinServices.h"
#include "skin/tests/ProgramSkinBitmaps.h"
#include "TwoMonitors.h"
#include "win/Time.h"

namespace {

// The frame with its view and the main working dialog in it, as the program builds them, on two
// monitors; the frame stands on the second.
class ScreenPopupSite : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Zone and clock are fixed before the context and the windows exist, so nothing built
        // below starts on the real time.
        PlatformClock::SetTimeZone("UTC");
        PlatformClock::SetVirtual(1700000000000LL, 5000);
        vela::automation::Session::UseHeadlessMonitors({kFirstMonitor, kSecondMonitor});
        StageSkinFile("Screen_config.ini");
        RegisterStartupResources();
        RegisterGridControl();
        // The second service hands each key back unchanged, so a looked-up text is the key itself.
        InstallSkinServices(SkinServices{&ProgramSkinBitmap, [](const CString& key) { return key; }});
        context = std::make_unique<CCoreContext>();

        CCreateContext create;
        create.m_pNewViewClass = RUNTIME_CLASS(CVelaVideoMonitorView);
        // Held by a plain pointer with no delete in TearDown: an MFC frame frees itself once its
        // window is destroyed.
        frame = new CMainFrame;
        ASSERT_TRUE(frame->LoadFrame(128, WS_POPUP, nullptr, &create));
        frame->MoveWindow(&kFramePlace);
        frame->ShowWindow(SW_SHOW);
        ui.Pump();
        view = dynamic_cast<CVelaVideoMonitorView*>(frame->GetActiveView());
        ASSERT_NE(view, nullptr);
        dialog = &view->manageDlg;
        ASSERT_NE(dialog->GetSafeHwnd(), nullptr);
        ASSERT_NE(dialog->grid.GetSafeHwnd(), nullptr);
        // Taken only after the pump, when the first layout has settled; ExpectNormal measures
        // every return against it.
        normalGrid = ScreenRect(dialog->grid.GetSafeHwnd());
    }

    void TearDown() override
    {
        // TearDown also runs when an ASSERT stopped SetUp halfway, so the frame or its window may
        // not exist. The frame goes before the context.
        if (frame != nullptr && frame->GetSafeHwnd() != nullptr)
            frame->DestroyWindow();
        // The context's workers stop on the real clock.
        PlatformClock::SetReal();
        context.reset();
        InstallSkinServices(SkinServices{});
        vela::automation::Session::UseHeadlessMonitors({});
    }

    static RECT ScreenRect(HWND window)
    {
        RECT rect{};
        GetWindowRect(window, &rect);
        return rect;
    }

    // Compares edge by edge, so a failure shows which edge is off and, through the label, of which
    // window.
    static void ExpectRect(const RECT& got, const RECT& expected, const char* what)
    {
        EXPECT_EQ(got.left, expected.left) << what;
        EXPECT_EQ(got.top, expected.top) << what;
        EXPECT_EQ(got.right, expected.right) << what;
        EXPECT_EQ(got.bottom, expected.bottom) << what;
    }

    // The split button 5009, as the main dialog's row and the bottom toolbar send it.
    void PressFull()
    {
        // SendMessage returns after the handler has run; the pump then delivers what the handler
        // left in the queue.
        dialog->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_SPLIT_FULL, BN_CLICKED), 0);
        ui.Pump();
    }

    // The frame, the popup and the dialog's layout each keep their own full screen state, and all
    // three must agree. The grid covers the whole monitor too, leaving no room for toolbars beside
    // it.
    void ExpectFullScreen()
    {
        EXPECT_EQ(frame->fullScreen, 1);
        EXPECT_EQ(dialog->screenDlg.fullScreen, 1);
        EXPECT_TRUE(dialog->fullScreen.IsLayout());
        ExpectRect(ScreenRect(frame->GetSafeHwnd()), kSecondMonitor, "frame over the monitor");
        ExpectRect(ScreenRect(dialog->GetSafeHwnd()), kSecondMonitor, "dialog over the monitor");
        ExpectRect(ScreenRect(dialog->grid.GetSafeHwnd()), kSecondMonitor, "grid over the monitor");
    }

    void ExpectNormal()
    {
        EXPECT_EQ(frame->fullScreen, 0);
        EXPECT_EQ(dialog->screenDlg.fullScreen, 0);
        EXPECT_FALSE(dialog->fullScreen.IsLayout());
        ExpectRect(ScreenRect(frame->GetSafeHwnd()), kFramePlace, "frame back");
        ExpectRect(ScreenRect(dialog->GetSafeHwnd()), kFramePlace, "dialog back");
        ExpectRect(ScreenRect(dialog->grid.GetSafeHwnd()), normalGrid, "grid back");
    }

    // Left, top, right, bottom: 1024 by 768 from (1100, 100), so the right edge is 2124 and the
    // bottom 868.
    static constexpr RECT kFramePlace{1100, 100, 1100 + 1024, 100 + 768};
    std::unique_ptr<CCoreContext> context;
    CMainFrame* frame = nullptr;
    CVelaVideoMonitorView* view = nullptr;
    CManageDlg* dialog = nullptr;
    RECT normalGrid{};
    vela::automation::Session ui;
};

TEST_F(ScreenPopupSite, TheFullButtonTakesTheMainViewOverItsMonitorAndBack)
{
    // The context must find the dialog's own member, not a second popup of the same type.
    EXPECT_EQ(context->GetWindow<CScreenDlg>(), &dialog->screenDlg);
    EXPECT_FALSE(dialog->screenDlg.IsWindowVisible()) << "created hidden";
    // The second round shows that leaving keeps nothing back that would spoil the next entry.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        PressFull();
        ExpectFullScreen();
        PressFull();
        ExpectNormal();
    }
    // Runs only when the variable is set. It leaves the frame in full screen, so TearDown destroys
    // it in that state.
    if (const char* folder = std::getenv("VELA_SCREENSHOT_DIR")) {
        std::filesystem::create_directories(folder);
        PressFull();
        EXPECT_TRUE(ui.Screenshot(nullptr, std::string(folder) + "/screen-full-layout.png"));
    }
}

TEST_F(ScreenPopupSite, LeavingThroughTheFrameClearsThePopupsSwitch)
{
    // Leaving here goes past the button, yet the popup's switch must follow. The last press has to
    // enter again; with a switch still on, it could be taken for a second leaving.
    PressFull();
    ExpectFullScreen();
    // Escape, as the keyboard hook hands it on.
    frame->LeaveFullScreen();
    ui.Pump();
    ExpectNormal();
    PressFull();
    ExpectFullScreen();
}

// A maximise of the window manager's own takes the layout over the monitor as the maximise button
// does, and its restore gives the frame, the dialog and the grid their places back: whether the
// frame's new place is known already when the program takes the maximise (a busy program) or
// comes after it.
TEST_F(ScreenPopupSite, TheWindowManagersMaximiseAndRestoreGiveEveryWindowItsPlaceBack)
{
    for (const bool together : {false, true}) {
        SCOPED_TRACE(together ? "the place known with the state" : "the place after the state");
        ui.WindowManagerZoom(frame->GetSafeHwnd(), true, kSecondMonitor, together);
        EXPECT_TRUE(frame->IsZoomed());
        // A maximise shows in IsDialogOverMonitor, a different query from the IsLayout that the
        // full button's checks use. The grid is measured only after the restore, by ExpectNormal.
        EXPECT_TRUE(dialog->fullScreen.IsDialogOverMonitor());
        ExpectRect(ScreenRect(frame->GetSafeHwnd()), kSecondMonitor, "frame over the monitor");
        ExpectRect(ScreenRect(dialog->GetSafeHwnd()), kSecondMonitor, "dialog over the monitor");
        ui.WindowManagerZoom(frame->GetSafeHwnd(), false, kFramePlace, together);
        EXPECT_FALSE(frame->IsZoomed());
        EXPECT_FALSE(dialog->fullScreen.IsDialogOverMonitor());
        ExpectNormal();
    }
}

TEST_F(ScreenPopupSite, TheLastThreeFromFirstIdsChangeNoLayout)
{
    // Nine panes are set first, so an id that did choose a layout would show as another count or a
    // moved grid.
    dialog->screenDlg.OnSplitScreen(4721);
    ui.Pump();
    ASSERT_EQ(dialog->GetWindowCount(), 9);
    EXPECT_EQ(dialog->screenDlg.layoutChosen, 1);
    const RECT grid = ScreenRect(dialog->grid.GetSafeHwnd());
    for (UINT id : {4740u, 4741u, 4742u}) {
        dialog->screenDlg.OnSplitScreen(id);
        ui.Pump();
        EXPECT_EQ(dialog->GetWindowCount(), 9) << id;
        ExpectRect(ScreenRect(dialog->grid.GetSafeHwnd()), grid, "grid unchanged");
    }
    // The same ids again in full screen, where the grid must stay over the monitor and not fall
    // back to its normal place.
    PressFull();
    for (UINT id : {4740u, 4741u, 4742u}) {
        dialog->screenDlg.OnSplitScreen(id);
        ui.Pump();
        EXPECT_EQ(dialog->GetWindowCount(), 9) << id;
        ExpectRect(ScreenRect(dialog->grid.GetSafeHwnd()), kSecondMonitor, "the grid only fitted again");
    }
}

}  // namespace

TEST_F(ScreenPopupSite, ThePaneMenusFullItemTakesTheSelectedPaneOverTheMonitorAndBack)
{
    // The menu item acts on the selected pane, so the selection comes first. The pane's window is
    // looked up once and measured in both rounds, which also requires that it is not recreated.
    dialog->SelectWindow(2);
    const HWND pane = WindowFromId(dialog->grid.GetWindowHandle(2));
    ASSERT_NE(pane, nullptr);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        dialog->OnPaneMenuCommand(IDC_MENU_FULL);
        ui.Pump();
        ExpectFullScreen();
        // The selected pane alone fills the grid.
        ExpectRect(ScreenRect(pane), ScreenRect(dialog->grid.GetSafeHwnd()), "pane over the grid");
        // Entering and leaving have separate commands here, unlike the split button, which sends
        // one for both.
        dialog->OnPaneMenuCommand(IDC_MENU_FULL_ON);
        ui.Pump();
        ExpectNormal();
        // Only the width is compared: narrower than the normal grid is enough to show the pane no
        // longer fills it, whatever the layout.
        EXPECT_LT(ScreenRect(pane).right - ScreenRect(pane).left, normalGrid.right - normalGrid.left)
            << "the pane is back among the others";
    }
}
