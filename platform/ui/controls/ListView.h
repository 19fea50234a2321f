#pragma once
// "SysListView32" in report view: columns under a header control, rows of items and sub-items,
// selection, check boxes, owner draw and custom draw, scrolling and sorting.

#include "controls/Control.h"

#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace vela::ui::controls {

class ListView : public Control {
public:
    explicit ListView(HWND hwnd);
    LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    struct SubItem {
        // Most cells of a wide list hold an image and no text: a text takes a block of its own
        // only when there is one, and a wide row of cells stays a small block.
        std::unique_ptr<wchar_t[]> text;
        int image = -1;
        bool callback = false;

        const wchar_t* Text() const { return text ? text.get() : L""; }
        void SetText(const wchar_t* value);
    };
    struct Item {
        std::vector<SubItem> subs; // one per sub-item index in use
        UINT state = 0;
        LPARAM param = 0;
        int indent = 0;
    };
    struct Column {
        int format = LVCFMT_LEFT;
        int subItem = 0;
    };

    bool Valid(int index) const { return index >= 0 && index < Count(); }
    int Count() const { return ownerData_ ? virtualCount_ : static_cast<int>(items_.size()); }
    // A row's state, kept by the control in either mode; its data (none with owner data).
    UINT StateOf(int index) const
    {
        const auto at = static_cast<std::size_t>(index);
        if (!ownerData_)
            return items_[at].state;
        return at < rowStates_.size() ? rowStates_[at] : rowStateUnset_;
    }
    UINT& StateAt(int index)
    {
        const auto at = static_cast<std::size_t>(index);
        if (!ownerData_)
            return items_[at].state;
        if (at >= rowStates_.size())
            rowStates_.resize(at + 1, rowStateUnset_);
        return rowStates_[at];
    }
    LPARAM ParamOf(int index) const
    {
        return ownerData_ || !Valid(index) ? 0 : items_[static_cast<std::size_t>(index)].param;
    }
    int RowHeight() const;
    int HeaderHeight() const;
    int RowsPerPage() const;
    int TotalWidth() const;
    RECT ColumnRect(int column) const; // in client coordinates, x scrolled; y spans the client
    int ColumnAt(int x) const;
    RECT RowRect(int index) const;
    RECT SubItemRect(int index, int column, int code) const;
    int StateIconWidth() const;
    int SmallIconWidth() const;
    void HitTest(LVHITTESTINFO& info, bool subItems) const;

    SubItem& Sub(Item& item, int subItem);
    const SubItem* SubOf(const Item& item, int subItem) const;
    std::wstring TextOf(int index, int subItem);
    int ImageOf(int index, int subItem);
    // What the owner gives for a cell (LVN_GETDISPINFO) of the fields in the mask.
    struct Shown {
        std::wstring text;
        int image = -1;
        LPARAM param = 0;
        int indent = 0;
    };
    Shown AskOwner(int index, int subItem, UINT mask);
    void SetItemCount(int count);
    bool SetState(int index, UINT state, UINT mask);
    void SetItemFields(int index, const LVITEMW& item);
    bool GetItemFields(int index, LVITEMW& item);
    int InsertItem(const LVITEMW& item);
    bool DeleteItem(int index);
    void DeleteAll();
    void SelectOnly(int index, bool focus);
    void Layout();
    void UpdateScrollBars();
    void SetTop(int top);
    void SetScrollX(int x);
    void EnsureVisible(int index);
    int AutoWidth(int column, bool withHeader);
    LRESULT NotifyList(UINT code, int item, int subItem, UINT newState, UINT oldState, UINT changed, POINT at);
    void ClickAt(POINT p, UINT message, WPARAM keys);
    void OnKey(WPARAM key);

    LRESULT HandleListMessage(UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT HandleColumnMessage(UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT HandleMouse(UINT message, WPARAM wParam, LPARAM lParam);

    void Paint(HDC dc, const RECT& update);
    void PaintRow(HDC dc, int index, DWORD itemResult, const NMLVCUSTOMDRAW& itemDraw, bool custom);

    // The state image of a check box: 1 unchecked, 2 checked.
    static UINT CheckedImage(bool checked) { return INDEXTOSTATEIMAGEMASK(checked ? 2 : 1); }
    static constexpr int kCellPad = 6;
    static constexpr int kCheckSize = 13;

    HWND header_ = nullptr;
    std::vector<Column> columns_;
    // A deque: lists that show the newest row first insert at the top without moving the others.
    std::deque<Item> items_;
    // Owner data (LVS_OWNERDATA, fixed at creation): the owner holds the rows and gives a cell's
    // text and image when it is drawn or measured; the control keeps only their count and states,
    // so that a list of many thousand rows costs nothing for the rows nobody sees.
    bool ownerData_ = false;
    int virtualCount_ = 0;
    // The states of the rows up to the last one given a state of its own; the rows after it have
    // rowStateUnset_. A list of forty thousand rows is shown without writing a state for each.
    std::vector<UINT> rowStates_;
    UINT rowStateUnset_ = 0;
    DWORD exStyle_ = 0;
    COLORREF bkColor_;
    COLORREF textColor_;
    COLORREF textBkColor_;
    HIMAGELIST smallImages_ = nullptr;
    HIMAGELIST stateImages_ = nullptr;
    HIMAGELIST normalImages_ = nullptr;
    int top_ = 0;
    int scrollX_ = 0;
    int rowHeight_ = 0; // owner-draw height from WM_MEASUREITEM, else 0
    // While redraw is off (WM_SETREDRAW) the scroll bars are set once, when it is back on: a list
    // filled with redraw off would otherwise measure every column at every insert.
    bool scrollBarsHeld_ = false;
    bool scrollBarsStale_ = false;
    // Asks the parent for the owner-draw row height; true when it changed.
    bool MeasureOwnerDrawRows();
    int selectionMark_ = -1;
    int pressedItem_ = -1;
    int pressedSub_ = -1;
    POINT pressPoint_{};
    bool pressed_ = false;
    bool dragged_ = false;
    // The columns' total width, asked of the header column by column only when unknown: every row
    // rectangle, layout and scroll bar needs it. A column inserted adds its width; a column deleted,
    // or a width changed or column moved at the header (its notices, whoever asked) forgets it.
    mutable int totalWidth_ = -1;
};

} // namespace vela::ui::controls
