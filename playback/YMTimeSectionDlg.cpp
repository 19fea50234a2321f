/*
 * Draws a month of days and keeps two dates apart: the shown month with its highlighted day, which
 * clicks and the month buttons move, and the chosen date, which a double click, SetDate or GetDate
 * sets. The paint code and the mouse code both get a day's place from the same grid constants and
 * the CalendarMonth functions, so drawing and hit-testing agree. A double click stores the date
 * first and then tells the parent, which can read it back while it handles the message.
 */
#include "YMTimeSectionDlg.h"

#include "CalendarMonth.h"
#include "PlaybackDrawing.h"
#include "PlaybackHost.h"
#include "PlaybackMessages.h"
#include "res/PlaybackResources.h"
#include "skin/SkinTableControls.h"
#include "skin/SkinTables.h"
#include "win/Contrast.h"
#include "win/Time.h"

#include <algorithm>
#include <ctime>
#include <string>

namespace {

constexpr COLORREF kGrey = RGB(150, 150, 150);
constexpr COLORREF kDark = RGB(30, 30, 30);
constexpr COLORREF kHighlight = RGB(1, 54, 160);
constexpr COLORREF kTodayText = RGB(214, 22, 192);
constexpr COLORREF kChosenText = RGB(255, 0, 0);
constexpr COLORREF kHeaderBack = RGB(180, 172, 167);
constexpr int kPrevMonthEntry = 23;
constexpr int kNextMonthEntry = 22;
constexpr int kDayBitmapEntry = 6;  // "day_01.bmp"
// Indexed by grid column, so the order has to match the column that CellOfDay gives each weekday.
constexpr const wchar_t* kWeekdayKeys[] = {L"Seven", L"One", L"Two", L"Three", L"Four", L"Five", L"Six"};

std::tm Today()
{
    std::tm local{};
    PlatformLocalTime(PlatformTime(), &local);
    return local;
}

}  // namespace

BEGIN_MESSAGE_MAP(CYMTimeSectionDlg, CDialog)
ON_WM_CREATE()
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONDBLCLK()
ON_WM_CTLCOLOR()
ON_COMMAND(IDC_CALENDAR_PREV_MONTH, &CYMTimeSectionDlg::OnPrevMonth)
ON_COMMAND(IDC_CALENDAR_NEXT_MONTH, &CYMTimeSectionDlg::OnNextMonth)
END_MESSAGE_MAP()

CYMTimeSectionDlg::CYMTimeSectionDlg(IPlaybackHost* host)
    : host(host), highlightBrush(CreateSolidBrush(kHighlight)), darkBrush(CreateSolidBrush(kDark))
{
    // Everything starts on today, but chosen stays 0, so no day takes the chosen look before a
    // double click or SetDate.
    const std::tm today = Today();
    chosenDay = highlightedDay = today.tm_mday;
    chosenMonth = shownMonth = today.tm_mon + 1;
    chosenYear = shownYear = today.tm_year + 1900;
}

CYMTimeSectionDlg::~CYMTimeSectionDlg()
{
    // The window goes first, while the brushes its painting uses still exist.
    if (GetSafeHwnd() != nullptr)
        DestroyWindow();
    DeleteObject(highlightBrush);
    DeleteObject(darkBrush);
}

BOOL CYMTimeSectionDlg::Create(CWnd* parent)
{
    RegisterPlaybackResources();
    return CDialog::Create(IDD_PLAYBACK_MONTH, parent);
}

int CYMTimeSectionDlg::OnCreate(LPCREATESTRUCT create)
{
    // Returning -1 from here makes the creation of the window fail.
    if (CDialog::OnCreate(create) == -1)
        return -1;
    CClientDC dc(this);
    CreatePlaybackSkinButton(&prevMonth, kPrevMonthEntry, this, &dc);
    CreatePlaybackSkinButton(&nextMonth, kNextMonthEntry, this, &dc);
    background = GetPlaybackSkinBitmap(kDayBitmapEntry);
    return 0;
}

BOOL CYMTimeSectionDlg::PreTranslateMessage(MSG* msg)
{
    // Enter and Escape are swallowed, because a dialog would otherwise turn them into OK and
    // Cancel and close the calendar inside its page.
    if (msg->message == WM_KEYDOWN && (msg->wParam == VK_RETURN || msg->wParam == VK_ESCAPE))
        return TRUE;
    return CDialog::PreTranslateMessage(msg);
}

HFONT CYMTimeSectionDlg::SmallFont() const
{
    // Null without a host; the callers then draw with the font the device context already has.
    return host != nullptr ? host->UiFont(2) : nullptr;
}

RECT CYMTimeSectionDlg::LabelBox(int column, int row)
{
    const int left = kGridRect.left + kCellWidth * column;
    const int top = kGridRect.top + kCellHeight * row;
    // The label is 26 x 18 in a cell of 30 x 21, which leaves a gap between neighbours. Column 2,
    // row 1 gives left 102, top 45, right 128 and bottom 63.
    return RECT{left, top, left + 26, top + 18};
}

RECT CYMTimeSectionDlg::DayBox(int day) const
{
    const int cell = CellOfDay(shownYear, shownMonth, day);
    if (cell < 0)
        return RECT{};
    // Cells are numbered row by row from the top left, so cell 9 is column 2 of row 1.
    return LabelBox(cell % kCalendarColumns, cell / kCalendarColumns);
}

bool CYMTimeSectionDlg::IsToday(int year, int month, int day) const
{
    const std::tm today = Today();
    return year == today.tm_year + 1900 && month == today.tm_mon + 1 && day == today.tm_mday;
}

// Chosen is tested before today, in keeping with OnPaint, where the chosen day is drawn over
// today's. A different order here would change a day's colour as soon as the highlight left it.
CYMTimeSectionDlg::DayLook CYMTimeSectionDlg::RestingLook(int day) const
{
    if (chosen && chosenYear == shownYear && chosenMonth == shownMonth && chosenDay == day)
        return DayLook::Chosen;
    return IsToday(shownYear, shownMonth, day) ? DayLook::Today : DayLook::Plain;
}

void CYMTimeSectionDlg::DrawDay(HDC dc, int day, DayLook look)
{
    const RECT box = DayBox(day);
    // A day the shown month does not have gets an empty box and is not drawn.
    if (box.right <= box.left)
        return;
    const std::wstring text = std::to_wstring(day);
    switch (look) {
    case DayLook::Plain:
        // Each look fills the whole box before the text, so a day can be drawn over its former
        // look without repainting the background.
        FillRect(dc, &box, darkBrush);
        DrawBoxText(dc, text, box, kGrey, kDark);
        break;
    case DayLook::Today:
        FillRect(dc, &box, darkBrush);
        DrawBoxText(dc, text, box, kTodayText, kDark);
        break;
    case DayLook::Chosen:
        FillRect(dc, &box, darkBrush);
        DrawBoxText(dc, text, box, kChosenText, kDark);
        break;
    case DayLook::Highlight:
        FillRect(dc, &box, highlightBrush);
        DrawBoxText(dc, text, box, kGrey, kHighlight);
        break;
    }
}

BOOL CYMTimeSectionDlg::OnEraseBkgnd(CDC*)
{
    // Reports the background as erased, which avoids a flash before OnPaint copies the bitmap over
    // it.
    return TRUE;
}

void CYMTimeSectionDlg::OnPaint()
{
    CPaintDC paint(this);
    const HDC dc = paint.GetSafeHdc();
    const HFONT font = SmallFont();
    const HGDIOBJ oldFont = font != nullptr ? SelectObject(dc, font) : nullptr;
    CRect client;
    GetClientRect(&client);
    if (background != nullptr) {
        const HDC source = CreateCompatibleDC(dc);
        const HGDIOBJ old = SelectObject(source, background);
        BitBlt(dc, 0, 0, client.Width(), client.Height(), source, 0, 0, SRCCOPY);
        // The bitmap is taken out of the memory context before that is deleted, as it is kept for
        // the next paint.
        SelectObject(source, old);
        DeleteDC(source);
    }
    // The year takes the upper half of the box, from 52 to 74, and the month the lower, from 74 to
    // 96.
    const RECT yearBox{kYearMonthRect.left, kYearMonthRect.top, kYearMonthRect.right,
                       (kYearMonthRect.top + kYearMonthRect.bottom) / 2};
    const RECT monthBox{kYearMonthRect.left, yearBox.bottom, kYearMonthRect.right, kYearMonthRect.bottom};
    // The calendar's grey, made dark enough to read on the white of this box.
    const COLORREF yearText = vela::ui::ReadableShade(RGB(255, 255, 255), kGrey);
    DrawBoxText(dc, std::to_wstring(shownYear), yearBox, yearText, RGB(255, 255, 255));
    DrawBoxText(dc, std::to_wstring(shownMonth), monthBox, yearText, RGB(255, 255, 255));

    const int length = MonthLength(shownYear, shownMonth);
    // The looks are laid over each other: all days plain, then today, then the chosen day, then
    // the highlight. The last one drawn wins when they fall on the same day.
    for (int day = 1; day <= length; ++day)
        DrawDay(dc, day, DayLook::Plain);
    const std::tm today = Today();
    if (shownYear == today.tm_year + 1900 && shownMonth == today.tm_mon + 1)
        DrawDay(dc, today.tm_mday, DayLook::Today);
    // SetDate takes any day unchecked, so one beyond the month's length is filtered out here.
    if (chosen && chosenYear == shownYear && chosenMonth == shownMonth && chosenDay <= length)
        DrawDay(dc, chosenDay, DayLook::Chosen);
    if (highlightedDay >= 1 && highlightedDay <= length)
        DrawDay(dc, highlightedDay, DayLook::Highlight);

    for (int i = 0; i < kCalendarColumns; ++i) {
        const RECT box{kGridRect.left + kCellWidth * i, 3, kGridRect.left + kCellWidth * i + 26, 21};
        // Without a host the untranslated key itself is drawn.
        const std::wstring name = host != nullptr ? host->TranslateText(kWeekdayKeys[i]) : kWeekdayKeys[i];
        // Dark on the header's grey: the grey text laid out for it could not be read there.
        DrawBoxText(dc, name, box, kDark, kHeaderBack);
    }

    const HPEN pen = CreatePen(PS_SOLID, 1, kGrey);
    const HGDIOBJ oldPen = SelectObject(dc, pen);
    const HGDIOBJ oldBrush = SelectObject(dc, darkBrush);
    // Drawn after the days, inside the grid's last cell, which starts at 222, 129. Clicks are
    // tested against the larger kTodayDotRect.
    Ellipse(dc, 227, 132, 243, 146);
    SelectObject(dc, oldBrush);
    // The pen has to be out of the context before it is deleted, since GDI does not delete a
    // selected one.
    SelectObject(dc, oldPen);
    DeleteObject(pen);
    if (oldFont != nullptr)
        SelectObject(dc, oldFont);
}

// Gives 0 for a point outside the grid, which both mouse handlers take as no day.
int CYMTimeSectionDlg::DayAt(CPoint point) const
{
    if (!PtInRect(&kGridRect, point))
        return 0;
    // PtInRect leaves out the right and bottom edges, so x is at most 248 and y at most 147. That
    // gives column 6 and row 5 at the most, always a cell of the 7 x 6 grid.
    const int column = (point.x - kGridRect.left) / kCellWidth;
    const int row = (point.y - kGridRect.top) / kCellHeight;
    return DayInCell(shownYear, shownMonth, column, row);
}

void CYMTimeSectionDlg::RepaintDays()
{
    // The weekday names above the grid do not depend on the month and are left alone.
    InvalidateRect(&kYearMonthRect, FALSE);
    InvalidateRect(&kGridRect, FALSE);
}

// Moves the highlight by drawing just the two boxes concerned, straight to the window. The chosen
// date stays as it was and the parent is not told.
void CYMTimeSectionDlg::OnLButtonDown(UINT flags, CPoint point)
{
    if (PtInRect(&kGridRect, point)) {
        SetCursor(LoadCursorW(nullptr, IDC_HAND));
        const int day = DayAt(point);
        if (day != 0) {
            CClientDC client(this);
            const HDC dc = client.GetSafeHdc();
            const HFONT font = SmallFont();
            const HGDIOBJ oldFont = font != nullptr ? SelectObject(dc, font) : nullptr;
            // The old highlight gets its resting look back before highlightedDay changes, because
            // afterwards its number is lost.
            if (highlightedDay >= 1 && highlightedDay <= MonthLength(shownYear, shownMonth))
                DrawDay(dc, highlightedDay, RestingLook(highlightedDay));
            highlightedDay = day;
            DrawDay(dc, day, DayLook::Highlight);
            if (oldFont != nullptr)
                SelectObject(dc, oldFont);
        }
    }
    // The dot's cell is the grid's last, which never holds a day.
    if (PtInRect(&kTodayDotRect, point)) {
        const std::tm today = Today();
        shownYear = today.tm_year + 1900;
        shownMonth = today.tm_mon + 1;
        // Only the view and the highlight go to today; the date becomes the chosen one when
        // GetDate is called.
        highlightedDay = today.tm_mday;
        RepaintDays();
    }
    CDialog::OnLButtonDown(flags, point);
}

void CYMTimeSectionDlg::OnLButtonDblClk(UINT flags, CPoint point)
{
    const int day = DayAt(point);
    if (day != 0) {
        chosenYear = shownYear;
        chosenMonth = shownMonth;
        chosenDay = day;
        highlightedDay = day;
        chosen = 1;
        // The whole grid is drawn again: the day chosen before takes its resting look.
        RepaintDays();
        // SendMessage returns only after the parent has handled the message, so the new date must
        // be complete before this call.
        if (CWnd* parent = GetParent())
            parent->SendMessage(WM_TIMELINE_PICK, 0, 0);
    }
    CDialog::OnLButtonDblClk(flags, point);
}

HBRUSH CYMTimeSectionDlg::OnCtlColor(CDC* dc, CWnd*, UINT)
{
    dc->SetBkMode(TRANSPARENT);
    // The empty brush keeps child controls from filling their background, so the calendar's bitmap
    // stays visible behind them.
    return static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
}

// Takes day, month, year, while GetDate hands back year, month, day. It may be called before the
// window exists, and it sends no WM_TIMELINE_PICK.
void CYMTimeSectionDlg::SetDate(int day, int month, int year)
{
    chosenDay = highlightedDay = day;
    chosenMonth = shownMonth = month;
    chosenYear = shownYear = year;
    chosen = 1;
    if (GetSafeHwnd() != nullptr)
        RepaintDays();
}

int CYMTimeSectionDlg::GetDate(int& year, int& month, int& day)
{
    year = shownYear;
    month = shownMonth;
    day = highlightedDay;
    // Reading also commits: with 5 March chosen and April shown with the 5th highlighted, 5 April
    // is returned and becomes the chosen date. The chosen flag is not touched, so without an
    // earlier pick the day still gets no chosen look.
    if (year != chosenYear || month != chosenMonth || day != chosenDay) {
        chosenYear = year;
        chosenMonth = month;
        chosenDay = day;
        if (GetSafeHwnd() != nullptr)
            RepaintDays();
    }
    return 1;
}

// A highlighted day the new month does not have (the 31st shown in February) becomes the
// month's last day, so that the date read back exists.
void CYMTimeSectionDlg::OnPrevMonth()
{
    // The lower bound of 1 keeps the highlight a valid day number even if the month length came
    // back as 0.
    if (StepMonthBack(shownYear, shownMonth))
        highlightedDay = std::min(highlightedDay, std::max(1, MonthLength(shownYear, shownMonth)));
    Invalidate(FALSE);
}

void CYMTimeSectionDlg::OnNextMonth()
{
    // The shortened day is not restored later: 31 January becomes 28 February in a common year and
    // then 28 March.
    if (StepMonthOn(shownYear, shownMonth))
        highlightedDay = std::min(highlightedDay, std::max(1, MonthLength(shownYear, shownMonth)));
    Invalidate(FALSE);
}
