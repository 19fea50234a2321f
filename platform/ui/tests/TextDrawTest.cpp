#include "GdiTestSupport.h"
#include "gdi/Font.h"
#include "win/FontLibrary.h"

#include <gtest/gtest.h>

#include <fontconfig/fontconfig.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

// The box of pixels that are no longer the background.
RECT InkBox(const Canvas& c, int w, int h, COLORREF background)
{
    RECT box{w, h, -1, -1};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (c.At(x, y) != background) {
                box.left = std::min<LONG>(box.left, x);
                box.top = std::min<LONG>(box.top, y);
                box.right = std::max<LONG>(box.right, x + 1);
                box.bottom = std::max<LONG>(box.bottom, y + 1);
            }
    return box;
}

HFONT NamedFont(const wchar_t* name, int height, int weight = FW_NORMAL)
{
    return CreateFont(height, 0, 0, 0, weight, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, name);
}

HFONT ShellFont(int height, int weight = FW_NORMAL) { return NamedFont(L"MS Shell Dlg", height, weight); }

std::wstring FaceOf(HDC dc, HFONT font)
{
    HGDIOBJ old = SelectObject(dc, font);
    wchar_t face[LF_FACESIZE] = {};
    GetTextFace(dc, LF_FACESIZE, face);
    SelectObject(dc, old);
    return face;
}

} // namespace

// The dialog templates were laid out for the Windows faces: each is drawn with an installed face
// of the same metrics, so a text that fits there fits here.
TEST(TextDraw, WindowsFacesBecomeInstalledFacesWithTheirMetrics)
{
    const struct Case {
        const wchar_t* asked;
        const wchar_t* drawn;
    } cases[] = {{L"MS Shell Dlg", L"Tahoma"},
                 {L"MS Sans Serif", L"Tahoma"},
                 {L"Tahoma", L"Tahoma"},
                 {L"ms shell dlg", L"Tahoma"},
                 {L"Arial", L"Liberation Sans"},
                 {L"Times New Roman", L"Liberation Serif"},
                 {L"Courier New", L"Liberation Mono"},
                 {L"No Such Face", L"DejaVu Sans"}};
    Canvas c(10, 10);
    for (const Case& k : cases)
        for (int weight : {FW_NORMAL, FW_BOLD}) {
            HFONT font = NamedFont(k.asked, -11, weight);
            EXPECT_EQ(FaceOf(c.dc(), font), k.drawn) << k.asked << " weight " << weight;
            DeleteObject(font);
        }
    // The horizontal dialog base unit of the templates' face at 8 points is Windows' 6: the
    // average width of the letters, which the controls' widths were laid out by.
    HFONT font = ShellFont(-11);
    HGDIOBJ old = SelectObject(c.dc(), font);
    const wchar_t letters[] = L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    SIZE size{};
    GetTextExtentPoint32(c.dc(), letters, 52, &size);
    EXPECT_EQ((size.cx / 26 + 1) / 2, 6);
    SelectObject(c.dc(), old);
    DeleteObject(font);
}

TEST(TextDraw, UnknownFacesBecomeTheDefaultSansWithConsistentMetrics)
{
    Canvas c(10, 10);
    HFONT font = NamedFont(L"No Such Face", -20);
    HGDIOBJ old = SelectObject(c.dc(), font);
    wchar_t face[LF_FACESIZE] = {};
    ASSERT_GT(GetTextFace(c.dc(), LF_FACESIZE, face), 0);
    EXPECT_STREQ(face, L"DejaVu Sans");
    TEXTMETRIC tm{};
    ASSERT_TRUE(GetTextMetrics(c.dc(), &tm));
    EXPECT_EQ(tm.tmHeight, tm.tmAscent + tm.tmDescent);
    EXPECT_EQ(tm.tmHeight - tm.tmInternalLeading, 20); // a negative height is the character height
    SIZE ab{}, a{}, b{};
    GetTextExtentPoint32(c.dc(), L"ab", 2, &ab);
    GetTextExtentPoint32(c.dc(), L"a", 1, &a);
    GetTextExtentPoint32(c.dc(), L"b", 1, &b);
    EXPECT_EQ(ab.cx, a.cx + b.cx);
    EXPECT_EQ(ab.cy, tm.tmHeight);
    SIZE wide{};
    GetTextExtentPoint32(c.dc(), L"WWWW", 4, &wide);
    SIZE narrow{};
    GetTextExtentPoint32(c.dc(), L"iiii", 4, &narrow);
    EXPECT_GT(wide.cx, narrow.cx); // proportional
    // A positive height is the whole cell.
    HFONT cell = NamedFont(L"No Such Face", 30);
    SelectObject(c.dc(), cell);
    GetTextMetrics(c.dc(), &tm);
    EXPECT_EQ(tm.tmHeight, 30);
    // Bold is wider than regular.
    HFONT bold = NamedFont(L"No Such Face", -20, FW_BOLD);
    SelectObject(c.dc(), font);
    SIZE regular{};
    GetTextExtentPoint32(c.dc(), L"Hello", 5, &regular);
    SelectObject(c.dc(), bold);
    SIZE heavy{};
    GetTextExtentPoint32(c.dc(), L"Hello", 5, &heavy);
    EXPECT_GT(heavy.cx, regular.cx);
    SelectObject(c.dc(), old);
    for (HFONT f : {font, cell, bold})
        DeleteObject(f);
}

TEST(TextDraw, ACharacterWidthStretchesTheGlyphsSidewaysToThatAverageWidth)
{
    struct Case {
        int height, width;
    } cases[] = {{12, 5}, {12, 7}, {10, 8}, {-20, 4}, {-20, 20}, {12, -5}};
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << "height " << k.height << " width " << k.width);
        Canvas c(300, 60, kWhiteC);
        HFONT natural = ShellFont(k.height);
        HFONT sized =
            CreateFont(k.height, k.width, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, L"MS Shell Dlg");
        HGDIOBJ old = SelectObject(c.dc(), natural);
        TEXTMETRIC plain{};
        ASSERT_TRUE(GetTextMetrics(c.dc(), &plain));
        SIZE plainWed{};
        GetTextExtentPoint32(c.dc(), L"Wed", 3, &plainWed);
        SelectObject(c.dc(), sized);
        TEXTMETRIC tm{};
        ASSERT_TRUE(GetTextMetrics(c.dc(), &tm));
        const int want = std::abs(k.width);
        EXPECT_EQ(tm.tmAveCharWidth, want);
        // The height stays what was asked for; only the width changes.
        EXPECT_EQ(tm.tmHeight, plain.tmHeight);
        EXPECT_EQ(tm.tmAscent, plain.tmAscent);
        SIZE xs{}, wed{};
        GetTextExtentPoint32(c.dc(), L"xxxxxxxx", 8, &xs);
        EXPECT_NEAR(xs.cx, 8 * want, 8);
        GetTextExtentPoint32(c.dc(), L"Wed", 3, &wed);
        // The natural average width is rounded to a pixel, so the expected width is only near.
        const double expected = plainWed.cx * double(want) / plain.tmAveCharWidth;
        EXPECT_NEAR(wed.cx, expected, 2 + expected / 8);
        // The ink follows the extent: drawn text stays inside the box it was measured for.
        SetTextColor(c.dc(), kRedC);
        SetBkMode(c.dc(), TRANSPARENT);
        TextOut(c.dc(), 10, 10, L"Wed", 3);
        const RECT ink = InkBox(c, 300, 60, kWhiteC);
        ASSERT_LT(ink.left, ink.right);
        EXPECT_GE(ink.left, 10 - 1);
        EXPECT_LE(ink.right, 10 + wed.cx + 1);
        EXPECT_GE(ink.right - ink.left, wed.cx * 2 / 3);
        SelectObject(c.dc(), old);
        DeleteObject(natural);
        DeleteObject(sized);
    }
}

TEST(TextDraw, DrawTextAlignsInTheRectangleWithTheColourAskedFor)
{
    struct Case {
        UINT format;
        const char* where;
    } cases[] = {
        {DT_LEFT | DT_TOP | DT_SINGLELINE, "left top"},
        {DT_CENTER | DT_VCENTER | DT_SINGLELINE, "centre"},
        {DT_RIGHT | DT_BOTTOM | DT_SINGLELINE, "right bottom"},
    };
    const RECT area{10, 5, 110, 45};
    for (const Case& k : cases) {
        Canvas c(120, 50, kWhiteC);
        HFONT font = ShellFont(-14);
        SelectObject(c.dc(), font);
        SetTextColor(c.dc(), kRedC);
        SetBkMode(c.dc(), TRANSPARENT);
        RECT r = area;
        DrawText(c.dc(), L"Hi", -1, &r, k.format);
        const RECT ink = InkBox(c, 120, 50, kWhiteC);
        ASSERT_LT(ink.left, ink.right) << k.where;
        // Nothing outside the rectangle, and only red mixed with white inside.
        EXPECT_GE(ink.left, area.left) << k.where;
        EXPECT_LE(ink.right, area.right) << k.where;
        EXPECT_GE(ink.top, area.top) << k.where;
        EXPECT_LE(ink.bottom, area.bottom) << k.where;
        bool solid = false;
        for (int y = 0; y < 50; ++y)
            for (int x = 0; x < 120; ++x) {
                const COLORREF p = c.At(x, y);
                EXPECT_EQ(GetRValue(p), 255) << k.where;
                EXPECT_EQ(GetGValue(p), GetBValue(p)) << k.where;
                solid |= p == kRedC;
            }
        EXPECT_TRUE(solid) << k.where; // the stems are fully covered
        SIZE extent{};
        GetTextExtentPoint32(c.dc(), L"Hi", 2, &extent);
        if (k.format & DT_CENTER) {
            const int inkCentre = (ink.left + ink.right) / 2, areaCentre = (area.left + area.right) / 2;
            EXPECT_NEAR(inkCentre, areaCentre, 2);
            EXPECT_NEAR((ink.top + ink.bottom) / 2, (area.top + area.bottom) / 2, 3);
        } else if (k.format & DT_RIGHT) {
            EXPECT_GE(ink.right, area.right - 3);
            EXPECT_GE(ink.bottom, area.bottom - extent.cy);
        } else {
            EXPECT_LE(ink.left, area.left + 2);
            EXPECT_LE(ink.top, area.top + extent.cy / 2);
        }
        DeleteObject(font);
    }
}

// A font asking for no antialiasing draws whole pixels: each is the text colour or the
// background, none a mix (text over a colour key keeps the key around it); the default quality
// blends its edges.
TEST(TextDraw, NonAntialiasedQualityDrawsOnlyWholePixels)
{
    for (const DWORD quality : {static_cast<DWORD>(NONANTIALIASED_QUALITY), static_cast<DWORD>(DEFAULT_QUALITY)}) {
        SCOPED_TRACE(testing::Message() << "quality " << quality);
        // Large enough for an outline, not a face's own bitmap of a small size.
        Canvas c(200, 40, kWhiteC);
        HFONT font = CreateFont(30, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, quality, 0, L"MS Shell Dlg");
        SelectObject(c.dc(), font);
        SetTextColor(c.dc(), kRedC);
        SetBkMode(c.dc(), TRANSPARENT);
        TextOut(c.dc(), 5, 5, L"4000.00 Ag", 10);
        int ink = 0, mixed = 0;
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 200; ++x) {
                const COLORREF p = c.At(x, y);
                ink += p == kRedC;
                mixed += p != kRedC && p != kWhiteC;
            }
        EXPECT_GT(ink, 40);
        if (quality == NONANTIALIASED_QUALITY)
            EXPECT_EQ(mixed, 0);
        else
            EXPECT_GT(mixed, 0);
        DeleteObject(font);
    }
}

TEST(TextDraw, WordBreakEllipsisCalcRectAndOpaqueBackground)
{
    Canvas c(200, 100, kWhiteC);
    HFONT font = ShellFont(-12);
    SelectObject(c.dc(), font);
    TEXTMETRIC tm{};
    GetTextMetrics(c.dc(), &tm);
    // Word wrapping measures the lines without drawing.
    RECT r{0, 0, 60, 0};
    const int height = DrawText(c.dc(), L"one two three four five", -1, &r, DT_WORDBREAK | DT_CALCRECT);
    EXPECT_GE(height, 2 * tm.tmHeight);
    EXPECT_EQ(r.bottom, height);
    EXPECT_LE(r.right, 60);
    // The measured width is the widest line's, whatever width was offered.
    auto extent = [&](const wchar_t* text) {
        SIZE size{};
        GetTextExtentPoint32(c.dc(), text, static_cast<int>(wcslen(text)), &size);
        return static_cast<int>(size.cx);
    };
    struct Case {
        const wchar_t* text;
        int offered;
        int width;
    };
    const Case cases[] = {
        {L"IP:192.0.2.21\r\nTitle:Gate ca\r\nmera", 400, std::max(extent(L"IP:192.0.2.21"), extent(L"Title:Gate ca"))},
        {L"alpha beta", extent(L"alpha beta") - 1, std::max(extent(L"alpha"), extent(L"beta"))},  // wrapped
        {L"unbreakable", 10, extent(L"unbreakable")},  // a word wider than the offer
    };
    for (const Case& k : cases) {
        RECT measured{3, 0, 3 + k.offered, 0};
        DrawText(c.dc(), k.text, -1, &measured, DT_WORDBREAK | DT_CALCRECT | DT_NOPREFIX);
        EXPECT_EQ(measured.right - measured.left, k.width) << "offered " << k.offered;
    }
    EXPECT_EQ(InkBox(c, 200, 100, kWhiteC).right, -1); // nothing drawn
    // A single line is measured to its width.
    RECT one{5, 5, 6, 6};
    DrawText(c.dc(), L"abc", -1, &one, DT_SINGLELINE | DT_CALCRECT);
    SIZE abc{};
    GetTextExtentPoint32(c.dc(), L"abc", 3, &abc);
    EXPECT_EQ(one.right - one.left, abc.cx);
    EXPECT_EQ(one.bottom - one.top, tm.tmHeight);
    // Prefix characters are removed from the measured text unless DT_NOPREFIX.
    RECT prefixed{0, 0, 0, 0}, plain{0, 0, 0, 0};
    DrawText(c.dc(), L"&abc", -1, &prefixed, DT_SINGLELINE | DT_CALCRECT);
    DrawText(c.dc(), L"&abc", -1, &plain, DT_SINGLELINE | DT_CALCRECT | DT_NOPREFIX);
    EXPECT_EQ(prefixed.right, abc.cx);
    EXPECT_GT(plain.right, abc.cx);
    // An ellipsis keeps a long text inside its rectangle.
    RECT box{0, 0, 50, 20};
    SetBkMode(c.dc(), TRANSPARENT);
    DrawText(c.dc(), L"a very long text that cannot fit", -1, &box, DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOCLIP);
    EXPECT_LE(InkBox(c, 200, 100, kWhiteC).right, 50);
    // An opaque background fills the text cell with the background colour.
    c.Fill(kWhiteC);
    SetBkMode(c.dc(), OPAQUE);
    SetBkColor(c.dc(), kBlueC);
    TextOut(c.dc(), 10, 10, L"x", 1);
    SIZE x{};
    GetTextExtentPoint32(c.dc(), L"x", 1, &x);
    EXPECT_EQ(c.At(10, 10), kBlueC);
    EXPECT_EQ(c.At(10 + x.cx - 1, 10 + x.cy - 1), kBlueC);
    EXPECT_EQ(c.At(10 + x.cx, 10), kWhiteC);
    // ExtTextOut clips to its rectangle.
    c.Fill(kWhiteC);
    SetBkMode(c.dc(), TRANSPARENT);
    const RECT clip{0, 0, 13, 100};
    ExtTextOut(c.dc(), 10, 10, ETO_CLIPPED, &clip, L"WWW", 3, nullptr);
    const RECT ink = InkBox(c, 200, 100, kWhiteC);
    EXPECT_LE(ink.right, 13);
    DeleteObject(font);
}

TEST(TextDraw, ChineseTextComesFromAFallbackFaceWhenOneIsInstalled)
{
    FcInit();
    FcPattern* p = FcNameParse(reinterpret_cast<const FcChar8*>(":charset=4e2d"));
    FcObjectSet* os = FcObjectSetBuild(FC_FILE, nullptr);
    FcFontSet* set = FcFontList(nullptr, p, os);
    const bool haveCjk = set && set->nfont > 0;
    if (set)
        FcFontSetDestroy(set);
    FcObjectSetDestroy(os);
    FcPatternDestroy(p);
    if (!haveCjk)
        GTEST_SKIP() << "no font with Chinese characters is installed";
    Canvas c(60, 30, kWhiteC);
    HFONT font = ShellFont(-16);
    SelectObject(c.dc(), font);
    SetBkMode(c.dc(), TRANSPARENT);
    TextOut(c.dc(), 2, 2, L"\u4e2d\u6587", 2);
    const RECT ink = InkBox(c, 60, 30, kWhiteC);
    EXPECT_GT(ink.right - ink.left, 20);
    DeleteObject(font);
}

// Windows make a font for each paint and delete it after: the face stays loaded for the next
// paint, and only the faces used last are kept.
TEST(TextDraw, AFaceOutlivesItsFontForTheNextPaintAndOnlyTheRecentOnesAreKept)
{
    auto face = [](int height) {
        LOGFONTW font{};
        font.lfHeight = height;
        wcscpy(font.lfFaceName, L"MS Shell Dlg");
        std::lock_guard lock(vela::ui::TextLock());
        return vela::ui::FontFace::For(font);
    };
    const std::weak_ptr<vela::ui::FontFace> first = face(-23);
    ASSERT_FALSE(first.expired()) << "kept after the last font that used it went";
    EXPECT_EQ(face(-23), first.lock()) << "found again, not loaded anew";

    for (int height = -40; height > -100; --height)
        face(height);
    EXPECT_TRUE(first.expired()) << "sixty other sizes since: let go";
}

// The first windows wait for the font library (a combo box measures its text when it is made), so
// its thread keeps the priority of the thread that starts it. In a process of its own, for the
// library is read once per process.
TEST(TextDraw, TheFontLibrarysThreadKeepsThePriorityOfItsStarter)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            const auto self = static_cast<id_t>(::gettid());
            ::setpriority(PRIO_PROCESS, self, 3);
            const int starter = ::getpriority(PRIO_PROCESS, self);
            StartFontLibrary({});
            // A library already read, or a thread never seen while it reads, would prove nothing.
            if (!FontLibraryLoading())
                std::_Exit(2);
            bool seen = false;
            int lowest = starter;
            while (FontLibraryLoading())
                for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
                    const auto tid = static_cast<id_t>(std::stoi(task.path().filename().string()));
                    if (tid == self)
                        continue;
                    errno = 0;
                    const int priority = ::getpriority(PRIO_PROCESS, tid);
                    if (errno == 0) {
                        seen = true;
                        lowest = std::max(lowest, priority);
                    }
                }
            std::_Exit(!seen ? 3 : lowest == starter ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}
