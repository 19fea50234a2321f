#pragma once
// "ListBox", and the drop-down list of combo boxes ("ComboLBox"), which is the same control
// talking to its combo box instead of its parent.

#include "controls/Control.h"

#include <string>
#include <vector>

namespace vela::ui::controls {

// Private messages between a combo box and its list.
constexpr UINT kLbSetComboOwner = WM_USER + 0x7F00; // wParam: the combo box
constexpr UINT kCbListChose = WM_USER + 0x7F01;     // wParam: TRUE chosen, FALSE cancelled
constexpr UINT kCbListHot = WM_USER + 0x7F02;       // wParam: the item under the mouse
constexpr UINT ODS_COMBOBOXEDIT_ = 0x1000;

class ListBox : public Control {
public:
    explicit ListBox(HWND hwnd);
    LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    struct Item {
        std::wstring text;
        ULONG_PTR data = 0;
        bool selected = false;
    };

    bool OwnerDraw() const;
    bool HasStrings() const;
    bool Multiple() const;
    int ItemHeight() const;
    int VisibleRows() const;
    int IndexAt(POINT p) const;
    LRESULT Insert(int index, LPARAM lParam);
    void Select(int index, bool notify);
    void EnsureVisible(int index);
    void SetTop(int index);
    void UpdateScrollBar();
    int Find(int start, LPCWSTR text, bool exact) const;
    void Paint(HDC dc);
    void NotifyOwner(WORD code);
    HWND DrawTarget() const;

    std::vector<Item> items_;
    int cur_ = -1;      // the selected item (single selection) or the caret (multiple)
    int top_ = 0;
    int itemHeight_ = 0; // 0 until measured
    bool tracking_ = false;
    HWND combo_ = nullptr;
    bool wantsScrollBar_ = false; // WS_VSCROLL at creation; the bar then shows when needed
};

} // namespace vela::ui::controls
