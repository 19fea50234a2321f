/*
 * Clicks through the strip of tool buttons that belongs to the alarm videos, first on its own and
 * then inside the alarm centre. Alone, it sits on a plain parent that logs commands, which
 * separates the buttons that report to the parent from the one that goes straight to the host. In
 * the alarm centre the tests follow the mouse over the video grid to see the strip come and go,
 * and check that the talk button reflects the selected pane's device and the host's talk state.
 */
#include "AlarmCentreSite.h"

#include "alarm/centre/RelateWndToolDlg.h"

#include <vector>

namespace {

// A parent that keeps the commands its child hands on.
class CommandLog : public CWnd {
public:
    std::vector<UINT> commands;

protected:
    // Keeps the control id from the low word and reports the command as handled, without passing
    // it to the base class.
    BOOL OnCommand(WPARAM wParam, LPARAM) override
    {
        commands.push_back(LOWORD(wParam));
        return TRUE;
    }
};

TEST(RelateWndTool, FiveButtonsGoToTheParentAndVmsToTheMainViewWhateverTheParent)
{
    vela::automation::Session ui;
    RegisterAlarmCentreResources(std::wstring(VELA_PROGRAM_DIR L"/"));
    // The skin services are installed before the bar is created and replaced with empty ones at
    // the end, so that later tests do not inherit them.
    InstallSkinServices(SkinServices{&ProgramSkinBitmap, nullptr});
    FakeAlarmCentreHost host;
    host.programFolder = CString(VELA_PROGRAM_DIR L"/");
    CommandLog parent;
    ASSERT_TRUE(parent.CreateEx(0, AfxRegisterWndClass(0), L"Parent", WS_POPUP | WS_VISIBLE, CRect(100, 100, 700, 300),
                                nullptr, 0));
    CRelateWndToolDlg bar(host);
    ASSERT_TRUE(bar.Create(&parent));
    EXPECT_FALSE(bar.IsWindowVisible()) << "made hidden";
    bar.SetWindowPos(nullptr, 10, 10, 358, kRelateToolHeight, SWP_NOZORDER | SWP_SHOWWINDOW);
    ui.Pump();

    struct Route {
        CxSkinButton* button;
        UINT command;  // 0: not the parent's
    };
    const Route routes[] = {
        {&bar.skin.talk, IDC_RELATE_TOOL_TALK},
        {&bar.skin.main, IDC_RELATE_TOOL_MAIN},
        {&bar.skin.vms, 0},
        {&bar.skin.up, IDC_RELATE_TOOL_UP},
        {&bar.skin.down, IDC_RELATE_TOOL_DOWN},
        {&bar.skin.confirm, IDC_RELATE_TOOL_CONFIRM},
    };
    CRect strip;
    bar.GetWindowRect(&strip);
    std::vector<UINT> expected;
    for (const Route& route : routes) {
        ASSERT_NE(route.button->GetSafeHwnd(), nullptr);
        CRect rect;
        route.button->GetWindowRect(&rect);
        // PtInRect leaves out the right and bottom edges, so the button's last pixel lies one less
        // in each direction.
        EXPECT_TRUE(strip.PtInRect(rect.TopLeft()) && strip.PtInRect(CPoint(rect.right - 1, rect.bottom - 1)))
            << "every button lies inside the strip";
        ui.Click(ui.CentreOf(route.button->GetSafeHwnd()));
        ui.Pump();
        if (route.command != 0)
            expected.push_back(route.command);
    }
    // Comparing the whole list also catches a command sent twice, one out of order, or the vms
    // button reaching the parent.
    EXPECT_EQ(parent.commands, expected);
    EXPECT_EQ(host.vmsDialogModes, std::vector<int>{0});
    bar.DestroyWindow();
    parent.DestroyWindow();
    InstallSkinServices(SkinServices{});
}

class AlarmCentreToolBar : public AlarmCentreSite {
protected:
    // Usable only after Open(), since it dereferences the dialog's bar.
    CRelateWndToolDlg& Bar() { return *dialog->relateToolBar; }
    void ShowPanes() { ShowAlarmVideos(); }
    long PaneWindow(long pane) { return panelux::GridPaneWindow(dialog->videoGrid, pane); }
};

TEST_F(AlarmCentreToolBar, TheBarSitsOnThePanesLowerEdgeAndShowsWhileTheMouseIsInTheirBottomBand)
{
    Open();
    ASSERT_NE(dialog->relateToolBar, nullptr);
    CRect bar;
    Bar().GetWindowRect(&bar);
    dialog->ScreenToClient(&bar);
    // Both rectangles are in the dialog's client coordinates. With layoutA at 0 the bar would run
    // from 471 to 829 across and start at 563; layoutA moves its top and bottom together.
    EXPECT_EQ(bar, CRect(471, 563 + dialog->layoutA, 471 + 358, 563 + dialog->layoutA + kRelateToolHeight));
    EXPECT_FALSE(Bar().IsWindowVisible());

    ShowPanes();
    CRect grid;
    dialog->videoGrid.GetWindowRect(&grid);
    // The band is as high as the bar itself, so half that height above the grid's lower edge is
    // its middle. The second move, ten pixels above the band, must hide the bar again.
    ui.MoveTo(CPoint(grid.CenterPoint().x, grid.bottom - kRelateToolHeight / 2));
    ui.Pump();
    EXPECT_TRUE(Bar().IsWindowVisible());
    Shot("alarm-video-toolbar.png");
    ui.MoveTo(CPoint(grid.CenterPoint().x, grid.bottom - kRelateToolHeight - 10));
    ui.Pump();
    EXPECT_FALSE(Bar().IsWindowVisible());

    // Hiding the panes hides the bar with them.
    ui.MoveTo(CPoint(grid.CenterPoint().x, grid.bottom - 5));
    // The bar has to be showing first, or the check after HideAlarmVideoPanel would prove nothing.
    ui.Pump();
    ASSERT_TRUE(Bar().IsWindowVisible());
    dialog->HideAlarmVideoPanel();
    ui.Pump();
    EXPECT_FALSE(Bar().IsWindowVisible());
}

TEST_F(AlarmCentreToolBar, ItsButtonsActOnTheAlarmCentreAndItsTalkButtonFollowsTheTalk)
{
    Open();
    ShowPanes();
    CRect grid;
    dialog->videoGrid.GetWindowRect(&grid);
    ui.MoveTo(CPoint(grid.CenterPoint().x, grid.bottom - 5));
    ui.Pump();
    ASSERT_TRUE(Bar().IsWindowVisible());

    dialog->alarmFilter = 0;
    ui.Click(ui.CentreOf(Bar().skin.up.GetSafeHwnd()));
    ui.Pump();
    EXPECT_EQ(dialog->alarmFilter, 7) << "Up switches to the unconfirmed alarms";
    ui.Click(ui.CentreOf(Bar().skin.vms.GetSafeHwnd()));
    ui.Click(ui.CentreOf(Bar().skin.talk.GetSafeHwnd()));
    ui.Pump();
    EXPECT_EQ(host.vmsDialogModes, std::vector<int>{0});
    EXPECT_EQ(host.talkToggles.size(), 1u);

    // A pane whose device talks latches the talk button; a talk being opened disables it.
    const long window = PaneWindow(0);
    LogicCommand open = SiteFixture::VideoCommand(201, static_cast<int>(window), "1003", 0);
    site.corvex->PostCommand(&open);
    Dispatch();
    PlatformClock::RunFor(500, 10);
    // A quarter of the way in and down is the middle of the grid's upper-left quarter; the click
    // picks the pane there.
    ui.Click(CPoint(grid.left + grid.Width() / 4, grid.top + grid.Height() / 4));
    ui.Pump();
    CFLDevice* gate = cache.FindDevice("1003");
    ASSERT_NE(gate, nullptr);
    gate->extraNumber2 = 1;  // voice talk
    struct Case {
        int talkState;
        int latched;
        bool enabled;
    };
    // State 2 latches the button, state 1 disables it without latching, and state 0 leaves it
    // enabled and up.
    for (const Case& c : {Case{2, 1, true}, Case{1, 0, false}, Case{0, 0, true}}) {
        host.talkState = c.talkState;
        dialog->UpdateVideoMenu();
        EXPECT_EQ(Bar().skin.talk.checked, c.latched) << c.talkState;
        EXPECT_EQ(Bar().skin.talk.IsWindowEnabled() != FALSE, c.enabled) << c.talkState;
    }
    // Without voice talk the device decides: even state 2, which latched the button above, now
    // leaves it up and disabled.
    gate->extraNumber2 = 0;
    host.talkState = 2;
    dialog->UpdateVideoMenu();
    EXPECT_EQ(Bar().skin.talk.checked, 0);
    EXPECT_FALSE(Bar().skin.talk.IsWindowEnabled()) << "a device without voice talk";
}

}  // namespace
