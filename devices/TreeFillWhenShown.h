#pragma once
// The organisation tree of a window nobody sees is filled when the window is next shown, not at
// every change of the device list: on a large site a fill places over a hundred thousand items, and
// most of the program's trees are in windows that are hidden at the login.

#include "devices/MyTreeCtrl.h"

class CTreeFillWhenShown {
public:
    // At a change of the device list. The window shown (its own visible style): true, the caller
    // fills its tree now. Hidden: the tree is emptied, since its items hold nodes of the
    // organisation just replaced, and the fill waits until Shown.
    bool FillNow(CWnd& window, CMyTreeCtrl& tree)
    {
        tree.ClearItemMaps();
        if (window.GetSafeHwnd() != nullptr && (window.GetStyle() & WS_VISIBLE) == 0) {
            if (tree.GetSafeHwnd() != nullptr)
                tree.DeleteAllItems();
            owed = true;
            return false;
        }
        owed = false;
        return true;
    }

    // From the window's WM_WINDOWPOSCHANGED: true once, as the window is shown with its fill owed.
    bool Shown(const WINDOWPOS* pos)
    {
        if (!owed || pos == nullptr || (pos->flags & SWP_SHOWWINDOW) == 0)
            return false;
        owed = false;
        return true;
    }

private:
    bool owed = false;
};
