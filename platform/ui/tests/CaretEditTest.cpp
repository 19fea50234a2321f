// The edit controls' caret as a user sees it: after the text when typing, where a click puts it,
// following scrolling and bold text, and gone when the focus leaves.

#include "ControlsTestSupport.h"

#include "user/Paint.h"
#include "win/Controls.h"

#include <string>

using controltest::ControlsTest;
using vela::ui::Pixel;
using vela::ui::Surface;

namespace {

constexpr Pixel kCaretColourBits = 0x00FFFFFF;

class CaretEditTest : public ControlsTest {
protected:
    void TearDown() override
    {
        DestroyCaret();
        ControlsTest::TearDown();
    }

    Surface Shot() const
    {
        Surface s;
        EXPECT_TRUE(vela::ui::CaptureWindow(parent, s));
        return s;
    }

    // The bounds of the pixels that differ, each of which must be the other's inverse.
    static RECT InvertedBounds(const Surface& a, const Surface& b)
    {
        RECT r{0, 0, 0, 0};
        bool any = false;
        for (int y = 0; y < a.Height(); ++y)
            for (int x = 0; x < a.Width(); ++x) {
                if (a.At(x, y) == b.At(x, y))
                    continue;
                EXPECT_EQ(a.At(x, y) & kCaretColourBits, (b.At(x, y) ^ kCaretColourBits) & kCaretColourBits)
                    << x << "," << y;
                if (!any)
                    r = RECT{x, y, x + 1, y + 1};
                r.left = std::min<LONG>(r.left, x);
                r.top = std::min<LONG>(r.top, y);
                r.right = std::max<LONG>(r.right, x + 1);
                r.bottom = std::max<LONG>(r.bottom, y + 1);
                any = true;
            }
        return r;
    }

    // Where the caret shows on the parent's pixels: the difference the caret makes when hidden.
    RECT CaretOnScreen(HWND edit)
    {
        const Surface shown = Shot();
        EXPECT_TRUE(HideCaret(edit));
        const Surface hidden = Shot();
        EXPECT_TRUE(ShowCaret(edit));
        return InvertedBounds(shown, hidden);
    }

    // The expected caret rectangle in the parent's window pixels: a column one pixel wide and one
    // line high at x in the edit's client coordinates.
    RECT Expected(HWND edit, int x) const
    {
        RECT format{};
        SendMessageW(edit, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&format));
        POINT origin{0, 0};
        ClientToScreen(edit, &origin);
        RECT frame{};
        GetWindowRect(parent, &frame);
        const int left = origin.x - frame.left + x;
        const int top = origin.y - frame.top + format.top;
        return RECT{left, top, left + 1, top + LineHeight(edit)};
    }

    // A control without a font of its own draws in the default GUI font.
    static HFONT FontOf(HWND edit)
    {
        auto font = reinterpret_cast<HFONT>(SendMessageW(edit, WM_GETFONT, 0, 0));
        return font ? font : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    }

    static int LineHeight(HWND edit)
    {
        HDC dc = GetDC(edit);
        HGDIOBJ old = SelectObject(dc, FontOf(edit));
        TEXTMETRICW tm{};
        GetTextMetricsW(dc, &tm);
        SelectObject(dc, old);
        ReleaseDC(edit, dc);
        return tm.tmHeight;
    }

    static int Width(HWND edit, const std::wstring& text, HFONT font = nullptr)
    {
        HDC dc = GetDC(edit);
        HGDIOBJ old = SelectObject(dc, font ? font : FontOf(edit));
        SIZE size{};
        GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
        SelectObject(dc, old);
        ReleaseDC(edit, dc);
        return size.cx;
    }

    static RECT Format(HWND edit)
    {
        RECT format{};
        SendMessageW(edit, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&format));
        return format;
    }
};

bool SameRect(const RECT& a, const RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

::testing::AssertionResult RectIs(const RECT& actual, const RECT& expected)
{
    if (SameRect(actual, expected))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "caret at {" << actual.left << "," << actual.top << "," << actual.right << ","
                                         << actual.bottom << "}, expected {" << expected.left << "," << expected.top
                                         << "," << expected.right << "," << expected.bottom << "}";
}

} // namespace

TEST_F(CaretEditTest, TypingShowsTheCaretAfterTheTextAndMovesIt)
{
    HWND edit = Create(WC_EDIT, L"", WS_BORDER, 10, 10, 150, 24, 100);
    ui.Click(edit);
    ui.Type(L"ab");
    ui.Pump();
    const int left = Format(edit).left;
    EXPECT_TRUE(RectIs(CaretOnScreen(edit), Expected(edit, left + Width(edit, L"ab"))));
    const Surface before = Shot();
    ui.Type(L"W");
    ui.Pump();
    EXPECT_TRUE(RectIs(CaretOnScreen(edit), Expected(edit, left + Width(edit, L"abW"))));
    // The old column holds no inverted pixels any more: it shows the text as drawn.
    const RECT old = Expected(edit, left + Width(edit, L"ab"));
    HideCaret(edit);
    const Surface now = Shot();
    ShowCaret(edit);
    // A letter's stroke may lie in that column on some rows; the caret's solid column does not stay.
    int changed = 0;
    for (int y = old.top; y < old.bottom; ++y)
        changed += now.At(old.left, y) != before.At(old.left, y);
    EXPECT_GT(changed, 0);
}

TEST_F(CaretEditTest, AlignedEditsPutTheCaretAfterTheTextWhereItIsDrawn)
{
    const struct {
        DWORD style;
        int (*x)(const RECT& format, int textWidth);
    } cases[] = {
        {ES_LEFT, [](const RECT& f, int) { return static_cast<int>(f.left); }},
        {ES_RIGHT, [](const RECT& f, int) { return static_cast<int>(f.right); }},
        {ES_CENTER, [](const RECT& f, int w) { return static_cast<int>(f.left + (f.right - f.left - w) / 2 + w); }},
    };
    int id = 200;
    for (const auto& c : cases) {
        HWND edit = Create(WC_EDIT, L"", WS_BORDER | c.style, 10, 10, 150, 24, ++id);
        ui.Click(edit);
        ui.Type(L"xyz");
        ui.Pump();
        const int w = Width(edit, L"xyz");
        const int x = c.style == ES_LEFT ? Format(edit).left + w : c.x(Format(edit), w);
        EXPECT_TRUE(RectIs(CaretOnScreen(edit), Expected(edit, x))) << "style " << c.style;
        DestroyWindow(edit);
        ui.Pump();
    }
}

TEST_F(CaretEditTest, ClickPutsTheCaretWhereThePressWas)
{
    HWND edit = Create(WC_EDIT, L"hello", WS_BORDER, 10, 10, 150, 24, 100);
    const RECT format = Format(edit);
    POINT at{format.left + Width(edit, L"he"), format.top + 2};
    ClientToScreen(edit, &at);
    ui.Click(at);
    ui.Pump();
    EXPECT_TRUE(RectIs(CaretOnScreen(edit), Expected(edit, format.left + Width(edit, L"he"))));
}

TEST_F(CaretEditTest, FocusLeavingTakesTheCaretAwayWithoutATrace)
{
    HWND edit = Create(WC_EDIT, L"", WS_BORDER, 10, 10, 150, 24, 100);
    HWND other = Create(WC_EDIT, L"", WS_BORDER, 10, 40, 150, 24, 101);
    ui.Click(edit);
    ui.Type(L"text");
    ui.Pump();
    ASSERT_FALSE(SameRect(CaretOnScreen(edit), RECT{0, 0, 0, 0}));
    HideCaret(edit);
    const Surface withoutCaret = Shot();
    ShowCaret(edit);

    SetFocus(parent);
    ui.Pump();
    EXPECT_FALSE(DestroyCaret()) << "the edit destroys its caret when it loses the focus";
    Surface after = Shot();
    EXPECT_TRUE(after == withoutCaret);
    // Nothing blinks back, and a repaint finds nothing stale to cover.
    PlatformClock::Advance(GetCaretBlinkTime() * 2);
    ui.Pump();
    InvalidateRect(edit, nullptr, TRUE);
    ui.Pump();
    EXPECT_TRUE(Shot() == withoutCaret);

    // The caret follows the focus into the other edit.
    ui.Click(other);
    ui.Pump();
    EXPECT_TRUE(RectIs(CaretOnScreen(other), Expected(other, Format(other).left)));
}

TEST_F(CaretEditTest, ScrollingAMultiLineEditMovesTheCaretWithItsLine)
{
    HWND edit = Create(WC_EDIT, L"", ES_MULTILINE | ES_WANTRETURN | WS_BORDER, 10, 10, 150, 60, 100);
    ui.Click(edit);
    // Typed to the end of more lines than the edit shows: the last line is in view.
    SendMessageW(edit, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(L"1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\n9"));
    ui.Pump();
    const LRESULT first = SendMessageW(edit, EM_GETFIRSTVISIBLELINE, 0, 0);
    ASSERT_GT(first, 2);
    // Up to the first line in view, then the text scrolls down by one line under the caret.
    for (int i = 0; i < 20 && SendMessageW(edit, EM_LINEFROMCHAR, static_cast<WPARAM>(-1), 0) > first; ++i) {
        ui.PressKey(VK_UP);
        ui.Pump();
    }
    ASSERT_EQ(SendMessageW(edit, EM_LINEFROMCHAR, static_cast<WPARAM>(-1), 0), first);
    ASSERT_EQ(SendMessageW(edit, EM_GETFIRSTVISIBLELINE, 0, 0), first);
    const int line = LineHeight(edit);
    POINT before{};
    GetCaretPos(&before);
    SendMessageW(edit, EM_LINESCROLL, 0, -1);
    ui.Pump();
    POINT after{};
    GetCaretPos(&after);
    EXPECT_EQ(after.y, before.y + line);
    const std::wstring shown(1, static_cast<wchar_t>(L'1' + first));
    RECT expected = Expected(edit, Format(edit).left + Width(edit, shown));
    OffsetRect(&expected, 0, after.y - Format(edit).top);
    EXPECT_TRUE(RectIs(CaretOnScreen(edit), expected));
}

TEST_F(CaretEditTest, RichEditCaretFollowsBoldText)
{
    HWND rich = Create(RICHEDIT_CLASS, L"WWW", WS_BORDER, 10, 10, 200, 24, 100);
    CHARFORMATW cf{};
    cf.cbSize = sizeof cf;
    cf.dwMask = CFM_BOLD;
    cf.dwEffects = CFE_BOLD;
    SendMessageW(rich, EM_SETSEL, 0, -1);
    SendMessageW(rich, EM_SETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&cf));
    SendMessageW(rich, EM_SETSEL, 3, 3);
    SetFocus(rich);
    ui.Pump();

    LOGFONTW lf{};
    GetObjectW(FontOf(rich), sizeof lf, &lf);
    lf.lfWeight = FW_BOLD;
    HFONT bold = CreateFontIndirectW(&lf);
    const int boldWidth = Width(rich, L"WWW", bold);
    DeleteObject(bold);
    ASSERT_NE(boldWidth, Width(rich, L"WWW")) << "the bold face must be wider for this test to tell";
    EXPECT_TRUE(RectIs(CaretOnScreen(rich), Expected(rich, Format(rich).left + boldWidth)));
}
