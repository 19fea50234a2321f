/*
 * Drives the process list with real clicks and typing and checks the reports its owner window
 * receives, the records kept for its cells and the pixels it draws. Make builds the list under the
 * owner, tests then attach check boxes, editors, buttons or progress bars to cells, and ClickAt
 * sends one click and leaves just that click's reports to compare. Time comes from a virtual clock
 * that moves when a test advances it, which keeps transfer speeds exact and separate clicks from
 * merging into double-clicks. The list style number decides which report a click on a given cell
 * produces.
 */
#include "ListCellControls.h"
#include "ProcessListTestSupport.h"
#include "automation/ControlAutomation.h"
#include "win/Time.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

using vela::automation::Session;

// Nine columns of 70 pixels take 630 of the list's 690, so a cell in any of them can be clicked
// without scrolling sideways.
constexpr int kColumns = 9;
constexpr int kColumnWidth = 70;

// The members are public because the lambdas in the click table reach them through a
// ProcessListTest reference, which protected access would not allow from a derived test class.
class ProcessListTest : public ::testing::Test {
public:
    ProcessListTest() : owner(700, 300)
    {
        PlatformClock::SetVirtual(std::int64_t{1700000000000}, 100000);
    }
    // The list's window goes while its owner still exists, and the real clock is restored so that
    // later tests in the same process do not run on frozen time.
    ~ProcessListTest() override
    {
        if (list.m_hWnd)
            list.DestroyWindow();
        PlatformClock::SetReal();
    }

    // Builds a list whose texts name their place, such as "Row 1" and "r1c2". A failed ASSERT here
    // leaves only Make, not the calling test. Calling it again needs the previous window destroyed
    // first.
    void Make(int style, int rows = 5)
    {
        ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS |
                                    LVS_OWNERDRAWFIXED,
                                CRect(5, 5, 695, 295), &owner, 1200));
        for (int c = 0; c < kColumns; ++c)
            list.InsertColumn(c, (L"Col" + std::to_wstring(c)).c_str(), c == 1 ? LVCFMT_CENTER : LVCFMT_LEFT,
                              kColumnWidth);
        // Comes after the columns because the owner-draw flag belongs to each header item, and
        // there are no items before the columns exist.
        list.header.SetItemsOwnerDraw();
        list.listStyle = style;
        for (int r = 0; r < rows; ++r) {
            list.InsertItem(r, (L"Row " + std::to_wstring(r)).c_str());
            for (int c = 1; c < kColumns; ++c)
                list.SetItemText(r, c, (L"r" + std::to_wstring(r) + L"c" + std::to_wstring(c)).c_str());
        }
        // Finishes the first painting, so a later update rectangle shows just what the test itself
        // invalidated.
        ui.Pump();
    }

    // The rectangle is in the list's client coordinates; At turns a point of it into the screen
    // point a click needs.
    CRect Cell(int row, int column)
    {
        CRect r;
        list.GetSubItemRect(row, column, LVIR_BOUNDS, r);
        return r;
    }
    // A client point of the list as a screen point.
    CPoint At(int x, int y)
    {
        CPoint p(x, y);
        list.ClientToScreen(&p);
        return p;
    }
    // Style 8 places the check box left of the cell's middle, the other styles right of it. In a
    // 70 pixel cell the point lies 35-12=23 or 35+7=42 pixels from the left edge.
    CPoint BoxCentre(int row, int column)
    {
        const CRect c = Cell(row, column);
        const int mid = c.left + c.Width() / 2;
        const int x = list.listStyle == 8 ? mid - 12 : mid + 7;
        return At(x, c.top + c.Height() / 2);
    }
    // Clicks far enough apart in time never make a double-click.
    void ClickAt(CPoint screen)
    {
        // Callers index the reports from 0, so those of earlier clicks must be gone before this
        // one.
        owner.reports.clear();
        PlatformClock::Advance(1000);
        ui.Click(screen);
        ui.Pump();
    }

    // The list is declared last and so is destroyed first, before the owner window it reports to.
    Session ui;
    ListOwner owner;
    InspectableList list;
};

} // namespace

TEST_F(ProcessListTest, RowsAreTwentyTwoPixelsHighAndTheHeaderIsOwnerDrawn)
{
    Make(1);
    EXPECT_EQ(Cell(1, 0).top - Cell(0, 0).top, 22);
    HDITEM item{};
    item.mask = HDI_FORMAT;
    list.header.GetItem(2, &item);
    EXPECT_TRUE(item.fmt & HDF_OWNERDRAW);
    ASSERT_NE(list.header.m_hWnd, nullptr) << "the header is subclassed into the list's header member";
}

TEST_F(ProcessListTest, ClickProtocolSendsItsReportsInOrder)
{
    // One click and the exact reports it must cause. The two functions receive the list and the
    // fixture as arguments because they run after Make, when the cells and their rectangles exist.
    struct Case {
        const char* name;
        int style;
        std::function<void(InspectableList&)> setUp;
        std::function<CPoint(ProcessListTest&)> where;
        // What the owner returns to WM_PLIST_CHECK_QUERY: 0 lets the box toggle, 1 forbids it.
        LRESULT checkAnswer;
        std::vector<UINT> expected;
    };
    // The shared frame is WM_PLIST_ITEM_CLICK first and WM_PLIST_CLICK_DONE last; what stands
    // between them depends on the style and on the kind of cell hit.
    const Case cases[] = {
        {"below the last row", 1, [](InspectableList&) {},
         [](ProcessListTest& t) { return t.At(40, t.Cell(4, 0).bottom + 30); }, 0,
         {WM_PLIST_ITEM_CLICK, WM_PLIST_CLICK_DONE}},
        {"grey box: query, no toggle", 1, [](InspectableList& l) { l.SetCheckCell(1, 2, 0); },
         [](ProcessListTest& t) { return t.BoxCentre(1, 2); }, 0,
         {WM_PLIST_ITEM_CLICK, WM_PLIST_CHECK_QUERY, WM_PLIST_CLICK_DONE}},
        {"enabled box, other style", 1,
         [](InspectableList& l) {
             // SetCheckCell alone leaves the box grey, as in the case above; the second call is
             // what lets a click toggle it.
             l.SetCheckCell(1, 2, 0);
             l.SetCheckCellEnabled(1, 2, 1);
         },
         [](ProcessListTest& t) { return t.BoxCentre(1, 2); }, 0,
         {WM_PLIST_ITEM_CLICK, WM_PLIST_CHECK_QUERY, WM_PLIST_CHECK_CHANGED, WM_PLIST_CLICK_DONE}},
        {"vetoed", 1,
         [](InspectableList& l) {
             // The same enabled box as before, but the owner answers 1, so the query is sent and
             // no change follows it.
             l.SetCheckCell(1, 2, 0);
             l.SetCheckCellEnabled(1, 2, 1);
         },
         [](ProcessListTest& t) { return t.BoxCentre(1, 2); }, 1,
         {WM_PLIST_ITEM_CLICK, WM_PLIST_CHECK_QUERY, WM_PLIST_CLICK_DONE}},
        {"style 6 task check", 6,
         [](InspectableList& l) {
             // Style 6 replaces the general change report with WM_PLIST_TASK_CHECK; the query
             // before it is the same.
             l.SetCheckCell(1, 2, 0);
             l.SetCheckCellEnabled(1, 2, 1);
         },
         [](ProcessListTest& t) { return t.BoxCentre(1, 2); }, 0,
         {WM_PLIST_ITEM_CLICK, WM_PLIST_CHECK_QUERY, WM_PLIST_TASK_CHECK, WM_PLIST_CLICK_DONE}},
        {"style 7 plan check", 7,
         [](InspectableList& l) {
             // Style 7 likewise sends WM_PLIST_PLAN_CHECK in place of WM_PLIST_CHECK_CHANGED.
             l.SetCheckCell(1, 2, 0);
             l.SetCheckCellEnabled(1, 2, 1);
         },
         [](ProcessListTest& t) { return t.BoxCentre(1, 2); }, 0,
         {WM_PLIST_ITEM_CLICK, WM_PLIST_CHECK_QUERY, WM_PLIST_PLAN_CHECK, WM_PLIST_CLICK_DONE}},
        {"style 8 box left of the middle", 8,
         [](InspectableList& l) {
             // The report is the general one again; what differs is the place of the box, for
             // which BoxCentre aims 12 pixels left of the middle.
             l.SetCheckCell(1, 2, 0);
             l.SetCheckCellEnabled(1, 2, 1);
         },
         [](ProcessListTest& t) { return t.BoxCentre(1, 2); }, 0,
         {WM_PLIST_ITEM_CLICK, WM_PLIST_CHECK_QUERY, WM_PLIST_CHECK_CHANGED, WM_PLIST_CLICK_DONE}},
        {"style 5 left half", 5, [](InspectableList& l) { l.SetButtonCell(2, 5, L"", L""); },
         [](ProcessListTest& t) {
             // The cell is 70 wide and splits at 35, so 8 pixels from the left edge is clearly in
             // the left half.
             const CRect c = t.Cell(2, 5);
             return t.At(c.left + 8, c.top + 10);
         },
         0, {WM_PLIST_ITEM_CLICK, WM_PLIST_LEFT_HALF_CLICK, WM_PLIST_CLICK_DONE}},
        {"style 5 right half", 5, [](InspectableList& l) { l.SetButtonCell(2, 5, L"", L""); },
         [](ProcessListTest& t) {
             // Four pixels before the right edge is offset 66, in the right half of the same cell.
             const CRect c = t.Cell(2, 5);
             return t.At(c.right - 4, c.top + 10);
         },
         0, {WM_PLIST_ITEM_CLICK, WM_PLIST_RIGHT_HALF_CLICK, WM_PLIST_CLICK_DONE}},
        {"style 3 button cell", 3, [](InspectableList& l) { l.SetButtonCell(2, 4, L"Arm", L"1"); },
         [](ProcessListTest& t) {
             // Styles 3 and 4 accept a click this close to the cell's edge; under style 8 the same
             // point misses the button.
             const CRect c = t.Cell(2, 4);
             return t.At(c.left + 4, c.top + 10);
         },
         0, {WM_PLIST_ITEM_CLICK, WM_PLIST_BUTTON_CLICK, WM_PLIST_CLICK_DONE}},
        {"style 4 button cell", 4, [](InspectableList& l) { l.SetButtonCell(2, 4, L"Arm", L"1"); },
         [](ProcessListTest& t) {
             const CRect c = t.Cell(2, 4);
             return t.At(c.left + 4, c.top + 10);
         },
         0, {WM_PLIST_ITEM_CLICK, WM_PLIST_BUTTON_CLICK, WM_PLIST_CLICK_DONE}},
        {"style 8 button box right of the middle", 8, [](InspectableList& l) { l.SetButtonCell(2, 4, L"", L"1"); },
         [](ProcessListTest& t) {
             // Offset 35+12=47, where style 8 has its button box.
             const CRect c = t.Cell(2, 4);
             return t.At(c.left + c.Width() / 2 + 12, c.top + 10);
         },
         0, {WM_PLIST_ITEM_CLICK, WM_PLIST_BUTTON_CLICK, WM_PLIST_CLICK_DONE}},
        {"style 8 button cell missed", 8, [](InspectableList& l) { l.SetButtonCell(2, 4, L"", L"1"); },
         [](ProcessListTest& t) {
             // Still inside the button cell but outside its box, so no button report is sent.
             const CRect c = t.Cell(2, 4);
             return t.At(c.left + 4, c.top + 10);
         },
         0, {WM_PLIST_ITEM_CLICK, WM_PLIST_CLICK_DONE}},
        {"styled row", 1, [](InspectableList& l) { l.InsertStyledRow(5, L"Alarm", RGB(200, 0, 0), 0, 1); },
         [](ProcessListTest& t) {
             // The styled row goes in as row 5, below the five rows of Make. A click on one of its
             // cells without a control reports the row.
             const CRect c = t.Cell(5, 6);
             return t.At(c.left + 4, c.top + 10);
         },
         0, {WM_PLIST_ITEM_CLICK, WM_PLIST_ROW_CLICK, WM_PLIST_CLICK_DONE}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The list object is reused between cases, so its old window must go before Make creates
        // another.
        if (list.m_hWnd)
            list.DestroyWindow();
        Make(c.style);
        c.setUp(list);
        // Set for each case, so that the veto of one does not carry over to the next.
        owner.checkAnswer = c.checkAnswer;
        ClickAt(c.where(*this));
        EXPECT_EQ(owner.Messages(), c.expected);
        ASSERT_FALSE(owner.reports.empty());
        // The first and last report must name the same cell, which lets the owner pair them up;
        // this holds for a click below the rows too.
        EXPECT_EQ(owner.reports.front().wParam, owner.reports.back().wParam);
    }
}

TEST_F(ProcessListTest, ClickBelowTheRowsCarriesNoRowAndTogglesReportTheNewBit)
{
    Make(1);
    ClickAt(At(40, Cell(4, 0).bottom + 30));
    ASSERT_EQ(owner.reports.size(), 2u);
    // The row travels in the low 16 bits of wParam, so "no row" (-1) arrives as 0xFFFF, while
    // lastClickedRow keeps the plain -1.
    EXPECT_EQ(owner.reports[0].wParam & 0xFFFF, 0xFFFFu);
    EXPECT_EQ(list.lastClickedRow, -1);

    list.SetCheckCell(3, 2, 1);
    list.SetCheckCellEnabled(3, 2, 1);
    ClickAt(BoxCentre(3, 2));
    ASSERT_EQ(owner.reports.size(), 4u);
    // The box starts checked, so this click clears it: lParam carries the new state 0, not the one
    // before the click. The next click sets it again and reports 1.
    EXPECT_EQ(owner.reports[2], (ListReport{WM_PLIST_CHECK_CHANGED, PlistCell(3, 2), 0}));
    EXPECT_EQ(list.Check(3)->checked, 0u);
    EXPECT_EQ(list.lastClickedRow, 3);
    EXPECT_EQ(list.lastClickedColumn, 2);
    ClickAt(BoxCentre(3, 2));
    EXPECT_EQ(owner.reports[2].lParam, 1);

    // The grey box of another row does not move.
    list.SetCheckCell(4, 2, 1);
    ClickAt(BoxCentre(4, 2));
    // The checked field holds one bit per column, so column 2 is the value 4, and it must survive
    // the click on a box that was never enabled.
    EXPECT_EQ(list.Check(4)->checked, 1u << 2);
}

TEST_F(ProcessListTest, ClickedEditorsOpenOverTheirCell)
{
    Make(2);
    list.SetEditCell(1, 4, L"30", 3600);
    const CString texts[2] = {L"On", L"Off"};
    const int values[2] = {7, 9};
    // The selection is given by value, not by index: 9 is the second entry, hence index 1 below.
    // There is no column argument because the combo box goes into column 3.
    list.SetComboCell(2, texts, values, 9);
    // A row's record has one control slot per column. The windows are created at once but stay
    // hidden until their cell is clicked.
    CWnd* edit = list.Controls(1)->control[4];
    CWnd* combo = list.Controls(2)->control[3];
    ASSERT_TRUE(edit && edit->m_hWnd && combo && combo->m_hWnd);
    EXPECT_FALSE(edit->IsWindowVisible());
    EXPECT_EQ(static_cast<CComboBox*>(combo)->GetCurSel(), 1);

    const CRect cell = Cell(1, 4);
    ClickAt(At(cell.left + 10, cell.top + 10));
    EXPECT_TRUE(edit->IsWindowVisible());
    EXPECT_EQ(::GetFocus(), edit->m_hWnd);
    CRect placed;
    edit->GetWindowRect(&placed);
    list.ScreenToClient(&placed);
    EXPECT_EQ(placed, cell);

    // Scrolling the list hides the open editor again.
    list.SendMessage(WM_VSCROLL, SB_LINEDOWN, 0);
    // Five rows of 22 pixels fit into the list, so nothing actually moves here; the scroll message
    // alone is enough to hide the editor.
    EXPECT_FALSE(edit->IsWindowVisible());

    // Read after the scroll message, so the click point is right wherever the rows are now.
    const CRect comboCell = Cell(2, 3);
    ClickAt(At(comboCell.left + 10, comboCell.top + 10));
    EXPECT_TRUE(combo->IsWindowVisible());
}

TEST_F(ProcessListTest, SecondControlOnAnOccupiedCellIsDiscarded)
{
    Make(2);
    list.SetEditCell(1, 4, L"first", 0);
    CWnd* first = list.Controls(1)->control[4];
    list.SetEditCell(1, 4, L"second", 0);
    // The pointer comparison shows that the first window stays in its slot. To give a cell a new
    // control, its row must first be cleared with RemoveRow.
    EXPECT_EQ(list.Controls(1)->control[4], first);
    const CString texts[2] = {L"a", L"b"};
    const int values[2] = {1, 2};
    list.SetComboCell(1, texts, values, 1);
    CWnd* combo = list.Controls(1)->control[3];
    list.SetComboCell(1, texts, values, 2);
    EXPECT_EQ(list.Controls(1)->control[3], combo);
    // The edit and the combo box share one record, since the records are kept per row and not per
    // cell.
    EXPECT_EQ(list.ControlCount(), 1u);
}

TEST_F(ProcessListTest, ProgressTextsFollowTheTransfer)
{
    Make(1);
    // The total is 100000 units of 1 KB, as the speed texts below show. The starting speed text is
    // a bare "0" without a unit.
    list.AddProgressCell(0, 100000);
    ASSERT_NE(list.Progress(0), nullptr);
    EXPECT_EQ(list.Progress(0)->speedText, L"0");
    EXPECT_EQ(ProgressCellText(*list.Progress(0)), L"0%  0");
    list.AddProgressCell(1, 0);
    EXPECT_EQ(list.Progress(1), nullptr) << "a total below 1 adds nothing";

    struct Step {
        ULONGLONG advanceMs;
        int done;
        const wchar_t* speed;
        int storedDone;
    };
    // The speed is the increase times 1000 divided by the elapsed milliseconds, shown in MB from
    // 1024 upwards. Step one gives 1024 in a second, so 1.00MB/s; step two gives 2047-1024=1023,
    // so it stays in KB. The last step adds nothing and shows 0.00KB/s.
    const Step steps[] = {
        {1000, 1024, L"1.00MB/s", 1024},
        {1000, 2047, L"1023.00KB/s", 2047},
        {0, 3000, L"1023.00KB/s", 3000},     // the same millisecond keeps the speed text
        {1000, 100001, L"1023.00KB/s", 3000}, // above the total: nothing changes
        {500, 3000, L"0.00KB/s", 3000},
    };
    for (const Step& s : steps) {
        PlatformClock::Advance(s.advanceMs);
        list.UpdateProgressCell(0, s.done);
        EXPECT_EQ(list.Progress(0)->speedText, s.speed) << s.done;
        EXPECT_EQ(list.Progress(0)->done, s.storedDone);
    }
    // A negative amount is ignored just as one above the total is, so the 3000 stays and 3000 of
    // 100000 shows as 3%.
    list.UpdateProgressCell(0, -5);
    EXPECT_EQ(list.Progress(0)->done, 3000);
    EXPECT_EQ(ProgressCellText(*list.Progress(0)), L"3%  0.00KB/s");
    // Finishing raises the amount to the total, and the text then drops both percentage and speed.
    list.FinishProgressCell(0);
    EXPECT_EQ(list.Progress(0)->done, 100000);
    EXPECT_EQ(ProgressCellText(*list.Progress(0)), L"Finish");
}

TEST_F(ProcessListTest, SpeedOfADeltaBeyondThirtyTwoBitsDoesNotWrap)
{
    Make(1);
    list.AddProgressCell(0, INT_MAX);
    PlatformClock::Advance(2000);
    // Over 2000 ms this is 1,500,000 KB per second, and divided by 1024 that gives 1464.84.
    list.UpdateProgressCell(0, 3000000); // 3,000,000 x 1000 overflows 32 bits
    EXPECT_EQ(list.Progress(0)->speedText, L"1464.84MB/s");
}

TEST_F(ProcessListTest, UpdateInvalidatesOnlyItsCell)
{
    Make(1);
    list.AddProgressCell(2, 100);
    ui.Pump();
    // The update region must be empty here, or the rectangle read below would also include older
    // damage.
    ASSERT_FALSE(::GetUpdateRect(list.m_hWnd, nullptr, FALSE));
    list.UpdateProgressCell(2, 50);
    CRect dirty;
    ASSERT_TRUE(::GetUpdateRect(list.m_hWnd, &dirty, FALSE));
    EXPECT_EQ(dirty, Cell(2, 0));
    // Clears the first cell's damage; without it the next rectangle would be the union of both
    // cells.
    ui.Pump();
    list.SetCheckCell(3, 4, 1);
    ASSERT_TRUE(::GetUpdateRect(list.m_hWnd, &dirty, FALSE));
    EXPECT_EQ(dirty, Cell(3, 4));
}

TEST_F(ProcessListTest, RowsOutsideTheListAreNoOps)
{
    Make(1, 3);
    // The row before the first, the row just past the last of three, and 0x10000, whose low 16
    // bits are 0 and would hit row 0 if the number were cut to a word.
    for (int row : {-1, 3, 0x10000}) {
        list.AddProgressCell(row, 10);
        list.SetCheckCell(row, 1, 1);
        list.SetEditCell(row, 4, L"x", 0);
        list.SetButtonCell(row, 4, L"x", L"y");
        EXPECT_EQ(list.ToggleCheckCell(row, 1), -1);
        tagRowCellValues values{};
        EXPECT_FALSE(list.GetRowCellValues(row, &values));
        list.RemoveRow(row, 1);
    }
    EXPECT_EQ(list.ProgressCount() + list.CheckCount() + list.ControlCount(), 0u);
    EXPECT_EQ(list.GetItemCount(), 3);
    EXPECT_EQ(list.ToggleCheckCell(0, 1), -1) << "no check record";
}

TEST_F(ProcessListTest, ColumnsBeyondThirtyOneHaveNoSlots)
{
    Make(1);
    // Brings the list to 40 columns, so the column numbers used below do exist in the list and are
    // refused only for want of a slot.
    for (int c = kColumns; c < 40; ++c)
        list.InsertColumn(c, L"x", LVCFMT_LEFT, 10);
    list.SetCheckCell(0, 35, 1);
    list.SetEditCell(0, 33, L"x", 0);
    list.SetButtonCell(0, 32, L"x", L"y");
    EXPECT_EQ(list.CheckCount() + list.ControlCount(), 0u);
    EXPECT_EQ(list.ToggleCheckCell(0, 40), -1);
    tagRowCellValues values;
    // Fills the structure with a pattern, so the kind of the last slot can only be right if the
    // call wrote it. It also shows that reporting stops at slot 31 although the list has more
    // columns.
    std::memset(&values, 0x5A, sizeof values);
    ASSERT_TRUE(list.GetRowCellValues(0, &values));
    EXPECT_EQ(values.kind[31], kCellText);
}

TEST_F(ProcessListTest, RemoveRowRenumbersAllFourCollections)
{
    // Starts without rows because InsertStyledRow inserts the list items itself.
    Make(1, 0);
    for (int r = 0; r < 5; ++r)
        list.InsertStyledRow(r, (L"Row " + std::to_wstring(r)).c_str(), RGB(r, 0, 0), 0, 0);
    for (int r = 0; r < 5; ++r) {
        // The totals 10 to 14 mark the rows, so after a removal the total tells which original row
        // a record came from.
        list.AddProgressCell(r, 10 + r);
        list.SetCheckCell(r, 1, 1);
        list.SetButtonCell(r, 4, (L"L" + std::to_wstring(r)).c_str(), L"v");
    }
    // With 1 the list item is deleted as well, so records below move up by one: the total 13 of
    // row 3 is now found at row 2, and row 4 has no record any more.
    list.RemoveRow(2, 1);
    EXPECT_EQ(list.GetItemCount(), 4);
    EXPECT_EQ(list.Progress(2)->total, 13);
    EXPECT_EQ(list.Progress(3)->total, 14);
    EXPECT_EQ(list.Progress(4), nullptr);
    EXPECT_STREQ(list.Controls(2)->label[4], "L3");
    EXPECT_STREQ(list.Controls(3)->label[4], "L4");
    EXPECT_EQ(list.Style(2)->firstColour[0], RGB(3, 0, 0));
    // A style record also stores its own row number, which has to be renumbered along with its
    // position.
    EXPECT_EQ(list.Style(3)->row, 3);
    EXPECT_EQ(list.Style(4), nullptr);
    EXPECT_NE(list.Check(3), nullptr);
    EXPECT_EQ(list.Check(4), nullptr);
    EXPECT_EQ(list.GetItemText(2, 0), L"Row 3");

    // With 0 only the row's records are dropped. The item remains, so the rows below keep their
    // numbers and the total 13 is still at row 2.
    list.RemoveRow(1, 0);
    EXPECT_EQ(list.GetItemCount(), 4) << "the item stays";
    EXPECT_EQ(list.Progress(1), nullptr);
    EXPECT_EQ(list.Progress(2)->total, 13);
    EXPECT_EQ(list.StyleCount(), 3u);

    // Row 2 still has its style record from before, and that is what stops a second insertion.
    list.InsertStyledRow(2, L"again", 0, 0, 0);
    EXPECT_EQ(list.GetItemCount(), 4) << "a styled row is not inserted twice";
}

TEST_F(ProcessListTest, RowCellValuesReportEachKind)
{
    Make(1);
    list.SetItemData(1, 4242);
    list.SetCheckCell(1, 1, 1);
    list.SetCheckCellEnabled(1, 1, 1);
    list.SetCheckCell(1, 2, 1); // not enabled: plain text
    const CString texts[2] = {L"Near", L"Far"};
    const int values[2] = {11, 22};
    list.SetComboCell(1, texts, values, 22);
    list.SetEditCell(1, 4, L"Gate \u00e9", 0);
    list.SetButtonCell(1, 5, L"Label that is much longer than thirty-one bytes", L"V");
    // Zeroed first, so that a kind of 0 beyond the last column shows the call left that slot
    // alone.
    tagRowCellValues v{};
    ASSERT_TRUE(list.GetRowCellValues(1, &v));
    EXPECT_EQ(v.itemData, 4242);
    EXPECT_EQ(v.kind[0], kCellText);
    EXPECT_STREQ(v.text[0], "Row 1");
    EXPECT_EQ(v.kind[1], kCellCheck);
    EXPECT_EQ(v.value[1], 1);
    EXPECT_EQ(v.kind[2], kCellText);
    EXPECT_STREQ(v.text[2], "r1c2");
    EXPECT_EQ(v.kind[3], kCellCombo);
    // The combo cell reports the value that belongs to the selected entry, 22, and not its index
    // 1.
    EXPECT_EQ(v.value[3], 22);
    EXPECT_EQ(v.kind[4], kCellEdit);
    // Texts are reported as UTF-8, so the accented letter takes two bytes.
    EXPECT_STREQ(v.text[4], "Gate \xc3\xa9");
    EXPECT_EQ(v.kind[5], kCellButton);
    // A button label keeps at most 31 bytes, here cut just after the blank.
    EXPECT_STREQ(v.text[5], "Label that is much longer than ");
    EXPECT_EQ(v.kind[kColumns], 0) << "columns beyond the header are not reported";
}

TEST_F(ProcessListTest, LongTextsAreCutOnACharacterBoundary)
{
    Make(1);
    // 15 two-byte characters and a third: 31 bytes would split the sixteenth.
    std::wstring label(16, L'\u00e9');
    // The second text is 30 letters and one two-byte character, 32 bytes together. A cut at 31
    // would split that character, so it is dropped whole and 30 bytes remain.
    list.SetButtonCell(0, 4, label.c_str(), (std::wstring(30, L'x') + L"\u00e9").c_str());
    EXPECT_EQ(std::strlen(list.Controls(0)->label[4]), 30u);
    EXPECT_EQ(std::strlen(list.Controls(0)->value[4]), 30u);
    list.SetEditCell(0, 6, std::wstring(200, L'\u4e2d').c_str(), 0); // 600 bytes of UTF-8
    tagRowCellValues v{};
    ASSERT_TRUE(list.GetRowCellValues(0, &v));
    // At three bytes a character, 85 characters fill the 255 byte limit exactly, so nothing is
    // split here.
    EXPECT_EQ(std::strlen(v.text[6]), 255u);
}

TEST_F(ProcessListTest, ListEditTypingFollowsItsMode)
{
    Make(2);
    struct Case {
        // A mode above 0 is the highest number the edit accepts; mode 0 accepts any text.
        int mode;
        const wchar_t* start;
        int selStart, selEnd;
        const wchar_t* typed;
        const wchar_t* result;
    };
    // Each key is judged by the text it would produce. With limit 128, typing 129 gives 1, then
    // 12, and the 9 is refused because 129 is too large. A 0 is refused as the first digit but
    // accepted in 10. With "12" selected, 7 replaces it and is judged as 7, not 127.
    const Case cases[] = {
        {128, L"", 0, 0, L"129", L"12"},
        {128, L"", 0, 0, L"128", L"128"},
        {128, L"128", 3, 3, L"1", L"128"},
        {128, L"12", 0, 2, L"7", L"7"},
        {128, L"", 0, 0, L"0", L""},
        {128, L"", 0, 0, L"10", L"10"},
        {128, L"", 0, 0, L"a.-5", L"5"},
        {3600, L"", 0, 0, L"3601", L"360"},
        {3600, L"", 0, 0, L"3600", L"3600"},
        {3600, L"3600", 4, 4, L"1", L"3600"},
        {3600, L"", 0, 0, L"0", L""},
        {0, L"", 0, 0, L"ab.-1", L"ab.-1"},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(std::to_string(c.mode) + " typing case " + std::to_string(i));
        // Drops the previous case's edit but keeps the row; otherwise the occupied cell would
        // discard the new one.
        list.RemoveRow(1, 0);
        list.SetEditCell(1, 4, c.start, c.mode);
        auto* edit = static_cast<CListEdit*>(list.Controls(1)->control[4]);
        const CRect cell = Cell(1, 4);
        ClickAt(At(cell.left + 10, cell.top + 10));
        // Typed keys go to the window with the focus, so the case makes no sense unless the click
        // has opened the edit.
        ASSERT_EQ(::GetFocus(), edit->m_hWnd);
        // Set after the click, because the click itself moves the caret.
        edit->SetSel(c.selStart, c.selEnd);
        ui.Type(c.typed);
        ui.Pump();
        CString text;
        edit->GetWindowText(text);
        EXPECT_EQ(std::wstring(text.GetString()), c.result);
    }
}

TEST_F(ProcessListTest, ListEditLeavingReportsTheDwellTime)
{
    Make(2);
    struct Case {
        const wchar_t* text;
        LPARAM reported;
        const wchar_t* left;
    };
    // 5 is reported as it stands but the text is cleared, while 10 is reported and kept. Empty
    // text and a number too large for the limit both report 0 and leave the edit empty. The texts
    // are set directly, so the typing rules do not stop the large one.
    const Case cases[] = {{L"5", 5, L""}, {L"10", 10, L"10"}, {L"", 0, L""}, {L"99999999999", 0, L""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reported);
        list.RemoveRow(1, 0);
        list.SetEditCell(1, 4, c.text, 3600);
        auto* edit = static_cast<CListEdit*>(list.Controls(1)->control[4]);
        const CRect cell = Cell(1, 4);
        ClickAt(At(cell.left + 10, cell.top + 10));
        ClickAt(At(Cell(3, 0).left + 10, Cell(3, 0).top + 10)); // elsewhere: the edit loses the focus
        ASSERT_FALSE(owner.reports.empty());
        // Losing the focus is reported ahead of the second click's own reports, and it names the
        // edited cell 1,4 rather than the cell clicked.
        EXPECT_EQ(owner.reports.front(), (ListReport{WM_PLIST_EDIT_DONE, PlistCell(1, 4), c.reported}));
        EXPECT_FALSE(edit->IsWindowVisible());
        CString text;
        edit->GetWindowText(text);
        EXPECT_EQ(std::wstring(text.GetString()), c.left);
    }
}

TEST_F(ProcessListTest, ListComboReportsSelectionChanges)
{
    Make(2);
    const CString texts[2] = {L"On", L"Off"};
    const int values[2] = {1, 0};
    list.SetComboCell(2, texts, values, 1);
    auto* combo = static_cast<CComboBox*>(list.Controls(2)->control[3]);
    const CRect cell = Cell(2, 3);
    ClickAt(At(cell.left + 10, cell.top + 10));
    // Drops the reports of the click that opened the combo box, so the first one left comes from
    // the selection.
    owner.reports.clear();
    ASSERT_TRUE(vela::automation::ChooseComboItem(ui, combo->m_hWnd, L"Off"));
    ui.Pump();
    ASSERT_FALSE(owner.reports.empty());
    // lParam is the entry's value: "Off" has index 1 but value 0.
    EXPECT_EQ(owner.reports.front(), (ListReport{WM_PLIST_COMBO_DONE, PlistCell(2, 3), 0}));
    tagRowCellValues v{};
    list.GetRowCellValues(2, &v);
    EXPECT_EQ(v.value[3], 0);
}

// Leading blanks and a minus sign are read and the first other character ends the number. A number
// too large stops at INT_MAX, and a null pointer counts as 0.
TEST(ReadBoundedNumber, ReadsAsWtoiWithoutOverflow)
{
    EXPECT_EQ(ReadBoundedNumber(L"  42x"), 42);
    EXPECT_EQ(ReadBoundedNumber(L"-7"), -7);
    EXPECT_EQ(ReadBoundedNumber(L""), 0);
    EXPECT_EQ(ReadBoundedNumber(L"abc"), 0);
    EXPECT_EQ(ReadBoundedNumber(L"99999999999"), INT_MAX);
    EXPECT_EQ(ReadBoundedNumber(nullptr), 0);
}

TEST_F(ProcessListTest, ScreenshotsOfTheListStyles)
{
    // Style 8 is included because it places its boxes differently; the screenshots are saved under
    // the style's number.
    for (int style : {1, 6, 8}) {
        if (list.m_hWnd)
            list.DestroyWindow();
        Make(style);
        list.AddProgressCell(0, 1000);
        PlatformClock::Advance(1000);
        // 420 of 1000 fills 42% of the bar, well past the pixel 5 from the left that is checked
        // below.
        list.UpdateProgressCell(0, 420);
        list.SetCheckCell(1, 2, 1);
        list.SetCheckCellEnabled(1, 2, 1);
        list.SetCheckCell(1, 1, 0);
        // Gives the second box a mark without enabling it, so the picture shows it beside the
        // enabled one.
        list.SetCheckCellMark(1, 1);
        const CString texts[2] = {L"Record", L"Snapshot"};
        const int values[2] = {1, 2};
        list.SetComboCell(2, texts, values, 2);
        list.SetEditCell(2, 4, L"30", 3600);
        list.SetButtonCell(3, 5, L"Out", L"2");
        list.InsertStyledRow(5, L"Alarm input 3", RGB(200, 0, 0), 0, 1);
        list.SetStyledCellText(5, 1, L"bold row", RGB(200, 0, 0), 0);
        list.SetItemState(4, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        ui.Pump();
        ASSERT_TRUE(ui.Screenshot(owner.m_hWnd, ScreenshotPath("process-list-style" + std::to_string(style) + ".png")));

        ScreenPixels screen;
        const CRect row0 = Cell(0, 0);
        EXPECT_EQ(screen.At(At(row0.left + 5, row0.top + 5)), RGB(0, 255, 0)) << "the progress bar's fill";
        const CRect box = Cell(1, 2);
        const int mid = box.left + box.Width() / 2;
        // Near the box's upper left, 5 pixels left of the point BoxCentre clicks, or 6 under style
        // 8, where the white ground shows although the box is checked.
        const CPoint inBox = At(style == 8 ? mid - 18 : mid + 2, box.top + 4);
        EXPECT_EQ(screen.At(inBox), RGB(255, 255, 255)) << "the enabled box is white";
    }
}

TEST_F(ProcessListTest, ListMadeByTheDialogTemplateIsMeasuredAgainWhenSubclassed)
{
    // As a dialog's template makes it: the window exists before the class takes it over.
    HWND made = ::CreateWindowExW(0, WC_LISTVIEW, L"", WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_OWNERDRAWFIXED, 5, 5,
                                  400, 200, owner.m_hWnd, reinterpret_cast<HMENU>(1201), nullptr, nullptr);
    ASSERT_NE(made, nullptr);
    // An owner-drawn list asks for its row height while it is being created, before this class is
    // attached and can answer. Taking the window over must therefore have it measured again, or
    // the rows would not be 22 pixels high.
    ASSERT_TRUE(list.SubclassWindow(made));
    ASSERT_NE(list.header.m_hWnd, nullptr) << "the header is taken over with the list";
    list.InsertColumn(0, L"Name", LVCFMT_LEFT, 120);
    list.InsertColumn(1, L"State", LVCFMT_LEFT, 120);
    list.header.SetItemsOwnerDraw();
    list.InsertItem(0, L"First");
    list.InsertItem(1, L"Second");
    EXPECT_EQ(Cell(1, 0).top - Cell(0, 0).top, 22);
    // No list style is set here, so this also shows that the initial style reports a toggled box
    // in the general way.
    list.SetCheckCell(1, 1, 1);
    list.SetCheckCellEnabled(1, 1, 1);
    ClickAt(BoxCentre(1, 1));
    EXPECT_EQ(owner.Messages(), (std::vector<UINT>{WM_PLIST_ITEM_CLICK, WM_PLIST_CHECK_QUERY, WM_PLIST_CHECK_CHANGED,
                                                   WM_PLIST_CLICK_DONE}));
}
