// Track bars, progress bars, up-down controls and scroll bar controls.

#include "ControlsTestSupport.h"

using namespace controltest;
using namespace vela::automation;

namespace {

// Drives track bars, progress bars, up-down controls and scroll bar controls with messages and
// simulated input, then checks their positions and what they report to their parent. The fixture
// records each WM_HSCROLL and WM_VSCROLL as one of these entries, in order of arrival, and
// CodesFrom picks out those of a single control. Up-down controls report through onNotify instead,
// whose return value can refuse a step. Input is only queued by some calls, so the tests pump
// messages before they read a result.
struct Scroll {
    UINT message;
    WORD code;
    int pos;
    HWND from;
};

class SliderCtrlTest : public ControlsTest {
protected:
    void SetUp() override
    {
        // The base fixture is set up first, and the scroll handlers are added to what it prepared.
        ControlsTest::SetUp();
        for (UINT m : {WM_HSCROLL, WM_VSCROLL})
            testsupport::Handlers()[m] = [this, m](HWND, WPARAM w, LPARAM l) {
                // The cast to SHORT keeps the sign of the 16-bit position: a high word of 0xFFFF
                // is stored as -1, not 65535.
                scrolls.push_back(Scroll{m, LOWORD(w), static_cast<SHORT>(HIWORD(w)), reinterpret_cast<HWND>(l)});
                return LRESULT{0};
            };
    }
    std::vector<WORD> CodesFrom(HWND hwnd) const
    {
        std::vector<WORD> out;
        // A control sends its own handle in lParam, which tells the messages of several controls
        // apart.
        for (const auto& s : scrolls)
            if (s.from == hwnd)
                out.push_back(s.code);
        return out;
    }
    std::vector<Scroll> scrolls;
};

TEST_F(SliderCtrlTest, DraggingTheThumbTracksAndEndsAtTheDroppedPosition)
{
    HWND slider = Create(TRACKBAR_CLASS, L"", TBS_HORZ | TBS_AUTOTICKS, 10, 10, 220, 30, 60);
    SendMessageW(slider, TBM_SETRANGE, TRUE, MAKELPARAM(0, 100));
    SendMessageW(slider, TBM_SETPOS, TRUE, 10);
    ASSERT_TRUE(DragSlider(ui, slider, 75));
    const auto codes = CodesFrom(slider);
    ASSERT_GE(codes.size(), 3u);
    EXPECT_EQ(codes.front(), TB_THUMBTRACK);
    // A drag closes with two messages, the final position and then the end of tracking, so the
    // dropped value is looked up in the last entry but one.
    EXPECT_EQ(codes[codes.size() - 2], TB_THUMBPOSITION);
    EXPECT_EQ(codes.back(), TB_ENDTRACK);
    EXPECT_EQ(scrolls[scrolls.size() - 2].pos, 75);
    EXPECT_EQ(scrolls.back().message, static_cast<UINT>(WM_HSCROLL));
}

TEST_F(SliderCtrlTest, ClicksOnTheChannelPageAndKeysStepWithinTheRange)
{
    HWND slider = Create(TRACKBAR_CLASS, L"", TBS_HORZ, 10, 10, 220, 30, 61);
    SendMessageW(slider, TBM_SETRANGEMIN, FALSE, 10);
    SendMessageW(slider, TBM_SETRANGEMAX, TRUE, 50);
    SendMessageW(slider, TBM_SETPAGESIZE, 0, 15);
    SendMessageW(slider, TBM_SETPOS, TRUE, 20);
    RECT c{};
    GetClientRect(slider, &c);
    // Three pixels from the right end is beyond the thumb at both clicks, so each click pages
    // towards the maximum: 20 + 15 = 35, then 35 + 15 = 50.
    POINT right{c.right - 3, c.bottom / 2};
    ClientToScreen(slider, &right);
    ui.Click(right);
    ui.Pump();
    EXPECT_EQ(SendMessageW(slider, TBM_GETPOS, 0, 0), 35);
    ui.Click(right);
    ui.Pump();
    EXPECT_EQ(SendMessageW(slider, TBM_GETPOS, 0, 0), 50) << "paging stops at the maximum";
    // No focus is set here, so the key depends on the clicks having left it with the slider.
    ui.PressKey(VK_HOME);
    ui.Pump();
    EXPECT_EQ(SendMessageW(slider, TBM_GETPOS, 0, 0), 10);
    // A position set by message is held to the range too: 500 becomes 50.
    SendMessageW(slider, TBM_SETPOS, TRUE, 500);
    EXPECT_EQ(SendMessageW(slider, TBM_GETPOS, 0, 0), 50);
    const auto codes = CodesFrom(slider);
    EXPECT_EQ(codes.front(), TB_PAGEDOWN);
}

TEST_F(SliderCtrlTest, ProgressBarKeepsItsPositionInRangeAndDrawsTheFilledPart)
{
    HWND bar = Create(PROGRESS_CLASS, L"", 0, 10, 10, 104, 20, 62);
    SendMessageW(bar, PBM_SETRANGE32, 0, 200);
    EXPECT_EQ(SendMessageW(bar, PBM_SETPOS, 100, 0), 0);
    // PBM_DELTAPOS returns the position before the step, 100; the sum of 600 is then cut to the
    // upper limit of 200.
    EXPECT_EQ(SendMessageW(bar, PBM_DELTAPOS, 500, 0), 100);
    EXPECT_EQ(SendMessageW(bar, PBM_GETPOS, 0, 0), 200);
    SendMessageW(bar, PBM_SETPOS, 50, 0);
    SendMessageW(bar, PBM_SETBARCOLOR, 0, RGB(0, 128, 0));
    ui.Pump();
    HDC screen = CreateDCW(L"DISPLAY", nullptr, nullptr, nullptr);
    // Position 50 of 200 fills a quarter of the 104 pixels, about 26, so x = 10 lies in the filled
    // part and x = 90 well past it.
    POINT filled{10, 10};
    POINT empty{90, 10};
    ClientToScreen(bar, &filled);
    ClientToScreen(bar, &empty);
    EXPECT_EQ(GetPixel(screen, filled.x, filled.y), RGB(0, 128, 0));
    EXPECT_EQ(GetPixel(screen, empty.x, empty.y), GetSysColor(COLOR_3DFACE));
    DeleteDC(screen);
    PBRANGE range{};
    SendMessageW(bar, PBM_GETRANGE, TRUE, reinterpret_cast<LPARAM>(&range));
    EXPECT_EQ(range.iHigh, 200);
}

TEST_F(SliderCtrlTest, UpDownStepsItsBuddyAndAsksBeforeEachStep)
{
    HWND edit = Create(WC_EDIT, L"", WS_BORDER, 10, 10, 80, 22, 63);
    HWND spin = Create(UPDOWN_CLASS, L"", UDS_SETBUDDYINT | UDS_ALIGNRIGHT | UDS_ARROWKEYS, 0, 0, 16, 22, 64);
    SendMessageW(spin, UDM_SETBUDDY, reinterpret_cast<WPARAM>(edit), 0);
    SendMessageW(spin, UDM_SETRANGE32, 0, 3);
    SendMessageW(spin, UDM_SETPOS32, 0, 2);
    EXPECT_EQ(ReadText(edit), L"2");
    int deltas = 0;
    bool refuse = false;
    onNotify = [&](NMHDR* h) -> LRESULT {
        if (h->code == UDN_DELTAPOS) {
            ++deltas;
            // A nonzero answer to UDN_DELTAPOS cancels the step.
            return refuse ? TRUE : 0;
        }
        return 0;
    };
    // The first click goes from 2 to 3. The second cannot move any further but still asks, so with
    // the refused click below the count reaches 3.
    ClickSpin(ui, spin, true);
    ClickSpin(ui, spin, true);
    EXPECT_EQ(ReadText(edit), L"3") << "the position stops at the top of the range";
    refuse = true;
    ClickSpin(ui, spin, false);
    EXPECT_EQ(ReadText(edit), L"3");
    EXPECT_EQ(deltas, 3);
    refuse = false;
    ClickSpin(ui, spin, false);
    EXPECT_EQ(SendMessageW(spin, UDM_GETPOS32, 0, 0), 2);
}

TEST_F(SliderCtrlTest, ScrollBarControlSendsItsCodesAndKeepsItsInfo)
{
    HWND bar = Create(WC_SCROLLBAR, L"", SBS_VERT, 10, 10, 17, 150, 65);
    // Position 120 is out of reach on purpose: with a page of 10 the last position is 99 - 10 + 1
    // = 90.
    SCROLLINFO si{sizeof(SCROLLINFO), SIF_ALL, 0, 99, 10, 120, 0};
    EXPECT_EQ(SetScrollInfo(bar, SB_CTL, &si, TRUE), 90) << "the position is clamped to max - page + 1";
    ASSERT_TRUE(ClickScrollArrow(ui, bar, SB_CTL, false));
    ASSERT_TRUE(ClickScrollArrow(ui, bar, SB_CTL, true));
    // Each arrow click gives a line code followed by SB_ENDSCROLL, and the handler leaves the
    // position alone, so it is still 90 afterwards.
    EXPECT_EQ(CodesFrom(bar), (std::vector<WORD>{SB_LINEUP, SB_ENDSCROLL, SB_LINEDOWN, SB_ENDSCROLL}));
    EXPECT_EQ(GetScrollPos(bar, SB_CTL), 90) << "the owner moves the position, not the bar";
    SetScrollPos(bar, SB_CTL, 5, TRUE);
    int low = -1, high = -1;
    GetScrollRange(bar, SB_CTL, &low, &high);
    EXPECT_EQ(low, 0);
    EXPECT_EQ(high, 99);
    EXPECT_EQ(GetScrollPos(bar, SB_CTL), 5);
}

} // namespace
