/*
 * Creates a real skinned drop-down list in a host window and checks what reaches the screen. Each
 * state of the box gets its own plain colour, so one pixel near the corner tells which picture was
 * drawn. The tests call Make first, as the window does not exist before it, then drive the box by
 * pointer moves or sent messages and compare pixels, item order or list width.
 */
#include "SkinCbx.h"
#include "SkinWindowTestSupport.h"

#include <gtest/gtest.h>

namespace {

constexpr COLORREF kBoxNormal = RGB(200, 0, 0);
constexpr COLORREF kBoxPressed = RGB(0, 200, 0);
constexpr COLORREF kBoxHover = RGB(0, 0, 200);
constexpr COLORREF kBoxDisabled = RGB(90, 90, 90);

class SkinCbxTest : public ::testing::Test {
protected:
    SkinCbxTest() : host(300, 200) {}

    void Make(bool withImages = true)
    {
        // These CBitmap locals delete their bitmaps when the block ends, before the window is
        // created, so later painting depends on what SetBitmaps kept.
        if (withImages) {
            CBitmap n, p, h, d;
            n.Attach(MakeSolidBitmap(100, 20, kBoxNormal));
            p.Attach(MakeSolidBitmap(100, 20, kBoxPressed));
            h.Attach(MakeSolidBitmap(100, 20, kBoxHover));
            d.Attach(MakeSolidBitmap(100, 20, kBoxDisabled));
            combo.SetBitmaps(&n, &p, &h, &d);
        }
        ASSERT_TRUE(combo.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST | CBS_HASSTRINGS | WS_VSCROLL,
                                 CRect(10, 10, 110, 80), &host, 300));
    }
    COLORREF Corner()
    {
        // Made anew on each call, so a test can read the same spot again after changing the state.
        ScreenPixels screen;
        return screen.At(host.Screen(combo, 1, 1));
    }

    vela::automation::Session ui;
    HostWindow host;
    CSkinCbx combo;
};

std::vector<std::wstring> Items(CComboBox& combo)
{
    std::vector<std::wstring> items;
    for (int i = 0; i < combo.GetCount(); ++i) {
        CString text;
        combo.GetLBText(i, text);
        items.emplace_back(text.GetString());
    }
    return items;
}

} // namespace

TEST_F(SkinCbxTest, NumericInsertionGoesBeforeTheFirstLargerNumber)
{
    Make(false);
    for (const wchar_t* item : {L"1", L"10", L"5"})
        combo.AddString(item);
    // The first item above 7 is 10 at index 1, so 7 goes there; the 5 further on plays no part, as
    // the list need not be sorted.
    combo.InsertStringNumericOrder(L"7");
    EXPECT_EQ(Items(combo), (std::vector<std::wstring>{L"1", L"7", L"10", L"5"}));
    combo.InsertStringNumericOrder(L"10");
    combo.InsertStringNumericOrder(L"x");
    EXPECT_EQ(Items(combo), (std::vector<std::wstring>{L"x", L"1", L"7", L"10", L"5", L"10"}))
        << "no item is larger than 10, so it goes last; no number counts as 0";
    combo.InsertStringNumericOrder(L"07");
    EXPECT_EQ(Items(combo), (std::vector<std::wstring>{L"x", L"1", L"7", L"07", L"10", L"5", L"10"}))
        << "an equal number goes after the existing one";
}

TEST_F(SkinCbxTest, FaceFollowsHoverPressAndDisable)
{
    Make();
    EXPECT_EQ(Corner(), kBoxNormal);
    ui.MoveTo(host.Screen(combo, 50, 10));
    ui.Pump();
    EXPECT_EQ(Corner(), kBoxHover);
    SendMessageW(combo, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(50, 10));
    EXPECT_EQ(Corner(), kBoxPressed);
    SendMessageW(combo, WM_LBUTTONUP, 0, MAKELPARAM(50, 10));
    // The pointer still rests on the box, yet release brings back the normal face, not the hover
    // one.
    EXPECT_EQ(Corner(), kBoxNormal);
    combo.ShowDropDown(FALSE);
    // y = 150 lies below the box, so hover cannot affect the two colours checked next.
    ui.MoveTo(host.Screen(combo, 50, 150));
    ui.Pump();
    combo.EnableWindow(FALSE);
    EXPECT_EQ(Corner(), kBoxDisabled);
    combo.EnableWindow(TRUE);
    EXPECT_EQ(Corner(), kBoxNormal);
}

TEST_F(SkinCbxTest, SelectedTextIsDrawnInTheTextColourInsideTheMargins)
{
    Make();
    combo.textColor = RGB(255, 255, 0);
    combo.SetCurSel(combo.AddString(L"WWWWWWWWWWWWWWWWWWWWWWWWWWWWWW"));
    combo.Invalidate();
    ScreenPixels screen;
    const CRect r = ScreenRect(combo);
    const int height = 20;
    // The box is 100 wide, which leaves x from 5 to 85 for text; the long row of W would run into
    // the right margin if it were not clipped.
    EXPECT_GT(screen.Count(CRect(r.left + 5, r.top, r.right - 14, r.top + height), RGB(255, 255, 0)), 0);
    EXPECT_EQ(screen.Count(CRect(r.left, r.top, r.left + 5, r.top + height), RGB(255, 255, 0)), 0);
    EXPECT_EQ(screen.Count(CRect(r.right - 14, r.top, r.right, r.top + height), RGB(255, 255, 0)), 0);
}

TEST_F(SkinCbxTest, PressingWidensTheListToTheLongestItem)
{
    Make();
    combo.AddString(L"short");
    const CString longest = L"a much longer item than the box is wide";
    combo.AddString(longest);
    SendMessageW(combo, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(50, 10));
    SendMessageW(combo, WM_LBUTTONUP, 0, MAKELPARAM(50, 10));
    combo.ShowDropDown(FALSE);

    CClientDC dc(&combo);
    // A fresh DC holds the system font, so the combo's own must be selected before measuring.
    // Extents of 200 and 6 with a 17 pixel scroll bar would give 223.
    CFont* old = dc.SelectObject(combo.GetFont());
    const int expected = dc.GetTextExtent(longest).cx + GetSystemMetrics(SM_CXVSCROLL) + dc.GetTextExtent(L"0", 1).cx;
    dc.SelectObject(old);
    EXPECT_EQ(combo.GetDroppedWidth(), expected);
}
