/*
 * Decides how many panes the video grid shows, from which pane on, and which one is selected.
 * Buttons, pane numbers and the search for a free pane end in OnSplitScreen or SetWindowCount,
 * which drive the grid and the host. SetWindowCount only displays a count, so callers record it
 * through TakeCount when it becomes the layout's own. The last command id is shared state as well:
 * GrowLayoutUntil continues from it.
 */
#include "ManageScreenDivision.h"

#include <algorithm>

#include "ManageDlg.h"
#include "Paneluxctrl1.h"

#include "video/VideoSurface.h"

int SplitCommandCount(UINT id)
{
    if (id >= ID_SPLIT_FIRST && id < ID_SPLIT_FIRST + kLayoutCountSize)
        return kLayoutCounts[id - ID_SPLIT_FIRST];
    if (id >= ID_SPLIT_FROM_FIRST && id < ID_SPLIT_FROM_FIRST + 10)
        return kLayoutCounts[id - ID_SPLIT_FROM_FIRST];
    return 0;
}

int SelectionLayoutCount(int needed)
{
    // The keyboard's layouts: those of the split buttons but 10.
    constexpr int kCounts[] = {1, 4, 6, 8, 9, 13, 16, 20, 25, 36, 64, 100};
    // The counts must stay in ascending order, since the first one large enough wins: 10 needed
    // panes give 13. More than 100 falls through to 100.
    for (const int count : kCounts)
        if (count >= needed)
            return count;
    return 100;
}

CManageScreenDivision::CManageScreenDivision(CPaneluxctrl1& grid, IScreenDivisionHost& host) : grid(grid), host(host)
{}

void CManageScreenDivision::Start(int count)
{
    SetWindowCount(count, true);
    // Both counts are set directly, because TakeCount would leave the default 4 as the previous
    // one.
    windowCount = previousCount = count;
}

void CManageScreenDivision::TakeCount(int count)
{
    // The old count has to be saved before it is overwritten.
    previousCount = windowCount;
    windowCount = count;
}

void CManageScreenDivision::PlaceGrid()
{
    if (!host.IsFullScreenLayout())
        host.PlaceGridNormally();
}

void CManageScreenDivision::OnSplitScreen(UINT id)
{
    // Stored before the ranges are tested, so an id that changes nothing still moves
    // GrowLayoutUntil forward and its loop ends.
    lastSplitId = id;
    if (id >= ID_SPLIT_FIRST && id < ID_SPLIT_FROM_FIRST) {
        const int count = SplitCommandCount(id);
        TakeCount(count);
        paneEnlarged = count == 1;
        SetWindowCount(count, true);
        PlaceGrid();
    } else if (id >= ID_SPLIT_FROM_FIRST && id < ID_SPLIT_FROM_FIRST + 10) {
        SetWindowCountFromFirst(SplitCommandCount(id));
    } else if (id > ID_SPLIT_FROM_FIRST + 9 && id <= ID_SPLIT_LAST && host.IsFullScreenLayout()) {
        host.FillDialogWithGrid();
    }
}

void CManageScreenDivision::SetWindowCount(int count, bool reselect)
{
    host.HighlightSplitButton(count);
    grid.SetSplitCount(count);
    // All 100 panes are refreshed, not just the first count, because the page shown may start at a
    // later pane.
    for (int i = 0; i < 100; ++i)
        grid.RefreshWindow(i);
    // Re-sending the layout to the TV wall (send mode 2) belongs to the TV-wall sending, once it
    // exists.
    (void)reselect;
}

void CManageScreenDivision::SetWindowCountFromFirst(int count)
{
    TakeCount(count);
    // A plain count keeps the page shown, so the grid first opens to 100 panes, takes pane 0 as
    // current and only then shrinks to the count.
    SetWindowCount(100, false);
    SelectWindow(0);
    SetWindowCount(count, true);
    paneEnlarged = count == 1;
    PlaceGrid();
}

void CManageScreenDivision::OnSplitButton(UINT id)
{
    if (id == IDC_SPLIT_FIRST_SCREEN) {
        if (GetFirstVisibleWindow() == 0) {
            if (grid.GetCurrentWindow() != 0)
                grid.SetCurrentWindow(0);
            return;
        }
        if (firstScreenPressed) {
            firstScreenPressed = false;
            host.ShowFirstScreenPressed(false);
            return;
        }
        // Position 0 serves an enlarged pane or a single-pane layout. Otherwise the current count
        // is looked up among the ten layouts that have a from-first command.
        int position = 0;
        if (!paneEnlarged && windowCount != 1)
            for (int i = 0; i < 10; ++i)
                if (kLayoutCounts[i] == windowCount)
                    position = i;
        OnSplitScreen(ID_SPLIT_FROM_FIRST + static_cast<UINT>(position));
        return;
    }
    // Both ids are cast to int so that an id below IDC_SPLIT_1 gives a negative position instead
    // of wrapping to a large one.
    const int position = static_cast<int>(id) - static_cast<int>(IDC_SPLIT_1);
    if (position < 0 || position >= kLayoutCountSize || kLayoutCounts[position] == windowCount)
        return;
    if (firstScreenPressed && position < 10)
        OnSplitScreen(ID_SPLIT_FROM_FIRST + static_cast<UINT>(position));
    else
        OnSplitScreen(ID_SPLIT_FIRST + static_cast<UINT>(position));
}

void CManageScreenDivision::SelectWindowByNumber(int number)
{
    if (number <= 0)
        return;
    number = std::min(number, 100);
    // First and last are pane numbers from 1, while the grid's indexes start at 0.
    const int first = GetFirstVisibleWindow() + 1;
    const int last = GetFirstVisibleWindow() + windowCount;
    if (number >= first && number <= last) {
        SelectWindow(number - 1);
        return;
    }
    const bool before = number < first;
    // The new layout spans from the wanted pane to the far end of the old page. With panes 1 to 4
    // shown, number 7 needs 7 panes and gets 8 from pane 1; with 5 to 8 shown, number 3 needs 6
    // and starts at pane 3.
    const int count = SelectionLayoutCount(before ? last - number + 1 : number - first + 1);
    const int newFirst = before ? number : first;
    TakeCount(count);
    SetWindowCount(100, false);
    SelectWindow(newFirst - 1);
    SetWindowCount(count, true);
    SelectWindow(number - 1);
    paneEnlarged = count == 1;
    PlaceGrid();
}

void CManageScreenDivision::SelectWindow(int index)
{
    grid.SetCurrentWindow(index);
    // The selection is sent a second time if the grid still reports no current pane after the
    // first.
    if (grid.GetCurrentWindow() == -1)
        grid.SetCurrentWindow(index);
    selectedWindow = index;
}

void CManageScreenDivision::TakeGridSelection()
{
    selectedWindow = grid.GetCurrentWindow();
}

void CManageScreenDivision::ToggleEnlargedPane()
{
    TakeGridSelection();
    paneEnlarged = !paneEnlarged;
    grid.EnlargeWindow(paneEnlarged ? TRUE : FALSE);
}

int CManageScreenDivision::WindowIndexFromPoint(POINT point)
{
    for (int i = 0; i < 100; ++i) {
        const long handle = grid.GetWindowHandle(i);
        if (handle == 0)
            continue;
        RECT rect;
        // A pane at most one pixel wide counts as not shown. PtInRect leaves out the right and
        // bottom edges, so a point on the border of two adjoining panes matches only one.
        if (::GetWindowRect(WindowFromId(handle), &rect) && rect.right - rect.left > 1 && PtInRect(&rect, point))
            return i;
    }
    return -1;
}

int CManageScreenDivision::SelectWindowAtPoint(POINT point)
{
    const int index = WindowIndexFromPoint(point);
    if (index >= 0)
        SelectWindow(index);
    return index;
}

int CManageScreenDivision::GetFirstVisibleWindow()
{
    for (int i = 0; i < 100; ++i) {
        const long handle = grid.GetWindowHandle(i);
        if (handle == 0)
            continue;
        RECT client;
        if (::GetClientRect(WindowFromId(handle), &client) && client.right - client.left > 1)
            return i;
    }
    return -1;
}

template <typename Enough>
bool CManageScreenDivision::GrowLayoutUntil(Enough enough)
{
    // The full-screen arrangements change no count: the steps go on past them, bounded by the
    // last command.
    while (!enough()) {
        // The condition is tested before each step, so a layout that is already large enough stays
        // unchanged. OnSplitScreen stores the id it gets, which moves the next step on by one.
        if (lastSplitId + 1 > ID_SPLIT_LAST)
            return false;
        OnSplitScreen(lastSplitId + 1);
    }
    return true;
}

int CManageScreenDivision::FindFreeWindow()
{
    // A pane is taken when the running task drives it or when anything plays in it, whatever the
    // state of the stream: only a pane with no stream at all is free.
    auto isFree = [&](int index) {
        const long handle = grid.GetWindowHandle(index);
        return handle != 0 && grid.GetWindowState(handle) != 2 && !host.PaneHasStreams(handle);
    };
    // The search runs from the current pane to the end, then from pane 0. It returns a window id,
    // not an index, and does not select the pane found, though widening may change the grid's
    // current pane.
    const int first = GetFirstVisibleWindow();
    const int start = grid.GetCurrentWindow();
    if (first < 0 || start < 0)
        return -1;

    for (int p = start; p < 100; ++p) {
        if (!isFree(p))
            continue;
        // With first 4 and 4 panes, indexes 4 to 7 are on the page. Index 9 lies 5 past first, so
        // the layout must grow to at least 6.
        if (p - first < windowCount)
            return grid.GetWindowHandle(p);
        // The condition below counts panes from first, so first is made current before the layout
        // grows.
        grid.SetCurrentWindow(first);
        if (!GrowLayoutUntil([&] { return windowCount > p - first; }))
            return -1;
        SetWindowCount(windowCount, true);
        return grid.GetWindowHandle(p);
    }
    for (int p = 0; p <= start && p < 100; ++p) {
        if (!isFree(p))
            continue;
        grid.SetCurrentWindow(p);
        const int firstAfter = GetFirstVisibleWindow();
        // The target reaches from p to the end of the old page. If 4 panes are shown from index 4
        // and p is 1, it is 4 - 1 + 4 = 7, for indexes 1 to 7.
        const int target = windowCount - p + firstAfter;
        if (!GrowLayoutUntil([&] { return windowCount >= target; }))
            return -1;
        SetWindowCount(windowCount, true);
        return grid.GetWindowHandle(p);
    }
    return -1;
}
