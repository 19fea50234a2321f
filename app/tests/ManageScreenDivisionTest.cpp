/*
 * Checks how a video grid is divided into panes, with a fake dialog in place of the main one. The
 * tests send layout commands and button ids to the division, then compare the pane count, the
 * first visible pane, the current pane and the last layout command with tables. The fake answers
 * which panes play and records the requests it receives. Grid, dialog and division live through
 * all rows of a table, so each row first sets its own layout and selection.
 */
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "ManageDlg.h"
#include "ManageScreenDivision.h"
#include "Paneluxctrl1.h"
#include "platform/panelux/tests/RegisterGridControl.h"
#include "win/Time.h"

namespace {

// The dialog as the division sees it: which panes play, and what it was asked to do.
struct FakeDialog final : IScreenDivisionHost {
    // Holds window handles, not pane indexes, because PaneHasStreams is asked by handle; Busy does
    // the conversion.
    std::set<int> playing;
    std::vector<int> highlighted;
    int placed = 0;

    void HighlightSplitButton(int count) override { highlighted.push_back(count); }
    void ShowFirstScreenPressed(bool) override {}
    bool IsFullScreenLayout() override { return false; }
    void PlaceGridNormally() override { ++placed; }
    void FillDialogWithGrid() override {}
    bool PaneHasStreams(int windowId) override { return playing.count(windowId) != 0; }
};

// A grid on a plain window, divided without the main dialog.
class ManageScreenDivisionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterGridControl();
        PlatformClock::SetVirtual(1700000000000LL, 1000);
        host = CreateWindowExW(0, L"STATIC", L"", WS_POPUP | WS_VISIBLE, 0, 0, 820, 660, nullptr, nullptr, nullptr,
                               nullptr);
        ASSERT_NE(host, nullptr);
        ASSERT_TRUE(
            grid.Create(L"", WS_CHILD | WS_VISIBLE, RECT{0, 0, 800, 640}, CWnd::FromHandle(host), IDC_VIDEO_GRID));
        grid.Init(L"");
        division.Start(4);
    }

    void TearDown() override
    {
        // The grid is a child of host, so it is destroyed first, through its own wrapper, rather
        // than along with its parent.
        grid.DestroyWindow();
        DestroyWindow(host);
        PlatformClock::SetReal();
    }

    int Handle(int index) { return grid.GetWindowHandle(index); }
    void Busy(int from, int to)
    {
        for (int i = from; i <= to; ++i)
            dialog.playing.insert(Handle(i));
    }

    HWND host = nullptr;
    CPaneluxctrl1 grid;
    FakeDialog dialog;
    // Takes references to grid and dialog, so it is declared after them and is destroyed before
    // them.
    CManageScreenDivision division{grid, dialog};
};

TEST_F(ManageScreenDivisionTest, SplitButtonsChangeTheLayoutOnlyForAnotherCountAndFirstScreenRestartsAtPaneZero)
{
    // A count button lies 279 above its layout command: 4996 gives 4717, 5000 gives 4721 and 5008
    // gives 4729. Button 4995 is the first screen: off the first page it keeps the count but moves
    // to a command 13 higher, as 4724 to 4737 with 16 panes. With pane 3 of nine selected the
    // first page already shows, so 4721 stays and only the selection goes to pane 0.
    const struct {
        const char* what;
        UINT layout;  // the layout command before the button
        int selected;
        UINT button;
        int count;
        int firstVisible;
        int current;  // the grid's current pane after the button
        UINT lastCommand;
        bool enlarged;
    } cases[] = {
        {"another count", 4718, 2, 5000, 9, 0, 2, 4721, false},
        {"the count shown does nothing", 4721, 7, 5000, 9, 0, 7, 4721, false},
        {"one pane", 4718, 0, 4996, 1, 0, 0, 4717, true},
        {"a hundred panes", 4718, 0, 5008, 100, 0, 0, 4729, false},
        {"first screen off the first page", 4724, 20, 4995, 16, 0, 0, 4737, false},
        {"first screen from one pane", 4717, 5, 4995, 1, 0, 0, 4730, true},
        {"first screen on the first page selects pane 0", 4721, 3, 4995, 9, 0, 0, 4721, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        division.OnSplitScreen(c.layout);
        division.SelectWindow(c.selected);
        // Setting up the row can place the grid and highlight buttons too, so the count is taken
        // and the list cleared only now, leaving just the button's effects.
        const int placedBefore = dialog.placed;
        dialog.highlighted.clear();

        division.OnSplitButton(c.button);
        EXPECT_EQ(division.WindowCount(), c.count);
        EXPECT_EQ(division.GetFirstVisibleWindow(), c.firstVisible);
        EXPECT_EQ(grid.GetCurrentWindow(), c.current);
        EXPECT_EQ(division.LastSplitId(), c.lastCommand);
        EXPECT_EQ(division.IsPaneEnlarged(), c.enlarged);
        const bool changed = c.lastCommand != c.layout;
        EXPECT_EQ(dialog.placed > placedBefore, changed) << "the grid is placed again after a new layout";
        EXPECT_EQ(!dialog.highlighted.empty(), changed);
        if (changed) {
            EXPECT_EQ(dialog.highlighted.back(), c.count) << "the buttons end on the count shown";
        }
    }
}

TEST_F(ManageScreenDivisionTest, FindFreeWindowWrapsToEarlierPanesAndGrowsOnlyUpToTheLastLayoutCommand)
{
    // In the first row panes 0 to 9 play, so pane 10 is free. The nine panes of 4721 do not reach
    // it, and growth stops at 4723, whose 13 panes do. In the last row pane 25 is free, but 4742
    // still shows only 25 panes, 0 to 24, so the search fails and the larger layout stays.
    const struct {
        const char* what;
        UINT layout;
        int selected;
        int busyFrom, busyTo;  // panes that play something
        int freePane;          // -1: none found
        int count;
        UINT lastCommand;
    } cases[] = {
        {"grows step by step until the pane shows", 4718, 0, 0, 9, 10, 13, 4723},
        {"wraps to a pane before the current one", 4718, 4, 4, 99, 0, 4, 4718},
        {"every pane busy: none, the layout kept", 4718, 0, 0, 99, -1, 4, 4718},
        {"the commands run out before the pane shows", 4739, 0, 0, 24, -1, 25, 4742},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        division.OnSplitScreen(c.layout);
        division.SelectWindow(c.selected);
        dialog.playing.clear();
        Busy(c.busyFrom, c.busyTo);

        const int found = division.FindFreeWindow();
        // The result is the pane's window handle, or -1 when no pane is found, so the expected
        // index is converted first.
        EXPECT_EQ(found, c.freePane >= 0 ? Handle(c.freePane) : -1);
        EXPECT_EQ(division.WindowCount(), c.count);
        EXPECT_EQ(division.LastSplitId(), c.lastCommand);
        if (c.freePane >= 0) {
            const int first = division.GetFirstVisibleWindow();
            EXPECT_TRUE(c.freePane >= first && c.freePane < first + division.WindowCount()) << "the pane found shows";
        }
    }
}

}  // namespace
