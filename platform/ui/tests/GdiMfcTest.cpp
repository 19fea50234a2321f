/*
 * Tests the MFC-style wrappers in three independent groups: rectangle, point and size arithmetic,
 * ownership of GDI handles, and drawing through a device context. The ownership test compares live
 * object counts around an inner scope. The drawing test wraps a Canvas's DC and reads most results
 * back from the canvas's pixels.
 */
#include "GdiTestSupport.h"
#include "gdi/GdiObject.h"
#include "mfc/GdiObjects.h"

#include <gtest/gtest.h>

TEST(GdiMfc, RectArithmeticFollowsMfc)
{
    CRect r(10, 20, 30, 60);
    EXPECT_EQ(r.Width(), 20);
    EXPECT_EQ(r.Height(), 40);
    EXPECT_EQ(r.CenterPoint(), CPoint(20, 40));
    r.DeflateRect(1, 2);
    EXPECT_EQ(r, CRect(11, 22, 29, 58));
    // Deflating left r 18 by 36, so it is now (0, 0, 18, 36), which the hit tests, intersection
    // and union below start from.
    r.OffsetRect(CPoint(-11, -22));
    EXPECT_EQ(r.TopLeft(), CPoint(0, 0));
    EXPECT_TRUE(r.PtInRect(CPoint(0, 0)));
    EXPECT_FALSE(r.PtInRect(CPoint(18, 0))); // right edge excluded
    CRect i = r & CRect(10, 10, 100, 100);
    EXPECT_EQ(i, CRect(10, 10, 18, 36));
    EXPECT_TRUE((r & CRect(50, 50, 60, 60)).IsRectEmpty());
    CRect u = r | CRect(50, 50, 60, 60);
    EXPECT_EQ(u, CRect(0, 0, 60, 60));
    CRect n(5, 5, 1, 1);
    n.NormalizeRect();
    EXPECT_EQ(n, CRect(1, 1, 5, 5));
    EXPECT_EQ(CSize(3, 4) + CSize(1, 1), CSize(4, 5));
    EXPECT_EQ(CPoint(MAKELPARAM(-3, 7)), CPoint(-3, 7));
}

TEST(GdiMfc, WrappersOwnWhatTheyCreateAndBorrowWhatTheyWrap)
{
    // Counts are checked relative to this one, as objects made earlier may still be alive.
    const std::size_t before = vela::ui::LiveObjectCount();
    {
        CBrush brush(RGB(1, 2, 3));
        CPen pen(PS_SOLID, 1, RGB(4, 5, 6));
        CFont font;
        ASSERT_TRUE(font.CreatePointFont(90, L"MS Shell Dlg"));
        LOGFONT lf{};
        font.GetLogFont(&lf);
        EXPECT_EQ(lf.lfHeight, -12); // 9 points at 96 dpi
        EXPECT_EQ(vela::ui::LiveObjectCount(), before + 3);
        // A borrowed wrapper does not delete the handle, and one handle has one wrapper.
        CBrush* borrowed = CBrush::FromHandle(brush);
        EXPECT_EQ(borrowed, CBrush::FromHandle(brush));
        // The handle must survive this, because brush still owns it until the scope closes.
        borrowed->DeleteObject();
        EXPECT_EQ(GetObjectType(brush), OBJ_BRUSH);
    }
    EXPECT_EQ(vela::ui::LiveObjectCount(), before);
}

TEST(GdiMfc, DcDrawsThroughTheWrappers)
{
    Canvas c(6, 6, kWhiteC);
    CDC* dc = CDC::FromHandle(c.dc());
    ASSERT_NE(dc, nullptr);
    EXPECT_EQ(dc, CDC::FromHandle(c.dc()));
    dc->Draw3dRect(CRect(0, 0, 6, 6), kRedC, kBlueC);
    // The bottom and right edges win the corners they share with the top and left: (5, 0) and (0,
    // 5) are blue.
    EXPECT_EQ(c.Picture({{kWhiteC, '.'}, {kRedC, 'r'}, {kBlueC, 'b'}}), "rrrrrb\n"
                                                                        "r....b\n"
                                                                        "r....b\n"
                                                                        "r....b\n"
                                                                        "r....b\n"
                                                                        "bbbbbb\n");
    CBrush blue(kBlueC);
    CBrush* old = dc->SelectObject(&blue);
    ASSERT_NE(old, nullptr);
    EXPECT_EQ(old->m_hObject, GetStockObject(WHITE_BRUSH));
    dc->PatBlt(1, 1, 2, 2, PATCOPY);
    EXPECT_EQ(c.At(2, 2), kBlueC);
    // Puts the stock brush back, so blue is no longer selected when its destructor runs.
    dc->SelectObject(old);
    dc->FillSolidRect(3, 3, 2, 2, kRedC);
    EXPECT_EQ(c.At(4, 4), kRedC);
    // FillSolidRect leaves its colour behind as the DC's background colour.
    EXPECT_EQ(dc->GetBkColor(), kRedC);
    CDC memory;
    ASSERT_TRUE(memory.CreateCompatibleDC(dc));
    CBitmap bitmap;
    ASSERT_TRUE(bitmap.CreateCompatibleBitmap(dc, 2, 2));
    CBitmap* previous = memory.SelectObject(&bitmap);
    memory.FillSolidRect(0, 0, 2, 2, kBlueC);
    dc->BitBlt(0, 0, 2, 2, &memory, 0, 0, SRCCOPY);
    EXPECT_EQ(c.At(1, 1), kBlueC);
    // Locals die in reverse order, bitmap before memory, so the bitmap is deselected first.
    memory.SelectObject(previous);
}
