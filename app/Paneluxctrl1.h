#pragma once
// The wrapper of the video-grid control (file "ocx\Panelux.ocx"): every operation is a call by
// the dispatch id the control gives it; the control's events reach the container's event sink map.

#include "mfc/AfxWin.h"

class CPaneluxctrl1 : public CWnd {
public:
    CPaneluxctrl1() = default;
    // A wrapper of a grid control another window made and owns (null: of none). It never destroys
    // the control, so any number of them may speak to one grid at once.
    explicit CPaneluxctrl1(HWND control) : CWnd(control) {}

    // Creates the control as a child window; FALSE when its class is not registered.
    BOOL Create(LPCTSTR windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id);

    BOOL SetSplitCount(long count);
    BOOL EnlargeWindow(BOOL on);
    long GetCurrentWindow();
    BOOL SetCurrentWindow(long index);
    long GetWindowHandle(long index);
    BOOL SetBackColor(unsigned long color);
    void SetWindowIdle(long index, BOOL idle);
    short IsPtzPositionMode(long index);
    long Init(LPCTSTR text);
    void SetPtzPositionMode(long index, short on);
    void RefreshWindow(long index);
    void SetPtzSimulateMode(long index, short on);
    void SetPtzSimulateSpeed(short speed);
    short IsPtzSimulateMode(long index);
    void ShowWindowText(long index, LPCTSTR text);
    void EnablePaneSwap(BOOL on);
    void SetWindowStatus(long windowId, long kind, long value, BOOL on);
    long GetWindowIndex(long windowId);
    void SetMaxScreen(long count);
    void ArrangeWindows();
    long GetArrangedWidth();
    long GetArrangedHeight();
    void SetWindowCaption(long windowId, LPCTSTR caption, BOOL named);
    void SetOsdStyle(long textColor, long bandColor, long size, long position, long enabled);
    long GetWindowState(long windowId);
    long GetWindowTaskIndex(long windowId);
    void SetOwner(long owner);
    long GetCaptionHeight(long windowId);
    void SetZoomMode(long mode);
    long SetOriginalRatio(long index, BOOL on, long width, long height);
    long GetOriginalRatio(long index);
};
