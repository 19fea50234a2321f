/*
 * Checks text editors and a drop-down that open over single cells of a report list, and the map
 * that ties list columns to editors. The fixture fills a list, registers an editor for four of its
 * columns and gives them to an owner window, which offers every double-click in the list to each
 * editor. A test calls Open, enters a text and calls ClickElsewhere; the list then takes the
 * focus, and a text editor that loses it checks its text, writes the cell or leaves it alone, and
 * hides. The clock is virtual and moves only when a helper advances it.
 */
#include "ListCtrlEditors.h"
#include "ProcessListTestSupport.h"
#include "SkinServices.h"
#include "automation/ControlAutomation.h"
#include "win/Time.h"

#include <gtest/gtest.h>

namespace {

using vela::automation::Session;

// All columns start with this width, so column c begins at 100 x c and the tests can work out
// scroll positions.
constexpr int kWidth = 100;

// The values serve as column indexes, so their order must match the headings in the fixture.
enum Column { kName, kNumber, kPreset, kChoice, kTime, kLast };

// A dialog stand-in whose double-clicks start the editors, as the task and plan editors do.
class EditorOwner : public ListOwner {
public:
    EditorOwner() : ListOwner(500, 260) {}
    // Plain pointers to members of the fixture; the owner does not delete them.
    std::vector<CListCtrlEditBase*> editors;
    // Null until the fixture has finished the list, so notifications sent before that take the
    // normal way.
    CListCtrl* list = nullptr;

protected:
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override
    {
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        if (list && header->hwndFrom == list->m_hWnd && header->code == NM_DBLCLK) {
            // Each editor is offered the click, but only the one registered for the clicked column
            // may open.
            for (CListCtrlEditBase* editor : editors)
                CListCtrlEditBase::DispatchCellClick(list, editor, reinterpret_cast<NMHDR*>(lParam));
            *result = 0;
            return TRUE;
        }
        return ListOwner::OnNotify(wParam, lParam, result);
    }
};

class ListCtrlEditorsTest : public ::testing::Test {
protected:
    ListCtrlEditorsTest()
    {
        PlatformClock::SetVirtual(std::int64_t{1700000000000}, 100000);
        SkinServices services;
        // The preset editor writes the translation of this key when there is no preset.
        services.translate = [](const CString& key) { return key == L"Nothing" ? CString(L"(none)") : key; };
        InstallSkinServices(services);

        font.CreateFont(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, L"DejaVu Sans");
        owner.SetFont(&font, FALSE);
        // The list is 330 pixels wide for 600 pixels of columns, so the last ones start out of
        // sight. The scrolling tests rely on this.
        list.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | LVS_REPORT | LVS_SHOWSELALWAYS, CRect(10, 10, 340, 200), &owner,
                    500);
        const wchar_t* headings[] = {L"Name", L"Dwell", L"Preset", L"Action", L"Start", L"Note"};
        for (int c = 0; c < 6; ++c)
            list.InsertColumn(c, headings[c], LVCFMT_LEFT, kWidth);
        for (int r = 0; r < 4; ++r) {
            list.InsertItem(r, (L"Camera " + std::to_wstring(r + 1)).c_str());
            list.SetItemText(r, kNumber, L"30");
            list.SetItemText(r, kPreset, L"5");
            list.SetItemText(r, kChoice, L"Patrol");
            list.SetItemText(r, kTime, L"08:00");
        }

        EXPECT_TRUE(CListCtrlEdit::CreateForList(&owner, &number, &list));
        // Both limits are inclusive, as the cases with 10 and 3600 show.
        number.minimum = 10;
        number.maximum = 3600;
        number.columnEditors.SetColumnEditor(&list, kNumber, &number);
        EXPECT_TRUE(CListCtrlEdit::CreateForList(&owner, &preset, &list));
        preset.columnEditors.SetColumnEditor(&list, kPreset, &preset);
        // The drop-down is created with the list alone and is its child window, so it is destroyed
        // together with the list. The other editors also get the owner.
        EXPECT_TRUE(CListCtrlComboBox::CreateForList(&list, &choice));
        for (const wchar_t* item : {L"Patrol", L"Preset", L"Stop"})
            choice.AddString(item);
        choice.columnEditors.SetColumnEditor(&list, kChoice, &choice);
        EXPECT_TRUE(CListCtrlDateEdit::CreateForList(&owner, &time, &list));
        time.SetEditMode(L"TIMEEDIT");
        time.columnEditors.SetColumnEditor(&list, kTime, &time);

        owner.list = &list;
        owner.editors = {&number, &preset, &choice, &time};
        ui.Pump();
    }
    ~ListCtrlEditorsTest() override
    {
        InstallSkinServices({});
        PlatformClock::SetReal();
    }

    // Gives screen coordinates, which the simulated mouse needs: dx pixels to the right of the
    // cell's left edge, at half the height of the row. If the column is partly scrolled off to the
    // left, dx must reach into the visible part.
    CPoint CellPoint(int row, int column, int dx = 20)
    {
        CRect r;
        list.GetSubItemRect(row, column, LVIR_BOUNDS, r);
        CPoint p(column == 0 ? r.left + dx : r.left + dx, r.top + r.Height() / 2);
        list.ClientToScreen(&p);
        return p;
    }
    void Open(int row, int column, int dx = 20)
    {
        // A second of virtual time keeps this double-click apart from the click before it; without
        // it the clicks could be counted together.
        PlatformClock::Advance(1000);
        ui.DoubleClick(CellPoint(row, column, dx));
        ui.Pump();
    }
    // A click near the left edge of the last row: the list takes the focus from the open editor.
    void ClickElsewhere()
    {
        CRect row;
        list.GetItemRect(3, &row, LVIR_BOUNDS);
        // The 5 is measured from the edge of the list and not of a column, so the click hits the
        // row however far the list is scrolled.
        CPoint p(5, row.top + row.Height() / 2);
        list.ClientToScreen(&p);
        PlatformClock::Advance(1000);
        ui.Click(p);
        ui.Pump();
    }
    // Brings the time column into sight.
    void ShowTimeColumn()
    {
        // Moves the time column from 400 to 200. The shift is relative, so further calls go on to
        // the end of the scroll range, where the column is still visible.
        list.Scroll(CSize(2 * kWidth, 0));
        ui.Pump();
    }
    std::wstring Cell(int row, int column) { return list.GetItemText(row, column).GetString(); }
    // Counts only the reports of an edited cell, as the owner may have recorded other messages
    // too.
    int EditedReports()
    {
        int n = 0;
        for (const auto& r : owner.reports)
            n += r.message == WM_LISTCELL_EDITED;
        return n;
    }

    Session ui;
    CFont font;
    EditorOwner owner;
    CListCtrl list;
    // The editors are declared after the owner and the list they work with, and so are destroyed
    // before them.
    CListCtrlEdit number;
    CListCtrlEditPos preset;
    CListCtrlComboBox choice;
    CListCtrlDateEdit time;
};

} // namespace

TEST_F(ListCtrlEditorsTest, DoubleClickOpensTheColumnsEditorOverTheCell)
{
    Open(1, kNumber);
    ASSERT_TRUE(number.IsWindowVisible());
    EXPECT_FALSE(preset.IsWindowVisible());
    EXPECT_EQ(::GetFocus(), number.m_hWnd);
    EXPECT_EQ(number.editedRow, 1);
    EXPECT_EQ(number.editedColumn, kNumber);
    CString text;
    number.GetWindowText(text);
    EXPECT_EQ(text, L"30");
    // The low word is the start and the high word the end, here the two characters of 30. Other
    // tests rely on this selection: the first key they type replaces the old text.
    EXPECT_EQ(number.GetSel(), MAKELONG(0, 2)) << "the whole text is selected";
    CRect cell, placed;
    list.GetSubItemRect(1, kNumber, LVIR_BOUNDS, cell);
    list.ClientToScreen(&cell);
    number.GetWindowRect(&placed);
    // The editor starts one pixel to the right of the cell's edge, which leaves the line between
    // the columns visible.
    EXPECT_EQ(placed.left, cell.left + 1);
    EXPECT_EQ(placed.top, cell.top);
    EXPECT_EQ(placed.Width(), kWidth);

    // A column without an editor opens nothing.
    ClickElsewhere();
    Open(2, kName);
    EXPECT_FALSE(number.IsWindowVisible() || preset.IsWindowVisible() || time.IsWindowVisible());
}

TEST_F(ListCtrlEditorsTest, NumberEditorWritesOnlyValuesWithinItsLimits)
{
    struct Case {
        const wchar_t* typed;
        const wchar_t* cell;
        int reports;
    };
    // A refused text leaves the 30 in the cell and sends no report. The long row of nines is
    // refused as well, although it does not fit into 32 bits.
    const Case cases[] = {
        {L"9", L"30", 0},     {L"3601", L"30", 0},  {L"10", L"10", 1},         {L"3600", L"3600", 1},
        {L"12.5", L"30", 0},  {L"1a", L"30", 0},    {L"", L"30", 0},           {L"99999999999", L"30", 0},
        {L"-20", L"30", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.typed)));
        // Starts each row from the same cell text and an empty report list, so that no case
        // depends on the one before.
        list.SetItemText(0, kNumber, L"30");
        owner.reports.clear();
        Open(0, kNumber);
        ASSERT_TRUE(number.IsWindowVisible());
        ui.Type(c.typed);
        // An empty string sends no key at all, so Backspace is needed to delete the selected 30
        // and leave the field empty.
        if (!*c.typed)
            ui.PressKey(VK_BACK);
        ClickElsewhere();
        EXPECT_EQ(Cell(0, kNumber), c.cell);
        EXPECT_EQ(EditedReports(), c.reports);
        if (c.reports) {
            EXPECT_EQ(owner.reports.back(), (ListReport{WM_LISTCELL_EDITED, 0, kNumber}));
        }
        EXPECT_FALSE(number.IsWindowVisible());
    }
}

TEST_F(ListCtrlEditorsTest, PresetEditorWritesOneTo128OrNothing)
{
    struct Case {
        const wchar_t* typed;
        const wchar_t* cell;
    };
    // Empty, 0 and the translated word all mean no preset. 129, the fraction and the letter are
    // refused, so the 5 stays.
    const Case cases[] = {{L"", L"(none)"}, {L"0", L"(none)"},  {L"128", L"128"}, {L"129", L"5"},
                          {L"7", L"7"},     {L"1.5", L"5"},     {L"x", L"5"},     {L"(none)", L"(none)"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.typed)));
        list.SetItemText(0, kPreset, L"5");
        Open(0, kPreset);
        ASSERT_TRUE(preset.IsWindowVisible());
        preset.SetWindowText(c.typed);
        ClickElsewhere();
        EXPECT_EQ(Cell(0, kPreset), c.cell);
    }
    // Unlike the number editor, this one writes the cell without sending WM_LISTCELL_EDITED, so an
    // owner cannot rely on that message for presets.
    EXPECT_EQ(EditedReports(), 0);
}

TEST_F(ListCtrlEditorsTest, TimeEditorPadsAndWritesOnlyRealTimes)
{
    struct Case {
        const wchar_t* text;
        const wchar_t* cell;
    };
    // Each side of the colon is padded to two digits and a missing side becomes 00, so 9:5 gives
    // 09:05. Four digits without a colon are not split, and hours end at 23. An empty text clears
    // the cell, while a blank mask leaves it unchanged.
    const Case cases[] = {
        {L"5", L"05:00"},  {L"9:5", L"09:05"}, {L":30", L"00:30"}, {L"12", L"12:00"}, {L"23:59", L"23:59"},
        {L"1230", L"08:00"}, {L"25:99", L"08:00"}, {L"24:00", L"08:00"}, {L"  :  ", L"08:00"}, {L"ab", L"08:00"},
        {L"", L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.text)));
        list.SetItemText(1, kTime, L"08:00");
        ShowTimeColumn();
        Open(1, kTime);
        ASSERT_TRUE(time.IsWindowVisible());
        time.SetWindowText(c.text);
        ClickElsewhere();
        EXPECT_EQ(Cell(1, kTime), c.cell);
    }
}

TEST_F(ListCtrlEditorsTest, TimeEditorTakesTypedTimesThroughItsMask)
{
    ShowTimeColumn();
    Open(2, kTime);
    ASSERT_TRUE(time.IsWindowVisible());
    // Starts from the blank mask with the caret at 0: 1 and 7 fill the hour, the colon is stepped
    // over, and 4 and 5 fill the minutes.
    time.SetWindowText(L"  :  ");
    time.SetSel(0, 0);
    ui.Type(L"1745");
    ClickElsewhere();
    EXPECT_EQ(Cell(2, kTime), L"17:45");
}

TEST_F(ListCtrlEditorsTest, ComboEditorSelectsTheCellTextAndWritesTheChoice)
{
    list.SetItemText(1, kChoice, L"Stop");
    Open(1, kChoice);
    ASSERT_TRUE(choice.IsWindowVisible());
    // Stop is the third of the entries added in the fixture.
    EXPECT_EQ(choice.GetCurSel(), 2);
    CRect cell, placed;
    list.GetSubItemRect(1, kChoice, LVIR_BOUNDS, cell);
    choice.GetWindowRect(&placed);
    // GetSubItemRect gives client coordinates of the list, so the window rectangle is converted
    // before the two are compared.
    list.ScreenToClient(&placed);
    EXPECT_EQ(placed.top, cell.top - 2);
    // A choice writes the cell, hides the drop-down and returns the focus to the list at once, so
    // no click elsewhere is needed.
    ASSERT_TRUE(vela::automation::ChooseComboItem(ui, choice.m_hWnd, L"Preset"));
    ui.Pump();
    EXPECT_EQ(Cell(1, kChoice), L"Preset");
    EXPECT_FALSE(choice.IsWindowVisible());
    EXPECT_EQ(::GetFocus(), list.m_hWnd);

    // A cell text that no entry matches selects the first entry.
    list.SetItemText(2, kChoice, L"Unknown");
    Open(2, kChoice);
    EXPECT_EQ(choice.GetCurSel(), 0);
}

TEST_F(ListCtrlEditorsTest, EnterAndTabAreSwallowedAndEscWritesNothing)
{
    Open(0, kNumber);
    ui.Type(L"20");
    // Neither key writes the cell, hides the editor or moves the focus on.
    ui.PressKey(VK_RETURN);
    ui.PressKey(VK_TAB);
    ui.Pump();
    EXPECT_TRUE(number.IsWindowVisible());
    EXPECT_EQ(::GetFocus(), number.m_hWnd);
    EXPECT_EQ(Cell(0, kNumber), L"30");

    ui.PressKey(VK_ESCAPE);
    ui.Pump();
    EXPECT_FALSE(number.IsWindowVisible());
    EXPECT_EQ(Cell(0, kNumber), L"30") << "neither Esc nor the focus loss it brings writes";
    EXPECT_EQ(EditedReports(), 0);
    // A later click must not bring back the text that Esc gave up.
    ClickElsewhere();
    EXPECT_EQ(Cell(0, kNumber), L"30");

    // Esc ends only that one edit: the next one writes on loss of focus again.
    Open(0, kNumber);
    ui.Type(L"20");
    ClickElsewhere();
    EXPECT_EQ(Cell(0, kNumber), L"20");
}

TEST_F(ListCtrlEditorsTest, ColumnIsScrolledIntoViewBeforeTheEditorOpens)
{
    // The preset column's left edge is visible: no scrolling.
    Open(0, kPreset);
    EXPECT_EQ(list.GetScrollPos(SB_HORZ), 0);
    ClickElsewhere();

    // Its left edge left of the visible area: the list scrolls so that it starts at the left edge.
    list.Scroll(CSize(250, 0));
    ui.Pump();
    // At scroll position 250 the preset column covers -50 to 50. The usual 20 pixels would land at
    // -30, outside the list, while 70 lands at 20. To start at the left edge, the column needs the
    // position 200.
    Open(0, kPreset, 70);
    EXPECT_EQ(list.GetScrollPos(SB_HORZ), 2 * kWidth);
    CRect placed;
    preset.GetWindowRect(&placed);
    list.ScreenToClient(&placed);
    EXPECT_EQ(placed.left, 1);
    ClickElsewhere();

    // Right of the visible area (started by the program): scrolled the other way.
    list.Scroll(CSize(-1000, 0));
    // With the first column at 400 the time column starts at 700, far to the right of the visible
    // area.
    list.SetColumnWidth(kName, 400);
    ui.Pump();
    // No point of the cell can be clicked, so the edit is started by message, with the row in
    // wParam and the column in lParam.
    time.PostMessage(WM_LISTCELL_BEGIN_EDIT, 1, kTime);
    ui.Pump();
    ASSERT_TRUE(time.IsWindowVisible());
    // The columns are now 900 wide and about 330 are visible, so scrolling ends near 570. The time
    // column therefore cannot reach the left edge and stops at about 130.
    EXPECT_GT(list.GetScrollPos(SB_HORZ), 400 + kWidth) << "scrolled as far as the list goes";
    CRect cell;
    list.GetSubItemRect(1, kTime, LVIR_BOUNDS, cell);
    time.GetWindowRect(&placed);
    list.ScreenToClient(&placed);
    EXPECT_EQ(placed.left, cell.left + 1) << "the editor sits over its cell";
    EXPECT_GE(cell.left, 0);
}

TEST_F(ListCtrlEditorsTest, NarrowOrMissingColumnsOpenNothing)
{
    // Four pixels are too narrow to hold an editor.
    list.SetColumnWidth(kNumber, 4);
    number.BeginEdit(0, kNumber);
    EXPECT_FALSE(number.IsWindowVisible());
    // The list has columns 0 to 5 and rows 0 to 3, so these indexes lie outside it; BeginEdit must
    // ignore them.
    number.BeginEdit(0, 9);
    number.BeginEdit(-1, kNumber);
    number.BeginEdit(7, kNumber);
    EXPECT_FALSE(number.IsWindowVisible());
}

TEST_F(ListCtrlEditorsTest, HitTestCellFindsTheColumnSpan)
{
    struct Case {
        int x;
        BOOL found;
        int column;
    };
    // A column's right boundary still belongs to it: 100 is in column 0 and 101 in column 1. The
    // six columns end at 600, so 620 hits none.
    const Case cases[] = {{0, TRUE, 0},     {100, TRUE, 0},          {101, TRUE, 1},
                          {250, TRUE, 2},   {599, TRUE, 5},          {620, FALSE, 0}};
    list.SetColumnWidth(kName, kWidth);
    CRect row;
    list.GetItemRect(2, &row, LVIR_BOUNDS);
    for (const Case& c : cases) {
        // Only the address of the header is passed on. It is the first member, so HitTestCell can
        // get from it to the whole structure and read the click position.
        NMITEMACTIVATE click{};
        click.ptAction = CPoint(row.left + c.x, row.top + 3);
        int r = -1, col = -1;
        EXPECT_EQ(CListCtrlEditBase::HitTestCell(&click.hdr, &list, &r, &col), c.found) << c.x;
        if (c.found) {
            EXPECT_EQ(r, 2);
            EXPECT_EQ(col, c.column) << c.x;
        }
    }
    NMITEMACTIVATE below{};
    // This point lies inside the list but below its last row.
    below.ptAction = CPoint(20, 180);
    int r = 0, col = 0;
    EXPECT_FALSE(CListCtrlEditBase::HitTestCell(&below.hdr, &list, &r, &col));
}

TEST(ListCtrlMap, AddsFindsAndRemovesPerList)
{
    CListCtrlMap map;
    // None of these windows is created; the map needs only their addresses.
    CListCtrl a, b;
    CWnd one, two;
    EXPECT_EQ(map.Find(&a), nullptr);
    EXPECT_EQ(map.Find(nullptr), nullptr);
    map.SetColumnEditor(&a, 1, &one);
    map.SetColumnEditor(&b, 2, &two);
    map.SetColumnEditor(&a, 4, &two);
    map.SetColumnEditor(&a, 256, &two); // beyond the slots: ignored
    ASSERT_NE(map.Find(&a), nullptr);
    EXPECT_EQ(map.Find(&a)->editors[1], &one);
    EXPECT_EQ(map.Find(&a)->editors[4], &two);
    EXPECT_EQ(map.Find(&b)->editors[2], &two);
    // Each list has its own slots, so the editor set for column 1 of the other list does not show
    // here.
    EXPECT_EQ(map.Find(&b)->editors[1], nullptr);
    map.Remove(&a);
    EXPECT_EQ(map.Find(&a), nullptr);
    EXPECT_NE(map.Find(&b), nullptr);
}

TEST_F(ListCtrlEditorsTest, DestroyedEditorsLeaveNoMapEntry)
{
    ASSERT_NE(choice.columnEditors.Find(&list), nullptr);
    ASSERT_NE(number.columnEditors.Find(&list), nullptr);
    list.DestroyWindow(); // takes its child, the drop-down editor, with it
    // The drop-down is destroyed as a child of the list and takes its entry out of the map on the
    // way.
    EXPECT_EQ(choice.columnEditors.Find(&list), nullptr);
    // This editor is not a child of the list, so it is destroyed separately before its entry is
    // checked.
    number.DestroyWindow();
    EXPECT_EQ(number.columnEditors.Find(&list), nullptr);
    // The other editors' list is gone: they open nothing.
    preset.BeginEdit(0, kPreset);
    EXPECT_FALSE(preset.IsWindowVisible());
}

// The open editor is on the screen over its cell, its text selected, before any key is typed;
// the picture taken of it shows it.
TEST_F(ListCtrlEditorsTest, ScreenshotOfAnOpenEditor)
{
    ShowTimeColumn();
    Open(1, kTime);
    ASSERT_TRUE(time.IsWindowVisible());
    CRect shown;
    time.GetWindowRect(&shown);
    // The pixels are read through the owner's device context, so the rectangle must be in the
    // owner's client coordinates.
    owner.ScreenToClient(&shown);
    HDC dc = ::GetDC(owner.m_hWnd);
    int selected = 0;
    for (int y = shown.top; y < shown.bottom; ++y)
        for (int x = shown.left; x < shown.right; ++x)
            selected += GetPixel(dc, x, y) == GetSysColor(COLOR_HIGHLIGHT);
    ::ReleaseDC(owner.m_hWnd, dc);
    EXPECT_GT(selected, 20) << "the editor's selected text shows where the cell was";
    ASSERT_TRUE(ui.Screenshot(owner.m_hWnd, ScreenshotPath("list-cell-time-editor.png")));
    ClickElsewhere();
    // Back at position 0 the drop-down's column starts at 300, so the double-click lands at 320,
    // just inside the right edge of the list.
    list.Scroll(CSize(-1000, 0));
    Open(2, kChoice);
    ASSERT_TRUE(ui.Screenshot(owner.m_hWnd, ScreenshotPath("list-cell-combo-editor.png")));
}
