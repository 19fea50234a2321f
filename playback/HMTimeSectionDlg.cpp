/*
 * Shows a playback time on two bars, the 60 minutes of the current hour above and the 24 hours of
 * the day below, and lets the operator pick another time by clicking or dragging. The mouse
 * handlers place a marker, and ConvertDayMarker or ConvertMinuteMarker turns its x into the time
 * held in current. A press also stores that time in committed; at the end of a drag the two are
 * compared to choose which message the parent gets. Painting reads this shared state, and changes
 * to it just invalidate the window. Mouse use also holds IsOperatorIdle at false for a while, so
 * that a caller can keep its own time updates from pulling at the markers.
 */
#include "HMTimeSectionDlg.h"

#include "PlaybackDrawing.h"
#include "PlaybackHost.h"
#include "PlaybackMessages.h"
#include "res/PlaybackResources.h"
#include "skin/SkinDraw.h"
#include "win/Time.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

namespace {

constexpr COLORREF kBack = RGB(27, 27, 27);
constexpr DWORD kOperatorHoldMs = 2000;

int Truncated(double value)
{
    return static_cast<int>(std::trunc(value));
}

// A red block of 4 x height on white, made as a framed polygon region as wide as the block.
HBITMAP MakeMarker(HDC screen, int height, HBRUSH red)
{
    const HDC dc = CreateCompatibleDC(screen);
    // Made compatible with the screen, not with dc: a new memory DC holds a monochrome bitmap, and
    // one compatible with it would have no red.
    const HBITMAP bitmap = CreateCompatibleBitmap(screen, 4, height);
    const HGDIOBJ old = SelectObject(dc, bitmap);
    RECT all{0, 0, 4, height};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    const POINT corners[] = {{0, 0}, {4, 0}, {4, height}, {0, height}};
    const HRGN region = CreatePolygonRgn(corners, 4, ALTERNATE);
    // A frame 4 wide and as high as the region leaves no inside, so the whole block turns red.
    // White would show only outside it, and DrawMarker treats white as transparent.
    FrameRgn(dc, region, red, 4, height);
    DeleteObject(region);
    // The bitmap has to leave this DC before the DC goes, as DrawMarker later selects it into
    // another and a bitmap can be in one DC at a time.
    SelectObject(dc, old);
    DeleteDC(dc);
    return bitmap;
}

void HorizontalLine(HDC dc, int x1, int x2, int y)
{
    MoveToEx(dc, x1, y, nullptr);
    LineTo(dc, x2, y);
}

void VerticalLine(HDC dc, int x, int y1, int y2)
{
    MoveToEx(dc, x, y1, nullptr);
    LineTo(dc, x, y2);
}

// The number that ends a bar ("60", "24") would run past the window's right edge: it ends there.
void DrawNumber(HDC dc, int number, int x, int y, int right)
{
    const std::wstring text = std::to_wstring(number);
    SIZE size{};
    // With right at 600, a text 14 wide that would start at 593 is moved to 586. It does not move
    // left of 0 even if the window is narrower than the text.
    if (GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size) && x + size.cx > right)
        x = std::max(0, right - size.cx);
    const int oldMode = SetBkMode(dc, TRANSPARENT);
    const COLORREF oldColor = SetTextColor(dc, kSkinWhite);
    TextOutW(dc, x, y, text.c_str(), static_cast<int>(text.size()));
    SetTextColor(dc, oldColor);
    SetBkMode(dc, oldMode);
}

}  // namespace

BEGIN_MESSAGE_MAP(CHMTimeSectionDlg, CDialog)
ON_WM_CREATE()
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONDBLCLK()
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONUP()
ON_WM_DESTROY()
ON_WM_CTLCOLOR()
END_MESSAGE_MAP()

CHMTimeSectionDlg::CHMTimeSectionDlg(IPlaybackHost* host)
    : activityDeadline(GetTickCount()), host(host), backBrush(CreateSolidBrush(kBack)),
      redBrush(CreateSolidBrush(RGB(255, 0, 0))), blackBrush(CreateSolidBrush(RGB(0, 0, 0))),
      greenBrush(CreateSolidBrush(RGB(0, 255, 0))), yellowBrush(CreateSolidBrush(RGB(255, 255, 0))),
      purpleBrush(CreateSolidBrush(RGB(181, 74, 175))), trailBrush(CreateSolidBrush(RGB(105, 0, 0))),
      linePen(CreatePen(PS_SOLID, 1, RGB(116, 116, 116)))
{}

CHMTimeSectionDlg::~CHMTimeSectionDlg()
{
    // Done while the object is still whole, so that OnDestroy of this class runs and frees the
    // marker bitmaps. The brushes follow afterwards, because the window paints with them as long
    // as it exists.
    if (GetSafeHwnd() != nullptr)
        DestroyWindow();
    for (HBRUSH brush : {backBrush, redBrush, blackBrush, greenBrush, yellowBrush, purpleBrush, trailBrush})
        DeleteObject(brush);
    DeleteObject(linePen);
}

BOOL CHMTimeSectionDlg::Create(CWnd* parent)
{
    RegisterPlaybackResources();
    return CDialog::Create(IDD_PLAYBACK_TIME_BAR, parent);
}

int CHMTimeSectionDlg::OnCreate(LPCREATESTRUCT create)
{
    if (CDialog::OnCreate(create) == -1)
        return -1;
    // The markers live as long as the window, not the object: OnDestroy frees them, and creating
    // the window again makes new ones. They need redBrush, which the constructor has already made.
    const HDC screen = ::GetDC(nullptr);
    minuteMarker = MakeMarker(screen, 6, redBrush);
    dayMarker = MakeMarker(screen, 20, redBrush);
    ::ReleaseDC(nullptr, screen);
    return 0;
}

void CHMTimeSectionDlg::OnDestroy()
{
    DeleteObject(minuteMarker);
    DeleteObject(dayMarker);
    // DrawMarker skips a null bitmap, so nothing draws with a deleted handle.
    minuteMarker = dayMarker = nullptr;
    CDialog::OnDestroy();
}

BOOL CHMTimeSectionDlg::PreTranslateMessage(MSG* msg)
{
    // CDialog would turn Enter and Escape into OK and Cancel, whose default handling ends the
    // dialog and would make the bar vanish from its parent.
    if (msg->message == WM_KEYDOWN && (msg->wParam == VK_RETURN || msg->wParam == VK_ESCAPE))
        return TRUE;
    return CDialog::PreTranslateMessage(msg);
}

HBRUSH CHMTimeSectionDlg::OnCtlColor(CDC*, CWnd*, UINT)
{
    // The brush stays owned by this class; Windows uses it for the background and does not delete
    // it.
    return backBrush;
}

BOOL CHMTimeSectionDlg::OnEraseBkgnd(CDC* dc)
{
    CRect client;
    GetClientRect(&client);
    FillRect(dc->GetSafeHdc(), &client, backBrush);
    return TRUE;
}

// Takes one type per minute from midnight on. Minutes past count become 0, which has no brush and
// shows as background; a null pointer or a count out of range leaves the old types in place.
void CHMTimeSectionDlg::SetRecordTypes(int count, const std::uint8_t* types)
{
    if (types == nullptr || count < 0 || count > kDayMinutes)
        return;
    minuteTypes.fill(0);
    std::memcpy(minuteTypes.data(), types, static_cast<std::size_t>(count));
    if (GetSafeHwnd() != nullptr) {
        RECT minuteBar = MinuteBarRect();
        RECT dayBar = DayBarRect();
        InvalidateRect(&minuteBar, FALSE);
        InvalidateRect(&dayBar, FALSE);
    }
}

// Stores the hour alone; the minute serves to place the day marker between two hour lines.
// SetMinuteSecond stores the minute, so ShowTime needs both calls.
void CHMTimeSectionDlg::SetHourMinute(int hour, int minute)
{
    if (hour < 0 || dayBarRight <= 0)
        return;
    current.hour = hour;
    const int x = DayMarkerX(dayBarRight, hour, minute);
    // A negative x means there is no position for this time, and the marker stays where it was.
    if (x >= 0)
        dayMarkerX = x;
    RepaintMarkers();
}

void CHMTimeSectionDlg::SetMinuteSecond(int minute, int second)
{
    if (minute < 0 || second < 0 || second > 59 || minuteBarRight <= 0)
        return;
    current.minute = minute;
    current.second = second;
    const int x = MinuteMarkerX(minuteBarRight, minute, second);
    if (x >= 0)
        minuteMarkerX = x;
    RepaintMarkers();
}

void CHMTimeSectionDlg::ShowTime(int hour, int minute, int second)
{
    SetHourMinute(hour, minute);
    SetMinuteSecond(minute, second);
}

bool CHMTimeSectionDlg::IsOperatorIdle() const
{
    // The signed difference stays right when the tick count wraps to 0 after about 49 days. A
    // touch at 5000 sets the deadline to 7000: at 6999 the difference is -1 and the operator is
    // busy, at 7000 it is 0 and idle. The constructor's deadline is its own time, so a new bar
    // starts idle.
    return static_cast<int>(GetTickCount() - activityDeadline) >= 0;
}

void CHMTimeSectionDlg::Touch()
{
    activityDeadline = GetTickCount() + kOperatorHoldMs;
}

void CHMTimeSectionDlg::RepaintMarkers()
{
    // Without a window the new values are merely kept; the first paint shows them.
    if (GetSafeHwnd() == nullptr)
        return;
    CRect client;
    GetClientRect(&client);
    // The markers, their trails and the time text lie in the band of both bars and below.
    RECT band{0, 0, client.right, client.bottom};
    InvalidateRect(&band, FALSE);
}

// Reads the time under the day marker into current; the seconds stay as they were. commit also
// makes it the time a later drag is compared with, and follow moves the minute marker along. An x
// that gives no time returns false and changes nothing.
bool CHMTimeSectionDlg::ConvertDayMarker(bool commit, bool follow)
{
    int hour = 0;
    int minute = 0;
    if (!DayBarTime(dayBarRight, dayMarkerX, hour, minute))
        return false;
    current.hour = hour;
    current.minute = minute;
    if (commit)
        committed = current;
    if (follow) {
        // Places the marker on the minute's line without regard to seconds: on a bar 600 wide,
        // minute 30 lies 300 to the right of kTimeBarLeft.
        const int x = Truncated(kTimeBarLeft + (minuteBarRight - kTimeBarLeft) / 60.0 * minute);
        if (x >= 0)
            minuteMarkerX = x;
    }
    return true;
}

// The counterpart for the minute bar. It leaves the hour alone, so following moves the day marker
// within the current hour.
bool CHMTimeSectionDlg::ConvertMinuteMarker(bool commit, bool follow)
{
    int minute = 0;
    int second = 0;
    if (!MinuteBarTime(minuteBarRight, minuteMarkerX, minute, second))
        return false;
    current.minute = minute;
    current.second = second;
    if (commit)
        committed = current;
    if (follow) {
        const int x = DayMarkerX(dayBarRight, current.hour, minute);
        if (x >= 0)
            dayMarkerX = x;
    }
    return true;
}

void CHMTimeSectionDlg::OnLButtonDown(UINT flags, CPoint point)
{
    const RECT dayBar = DayBarRect();
    const RECT minuteHit = MinuteHitRect();
    if (PtInRect(&dayBar, point)) {
        // One flag is cleared as the other is set, so at most one bar is dragged at a time.
        draggingDay = 1;
        draggingMinute = 0;
        dayMarkerX = dayDragStart = point.x;
        // Committing here fixes the time at the press, the one OnLButtonUp compares the end of a
        // drag with.
        ConvertDayMarker(true, true);
        RepaintMarkers();
        Touch();
    } else if (PtInRect(&minuteHit, point)) {
        draggingMinute = 1;
        draggingDay = 0;
        minuteMarkerX = minuteDragStart = point.x;
        ConvertMinuteMarker(true, true);
        RepaintMarkers();
        Touch();
    }
    pressPoint = point;
    // Captures the mouse so that moves and the release arrive here even outside the window;
    // otherwise a drag that left it would not end.
    SetCapture();
    CDialog::OnLButtonDown(flags, point);
}

// A second press soon after the first arrives as a double click; it is a press all the same.
void CHMTimeSectionDlg::OnLButtonDblClk(UINT flags, CPoint point)
{
    OnLButtonDown(flags, point);
}

void CHMTimeSectionDlg::OnMouseMove(UINT flags, CPoint point)
{
    const RECT dayBar = DayBarRect();
    const RECT minuteHit = MinuteHitRect();
    if (PtInRect(&dayBar, point) || PtInRect(&minuteHit, point))
        SetCursor(LoadCursorW(nullptr, IDC_HAND));
    if (draggingDay) {
        const int old = dayMarkerX;
        dayMarkerX = point.x;
        // The conversion reads the marker's field, so the marker is moved first and put back if
        // its x gives no time. Without commit the time of the press survives, and without follow
        // the other bar's marker waits for the release.
        if (!ConvertDayMarker(false, false))
            dayMarkerX = old;
        RepaintMarkers();
        Touch();
    } else if (draggingMinute) {
        const int old = minuteMarkerX;
        minuteMarkerX = point.x;
        if (!ConvertMinuteMarker(false, false))
            minuteMarkerX = old;
        RepaintMarkers();
        Touch();
    }
    CDialog::OnMouseMove(flags, point);
}

// Sends the parent one message for a click or a drag. SendMessage returns after the parent has
// handled it, so the parent's handler already finds the new time in place, while the drag flags
// are still set.
void CHMTimeSectionDlg::OnLButtonUp(UINT flags, CPoint point)
{
    CWnd* parent = GetParent();
    auto notify = [&](UINT message) {
        if (parent != nullptr)
            parent->SendMessage(message, 0, 0);
    };
    const RECT dayBar = DayBarRect();
    const RECT minuteHit = MinuteHitRect();
    // Released exactly where it was pressed counts as a click, even if the mouse moved in between.
    // The time was already converted, so just the message is left to send.
    if (point == pressPoint) {
        if (PtInRect(&dayBar, point))
            notify(WM_TIMESECTION_CHANGED);
        if (PtInRect(&minuteHit, point))
            notify(WM_TIMESECTION_CHANGED);
    } else if (draggingDay) {
        const int old = dayMarkerX;
        dayMarkerX = point.x;
        // Now the other marker follows, but nothing is committed: committed must still hold the
        // time of the press for the comparison below.
        if (!ConvertDayMarker(false, true))
            dayMarkerX = old;
        notify(DayDragNotice(current, committed) == TimeBarNotice::Jump ? WM_TIMESECTION_JUMP : WM_TIMESECTION_CHANGED);
    } else if (draggingMinute) {
        const int old = minuteMarkerX;
        minuteMarkerX = point.x;
        if (!ConvertMinuteMarker(false, true))
            minuteMarkerX = old;
        notify(MinuteDragNotice(current, committed) == TimeBarNotice::Jump ? WM_TIMESECTION_JUMP
                                                                           : WM_TIMESECTION_CHANGED);
    }
    draggingDay = draggingMinute = 0;
    pressPoint = CPoint(-1, -1);
    // The hold starts anew at the release, giving the operator another 2000 ms before the bar
    // counts as idle.
    Touch();
    ReleaseCapture();
    RepaintMarkers();
    CDialog::OnLButtonUp(flags, point);
}

// Types 2 to 5 are the same numbers as the levels DownloadTimelineLevel gives. A type without a
// brush, 0 among them, returns null and PaintRuns leaves the background there.
HBRUSH CHMTimeSectionDlg::TypeBrush(int type) const
{
    switch (type) {
    case 1:
    case 3:
        return greenBrush;
    case 2:
        return blackBrush;
    case 4:
        return yellowBrush;
    case 5:
        return purpleBrush;
    default:
        return nullptr;
    }
}

// Runs of equal type over minutes first..first+minutes-2; the last run reaches the bar's end, so
// the last minute's own type is never looked at.
void CHMTimeSectionDlg::PaintRuns(HDC dc, int firstMinute, int minutes, double pitch, int top, int bottom)
{
    int runStart = 0;
    for (int m = 0; m <= minutes - 2; ++m) {
        const int type = minuteTypes[static_cast<std::size_t>(firstMinute + m)];
        const bool last = m == minutes - 2;
        if (!last && type == minuteTypes[static_cast<std::size_t>(firstMinute + m + 1)])
            continue;
        const int left = Truncated(kTimeBarLeft + pitch * runStart);
        // A run ends at the x where the next one starts, both rounded the same way, so neighbours
        // neither overlap nor leave a gap. At a pitch of 0.5, minutes 60 to 119 fill from 30 to 60
        // past kTimeBarLeft.
        const int right = Truncated(kTimeBarLeft + pitch * (last ? minutes : m + 1));
        if (HBRUSH brush = TypeBrush(type)) {
            RECT run{left, top, right, bottom};
            FillRect(dc, &run, brush);
        }
        runStart = m + 1;
    }
}

void CHMTimeSectionDlg::DrawMarker(HDC dc, HBITMAP marker, int x, int top, int height)
{
    if (marker == nullptr)
        return;
    const HDC source = CreateCompatibleDC(dc);
    const HGDIOBJ old = SelectObject(source, marker);
    // x is the marker's middle, so the 4 pixels start 2 to its left.
    TransparentBlt(dc, x - 2, top, 4, height, source, 0, 0, 4, height, RGB(255, 255, 255));
    SelectObject(source, old);
    DeleteDC(source);
}

void CHMTimeSectionDlg::PaintMinuteBar(HDC dc)
{
    if (minuteBarRight <= 0)
        return;
    const double pitch = (minuteBarRight - kTimeBarLeft) / 60.0;
    // Shows the part of the day's types that belongs to the current hour: hour 13 starts at minute
    // 780. The runs come first so that the lines and then the marker lie on top of them.
    PaintRuns(dc, current.hour * 60, 60, pitch, 21, 27);
    CRect client;
    GetClientRect(&client);
    const HGDIOBJ oldPen = SelectObject(dc, linePen);
    // 60 minutes need 61 lines, as both ends of the bar get one. Each fifth has a longer tick and
    // its number.
    for (int i = 0; i <= 60; ++i) {
        const int x = Truncated(kTimeBarLeft + pitch * i);
        if (i % 5 == 0) {
            VerticalLine(dc, x, 15, 21);
            DrawNumber(dc, i, x - 7 > 0 ? x - 7 : x, 5, client.right);
        } else {
            VerticalLine(dc, x, 19, 21);
        }
        VerticalLine(dc, x, 21, 27);
    }
    HorizontalLine(dc, kTimeBarLeft, minuteBarRight, 21);
    HorizontalLine(dc, kTimeBarLeft, minuteBarRight, 27);
    SelectObject(dc, oldPen);
    DrawMarker(dc, minuteMarker, minuteMarkerX, 21, 6);
    minuteMarkerRect = RECT{minuteMarkerX - 2, 21, minuteMarkerX + 2, 27};
}

void CHMTimeSectionDlg::PaintDayBar(HDC dc)
{
    if (dayBarRight <= 0)
        return;
    // Two pitches over the same width: the runs go by minute, the lines by hour. 12:30 is minute
    // 750 or hour 12.5, and both give the same x.
    const double minutePitch = (dayBarRight - kTimeBarLeft) / 1440.0;
    const double hourPitch = (dayBarRight - kTimeBarLeft) / 24.0;
    PaintRuns(dc, 0, kDayMinutes, minutePitch, 49, 69);
    CRect client;
    GetClientRect(&client);
    const HGDIOBJ oldPen = SelectObject(dc, linePen);
    for (int i = 0; i <= 24; ++i) {
        const int x = Truncated(kTimeBarLeft + hourPitch * i);
        if (i % 2 == 0) {
            VerticalLine(dc, x, 43, 49);
            DrawNumber(dc, i, x - 7 > 0 ? x - 7 : x, 33, client.right);
        } else {
            VerticalLine(dc, x, 47, 49);
        }
        VerticalLine(dc, x, 49, 69);
    }
    HorizontalLine(dc, kTimeBarLeft, dayBarRight, 49);
    HorizontalLine(dc, kTimeBarLeft, dayBarRight, 69);
    SelectObject(dc, oldPen);
    DrawMarker(dc, dayMarker, dayMarkerX, 49, 20);
    dayMarkerRect = RECT{dayMarkerX - 2, 49, dayMarkerX + 2, 69};
}

void CHMTimeSectionDlg::PaintLegend(HDC dc, int height)
{
    // Without a host the key itself is the text shown.
    auto text = [&](const wchar_t* key) { return host != nullptr ? host->TranslateText(key) : std::wstring(key); };
    DrawBoxText(dc, text(L"Minute"), RECT{1, 15, 50, 30}, kSkinWhite, kBack);
    DrawBoxText(dc, text(L"Hour"), RECT{1, 50, 50, 65}, kSkinWhite, kBack);
    const struct {
        const wchar_t* key;
        int left;
        HBRUSH brush;
    } legend[] = {{L"Detect", 40, yellowBrush}, {L"External", 190, purpleBrush}, {L"normal", 340, greenBrush}};
    for (const auto& entry : legend) {
        DrawBoxText(dc, text(entry.key), RECT{entry.left, height - 18, entry.left + 68, height}, kSkinWhite, kBack);
        RECT box{entry.left + 70, height - 15, entry.left + 80, height - 5};
        FillRect(dc, &box, entry.brush);
    }
}

void CHMTimeSectionDlg::OnPaint()
{
    CPaintDC paint(this);
    const HDC dc = paint.GetSafeHdc();
    CRect client;
    GetClientRect(&client);
    FillRect(dc, &client, backBrush);
    // Selected before any text is drawn, because the numbers are measured and placed with the DC's
    // current font. The old font is put back before the paint DC goes.
    const HFONT font = host != nullptr ? host->UiFont(0) : nullptr;
    const HGDIOBJ oldFont = font != nullptr ? SelectObject(dc, font) : nullptr;
    const std::wstring time = std::to_wstring(current.hour) + L"h" + std::to_wstring(current.minute) + L"m" +
                              std::to_wstring(current.second) + L"s";
    DrawBoxText(dc, time, kTimeTextRect, kSkinWhite, kBack);
    PaintLegend(dc, client.Height());
    PaintMinuteBar(dc);
    PaintDayBar(dc);
    // While a drag lasts, a strip 2 pixels high under the bar links the place of the press to the
    // marker.
    if (draggingDay) {
        RECT trail{dayDragStart - 2, 71, dayMarkerX, 73};
        FillRect(dc, &trail, trailBrush);
    }
    if (draggingMinute) {
        RECT trail{minuteDragStart - 2, 29, minuteMarkerX, 31};
        FillRect(dc, &trail, trailBrush);
    }
    if (oldFont != nullptr)
        SelectObject(dc, oldFont);
}
