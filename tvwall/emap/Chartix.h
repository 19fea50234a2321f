#pragma once
// The map control's wrapper window: it creates the Chartix control by its class id and calls each
// operation by its dispatch id. Without the control every call has no effect and answers 0.

#include "mfc/AfxWin.h"

// The tool-tip buffer the control hands with its event 10, in bytes with the terminator.
constexpr int kChartixTipBufferSize = 1024;

class CChartix : public CWnd {
public:
    BOOL Create(LPCTSTR windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id);

    long OpenMap(LPCTSTR path);
    long LocateObject(long layer, LPCTSTR id);
    long StartFlash(long layer, LPCTSTR id, long look, long reserved);
    long StopFlash(long handle, LPCTSTR image);
    short ShowMap(short mapId, short flag);
    void SetFolder(LPCTSTR folder);
    short GetObjectPos(LPCTSTR id, short* x, short* y, short reserved);
    short EnableCamera(LPCTSTR id, short valid);
    short EnableSubMap(short mapId, short valid);
    short EnableAlarmDevice(LPCTSTR id, short valid);
    long RedrawMap(long a, long b);
    long SetObjectState(long layer, LPCTSTR id, long state);
    void ShowDeviceNames(long show);
    void SetIconList(LPCTSTR iconFolder, LPCTSTR names);
    void SetFullShow(long on);
    void SetFullScreen(BOOL on);
};
