#pragma once
// The skinned buttons of the main working dialog's table: the title buttons, the right column's
// page buttons, the bottom buttons, the lamps and the split buttons. The bar makes them, finds
// them by control id, and places them for a dialog size; the dialog decides what they do.

#include "mfc/AfxWin.h"

#include <memory>

class CxSkinButton;

class CManageButtonBar {
public:
    CManageButtonBar();
    ~CManageButtonBar();
    CManageButtonBar(const CManageButtonBar&) = delete;
    CManageButtonBar& operator=(const CManageButtonBar&) = delete;

    // Makes every button of the table as a child of the dialog, with its four cut pictures and
    // its caption or tooltip.
    void Create(CWnd* dialog);

    // The button of a control id; null before Create or for an id outside the table.
    CWnd* Button(UINT controlId);
    void SetPressed(UINT controlId, bool pressed);
    void Enable(UINT controlId, bool enabled);

    // The title, bottom and split buttons for a dialog of w by h whose grid stands at gridRect.
    void Layout(const RECT& gridRect, int w, int h);
    // The right column's page buttons for a dialog of w by h: the pages before the chosen one at
    // the top, the chosen one and the rest at the bottom.
    void LayoutPages(int w, int h, int page);
    // The split button of a pane count pressed, the others not.
    void HighlightSplit(int count);
    // The bottom buttons, lamps and split buttons shown or hidden together.
    void ShowBottomButtons(bool show);

private:
    struct Buttons;
    std::unique_ptr<Buttons> buttons;
};
