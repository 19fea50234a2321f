#pragma once
// The video-grid control in windows: one container window with 100 pane windows whose handles are
// the window ids of every video command. Each pane draws its video surface scaled to the picture's
// place beside its caption band (or its idle look), the band, its text and its status marks; mouse
// input over the panes becomes the control's events, raised on the GUI thread through the host's
// event sink. The operations are those of the control's dispatch interface, named as the hosts
// call them.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "GridModel.h"
#include "win/Gdi.h"
#include "win/User.h"

namespace panelux {

// The control's events by dispatch id: -600 click, -601 double click, -606 mouse move, 1 right
// click, 4 panes exchanged, 7 rectangle, 8 key, 9 on-picture PTZ gesture.
class IPaneluxEvents {
public:
    virtual void OnClick() = 0;
    virtual void OnDblClick() = 0;
    // Pane index, shift state, the point in the pane's own coordinates.
    virtual void OnMouseMove(short pane, short shift, long x, long y) = 0;
    // Pane index (-1 outside every pane), the point in the control's coordinates.
    virtual void OnRightClick(long pane, long x, long y) = 0;
    virtual void OnPanesExchanged(long first, long second) = 0;
    // Pane index and the rectangle's corners in the coordinates of the pane's picture (which lies
    // below a caption band at the top), in drawing order; the flag is 1 when it was drawn from
    // right to left.
    virtual void OnZoomRect(long pane, long x1, long y1, long x2, long y2, short flag) = 0;
    virtual void OnKey(long* keyCode, long pane) = 0;
    virtual void OnPtzGesture(long pane, short operation, short speed) = 0;

protected:
    ~IPaneluxEvents() = default;
};

// How the panes show their captions, as SetOsdStyle gives it: the size (0 big, 1 middle, 2 small),
// the place (0 top left, 1 bottom left, 2 middle, 3 top right, 4 bottom right) and whether the
// band shows (0 shows it, as the local settings' "Enable" is the first choice).
struct OsdStyle {
    COLORREF textColor = RGB(255, 255, 255);
    COLORREF bandColor = RGB(0, 0, 0);
    int size = 1;
    int position = 0;
    bool shown = true;

    int TextHeight() const;
    int BandHeight() const { return TextHeight() + 6; }
};

class PaneluxControl final : public IGridEvents {
public:
    // The control's window as a child of parent; null when the window could not be made.
    static std::unique_ptr<PaneluxControl> Create(HWND parent, const RECT& rect, UINT id);
    // The control of a container window, or null.
    static PaneluxControl* FromWindow(HWND window);
    ~PaneluxControl();
    PaneluxControl(const PaneluxControl&) = delete;
    PaneluxControl& operator=(const PaneluxControl&) = delete;

    HWND Window() const { return window; }
    void SetEventSink(IPaneluxEvents* sink) { events = sink; }
    const GridModel& Model() const { return *model; }

    /*  6 */ BOOL SetSplitCount(long count);
    /* 17 */ BOOL EnlargeWindow(BOOL on);
    /* 19 */ long GetCurrentWindow() const;
    /* 20 */ BOOL SetCurrentWindow(long index);
    /* 21 */ long GetWindowHandle(long index) const;
    /* 22 */ BOOL SetBackColor(unsigned long color);
    /* 23 */ void SetWindowIdle(long index, BOOL idle);
    /* 24 */ short IsPtzPositionMode(long index) const;
    /* 28 */ long Init(const std::wstring& text);
    /* 30 */ void SetPtzPositionMode(long index, short on);
    /* 32 */ void RefreshWindow(long index);
    /* 33 */ void SetPtzSimulateMode(long index, short on);
    /* 35 */ void SetPtzSimulateSpeed(short speed);
    /* 36 */ short IsPtzSimulateMode(long index) const;
    /* 38 */ void ShowWindowText(long index, const std::wstring& text);
    /* 39 */ void EnablePaneSwap(BOOL on);
    /* 40 */ void SetWindowStatus(long windowId, long kind, long value, BOOL on);
    /* 41 */ long GetWindowIndex(long windowId) const;
    /* 42 */ void SetMaxScreen(long count);
    /* 43 */ void ArrangeWindows();
    /* 44 */ long GetArrangedWidth() const;
    /* 45 */ long GetArrangedHeight() const;
    /* 46 */ void SetWindowCaption(long windowId, const std::wstring& caption, BOOL named);
    /* 47 */ void SetOsdStyle(long textColor, long bandColor, long fontSize, long position, long enabled);
    /* 48 */ long GetWindowState(long windowId) const;
    /* 49 */ long GetWindowTaskIndex(long windowId) const;
    /* 50 */ void SetOwner(std::intptr_t owner) { this->owner = owner; }
    // The height of the pane's caption band, -1 when the pane shows none: a strip placed at the
    // pane's top moves down by it to clear a band drawn at the top.
    /* 51 */ long GetCaptionHeight(long windowId) const;
    /* 52 */ void SetZoomMode(long mode);
    /* 57 */ long SetOriginalRatio(long index, BOOL on, long width, long height);
    /* 58 */ long GetOriginalRatio(long index) const;

    // Driving the task state of a pane is the running task's business; hosts reach it here.
    void SetWindowTask(long windowId, long state, long taskIndex);

    // The pane rectangles in the control's client coordinates, as laid out now.
    std::vector<RECT> PaneRects() const;
    // Draws one pane into a DC at (0, 0) with the pane's size: what WM_PAINT shows.
    void DrawPane(HDC dc, int index, int width, int height) const;

    static constexpr int kPaneCount = kMaxPanes;

private:
    PaneluxControl() = default;
    static LRESULT CALLBACK ContainerProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    static LRESULT CALLBACK PaneProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    static void RegisterClasses();

    LRESULT OnPaneMessage(HWND pane, UINT message, WPARAM wParam, LPARAM lParam);
    void Relayout();
    void RepaintAll();
    int PaneIndexOfWindow(HWND pane) const;
    // Where the caption band starts, down from the pane's top; -1 when the pane shows none.
    long CaptionBandTop(long windowId) const;
    // Where a pane of that size shows its picture: beside a band at its top or bottom, which
    // would otherwise hide the picture's first or last lines; the whole pane without a band.
    RECT PictureRect(long windowId, int width, int height) const;
    // Asks the pane's producer for pictures of that size; none for a pane off the shown page.
    void TargetPicture(long windowId) const;
    POINT ToContainer(HWND pane, LPARAM lParam) const;

    // IGridEvents: the model's events, turned into the control's.
    void OnClick() override;
    void OnDblClick() override;
    void OnMouseMove(short pane, short shift, long x, long y) override;
    void OnRightClick(long pane, long x, long y) override;
    void OnPanesSwapped(long first, long second) override;
    void OnZoomRect(long pane, long left, long top, long right, long bottom, short flag) override;
    void OnPtzGesture(long pane, short operation, short speed) override;

    HWND window = nullptr;
    // A frame scaled to its pane, kept between paints: live video repaints every pane 25 times a second.
    mutable std::vector<std::uint32_t> scaledFrame;
    std::vector<HWND> paneWindows;
    std::unique_ptr<GridModel> model;
    IPaneluxEvents* events = nullptr;
    COLORREF backColor = RGB(24, 26, 30);
    OsdStyle osd;
    std::intptr_t owner = 0;
    bool destroying = false;
};

// Window messages of the control's panes.
constexpr UINT WM_PANELUX_FRAME = WM_APP + 0x31;

}  // namespace panelux
