// "SysDateTimePick32": a date or a time shown in fields (year, month, day, hours...), each
// changed by typing digits or with the arrow keys, the up-down buttons, or a month calendar
// that drops down below date pickers.

#include "controls/Control.h"

#include "win/Dialogs.h"
#include "win/Time.h"

#include <algorithm>
#include <string>
#include <vector>

namespace vela::ui::controls {

namespace {

// Width in pixels of the strip at the right edge that holds the drop-down or up-down button.
// ButtonRect uses it for both painting and hit testing.
constexpr int kDateButtonWidth = 17;
// Width in pixels kept at the left for the DTS_SHOWNONE check box. The 13-pixel box is drawn from
// 3 to 16, so it fits, and a click anywhere in the strip toggles it.
constexpr int kCheckWidth = 18;
// Sent by the calendar to its picker. When wParam is TRUE, lParam points to a SYSTEMTIME on the
// sender's stack, so this must be sent and never posted.
constexpr UINT kCalendarChose = WM_USER + 0x7F20; // wParam: TRUE chosen; lParam: day
// Sent by the picker before each drop-down: wParam is the picker's window and lParam points to the
// SYSTEMTIME to show, which the calendar copies.
constexpr UINT kCalendarOwner = WM_USER + 0x7F21;

// Gregorian rule: 2024 and 2000 are leap years, 1900 is not.
bool IsLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int DaysIn(int year, int month)
{
    static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Keeps the table index in range. Callers that need a real month check or clamp it before they
    // ask for its days.
    if (month < 1 || month > 12)
        return 31;
    return month == 2 && IsLeap(year) ? 29 : days[month - 1];
}

// 0 = Sunday.
int DayOfWeek(int y, int m, int d)
{
    // Month offsets for a year counted from March. January and February count with the year
    // before, so a leap day only shifts the dates after it. For 1 March 2024 the sum is 2024 + 506
    // - 20 + 5 + 2 + 1 = 2518, and 2518 % 7 = 5, a Friday.
    static constexpr int t[] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
    if (m < 3)
        y -= 1;
    return (y + y / 4 - y / 100 + y / 400 + t[(m - 1) % 12] + d) % 7;
}

const wchar_t* const kMonths[] = {L"January", L"February", L"March", L"April", L"May", L"June", L"July",
    L"August", L"September", L"October", L"November", L"December"};
const wchar_t* const kDays[] = {L"Sunday", L"Monday", L"Tuesday", L"Wednesday", L"Thursday", L"Friday", L"Saturday"};

enum class Kind { Literal, Year, Month, Day, DayName, Hour24, Hour12, Minute, Second, AmPm };

// One piece of the display format. The picker keeps these in display order, and a field's index is
// also its identity for selection, hit testing and painting.
struct Field {
    Kind kind = Kind::Literal;
    int width = 0;        // the letters in the format: yyyy 4, MM 2, MMM 3...
    std::wstring literal; // for Kind::Literal
};

// Splits a format into runs of the same letter. "yyyy-MM-dd" gives Year of width 4, literal "-",
// Month of width 2, literal "-", Day of width 2. An empty format gives no fields.
std::vector<Field> ParseFormat(const std::wstring& format)
{
    std::vector<Field> fields;
    for (std::size_t i = 0; i < format.size();) {
        const wchar_t c = format[i];
        // Quoted text is taken as it stands, so letters such as d or m inside it do not become
        // fields. Without a closing quote, the rest of the format is the literal.
        if (c == L'\'') {
            const std::size_t end = format.find(L'\'', i + 1);
            Field f;
            f.literal = format.substr(i + 1, (end == std::wstring::npos ? format.size() : end) - i - 1);
            fields.push_back(f);
            i = end == std::wstring::npos ? format.size() : end + 1;
            continue;
        }
        std::size_t n = 1;
        while (i + n < format.size() && format[i + n] == c)
            ++n;
        Field f;
        f.width = static_cast<int>(n);
        switch (c) {
        case L'y': f.kind = Kind::Year; break;
        case L'M': f.kind = Kind::Month; break;
        // One or two d's are the day number, three or more the name of the weekday, which cannot
        // be edited.
        case L'd': f.kind = n >= 3 ? Kind::DayName : Kind::Day; break;
        case L'H': f.kind = Kind::Hour24; break;
        case L'h': f.kind = Kind::Hour12; break;
        case L'm': f.kind = Kind::Minute; break;
        case L's': f.kind = Kind::Second; break;
        case L't': f.kind = Kind::AmPm; break;
        default:
            f.kind = Kind::Literal;
            f.literal = format.substr(i, n);
            break;
        }
        // Joins neighbouring literals, so the comma and the space in "dddd, MMMM" become one field
        // ", " and not two.
        if (f.kind == Kind::Literal && !fields.empty() && fields.back().kind == Kind::Literal)
            fields.back().literal += f.literal;
        else
            fields.push_back(f);
        i += n;
    }
    return fields;
}

// Pads with zeros on the left and never cuts: 7 at width 2 gives "07", 2024 at width 2 stays
// "2024".
std::wstring Padded(int value, int width)
{
    std::wstring s = std::to_wstring(value);
    while (static_cast<int>(s.size()) < width)
        s.insert(s.begin(), L'0');
    return s;
}

// The text of one field for the given time. FieldRects measures this text and Paint draws it, so
// what is clicked matches what is seen.
std::wstring FieldText(const Field& f, const SYSTEMTIME& st)
{
    switch (f.kind) {
    case Kind::Literal: return f.literal;
    case Kind::Year: return f.width <= 2 ? Padded(st.wYear % 100, 2) : Padded(st.wYear, 4);
    case Kind::Month:
        // Adding 11 modulo 12 turns months 1 to 12 into indexes 0 to 11, and keeps a zero month
        // inside the table (it gives 11).
        if (f.width >= 4)
            return kMonths[(st.wMonth + 11) % 12];
        if (f.width == 3)
            return std::wstring(kMonths[(st.wMonth + 11) % 12]).substr(0, 3);
        return Padded(st.wMonth, f.width);
    case Kind::Day: return Padded(st.wDay, f.width);
    case Kind::DayName: {
        const std::wstring name = kDays[st.wDayOfWeek % 7];
        return f.width == 3 ? name.substr(0, 3) : name;
    }
    case Kind::Hour24: return Padded(st.wHour, f.width);
    // On the 12-hour clock both 0 and 12 show as 12, and 13 shows as 1.
    case Kind::Hour12: return Padded(st.wHour % 12 == 0 ? 12 : st.wHour % 12, f.width);
    case Kind::Minute: return Padded(st.wMinute, f.width);
    case Kind::Second: return Padded(st.wSecond, f.width);
    case Kind::AmPm: return st.wHour < 12 ? (f.width == 1 ? L"A" : L"AM") : (f.width == 1 ? L"P" : L"PM");
    }
    return {};
}

// Only these fields can be selected, spun or typed into. The weekday follows from the date, so it
// is left out.
bool Editable(const Field& f) { return f.kind != Kind::Literal && f.kind != Kind::DayName; }

// Forces each part into range and works out the weekday again. Year and month come before the day
// because the day's limit depends on them: 31 April becomes 30 April. The time parts are unsigned,
// so they need only an upper limit.
void Normalise(SYSTEMTIME& st)
{
    st.wYear = static_cast<WORD>(std::clamp<int>(st.wYear, 1601, 9999));
    st.wMonth = static_cast<WORD>(std::clamp<int>(st.wMonth, 1, 12));
    st.wDay = static_cast<WORD>(std::clamp<int>(st.wDay, 1, DaysIn(st.wYear, st.wMonth)));
    st.wHour = static_cast<WORD>(std::min<int>(st.wHour, 23));
    st.wMinute = static_cast<WORD>(std::min<int>(st.wMinute, 59));
    st.wSecond = static_cast<WORD>(std::min<int>(st.wSecond, 59));
    st.wDayOfWeek = static_cast<WORD>(DayOfWeek(st.wYear, st.wMonth, st.wDay));
}

// Tests without changing anything, for times that come from outside. The weekday is not checked,
// as Normalise replaces it. The month is tested before DaysIn is asked about it.
bool Valid(const SYSTEMTIME& st)
{
    return st.wYear >= 1601 && st.wYear <= 9999 && st.wMonth >= 1 && st.wMonth <= 12 && st.wDay >= 1 &&
        st.wDay <= DaysIn(st.wYear, st.wMonth) && st.wHour < 24 && st.wMinute < 60 && st.wSecond < 60;
}

// Packs a time into one number that sorts in time order; each factor is larger than the highest
// value of the part it makes room for. Up to the day, 31 January 2024 gives 842047 and 1 February
// 842049. The gaps do no harm, since keys are only compared. Weekday and milliseconds do not
// count.
long long Key(const SYSTEMTIME& st)
{
    return ((((static_cast<long long>(st.wYear) * 13 + st.wMonth) * 32 + st.wDay) * 24 + st.wHour) * 60 + st.wMinute) * 60 + st.wSecond;
}

// The month calendar that drops down below a date picker.
class Calendar : public Control {
public:
    using Control::Control;

    LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        switch (message) {
        case kCalendarOwner:
            owner_ = reinterpret_cast<HWND>(wParam);
            shown_ = *reinterpret_cast<const SYSTEMTIME*>(lParam);
            Redraw();
            return 0;
        // Keeps the focus on the picker when the calendar is clicked. Otherwise the picker would
        // get WM_KILLFOCUS and close the calendar before the click was handled.
        case WM_MOUSEACTIVATE:
            return MA_NOACTIVATE;
        // Paint fills the whole client area, so erasing first would only add flicker.
        case WM_ERASEBKGND:
            return 1;
        case WM_PAINT: {
            PaintScope paint(hwnd_, Font());
            if (paint.dc())
                Paint(paint.dc());
            return 0;
        }
        case WM_LBUTTONDOWN: {
            const POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
            const RECT c = ClientRect();
            // The picker gives this window the mouse capture, so clicks elsewhere arrive here too,
            // with coordinates outside the client area. Such a click closes the calendar without a
            // choice.
            if (!PtInRect(&c, p)) {
                SendMessageW(owner_, kCalendarChose, FALSE, 0);
                return 0;
            }
            const int cell = CellWidth();
            if (p.y < Row()) {
                if (p.x < cell)
                    Step(-1);
                else if (p.x >= c.right - cell)
                    Step(1);
                return 0;
            }
            // Row 0 is the title, row 1 the weekday names, and the weeks start at row 2.
            const int row = (p.y - 2 * Row()) / Row();
            const int col = p.x / std::max(1, cell);
            // The height must be tested as well as the row, because division rounds toward zero:
            // with rows of 20, y = 30 also gives row 0. Columns past 6 are pixels left over when
            // the width does not divide by 7.
            if (p.y < 2 * Row() || col > 6)
                return 0;
            const int first = DayOfWeek(shown_.wYear, shown_.wMonth, 1);
            // The reverse of the layout in Paint. March 2024 starts on a Friday, so first is 5:
            // row 0, column 5 gives day 1, and row 1, column 0 gives day 3. Blank cells give a
            // number below 1 or past the month's end and are ignored.
            const int day = row * 7 + col - first + 1;
            if (day >= 1 && day <= DaysIn(shown_.wYear, shown_.wMonth)) {
                SYSTEMTIME chosen = shown_;
                chosen.wDay = static_cast<WORD>(day);
                SendMessageW(owner_, kCalendarChose, TRUE, reinterpret_cast<LPARAM>(&chosen));
            }
            return 0;
        }
        case WM_KEYDOWN:
            if (wParam == VK_ESCAPE)
                SendMessageW(owner_, kCalendarChose, FALSE, 0);
            return 0;
        default:
            return Control::Handle(message, wParam, lParam);
        }
    }

private:
    // OpenCalendar uses the same height to size this window, so the two must change together.
    int Row() const { return FontHeight(Font()) + 4; }
    int CellWidth() const { return ClientRect().right / 7; }

    // Moves the view by one month, carrying into the year. It handles steps of -1 and 1 only. The
    // picker's own time does not change until a day is chosen.
    void Step(int months)
    {
        int m = shown_.wMonth + months;
        int y = shown_.wYear;
        if (m < 1) {
            m = 12;
            --y;
        } else if (m > 12) {
            m = 1;
            ++y;
        }
        shown_.wYear = static_cast<WORD>(std::clamp(y, 1601, 9999));
        shown_.wMonth = static_cast<WORD>(m);
        // Keeps the highlighted day in the new month: from 31 March 2024 a step back gives 29
        // February. Later steps go on from 29, not 31.
        shown_.wDay = static_cast<WORD>(std::min<int>(shown_.wDay, DaysIn(shown_.wYear, shown_.wMonth)));
        Redraw(false);
    }

    void Paint(HDC dc)
    {
        const RECT c = ClientRect();
        FillSolid(dc, c, GetSysColor(COLOR_WINDOW));
        FrameSolid(dc, c, GetSysColor(COLOR_3DSHADOW));
        const int row = Row();
        const int cell = CellWidth();
        RECT title{0, 0, c.right, row};
        FillSolid(dc, title, GetSysColor(COLOR_3DFACE));
        const std::wstring caption = std::wstring(kMonths[(shown_.wMonth + 11) % 12]) + L" " + std::to_wstring(shown_.wYear);
        DrawTextIn(dc, caption, title, DT_CENTER | DT_VCENTER | DT_SINGLELINE, GetSysColor(COLOR_BTNTEXT));
        DrawTextIn(dc, L"<", RECT{0, 0, cell, row}, DT_CENTER | DT_VCENTER | DT_SINGLELINE, GetSysColor(COLOR_BTNTEXT));
        DrawTextIn(dc, L">", RECT{c.right - cell, 0, c.right, row}, DT_CENTER | DT_VCENTER | DT_SINGLELINE, GetSysColor(COLOR_BTNTEXT));
        for (int d = 0; d < 7; ++d)
            DrawTextIn(dc, std::wstring(kDays[d]).substr(0, 2), RECT{d * cell, row, (d + 1) * cell, 2 * row},
                DT_CENTER | DT_VCENTER | DT_SINGLELINE, GetSysColor(COLOR_GRAYTEXT));
        const int first = DayOfWeek(shown_.wYear, shown_.wMonth, 1);
        for (int day = 1; day <= DaysIn(shown_.wYear, shown_.wMonth); ++day) {
            const int index = first + day - 1;
            // Day 31 of March 2024 has index 5 + 31 - 1 = 35, so column 0 and row 7. The highest
            // possible index is 36, so eight rows hold any month.
            RECT r{(index % 7) * cell, (2 + index / 7) * row, (index % 7 + 1) * cell, (3 + index / 7) * row};
            COLORREF color = GetSysColor(COLOR_WINDOWTEXT);
            if (day == shown_.wDay) {
                FillSolid(dc, r, GetSysColor(COLOR_HIGHLIGHT));
                color = GetSysColor(COLOR_HIGHLIGHTTEXT);
            }
            DrawTextIn(dc, std::to_wstring(day), r, DT_CENTER | DT_VCENTER | DT_SINGLELINE, color);
        }
    }

    HWND owner_ = nullptr;
    // A private copy, with the day that is highlighted. Its weekday may be out of date after
    // browsing; the picker takes only year, month and day from it.
    SYSTEMTIME shown_{};
};

// Input changes go through Changed, which limits the time to the range and tells the parent.
// Changes made by DTM_ messages are limited too but send no notification.
class DateTime : public Control {
public:
    using Control::Control;

    LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        switch (message) {
        case WM_CREATE: {
            GetLocalTime(&time_);
            Normalise(time_);
            SetFormat(nullptr);
            return 0;
        }
        case WM_DESTROY:
            if (calendar_)
                DestroyWindow(calendar_);
            calendar_ = nullptr;
            return 0;
        case WM_GETDLGCODE:
            // Asks a dialog to pass on arrow keys and characters, which it would otherwise use to
            // move between controls.
            return DLGC_WANTARROWS | DLGC_WANTCHARS;
        case WM_ERASEBKGND:
            return 1;
        case WM_PAINT: {
            PaintScope paint(hwnd_, Font());
            if (paint.dc())
                Paint(paint.dc());
            return 0;
        }
        case WM_SETFOCUS:
        case WM_KILLFOCUS:
            // Digits typed before a focus change must not join those typed after it.
            typed_.clear();
            if (message == WM_KILLFOCUS)
                CloseCalendar(false, nullptr);
            Redraw(false);
            NotifySimple(message == WM_SETFOCUS ? NM_SETFOCUS : NM_KILLFOCUS);
            return 0;
        case WM_LBUTTONDOWN: {
            if (GetFocus() != hwnd_)
                SetFocus(hwnd_);
            const POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
            const RECT button = ButtonRect();
            if (PtInRect(&button, p)) {
                if (Style() & DTS_UPDOWN)
                    Spin(p.y < (button.top + button.bottom) / 2 ? 1 : -1);
                else if (calendar_ && IsWindowVisible(calendar_))
                    CloseCalendar(false, nullptr);
                else
                    OpenCalendar();
                return 0;
            }
            // Unchecking keeps time_, so checking again brings the same time back.
            if ((Style() & DTS_SHOWNONE) && p.x < kCheckWidth) {
                none_ = !none_;
                Changed();
                return 0;
            }
            const auto rects = FieldRects();
            for (std::size_t i = 0; i < rects.size(); ++i)
                if (Editable(fields_[i]) && p.x >= rects[i].left && p.x < rects[i].right) {
                    current_ = static_cast<int>(i);
                    typed_.clear();
                    Redraw(false);
                }
            return 0;
        }
        case WM_KEYDOWN:
            switch (wParam) {
            case VK_UP: Spin(1); break;
            case VK_DOWN: Spin(-1); break;
            case VK_LEFT: MoveField(-1); break;
            case VK_RIGHT: MoveField(1); break;
            // Home and End start just outside the list, so MoveField stops at the first or last
            // editable field.
            case VK_HOME: current_ = -1; MoveField(1); break;
            case VK_END: current_ = static_cast<int>(fields_.size()); MoveField(-1); break;
            case VK_F4: if (!(Style() & DTS_UPDOWN)) OpenCalendar(); break;
            default: break;
            }
            return 0;
        case WM_CHAR:
            if (wParam >= L'0' && wParam <= L'9')
                TypeDigit(static_cast<wchar_t>(wParam));
            return 0;
        case kCalendarChose:
            CloseCalendar(wParam != 0, reinterpret_cast<const SYSTEMTIME*>(lParam));
            return 0;
        case DTM_GETSYSTEMTIME:
            if (!lParam)
                return GDT_ERROR;
            *reinterpret_cast<SYSTEMTIME*>(lParam) = time_;
            // The time is written even when the control is set to none; the return value tells the
            // two apart.
            return none_ ? GDT_NONE : GDT_VALID;
        case DTM_SETSYSTEMTIME: {
            if (wParam == GDT_NONE) {
                // Without the check box the user would have no such state, so none is refused.
                if (!(Style() & DTS_SHOWNONE))
                    return FALSE;
                none_ = true;
                Redraw(false);
                return TRUE;
            }
            auto* st = reinterpret_cast<const SYSTEMTIME*>(lParam);
            if (wParam != GDT_VALID || !st || !Valid(*st))
                return FALSE;
            time_ = *st;
            time_.wMilliseconds = 0;
            Normalise(time_);
            ClampToRange();
            none_ = false;
            Redraw(false);
            return TRUE;
        }
        case DTM_SETRANGE: {
            auto* range = reinterpret_cast<const SYSTEMTIME*>(lParam);
            // A bound counts only if its flag is set and its time is valid. Any other call removes
            // that bound, so passing no flags clears the range.
            hasMin_ = (wParam & GDTR_MIN) && range && Valid(range[0]);
            hasMax_ = (wParam & GDTR_MAX) && range && Valid(range[1]);
            if (hasMin_)
                min_ = range[0];
            if (hasMax_)
                max_ = range[1];
            ClampToRange();
            return TRUE;
        }
        case DTM_GETRANGE: {
            auto* range = reinterpret_cast<SYSTEMTIME*>(lParam);
            if (!range)
                return 0;
            // A missing bound is returned as all zeros, and its flag is left out of the result.
            range[0] = hasMin_ ? min_ : SYSTEMTIME{};
            range[1] = hasMax_ ? max_ : SYSTEMTIME{};
            return (hasMin_ ? GDTR_MIN : 0) | (hasMax_ ? GDTR_MAX : 0);
        }
        case DTM_SETFORMATW:
            SetFormat(reinterpret_cast<LPCWSTR>(lParam));
            return TRUE;
        default:
            return Control::Handle(message, wParam, lParam);
        }
    }

private:
    void SetFormat(LPCWSTR format)
    {
        std::wstring f;
        // Values that are resource ids rather than pointers are treated like null, and the style
        // then picks the format.
        if (format && !IS_INTRESOURCE(format))
            f = format;
        else if ((Style() & DTS_TIMEFORMAT) == DTS_TIMEFORMAT)
            f = L"HH:mm:ss";
        else if ((Style() & DTS_LONGDATEFORMAT) && !(Style() & 0x8))
            f = L"dddd, MMMM dd, yyyy";
        else
            f = L"yyyy-MM-dd";
        fields_ = ParseFormat(f);
        // The old index belonged to the old field list, so selection starts again at the first
        // editable field.
        current_ = -1;
        MoveField(1);
        Redraw();
    }

    RECT ButtonRect() const
    {
        const RECT c = ClientRect();
        return RECT{c.right - kDateButtonWidth, 0, c.right, c.bottom};
    }

    // One rectangle per entry of fields_, in the same order. Widths follow the current text, so
    // they are measured anew on each call; a longer month name moves all fields after it.
    std::vector<RECT> FieldRects() const
    {
        std::vector<RECT> rects;
        int x = 3 + ((Style() & DTS_SHOWNONE) ? kCheckWidth : 0);
        const RECT c = ClientRect();
        for (const auto& f : fields_) {
            const int w = MeasureText(Font(), FieldText(f, time_));
            rects.push_back(RECT{x, 0, x + w, c.bottom});
            x += w;
        }
        return rects;
    }

    // Selects the next editable field in the given direction. Past either end it stops without
    // wrapping and the selection stays, but typed digits are dropped in any case.
    void MoveField(int direction)
    {
        int i = current_;
        for (int guard = 0; guard <= static_cast<int>(fields_.size()); ++guard) {
            i += direction;
            if (i < 0 || i >= static_cast<int>(fields_.size()))
                break;
            if (Editable(fields_[static_cast<std::size_t>(i)])) {
                current_ = i;
                break;
            }
        }
        typed_.clear();
        Redraw(false);
    }

    // Whole times are compared, so a value on the last allowed day but later than the maximum's
    // hour is also pulled back.
    void ClampToRange()
    {
        if (hasMin_ && Key(time_) < Key(min_))
            time_ = min_;
        if (hasMax_ && Key(time_) > Key(max_))
            time_ = max_;
        Normalise(time_);
    }

    void Changed()
    {
        // Runs before the notification, so the parent is never sent a time outside the range.
        ClampToRange();
        Redraw(false);
        NMDATETIMECHANGE nm{};
        nm.dwFlags = none_ ? GDT_NONE : GDT_VALID;
        nm.st = time_;
        Notify(nm.nmhdr, DTN_DATETIMECHANGE);
    }

    void Spin(int delta)
    {
        if (current_ < 0 || current_ >= static_cast<int>(fields_.size()))
            return;
        SYSTEMTIME st = time_;
        // Fields wrap on their own without carrying: December plus one is January of the same
        // year. The sum is an int, so 0 minus 1 is -1 and wraps to the top value.
        auto wrap = [](int v, int lo, int hi) { return v < lo ? hi : v > hi ? lo : v; };
        switch (fields_[static_cast<std::size_t>(current_)].kind) {
        case Kind::Year: st.wYear = static_cast<WORD>(std::clamp(st.wYear + delta, 1601, 9999)); break;
        case Kind::Month: st.wMonth = static_cast<WORD>(wrap(st.wMonth + delta, 1, 12)); break;
        case Kind::Day: st.wDay = static_cast<WORD>(wrap(st.wDay + delta, 1, DaysIn(st.wYear, st.wMonth))); break;
        case Kind::Hour24:
        case Kind::Hour12: st.wHour = static_cast<WORD>(wrap(st.wHour + delta, 0, 23)); break;
        case Kind::Minute: st.wMinute = static_cast<WORD>(wrap(st.wMinute + delta, 0, 59)); break;
        case Kind::Second: st.wSecond = static_cast<WORD>(wrap(st.wSecond + delta, 0, 59)); break;
        // Twelve hours either way is the same change, so the direction does not matter.
        case Kind::AmPm: st.wHour = static_cast<WORD>((st.wHour + 12) % 24); break;
        default: return;
        }
        // A new month or year can leave the day too high: 31 January spun up to February becomes
        // the 28th or 29th.
        Normalise(st);
        time_ = st;
        none_ = false;
        Changed();
    }

    // Adds a digit to the selected field and applies the value at once where it can. When no
    // further digit could fit, the entry ends and the next field is selected: "4" in a day field
    // moves on at once, while "3" waits for a possible "30" or "31".
    void TypeDigit(wchar_t digit)
    {
        if (current_ < 0 || current_ >= static_cast<int>(fields_.size()))
            return;
        const Field& f = fields_[static_cast<std::size_t>(current_)];
        const int width = f.kind == Kind::Year ? (f.width <= 2 ? 2 : 4) : 2;
        typed_ += digit;
        // Only digits get here and typed_ is emptied at the field's width, so there are at most
        // four and the conversion cannot fail.
        const int value = std::stoi(typed_);
        SYSTEMTIME st = time_;
        bool complete = static_cast<int>(typed_.size()) >= width;
        switch (f.kind) {
        case Kind::Year:
            // The year waits for all its digits, as a partial one such as "20" would be clamped to
            // 1601. Two-digit years are taken as 2000 to 2099.
            if (complete)
                st.wYear = static_cast<WORD>(f.width <= 2 ? 2000 + value : value);
            break;
        case Kind::Month:
            // A leading zero or a value such as 13 leaves the month alone: typing "05" changes it
            // only at the 5.
            if (value >= 1 && value <= 12)
                st.wMonth = static_cast<WORD>(value);
            complete = complete || value > 1;
            break;
        case Kind::Day:
            if (value >= 1)
                st.wDay = static_cast<WORD>(std::min(value, DaysIn(st.wYear, st.wMonth)));
            complete = complete || value > 3;
            break;
        case Kind::Hour24:
            st.wHour = static_cast<WORD>(std::min(value, 23));
            complete = complete || value > 2;
            break;
        case Kind::Hour12:
            // Keeps the current half of the day. In the afternoon, "1" gives 13, and a following
            // "2" makes 12 % 12 + 12 = 12, which is noon.
            st.wHour = static_cast<WORD>((std::clamp(value, 1, 12) % 12) + (st.wHour >= 12 ? 12 : 0));
            complete = complete || value > 1;
            break;
        case Kind::Minute:
            st.wMinute = static_cast<WORD>(std::min(value, 59));
            complete = complete || value > 5;
            break;
        case Kind::Second:
            st.wSecond = static_cast<WORD>(std::min(value, 59));
            complete = complete || value > 5;
            break;
        default:
            return;
        }
        if (complete)
            typed_.clear();
        Normalise(st);
        // Compared before time_ is overwritten, so typing the value already shown repaints but
        // does not notify.
        const bool changed = Key(st) != Key(time_);
        time_ = st;
        none_ = false;
        if (changed)
            Changed();
        else
            Redraw(false);
        if (complete)
            MoveField(1);
    }

    void OpenCalendar()
    {
        // Created on first use, then hidden and shown again until the picker is destroyed.
        if (!calendar_) {
            calendar_ = CreateWindowExW(WS_EX_TOPMOST | WS_EX_NOACTIVATE | WS_EX_TOOLWINDOW, L"VelaMonthCalendar", L"",
                WS_POPUP | WS_BORDER, 0, 0, 0, 0, hwnd_, nullptr, nullptr, nullptr);
            if (!calendar_)
                return;
            SendMessageW(calendar_, WM_SETFONT, reinterpret_cast<WPARAM>(Font()), FALSE);
        }
        // Sent before the time is handed over, so a time the parent sets in response is the one
        // the calendar shows.
        NotifySimple(DTN_DROPDOWN);
        RECT w{};
        GetWindowRect(hwnd_, &w);
        const int row = FontHeight(Font()) + 4;
        SendMessageW(calendar_, kCalendarOwner, reinterpret_cast<WPARAM>(hwnd_), reinterpret_cast<LPARAM>(&time_));
        // Eight rows: title, weekday names and up to six weeks. The extra 2 pixels are for the
        // border, so the client width is 182 and each of the seven cells gets 26.
        SetWindowPos(calendar_, HWND_TOPMOST, w.left, w.bottom, 7 * 26 + 2, 8 * row + 2, SWP_NOACTIVATE | SWP_SHOWWINDOW);
        SetCapture(calendar_);
    }

    void CloseCalendar(bool chosen, const SYSTEMTIME* day)
    {
        // Makes repeated calls harmless, such as losing focus when nothing is open, and sends
        // DTN_CLOSEUP only for a calendar that was showing.
        if (!calendar_ || !IsWindowVisible(calendar_))
            return;
        if (GetCapture() == calendar_)
            ReleaseCapture();
        ShowWindow(calendar_, SW_HIDE);
        if (chosen && day) {
            // Only the date is taken, so the hours, minutes and seconds stay as they were.
            time_.wYear = day->wYear;
            time_.wMonth = day->wMonth;
            time_.wDay = day->wDay;
            Normalise(time_);
            none_ = false;
            Changed();
        }
        NotifySimple(DTN_CLOSEUP);
    }

    void Paint(HDC dc)
    {
        const RECT c = ClientRect();
        const bool enabled = Enabled();
        FillSolid(dc, c, GetSysColor(enabled ? COLOR_WINDOW : COLOR_3DFACE));
        FrameSolid(dc, c, GetSysColor(COLOR_3DSHADOW));
        if (Style() & DTS_SHOWNONE) {
            RECT box{3, (c.bottom - 13) / 2, 16, (c.bottom - 13) / 2 + 13};
            DrawFrameControl(dc, &box, DFC_BUTTON, DFCS_BUTTONCHECK | DFCS_FLAT | (none_ ? 0 : DFCS_CHECKED));
        }
        const auto rects = FieldRects();
        const COLORREF text = GetSysColor(enabled && !none_ ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT);
        for (std::size_t i = 0; i < fields_.size(); ++i) {
            COLORREF color = text;
            // The selection is shown only while the control has the focus and holds a time.
            if (static_cast<int>(i) == current_ && Focused() && !none_) {
                FillSolid(dc, RECT{rects[i].left, 2, rects[i].right, c.bottom - 2}, GetSysColor(COLOR_HIGHLIGHT));
                color = GetSysColor(COLOR_HIGHLIGHTTEXT);
            }
            DrawTextIn(dc, FieldText(fields_[i], time_), rects[i], DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX, color);
        }
        // Drawn after the fields, so it covers any text that runs under it.
        RECT button = ButtonRect();
        if (Style() & DTS_UPDOWN) {
            RECT up{button.left, button.top, button.right, (button.top + button.bottom) / 2};
            RECT down{button.left, up.bottom, button.right, button.bottom};
            DrawFrameControl(dc, &up, DFC_SCROLL, DFCS_SCROLLUP | DFCS_FLAT | (enabled ? 0 : DFCS_INACTIVE));
            DrawFrameControl(dc, &down, DFC_SCROLL, DFCS_SCROLLDOWN | DFCS_FLAT | (enabled ? 0 : DFCS_INACTIVE));
        } else {
            DrawFrameControl(dc, &button, DFC_SCROLL, DFCS_SCROLLCOMBOBOX | DFCS_FLAT | (enabled ? 0 : DFCS_INACTIVE));
        }
    }

    // Kept normalised, and kept even while none_ is set.
    SYSTEMTIME time_{};
    SYSTEMTIME min_{};
    SYSTEMTIME max_{};
    bool hasMin_ = false;
    bool hasMax_ = false;
    bool none_ = false;
    std::vector<Field> fields_;
    // Index into fields_. It can lie outside the list when no field is editable, so Spin and
    // TypeDigit check it first.
    int current_ = -1;
    // Digits of the entry in progress, empty between entries.
    std::wstring typed_;
    HWND calendar_ = nullptr;
};

} // namespace

// Must run before a picker is created. The second name must match the one OpenCalendar passes to
// CreateWindowExW, or the calendar cannot open.
void RegisterDateTime()
{
    RegisterControlClass(DATETIMEPICK_CLASS, &ControlProc<DateTime>, CS_DBLCLKS, IDC_ARROW, -1);
    RegisterControlClass(L"VelaMonthCalendar", &ControlProc<Calendar>, CS_DBLCLKS | CS_SAVEBITS, IDC_ARROW, -1);
}

} // namespace vela::ui::controls
