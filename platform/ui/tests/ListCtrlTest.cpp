// List views and their headers driven through the automation library.

#include "ControlsTestSupport.h"

#include "win/System.h"

#include <set>

using namespace controltest;
using namespace vela::automation;

namespace {

// Each test builds a small report list with known columns and rows, acts on it through window
// messages or the helpers in `ui`, and then compares what the list reports or shows on screen. The
// list's notices to its parent arrive in `onNotify`, whose return value is the parent's answer;
// owner-draw messages go to testsupport::Handlers() instead. A handler has to be in place before
// the step that raises the message it watches, and the pump after a step lets pending paints and
// notices arrive before the checks. Expected numbers follow from MakeList's column widths, texts
// and item data.
class ListCtrlTest : public ControlsTest {
protected:
    // Three columns of 90, 90 and 160 pixels make 340, more than the 300 pixel window, so the list
    // has something to scroll sideways. Many tests count on these widths, on item data of 1000
    // plus the row, on even rows being "offline" and on the Address column having no text. Pass 0
    // rows for an owner-data list or when the test inserts its own.
    HWND MakeList(DWORD style, DWORD exStyle, int rows, int id = 40)
    {
        HWND list = Create(WC_LISTVIEW, L"", LVS_REPORT | WS_BORDER | style, 10, 10, 300, 160, id);
        // The first argument is the mask of bits to change and the second their new values, so
        // passing the same value twice turns on just the styles asked for.
        SendMessageW(list, LVM_SETEXTENDEDLISTVIEWSTYLE, exStyle, exStyle);
        const wchar_t* titles[] = {L"Name", L"State", L"Address"};
        for (int c = 0; c < 3; ++c) {
            LVCOLUMNW col{};
            col.mask = LVCF_TEXT | LVCF_WIDTH;
            col.pszText = const_cast<LPWSTR>(titles[c]);
            col.cx = c == 2 ? 160 : 90;
            SendMessageW(list, LVM_INSERTCOLUMNW, static_cast<WPARAM>(c), reinterpret_cast<LPARAM>(&col));
        }
        for (int r = 0; r < rows; ++r) {
            std::wstring name = L"Camera " + std::to_wstring(r);
            LVITEMW item{};
            item.mask = LVIF_TEXT | LVIF_PARAM;
            item.iItem = r;
            item.pszText = name.data();
            item.lParam = 1000 + r;
            // The row's text and data go in with the insert, but an insert takes only the first
            // column. The state cell needs a second message, which names its row in wParam and its
            // column in iSubItem.
            SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
            std::wstring state = r % 2 ? L"online" : L"offline";
            item.iSubItem = 1;
            item.pszText = state.data();
            SendMessageW(list, LVM_SETITEMTEXTW, static_cast<WPARAM>(r), reinterpret_cast<LPARAM>(&item));
        }
        // Lets the first paint happen here, so a test that installs a handler afterwards starts
        // from a list already drawn and must invalidate it to see another paint.
        ui.Pump();
        return list;
    }

    // An image list of one green 16x16 image.
    static HIMAGELIST GreenImage()
    {
        HIMAGELIST images = ImageList_Create(16, 16, ILC_COLOR32, 1, 1);
        HDC desktop = GetDC(nullptr);
        // Made from the screen's DC on purpose: a fresh memory DC holds a one-bit bitmap, and a
        // bitmap compatible with that would be monochrome and lose the green.
        HBITMAP green = CreateCompatibleBitmap(desktop, 16, 16);
        ReleaseDC(nullptr, desktop);
        HDC memory = CreateCompatibleDC(nullptr);
        HGDIOBJ old = SelectObject(memory, green);
        RECT all{0, 0, 16, 16};
        HBRUSH brush = CreateSolidBrush(RGB(0, 200, 0));
        FillRect(memory, &all, brush);
        DeleteObject(brush);
        // The bitmap must leave the memory DC before ImageList_Add reads it, since a bitmap still
        // selected into a DC cannot be used there. The add copies the pixels, so the bitmap can be
        // deleted afterwards.
        SelectObject(memory, old);
        DeleteDC(memory);
        ImageList_Add(images, green, nullptr);
        DeleteObject(green);
        return images;
    }

    // Whole copies of the notice structures, because the pointer passed with a notice is good only
    // while that notice is being handled.
    std::vector<NMITEMACTIVATE> clicks;
    std::vector<NMLISTVIEW> changes;

    // Replaces whatever handler was set and answers 0 to every notice, so the list carries on with
    // its default behaviour. Both vectors keep growing until a test clears them; a test that
    // checks one particular action clears first.
    void Record()
    {
        onNotify = [this](NMHDR* h) -> LRESULT {
            if (h->code == NM_CLICK || h->code == NM_DBLCLK || h->code == NM_RCLICK)
                clicks.push_back(*reinterpret_cast<NMITEMACTIVATE*>(h));
            if (h->code == LVN_ITEMCHANGED)
                changes.push_back(*reinterpret_cast<NMLISTVIEW*>(h));
            return 0;
        };
    }
};

TEST_F(ListCtrlTest, ClickOnACellSelectsTheRowAndReportsTheCell)
{
    Record();
    // Full-row select lets a click in the State column select the row, and single selection makes
    // the next click on another row drop this one.
    HWND list = MakeList(LVS_SINGLESEL | LVS_SHOWSELALWAYS, LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES, 5);
    ASSERT_TRUE(ClickListCell(ui, list, 2, 1));
    ASSERT_EQ(clicks.size(), 1u);
    EXPECT_EQ(clicks[0].hdr.code, NM_CLICK);
    EXPECT_EQ(clicks[0].iItem, 2);
    EXPECT_EQ(clicks[0].iSubItem, 1);
    // Starting from -1 searches from before the first row, so the answer is the first selected
    // row, or -1 if there is none.
    EXPECT_EQ(SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED), 2);
    ASSERT_FALSE(changes.empty());
    EXPECT_EQ(changes.back().iItem, 2);
    EXPECT_TRUE(changes.back().uNewState & LVIS_SELECTED);

    changes.clear();
    ASSERT_TRUE(ClickListCell(ui, list, 4, 0));
    // One click raises several change notices, for the row losing its state and for the row
    // gaining it, so the test looks for the one it needs instead of relying on their order. It
    // wants row 2 with the selected bit in the old state and not in the new.
    const bool oldDeselected = std::any_of(changes.begin(), changes.end(), [](const NMLISTVIEW& n) {
        return n.iItem == 2 && (n.uOldState & LVIS_SELECTED) && !(n.uNewState & LVIS_SELECTED);
    });
    EXPECT_TRUE(oldDeselected);
    EXPECT_EQ(SendMessageW(list, LVM_GETSELECTEDCOUNT, 0, 0), 1);

    clicks.clear();
    ASSERT_TRUE(ClickListCell(ui, list, 1, 2, true));
    // A double click also produces a plain click notice, so the check searches the recorded
    // notices for the NM_DBLCLK at row 1, column 2.
    const bool doubled = std::any_of(clicks.begin(), clicks.end(), [](const NMITEMACTIVATE& n) {
        return n.hdr.code == NM_DBLCLK && n.iItem == 1 && n.iSubItem == 2;
    });
    EXPECT_TRUE(doubled);
}

TEST_F(ListCtrlTest, CustomDrawColoursAreWhatTheCellsShow)
{
    HWND list = MakeList(LVS_SINGLESEL, LVS_EX_FULLROWSELECT, 4);
    std::vector<DWORD> stages;
    onNotify = [&](NMHDR* h) -> LRESULT {
        if (h->code != NM_CUSTOMDRAW)
            return 0;
        auto* cd = reinterpret_cast<NMLVCUSTOMDRAW*>(h);
        stages.push_back(cd->nmcd.dwDrawStage);
        // Custom draw goes deeper only when asked. This answer brings a notice for each row, and
        // the row's answer below brings one for each cell; without both, the cell stage that sets
        // the colours would never be reached.
        if (cd->nmcd.dwDrawStage == CDDS_PREPAINT)
            return CDRF_NOTIFYITEMDRAW;
        if (cd->nmcd.dwDrawStage == CDDS_ITEMPREPAINT) {
            // dwItemSpec is the row index and lItemlParam the row's own data, so row 3 must arrive
            // with 1003.
            EXPECT_EQ(cd->nmcd.lItemlParam, static_cast<LPARAM>(1000 + cd->nmcd.dwItemSpec));
            return CDRF_NOTIFYSUBITEMDRAW;
        }
        if (cd->nmcd.dwDrawStage == (CDDS_ITEMPREPAINT | CDDS_SUBITEM)) {
            // Offline rows red on yellow in the state column.
            if (cd->iSubItem == 1 && cd->nmcd.dwItemSpec % 2 == 0) {
                cd->clrText = RGB(255, 0, 0);
                cd->clrTextBk = RGB(255, 255, 0);
            } else {
                // Plain colours are set explicitly for the other cells, so none of them depends on
                // what was set for the cell drawn before it.
                cd->clrText = RGB(0, 0, 0);
                cd->clrTextBk = RGB(255, 255, 255);
            }
        }
        return CDRF_DODEFAULT;
    };
    // MakeList has already painted the rows without this handler, so the list must be painted
    // again before any pixel can show its colours.
    InvalidateRect(list, nullptr, TRUE);
    ui.Pump();
    EXPECT_NE(std::find(stages.begin(), stages.end(), CDDS_ITEMPREPAINT | CDDS_SUBITEM), stages.end());

    HDC screen = CreateDCW(L"DISPLAY", nullptr, nullptr, nullptr);
    // On input the rectangle carries the question: left names the part wanted and top the column.
    // The reply overwrites all four fields with client coordinates, so the question must be filled
    // in anew for each call. LVM_GETITEMRECT reads only left in this way.
    RECT cell{LVIR_BOUNDS, 1, 0, 0};
    SendMessageW(list, LVM_GETSUBITEMRECT, 0, reinterpret_cast<LPARAM>(&cell));
    // Three pixels in from the right edge and two down from the top lies clear of the short text
    // at the left of the cell, so the pixel read is pure background.
    POINT edge{cell.right - 3, cell.top + 2};
    ClientToScreen(list, &edge);
    EXPECT_EQ(GetPixel(screen, edge.x, edge.y), RGB(255, 255, 0)) << "row 0's state cell has the yellow background";
    // Some pixel of the text is red.
    bool red = false;
    for (int x = cell.left; x < cell.right && !red; ++x)
        for (int y = cell.top; y < cell.bottom && !red; ++y) {
            POINT p{x, y};
            ClientToScreen(list, &p);
            const COLORREF c = GetPixel(screen, p.x, p.y);
            // The limits leave room for smoothed glyph edges, whose colour lies between text and
            // background. The yellow background itself cannot pass, as its green value is 255 and
            // the limit is below 120.
            red = GetRValue(c) > 200 && GetGValue(c) < 120 && GetBValue(c) < 120;
        }
    EXPECT_TRUE(red);
    RECT other{LVIR_BOUNDS, 1, 0, 0};
    SendMessageW(list, LVM_GETSUBITEMRECT, 1, reinterpret_cast<LPARAM>(&other));
    POINT otherEdge{other.right - 3, other.top + 2};
    ClientToScreen(list, &otherEdge);
    EXPECT_EQ(GetPixel(screen, otherEdge.x, otherEdge.y), RGB(255, 255, 255));
    DeleteDC(screen);
}

TEST_F(ListCtrlTest, SubItemImagesShowOverACellBackground)
{
    HWND list = MakeList(LVS_SINGLESEL, LVS_EX_SUBITEMIMAGES | LVS_EX_GRIDLINES, 2);
    HIMAGELIST images = GreenImage();
    SendMessageW(list, LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(images));
    // A dark text background gives the cell a fill that would hide the image if it were painted
    // after it.
    SendMessageW(list, LVM_SETTEXTBKCOLOR, 0, RGB(30, 30, 30));
    LVITEMW item{};
    item.mask = LVIF_IMAGE;
    item.iItem = 1;
    item.iSubItem = 2;
    item.iImage = 0;
    SendMessageW(list, LVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&item));
    InvalidateRect(list, nullptr, TRUE);
    ui.Pump();

    HDC screen = CreateDCW(L"DISPLAY", nullptr, nullptr, nullptr);
    RECT cell{LVIR_BOUNDS, 2, 0, 0};
    SendMessageW(list, LVM_GETSUBITEMRECT, 1, reinterpret_cast<LPARAM>(&cell));
    // The image is 16 pixels wide, so 8 pixels in from the cell's left edge and halfway down falls
    // near its middle.
    POINT inImage{cell.left + 8, (cell.top + cell.bottom) / 2};
    ClientToScreen(list, &inImage);
    EXPECT_EQ(GetPixel(screen, inImage.x, inImage.y), RGB(0, 200, 0)) << "the image is not painted over";
    DeleteDC(screen);
    // The image list is detached before it is destroyed, so a later paint cannot use a dead
    // handle.
    SendMessageW(list, LVM_SETIMAGELIST, LVSIL_SMALL, 0);
    ImageList_Destroy(images);
}

TEST_F(ListCtrlTest, HitTestsAndRectanglesAgree)
{
    HWND list = MakeList(0, LVS_EX_CHECKBOXES, 30);
    RECT bounds{LVIR_BOUNDS, 0, 0, 0};
    ASSERT_TRUE(SendMessageW(list, LVM_GETITEMRECT, 3, reinterpret_cast<LPARAM>(&bounds)));
    RECT label{LVIR_LABEL, 0, 0, 0};
    SendMessageW(list, LVM_GETITEMRECT, 3, reinterpret_cast<LPARAM>(&label));
    EXPECT_EQ(bounds.right - bounds.left, 340) << "the row spans every column";
    EXPECT_GT(label.left, bounds.left) << "the check box comes before the label";

    struct Case {
        POINT pt;
        int item;
        int subItem;
        UINT flags;
    };
    const int y = (bounds.top + bounds.bottom) / 2;
    // The points are taken from the measured rectangles, so hit testing is checked against the
    // layout the list itself reports. At 130 pixels the point is past the first column's 90 and
    // short of 180, which makes it column 1. The last point, at y = 2, lies in the header, above
    // the rows, and so belongs to no item.
    const Case cases[] = {
        {{bounds.left + 8, y}, 3, 0, LVHT_ONITEMSTATEICON},
        {{label.left + 10, y}, 3, 0, LVHT_ONITEMLABEL},
        {{bounds.left + 130, y}, 3, 1, LVHT_ONITEMLABEL},
        {{bounds.left + 10, 2}, -1, 0, LVHT_ABOVE},
    };
    for (const auto& c : cases) {
        LVHITTESTINFO info{};
        info.pt = c.pt;
        EXPECT_EQ(SendMessageW(list, LVM_SUBITEMHITTEST, 0, reinterpret_cast<LPARAM>(&info)), c.item);
        EXPECT_EQ(info.iSubItem, c.subItem);
        EXPECT_EQ(info.flags, c.flags) << c.pt.x << "," << c.pt.y;
    }

    // Counts only rows that fit completely. The two bounds make sure row 3 was in view for the hit
    // tests and that 30 rows are enough to need scrolling.
    const LRESULT perPage = SendMessageW(list, LVM_GETCOUNTPERPAGE, 0, 0);
    EXPECT_GT(perPage, 3);
    EXPECT_LT(perPage, 30);
    SendMessageW(list, LVM_ENSUREVISIBLE, 29, FALSE);
    // Making the last row wholly visible moves the view no further than needed, so that row ends
    // up at the bottom. If 7 rows fit, the top row is 23 and rows 23 to 29 show.
    EXPECT_EQ(SendMessageW(list, LVM_GETTOPINDEX, 0, 0), 30 - perPage);
    EXPECT_TRUE(ToggleListCheck(ui, list, 29));
    // State image 1 is an empty box and 2 a ticked one. The index sits in bits 12 to 15 of the
    // state, so a ticked row reads 0x2000 under this mask.
    EXPECT_EQ(SendMessageW(list, LVM_GETITEMSTATE, 29, LVIS_STATEIMAGEMASK), static_cast<LRESULT>(INDEXTOSTATEIMAGEMASK(2)));
    EXPECT_EQ(ListCellText(list, 29, 0), L"Camera 29");
}

TEST_F(ListCtrlTest, HeaderClickSortsThroughTheOwnersCompareFunction)
{
    HWND list = MakeList(0, 0, 5);
    onNotify = [&](NMHDR* h) -> LRESULT {
        if (h->code == LVN_COLUMNCLICK) {
            auto* nm = reinterpret_cast<NMLISTVIEW*>(h);
            EXPECT_EQ(nm->iSubItem, 0);
            // The compare function receives the two rows' item data, not their indexes. The unary
            // plus turns the lambda into a plain function pointer, which can be cast to LPARAM; a
            // lambda with captures could not be converted.
            SendMessageW(list, LVM_SORTITEMS, 0, reinterpret_cast<LPARAM>(+[](LPARAM a, LPARAM b, LPARAM) {
                // Larger data sorts first, which reverses the rows: 1004, Camera 4, comes to the
                // top. Row 1 is then Camera 3 with "online" and row 0 Camera 4 with "offline", as
                // the checks below expect.
                return a > b ? -1 : a < b ? 1 : 0;
            }));
        }
        return 0;
    };
    ASSERT_TRUE(ClickListHeader(ui, list, 0));
    EXPECT_EQ(ListCellText(list, 0, 0), L"Camera 4");
    EXPECT_EQ(ListCellText(list, 4, 0), L"Camera 0");
    EXPECT_EQ(ListCellText(list, 1, 1), L"online") << "sub-items move with their rows";
    EXPECT_EQ(ListCellText(list, 0, 1), L"offline");
    const auto codes = NoticesOf(0);
    EXPECT_NE(std::find(codes.begin(), codes.end(), HDN_ITEMCLICKW), codes.end()) << "the header's own notice reaches the parent";
}

TEST_F(ListCtrlTest, DraggingAHeaderDividerResizesTheColumnUnlessVetoed)
{
    HWND list = MakeList(0, 0, 2);
    HWND header = reinterpret_cast<HWND>(SendMessageW(list, LVM_GETHEADER, 0, 0));
    RECT r{};
    SendMessageW(header, HDM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&r));
    // The drag starts one pixel inside the first column's right edge, where the divider can be
    // grabbed. From 89 to 129 is a move of 40 pixels, so the width goes from 90 to 130.
    POINT from{r.right - 1, (r.top + r.bottom) / 2};
    POINT to{r.right + 39, from.y};
    ClientToScreen(header, &from);
    ClientToScreen(header, &to);
    ui.Drag(from, to);
    ui.Pump();
    EXPECT_EQ(SendMessageW(list, LVM_GETCOLUMNWIDTH, 0, 0), 130);

    // Answering TRUE to the begin-track notice refuses the drag before it starts. The way back
    // begins at 129, again one pixel inside the widened column, so it does land on the divider,
    // and without the veto the width would return to 90.
    onNotify = [](NMHDR* h) -> LRESULT { return h->code == HDN_BEGINTRACKW ? TRUE : 0; };
    ui.Drag(to, from);
    ui.Pump();
    EXPECT_EQ(SendMessageW(list, LVM_GETCOLUMNWIDTH, 0, 0), 130);
}

TEST_F(ListCtrlTest, DraggingAHeaderItemReordersTheColumnsAndTheCellsFollow)
{
    HWND list = MakeList(0, LVS_EX_HEADERDRAGDROP, 2);
    HWND header = reinterpret_cast<HWND>(SendMessageW(list, LVM_GETHEADER, 0, 0));
    RECT name{}, address{};
    SendMessageW(header, HDM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&name));
    SendMessageW(header, HDM_GETITEMRECT, 2, reinterpret_cast<LPARAM>(&address));
    POINT from{(name.left + name.right) / 2, (name.top + name.bottom) / 2};
    // Name spans 0 to 90 and Address 180 to 340, so the drag runs from 45 to 260, middle to
    // middle. Both ends stay well away from the dividers, where a drag would resize a column
    // instead.
    POINT to{(address.left + address.right) / 2, from.y};
    ClientToScreen(header, &from);
    ClientToScreen(header, &to);
    ui.Drag(from, to);
    ui.Pump();
    int order[3]{};
    ASSERT_TRUE(SendMessageW(list, LVM_GETCOLUMNORDERARRAY, 3, reinterpret_cast<LPARAM>(order)));
    // The array lists column indexes from left to right. Moving a column changes its place and not
    // its index, so the cells are still addressed as before: column 1 is the State column wherever
    // it stands.
    EXPECT_EQ(order[0], 1);
    EXPECT_EQ(order[1], 2);
    EXPECT_EQ(order[2], 0) << "the name column now comes last";
    RECT cell{LVIR_BOUNDS, 1, 0, 0};
    SendMessageW(list, LVM_GETSUBITEMRECT, 0, reinterpret_cast<LPARAM>(&cell));
    EXPECT_EQ(cell.left, 0) << "the state column moved to the front";
    EXPECT_TRUE(ClickListCell(ui, list, 1, 1));
    EXPECT_EQ(SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED), 1);
    const auto codes = NoticesOf(0);
    EXPECT_NE(std::find(codes.begin(), codes.end(), HDN_ENDDRAG), codes.end());
    EXPECT_EQ(std::find(codes.begin(), codes.end(), HDN_ITEMCLICKW), codes.end()) << "a drag is no click";
}

TEST_F(ListCtrlTest, ArrowKeysMoveTheSelectionAndScrollItIntoView)
{
    HWND list = MakeList(LVS_SINGLESEL, LVS_EX_FULLROWSELECT, 40);
    // The click gives the list the selection to start from, at row 0, so 25 presses of the down
    // key must end at row 25.
    ASSERT_TRUE(ClickListCell(ui, list, 0, 0));
    for (int i = 0; i < 25; ++i)
        ui.PressKey(VK_DOWN);
    ui.Pump();
    EXPECT_EQ(SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED), 25);
    const LRESULT top = SendMessageW(list, LVM_GETTOPINDEX, 0, 0);
    EXPECT_LE(top, 25);
    // Together with the check above, this puts row 25 between the top row and the last row that
    // fits completely, without fixing how many rows a page holds.
    EXPECT_GT(top + SendMessageW(list, LVM_GETCOUNTPERPAGE, 0, 0), 25);
    ui.PressKey(VK_HOME);
    ui.Pump();
    EXPECT_EQ(SendMessageW(list, LVM_GETTOPINDEX, 0, 0), 0);
    EXPECT_EQ(SendMessageW(list, LVM_GETSELECTEDCOUNT, 0, 0), 1);
}

TEST_F(ListCtrlTest, OwnerDrawnRowsComeToTheParentWithTheirState)
{
    std::vector<std::pair<UINT, UINT>> drawn;
    // Must be set before the list is created, because a fixed-height owner-drawn list asks its
    // parent for the row height while it is being set up.
    testsupport::Handlers()[WM_MEASUREITEM] = [](HWND, WPARAM, LPARAM l) {
        reinterpret_cast<MEASUREITEMSTRUCT*>(l)->itemHeight = 24;
        return LRESULT{TRUE};
    };
    testsupport::Handlers()[WM_DRAWITEM] = [&](HWND, WPARAM, LPARAM l) {
        auto* dis = reinterpret_cast<DRAWITEMSTRUCT*>(l);
        if (dis->CtlType == ODT_LISTVIEW)
            drawn.emplace_back(dis->itemID, dis->itemState);
        return LRESULT{TRUE};
    };
    HWND list = MakeList(LVS_OWNERDRAWFIXED | LVS_SINGLESEL, LVS_EX_FULLROWSELECT, 3);
    RECT row{LVIR_BOUNDS, 0, 0, 0};
    SendMessageW(list, LVM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&row));
    EXPECT_EQ(row.bottom - row.top, 24);
    // Forgets the paints made while the list was built, so a selected row 1 found below can only
    // come from the click.
    drawn.clear();
    ASSERT_TRUE(ClickListCell(ui, list, 1, 0));
    const bool selectedDrawn = std::any_of(drawn.begin(), drawn.end(), [](auto& d) { return d.first == 1 && (d.second & ODS_SELECTED); });
    EXPECT_TRUE(selectedDrawn);
}

TEST_F(ListCtrlTest, AColumnWidthChangeReachesTheRowsOfTheNextPaintAndOfThePaintUnderWay)
{
    // The rows' right edge (the owner-drawn row rectangle) follows the columns' total width.
    std::vector<std::pair<UINT, LONG>> drawn;
    // Run from inside the drawing of a row, this lets a test change the list in the middle of a
    // paint. While it is empty, rows are only recorded.
    std::function<void(UINT)> onRow;
    testsupport::Handlers()[WM_DRAWITEM] = [&](HWND, WPARAM, LPARAM l) {
        auto* dis = reinterpret_cast<DRAWITEMSTRUCT*>(l);
        if (dis->CtlType == ODT_LISTVIEW) {
            drawn.emplace_back(dis->itemID, dis->rcItem.right);
            if (onRow)
                onRow(dis->itemID);
        }
        return LRESULT{TRUE};
    };
    HWND list = MakeList(LVS_OWNERDRAWFIXED, 0, 3);
    HWND header = reinterpret_cast<HWND>(SendMessageW(list, LVM_GETHEADER, 0, 0));
    // Forces a complete paint at once, then pumps so that any further paint asked for meanwhile is
    // recorded too. One call can therefore return more than one round of rows.
    auto paint = [&] {
        drawn.clear();
        InvalidateRect(list, nullptr, TRUE);
        UpdateWindow(list);
        ui.Pump();
        return drawn;
    };
    using Rows = std::vector<std::pair<UINT, LONG>>;
    EXPECT_EQ(paint(), (Rows{{0, 340}, {1, 340}, {2, 340}}));

    // Widened at the header itself, as a divider drag does.
    HDITEMW item{};
    item.mask = HDI_WIDTH;
    item.cxy = 200;
    // Address grows from 160 to 200 pixels, so the total goes from 340 to 380. The list was not
    // told directly and has to learn of it from its header.
    SendMessageW(header, HDM_SETITEMW, 2, reinterpret_cast<LPARAM>(&item));
    EXPECT_EQ(paint(), (Rows{{0, 380}, {1, 380}, {2, 380}}));

    // Narrowed by the owner while the first row is drawn: the rows after it see it at once.
    onRow = [&](UINT row) {
        if (row == 0) {
            // The handle is copied to a local first because clearing onRow destroys this very
            // lambda, along with its captured references, while it is still running. Nothing
            // captured may be used after that line.
            HWND target = list;
            onRow = nullptr;  // once: the change asks for another paint
            SendMessageW(target, LVM_SETCOLUMNWIDTH, 0, 50);
        }
    };
    const Rows during = paint();
    // The width change asks for another paint, so more than three rows may have been recorded;
    // only the first three belong to the paint under way. Row 0 was noted at 380 before the
    // change, and cutting the first column from 90 to 50 leaves 340 for rows 1 and 2.
    ASSERT_GE(during.size(), 3u);
    EXPECT_EQ(during[0], (std::pair<UINT, LONG>{0, 380}));
    EXPECT_EQ(during[1], (std::pair<UINT, LONG>{1, 340}));
    EXPECT_EQ(during[2], (std::pair<UINT, LONG>{2, 340}));
    EXPECT_EQ(paint(), (Rows{{0, 340}, {1, 340}, {2, 340}}));
}

TEST_F(ListCtrlTest, TheRowsSpanTheColumnsThroughEveryChangeOfThem)
{
    // Each step starts with the total already asked for, as after any layout, and the rows' width,
    // the horizontal scroll range and the width seen in the header's own change notice must then
    // be the sum of the columns as the header has them.
    HWND list = MakeList(0, LVS_EX_HEADERDRAGDROP, 2);
    HWND header = reinterpret_cast<HWND>(SendMessageW(list, LVM_GETHEADER, 0, 0));
    auto rowWidth = [&] {
        RECT row{LVIR_BOUNDS, 0, 0, 0};
        SendMessageW(list, LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&row));
        return static_cast<int>(row.right - row.left);
    };
    // Adds up the columns one by one, independently of any total the list keeps for its rows. The
    // count is read from the header each time, as the steps add and remove columns.
    auto columnsSum = [&] {
        int sum = 0;
        const int n = static_cast<int>(SendMessageW(header, HDM_GETITEMCOUNT, 0, 0));
        for (int c = 0; c < n; ++c)
            sum += static_cast<int>(SendMessageW(list, LVM_GETCOLUMNWIDTH, static_cast<WPARAM>(c), 0));
        return sum;
    };
    auto screenPoint = [&](int x) {
        RECT r{};
        GetClientRect(header, &r);
        POINT p{x, r.bottom / 2};
        ClientToScreen(header, &p);
        return p;
    };
    auto itemRect = [&](int column) {
        RECT r{};
        SendMessageW(header, HDM_GETITEMRECT, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&r));
        return r;
    };
    // Reaches the same width by three routes: the list's width message, the list's general column
    // message, or the header's own item message. The last goes to the header window, so the list
    // is not the one asked.
    auto setWidth = [&](UINT message, int column, int width) {
        if (message == LVM_SETCOLUMNWIDTH) {
            SendMessageW(list, message, static_cast<WPARAM>(column), MAKELPARAM(width, 0));
        } else if (message == LVM_SETCOLUMNW) {
            LVCOLUMNW col{};
            col.mask = LVCF_WIDTH;
            col.cx = width;
            SendMessageW(list, message, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&col));
        } else {
            HDITEMW item{};
            item.mask = HDI_WIDTH;
            item.cxy = width;
            SendMessageW(header, message, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&item));
        }
    };
    int seenInNotice = -1;
    bool veto = false;
    onNotify = [&](NMHDR* h) -> LRESULT {
        if (h->code == HDN_ITEMCHANGINGW)
            return veto ? TRUE : 0;
        // Asks for the row width from inside the notice, where a total not yet brought up to date
        // would still show its old value.
        if (h->code == HDN_ITEMCHANGEDW)
            seenInNotice = rowWidth();
        return 0;
    };
    struct Step {
        const char* what;
        std::function<void()> act;
        int total;     // the sum the columns must then have
        bool noticed;  // a width changed at the header: its notice saw the new total
    };
    // The steps build on each other, so their order matters. Widths by column index run 90, 70,
    // 90, 160 after the first insert, with a fifth column of 0 after the second, which counts a
    // negative width as none. The three width messages make that 40, 70, 90, 100, 25, and the 30
    // pixel divider drag raises 70 to 100, for 355. Reordering and the refused change leave the
    // sum alone, and deleting column 1 takes off its 100, leaving 255.
    const Step steps[] = {
        {"a column inserted in the middle",
         [&] {
             LVCOLUMNW col{};
             col.mask = LVCF_TEXT | LVCF_WIDTH;
             col.pszText = const_cast<LPWSTR>(L"Kind");
             col.cx = 70;
             SendMessageW(list, LVM_INSERTCOLUMNW, 1, reinterpret_cast<LPARAM>(&col));
         },
         410, false},
        {"a column inserted with a negative width",
         [&] {
             LVCOLUMNW col{};
             col.mask = LVCF_WIDTH;
             col.cx = -30;
             SendMessageW(list, LVM_INSERTCOLUMNW, 4, reinterpret_cast<LPARAM>(&col));
         },
         410, false},
        {"a width set by the list's column width message", [&] { setWidth(LVM_SETCOLUMNWIDTH, 0, 40); }, 360, true},
        {"a width set by the list's column message", [&] { setWidth(LVM_SETCOLUMNW, 4, 25); }, 385, true},
        {"a width set at the header", [&] { setWidth(HDM_SETITEMW, 3, 100); }, 325, true},
        {"a divider dragged",
         [&] {
             const RECT r = itemRect(1);
             ui.Drag(screenPoint(r.right - 1), screenPoint(r.right + 29));
             ui.Pump();
         },
         355, true},
        {"a column dragged to the end",
         [&] {
             const RECT from = itemRect(0);
             const RECT to = itemRect(3);
             ui.Drag(screenPoint((from.left + from.right) / 2), screenPoint((to.left + to.right) / 2));
             ui.Pump();
         },
         355, false},
        {"the order set by message",
         [&] {
             int order[5]{4, 3, 2, 1, 0};
             SendMessageW(list, LVM_SETCOLUMNORDERARRAY, 5, reinterpret_cast<LPARAM>(order));
         },
         355, false},
        {"a width change the owner refuses",
         [&] {
             veto = true;
             setWidth(LVM_SETCOLUMNWIDTH, 2, 300);
             veto = false;
         },
         355, false},
        {"a column deleted", [&] { SendMessageW(list, LVM_DELETECOLUMN, 1, 0); }, 255, false},
        {"a width fitted to the header's text",
         [&] { SendMessageW(list, LVM_SETCOLUMNWIDTH, 0, LVSCW_AUTOSIZE_USEHEADER); }, -1, true},
    };
    ASSERT_EQ(rowWidth(), 340);
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        // This also makes the list work out its total before the change, so a stored value that a
        // step failed to refresh would show up afterwards.
        ASSERT_EQ(rowWidth(), columnsSum()) << "the total known before the step";
        // No real sum is -1, so a step that should raise the change notice but does not will fail
        // the last check.
        seenInNotice = -1;
        step.act();
        const int sum = columnsSum();
        if (step.total >= 0) {
            EXPECT_EQ(sum, step.total);
        }
        EXPECT_EQ(rowWidth(), sum);
        SCROLLINFO h{sizeof(SCROLLINFO), SIF_RANGE, 0, 0, 0, 0, 0};
        GetScrollInfo(list, SB_HORZ, &h);
        // A scroll range includes both ends, so 410 pixels run from 0 to 409. The range is
        // expected to follow the sum even when the columns fit, as with 255 in the 300 pixel
        // window.
        EXPECT_EQ(h.nMax, sum - 1) << "the horizontal scroll range";
        if (step.noticed) {
            EXPECT_EQ(seenInNotice, sum) << "the owner asked in the header's change notice";
        }
    }
}

TEST_F(ListCtrlTest, ItemMessagesKeepDataAndRejectBadIndexes)
{
    HWND list = MakeList(LVS_SORTASCENDING, 0, 0);
    for (const wchar_t* s : {L"delta", L"alpha", L"charlie", L"bravo"}) {
        LVITEMW item{};
        item.mask = LVIF_TEXT;
        // The index asked for does not matter in a sorted list: each row goes where its text
        // belongs, giving alpha, bravo, charlie, delta.
        item.iItem = 99;
        item.pszText = const_cast<LPWSTR>(s);
        SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
    }
    EXPECT_EQ(ListCellText(list, 0, 0), L"alpha");
    EXPECT_EQ(ListCellText(list, 3, 0), L"delta");
    LVFINDINFOW find{};
    find.flags = LVFI_STRING;
    find.psz = L"CHARLIE";
    // The search starts before the first row and ignores case, so the capitals still find
    // "charlie" at index 2.
    EXPECT_EQ(SendMessageW(list, LVM_FINDITEMW, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&find)), 2);
    EXPECT_FALSE(SendMessageW(list, LVM_DELETEITEM, 7, 0));
    LVITEMW bad{};
    bad.mask = LVIF_TEXT;
    bad.iItem = -3;
    EXPECT_FALSE(SendMessageW(list, LVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&bad)));
    bad.mask = LVIF_TEXT | LVIF_IMAGE;
    bad.iItem = 0;
    bad.iSubItem = -1;
    bad.pszText = const_cast<LPWSTR>(L"nowhere");
    EXPECT_FALSE(SendMessageW(list, LVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&bad))) << "no cell left of the first";
    EXPECT_EQ(ListCellText(list, 12, 0), L"");
    // A cell's text replaced, emptied and set again; the image of a cell without text kept.
    for (const wchar_t* text : {L"a text longer than a few characters", L"", L"x"}) {
        LVITEMW cell{};
        cell.iSubItem = 2;
        cell.pszText = const_cast<LPWSTR>(text);
        SendMessageW(list, LVM_SETITEMTEXTW, 1, reinterpret_cast<LPARAM>(&cell));
        EXPECT_EQ(ListCellText(list, 1, 2), text);
    }
    LVITEMW image{};
    image.mask = LVIF_IMAGE;
    image.iItem = 1;
    // The list has only columns 0 to 2, yet an item may hold data for a cell beyond them. The
    // image index is likewise kept as a plain number, with no image list set.
    image.iSubItem = 5;
    image.iImage = 7;
    EXPECT_TRUE(SendMessageW(list, LVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&image)));
    // The image index and the buffer start out with values that differ from the expected answers,
    // so a read that filled in nothing would be noticed.
    image.iImage = -1;
    image.mask = LVIF_IMAGE | LVIF_TEXT;
    wchar_t buffer[8] = L"?";
    image.pszText = buffer;
    image.cchTextMax = 8;
    EXPECT_TRUE(SendMessageW(list, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&image)));
    EXPECT_EQ(image.iImage, 7);
    EXPECT_STREQ(buffer, L"");
    EXPECT_EQ(ListCellText(list, 1, 2), L"x") << "a wider row keeps its cells";
    EXPECT_TRUE(SendMessageW(list, LVM_DELETEITEM, 0, 0));
    EXPECT_EQ(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0), 3);
    SendMessageW(list, LVM_DELETEALLITEMS, 0, 0);
    EXPECT_EQ(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0), 0);
}

// An owner-data list of ten thousand rows: the owner is asked only for the rows drawn or read,
// while the list keeps the selection and focus itself, through scrolling and a change of count.
TEST_F(ListCtrlTest, AnOwnerDataListAsksItsOwnerOnlyForTheRowsItShows)
{
    std::set<int> asked;
    std::vector<NMITEMACTIVATE> clicked;
    onNotify = [&](NMHDR* h) -> LRESULT {
        if (h->code == NM_CLICK)
            clicked.push_back(*reinterpret_cast<NMITEMACTIVATE*>(h));
        if (h->code != LVN_GETDISPINFOW)
            return 0;
        // A reference into the notice itself, since the list reads the answers back from that
        // structure. Only the fields named in the mask are filled in.
        auto& item = reinterpret_cast<NMLVDISPINFOW*>(h)->item;
        asked.insert(item.iItem);
        if (item.mask & LVIF_TEXT) {
            const std::wstring text = L"Row " + std::to_wstring(item.iItem) + L"." + std::to_wstring(item.iSubItem);
            wcsncpy(item.pszText, text.c_str(), static_cast<std::size_t>(item.cchTextMax));
        }
        if (item.mask & LVIF_IMAGE)
            item.iImage = item.iSubItem == 2 && item.iItem % 2 == 1 ? 0 : -1;
        if (item.mask & LVIF_PARAM)
            item.lParam = 7000 + item.iItem;
        return 0;
    };
    HWND list = MakeList(LVS_OWNERDATA | LVS_SHOWSELALWAYS, LVS_EX_SUBITEMIMAGES | LVS_EX_FULLROWSELECT, 0);
    HIMAGELIST images = GreenImage();
    SendMessageW(list, LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(images));
    SendMessageW(list, LVM_SETITEMCOUNT, 10000, 0);
    // Cleared after the count is set and before the pump, so the set holds only the rows asked for
    // while painting.
    asked.clear();
    ui.Pump();

    const int perPage = static_cast<int>(SendMessageW(list, LVM_GETCOUNTPERPAGE, 0, 0));
    ASSERT_GT(perPage, 0);
    EXPECT_EQ(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0), 10000);
    ASSERT_FALSE(asked.empty()) << "the rows in view are drawn from the owner's answers";
    // The set is ordered, so its last entry is the highest row asked for. With 7 complete rows in
    // view, rows 0 to 6 show fully and row 7 may show in part, which is why perPage itself is
    // still allowed.
    EXPECT_LE(*asked.rbegin(), perPage) << "no row below the view is asked for";
    // The owner's image is drawn in its cell.
    HDC screen = CreateDCW(L"DISPLAY", nullptr, nullptr, nullptr);
    RECT cell{LVIR_BOUNDS, 2, 0, 0};
    SendMessageW(list, LVM_GETSUBITEMRECT, 1, reinterpret_cast<LPARAM>(&cell));
    POINT inImage{cell.left + 8, (cell.top + cell.bottom) / 2};
    ClientToScreen(list, &inImage);
    EXPECT_EQ(GetPixel(screen, inImage.x, inImage.y), RGB(0, 200, 0));
    DeleteDC(screen);

    // Reading a row far below asks for that row only, and the list takes no text of its own.
    asked.clear();
    EXPECT_EQ(ListCellText(list, 9876, 1), L"Row 9876.1");
    LVITEMW read{};
    read.mask = LVIF_IMAGE | LVIF_PARAM;
    read.iItem = 9877;
    read.iSubItem = 2;
    ASSERT_TRUE(SendMessageW(list, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&read)));
    EXPECT_EQ(read.iImage, 0);
    EXPECT_EQ(read.lParam, 7000 + 9877);
    // Comparing the whole set proves that neither read asked about a neighbouring row.
    EXPECT_EQ(asked, (std::set<int>{9876, 9877}));
    LVITEMW text{};
    text.pszText = const_cast<LPWSTR>(L"mine");
    EXPECT_FALSE(SendMessageW(list, LVM_SETITEMTEXTW, 3, reinterpret_cast<LPARAM>(&text)));
    LVITEMW insert{};
    insert.mask = LVIF_TEXT;
    insert.pszText = const_cast<LPWSTR>(L"mine");
    // The rows belong to the owner, so the list refuses to store text, insert or sort. Only its
    // item count, set by message, decides how many rows there are.
    EXPECT_EQ(SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&insert)), -1);
    EXPECT_FALSE(
        SendMessageW(list, LVM_SORTITEMS, 0, reinterpret_cast<LPARAM>(+[](LPARAM, LPARAM, LPARAM) { return 0; })));

    // A click selects the row the person sees; the state stays with the list through a scroll.
    ASSERT_TRUE(ClickListCell(ui, list, 2, 1));
    ASSERT_FALSE(clicked.empty());
    EXPECT_EQ(clicked.back().iItem, 2);
    EXPECT_EQ(SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED), 2);
    EXPECT_EQ(SendMessageW(list, LVM_GETITEMSTATE, 2, LVIS_SELECTED | LVIS_FOCUSED), LVIS_SELECTED | LVIS_FOCUSED);
    asked.clear();
    SendMessageW(list, WM_VSCROLL, SB_BOTTOM, 0);
    ui.Pump();
    ASSERT_FALSE(asked.empty());
    // One row more than a page may show in part here too: with 7 to a page, no row before 9992 may
    // be asked for.
    EXPECT_GE(*asked.begin(), 10000 - perPage - 1) << "at the bottom only the last rows are asked for";
    SendMessageW(list, WM_KEYDOWN, VK_DOWN, 0);
    // The key moves on from the focused row 2 and not from the rows now in view, so the selection
    // lands on 3. The list allows several selected rows, and the count below checks that a plain
    // arrow key still leaves just one.
    EXPECT_EQ(SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED), 3);
    EXPECT_EQ(SendMessageW(list, LVM_GETSELECTEDCOUNT, 0, 0), 1);

    // A row redrawn while out of view costs nothing; one in view is asked for again, alone.
    ui.Pump();
    asked.clear();
    SendMessageW(list, LVM_REDRAWITEMS, 500, 500);
    ui.Pump();
    EXPECT_TRUE(asked.empty());
    SendMessageW(list, LVM_REDRAWITEMS, 3, 3);
    ui.Pump();
    EXPECT_EQ(asked, std::set<int>{3});

    // The count shrinks below the selection: the row goes, its state with it; a row that comes
    // back is not selected.
    SendMessageW(list, LVM_SETITEMCOUNT, 3, 0);
    EXPECT_EQ(SendMessageW(list, LVM_GETSELECTEDCOUNT, 0, 0), 0);
    SendMessageW(list, LVM_SETITEMCOUNT, 10, 0);
    EXPECT_EQ(SendMessageW(list, LVM_GETITEMSTATE, 3, LVIS_SELECTED), 0);
    EXPECT_EQ(SendMessageW(list, LVM_GETTOPINDEX, 0, 0), 0) << "the view follows the shorter list";

    // Check boxes turned on, then more rows: the rows kept keep their state, and every row, kept or
    // new, shows its box unticked.
    LVITEMW select{};
    // Only the bits in stateMask are changed, so the state value alone would have no effect.
    select.stateMask = LVIS_SELECTED;
    select.state = LVIS_SELECTED;
    ASSERT_TRUE(SendMessageW(list, LVM_SETITEMSTATE, 5, reinterpret_cast<LPARAM>(&select)));
    SendMessageW(list, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_CHECKBOXES, LVS_EX_CHECKBOXES);
    SendMessageW(list, LVM_SETITEMCOUNT, 20000, 0);
    const UINT all = LVIS_SELECTED | LVIS_STATEIMAGEMASK;
    for (const auto& [row, state] : std::vector<std::pair<int, UINT>>{{5, LVIS_SELECTED | INDEXTOSTATEIMAGEMASK(1)},
                                                                      {9, INDEXTOSTATEIMAGEMASK(1)},
                                                                      {19999, INDEXTOSTATEIMAGEMASK(1)}})
        EXPECT_EQ(SendMessageW(list, LVM_GETITEMSTATE, row, all), static_cast<LRESULT>(state)) << "row " << row;
    EXPECT_EQ(SendMessageW(list, LVM_GETSELECTEDCOUNT, 0, 0), 1);
    SendMessageW(list, LVM_DELETEALLITEMS, 0, 0);
    EXPECT_EQ(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0), 0);
    SendMessageW(list, LVM_SETIMAGELIST, LVSIL_SMALL, 0);
    ImageList_Destroy(images);
}

} // namespace

// A list filled with redraw off (as the alarm centre fills ten thousand rows) sets its scroll
// bars once redraw is back on: the person drags the thumb to the bottom and sees the last rows.
TEST_F(ListCtrlTest, AListFilledWithRedrawOffScrollsToItsLastRowWhenRedrawIsBackOn)
{
    HWND list = MakeList(LVS_SINGLESEL, LVS_EX_FULLROWSELECT, 0);
    SendMessageW(list, WM_SETREDRAW, FALSE, 0);
    for (int r = 0; r < 60; ++r) {
        std::wstring name = L"Zone " + std::to_wstring(r);
        LVITEMW item{};
        item.mask = LVIF_TEXT;
        item.iItem = r;
        item.pszText = name.data();
        SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
    }
    SendMessageW(list, WM_SETREDRAW, TRUE, 0);
    // Turning redraw back on does not repaint what changed while it was off, so the list is
    // invalidated explicitly.
    InvalidateRect(list, nullptr, TRUE);
    ui.Pump();

    const LRESULT perPage = SendMessageW(list, LVM_GETCOUNTPERPAGE, 0, 0);
    ASSERT_GT(perPage, 0);
    SCROLLINFO bar{sizeof(SCROLLINFO), SIF_ALL};
    ASSERT_TRUE(GetScrollInfo(list, SB_VERT, &bar));
    // The bar counts rows, not pixels: 60 rows run from 0 to 59, and the thumb stands for one page
    // of them.
    EXPECT_EQ(bar.nMax, 59);
    EXPECT_EQ(static_cast<LRESULT>(bar.nPage), perPage);

    RECT box{};
    GetWindowRect(list, &box);
    // The window rectangle is in screen coordinates and includes the scroll bar. Stepping in by
    // the border and half the bar's width gives the bar's middle.
    const int x = box.right - 2 - GetSystemMetrics(SM_CXVSCROLL) / 2;
    const int arrow = GetSystemMetrics(SM_CYVSCROLL);
    // With the list at its top, the thumb begins right below the up arrow, so three pixels past
    // the arrow takes hold of it. The drag ends 40 pixels below the window, further than the thumb
    // can go, so it stops at its lowest position.
    ui.Drag(POINT{x, box.top + 2 + arrow + 3}, POINT{x, box.bottom + 40}, 8);
    ui.Pump();
    // The furthest a bar can scroll is its maximum less one page plus one, here 59 - perPage + 1,
    // which puts row 59 at the bottom of the view.
    EXPECT_EQ(SendMessageW(list, LVM_GETTOPINDEX, 0, 0), 60 - perPage);
}
