/*
 * Tests the alarm list control on a real list window, without the alarm dialog. Each row belongs
 * to a style record found by its key. Keys count up from 0 in order of arrival while new rows go
 * in on top, so row and key run in opposite directions. Deleting a row closes the gap in the keys,
 * and the mark has to move along with its record.
 */
#include <gtest/gtest.h>

#include <memory>

#include "alarm/centre/AlarmInfoListCtrl.h"
#include "automation/Automation.h"
#include "win/Controls.h"

namespace {

// The list as the alarm centre holds it: an owner-drawn report list subclassed after creation.
class AlarmInfoList : public ::testing::Test {
protected:
    void SetUp() override
    {
        parent = std::make_unique<CWnd>();
        parent->CreateEx(0, L"STATIC", L"", WS_POPUP | WS_VISIBLE, CRect(0, 0, 400, 200), nullptr, 0);
        HWND window = ::CreateWindowExW(0, WC_LISTVIEWW, L"",
                                        WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_OWNERDRAWFIXED | LVS_SINGLESEL, 0, 0,
                                        400, 200, parent->GetSafeHwnd(), reinterpret_cast<HMENU>(1092), nullptr, nullptr);
        ASSERT_NE(window, nullptr);
        // The window is created first and attached afterwards, so the class must do without the
        // messages of its creation.
        list.SubclassWindow(window);
        const wchar_t* headers[] = {L"NO.", L"flag", L"time", L"Status", L"Event Description"};
        for (int i = 0; i < 5; ++i)
            list.InsertColumn(i, headers[i], LVCFMT_CENTER, i == 4 ? 120 : 60);
        ui.Pump();
    }
    void TearDown() override
    {
        // The list goes first, while its window still exists; destroying the parent would take the
        // child window with it.
        list.DestroyWindow();
        parent->DestroyWindow();
    }

    void Add(int key, COLORREF colour, int marked = 0)
    {
        // The texts count from 1 and the keys from 0: key 2 shows "3" and "3 event".
        CString text;
        text.Format(L"%d", key + 1);
        list.AddStyledRow(key, text, colour, RGB(255, 255, 255), 1, marked);
        list.SetCellText(key, 4, text + L" event", colour, RGB(255, 255, 255));
    }

    vela::automation::Session ui;
    std::unique_ptr<CWnd> parent;
    CAlarmInfoListCtrl list;
};

TEST_F(AlarmInfoList, RowsAreTwentyPixelsHighAndNewestOnTop)
{
    Add(0, RGB(1, 0, 0));
    Add(1, RGB(2, 0, 0));
    Add(2, RGB(3, 0, 0));
    CRect first, second;
    ASSERT_TRUE(list.GetItemRect(0, first, LVIR_BOUNDS));
    ASSERT_TRUE(list.GetItemRect(1, second, LVIR_BOUNDS));
    EXPECT_EQ(second.top - first.top, 20);
    EXPECT_EQ(list.GetItemText(0, 4), CString(L"3 event"));
    // With three rows the key is 2 minus the row, so the oldest record, key 0, is at the bottom.
    EXPECT_EQ(list.RowKey(0), 2);
    EXPECT_EQ(list.FindStyle(list.RowKey(2))->textColor[0], RGB(1, 0, 0));
    // A key that already has a record adds nothing.
    list.AddStyledRow(1, L"again", RGB(9, 9, 9), 0, 0, 0);
    EXPECT_EQ(list.GetItemCount(), 3);
    EXPECT_EQ(list.FindStyle(1)->textColor[0], RGB(2, 0, 0));
}

TEST_F(AlarmInfoList, DeletingRenumbersTheRecordsAndTheMarkFollowsItsRecord)
{
    Add(0, RGB(1, 0, 0));
    Add(1, RGB(2, 0, 0));
    Add(2, RGB(3, 0, 0));
    list.SetMarkedRow(0, 0);  // the newest row, key 2
    EXPECT_EQ(list.MarkedKey(), 2);
    // Key 2 moves down to 1 and takes its colour and mark with it. The rows now hold keys 1 and 0
    // from the top.
    list.DeleteRow(1);  // key 1
    ASSERT_EQ(list.StyleCount(), 2u);
    EXPECT_EQ(list.FindStyle(0)->textColor[0], RGB(1, 0, 0));
    EXPECT_EQ(list.FindStyle(1)->textColor[0], RGB(3, 0, 0));
    EXPECT_EQ(list.MarkedKey(), 1) << "the mark moves with its record to its new key";
    EXPECT_EQ(list.FindStyle(1)->marked, 1);
    EXPECT_EQ(list.GetItemText(0, 4), CString(L"3 event"));

    list.SetMarkedRow(1, 1);  // not the marked row: nothing
    EXPECT_EQ(list.MarkedKey(), 1);
    list.SetMarkedRow(1, 0);
    EXPECT_EQ(list.MarkedKey(), 0);
    EXPECT_EQ(list.FindStyle(1)->marked, 0) << "only the row marked last shows the mark";
    EXPECT_EQ(list.FindStyle(0)->marked, 1);
    list.DeleteRow(1);
    EXPECT_EQ(list.MarkedKey(), -1) << "deleting the marked row clears the mark";
}

TEST_F(AlarmInfoList, CellTextBeyondTheColourSlotsIsIgnored)
{
    Add(0, RGB(1, 0, 0));
    // Colour slots run from 0 to 31, so 32 is the first index past them. Key 5 has no record and
    // is ignored as well.
    list.SetCellText(0, 32, L"past the slots", RGB(7, 7, 7), RGB(7, 7, 7));
    list.SetCellText(0, 40, L"far past", RGB(7, 7, 7), RGB(7, 7, 7));
    list.SetCellText(5, 3, L"no record", RGB(7, 7, 7), RGB(7, 7, 7));
    EXPECT_EQ(list.GetItemText(0, 3), CString(L""));
    list.SetCellText(0, 31, L"", RGB(8, 8, 8), RGB(8, 8, 8));
    // Slot 31 keeps its colour although the list has only five columns; the slots do not depend on
    // the columns.
    EXPECT_EQ(list.FindStyle(0)->textColor[31], RGB(8, 8, 8));
}

// The description takes the width the other columns leave, also once the rows bring a scroll bar.
TEST_F(AlarmInfoList, TheDescriptionTakesTheRoomLeft)
{
    list.GiveRoomTo(4);
    auto unused = [&] {
        CRect client;
        // The client area leaves out the scroll bar, so zero unused pixels means the columns end
        // exactly where it begins.
        list.GetClientRect(&client);
        int used = 0;
        for (int column = 0; column < 5; ++column)
            used += list.GetColumnWidth(column);
        return client.Width() - used;
    };
    EXPECT_EQ(unused(), 0);
    // Twenty rows of 20 pixels need 400 in a window 200 high. The room is not handed out again by
    // the test, so the list must adjust the width itself.
    for (int key = 0; key < 20; ++key)
        Add(key, RGB(255, 0, 0));
    ui.Pump();
    ASSERT_NE(list.GetStyle() & WS_VSCROLL, 0u) << "rows enough for a scroll bar";
    EXPECT_EQ(unused(), 0);
    EXPECT_EQ(list.GetStyle() & WS_HSCROLL, 0u) << "nothing to scroll sideways";
}

}  // namespace
