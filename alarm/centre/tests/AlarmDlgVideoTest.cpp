/*
 * Checks the alarm dialog's video grid: finding panes by window handle, choosing a free pane for a
 * linked video, and the state of the pane menu. The menu depends on the pane last clicked, on the
 * device playing there and on the host's talk state. Tests therefore set up video and talk state
 * first, then click or refresh the menu, and only then read its items.
 */
#include "AlarmCentreSite.h"

#include "win/Menus.h"

namespace {

class AlarmCentreVideo : public AlarmCentreSite {
protected:
    long PaneWindow(long pane) { return panelux::GridPaneWindow(dialog->videoGrid, pane); }
    // The grid is shown in place of the information view and a pane clicked.
    void ClickPane(int pane)
    {
        // The grid has to be on screen before its rectangle is taken, since the click goes to a
        // screen position.
        ShowAlarmVideos();
        CRect grid;
        dialog->videoGrid.GetWindowRect(&grid);
        const CPoint point(pane % 2 == 0 ? grid.left + grid.Width() / 4 : grid.right - grid.Width() / 4,
                           pane < 2 ? grid.top + grid.Height() / 4 : grid.bottom - grid.Height() / 4);
        PlatformClock::Advance(1000);
        ui.Click(point);
        ui.Pump();
    }
    CString MenuText(UINT id)
    {
        // Zero-filled, so an item that is not in the menu reads as an empty text.
        wchar_t text[128] = {};
        ::GetMenuStringW(dialog->videoMenu.GetSubMenu(0)->GetSafeHmenu(), id, text, 128, MF_BYCOMMAND);
        return text;
    }
    bool Greyed(UINT id)
    {
        // For a missing item GetMenuState returns all bits set, which includes the greyed bit.
        // Pair this with a check of the text to know that the item exists.
        return (::GetMenuState(dialog->videoMenu.GetSubMenu(0)->GetSafeHmenu(), id, MF_BYCOMMAND) & MF_GRAYED) != 0;
    }
};

TEST_F(AlarmCentreVideo, TheGridHasFourPanesThatTheLookUpsFind)
{
    Open();
    for (long pane = 0; pane < 4; ++pane) {
        ASSERT_NE(PaneWindow(pane), 0);
        EXPECT_EQ(dialog->FindPaneByWindowHandle(PaneWindow(pane)), pane);
    }
    EXPECT_EQ(dialog->FindPaneByWindowHandle(12345678), -1);
    // The last argument counts panes from 1, so 2 asks for the pane with index 1.
    EXPECT_EQ(dialog->FindFreePaneForLinkedVideo("1003", 0, 3, 0, "2023-11-14 22:13:20", 2), PaneWindow(1));
    // A linked video of another device and alarm type in pane 0 blocks the lookup for 1003
    // entirely. For the same alarm only the occupied pane is refused.
    CAlarmDlg::tagLinkedVideo other;
    std::strcpy(other.devid, "1001");
    std::strcpy(other.timeText, "2023-11-14 22:13:20");
    other.alarmType = 2;
    other.window = PaneWindow(0);
    dialog->linkedVideos.push_back(other);
    EXPECT_EQ(dialog->FindFreePaneForLinkedVideo("1003", 0, 3, 0, "2023-11-14 22:13:20", 2), 0)
        << "the panes belong to another alarm's videos";
    EXPECT_EQ(dialog->FindFreePaneForLinkedVideo("1001", 0, 2, 0, "2023-11-14 22:13:20", 1), 0) << "pane 1 is taken";
    EXPECT_EQ(dialog->FindFreePaneForLinkedVideo("1001", 0, 2, 0, "2023-11-14 22:13:20", 2), PaneWindow(1));
}

TEST_F(AlarmCentreVideo, AnEmptyPaneGreysPlaybackAndTalkAndDoubleClicksEnlargeAndRestore)
{
    Open();
    ClickPane(0);
    EXPECT_EQ(MenuText(32847), CString(L"send_to_playback"));
    EXPECT_EQ(::GetMenuState(dialog->videoMenu.GetSubMenu(0)->GetSafeHmenu(), 32797, MF_BYCOMMAND), UINT(-1))
        << "MapToVMS is gone from the pane menu";
    EXPECT_TRUE(Greyed(32847));
    EXPECT_EQ(MenuText(32821), CString(L"Start Talk"));
    EXPECT_TRUE(Greyed(32821));
    EXPECT_TRUE(host.selected.empty());

    dialog->OnGridDblClick();
    EXPECT_EQ(dialog->paneEnlarged, 1);
    dialog->OnGridDblClick();
    EXPECT_EQ(dialog->paneEnlarged, 0);
}

TEST_F(AlarmCentreVideo, APlayingPaneSelectsItsDeviceAndOffersPlaybackAndTalk)
{
    Open();
    const long window = PaneWindow(0);
    LogicCommand open = SiteFixture::VideoCommand(201, static_cast<int>(window), "1003", 0);
    site.corvex->PostCommand(&open);
    Dispatch();
    PlatformClock::RunFor(500, 10);
    // Set before the click, because the menu is brought up to date by it. State 2 still shows
    // "Start Talk" while the device lacks voice talk, so the capability outranks the state.
    host.talkState = 2;
    ClickPane(0);
    ASSERT_FALSE(host.selected.empty());
    EXPECT_EQ(host.selected.back(), "1003/0");
    EXPECT_FALSE(Greyed(32847));
    EXPECT_EQ(MenuText(32821), CString(L"Start Talk")) << "the site's camera has no voice talk";
    EXPECT_TRUE(Greyed(32821));

    CFLDevice* gate = cache.FindDevice("1003");
    ASSERT_NE(gate, nullptr);
    gate->extraNumber2 = 1;  // voice talk
    // Changing the cached device or the host's state does not touch the menu by itself; it takes
    // this call.
    dialog->UpdateVideoMenu();
    EXPECT_EQ(MenuText(32821), CString(L"Close Talk"));
    EXPECT_FALSE(Greyed(32821));
    host.talkState = 1;
    dialog->UpdateVideoMenu();
    EXPECT_EQ(MenuText(32821), CString(L"VoiceTalkConning"));
    EXPECT_TRUE(Greyed(32821));
}

}  // namespace
