#pragma once
// The device information list of the alarm centre: one group of rows per device, camera or alarm
// host, one column per channel. It shows the name of the channel, alarm input or zone under the
// mouse as a tool tip, asking its parent for the text.
//
// A large site lists tens of thousands of rows: the list (owner data) keeps them here, a few bytes
// each, and draws only the rows in view from them. An alarm cell's image may be left to be asked
// for: the owner is asked for the cells of a group when one of them is first drawn or read.

#include "mfc/AfxWin.h"
#include "win/PageAllocator.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

class CAlarmDevInfoListCtrl : public CListCtrl {
public:
    // The tip of a cell; empty when the cell has none. Set by the owner.
    std::function<CString(int row, int column)> cellTip;

    void SetTipText(const CString& text);
    void RelayTipEvent(LPARAM point, WPARAM flags);
    const CString& TipText() const { return tipText; }
    // The cell under the mouse cursor.
    LVHITTESTINFO CellAtCursor();

    // The list's columns: name, type and one per channel.
    static constexpr int kColumns = 34;
    // Rows are made with redraw off and shown at once; a text is kept once for every row it names.
    void ClearRows();
    // Room for the rows and the texts about to be made (texts of an organisation name's length, at
    // most 32 characters), so that a list of many thousand rows is not moved as it grows.
    void Reserve(int rowCount, int textCount);
    int AddText(const CString& text);
    // A row's name text or first image given as kAsk is asked of the owner with its group's cells
    // (askCells): a large site lists ten thousand groups, and only those drawn need their name and
    // state looked up.
    static constexpr int kAsk = -2;
    // A row at index (at the end when past it) with its name's and type's texts (-1 none), the
    // image of its first cell and the first row of its group (the item's data). With cellsToAsk
    // every cell past the type is asked for as a marked one (MarkCellToAsk) is.
    void InsertRow(int index, int nameText, int typeText, int image, int group, bool cellsToAsk = false);
    // The name text of a row; a row the list does not have is refused. Drawn again when in view.
    void SetRowName(int row, int nameText);
    bool IsNameToAsk(int row) const;
    void ShowRows();
    // A cell's image; a row or column the list does not have is refused. Drawn again when in view.
    void SetCellImage(int row, int column, int image);
    // A cell whose image the owner gives when the cell is first drawn or read (askCells), unless
    // SetCellImage gave one before. Not drawn again: the owner invalidates what it marks in view.
    void MarkCellToAsk(int row, int column);
    bool IsCellToAsk(int row, int column) const;
    // Called with the first row of a group that has a cell or a name to ask about; the owner sets
    // the images and names of the group's still to ask. What it leaves so shows none.
    std::function<void(int group)> askCells;

protected:
    afx_msg void OnGetDisplayInfo(NMHDR* header, LRESULT* result);

    afx_msg void OnMouseMove(UINT flags, CPoint point);
    afx_msg void OnMouseLeave();
    // The arming switch laid over the "Type" cells is the list's child: its press goes on to the
    // alarm centre.
    afx_msg void OnArmingSwitch();
    DECLARE_MESSAGE_MAP()

private:
    static constexpr std::int8_t kToAsk = kAsk;
    static constexpr std::size_t kNameChars = 32;
    std::int8_t* Cell(int row, int column);

    CToolTipCtrl toolTip;
    CString tipText;
    struct Row {
        std::int32_t group = 0;
        std::int32_t name = -1;
        std::int32_t type = -1;
        std::array<std::int8_t, kColumns> images;
    };
    // Put in at once: a large site's rows are some megabytes, all written as the list is filled.
    std::vector<Row, PageAllocator<Row>> rows;
    // The texts one after the other, each ended by a zero, and where each starts: a large site names
    // ten thousand devices, and a heap block for each kept its first show waiting on fresh memory.
    std::vector<wchar_t, PageAllocator<wchar_t>> textChars;
    std::vector<std::uint32_t> textStarts;
    // The rows the list was told of (ShowRows); the rows made since are drawn when they are shown.
    int shownRows = 0;
};
