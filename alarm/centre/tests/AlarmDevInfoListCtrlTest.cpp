#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <vector>

#include "alarm/centre/AlarmDevInfoListCtrl.h"
#include "automation/Automation.h"
#include "win/Controls.h"

namespace {

// The list as the alarm centre holds it: an owner-data report list of 34 columns, subclassed after
// creation, its rows kept by group.
class DevInfoList : public ::testing::Test {
protected:
    void SetUp() override
    {
        parent = std::make_unique<CWnd>();
        parent->CreateEx(0, L"STATIC", L"", WS_POPUP | WS_VISIBLE, CRect(0, 0, 700, 300), nullptr, 0);
        HWND window =
            ::CreateWindowExW(0, WC_LISTVIEWW, L"", WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_OWNERDATA, 0, 0, 700, 300,
                              parent->GetSafeHwnd(), reinterpret_cast<HMENU>(1095), nullptr, nullptr);
        ASSERT_NE(window, nullptr);
        list.SubclassWindow(window);
        for (int i = 0; i < CAlarmDevInfoListCtrl::kColumns; ++i)
            list.InsertColumn(i, L"", LVCFMT_LEFT, 20);
        ui.Pump();
    }
    void TearDown() override
    {
        list.DestroyWindow();
        parent->DestroyWindow();
    }

    int Image(int row, int column)
    {
        LVITEMW item{};
        item.mask = LVIF_IMAGE;
        item.iItem = row;
        item.iSubItem = column;
        return list.GetItem(&item) ? item.iImage : -100;
    }

    vela::automation::Session ui;
    std::unique_ptr<CWnd> parent;
    CAlarmDevInfoListCtrl list;
};

// A device whose name and cells are asked for, an alarm host whose second pair of zone rows comes
// after one of its cells was given, and a device named at once: each row reads its own group's
// first row, texts and images, whatever was made around it.
TEST_F(DevInfoList, EachRowReadsItsGroupWhateverWasMadeAroundIt)
{
    const int motion = list.AddText(L"Moving Detect"), loss = list.AddText(L"Video Lose");
    const int cover = list.AddText(L"Video Cover"), outer = list.AddText(L"OuterAlarm");
    const int arm = list.AddText(L"Arm"), bypass1 = list.AddText(L"ByPass(1)"), bypass33 = list.AddText(L"ByPass(33)");
    const int panel = list.AddText(L"Panel"), dock = list.AddText(L"Dock");
    const std::array<std::int32_t, 4> labels{motion, loss, cover, outer};
    int asked = 0;
    int askedGroup = -1;
    list.askCells = [&](int group) {
        ++asked;
        askedGroup = group;
        list.SetRowName(group, list.AddText(L"Recorder"));
        list.SetCellImage(group, 0, 0);
        list.SetCellImage(group + 1, 2, 10);  // its channel 0's video loss, armed
    };
    list.Reserve(3, 16);
    list.AppendGroup(CAlarmDevInfoListCtrl::kAsk, CAlarmDevInfoListCtrl::kAsk, labels, true);
    list.AppendGroup(panel, 14, std::array<std::int32_t, 2>{arm, bypass1});
    list.SetCellImage(4, 5, 11);  // zone 3 of the first pair, armed
    list.AppendGroupRows(std::array<std::int32_t, 2>{arm, bypass33});
    list.SetCellImage(6, 2, 4);  // zone 32, in alarm
    list.AppendGroup(dock, 1, labels);
    list.ShowRows();
    ASSERT_EQ(list.GetItemCount(), 12);

    const std::vector<int> groups{0, 0, 0, 0, 4, 4, 4, 4, 8, 8, 8, 8};
    const std::vector<CString> types{L"Moving Detect", L"Video Lose", L"Video Cover", L"OuterAlarm",
                                     L"Arm",           L"ByPass(1)",  L"Arm",         L"ByPass(33)",
                                     L"Moving Detect", L"Video Lose", L"Video Cover", L"OuterAlarm"};
    for (int row = 0; row < 12; ++row) {
        EXPECT_EQ(static_cast<int>(list.GetItemData(row)), groups[static_cast<std::size_t>(row)]) << "row " << row;
        EXPECT_EQ(list.GetItemText(row, 1), types[static_cast<std::size_t>(row)]) << "row " << row;
    }
    EXPECT_EQ(asked, 0) << "the type texts and the group need nothing asked";

    struct Cell {
        int row, column;
        int image;
        const char* why;
    };
    const Cell cells[] = {
        {4, 0, 14, "the host's state"},
        {5, 0, -1, "a host's second row has no image"},
        {4, 5, 11, "a zone cell given before the next pair was added"},
        {6, 2, 4, "a zone cell of the second pair"},
        {7, 2, -1, "a bypass cell never given"},
        {8, 0, 1, "a device named at once"},
        {9, 0, -1, "its second row"},
        {10, 3, -1, "its cells are not asked for"},
    };
    for (const Cell& c : cells)
        EXPECT_EQ(Image(c.row, c.column), c.image) << c.why;
    EXPECT_EQ(list.GetItemText(4, 0), CString(L"Panel"));
    EXPECT_EQ(list.GetItemText(5, 0), CString(L""));
    EXPECT_EQ(list.GetItemText(8, 0), CString(L"Dock"));
    EXPECT_EQ(asked, 0);

    // The first group is asked for once, when any of its cells is first read; what the owner left
    // unanswered shows none.
    EXPECT_TRUE(list.IsNameToAsk(0));
    EXPECT_FALSE(list.IsNameToAsk(1)) << "only a group's first row has a name";
    EXPECT_TRUE(list.IsCellToAsk(3, 7));
    EXPECT_EQ(Image(2, 6), -1);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(askedGroup, 0);
    EXPECT_EQ(Image(1, 2), 10);
    EXPECT_EQ(Image(0, 0), 0);
    EXPECT_EQ(list.GetItemText(0, 0), CString(L"Recorder"));
    EXPECT_FALSE(list.IsCellToAsk(3, 7));
    EXPECT_EQ(asked, 1) << "asked once for the whole group";
    EXPECT_EQ(Image(4, 5), 11) << "the host's cells are untouched";

    // Emptied and made again: nothing of the old groups or texts is left.
    list.ClearRows();
    list.AppendGroup(list.AddText(L"Dock"), 0, std::array<std::int32_t, 4>{-1, -1, -1, list.AddText(L"OuterAlarm")});
    list.ShowRows();
    EXPECT_EQ(list.GetItemCount(), 4);
    EXPECT_EQ(Image(0, 0), 0);
    EXPECT_EQ(Image(1, 2), -1);
    EXPECT_EQ(list.GetItemText(3, 1), CString(L"OuterAlarm"));
}

}  // namespace
