// Tab controls, tool tips, date and time pickers and the rich edit, through the automation library.

#include "ControlsTestSupport.h"

using namespace controltest;
using namespace vela::automation;

namespace {

// Exercises tab controls, tool tips, date and time pickers and a rich edit as a user would, with
// clicks, keys and pointer moves, and reads the outcome back through the controls' own messages.
// Notifications arrive through onNotify, whose return value can veto a change, and are also logged
// by control id for NoticesOf and CommandsOf until Clear empties the log. Anything that depends on
// time moves PlatformClock forward and then pumps messages, since a timer takes effect only when
// the queue is processed. The rich edit test also reads pixels from the screen to see what was
// drawn.
class TabCtrlTest : public ControlsTest {};

// Adds the tabs in the order given and returns the same handle, so that a Create call can be
// wrapped in it. The text pointer loses its const only because TCITEMW serves for reading and
// writing alike; an insertion just reads it.
HWND MakeTabs(HWND tab, std::initializer_list<const wchar_t*> names)
{
    int i = 0;
    for (const wchar_t* n : names) {
        TCITEMW item{};
        item.mask = TCIF_TEXT;
        item.pszText = const_cast<LPWSTR>(n);
        SendMessageW(tab, TCM_INSERTITEMW, static_cast<WPARAM>(i++), reinterpret_cast<LPARAM>(&item));
    }
    return tab;
}

TEST_F(TabCtrlTest, ClickingATabAsksFirstThenChanges)
{
    HWND tab = MakeTabs(Create(WC_TABCONTROL, L"", 0, 10, 10, 300, 150, 70), {L"MsgOut", L"TalkOut", L"VmsOut"});
    EXPECT_EQ(SendMessageW(tab, TCM_GETCURSEL, 0, 0), 0);
    bool refuse = false;
    // TRUE in answer to TCN_SELCHANGING keeps the old tab. The lambda refers to refuse itself, so
    // the test can switch the veto on later.
    onNotify = [&](NMHDR* h) -> LRESULT { return h->code == TCN_SELCHANGING && refuse ? TRUE : 0; };
    ASSERT_TRUE(SelectTab(ui, tab, 2));
    // The list is compared whole: the question comes first, then the change, then the click, with
    // nothing in between.
    EXPECT_EQ(NoticesOf(70), (std::vector<UINT>{TCN_SELCHANGING, TCN_SELCHANGE, NM_CLICK}));
    refuse = true;
    EXPECT_FALSE(SelectTab(ui, tab, 1));
    EXPECT_EQ(SendMessageW(tab, TCM_GETCURSEL, 0, 0), 2);
    // The log still holds the clicks above and must be emptied before the program's own change is
    // checked for silence.
    Clear();
    // TCM_SETCURSEL returns the tab selected before, which is still 2 because the change to tab 1
    // was refused.
    EXPECT_EQ(SendMessageW(tab, TCM_SETCURSEL, 0, 0), 2);
    EXPECT_TRUE(NoticesOf(70).empty()) << "the program's own change is not reported";

    RECT page{0, 0, 300, 150};
    // FALSE asks for the page area inside a given window rectangle; TRUE would work the other way
    // round.
    SendMessageW(tab, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&page));
    RECT first{};
    SendMessageW(tab, TCM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&first));
    EXPECT_GE(page.top, first.bottom) << "the page starts below the tabs";
    // There are only three tabs, so index 9 has no rectangle and the message reports failure.
    EXPECT_EQ(SendMessageW(tab, TCM_GETITEMRECT, 9, reinterpret_cast<LPARAM>(&first)), FALSE);
}

TEST_F(TabCtrlTest, MultiLineFixedWidthTabsWrapIntoRows)
{
    HWND tab = Create(WC_TABCONTROL, L"", TCS_MULTILINE | TCS_FIXEDWIDTH, 10, 10, 200, 150, 71);
    // Tabs of 60 pixels fit three to a row in a width of 200, so five tabs need two rows.
    SendMessageW(tab, TCM_SETITEMSIZE, 0, MAKELPARAM(60, 20));
    MakeTabs(tab, {L"One", L"Two", L"Three", L"Four", L"Five"});
    EXPECT_EQ(SendMessageW(tab, TCM_GETROWCOUNT, 0, 0), 2);
    RECT a{}, b{};
    SendMessageW(tab, TCM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&a));
    SendMessageW(tab, TCM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&b));
    EXPECT_EQ(a.right - a.left, 60);
    EXPECT_EQ(b.left, a.right);
}

// A tip by the pointer near the monitor's edges (the right tool column of a full-screen window,
// the bottom row) is shown wholly on the monitor, left of or above the pointer where it would
// cross an edge, and never over the pointer.
TEST_F(TabCtrlTest, ToolTipsNearTheMonitorsEdgesStayWhollyOnItLeftOfOrAboveThePointer)
{
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    ASSERT_TRUE(GetMonitorInfoW(MonitorFromWindow(parent, MONITOR_DEFAULTTOPRIMARY), &monitor));
    const RECT screen = monitor.rcMonitor;
    // The parent is stretched over the whole monitor so that buttons at the edges of its client
    // area lie near the monitor's edges.
    SetWindowPos(parent, nullptr, screen.left, screen.top, screen.right - screen.left, screen.bottom - screen.top,
                 SWP_NOZORDER);
    RECT client{};
    GetClientRect(parent, &client);
    struct Case {
        const char* where;
        POINT at;  // the button's top left corner in the parent's client area
        bool flipLeft;
        bool flipUp;
    };
    // The buttons are 30 by 24 pixels, so subtracting 30 or 24 sets them flush against the right
    // or bottom edge.
    const Case cases[] = {
        {"the middle", {client.right / 2, client.bottom / 2}, false, false},
        {"the right edge", {client.right - 30, client.bottom / 2}, true, false},
        {"the bottom edge", {client.right / 2, client.bottom - 24}, false, true},
        {"the bottom right corner", {client.right - 30, client.bottom - 24}, true, true},
    };
    HWND tip = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASS, L"", WS_POPUP | TTS_ALWAYSTIP, 0, 0, 0, 0, parent,
                               nullptr, nullptr, nullptr);
    SendMessageW(tip, TTM_SETDELAYTIME, TTDT_INITIAL, 100);
    for (const Case& c : cases) {
        HWND button = Create(WC_BUTTON, L"Set", BS_PUSHBUTTON, c.at.x, c.at.y, 30, 24, 73);
        TTTOOLINFOW ti{};
        ti.cbSize = sizeof ti;
        // TTF_IDISHWND makes uId a window handle, and TTF_SUBCLASS lets the tip watch that
        // window's mouse messages itself, so the test relays none.
        ti.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
        ti.hwnd = parent;
        ti.uId = reinterpret_cast<UINT_PTR>(button);
        ti.lpszText = const_cast<LPWSTR>(L"Settings of the local client");
        ASSERT_TRUE(SendMessageW(tip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&ti)));
        const POINT pointer = Session::CentreOf(button);
        ui.MoveTo(pointer);
        // The clock goes 200 ms ahead, past the initial delay of 100 set above.
        PlatformClock::Advance(200);
        ASSERT_TRUE(ui.PumpUntil([&] { return IsWindowVisible(tip) != FALSE; }, 200)) << c.where;
        RECT shown{};
        GetWindowRect(tip, &shown);
        EXPECT_TRUE(shown.left >= screen.left && shown.top >= screen.top && shown.right <= screen.right &&
                    shown.bottom <= screen.bottom)
            << "the tip at " << c.where << " is wholly on the monitor: " << shown.left << "," << shown.top << " "
            << shown.right << "," << shown.bottom;
        EXPECT_FALSE(PtInRect(&shown, pointer)) << "the tip at " << c.where << " is not under the pointer";
        // Both comparisons are equalities, so a tip that moves left or up where there is room
        // fails just as one that stays put at an edge does.
        EXPECT_EQ(shown.right <= pointer.x, c.flipLeft) << "the tip at " << c.where << " left of the pointer";
        EXPECT_EQ(shown.bottom <= pointer.y, c.flipUp) << "the tip at " << c.where << " above the pointer";
        // hwnd and uId identify the tool to delete. It is removed while its button still exists,
        // because the next case registers a new one.
        SendMessageW(tip, TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&ti));
        DestroyWindow(button);
        // The pointer is parked in the top left corner, away from all the button positions, so the
        // next case starts with a fresh move onto its button.
        ui.MoveTo(POINT{screen.left + 5, screen.top + 5});
        ui.Pump();
    }
    DestroyWindow(tip);
}

TEST_F(TabCtrlTest, ToolTipShowsAfterTheInitialDelayAndHidesOnAPress)
{
    HWND button = Create(WC_BUTTON, L"Hover", BS_PUSHBUTTON, 10, 10, 80, 24, 72);
    HWND tip = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASS, L"", WS_POPUP | TTS_ALWAYSTIP, 0, 0, 0, 0, parent, nullptr,
        nullptr, nullptr);
    TTTOOLINFOW ti{};
    ti.cbSize = sizeof ti;
    ti.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    ti.hwnd = parent;
    ti.uId = reinterpret_cast<UINT_PTR>(button);
    ti.lpszText = const_cast<LPWSTR>(L"Start the recording");
    ASSERT_TRUE(SendMessageW(tip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&ti)));
    SendMessageW(tip, TTM_SETDELAYTIME, TTDT_INITIAL, 300);
    SendMessageW(tip, TTM_ACTIVATE, TRUE, 0);
    EXPECT_EQ(SendMessageW(tip, TTM_GETTOOLCOUNT, 0, 0), 1);

    ui.MoveTo(Session::CentreOf(button));
    ui.Pump();
    EXPECT_FALSE(IsWindowVisible(tip));
    // 250 ms of the 300 ms delay have passed here, so the tip must still be hidden; the wait
    // further down covers the rest.
    PlatformClock::Advance(250);
    ui.Pump();
    EXPECT_FALSE(IsWindowVisible(tip)) << "not before the initial delay";
    EXPECT_TRUE(ui.PumpUntil([&] { return IsWindowVisible(tip) != FALSE; }, 200));
    wchar_t text[80]{};
    // The copy keeps the fields that identify the tool but points to a buffer of its own, so
    // TTM_GETTEXTW writes there and not into the string literal. The 80 passed with it is the size
    // of that buffer.
    TTTOOLINFOW query = ti;
    query.lpszText = text;
    SendMessageW(tip, TTM_GETTEXTW, 80, reinterpret_cast<LPARAM>(&query));
    EXPECT_STREQ(text, L"Start the recording");

    ui.Click(button);
    ui.Pump();
    EXPECT_FALSE(IsWindowVisible(tip));

    // The click opens a modal dialog, which disables the window: the tip the pointer resting on
    // the button asks for again does not come over the dialog's time.
    ui.MoveTo(POINT{Session::CentreOf(button).x, Session::CentreOf(button).y + 60});
    ui.Pump();
    ui.MoveTo(Session::CentreOf(button));
    ui.Pump();
    // The parent is disabled after the hover begins but before the delay runs out, so the state
    // that counts is the one at the moment the tip is due.
    EnableWindow(parent, FALSE);
    PlatformClock::Advance(1000);
    ui.Pump();
    EXPECT_FALSE(IsWindowVisible(tip)) << "a tip over the window a modal dialog disabled";
    EnableWindow(parent, TRUE);

    ti.lpszText = const_cast<LPWSTR>(L"Stop");
    SendMessageW(tip, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&ti));
    SendMessageW(tip, TTM_GETTEXTW, 80, reinterpret_cast<LPARAM>(&query));
    EXPECT_STREQ(text, L"Stop");
    SendMessageW(tip, TTM_ACTIVATE, FALSE, 0);
    // Two pixels to the side is still on the button: the pointer moves, yet an inactive tip must
    // not answer it.
    ui.MoveTo(POINT{Session::CentreOf(button).x + 2, Session::CentreOf(button).y});
    ui.Pump();
    PlatformClock::Advance(1000);
    ui.Pump();
    EXPECT_FALSE(IsWindowVisible(tip)) << "an inactive tool tip stays hidden";
    DestroyWindow(tip);
}

TEST_F(TabCtrlTest, DatePickerTakesTypedFieldsAndReportsEachChange)
{
    HWND picker = Create(DATETIMEPICK_CLASS, L"", DTS_SHORTDATEFORMAT, 10, 10, 133, 21, 73);
    SYSTEMTIME st{2024, 2, 0, 10, 0, 0, 0, 0};
    ASSERT_TRUE(SendMessageW(picker, DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&st)));
    std::vector<SYSTEMTIME> changes;
    onNotify = [&](NMHDR* h) -> LRESULT {
        if (h->code == DTN_DATETIMECHANGE)
            changes.push_back(reinterpret_cast<NMDATETIMECHANGE*>(h)->st);
        return 0;
    };
    // Fields count from zero, so 2 is the day. 31 does not exist in February 2024 and is brought
    // down to 29.
    TypeIntoDateTimeField(ui, picker, 2, L"31"); // the day field of yyyy-MM-dd
    SYSTEMTIME got{};
    ASSERT_EQ(SendMessageW(picker, DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&got)), static_cast<LRESULT>(GDT_VALID));
    EXPECT_EQ(got.wDay, 29) << "February 2024 has 29 days";
    ASSERT_FALSE(changes.empty());
    EXPECT_EQ(changes.back().wDay, 29);
    // Left goes from the day to the month field, and Up then turns February into March while the
    // day stays 29.
    ui.PressKey(VK_LEFT);
    ui.PressKey(VK_UP);
    ui.Pump();
    SendMessageW(picker, DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&got));
    EXPECT_EQ(got.wMonth, 3);
    EXPECT_EQ(got.wDay, 29);
    // Month 13 makes the whole date invalid, and the message must refuse it.
    SYSTEMTIME bad{2024, 13, 0, 1, 0, 0, 0, 0};
    EXPECT_FALSE(SendMessageW(picker, DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&bad)));
}

TEST_F(TabCtrlTest, TimePickerSpinsTheSelectedFieldAndTheCalendarPicksADay)
{
    HWND time = Create(DATETIMEPICK_CLASS, L"", DTS_TIMEFORMAT | DTS_UPDOWN, 10, 10, 133, 21, 74);
    // With 23:59:59 a carry would show at once: one step up on the seconds must give 23:59:00 and
    // leave the minute alone.
    SYSTEMTIME st{2024, 5, 0, 1, 23, 59, 59, 0};
    SendMessageW(time, DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&st));
    ui.Click(time);
    ui.Pump();
    ui.PressKey(VK_END); // seconds
    ui.PressKey(VK_UP);
    ui.Pump();
    SYSTEMTIME got{};
    SendMessageW(time, DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&got));
    EXPECT_EQ(got.wSecond, 0) << "fields wrap on their own";
    EXPECT_EQ(got.wMinute, 59);

    HWND date = Create(DATETIMEPICK_CLASS, L"", DTS_SHORTDATEFORMAT, 10, 60, 133, 21, 75);
    SYSTEMTIME day{2024, 5, 0, 1, 0, 0, 0, 0};
    SendMessageW(date, DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&day));
    RECT c{};
    GetClientRect(date, &c);
    // Eight pixels from the right edge lies on the button that drops the calendar.
    POINT button{c.right - 8, c.bottom / 2};
    ClientToScreen(date, &button);
    ui.Click(button);
    ui.Pump();
    HWND calendar = nullptr;
    // The calendar is a top-level window, so it is looked for among all of them by class name. The
    // lambda captures nothing, because EnumWindows takes a plain function pointer, and hands its
    // find back through the LPARAM.
    EnumWindows([](HWND h, LPARAM p) {
        wchar_t name[32]{};
        GetClassNameW(h, name, 32);
        if (IsWindowVisible(h) && std::wstring(name) == L"VelaMonthCalendar")
            *reinterpret_cast<HWND*>(p) = h;
        return TRUE;
    }, reinterpret_cast<LPARAM>(&calendar));
    ASSERT_TRUE(calendar);
    // May 2024 starts on a Wednesday: the 15th is in the third week's Wednesday column.
    RECT cal{};
    GetClientRect(calendar, &cal);
    // The calendar is a grid of seven columns and eight rows: two rows of headings, then the
    // weeks.
    const int cell = cal.right / 7;
    const int row = (cal.bottom - 2) / 8;
    // Column 3 is Wednesday, counting from Sunday as 0. The third week is row 2 of the weeks,
    // below the two heading rows, so row 4 of the grid; the half cells aim at the middle.
    POINT fifteenth{3 * cell + cell / 2, (2 + 2) * row + row / 2};
    ClientToScreen(calendar, &fifteenth);
    ui.Click(fifteenth);
    ui.Pump();
    SendMessageW(date, DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&got));
    EXPECT_EQ(got.wDay, 15);
    EXPECT_EQ(got.wDayOfWeek, 3);
    EXPECT_FALSE(IsWindowVisible(calendar));
}

TEST_F(TabCtrlTest, RichEditKeepsColouredRunsAndScrollsToTheEnd)
{
    HWND log = Create(RICHEDIT_CLASS, L"", ES_MULTILINE | ES_READONLY | WS_VSCROLL | ES_AUTOVSCROLL, 10, 10, 300, 60, 76);
    // Whatever was logged so far is dropped, so that the later check for silence covers just the
    // appended text and the scrolling.
    Clear();
    SendMessageW(log, EM_SETBKGNDCOLOR, 0, RGB(0, 0, 0));
    // Nine green lines are followed by one red line, so the last line can be told apart by its
    // text and by its colour.
    for (int i = 0; i < 10; ++i)
        AppendColoured(log, i == 9 ? L"ALARM\r\n" : L"line\r\n", i == 9 ? RGB(255, 0, 0) : RGB(0, 255, 0));
    SendMessageW(log, WM_VSCROLL, SB_BOTTOM, 0);
    ui.Pump();
    EXPECT_TRUE(CommandsOf(76).empty()) << "a rich edit reports changes only when asked to";
    // The control is only 60 pixels high, so showing the end of the text pushes the first lines
    // out of view.
    EXPECT_GT(SendMessageW(log, EM_GETFIRSTVISIBLELINE, 0, 0), 5);

    // Each line break counts as two characters here: "line" and its break make six, nine of them
    // 54, and the five letters of ALARM end at 59.
    CHARRANGE range{54, 59}; // nine lines of six characters come first
    SendMessageW(log, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&range));
    CHARFORMATW cf{};
    cf.cbSize = sizeof cf;
    SendMessageW(log, EM_GETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&cf));
    EXPECT_EQ(cf.crTextColor, RGB(255, 0, 0));
    EXPECT_EQ(ReadText(log).substr(54, 5), L"ALARM");

    HDC screen = CreateDCW(L"DISPLAY", nullptr, nullptr, nullptr);
    RECT c{};
    GetClientRect(log, &c);
    int red = 0, green = 0, black = 0;
    // The left 60 columns are scanned over the full height, where each line begins. Only exact
    // colours count, so blended pixels at the edges of letters are in none of the three sums.
    for (int y = 0; y < c.bottom; ++y)
        for (int x = 0; x < 60; ++x) {
            POINT p{x, y};
            ClientToScreen(log, &p);
            const COLORREF px = GetPixel(screen, p.x, p.y);
            red += px == RGB(255, 0, 0);
            green += px == RGB(0, 255, 0);
            black += px == RGB(0, 0, 0);
        }
    DeleteDC(screen);
    // Red shows that the last line is in view, and green that at least one earlier line is still
    // above it.
    EXPECT_GT(red, 0);
    EXPECT_GT(green, 0);
    EXPECT_GT(black, red + green) << "the background colour fills the rest";
}

} // namespace
