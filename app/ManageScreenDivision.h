#pragma once
// The screen division of the main working dialog's video grid and its pane selection: the pane
// count of the layout shown and the one before it, the last layout command, the one pane enlarged
// over the grid, the selected pane and the "FirstScreen" button's from-first mode; and the rules
// that change them: the layout commands, the split buttons, the keyboard's pane numbers and the
// layout widened until a free pane shows. The grid control shows what is decided here; the
// dialog places the grid, lights its split buttons and says which panes play.

#include "win/Types.h"

class CPaneluxctrl1;

// The pane count of a layout command 4717..4729 or 4730..4739; 0 for any other id.
int SplitCommandCount(UINT id);
// The smallest keyboard layout that holds the needed pane count.
int SelectionLayoutCount(int needed);

// What the screen division asks of the dialog that holds the grid.
class IScreenDivisionHost {
public:
    // The split buttons of the dialog and of its bottom toolbar show the pane count.
    virtual void HighlightSplitButton(int count) = 0;
    // The "FirstScreen" button drawn pressed or not.
    virtual void ShowFirstScreenPressed(bool pressed) = 0;
    // The grid over the whole monitor, the bottom toolbar and the right tool column over it.
    virtual bool IsFullScreenLayout() = 0;
    // The grid in its room of the dialog, fitted to whole cells of the count it shows.
    virtual void PlaceGridNormally() = 0;
    // The grid over the dialog's client area again, its panes arranged.
    virtual void FillDialogWithGrid() = 0;
    // Whether anything plays in the pane window, in whatever state.
    virtual bool PaneHasStreams(int windowId) = 0;

protected:
    ~IScreenDivisionHost() = default;
};

class CManageScreenDivision {
public:
    CManageScreenDivision(CPaneluxctrl1& grid, IScreenDivisionHost& host);

    int WindowCount() const { return windowCount; }
    int PreviousCount() const { return previousCount; }
    UINT LastSplitId() const { return lastSplitId; }
    int SelectedWindow() const { return selectedWindow; }
    bool IsPaneEnlarged() const { return paneEnlarged; }

    // The layout the dialog starts with, shown and taken as the count and the one before it.
    void Start(int count);

    // The layout commands: 4717..4729 a pane count from the page shown, 4730..4739 the same
    // count from pane 0, 4740..4742 the grid over the dialog again while in the full-screen
    // layout. Every id is kept as the last command, whatever it did.
    void OnSplitScreen(UINT commandId);
    // The grid shows a pane count, every pane redrawn, and the split buttons follow; the count
    // is not taken as the layout's.
    void SetWindowCount(int count, bool reselect);
    // The count from pane 0 on, pane 0 selected.
    void SetWindowCountFromFirst(int count);
    // The split buttons 4995 ("FirstScreen") and 4996..5008 (counts 1..100 in layout order).
    void OnSplitButton(UINT id);
    // The serial keyboard's pane number (1..100): selects it, widening the layout when it lies
    // outside the page shown.
    void SelectWindowByNumber(int number);

    void SelectWindow(int index);
    // The pane the grid itself made current (a click, a menu) taken as the selected one.
    void TakeGridSelection();
    // A double click: the grid's current pane selected and enlarged over the grid, or back.
    void ToggleEnlargedPane();
    // The pane enlarged (or not) by the dialog's own full screen of one pane.
    void SetPaneEnlarged(bool enlarged) { paneEnlarged = enlarged; }

    // The pane under a screen point, -1 when none; the second also selects it.
    int WindowIndexFromPoint(POINT screenPoint);
    int SelectWindowAtPoint(POINT screenPoint);
    // The first pane the grid shows, -1 before it shows any.
    int GetFirstVisibleWindow();
    // The window id of a free pane (no stream at all, no task holding it) from the current pane
    // on, then from pane 0; the layout is widened until it shows. -1 when no pane is free or the
    // layout commands run out before it shows.
    int FindFreeWindow();

private:
    // Steps through the layout commands after the last one until enough holds; false when the
    // commands ran out first.
    template <typename Enough>
    bool GrowLayoutUntil(Enough enough);
    void TakeCount(int count);
    void PlaceGrid();

    CPaneluxctrl1& grid;
    IScreenDivisionHost& host;
    int windowCount = 4;
    int previousCount = 4;
    UINT lastSplitId = 4718;
    int selectedWindow = -1;
    bool paneEnlarged = false;
    bool firstScreenPressed = false;
};
