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

}  // namespace
