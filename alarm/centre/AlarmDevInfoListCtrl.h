#pragma once
// The device information list of the alarm centre: one group of rows per device, camera or alarm
// host, one column per channel. It shows the name of the channel, alarm input or zone under the
// mouse as a tool tip, asking its parent for the text.
//
// A large site lists tens of thousands of rows: the list (owner data) keeps them here by group, a
// few bytes each, and draws only the rows in view from them. An alarm cell's image may be left to
// be asked for: the owner is asked for the cells of a group when one of them is first drawn or read.

#include "mfc/AfxWin.h"
#include "win/PageAllocator.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <utility>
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
    // Room for the groups and the texts about to be made (texts of an organisation name's length,
    // at most 32 characters), so that a list of many thousand groups is not moved as it grows.
    void Reserve(int groupCount, int textCount);
    int AddText(const CString& text);
    // A row's name text or first image given as kAsk is asked of the owner with its group's cells
    // (askCells): a large site lists ten thousand groups, and only those drawn need their name and
    // state looked up.
    static constexpr int kAsk = -2;
    // A group of rows at the list's end, one row for each type text (-1 none): its first row shows
    // the name text (-1 none) and the image of its first cell; every row's item data is the group's
    // first row. With cellsToAsk every cell past the type is asked for as a marked one
    // (MarkCellToAsk) is.
    void AppendGroup(int nameText, int image, std::span<const std::int32_t> typeTexts, bool cellsToAsk = false);
    // Rows added at the end of the last group (an alarm host's next pair of zone rows).
    void AppendGroupRows(std::span<const std::int32_t> typeTexts);
    // The name text of a group's first row; another row is refused. Drawn again when in view.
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
    using RowCells = std::array<std::int8_t, kColumns>;
    struct Group;
    // The group holding the row; null for a row the list does not have.
    Group* GroupOf(int row);
    const Group* GroupOf(int row) const;
    // A cell's image as drawn, and the cell to write, its group's cells made for it.
    std::int8_t ImageAt(const Group& group, int row, int column) const;
    std::int8_t* Cell(int row, int column);
    // What is still to ask about in the group shows none: the owner answered for all of it.
    void Settle(Group& group);

    CToolTipCtrl toolTip;
    CString tipText;
    // Rows are kept by group: a large site lists forty thousand rows, and most groups are never
    // drawn. A group's cells are made when one of them is first given an image of its own; until
    // then each reads as its group was made with.
    struct Group {
        std::int32_t first = 0;   // its first row
        std::int32_t name = -1;   // its first row's name text, or kAsk
        std::uint32_t types = 0;  // its rows' type texts, where they start in typeRuns
        std::int32_t cells = -1;  // its rows' cells, where they start in madeCells; -1 not made
        std::uint16_t rows = 0;
        std::int8_t image = -1;   // its first row's first cell, until its cells are made
        bool cellsToAsk = false;  // the cells past the type, until its cells are made
    };
    std::vector<Group, PageAllocator<Group>> groups;
    // The type texts of the groups' rows; groups whose rows read alike share theirs.
    std::vector<std::int32_t> typeRuns;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> sharedRuns;  // start, length
    std::vector<RowCells> madeCells;
    int rowCount = 0;
    // The texts one after the other, each ended by a zero, and where each starts: a large site names
    // ten thousand devices, and a heap block for each kept its first show waiting on fresh memory.
    std::vector<wchar_t, PageAllocator<wchar_t>> textChars;
    std::vector<std::uint32_t> textStarts;
    // The rows the list was told of (ShowRows); the rows made since are drawn when they are shown.
    int shownRows = 0;
};
