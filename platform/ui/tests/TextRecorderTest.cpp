// The recorder sees texts as a person sees them: a text its control cuts is found, one that
// fits, scrolls away or is only partly repainted is not.

#include "ControlsTestSupport.h"

#include "automation/TextRecorder.h"

namespace {

using controltest::ControlsTest;
using vela::automation::SeenText;

const SeenText* Find(const std::vector<SeenText>& seen, const std::wstring& text)
{
    for (const SeenText& s : seen)
        if (s.text == text)
            return &s;
    return nullptr;
}

class TextRecorderTest : public ControlsTest {
protected:
    std::vector<SeenText> Repaint(HWND window)
    {
        RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        ui.Pump();
        return texts.Take();
    }
    vela::automation::TextRecorder texts;
};

TEST_F(TextRecorderTest, ControlsThatCutTheirTextAreFoundAndTheOthersNot)
{
    const struct Case {
        const wchar_t* cls;
        const wchar_t* text;
        DWORD style;
        int width, height;
        bool cut, shortened;
    } cases[] = {
        {WC_STATIC, L"Fits easily", SS_LEFT, 200, 20, false, false},
        {WC_STATIC, L"A label much wider than its box", SS_LEFTNOWORDWRAP, 40, 20, true, false},
        {WC_STATIC, L"Wrapped onto a second line", SS_LEFT, 90, 40, false, false},
        {WC_STATIC, L"Wrapped onto a second line", SS_LEFT, 90, 16, true, false},
        {WC_STATIC, L"Ends in an ellipsis", SS_LEFT | SS_ENDELLIPSIS, 40, 20, false, true},
        {WC_BUTTON, L"&Centred caption too wide", BS_PUSHBUTTON, 50, 24, true, false},
        {WC_BUTTON, L"Check", BS_AUTOCHECKBOX, 100, 20, false, false},
        {WC_BUTTON, L"Check box text", BS_AUTOCHECKBOX, 40, 20, true, false},
    };
    int id = 100;
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.text << " in " << k.width << "x" << k.height);
        HWND control = Create(k.cls, k.text, k.style, 10, 10, k.width, k.height, ++id);
        const std::vector<SeenText> seen = Repaint(parent);
        std::wstring plain = k.text;
        if (plain[0] == L'&')
            plain.erase(0, 1);
        std::vector<const SeenText*> lines;
        for (const SeenText& s : seen)
            if (s.window == control)
                lines.push_back(&s);
        ASSERT_FALSE(lines.empty()) << "drawn";
        bool cut = false, shortened = false;
        std::wstring joined;
        for (const SeenText* s : lines) {
            cut = cut || s->Cut();
            shortened = shortened || s->shortened;
            joined += (joined.empty() ? L"" : L" ") + s->text;
        }
        EXPECT_EQ(joined, plain) << "the whole text, as meant";
        EXPECT_EQ(cut, k.cut);
        EXPECT_EQ(shortened, k.shortened);
        DestroyWindow(control);
    }
}

TEST_F(TextRecorderTest, APaintOfPartOfAWindowOrATextOutsideItIsNoCut)
{
    HWND label = Create(WC_STATIC, L"A label that fits its box", SS_LEFT, 10, 10, 300, 20, 7);
    Repaint(parent);
    const RECT left{0, 0, 30, 20};
    InvalidateRect(label, &left, TRUE);
    UpdateWindow(label);
    ui.Pump();
    const std::vector<SeenText> seen = texts.Take();
    const SeenText* text = Find(seen, L"A label that fits its box");
    ASSERT_NE(text, nullptr) << "drawn again for the part that changed";
    EXPECT_FALSE(text->Cut()) << "needs " << text->needed << ", shows " << text->shown;

    // A list drawing a row scrolled past its bottom: not seen, so not cut.
    HDC dc = GetDC(label);
    TextOutW(dc, 5, 200, L"scrolled away", 13);
    TextOutW(dc, 280, 2, L"half outside the box", 20);
    ReleaseDC(label, dc);
    const std::vector<SeenText> drawn = texts.Take();
    EXPECT_EQ(Find(drawn, L"scrolled away"), nullptr);
    ASSERT_NE(Find(drawn, L"half outside the box"), nullptr);
    EXPECT_TRUE(Find(drawn, L"half outside the box")->Cut());
    EXPECT_EQ(Find(drawn, L"half outside the box")->window, label);
}

// A face asked for by its cell height keeps its letters inside that cell, as the Windows face it
// stands for does: a tiny 10-pixel time text or a short push button shows the tops of its letters.
// A box shorter than the letters cuts them, unless the text may spill over its box.
TEST_F(TextRecorderTest, LettersTallerThanTheirBoxAreFound)
{
    const struct Case {
        const wchar_t* text;
        int cell;       // the font's cell height (a character height when negative)
        int boxHeight;  // the rectangle drawn in
        UINT format;
        bool cut;
    } cases[] = {
        {L"0h0m0s", 10, 12, DT_LEFT, false},
        {L"Detect External", 10, 10, DT_CENTER, false},
        {L"Hour 2026 Thu", 12, 12, DT_CENTER, false},
        {L"Default", -12, 13, DT_CENTER | DT_VCENTER | DT_SINGLELINE, false},
        {L"0h0m0s", 10, 6, DT_LEFT, true},
        {L"Tall letters", -16, 9, DT_CENTER | DT_VCENTER | DT_SINGLELINE, true},
        {L"Tall letters", -16, 9, DT_LEFT | DT_NOCLIP, false},
    };
    HWND label = Create(WC_STATIC, L"", SS_LEFT, 10, 10, 300, 60, 7);
    Repaint(parent);
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.text << ", cell " << k.cell << " in " << k.boxHeight << " px");
        HFONT font = CreateFont(k.cell, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, ANSI_CHARSET, 0, 0, DEFAULT_QUALITY, 0,
                                L"MS Shell Dlg");
        HDC dc = GetDC(label);
        HGDIOBJ old = SelectObject(dc, font);
        RECT box{2, 20, 200, 20 + k.boxHeight};
        DrawTextW(dc, k.text, -1, &box, k.format);
        SelectObject(dc, old);
        ReleaseDC(label, dc);
        DeleteObject(font);
        const std::vector<SeenText> seen = texts.Take();
        const SeenText* text = Find(seen, k.text);
        ASSERT_NE(text, nullptr);
        EXPECT_GT(text->inkRows, 0);
        EXPECT_EQ(text->CutInHeight(), k.cut) << text->shownRows << " of " << text->inkRows << " rows shown";
    }

    // A push button as short as a dialog's 15-pixel buttons, in the dialogs' 9-point face.
    HFONT dialogFont = CreateFont(-12, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, ANSI_CHARSET, 0, 0, DEFAULT_QUALITY, 0,
                                  L"MS Shell Dlg");
    HWND button = Create(WC_BUTTON, L"Default", BS_PUSHBUTTON, 10, 80, 52, 15, 8);
    SendMessageW(button, WM_SETFONT, reinterpret_cast<WPARAM>(dialogFont), TRUE);
    const SeenText* caption = nullptr;
    const std::vector<SeenText> seen = Repaint(parent);
    for (const SeenText& s : seen)
        if (s.window == button && s.text == L"Default")
            caption = &s;
    ASSERT_NE(caption, nullptr);
    EXPECT_FALSE(caption->CutInHeight()) << caption->shownRows << " of " << caption->inkRows << " rows shown";
    DestroyWindow(button);
    DeleteObject(dialogFont);
}

// A text is read against what lies under its letters: the box it was filled with, or whatever
// was painted there before (a cell's colour, a picture), not the DC's background colour.
TEST_F(TextRecorderTest, ContrastIsMeasuredAgainstWhatLiesUnderTheLetters)
{
    const struct Case {
        COLORREF text, under;
        bool opaque;  // the text's own background fills its cell
        double low, high;
    } cases[] = {
        {RGB(0, 0, 0), RGB(255, 255, 255), false, 20.9, 21.0},
        {RGB(200, 200, 200), RGB(0, 255, 0), false, 1.1, 1.3},
        {RGB(255, 0, 0), RGB(0, 0, 128), false, 3.9, 4.1},
        {RGB(0, 255, 0), RGB(255, 255, 255), false, 1.3, 1.5},
        // An opaque text over green: its own white cell is what it is read against.
        {RGB(0, 0, 0), RGB(0, 255, 0), true, 20.9, 21.0},
    };
    HWND label = Create(WC_STATIC, L"", SS_LEFT, 10, 10, 300, 60, 7);
    Repaint(parent);
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << k.text << " on " << k.under);
        HDC dc = GetDC(label);
        HBRUSH brush = CreateSolidBrush(k.under);
        RECT box{0, 0, 300, 60};
        FillRect(dc, &box, brush);
        DeleteObject(brush);
        SetTextColor(dc, k.text);
        SetBkColor(dc, RGB(255, 255, 255));
        SetBkMode(dc, k.opaque ? OPAQUE : TRANSPARENT);
        RECT line{4, 4, 296, 24};
        DrawTextW(dc, L"Finish", -1, &line, DT_LEFT | DT_SINGLELINE);
        TextOutW(dc, 4, 30, L"Alarm: 3", 8);
        ReleaseDC(label, dc);
        const std::vector<SeenText> seen = texts.Take();
        for (const wchar_t* text : {L"Finish", L"Alarm: 3"}) {
            const SeenText* drawn = Find(seen, text);
            ASSERT_NE(drawn, nullptr) << text;
            EXPECT_TRUE(drawn->backgroundSeen);
            EXPECT_GE(drawn->Contrast(), k.low) << text;
            EXPECT_LE(drawn->Contrast(), k.high) << text;
        }
    }
}

// Where a text lies on the screen, so that a check can tell what stands over it: the box of its
// letters, within the rectangle it was drawn in; unknown for a text drawn into a bitmap first.
TEST_F(TextRecorderTest, ATextIsPlacedWhereItsLettersLieOnTheScreen)
{
    HWND label = Create(WC_STATIC, L"Model", SS_LEFT, 30, 40, 120, 20, 7);
    const std::vector<SeenText> seen = Repaint(parent);
    const SeenText* model = Find(seen, L"Model");
    ASSERT_NE(model, nullptr);
    ASSERT_TRUE(model->placed);
    RECT screen{};
    GetWindowRect(label, &screen);
    EXPECT_EQ(model->box.left, screen.left) << "a left-aligned label starts at its control's edge";
    EXPECT_EQ(model->box.right - model->box.left, model->needed);
    EXPECT_GE(model->box.top, screen.top);
    EXPECT_LE(model->box.bottom, screen.bottom);
    EXPECT_GE(model->box.bottom - model->box.top, model->inkRows);

    // Cut by the rectangle it was drawn in: only what shows of it.
    HDC dc = GetDC(label);
    const RECT clip{50, 2, 70, 18};
    ExtTextOutW(dc, 40, 4, ETO_CLIPPED, &clip, L"Clipped text", 12, nullptr);
    ReleaseDC(label, dc);
    const std::vector<SeenText> clipped = texts.Take();
    const SeenText* text = Find(clipped, L"Clipped text");
    ASSERT_NE(text, nullptr);
    ASSERT_TRUE(text->placed);
    EXPECT_EQ(text->box.left, screen.left + 50);
    EXPECT_EQ(text->box.right, screen.left + 70);

    // Drawn into a bitmap, it lands wherever the bitmap is copied: not placed.
    HDC screenDc = GetDC(label);
    HDC memory = CreateCompatibleDC(screenDc);
    HBITMAP bitmap = CreateCompatibleBitmap(screenDc, 100, 20);
    HGDIOBJ old = SelectObject(memory, bitmap);
    TextOutW(memory, 0, 0, L"In a bitmap", 11);
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(label, screenDc);
    const std::vector<SeenText> offscreen = texts.Take();
    ASSERT_NE(Find(offscreen, L"In a bitmap"), nullptr);
    EXPECT_FALSE(Find(offscreen, L"In a bitmap")->placed);
}

}  // namespace
