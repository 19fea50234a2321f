/*
 * Checks the readers that turn keys of the program folder's colour file into colours, first as
 * parsed records, then as applied to controls, a device context and a brush. Each test writes the
 * same text through a ColorFile, constructed before the first read and holding the file until the
 * test ends. Control tests put a control on a black popup, call the readers and compare its stored
 * colours, then pixels taken from the screen. Successive readers share one RgbColor record, which
 * carries the colour read last from one call to the next.
 */
#include "ColorFile.h"
#include "ColorSettings.h"

#include "skin/ProcessListCtrl.h"
#include "skin/StaticEx.h"

#include "automation/Automation.h"
#include "mfc/AfxWin.h"
#include "win/Controls.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

namespace fs = std::filesystem;

// A black backdrop for the controls. None of the expected pixels is black, so a control that
// failed to paint is caught. It must be visible because the checks read the real screen, and each
// test declares its controls after it so that they are destroyed first.
class ColorHost : public CWnd {
public:
    ColorHost()
    {
        CreateEx(0, AfxRegisterWndClass(0, nullptr, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH))), L"Colours",
                 WS_POPUP | WS_VISIBLE, CRect(20, 20, 320, 220), nullptr, 0);
    }
    ~ColorHost() override { DestroyWindow(); }
};

// Takes client coordinates of the window and reads the display itself, so child windows count as
// they appear. Messages are pumped first because a colour change may still be waiting for its
// paint. The host's client area starts at (20, 20), so its point (150, 120) is read at (170, 140).
COLORREF ScreenPixel(CWnd& window, int x, int y)
{
    vela::automation::Session().Pump();
    CPoint p(x, y);
    window.ClientToScreen(&p);
    HDC screen = CreateDCW(L"DISPLAY", nullptr, nullptr, nullptr);
    const COLORREF c = GetPixel(screen, p.x, p.y);
    DeleteDC(screen);
    return c;
}

// The [MainWindow] values cover padded numbers, parts outside 0 to 255, a missing part and no
// value. The colours in the other sections differ from each other, so a reader that takes the
// wrong key shows up.
const char* kFile = "[MainWindow]\n"
                    "DeviceTreeCtrlBK=22,28,37\n"
                    "DeviceTreeCtrlTextColor= 10 , 20 , 30 \n"
                    "Wide=256,0,0\n"
                    "Negative=-1,0,0\n"
                    "TwoParts=255,52\n"
                    "Empty=\n"
                    "[Search]\n"
                    "ListBK=0,128,255\n"
                    "ListTextBK=1,2,3\n"
                    "ListText=4,5,6\n"
                    "LabelBK=40,50,60\n"
                    "LabelText=200,210,220\n"
                    "[Alarm]\n"
                    "AlarmPlanInfoListCtrlTextBK=90,0,90\n"
                    "AlarmPlanInfoListCtrlTextColor=250,250,0\n"
                    "AlarmPlanInfoListCtrlCellBorderColor=0,0,200\n"
                    "AlarmPlanInfoListCtrlCellBK=0,90,0\n"
                    "AlarmPlanInfoListCtrlCellText=240,240,240\n"
                    "[map]\n"
                    "mapVideoBackColor=27,27,27\n"
                    "mapVideoBorderColor=21,167,252\n";

} // namespace

TEST(ColorSettings, KeysParseToTheRecordAndMissingKeysAreRed)
{
    ColorFile file(kFile);
    struct Case {
        const wchar_t* key;
        // A part out of range turns the result black, while a missing key gives 255,52,52. A value
        // with two parts does neither: 255,52 is read as 255,0,255.
        RgbColor expected;
    } cases[] = {
        {L"DeviceTreeCtrlBK", {22, 28, 37}},   {L"DeviceTreeCtrlTextColor", {10, 20, 30}},
        {L"Wide", {0, 0, 0}},                  {L"Negative", {0, 0, 0}},
        {L"TwoParts", {255, 0, 255}},          {L"NotInTheFile", {255, 52, 52}},
    };
    for (const Case& c : cases) {
        // No case expects 9,9,9, so a reader that leaves the record untouched fails.
        RgbColor color{9, 9, 9};
        ReadRgbFromIni(L"MainWindow", c.key, color);
        EXPECT_EQ(color.red, c.expected.red) << c.key;
        EXPECT_EQ(color.green, c.expected.green) << c.key;
        EXPECT_EQ(color.blue, c.expected.blue) << c.key;
    }
    // The key exists under [MainWindow], so this shows that the section counts and that a missing
    // one gives the same red as a missing key.
    RgbColor color{1, 2, 3};
    ReadRgbFromIni(L"NoSuchSection", L"DeviceTreeCtrlBK", color);
    EXPECT_EQ(RgbToColorRef(color), RGB(255, 52, 52));
}

TEST(ColorSettings, TreeShowsItsBackgroundAndAnEmptyValueReappliesTheLastColour)
{
    ColorFile file(kFile);
    ColorHost host;
    CTreeCtrl tree;
    ASSERT_TRUE(tree.Create(WS_CHILD | WS_VISIBLE | TVS_HASLINES, CRect(0, 0, 200, 150), &host, 100));
    tree.InsertItem(L"Head office");
    RgbColor color{};
    EXPECT_EQ(SetTreeBkColorFromIni(L"MainWindow", L"DeviceTreeCtrlBK", color, &tree), 1);
    EXPECT_EQ(SetTreeTextColorFromIni(L"MainWindow", L"DeviceTreeCtrlTextColor", color, &tree), 1);
    EXPECT_EQ(tree.GetBkColor(), RGB(22, 28, 37));
    EXPECT_EQ(tree.GetTextColor(), RGB(10, 20, 30));
    // The single item sits at the top of the 200 by 150 tree, so this point shows plain
    // background.
    EXPECT_EQ(ScreenPixel(host, 150, 120), RGB(22, 28, 37)) << "the empty part of the tree";

    // The record keeps the text colour, and an empty value applies it again.
    SetTreeBkColorFromIni(L"MainWindow", L"Empty", color, &tree);
    // The text reader ran last and left 10,20,30 in the record, so the background now equals the
    // text colour.
    EXPECT_EQ(tree.GetBkColor(), RGB(10, 20, 30));
    EXPECT_EQ(ScreenPixel(host, 150, 120), RGB(10, 20, 30));
}

TEST(ColorSettings, ListReadersSetTheirOwnColours)
{
    ColorFile file(kFile);
    ColorHost host;
    CListCtrl list;
    ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT, CRect(0, 0, 200, 150), &host, 101));
    RgbColor color{};
    SetListBkColorFromIni(L"Search", L"ListBK", color, &list);
    SetListTextBkColorFromIni(L"Search", L"ListTextBK", color, &list);
    SetListTextColorFromIni(L"Search", L"ListText", color, &list);
    // Three different colours went through one record, so each getter shows that its reader
    // changed its own property and left the other two alone.
    EXPECT_EQ(list.GetBkColor(), RGB(0, 128, 255));
    EXPECT_EQ(list.GetTextBkColor(), RGB(1, 2, 3));
    EXPECT_EQ(list.GetTextColor(), RGB(4, 5, 6));
    // The list has no columns or rows, so the point shows the list background and not the text
    // background.
    EXPECT_EQ(ScreenPixel(host, 150, 120), RGB(0, 128, 255));
}

TEST(ColorSettings, LabelDeviceContextAndBrushTakeTheColour)
{
    ColorFile file(kFile);
    ColorHost host;
    CStaticEx label;
    label.opaque = 1;
    ASSERT_TRUE(label.Create(L"", WS_CHILD | WS_VISIBLE, CRect(10, 160, 110, 180), &host, 0xFFFF));
    RgbColor color{};
    SetStaticExBkColorFromIni(L"Search", L"LabelBK", color, &label);
    SetStaticExTextColorFromIni(L"Search", L"LabelText", color, &label);
    EXPECT_EQ(label.backColor, RGB(40, 50, 60));
    EXPECT_EQ(label.textColor, RGB(200, 210, 220));
    // The label covers (10, 160) to (110, 180), so this point lies two pixels inside its lower
    // right corner.
    EXPECT_EQ(ScreenPixel(host, 108, 178), RGB(40, 50, 60)) << "the label is repainted in its new colour";

    CClientDC dc(&host);
    SetDCBkColorFromIni(L"Search", L"ListBK", color, &dc);
    SetDCTextColorFromIni(L"Search", L"ListText", color, &dc);
    EXPECT_EQ(dc.GetBkColor(), RGB(0, 128, 255));
    EXPECT_EQ(dc.GetTextColor(), RGB(4, 5, 6));

    // The caller owns the returned brush. Its colour is read back through LOGBRUSH before the
    // brush is deleted.
    HBRUSH brush = CreateBrushFromIni(L"map", L"mapVideoBackColor", color);
    ASSERT_NE(brush, nullptr);
    LOGBRUSH described{};
    GetObject(brush, sizeof(described), &described);
    EXPECT_EQ(described.lbColor, RGB(27, 27, 27));
    DeleteObject(brush);
}

TEST(ColorSettings, VideoGridReaderLeavesTheBorderColourForTheCaller)
{
    ColorFile file(kFile);
    RgbColor color{};
    // Both keys go through one record, which ends with the border colour 21,167,252 and not the
    // background 27,27,27. The reader reports 1 even with a null last argument.
    EXPECT_EQ(SetVideoGridColorsFromIni(L"map", L"mapVideoBackColor", L"mapVideoBorderColor", color, nullptr), 1);
    EXPECT_EQ(RgbToColorRef(color), RGB(21, 167, 252));
}

TEST(ColorSettings, ProcessListReadersColourHeaderGridCellsAndText)
{
    ColorFile file(kFile);
    ColorHost host;
    CProcessListCtrl list;
    ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_OWNERDRAWFIXED, CRect(0, 0, 280, 150), &host, 102));
    list.InsertColumn(0, L"Name", LVCFMT_LEFT, 120);
    list.InsertColumn(1, L"State", LVCFMT_LEFT, 120);
    list.header.SetItemsOwnerDraw();
    list.InsertItem(0, L"Gate");
    RgbColor color{};
    EXPECT_EQ(SetListHeadBkColorFromIni(L"Alarm", L"AlarmPlanInfoListCtrlTextBK", color, &list), 1);
    EXPECT_EQ(SetListHeadTextColorFromIni(L"Alarm", L"AlarmPlanInfoListCtrlTextColor", color, &list), 1);
    EXPECT_EQ(SetListCellBorderColorFromIni(L"Alarm", L"AlarmPlanInfoListCtrlCellBorderColor", color, &list), 1);
    EXPECT_EQ(SetListCellBkColorFromIni(L"Alarm", L"AlarmPlanInfoListCtrlCellBK", color, &list), 1);
    EXPECT_EQ(SetListCellTextColorFromIni(L"Alarm", L"AlarmPlanInfoListCtrlCellText", color, &list), 1);
    // With a null list the reader still returns 1 and fills the record with the fallback red. The
    // list keeps the text colour set one call earlier, as checked below.
    EXPECT_EQ(SetListCellTextColorFromIni(L"Alarm", L"Missing", color, nullptr), 1);
    EXPECT_EQ(RgbToColorRef(color), RGB(255, 52, 52));

    // The header colours are kept twice, in the header control and in the list, and the readers
    // must set both.
    EXPECT_EQ(list.header.backColor, RGB(90, 0, 90));
    EXPECT_EQ(list.header.textColor, RGB(250, 250, 0));
    EXPECT_EQ(list.headerBackColor, RGB(90, 0, 90));
    EXPECT_EQ(list.headerTextColor, RGB(250, 250, 0));
    EXPECT_EQ(list.textColor, RGB(240, 240, 240));

    // The header is a window of its own, so it is invalidated apart from the list.
    list.Invalidate();
    list.header.Invalidate();
    CRect headerItem;
    list.header.GetItemRect(1, &headerItem);
    CRect row;
    list.GetItemRect(0, &row, LVIR_BOUNDS);
    EXPECT_EQ(ScreenPixel(list.header, headerItem.right - 4, headerItem.top + 3), RGB(90, 0, 90));
    // The second column of the row was given no text, so four pixels in from its right edge the
    // cell background is bare.
    EXPECT_EQ(ScreenPixel(list, row.right - 4, row.top + 4), RGB(0, 90, 0)) << "the cell background";
    EXPECT_EQ(ScreenPixel(list, row.left, row.top + 4), RGB(0, 0, 200)) << "the row frame in the border colour";
}
