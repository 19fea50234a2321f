// The month calendar clicked as an operator would, on the virtual clock's today.
#include "playback/YMTimeSectionDlg.h"

#include "FakePlaybackHost.h"
#include "PlaybackTestTime.h"
#include "PlaybackTestWindows.h"
#include "automation/Automation.h"
#include "playback/PlaybackMessages.h"
#include "win/Time.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Compared with printed pixels for exact equality, so a change of the calendar's colours has to be
// repeated here.
constexpr COLORREF kHighlight = RGB(1, 54, 160);
constexpr COLORREF kDark = RGB(30, 30, 30);

// Runs a real calendar window under an owner that logs the messages it receives. Tests click
// through the automation session, pump so that the messages are handled, then read the outcome
// three ways: the date the calendar reports, the colour of a day's box in a printed copy of the
// window, and the number of picks that reached the owner.
class MonthCalendar : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(calendar.Create(&owner.window));
        // The fixed click points of the tests, such as the today dot at 235, 139, hold for this
        // size only.
        calendar.MoveWindow(10, 10, 249, 148);
        ui.Pump();
    }
    void TearDown() override { calendar.DestroyWindow(); }
    POINT DayPoint(int day) const
    {
        const RECT box = calendar.DayBox(day);
        return ScreenPoint(calendar.GetSafeHwnd(), box.left + 5, box.top + 5);
    }
    COLORREF DayBack(int day)
    {
        // Pumping first lets a pending repaint finish, so the print shows the state after the last
        // action.
        ui.Pump();
        PrintedWindow printed(calendar.GetSafeHwnd());
        const RECT box = calendar.DayBox(day);
        return printed.Pixel(box.left + 1, box.top + 1);
    }
    // GetDate also reports a day that was clicked only once, so it cannot tell a highlight from a
    // pick; the owner's message count does that.
    std::array<int, 3> Date()
    {
        int year = 0;
        int month = 0;
        int day = 0;
        EXPECT_EQ(calendar.GetDate(year, month, day), 1);
        return {year, month, day};
    }

    // Today is Wednesday 2026-06-10.
    VirtualClockGuard clock{LocalTime(2026, 6, 10, 12, 0, 0) * 1000LL};
    vela::automation::Session ui;
    MessageLog owner;
    // Declared last, so it is built when the virtual clock already runs and is destroyed before
    // the owner and the session.
    CYMTimeSectionDlg calendar;
};

TEST_F(MonthCalendar, StartsOnTodayWithTheTodayDotCellFree)
{
    EXPECT_EQ(Date(), (std::array<int, 3>{2026, 6, 10}));
    EXPECT_EQ(DayBack(10), kHighlight);
    EXPECT_EQ(DayBack(11), kDark);
}

TEST_F(MonthCalendar, ASingleClickHighlightsWithoutTellingTheOwnerAndTheNextReadMakesItChosen)
{
    ui.Click(DayPoint(17));
    ui.Pump();
    EXPECT_EQ(owner.Count(WM_TIMELINE_PICK), 0);
    // The highlight and the colours are checked before Date(), because that read itself turns the
    // highlighted day into the chosen one.
    EXPECT_EQ(calendar.HighlightedDay(), 17);
    EXPECT_EQ(DayBack(17), kHighlight);
    EXPECT_EQ(DayBack(10), kDark) << "today goes back to its own look";
    EXPECT_EQ(Date(), (std::array<int, 3>{2026, 6, 17}));
}

TEST_F(MonthCalendar, ADoubleClickPicksTheDayEveryTime)
{
    ui.DoubleClick(DayPoint(3));
    ui.Pump();
    EXPECT_EQ(owner.Count(WM_TIMELINE_PICK), 1);
    // The same day again: a pick is reported even when the date does not change.
    ui.DoubleClick(DayPoint(3));
    ui.Pump();
    EXPECT_EQ(owner.Count(WM_TIMELINE_PICK), 2);
    EXPECT_EQ(Date(), (std::array<int, 3>{2026, 6, 3}));
}

TEST_F(MonthCalendar, ClicksOutsideTheDaysDoNothing)
{
    // June 2026 starts on a Monday: the Sunday cell of the first row is empty; below the last
    // row and left of the grid lie no days.
    const POINT misses[] = {ScreenPoint(calendar.GetSafeHwnd(), 45, 27), ScreenPoint(calendar.GetSafeHwnd(), 20, 30),
                            ScreenPoint(calendar.GetSafeHwnd(), 150, 2)};
    for (POINT miss : misses) {
        // A double click is the gesture that would pick a day, so a count of 0 shows that the
        // point hit none.
        ui.DoubleClick(miss);
        ui.Pump();
    }
    EXPECT_EQ(owner.Count(WM_TIMELINE_PICK), 0);
    EXPECT_EQ(Date(), (std::array<int, 3>{2026, 6, 10}));
}

TEST_F(MonthCalendar, MonthButtonsStepTheShownMonthWithinTheLimits)
{
    // SetDate takes day, month, year, while GetDate and the expected arrays run year, month, day.
    calendar.SetDate(15, 12, 2999);
    ui.Click(ui.Control(calendar.GetSafeHwnd(), IDC_CALENDAR_NEXT_MONTH));
    ui.Pump();
    // December 2999 is the last month and January 2001 the first; a step beyond either leaves the
    // whole date as it was.
    EXPECT_EQ(Date(), (std::array<int, 3>{2999, 12, 15}));
    ui.Click(ui.Control(calendar.GetSafeHwnd(), IDC_CALENDAR_PREV_MONTH));
    ui.Pump();
    EXPECT_EQ(Date(), (std::array<int, 3>{2999, 11, 15}));

    calendar.SetDate(15, 1, 2001);
    ui.Click(ui.Control(calendar.GetSafeHwnd(), IDC_CALENDAR_PREV_MONTH));
    ui.Pump();
    EXPECT_EQ(Date(), (std::array<int, 3>{2001, 1, 15}));
}

TEST_F(MonthCalendar, ADayTheNewMonthLacksBecomesItsLastDay)
{
    // 31 January becomes 28 February in 2026 but 29 in the leap year 2024. 30 May stays the 30th,
    // since June has that day: only a day past the month's end is reduced.
    const struct {
        int day, month, year;
        bool forward;
        std::array<int, 3> read;
    } cases[] = {
        {31, 1, 2026, true, {2026, 2, 28}}, {31, 1, 2024, true, {2024, 2, 29}}, {31, 3, 2026, false, {2026, 2, 28}},
        {31, 5, 2026, true, {2026, 6, 30}}, {30, 5, 2026, true, {2026, 6, 30}},
    };
    for (const auto& c : cases) {
        calendar.SetDate(c.day, c.month, c.year);
        // The handlers are called directly, so nothing needs pumping before the date is read.
        c.forward ? calendar.OnNextMonth() : calendar.OnPrevMonth();
        EXPECT_EQ(Date(), c.read) << c.day << "." << c.month << "." << c.year;
    }
}

TEST_F(MonthCalendar, TheTodayDotReturnsToTodayWithoutTellingTheOwner)
{
    calendar.SetDate(4, 2, 2019);
    ui.Click(ScreenPoint(calendar.GetSafeHwnd(), 235, 139));
    ui.Pump();
    EXPECT_EQ(owner.Count(WM_TIMELINE_PICK), 0);
    EXPECT_EQ(calendar.ShownYear(), 2026);
    EXPECT_EQ(calendar.ShownMonth(), 6);
    EXPECT_EQ(calendar.HighlightedDay(), 10);
}

TEST_F(MonthCalendar, DatesOutsideTheShownYearsAreTakenAsTheyAreAndPaintWithoutHarm)
{
    const struct {
        int day, month, year;
        int shownAfterNext;
    } cases[] = {{1, 1, 1850, 2}, {40, 14, 3500, 14}, {0, 0, 0, 1}};
    for (const auto& c : cases) {
        calendar.SetDate(c.day, c.month, c.year);
        calendar.OnNextMonth();
        EXPECT_EQ(calendar.ShownMonth(), c.shownAfterNext) << c.year;
        ui.Pump();
        PrintedWindow printed(calendar.GetSafeHwnd());
        // CLR_INVALID is what GDI returns for a pixel it cannot read. This shows that the window
        // still prints, not that the picture is right.
        EXPECT_NE(printed.Pixel(5, 5), CLR_INVALID);
    }
}

// The program's English weekday names in its small face (12 high, 5 wide): each name's opaque cell must end
// inside its header box; a cell filling the whole box is a name cut at both ends.
class WeekdayHostForTest : public FakePlaybackHost {
public:
    // The host owns this font and deletes it in its destructor, so it has to outlive any calendar
    // that draws with it.
    WeekdayHostForTest()
        : small(CreateFont(12, 5, 0, 0, 300, FALSE, FALSE, FALSE, ANSI_CHARSET, 2, 1, DEFAULT_QUALITY, 0x20,
                           L"MS Shell Dlg"))
    {}
    ~WeekdayHostForTest() { DeleteObject(small); }
    std::wstring TranslateText(const wchar_t* key) override
    {
        // The calendar asks by number word, with "Seven" for Sunday; a key not in the table comes
        // back unchanged.
        static const std::pair<std::wstring, std::wstring> names[] = {
            {L"Seven", L"Sun"}, {L"One", L"Mon"},  {L"Two", L"Tue"}, {L"Three", L"Wed"},
            {L"Four", L"Thu"},  {L"Five", L"Fri"}, {L"Six", L"Sat"}};
        for (const auto& [from, to] : names)
            if (from == key)
                return to;
        return key;
    }
    HFONT UiFont(int) override { return small; }
    HFONT small;
};

TEST(MonthCalendarHeader, EveryWeekdayNameStandsWholeInItsBox)
{
    VirtualClockGuard clock{LocalTime(2026, 6, 10, 12, 0, 0) * 1000LL};
    vela::automation::Session ui;
    MessageLog owner;
    // Declared before the calendar, so the host and its font are destroyed after it.
    WeekdayHostForTest host;
    CYMTimeSectionDlg calendar(&host);
    ASSERT_TRUE(calendar.Create(&owner.window));
    calendar.MoveWindow(10, 10, 249, 148);
    ui.Pump();
    PrintedWindow printed(calendar.GetSafeHwnd());
    // The ground colour of a name's text cell. Finding where it begins and ends in a box gives the
    // extent of the name without reading the letters.
    const COLORREF back = RGB(180, 172, 167);
    for (int column = 0; column < 7; ++column) {
        const int left = CYMTimeSectionDlg::kGridRect.left + CYMTimeSectionDlg::kCellWidth * column;
        int first = -1;
        int last = -1;
        for (int x = left; x < left + 26; ++x)
            for (int y = 4; y < 20; ++y)
                if (printed.Pixel(x, y) == back) {
                    // x only grows, so the first match fixes the left edge and the latest match
                    // ends up as the right edge.
                    first = first < 0 ? x : first;
                    last = x;
                }
        ASSERT_GE(first, 0) << "no name in column " << column;
        // The cell must leave at least two pixel columns free on either side of the 26 scanned:
        // first is left + 2 or more, last is left + 23 or less.
        EXPECT_GT(first, left + 1) << "the name is cut on the left in column " << column;
        EXPECT_LT(last, left + 24) << "the name is cut on the right in column " << column;
        // Readable on the grey: the letters' ink is dark, not a grey close to the ground's.
        int darkest = 255;
        // Green alone serves as brightness. The ground has 172 there, so a value below 80 can only
        // come from the ink of the letters.
        for (int x = left; x < left + 26; ++x)
            for (int y = 4; y < 20; ++y)
                darkest = std::min<int>(darkest, GetGValue(printed.Pixel(x, y)));
        EXPECT_LT(darkest, 80) << "column " << column;
    }
    // The window is closed while its owner, its host and the session still exist.
    calendar.DestroyWindow();
}

}  // namespace
