#pragma once
// The wrapper of the video-grid control (file "ocx\Panelux.ocx"): every operation is a call by
// the dispatch id the control gives it; the control's events reach the container's event sink map.

#include "mfc/AfxWin.h"

// The control's class id.
inline constexpr wchar_t kPaneluxClassId[] = L"{56405723-8E20-404C-B2DA-3CFE65D9D1A3}";

class CPaneluxctrl1 : public CWnd {
public:
    // Creates the control as a child window; FALSE when its class is not registered.
    BOOL Create(LPCTSTR windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id);

    BOOL SetSplitCount(long count);                                          // 6
    BOOL EnlargeWindow(BOOL on);                                             // 17
    long GetCurrentWindow();                                                 // 19
    BOOL SetCurrentWindow(long index);                                       // 20
    long GetWindowHandle(long index);                                        // 21
    BOOL SetBackColor(unsigned long color);                                  // 22
    void SetWindowIdle(long index, BOOL idle);                               // 23
    short IsPtzPositionMode(long index);                                     // 24
    long Init(LPCTSTR text);                                                 // 28
    void SetPtzPositionMode(long index, short on);                           // 30
    void RefreshWindow(long index);                                          // 32
    void SetPtzSimulateMode(long index, short on);                           // 33
    void SetPtzSimulateSpeed(short speed);                                   // 35
    short IsPtzSimulateMode(long index);                                     // 36
    void ShowWindowText(long index, LPCTSTR text);                           // 38
    void EnablePaneSwap(BOOL on);                                            // 39
    void SetWindowStatus(long windowId, long kind, long value, BOOL on);     // 40
    long GetWindowIndex(long windowId);                                      // 41
    void SetMaxScreen(long count);                                           // 42
    void ArrangeWindows();                                                   // 43
    long GetArrangedWidth();                                                 // 44
    long GetArrangedHeight();                                                // 45
    void SetWindowCaption(long windowId, LPCTSTR caption, BOOL named);       // 46
    void SetOsdStyle(long textColor, long bandColor, long size, long position, long enabled);  // 47
    long GetWindowState(long windowId);                                      // 48
    long GetWindowTaskIndex(long windowId);                                  // 49
    void SetOwner(long owner);                                               // 50
    long GetCaptionHeight(long windowId);                                    // 51
    void SetZoomMode(long mode);                                             // 52
    long SetOriginalRatio(long index, BOOL on, long width, long height);     // 57
    long GetOriginalRatio(long index);                                       // 58

    // Makes this wrapper speak to a grid control another window made and owns (null: to none).
    // The wrapper never destroys a borrowed control.
    void Borrow(HWND control) { m_hWnd = control; }
};
