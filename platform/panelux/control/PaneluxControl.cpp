/*
 * Runs a container window and its child pane windows around a GridModel. Mouse input on a pane is
 * mapped to container coordinates and handed to the model, which answers through the IGridEvents
 * overrides; these pass it on to the host's sink. Layout goes the other way: the model's
 * rectangles move the pane windows, and the size left beside the caption band becomes the size
 * asked of each pane's producer. A new frame comes back as a posted message that only marks its
 * pane for painting. Whatever changes the model's layout must be followed by Relayout, or windows
 * and producers keep their old sizes.
 */
#include "PaneluxControl.h"

#include <algorithm>
#include <cstdio>

#include "PaneScaler.h"
#include "video/VideoSurface.h"

namespace panelux {
namespace {

constexpr wchar_t kContainerClass[] = L"Panelux";
constexpr wchar_t kPaneClass[] = L"PaneluxPane";

constexpr COLORREF kBorder = RGB(58, 62, 70);
constexpr COLORREF kSelectedBorder = RGB(64, 170, 255);
constexpr COLORREF kIdleText = RGB(120, 126, 136);
constexpr COLORREF kPaneText = RGB(255, 214, 90);
// The pane timer that repeats a held on-picture gesture.
constexpr UINT_PTR kGestureTimer = 0x7A01;

// Status marks by kind: the states found when a pane opens (alarm, recording), an alarm of a
// channel that does not record, the recording mark, talking, and the rest (a talk that ended).
COLORREF MarkColor(int kind)
{
    switch (kind) {
    case 1: return RGB(70, 200, 110);
    case 0:
        return RGB(220, 40, 40);
    case 3: return RGB(250, 190, 40);
    case 4: return RGB(240, 90, 200);
    default: return RGB(160, 160, 160);
    }
}

void Fill(HDC dc, const RECT& rect, COLORREF color)
{
    HBRUSH brush = CreateSolidBrush(color);
    FillRect(dc, &rect, brush);
    DeleteObject(brush);
}

void Frame(HDC dc, const RECT& rect, COLORREF color)
{
    HBRUSH brush = CreateSolidBrush(color);
    FrameRect(dc, &rect, brush);
    DeleteObject(brush);
}

void Text(HDC dc, const std::wstring& text, RECT rect, COLORREF color, int height, UINT format)
{
    // A negative height asks for that character height; a positive one would be taken as the cell
    // height, with the leading in it, and give smaller letters.
    HFONT font = CreateFont(-height, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, L"Sans");
    HGDIOBJ old = SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, color);
    DrawText(dc, text.c_str(), static_cast<int>(text.size()), &rect, format | DT_NOPREFIX);
    // The old font goes back in first, since a font must not be deleted while it is selected into
    // a DC.
    SelectObject(dc, old);
    DeleteObject(font);
}

// Fills what the rectangle inside leaves of all.
void FillAround(HDC dc, const RECT& all, const RECT& inside, COLORREF color)
{
    const RECT parts[] = {{all.left, all.top, all.right, inside.top},
                          {all.left, inside.bottom, all.right, all.bottom},
                          {all.left, inside.top, inside.left, inside.bottom},
                          {inside.right, inside.top, all.right, inside.bottom}};
    for (const RECT& part : parts)
        if (part.left < part.right && part.top < part.bottom)
            Fill(dc, part, color);
}

// Pixels rows top-down, as many a row as the target is wide.
void Blit(HDC dc, const RECT& target, const std::uint32_t* pixels)
{
    const int width = target.right - target.left;
    const int height = target.bottom - target.top;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;  // top-down rows
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    // This call copies without scaling, so pixels must hold width times height values; rows of
    // 32-bit pixels need no padding between them.
    SetDIBitsToDevice(dc, target.left, target.top, static_cast<DWORD>(width), static_cast<DWORD>(height), 0, 0, 0,
                      static_cast<UINT>(height), pixels, &info, DIB_RGB_COLORS);
}

}  // namespace

void PaneluxControl::RegisterClasses()
{
    // A static local is initialised once, so the classes are registered at the first control and
    // shared by the later ones.
    static const bool registered = [] {
        WNDCLASSW container{};
        container.lpfnWndProc = &PaneluxControl::ContainerProc;
        container.lpszClassName = kContainerClass;
        container.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        RegisterClassW(&container);
        WNDCLASSW pane{};
        // Without CS_DBLCLKS Windows sends a second plain button press instead of
        // WM_LBUTTONDBLCLK, and DoubleClick would not be reached.
        pane.style = CS_DBLCLKS;
        pane.lpfnWndProc = &PaneluxControl::PaneProc;
        pane.lpszClassName = kPaneClass;
        pane.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        RegisterClassW(&pane);
        return true;
    }();
    (void)registered;
}

std::unique_ptr<PaneluxControl> PaneluxControl::Create(HWND parent, const RECT& rect, UINT id)
{
    RegisterClasses();
    // The constructor is private, which make_unique cannot call.
    std::unique_ptr<PaneluxControl> control(new PaneluxControl());
    // WS_CLIPCHILDREN keeps the container's border fill from painting over the panes.
    control->window = CreateWindowExW(0, kContainerClass, L"", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS,
                                      rect.left,
                                      rect.top, rect.right - rect.left, rect.bottom - rect.top, parent,
                                      reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)), nullptr, nullptr);
    if (control->window == nullptr)
        return nullptr;
    // The pointer is stored only once the window exists, so messages sent during its creation find
    // null; ContainerProc has to check for that.
    SetWindowLongPtrW(control->window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(control.get()));
    std::vector<std::int32_t> ids;
    for (int i = 0; i < kPaneCount; ++i) {
        // Panes start without a size and get their places from Relayout at the end. The child id
        // is the creation index plus one.
        HWND pane = CreateWindowExW(0, kPaneClass, L"", WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, control->window,
                                    reinterpret_cast<HMENU>(static_cast<UINT_PTR>(i + 1)), nullptr, nullptr);
        // Leaving here destroys the control, and its destructor unregisters the surfaces made so
        // far and destroys the container with its panes.
        if (pane == nullptr)
            return nullptr;
        SetWindowLongPtrW(pane, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(control.get()));
        control->paneWindows.push_back(pane);
        ids.push_back(IdFromWindow(pane));
        // Producers call this on their own threads: a posted message is the safe way to the GUI.
        RegisterVideoSurface(pane, [pane] { PostMessageW(pane, WM_PANELUX_FRAME, 0, 0); });
    }
    // The model gets the ids in creation order and reports its events to this object. Until it
    // exists, PaneProc leaves every message to DefWindowProcW.
    control->model = std::make_unique<GridModel>(std::move(ids), control.get());
    control->Relayout();
    return control;
}

PaneluxControl* PaneluxControl::FromWindow(HWND hwnd)
{
    if (hwnd == nullptr || !IsWindow(hwnd))
        return nullptr;
    wchar_t name[32] = {};
    GetClassNameW(hwnd, name, 32);
    // The class is compared before the user data is read, because another class may keep anything
    // there. A pane's handle gives null too: its class is a different one.
    if (std::wstring(name) != kContainerClass)
        return nullptr;
    return reinterpret_cast<PaneluxControl*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
}

PaneluxControl::~PaneluxControl()
{
    destroying = true;
    for (HWND pane : paneWindows) {
        UnregisterVideoSurface(pane);
        // With the pointer cleared, messages sent to the panes while DestroyWindow runs go to
        // DefWindowProcW and do not reach an object that is being destroyed.
        SetWindowLongPtrW(pane, GWLP_USERDATA, 0);
    }
    if (window != nullptr && IsWindow(window)) {
        SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        DestroyWindow(window);
    }
}

LRESULT CALLBACK PaneluxControl::ContainerProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* control = reinterpret_cast<PaneluxControl*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    switch (message) {
    case WM_SIZE:
        // Sizes reported before the model exists can be skipped, as Create lays the panes out
        // itself once it has one.
        if (control != nullptr && control->model != nullptr)
            control->Relayout();
        return 0;
    case WM_ERASEBKGND:
        // Reports the background as erased, so nothing is painted ahead of WM_PAINT, which fills
        // the area itself; this avoids flicker.
        return 1;
    case WM_PAINT: {
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(hwnd, &paint);
        Fill(dc, paint.rcPaint, kBorder);
        EndPaint(hwnd, &paint);
        return 0;
    }
    case WM_DESTROY:
        if (control != nullptr && !control->destroying) {
            // The host destroyed the window before the control: the panes go with it.
            for (HWND pane : control->paneWindows)
                UnregisterVideoSurface(pane);
            // A parent gets WM_DESTROY before its children are destroyed, so the handles were
            // still good in the loop above. The list is emptied so that the destructor and
            // RepaintAll do not use them afterwards.
            control->paneWindows.clear();
        }
        break;
    default:
        break;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

LRESULT CALLBACK PaneluxControl::PaneProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* control = reinterpret_cast<PaneluxControl*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (control == nullptr || control->model == nullptr)
        return DefWindowProcW(hwnd, message, wParam, lParam);
    return control->OnPaneMessage(hwnd, message, wParam, lParam);
}

LRESULT PaneluxControl::OnPaneMessage(HWND pane, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Looked up for each message rather than stored with the window, because a swap changes the
    // index at which a window stands.
    const int index = PaneIndexOfWindow(pane);
    switch (message) {
    case WM_PANELUX_FRAME:
        // Invalidating only marks the pane, so several frames that arrive before the next paint
        // lead to a single one.
        InvalidateRect(pane, nullptr, FALSE);
        return 0;
    case WM_ERASEBKGND:
        return 1;
    case WM_PAINT: {
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(pane, &paint);
        RECT client;
        GetClientRect(pane, &client);
        // Drawn straight into the window: what a paint draws reaches the screen only once it ends,
        // so nothing half drawn shows, and a picture copied off screen first would be one more
        // copy of every pane 25 times a second.
        if (client.right > 0 && client.bottom > 0)
            DrawPane(dc, index, client.right, client.bottom);
        EndPaint(pane, &paint);
        return 0;
    }
    case WM_LBUTTONDOWN:
        // Capture brings the moves and the release to this pane even when the pointer has left it,
        // so a drag can end over another pane. This is also why the model gets points in container
        // coordinates.
        SetCapture(pane);
        model->MouseDown(PaneRects(), ToContainer(pane, lParam), false);
        // GestureHeld is asked after MouseDown, which is where the model learns of the press. The
        // timer then runs until RepeatGesture returns false or the button goes up.
        if (model->GestureHeld())
            SetTimer(pane, kGestureTimer, kGestureRepeatMs, nullptr);
        RepaintAll();
        return 0;
    case WM_TIMER:
        if (wParam == kGestureTimer && !model->RepeatGesture())
            KillTimer(pane, kGestureTimer);
        return 0;
    case WM_RBUTTONDOWN:
        model->MouseDown(PaneRects(), ToContainer(pane, lParam), true);
        RepaintAll();
        return 0;
    case WM_MOUSEMOVE:
        // The buttons travel as 0 to 3: 1 for the left, 2 for the right and 3 for both. Shift is
        // reduced to 0 or 1.
        model->MouseMove(PaneRects(), ToContainer(pane, lParam), static_cast<short>(wParam & (MK_LBUTTON | MK_RBUTTON)),
                         static_cast<short>((wParam & MK_SHIFT) != 0 ? 1 : 0));
        return 0;
    case WM_LBUTTONUP:
        // Stopping a timer that was not started does no harm, so there is no need to know whether
        // a gesture was held.
        KillTimer(pane, kGestureTimer);
        if (GetCapture() == pane)
            ReleaseCapture();
        model->MouseUp(PaneRects(), ToContainer(pane, lParam));
        return 0;
    case WM_LBUTTONDBLCLK:
        // Windows sends a press and a release before this message and another release after it, so
        // the model has already seen MouseDown and MouseUp for the first click.
        model->DoubleClick(PaneRects(), ToContainer(pane, lParam));
        RepaintAll();
        return 0;
    case WM_KEYDOWN:
        if (events != nullptr) {
            // The sink gets the address of a local copy, so a change it makes to the key has no
            // effect here.
            long key = static_cast<long>(wParam);
            events->OnKey(&key, index);
        }
        return 0;
    default:
        return DefWindowProcW(pane, message, wParam, lParam);
    }
}

int PaneluxControl::PaneIndexOfWindow(HWND pane) const
{
    return model->WindowIndex(IdFromWindow(pane));
}

POINT PaneluxControl::ToContainer(HWND pane, LPARAM lParam) const
{
    // These macros keep the sign: under capture a point left of or above the pane is negative, and
    // LOWORD would turn -5 into 65531.
    POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    MapWindowPoints(pane, window, &point, 1);
    return point;
}

std::vector<RECT> PaneluxControl::PaneRects() const
{
    RECT client{};
    GetClientRect(window, &client);
    return model->Layout(client.right, client.bottom);
}

void PaneluxControl::Relayout()
{
    // Create, the window procedure and the setters all come through here, so it has to tolerate a
    // control that is not complete yet.
    if (window == nullptr || model == nullptr)
        return;
    const std::vector<RECT> rects = PaneRects();
    for (int i = 0; i < static_cast<int>(rects.size()); ++i) {
        HWND pane = WindowFromId(model->WindowHandle(i));
        if (pane == nullptr)
            continue;
        const RECT& r = rects[i];
        const int width = r.right - r.left;
        const int height = r.bottom - r.top;
        const bool shown = width > 1 && height > 1;
        // Panes off the shown page collapse; their producers stop drawing.
        const RECT place = shown ? r : RECT{0, 0, 0, 0};
        // Most panes keep their place at each layout (a hundred, nearly all collapsed): only
        // those that move are moved.
        RECT now{};
        GetWindowRect(pane, &now);
        // GetWindowRect answers in screen coordinates, while the layout is in the container's;
        // without the mapping the comparison below would not recognise a pane that kept its place.
        MapWindowPoints(HWND_DESKTOP, window, reinterpret_cast<POINT*>(&now), 2);
        if (!EqualRect(&now, &place))
            MoveWindow(pane, place.left, place.top, place.right - place.left, place.bottom - place.top, shown);
        // Has to follow MoveWindow, because TargetPicture reads the pane's client size.
        TargetPicture(model->WindowHandle(i));
    }
    // The container is repainted as well, since the gaps between panes may have moved.
    InvalidateRect(window, nullptr, FALSE);
}

RECT PaneluxControl::PictureRect(long windowId, int width, int height) const
{
    RECT picture{0, 0, width, height};
    // A band in the middle can leave no part of the picture whole: it lies over it.
    if (CaptionBandTop(windowId) < 0 || osd.position == 2)
        return picture;
    const int band = std::min(osd.BandHeight(), height);
    if (osd.position == 0 || osd.position == 3)
        picture.top = band;
    else
        picture.bottom = height - band;
    return picture;
}

void PaneluxControl::TargetPicture(long windowId) const
{
    HWND pane = WindowFromId(static_cast<std::int32_t>(windowId));
    RECT client{};
    GetClientRect(pane, &client);
    const RECT picture = PictureRect(windowId, client.right, client.bottom);
    const int width = picture.right - picture.left;
    const int height = picture.bottom - picture.top;
    // A pane off the shown page has no size: its producer stops drawing.
    const bool shown = width > 1 && height > 1;
    // DrawPane starts from the same PictureRect, so a frame made at this size can be copied
    // unscaled unless a native ratio shrinks the target.
    SetVideoSurfaceTarget(pane, shown ? width : 0, shown ? height : 0, shown);
}

void PaneluxControl::RepaintAll()
{
    for (HWND pane : paneWindows)
        InvalidateRect(pane, nullptr, FALSE);
}

void PaneluxControl::DrawPane(HDC dc, int index, int width, int height) const
{
    // An index without a pane gives null and is painted as plain background.
    const PaneState* state = model->Pane(index);
    RECT all{0, 0, width, height};
    if (state == nullptr) {
        Fill(dc, all, backColor);
        return;
    }
    HWND pane = WindowFromId(state->windowId);

    // Stays false both when no frame is handed over and when the frame or its target has no area,
    // so either case ends in the idle look below.
    bool drewVideo = false;
    ReadVideoFrame(pane, [&](const VideoFrame& frame) {
        RECT target = PictureRect(state->windowId, width, height);
        // Width and height fall back separately: a ratio value that is not positive is replaced by
        // the frame's own source dimension.
        if (state->nativeRatio)
            target = FitNativeRatio(target, state->ratioWidth > 0 ? state->ratioWidth : frame.sourceWidth,
                                    state->ratioHeight > 0 ? state->ratioHeight : frame.sourceHeight);
        const int w = target.right - target.left;
        const int h = target.bottom - target.top;
        if (w <= 0 || h <= 0 || frame.width <= 0 || frame.height <= 0)
            return;
        // The picture covers its rectangle: only the pane around it is filled.
        FillAround(dc, all, target, backColor);
        if (frame.width == w && frame.height == h && frame.stride == w) {
            // Made at the pane's size, as the producers make it: shown as it lies.
            Blit(dc, target, frame.pixels);
        } else {
            // One buffer serves all panes and keeps its memory when a smaller pane follows a
            // larger one. DrawPane writes to it although it is const, so two threads must not draw
            // through the same control at once.
            scaledFrame.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
            ScaleNearest(frame, scaledFrame.data(), w, w, h);
            Blit(dc, target, scaledFrame.data());
        }
        drewVideo = true;
    });

    if (!drewVideo) {
        Fill(dc, all, backColor);
        // The idle look: the pane's number, faint, in its middle.
        wchar_t number[8];
        swprintf(number, 8, L"%d", index + 1);
        // The number takes a fifth of the pane's height within 10 to 40: a pane 100 high gives 20,
        // one of 240 would give 48 and gets 40.
        Text(dc, number, all, kIdleText, std::clamp(height / 5, 10, 40), DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    }
    if (!state->text.empty())
        Text(dc, state->text, all, kPaneText, 14, DT_CENTER | DT_VCENTER | DT_SINGLELINE);

    const long band = CaptionBandTop(state->windowId);
    if (band >= 0) {
        // The bar ends at the pane's bottom edge when the pane is lower than the band.
        RECT bar{0, static_cast<LONG>(band), width, std::min<LONG>(static_cast<LONG>(band) + osd.BandHeight(), height)};
        Fill(dc, bar, osd.bandColor);
        RECT textRect{bar.left + 6, bar.top, bar.right - 6, bar.bottom};
        const UINT align = osd.position == 2 ? DT_CENTER : osd.position >= 3 ? DT_RIGHT : DT_LEFT;
        Text(dc, state->caption, textRect, osd.textColor, osd.TextHeight(),
             align | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS);
    }
    // Marks run from the right edge to the left, each 10 wide with a gap of 4: in a pane 320 wide
    // they start at 306, 292 and so on. They sit 5 below the band's top, or below the pane's top
    // when there is no band.
    int x = width - 14;
    const int markTop = (band >= 0 ? band : 0) + 5;
    for (const auto& mark : state->marks) {
        RECT dot{x, markTop, x + 10, markTop + 10};
        Fill(dc, dot, MarkColor(mark.first));
        x -= 14;
    }
    // Drawn last, so that picture, band and marks cannot cover the selection border.
    Frame(dc, all, index == model->CurrentWindow() ? kSelectedBorder : kBorder);
}

BOOL PaneluxControl::SetSplitCount(long count)
{
    const bool done = model->SetSplitCount(static_cast<int>(count));
    // Runs whatever the model answered; panes whose place did not change are not moved.
    Relayout();
    return done ? TRUE : FALSE;
}

BOOL PaneluxControl::EnlargeWindow(BOOL on)
{
    const bool done = model->EnlargeWindow(on != FALSE);
    Relayout();
    return done ? TRUE : FALSE;
}

long PaneluxControl::GetCurrentWindow() const
{
    return model->CurrentWindow();
}

BOOL PaneluxControl::SetCurrentWindow(long index)
{
    // The first visible pane stands for the page: choosing a pane on another page changes it, and
    // only then do windows have to move. The repaint is needed either way, as the selection border
    // goes from one pane to another.
    const int page = model->FirstVisiblePane();
    const bool done = model->SetCurrentWindow(static_cast<int>(index));
    if (model->FirstVisiblePane() != page)
        Relayout();
    RepaintAll();
    return done ? TRUE : FALSE;
}

long PaneluxControl::GetWindowHandle(long index) const
{
    return model->WindowHandle(static_cast<int>(index));
}

BOOL PaneluxControl::SetBackColor(unsigned long color)
{
    // Only the 24 colour bits are kept: 0xFF203040 becomes 0x203040.
    backColor = static_cast<COLORREF>(color & 0xFFFFFF);
    RepaintAll();
    return TRUE;
}

void PaneluxControl::SetWindowIdle(long index, BOOL idle)
{
    model->SetWindowIdle(static_cast<int>(index), idle != FALSE);
    // An idle pane shows its idle look: the last picture of what played there goes with it.
    if (idle != FALSE)
        ClearVideoFrame(WindowFromId(model->WindowHandle(static_cast<int>(index))));
    RefreshWindow(index);
}

short PaneluxControl::IsPtzPositionMode(long index) const
{
    return model->IsPtzPositionMode(static_cast<int>(index)) ? 1 : 0;
}

long PaneluxControl::Init(const std::wstring&)
{
    // The text is not used. Create has already built windows and model, so a repaint is all that
    // happens, and the result is 0 in every case.
    RepaintAll();
    return 0;
}

void PaneluxControl::SetPtzPositionMode(long index, short on)
{
    model->SetPtzPositionMode(static_cast<int>(index), on != 0);
}

void PaneluxControl::RefreshWindow(long index)
{
    HWND pane = WindowFromId(model->WindowHandle(static_cast<int>(index)));
    // In the Windows API, invalidating a null window redraws all windows on the screen, so an
    // index without a pane must stop here.
    if (pane != nullptr)
        InvalidateRect(pane, nullptr, FALSE);
}

void PaneluxControl::SetPtzSimulateMode(long index, short on)
{
    model->SetPtzSimulateMode(static_cast<int>(index), on != 0);
}

void PaneluxControl::SetPtzSimulateSpeed(short speed)
{
    model->SetPtzSimulateSpeed(speed);
}

short PaneluxControl::IsPtzSimulateMode(long index) const
{
    return model->IsPtzSimulateMode(static_cast<int>(index)) ? 1 : 0;
}

void PaneluxControl::ShowWindowText(long index, const std::wstring& text)
{
    model->ShowWindowText(static_cast<int>(index), text);
    RefreshWindow(index);
}

void PaneluxControl::EnablePaneSwap(BOOL on)
{
    model->EnablePaneSwap(on != FALSE);
}

void PaneluxControl::SetWindowStatus(long windowId, long kind, long value, BOOL on)
{
    // Value 6 is how a task run takes a pane (kind 1) and gives it back (kind 5); the state 2 the
    // program passes arrives as a plain true through the dispatch interface. The pane's task index
    // is its place among the panes the task holds.
    if (value == 6 && on != FALSE && (kind == 1 || kind == 5)) {
        const int index = GetWindowIndex(windowId);
        int place = 0;
        // Counts the panes before this one that are in state 2: with panes 0, 1 and 3 held, pane 4
        // gets place 3. For a negative index the loop does not run and the place stays 0.
        for (int i = 0; i < index; ++i)
            if (GetWindowState(GetWindowHandle(i)) == 2)
                ++place;
        model->SetWindowTask(static_cast<std::int32_t>(windowId), kind == 1 ? 2 : 0, kind == 1 ? place : 0);
        RefreshWindow(index);
        return;
    }
    // Everything else goes to the model as an ordinary status, including value 6 when it is
    // switched off or comes with another kind.
    model->SetWindowStatus(static_cast<std::int32_t>(windowId), static_cast<int>(kind), static_cast<int>(value),
                           on != FALSE);
    RefreshWindow(GetWindowIndex(windowId));
}

long PaneluxControl::GetWindowIndex(long windowId) const
{
    return model->WindowIndex(static_cast<std::int32_t>(windowId));
}

void PaneluxControl::SetMaxScreen(long count)
{
    model->SetMaxScreen(static_cast<int>(count));
    Relayout();
}

void PaneluxControl::ArrangeWindows()
{
    RECT client{};
    GetClientRect(window, &client);
    // The model works from the current client area; the size it arrives at is read through
    // GetArrangedWidth and GetArrangedHeight.
    model->Arrange(client.right, client.bottom);
    Relayout();
}

long PaneluxControl::GetArrangedWidth() const
{
    return model->ArrangedWidth();
}

long PaneluxControl::GetArrangedHeight() const
{
    return model->ArrangedHeight();
}

void PaneluxControl::SetWindowCaption(long windowId, const std::wstring& caption, BOOL named)
{
    // The model has to know the caption first, since TargetPicture asks it through CaptionBandTop
    // whether the pane has a band.
    model->SetWindowCaption(static_cast<std::int32_t>(windowId), caption, named != FALSE);
    // The pane window's own text is its caption, for whoever reads windows by their texts.
    if (GetWindowIndex(windowId) >= 0)
        SetWindowTextW(WindowFromId(static_cast<std::int32_t>(windowId)), caption.c_str());
    // A caption that comes or goes brings or takes away the band the picture lies beside.
    if (GetWindowIndex(windowId) >= 0)
        TargetPicture(windowId);
    RefreshWindow(GetWindowIndex(windowId));
}

int OsdStyle::TextHeight() const
{
    static constexpr int kHeights[] = {20, 16, 12};
    // The size is used as an index without a check; SetOsdStyle keeps it within 0 to 2. With the 6
    // that BandHeight adds, the bands are 26, 22 and 18 high.
    return kHeights[size];
}

void PaneluxControl::SetOsdStyle(long textColor, long bandColor, long size, long position, long enabled)
{
    osd.textColor = static_cast<COLORREF>(textColor) & 0xFFFFFF;
    osd.bandColor = static_cast<COLORREF>(bandColor) & 0xFFFFFF;
    // Values outside the choices take the middle size and the first place.
    osd.size = size >= 0 && size <= 2 ? static_cast<int>(size) : 1;
    osd.position = position >= 0 && position <= 4 ? static_cast<int>(position) : 0;
    osd.shown = enabled == 0;
    // A new text size, place or visibility changes the picture's rectangle in every pane with a
    // caption, so the producers are given their sizes again before the repaint.
    for (int i = 0; i < kPaneCount; ++i)
        TargetPicture(model->WindowHandle(i));
    RepaintAll();
}

long PaneluxControl::GetWindowState(long windowId) const
{
    return model->WindowState(static_cast<std::int32_t>(windowId));
}

long PaneluxControl::GetWindowTaskIndex(long windowId) const
{
    return model->WindowTaskIndex(static_cast<std::int32_t>(windowId));
}

long PaneluxControl::GetCaptionHeight(long windowId) const
{
    return CaptionBandTop(windowId) < 0 ? -1 : osd.BandHeight();
}

long PaneluxControl::CaptionBandTop(long windowId) const
{
    // The model's height serves only as a sign here: negative means no caption. The height that is
    // drawn comes from the style.
    if (!osd.shown || model->CaptionHeight(static_cast<std::int32_t>(windowId)) < 0)
        return -1;
    if (osd.position == 0 || osd.position == 3)
        return 0;
    RECT client{};
    GetClientRect(WindowFromId(static_cast<std::int32_t>(windowId)), &client);
    // What the band leaves free, or 0 in a pane lower than the band. For a pane of 240 and a band
    // of 22 it is 218, so a band in the middle starts at 109 and one at the bottom at 218.
    const long free = std::max<long>(0, client.bottom - osd.BandHeight());
    return osd.position == 2 ? free / 2 : free;
}

void PaneluxControl::SetZoomMode(long mode)
{
    model->SetZoomMode(static_cast<int>(mode));
}

long PaneluxControl::SetOriginalRatio(long index, BOOL on, long width, long height)
{
    const long result = model->SetOriginalRatio(static_cast<int>(index), on != FALSE, static_cast<int>(width),
                                                 static_cast<int>(height));
    // A repaint is enough: the ratio is applied in DrawPane, and the size asked of the producer
    // does not depend on it.
    RefreshWindow(index);
    return result;
}

long PaneluxControl::GetOriginalRatio(long index) const
{
    return model->OriginalRatio(static_cast<int>(index));
}

void PaneluxControl::SetWindowTask(long windowId, long state, long taskIndex)
{
    model->SetWindowTask(static_cast<std::int32_t>(windowId), static_cast<int>(state), static_cast<int>(taskIndex));
}

void PaneluxControl::OnClick()
{
    if (events != nullptr)
        events->OnClick();
}

void PaneluxControl::OnDblClick()
{
    if (events != nullptr)
        events->OnDblClick();
}

void PaneluxControl::OnMouseMove(short pane, short shift, long x, long y)
{
    if (events == nullptr)
        return;
    // The model reports container coordinates and the host expects the pane's own: x 200 over a
    // pane that starts at 160 becomes 40. Outside the panes the point is passed on as it came.
    const std::vector<RECT> rects = PaneRects();
    if (pane >= 0 && pane < static_cast<short>(rects.size())) {
        x -= rects[pane].left;
        y -= rects[pane].top;
    }
    events->OnMouseMove(pane, shift, x, y);
}

void PaneluxControl::OnRightClick(long pane, long x, long y)
{
    if (events != nullptr)
        events->OnRightClick(pane, x, y);
}

void PaneluxControl::OnPanesSwapped(long first, long second)
{
    // The panes' windows moved with their streams: lay them out at their new places.
    Relayout();
    RepaintAll();
    // The host is told last, so the rectangles it reads during the event are already the new ones.
    if (events != nullptr)
        events->OnPanesExchanged(first, second);
}

void PaneluxControl::OnZoomRect(long pane, long left, long top, long right, long bottom, short flag)
{
    if (events == nullptr)
        return;
    // The rectangle is a part of the picture: in its pixels, which start below a band at the top.
    if (const PaneState* state = model->Pane(static_cast<int>(pane))) {
        RECT client{};
        GetClientRect(WindowFromId(state->windowId), &client);
        const RECT picture = PictureRect(state->windowId, client.right, client.bottom);
        // The last line of the picture, or 0 when it has no height, so that the range given to
        // clamp is not inverted. Only vertical values are shifted, as the picture has the pane's
        // full width. With a band of 22 at the top of a pane of 240 the last line is 217: 30
        // becomes 8, 10 becomes 0 and 239 becomes 217.
        const long last = std::max<long>(picture.bottom - picture.top - 1, 0);
        top = std::clamp<long>(top - picture.top, 0, last);
        bottom = std::clamp<long>(bottom - picture.top, 0, last);
    }
    events->OnZoomRect(pane, left, top, right, bottom, flag);
}

void PaneluxControl::OnPtzGesture(long pane, short operation, short speed)
{
    if (events != nullptr)
        events->OnPtzGesture(pane, operation, speed);
}

}  // namespace panelux
