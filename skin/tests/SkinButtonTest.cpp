#include "SkinButton.h"
#include "SkinDraw.h"
#include "SkinWindowTestSupport.h"
#include "automation/TextRecorder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr COLORREF kNormal = RGB(200, 0, 0);
constexpr COLORREF kPressed = RGB(0, 200, 0);
constexpr COLORREF kHover = RGB(0, 0, 200);
constexpr COLORREF kDisabled = RGB(90, 90, 90);
constexpr UINT kId = 1234;

class SkinButtonTest : public ::testing::Test {
protected:
    SkinButtonTest() : host(200, 100)
    {
        button.Create(L"", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, CRect(20, 30, 60, 50), &host, kId);
    }
    ~SkinButtonTest() override { vela::automation::Session().Pump(); }

    void GiveImages(bool pressed = true, bool hover = true, bool disabled = true)
    {
        CBitmap n, p, h, d;
        n.Attach(MakeSolidBitmap(20, 10, kNormal));
        p.Attach(MakeSolidBitmap(20, 10, kPressed));
        h.Attach(MakeSolidBitmap(20, 10, kHover));
        d.Attach(MakeSolidBitmap(20, 10, kDisabled));
        button.SetBitmaps(&n, pressed ? &p : nullptr, hover ? &h : nullptr, disabled ? &d : nullptr);
        button.Invalidate();
    }
    // The colour in the button's middle, as the user sees it now.
    COLORREF Face()
    {
        ScreenPixels screen;
        return screen.At(host.Screen(button, 20, 10));
    }
    POINT Inside() { return host.Screen(button, 20, 10); }
    POINT Outside() { return host.Screen(button, 60, 10); }

    vela::automation::Session ui;
    HostWindow host;
    CxSkinButton button;
};

} // namespace

TEST_F(SkinButtonTest, ImagesFollowHoverPressAndDisable)
{
    GiveImages();
    EXPECT_EQ(Face(), kNormal);
    ui.MoveTo(Inside());
    EXPECT_EQ(Face(), kHover);
    ui.MoveTo(Outside());
    ui.Pump();
    EXPECT_EQ(Face(), kNormal) << "leaving ends the hover";
    button.EnableWindow(FALSE);
    EXPECT_EQ(Face(), kDisabled);
}

TEST_F(SkinButtonTest, PressedImageFollowsTheCursorAndReleaseOutsideIsNoClick)
{
    GiveImages();
    ui.MoveTo(Inside());
    SendMessageW(button, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(20, 10));
    EXPECT_EQ(Face(), kPressed);
    ui.MoveTo(Outside());
    SendMessageW(button, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(60, 10));
    EXPECT_EQ(Face(), kNormal);
    ui.MoveTo(Inside());
    SendMessageW(button, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(20, 10));
    EXPECT_EQ(Face(), kPressed);
    ui.MoveTo(Outside());
    SendMessageW(button, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(60, 10));
    SendMessageW(button, WM_LBUTTONUP, 0, MAKELPARAM(60, 10));
    ui.Pump();
    EXPECT_TRUE(host.clicks.empty());

    ui.Click(Inside());
    ui.Pump();
    EXPECT_EQ(host.clicks, std::vector<UINT>{kId});
}

TEST_F(SkinButtonTest, OnlyANormalImageServesHoverAndDisabledAndNoImageIsAFaceFill)
{
    GiveImages(false, false, false);
    ui.MoveTo(Inside());
    EXPECT_EQ(Face(), kNormal);
    button.EnableWindow(FALSE);
    EXPECT_EQ(Face(), kNormal);

    button.SetBitmaps(nullptr, nullptr, nullptr, nullptr);
    button.Invalidate();
    EXPECT_EQ(Face(), GetSysColor(COLOR_BTNFACE));
}

// Images cut for the button alone are taken, not copied: the button shows them in their states,
// as it shows given ones when some are missing, and the given objects are left empty.
TEST_F(SkinButtonTest, TakenImagesShowInTheirStatesAndLeaveTheGivenObjectsEmpty)
{
    const struct {
        bool all;
        COLORREF hover, pressed, disabled;
    } cases[] = {{true, kHover, kPressed, kDisabled}, {false, kNormal, GetSysColor(COLOR_BTNFACE), kNormal}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.all ? "all four images" : "a normal image alone");
        GiveImages();  // earlier images, replaced by the taken ones
        button.EnableWindow(TRUE);
        ui.MoveTo(Outside());
        ui.Pump();
        CBitmap n, p, h, d;
        n.Attach(MakeSolidBitmap(20, 10, kNormal));
        if (k.all) {
            p.Attach(MakeSolidBitmap(20, 10, kPressed));
            h.Attach(MakeSolidBitmap(20, 10, kHover));
            d.Attach(MakeSolidBitmap(20, 10, kDisabled));
        }
        button.TakeBitmaps(n, p, h, d);
        EXPECT_EQ(n.m_hObject, nullptr);
        EXPECT_EQ(p.m_hObject, nullptr);
        EXPECT_EQ(d.m_hObject, nullptr);
        button.Invalidate();
        EXPECT_EQ(Face(), kNormal);
        ui.MoveTo(Inside());
        EXPECT_EQ(Face(), k.hover);
        SendMessageW(button, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(20, 10));
        EXPECT_EQ(Face(), k.pressed);
        SendMessageW(button, WM_LBUTTONUP, 0, MAKELPARAM(20, 10));
        button.EnableWindow(FALSE);
        EXPECT_EQ(Face(), k.disabled);
    }
}

TEST_F(SkinButtonTest, CheckedButtonShowsThePressedImageInEveryState)
{
    GiveImages();
    button.checked = 1;
    button.Invalidate();
    EXPECT_EQ(Face(), kPressed);
    ui.MoveTo(Inside());
    EXPECT_EQ(Face(), kPressed);
    ui.Click(Inside());
    EXPECT_EQ(Face(), kPressed);
    button.EnableWindow(FALSE);
    EXPECT_EQ(Face(), kPressed);
}

TEST_F(SkinButtonTest, TiledImageRepeatsFromTheTopLeftAndIsCutAtTheEdges)
{
    button.MoveWindow(20, 30, 100, 24);
    CBitmap tile;
    tile.Attach(MakeSkinBitmap(30, 10, Coordinate));
    button.SetBitmaps(&tile, nullptr, nullptr, nullptr);
    button.drawMode = 2;
    button.Invalidate();
    ScreenPixels screen;
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 100; ++x)
            ASSERT_EQ(screen.At(host.Screen(button, x, y)), Coordinate(x % 30, y % 10)) << x << "," << y;
}

TEST_F(SkinButtonTest, PlainModeCopiesTheTopLeftCornerUnscaled)
{
    CBitmap image;
    image.Attach(MakeSkinBitmap(60, 30, Coordinate));
    button.SetBitmaps(&image, nullptr, nullptr, nullptr);
    button.drawMode = 0;
    button.Invalidate();
    ScreenPixels screen;
    EXPECT_EQ(screen.At(host.Screen(button, 0, 0)), Coordinate(0, 0));
    EXPECT_EQ(screen.At(host.Screen(button, 39, 19)), Coordinate(39, 19));
}

TEST_F(SkinButtonTest, AnEmptyCaptionKeepsTheOld)
{
    button.MoveWindow(20, 30, 120, 30);
    GiveImages();
    button.SetCaption(L"Play");
    button.SetCaption(L"");
    button.textColor = RGB(255, 255, 0);
    button.Invalidate();
    ScreenPixels screen;
    EXPECT_GT(screen.CountNear(ScreenRect(button), RGB(255, 255, 0)), 0) << "the caption stays";
}

// A disabled button's caption is greyed on whatever face it shows: embossed on a light face as a
// disabled push button is, grey alone on a dark skin, where the white relief would read as a white
// caption; a checked button keeps its pressed image but greys its caption too.
TEST_F(SkinButtonTest, DisabledCaptionIsGreyedAndReadableOnTheFace)
{
    const COLORREF kYellow = RGB(255, 255, 0);
    const struct Case {
        const char* face;
        bool images;  // the skin's images; without them the button fills the system face
        COLORREF disabledImage;
        int checked;
        bool relief;  // the white relief under the grey text
    } cases[] = {
        {"dark skin", true, kDisabled, 0, false},
        {"light skin", true, RGB(190, 190, 190), 0, true},
        {"system face", false, 0, 0, true},
        {"checked on a dark pressed image", true, kDisabled, 1, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.face);
        button.MoveWindow(20, 30, 120, 30);
        button.EnableWindow(TRUE);
        if (k.images) {
            CBitmap n, p, h, d;
            n.Attach(MakeSolidBitmap(20, 10, kNormal));
            p.Attach(MakeSolidBitmap(20, 10, RGB(20, 60, 20)));
            h.Attach(MakeSolidBitmap(20, 10, kHover));
            d.Attach(MakeSolidBitmap(20, 10, k.disabledImage));
            button.SetBitmaps(&n, &p, &h, &d);
        } else {
            button.SetBitmaps(nullptr, nullptr, nullptr, nullptr);
        }
        button.checked = k.checked;
        button.SetCaption(L"Download");
        button.textColor = kYellow;
        button.EnableWindow(FALSE);
        button.Invalidate();
        ScreenPixels screen;
        const CRect r = ScreenRect(button);
        EXPECT_EQ(screen.CountNear(r, kYellow), 0) << "the enabled caption colour is gone";
        EXPECT_GT(screen.CountNear(r, GetSysColor(COLOR_GRAYTEXT), 16), 0);
        EXPECT_EQ(screen.CountNear(r, GetSysColor(COLOR_BTNHIGHLIGHT), 16) > 0, k.relief);
    }
}

TEST_F(SkinButtonTest, EveryStateImageIsACopyThatOutlivesTheGivenBitmaps)
{
    GiveImages();
    // GiveImages freed its bitmaps already; the button still draws its own copies.
    EXPECT_EQ(Face(), kNormal);
}

// Two buttons given the same part of a skin sheet: what later happens to the part they were given,
// to the sheet, or to the other button's look does not change what a button shows.
TEST_F(SkinButtonTest, ButtonsGivenOnePictureKeepItWhateverHappensToItOrTheOther)
{
    CxSkinButton other;
    other.Create(L"", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, CRect(100, 30, 140, 50), &host, kId + 1);
    // The sheet waits for its first use, as the skin's do, and is large enough that its freed pixels
    // leave the process; the part is the buttons' size.
    CBitmap sheet, part;
    sheet.Attach(CreateDeferredBitmap(600, 300, [] {
        return MakeSkinBitmap(600, 300, [](int x, int y) { return Coordinate(x & 0xFF, y & 0xFF); });
    }));
    {
        CClientDC dc(&host);
        HBITMAP cut = nullptr;
        CutSkinBitmapRect(RECT{10, 5, 50, 25}, &dc, sheet, cut);
        part.Attach(cut);
    }
    button.SetBitmaps(&part, nullptr, nullptr, nullptr);
    other.SetBitmaps(&part, nullptr, nullptr, nullptr);
    auto showsThePart = [&](CxSkinButton& b) {
        b.Invalidate();
        ScreenPixels screen;
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 40; ++x)
                if (screen.At(host.Screen(b, x, y)) != Coordinate(x + 10, y + 5))
                    return false;
        return true;
    };
    ASSERT_TRUE(showsThePart(button));
    ASSERT_TRUE(showsThePart(other));

    {
        CDC dc;
        dc.CreateCompatibleDC(nullptr);
        CBitmap* old = dc.SelectObject(&part);
        dc.FillSolidRect(0, 0, 40, 20, RGB(255, 255, 255));
        dc.SelectObject(old);
    }
    EXPECT_TRUE(showsThePart(button)) << "the given part drawn on";
    EXPECT_TRUE(showsThePart(other)) << "the given part drawn on";

    CBitmap red;
    red.Attach(MakeSolidBitmap(40, 20, kNormal));
    other.SetBitmaps(&red, nullptr, nullptr, nullptr);
    other.Invalidate();
    EXPECT_EQ(ScreenPixels().At(host.Screen(other, 20, 10)), kNormal);
    EXPECT_TRUE(showsThePart(button)) << "the other button's look changed";

    part.DeleteObject();
    sheet.DeleteObject();
    EXPECT_TRUE(showsThePart(button)) << "the part and the sheet deleted";
}

namespace {

// The tip windows owned by a top-level window.
std::vector<HWND> TipWindowsOf(HWND owner)
{
    std::vector<HWND> tips;
    for (HWND w = GetTopWindow(nullptr); w != nullptr; w = GetWindow(w, GW_HWNDNEXT)) {
        wchar_t name[64] = {};
        GetClassNameW(w, name, 64);
        if (std::wstring(name) == TOOLTIPS_CLASS && GetWindow(w, GW_OWNER) == owner)
            tips.push_back(w);
    }
    return tips;
}

}  // namespace

// Every skinned button of a window shares one tip window, and the mouse resting on a button
// shows that button's text; a button gone leaves no tool behind to show or to be found.
TEST_F(SkinButtonTest, ButtonsOfAWindowShowTheirOwnTipsFromOneTipWindow)
{
    PlatformClock::SetVirtual(std::int64_t{1700000000000}, 100000);
    struct RealClockAfter {
        ~RealClockAfter() { PlatformClock::SetReal(); }
    } realClockAfter;
    GiveImages();
    auto other = std::make_unique<CxSkinButton>();
    other->Create(L"", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, CRect(100, 30, 140, 50), &host, kId + 1);
    button.SetToolTipText(L"Play");
    other->SetToolTipText(L"Stop");
    other->SetToolTipText(L"Stop all");
    const std::vector<HWND> tips = TipWindowsOf(host.GetSafeHwnd());
    ASSERT_EQ(tips.size(), 1u);
    HWND tip = tips.front();
    EXPECT_EQ(SendMessageW(tip, TTM_GETTOOLCOUNT, 0, 0), 2);
    EXPECT_EQ(button.ToolTipText(), CString(L"Play"));
    EXPECT_EQ(other->ToolTipText(), CString(L"Stop all")) << "a second text replaces the first";

    auto shownOver = [&](POINT at) {
        vela::automation::TextRecorder texts;
        ui.MoveTo(at);
        if (!ui.PumpUntil([&] { return IsWindowVisible(tip) != FALSE; }, 2000))
            return std::wstring(L"(no tip)");
        std::wstring drawn;
        for (const auto& seen : texts.Take())
            if (seen.window == tip)
                drawn = seen.text;
        return drawn;
    };
    EXPECT_EQ(shownOver(Inside()), L"Play");
    EXPECT_EQ(shownOver(host.Screen(*other, 20, 10)), L"Stop all");
    EXPECT_EQ(shownOver(Inside()), L"Play");

    const POINT whereOtherWas = host.Screen(*other, 20, 10);
    other.reset();
    EXPECT_EQ(SendMessageW(tip, TTM_GETTOOLCOUNT, 0, 0), 1) << "the destroyed button's tool is gone";
    ui.MoveTo(whereOtherWas);
    ui.Pump();
    EXPECT_FALSE(IsWindowVisible(tip));

    // A button of another window has that window's tips.
    HostWindow second(100, 60);
    CxSkinButton elsewhere;
    elsewhere.Create(L"", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, CRect(0, 0, 40, 20), &second, kId);
    elsewhere.SetToolTipText(L"Record");
    EXPECT_EQ(TipWindowsOf(second.GetSafeHwnd()).size(), 1u);
    EXPECT_EQ(SendMessageW(tip, TTM_GETTOOLCOUNT, 0, 0), 1);
    EXPECT_EQ(elsewhere.ToolTipText(), CString(L"Record"));
}

// What a hidden window's buttons show when it is first painted is known before: each shown button's
// image in its state, nothing for a hidden one, one inside a hidden child or one without an image.
TEST_F(SkinButtonTest, ImagesToShowAreThoseTheFirstPaintOfAHiddenWindowShows)
{
    GiveImages();
    host.ShowWindow(SW_HIDE);
    CWnd hiddenChild;
    hiddenChild.Create(nullptr, L"", WS_CHILD, CRect(0, 60, 200, 100), &host, 1);
    struct Case {
        const char* what;
        CRect place;
        CWnd* parent;
        bool shown;
        void (*state)(CxSkinButton&);
        COLORREF face;  // the colour shown, or kNone: not listed
    };
    constexpr COLORREF kNone = CLR_INVALID;
    const Case cases[] = {
        {"normal", {70, 30, 110, 50}, &host, true, [](CxSkinButton&) {}, kNormal},
        {"checked", {120, 30, 160, 50}, &host, true, [](CxSkinButton& b) { b.checked = 1; }, kPressed},
        {"disabled", {70, 5, 110, 25}, &host, true, [](CxSkinButton& b) { b.EnableWindow(FALSE); }, kDisabled},
        {"hidden", {120, 5, 160, 25}, &host, false, [](CxSkinButton&) {}, kNone},
        {"in a hidden child", {0, 0, 40, 20}, &hiddenChild, true, [](CxSkinButton&) {}, kNone},
    };
    std::vector<std::unique_ptr<CxSkinButton>> buttons;
    for (const Case& c : cases) {
        auto& made = buttons.emplace_back(std::make_unique<CxSkinButton>());
        made->Create(L"", WS_CHILD | (c.shown ? WS_VISIBLE : 0) | BS_OWNERDRAW, c.place, c.parent, 2);
        CBitmap n, p, d;
        n.Attach(MakeSolidBitmap(40, 20, kNormal));
        p.Attach(MakeSolidBitmap(40, 20, kPressed));
        d.Attach(MakeSolidBitmap(40, 20, kDisabled));
        made->SetBitmaps(&n, &p, nullptr, &d);
        c.state(*made);
    }
    CxSkinButton bare;  // no image: its face is filled
    bare.Create(L"", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, CRect(170, 30, 190, 50), &host, 3);

    const std::vector<HBITMAP> images = ButtonImagesToShow(host.GetSafeHwnd());
    HDC memory = CreateCompatibleDC(nullptr);
    std::vector<COLORREF> listed;
    for (HBITMAP image : images) {
        HGDIOBJ old = SelectObject(memory, image);
        listed.push_back(GetPixel(memory, 1, 1));
        SelectObject(memory, old);
    }
    DeleteDC(memory);
    // The fixture's own button, then the cases' in the order they were made.
    std::vector<COLORREF> expected{kNormal};
    for (const Case& c : cases)
        if (c.face != kNone)
            expected.push_back(c.face);
    std::sort(listed.begin(), listed.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(listed, expected);

    host.ShowWindow(SW_SHOW);
    ScreenPixels screen;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        if (cases[i].face != kNone) {
            EXPECT_EQ(screen.At(host.Screen(*buttons[i], 20, 10)), cases[i].face) << cases[i].what;
        }
    }
}
