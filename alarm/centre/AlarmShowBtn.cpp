/*
 * Draws one tile of the alarm board as an owner-drawn button and passes its clicks on to handlers
 * set from outside. The setters compare, store and invalidate just the part that shows the changed
 * value; painting then runs from DrawItem, which fills the frame, to DrawTileContent, which adds
 * icon and text from the stored state. IconIndex and ColourSet turn that state into an image and a
 * colour set. CreateTile has to come before the first SetTileInfo, because the tip is attached
 * only to an existing window.
 */
#include "AlarmShowBtn.h"

#include "corvex/iDmsAlarmKinds.h"
#include "win/Contrast.h"
#include "win/Resources.h"

namespace {

// Image index : resource id of the 67 state icons.
constexpr UINT kStateIconIds[67] = {149, 174, 164, 167, 161, 170, 160, 171, 157, 168, 150, 169, 163, 172, 162, 173, 193,
                                    253, 252, 254, 255, 258, 259, 260, 261, 262, 263, 264, 265, 266, 267, 268, 269, 270,
                                    271, 272, 273, 274, 275, 276, 277, 278, 279, 280, 281, 282, 283, 284, 285, 286, 287,
                                    288, 289, 290, 291, 292, 293, 294, 295, 296, 297, 298, 299, 300, 301, 306, 305};

// The frame's nine parts in painting order, per colour set: normal, selected, summary.
constexpr COLORREF kFrameColours[3][9] = {
    {0x595959, 0x424242, 0x7B7B7B, 0x4D4D4D, 0x262626, 0x2E2E2E, 0x1D1D1D, 0x2B2B2B, 0x343434},
    {0xC5874A, 0xBA6F26, 0xD9B189, 0xBF7935, 0x5D330A, 0xA45A12, 0x2E1905, 0x985311, 0xB46314},
    {0x925130, 0x843A14, 0xAA775D, 0x8C4724, 0x551D00, 0x6E2500, 0x401600, 0x662300, 0x792900},
};

// 16 by 16 pixels, the size of the images in StateIcons, at the point where DrawTileContent draws
// them. The three must change together, or SetAlarmState and SetArmState would refresh the wrong
// area.
const CRect kIconRect(6, 3, 22, 19);

}  // namespace

BEGIN_MESSAGE_MAP(CAlarmShowBtn, CButton)
    ON_WM_LBUTTONDOWN()
    ON_WM_RBUTTONDOWN()
    ON_WM_LBUTTONDBLCLK()
    ON_WM_MOUSEMOVE()
    ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

CAlarmShowBtn::CAlarmShowBtn() = default;

// Both windows go while the object is still a CAlarmShowBtn; in a base destructor this class's
// overrides would no longer apply. The tip goes first because it belongs to the button.
CAlarmShowBtn::~CAlarmShowBtn()
{
    if (toolTip.GetSafeHwnd() != nullptr)
        toolTip.DestroyWindow();
    if (GetSafeHwnd() != nullptr)
        DestroyWindow();
}

CImageList& CAlarmShowBtn::StateIcons()
{
    // One list for every tile: a board page holds dozens of tiles and makes them anew per page.
    static CImageList icons;
    if (icons.GetSafeHandle() == nullptr) {
        icons.Create(16, 16, ILC_COLOR32 | ILC_MASK, 1, 1);
        for (UINT id : kStateIconIds) {
            // LoadIconW returns a shared icon, so it is not destroyed after being added to the
            // list.
            HICON icon = ::LoadIconW(GetModuleHandleForResources(), MAKEINTRESOURCEW(id));
            // A missing icon keeps its place, so that the later indexes still name their images.
            if (icon == nullptr || icons.Add(icon) < 0)
                icons.SetImageCount(static_cast<UINT>(icons.GetImageCount() + 1));
        }
    }
    return icons;
}

BOOL CAlarmShowBtn::CreateTile(CWnd* parent, const RECT& rect)
{
    // BS_OWNERDRAW is what brings painting to DrawItem; without it the system would paint an
    // ordinary push button.
    return Create(L"", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, rect, parent, 0);
}

void CAlarmShowBtn::SetTileInfo(int newKind, const CString& newFirst, const CString& newSecond, const CString& newThird,
                                int online, bool redraw)
{
    // Any value of online but 0 counts as online. The flag is reduced to 0 or 1 before the
    // comparison, so a change from 1 to 2 causes no repaint.
    const int newOffline = online == 0 ? 1 : 0;
    if (newKind == kind && newFirst == first && newSecond == second && newThird == third && newOffline == offline)
        return;
    kind = newKind;
    first = newFirst;
    second = newSecond;
    third = newThird;
    offline = newOffline;
    CString kindName;
    switch (kind) {
    case 1:
        kindName = Text(L"Video Lose");
        break;
    case 2:
        kindName = Text(L"OuterAlarm");
        break;
    case 3:
        kindName = Text(L"Motion Detect");
        break;
    case 4:
        kindName = Text(L"VideoCover");
        break;
    case 7:
        kindName = Text(L"DisconAlarm");
        break;
    case 8:
        kindName = Text(L"HostAlarm");
        break;
    default:
        // Codes from 100 up get their text key from iDmsAlarmKeyByCode. Another kind without a
        // case leaves the name empty, so the tip of "Gate" would read "Gate()".
        if (kind >= 100)
            kindName = Text(iDmsAlarmKeyByCode(kind));
        break;
    }
    tipText = kind == kSummary ? first : first + L"(" + kindName + L")";
    ++tipBuilds;
    if (GetSafeHwnd() != nullptr) {
        if (toolTip.GetSafeHwnd() != nullptr) {
            // The tool number 1 must be the one given to AddTool below, or the update would not
            // find the tip.
            toolTip.UpdateTipText(tipText, this, 1);
        } else if (toolTip.Create(this)) {
            CRect client;
            GetClientRect(&client);
            toolTip.AddTool(this, tipText, client, 1);
            toolTip.Activate(TRUE);
            toolTip.SetDelayTime(TTDT_INITIAL, 0);
        }
    }
    if (redraw && GetSafeHwnd() != nullptr) {
        ++fullRepaints;
        Invalidate(TRUE);
    }
}

void CAlarmShowBtn::SetAlarmState(int value)
{
    if (value == alarmState)
        return;
    // The value is stored even without a window, and the first painting picks it up.
    alarmState = value;
    // Only the icon depends on this value, so the text is not redrawn. No erasing is asked for, as
    // DrawItem fills the interior before the icon is drawn.
    if (GetSafeHwnd() != nullptr)
        InvalidateRect(kIconRect, FALSE);
}

void CAlarmShowBtn::SetArmState(int value)
{
    if (value == armState)
        return;
    armState = value;
    if (GetSafeHwnd() != nullptr)
        InvalidateRect(kIconRect, FALSE);
}

void CAlarmShowBtn::SetCounts(int channels, int alarms, int armed)
{
    if (channels == channelCount && alarms == alarmCount && armed == armedCount)
        return;
    channelCount = channels;
    alarmCount = alarms;
    armedCount = armed;
    if (GetSafeHwnd() == nullptr)
        return;
    CRect client;
    GetClientRect(&client);
    // Covers the three count lines of the summary tile, which DrawTileContent places at 36 to 51,
    // 51 to 66 and 66 to 81.
    InvalidateRect(CRect(6, 36, client.Width() - 6, 81), TRUE);
}

void CAlarmShowBtn::SetPendingCount(int count)
{
    if (count == pendingCount)
        return;
    pendingCount = count;
    if (GetSafeHwnd() == nullptr)
        return;
    CRect client;
    GetClientRect(&client);
    // The same box in which DrawTileContent writes the number, to the right of the icon; moving
    // one means moving the other.
    InvalidateRect(CRect(30, 3, client.Width() - 6, 19), TRUE);
}

// A summary tile keeps its own colours whether or not it is selected.
int CAlarmShowBtn::ColourSet(int tileKind, int isSelected)
{
    if (tileKind == kSummary)
        return 2;
    return isSelected != 0 ? 1 : 0;
}

// Gives an index into kStateIconIds, or -1 for no icon. Kinds 1, 3 and 4 have four images each:
// not armed, armed, alarm 1, alarm 2. For kind 4, armed without an alarm gives 5. An alarm state
// other than 0, 1 or 2 gives -1 for them.
int CAlarmShowBtn::IconIndex(int tileKind, int alarm, int arming)
{
    // An arming value of 2 counts as not armed here; only kinds 2 and 8 have an image of their own
    // for it, 16.
    const bool armed = arming != 0 && arming != 2;
    auto pick = [&](int notArmed, int isArmed, int inAlarm, int second) {
        switch (alarm) {
        case 0:
            return armed ? isArmed : notArmed;
        case 1:
            return inAlarm;
        case 2:
            return second;
        default:
            return -1;
        }
    };
    switch (tileKind) {
    case 3:
        return pick(0, 1, 2, 3);
    case 4:
        return pick(4, 5, 6, 7);
    case 1:
        return pick(8, 9, 10, 11);
    case 2:
    case 8:
        if (alarm == 1)
            return 14;
        if (alarm == 2)
            return 15;
        return arming == 0 ? 12 : arming == 2 ? 16 : 13;
    default:
        break;
    }
    if (tileKind < 100)
        return -1;
    // Kinds from 100 up have a pair of images, not armed and armed, and ignore the alarm state.
    // Kind 103 gives 17 + 2 * 3 = 23, or 24 when armed. The ranges join without gaps: 108 ends at
    // 34, 200 starts at 35, and 401 ends at 66, the last of the 67 icons.
    int pair = -1;
    if (tileKind >= 100 && tileKind <= 108)
        pair = 17 + 2 * (tileKind - 100);
    else if (tileKind >= 200 && tileKind <= 211)
        pair = 35 + 2 * (tileKind - 200);
    else if (tileKind == 300)
        pair = 59;
    else if (tileKind == 301)
        pair = 61;
    else if (tileKind == 400)
        pair = 63;
    else if (tileKind == 401)
        pair = 65;
    // A code from 100 up outside the ranges falls back to image 12 instead of showing none.
    if (pair < 0)
        return 12;
    return armed ? pair + 1 : pair;
}

void CAlarmShowBtn::DrawItem(LPDRAWITEMSTRUCT drawItem)
{
    if (drawItem == nullptr)
        return;
    // FromHandle gives a temporary wrapper that must not be kept after this message.
    CDC* dc = CDC::FromHandle(drawItem->hDC);
    const CRect rect(drawItem->rcItem);
    const int w = rect.Width();
    const int h = rect.Height();
    const COLORREF* colours = kFrameColours[ColourSet(kind, selected)];
    // Two pixels of outer edge, one of inner edge, then the interior. The parts overlap at the
    // corners and the later one wins, so the order matters: the bottom edge, painted after both
    // sides, takes both lower corners.
    const CRect parts[9] = {
        {0, 0, 2, h},     {2, 2, 3, h - 2},         {0, 0, w, 2},
        {2, 2, w - 2, 3}, {w - 2, 0, w, h},         {w - 3, 2, w - 2, h - 2},
        {0, h - 2, w, h}, {2, h - 3, w - 2, h - 2}, {3, 3, w - 3, h - 3},
    };
    for (int i = 0; i < 9; ++i)
        dc->FillSolidRect(parts[i], colours[i]);
    CFont* font = GetFont();
    // The font is put back at the end because the device context belongs to the caller.
    CFont* previous = font != nullptr ? dc->SelectObject(font) : nullptr;
    DrawTileContent(dc, rect);
    if (previous != nullptr)
        dc->SelectObject(previous);
}

void CAlarmShowBtn::DrawTileContent(CDC* dc, const CRect& rect)
{
    const int icon = IconIndex(kind, alarmState, armState);
    if (icon >= 0)
        StateIcons().Draw(dc, icon, CPoint(6, 3), ILD_TRANSPARENT);
    dc->SetBkMode(TRANSPARENT);
    const int right = rect.Width() - 6;
    // Entry 8 is the interior, the ground on which the text lies, so readability is judged against
    // it.
    const COLORREF interior = kFrameColours[ColourSet(kind, selected)][8];
    // A name longer than the tile ends in an ellipsis; the tile's tip has it whole. A line whose
    // colour does not read on the tile's interior lies on a band of a shade it reads on.
    auto line = [&](const CString& text, int top, int bottom, COLORREF colour) {
        CRect box(6, top, right, bottom);
        if (!vela::ui::Readable(colour, interior))
            dc->FillSolidRect(CRect(3, top, rect.Width() - 3, bottom), vela::ui::ReadableShade(colour, interior));
        dc->SetTextColor(colour);
        dc->DrawText(text, box, DT_SINGLELINE | DT_LEFT | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
    };
    const COLORREF white = RGB(255, 255, 255);
    const COLORREF red = RGB(255, 0, 0);
    if (kind == kSummary) {
        CString number;
        line(first, 6, 21, offline != 0 ? red : white);
        line(second, 21, 36, white);
        // Each count set apart from its label ("Channel: 4", not "Channel4").
        number.Format(L": %d", channelCount);
        line(Text(L"Channel") + number, 36, 51, 0x7F7F7F);
        number.Format(L": %d", armedCount);
        line(Text(L"AlarmArm") + number, 51, 66, RGB(0, 255, 0));
        number.Format(L": %d", alarmCount);
        line(Text(L"Alarm") + number, 66, 81, red);
        return;
    }
    // On an ordinary tile the second text turns red when offline; on a summary tile it is the
    // first.
    line(second, 36, 51, offline != 0 ? red : white);
    line(first, 21, 36, white);
    line(third, 51, 66, white);
    if (kind >= 100 && pendingCount >= 1) {
        CString number;
        number.Format(L"%d", pendingCount);
        CRect box(30, 3, right, 19);
        if (!vela::ui::Readable(red, interior))
            dc->FillSolidRect(box, vela::ui::ReadableShade(red, interior));
        dc->SetTextColor(red);
        dc->DrawText(number, box, DT_SINGLELINE | DT_LEFT | DT_VCENTER | DT_NOPREFIX);
    }
}

void CAlarmShowBtn::OnLButtonDown(UINT flags, CPoint point)
{
    CPoint screen = point;
    ClientToScreen(&screen);
    if (onClick) {
        // Where arming is allowed the handler gets the screen position and 0; otherwise, and on a
        // summary tile, it gets -1, -1 and 1. A right click also passes 1 but with a real
        // position, so the coordinates tell the two apart.
        if (kind != kSummary && mayArm && mayArm())
            onClick(this, screen.x, screen.y, 0);
        else
            onClick(this, -1, -1, 1);
    }
    CButton::OnLButtonDown(flags, point);
}

void CAlarmShowBtn::OnRButtonDown(UINT flags, CPoint point)
{
    CButton::OnRButtonDown(flags, point);
    CPoint screen = point;
    ClientToScreen(&screen);
    // The tile's menu runs its loop inside the call, and an alarm coming meanwhile may lay the
    // board out anew without this tile: nothing of it is touched after, and the call runs on a
    // copy of the handler it would take with it.
    if (const auto click = onClick)
        click(this, screen.x, screen.y, 1);
}

void CAlarmShowBtn::OnLButtonDblClk(UINT flags, CPoint point)
{
    // Windows sends an ordinary button-down before the double click, so onClick has already run
    // for the first press. expanded is switched before onExpand, so the handler sees the new
    // state.
    if (kind == kSummary) {
        expanded = expanded != 0 ? 0 : 1;
        if (onExpand)
            onExpand(this);
    }
    CButton::OnLButtonDblClk(flags, point);
}

void CAlarmShowBtn::OnMouseMove(UINT flags, CPoint point)
{
    // A tooltip control learns of the mouse only from messages passed to it, so the move is
    // rebuilt as a MSG and relayed.
    if (toolTip.GetSafeHwnd() != nullptr) {
        MSG message{};
        message.hwnd = m_hWnd;
        message.message = WM_MOUSEMOVE;
        message.wParam = flags;
        message.lParam = MAKELPARAM(point.x, point.y);
        message.pt = point;
        toolTip.RelayEvent(&message);
    }
    CButton::OnMouseMove(flags, point);
}

BOOL CAlarmShowBtn::OnEraseBkgnd(CDC*)
{
    // Reporting the background as erased avoids flicker. This is enough because the nine parts
    // filled in DrawItem cover the whole tile.
    return TRUE;
}
