#pragma once
// The video grid without its windows: up to 100 panes, each known by the handle of its pane
// window (the window id of every video command), the split and the page of panes shown, the
// current pane, the enlarged pane, pane captions, texts, status marks, idle and task states, and
// the mouse work that turns into the control's events (selection, exchange by dragging, zoom
// rectangles, on-picture PTZ gestures). The control wraps it in windows and dispatch calls.

#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "PaneLayout.h"
#include "win/Types.h"

namespace panelux {

// The control's events, raised on the GUI thread in the order they happen.
class IGridEvents {
public:
    virtual void OnClick() = 0;
    virtual void OnDblClick() = 0;
    virtual void OnMouseMove(short pane, short shift, long x, long y) = 0;
    virtual void OnRightClick(long pane, long x, long y) = 0;
    virtual void OnPanesSwapped(long first, long second) = 0;
    virtual void OnZoomRect(long pane, long left, long top, long right, long bottom, short flag) = 0;
    virtual void OnPtzGesture(long pane, short operation, short speed) = 0;

protected:
    ~IGridEvents() = default;
};

struct PaneState {
    std::int32_t windowId = 0;
    bool idle = true;
    int taskState = 0;    // 2 while the running task or plan drives the pane
    int taskIndex = -1;
    std::wstring caption;
    bool captionNamed = false;
    std::wstring text;
    std::set<std::pair<int, int>> marks;  // (kind, value) status marks shown on the pane
    bool nativeRatio = false;
    int ratioWidth = 0;
    int ratioHeight = 0;
    bool ptzPositionMode = false;
    bool ptzSimulateMode = false;
};

// Directions of an on-picture PTZ gesture (event 9), numbered as the PTZ panel's move codes that
// the host passes them on as; 0 stops the movement.
enum PtzGesture : short {
    PTZ_STOP = 0,
    PTZ_UP = 1,
    PTZ_DOWN = 2,
    PTZ_LEFT = 3,
    PTZ_RIGHT = 4,
    PTZ_UP_LEFT = 5,
    PTZ_DOWN_LEFT = 6,
    PTZ_UP_RIGHT = 7,
    PTZ_DOWN_RIGHT = 8,
};

// While an on-picture drag is held its gesture repeats this often, as a held PTZ button does.
constexpr unsigned kGestureRepeatMs = 60;

class GridModel {
public:
    // windowIds: the handles of the pane windows, index 0..99; distinct and not 0.
    GridModel(std::vector<std::int32_t> windowIds, IGridEvents* events);

    bool SetSplitCount(int count);
    int SplitCount() const { return splitCount; }
    void SetMaxScreen(int count);
    int FirstVisiblePane() const { return pageStart; }

    int CurrentWindow() const { return current; }
    bool SetCurrentWindow(int index);
    bool EnlargeWindow(bool on);
    bool Enlarged() const { return enlarged; }
    void EnablePaneSwap(bool on) { swapEnabled = on; }

    std::int32_t WindowHandle(int index) const;
    int WindowIndex(std::int32_t windowId) const;
    const PaneState* Pane(int index) const;
    PaneState* PaneOf(std::int32_t windowId);

    void SetWindowIdle(int index, bool idle);
    void ShowWindowText(int index, const std::wstring& text);
    void SetWindowCaption(std::int32_t windowId, const std::wstring& caption, bool named);
    void SetWindowStatus(std::int32_t windowId, int kind, int value, bool on);
    int WindowState(std::int32_t windowId) const;
    int WindowTaskIndex(std::int32_t windowId) const;
    void SetWindowTask(std::int32_t windowId, int state, int taskIndex);
    // Offset of the caption band from the pane's top, -1 when the pane shows no caption.
    int CaptionHeight(std::int32_t windowId) const;
    int SetOriginalRatio(int index, bool on, int width, int height);
    int OriginalRatio(int index) const;
    void SetPtzPositionMode(int index, bool on);
    void SetPtzSimulateMode(int index, bool on);
    bool IsPtzPositionMode(int index) const;
    bool IsPtzSimulateMode(int index) const;
    void SetPtzSimulateSpeed(short speed) { ptzSpeed = speed; }
    void SetZoomMode(int mode) { zoomMode = mode; }

    // Pane rectangles for a client area: the shown panes laid out, every other pane empty.
    std::vector<RECT> Layout(int width, int height) const;
    // The size the client area takes so that cells are whole pixels; kept for the Get calls.
    void Arrange(int width, int height);
    int ArrangedWidth() const { return arrangedWidth; }
    int ArrangedHeight() const { return arrangedHeight; }
    // The pane under a client point, -1 when none.
    int PaneAt(const std::vector<RECT>& rects, POINT point) const;

    // Mouse input in client coordinates of the grid, with the layout it was given.
    void MouseDown(const std::vector<RECT>& rects, POINT point, bool right);
    void MouseMove(const std::vector<RECT>& rects, POINT point, short buttons, short shift);
    void MouseUp(const std::vector<RECT>& rects, POINT point);
    // True while a drag over a pane in on-picture mode is held.
    bool GestureHeld() const;
    // Raises the held drag's gesture again, when it has one; false once no drag is held.
    bool RepeatGesture();
    void DoubleClick(const std::vector<RECT>& rects, POINT point);

    static constexpr int kCaptionBand = 18;

private:
    void MovePageTo(int index);

    std::vector<PaneState> panes;
    IGridEvents* events;
    int splitCount = 4;
    int maxScreen = kMaxPanes;
    int pageStart = 0;
    int current = 0;
    bool enlarged = false;
    bool swapEnabled = true;
    short ptzSpeed = 4;
    int zoomMode = 0;
    int arrangedWidth = 0;
    int arrangedHeight = 0;
    // The drag in progress: its pane and where it began; -1 when none.
    int dragPane = -1;
    POINT dragStart{};
    short lastGesture = PTZ_STOP;
};

}  // namespace panelux
