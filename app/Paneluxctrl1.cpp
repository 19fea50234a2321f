/*
 * Turns typed C++ calls on the grid control into dispatch calls. Apart from Create, each method
 * makes one InvokeHelper call: a dispatch id, the result's type and address, a VTS_ string naming
 * the argument types, then the arguments. The class adds no fields, so nothing is cached and a
 * getter asks the control again every time. The arguments are variadic and the compiler does not
 * check them against the VTS_ string, so the string, the argument list and the control's own
 * signature have to change together.
 */
#include "Paneluxctrl1.h"

#include "panelux/PaneluxGrid.h"

// A grid without its control answers as a grid without panes: every result reads as zero.

BOOL CPaneluxctrl1::Create(LPCTSTR windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    // The class id picks the control to make. A wrapper built on an existing control's HWND skips
    // this call.
    return CreateControl(panelux::kPaneluxClassId, windowName, style, rect, parent, id);
}

// FALSE is the answer both when the control refuses the count and when there is no control.
BOOL CPaneluxctrl1::SetSplitCount(long count)
{
    BOOL result = FALSE;
    InvokeHelper(panelux::kGridSetSplitCount, DISPATCH_METHOD, VT_BOOL, &result, VTS_I4, count);
    return result;
}

// VTS_BOOL sends an automation boolean, in which true is -1: an `on` of 1 leaves as -1 and 0 stays
// 0.
BOOL CPaneluxctrl1::EnlargeWindow(BOOL on)
{
    BOOL result = FALSE;
    InvokeHelper(panelux::kGridEnlargeWindow, DISPATCH_METHOD, VT_BOOL, &result, VTS_BOOL, on);
    return result;
}

// The result is -1 without a control. Presetting it is not enough, as a missing control reads as
// zero, which a caller could take for an index; hence the test of m_hWnd after the call.
long CPaneluxctrl1::GetCurrentWindow()
{
    long result = -1;
    InvokeHelper(panelux::kGridGetCurrentWindow, DISPATCH_METHOD, VT_I4, &result, VTS_NONE);
    return m_hWnd != nullptr ? result : -1;
}

BOOL CPaneluxctrl1::SetCurrentWindow(long index)
{
    BOOL result = FALSE;
    InvokeHelper(panelux::kGridSetCurrentWindow, DISPATCH_METHOD, VT_BOOL, &result, VTS_I4, index);
    return result;
}

// The handle travels as a 32-bit long. Windows window handles have 32 significant bits, so a
// 64-bit caller can widen the value back to a handle by sign extension.
long CPaneluxctrl1::GetWindowHandle(long index)
{
    long result = 0;
    InvokeHelper(panelux::kGridGetWindowHandle, DISPATCH_METHOD, VT_I4, &result, VTS_I4, index);
    return result;
}

// The colour goes as VTS_UI4, unsigned, unlike the colours of SetOsdStyle, which go as signed
// longs.
BOOL CPaneluxctrl1::SetBackColor(unsigned long color)
{
    BOOL result = FALSE;
    InvokeHelper(panelux::kGridSetBackColor, DISPATCH_METHOD, VT_BOOL, &result, VTS_UI4, color);
    return result;
}

// VT_EMPTY with a null result address means that no result is expected, so a caller learns nothing
// of a failure here. Adjacent VTS_ literals join into one string, so no comma may stand between
// them.
void CPaneluxctrl1::SetWindowIdle(long index, BOOL idle)
{
    InvokeHelper(panelux::kGridSetWindowIdle, DISPATCH_METHOD, VT_EMPTY, nullptr, VTS_I4 VTS_BOOL, index, idle);
}

// VT_I2 stores two bytes, so the local has to be a short.
short CPaneluxctrl1::IsPtzPositionMode(long index)
{
    short result = 0;
    InvokeHelper(panelux::kGridIsPtzPositionMode, DISPATCH_METHOD, VT_I2, &result, VTS_I4, index);
    return result;
}

// A null text is replaced before the call, so the control is handed a string either way.
long CPaneluxctrl1::Init(LPCTSTR text)
{
    long result = 0;
    InvokeHelper(panelux::kGridInit, DISPATCH_METHOD, VT_I4, &result, VTS_BSTR, text != nullptr ? text : L"");
    return result;
}

// `on` goes as a plain 16-bit integer and not as an automation boolean: 1 arrives as 1, where
// VTS_BOOL would make it -1.
void CPaneluxctrl1::SetPtzPositionMode(long index, short on)
{
    InvokeHelper(panelux::kGridSetPtzPositionMode, DISPATCH_METHOD, VT_EMPTY, nullptr, VTS_I4 VTS_I2, index, on);
}

void CPaneluxctrl1::RefreshWindow(long index)
{
    InvokeHelper(panelux::kGridRefreshWindow, DISPATCH_METHOD, VT_EMPTY, nullptr, VTS_I4, index);
}

void CPaneluxctrl1::SetPtzSimulateMode(long index, short on)
{
    InvokeHelper(panelux::kGridSetPtzSimulateMode, DISPATCH_METHOD, VT_EMPTY, nullptr, VTS_I4 VTS_I2, index, on);
}

// Takes no index, unlike SetPtzSimulateMode: the speed is given to the grid as a whole.
void CPaneluxctrl1::SetPtzSimulateSpeed(short speed)
{
    InvokeHelper(panelux::kGridSetPtzSimulateSpeed, DISPATCH_METHOD, VT_EMPTY, nullptr, VTS_I2, speed);
}

short CPaneluxctrl1::IsPtzSimulateMode(long index)
{
    short result = 0;
    InvokeHelper(panelux::kGridIsPtzSimulateMode, DISPATCH_METHOD, VT_I2, &result, VTS_I4, index);
    return result;
}

void CPaneluxctrl1::ShowWindowText(long index, LPCTSTR text)
{
    InvokeHelper(panelux::kGridShowWindowText, DISPATCH_METHOD, VT_EMPTY, nullptr, VTS_I4 VTS_BSTR, index,
                 text != nullptr ? text : L"");
}

void CPaneluxctrl1::EnablePaneSwap(BOOL on)
{
    InvokeHelper(panelux::kGridEnablePaneSwap, DISPATCH_METHOD, VT_EMPTY, nullptr, VTS_BOOL, on);
}

// Takes a windowId where SetWindowIdle and others take an index. Both are longs, so the compiler
// accepts one in place of the other; GetWindowIndex gets the index for a windowId.
void CPaneluxctrl1::SetWindowStatus(long windowId, long kind, long value, BOOL on)
{
    InvokeHelper(panelux::kGridSetWindowStatus, DISPATCH_METHOD, VT_EMPTY, nullptr, VTS_I4 VTS_I4 VTS_I4 VTS_BOOL,
                 windowId, kind, value, on);
}

// Answers -1 without a control, by the same test of m_hWnd as GetCurrentWindow.
long CPaneluxctrl1::GetWindowIndex(long windowId)
{
    long result = -1;
    InvokeHelper(panelux::kGridGetWindowIndex, DISPATCH_METHOD, VT_I4, &result, VTS_I4, windowId);
    return m_hWnd != nullptr ? result : -1;
}

void CPaneluxctrl1::SetMaxScreen(long count)
{
    InvokeHelper(panelux::kGridSetMaxScreen, DISPATCH_METHOD, VT_EMPTY, nullptr, VTS_I4, count);
}

void CPaneluxctrl1::ArrangeWindows()
{
    InvokeHelper(panelux::kGridArrangeWindows, DISPATCH_METHOD, VT_EMPTY, nullptr, VTS_NONE);
}

// Zero is also the answer without a control, so a caller that divides by the width or sizes a
// window from it has to allow for zero; the same holds for GetArrangedHeight.
long CPaneluxctrl1::GetArrangedWidth()
{
    long result = 0;
    InvokeHelper(panelux::kGridGetArrangedWidth, DISPATCH_METHOD, VT_I4, &result, VTS_NONE);
    return result;
}

long CPaneluxctrl1::GetArrangedHeight()
{
    long result = 0;
    InvokeHelper(panelux::kGridGetArrangedHeight, DISPATCH_METHOD, VT_I4, &result, VTS_NONE);
    return result;
}

void CPaneluxctrl1::SetWindowCaption(long windowId, LPCTSTR caption, BOOL named)
{
    InvokeHelper(panelux::kGridSetWindowCaption, DISPATCH_METHOD, VT_EMPTY, nullptr, VTS_I4 VTS_BSTR VTS_BOOL, windowId,
                 caption != nullptr ? caption : L"", named);
}

// Five longs in a row: two swapped arguments would still compile and match the VTS_ string, so
// their order needs care.
void CPaneluxctrl1::SetOsdStyle(long textColor, long bandColor, long size, long position, long enabled)
{
    InvokeHelper(panelux::kGridSetOsdStyle, DISPATCH_METHOD, VT_EMPTY, nullptr, VTS_I4 VTS_I4 VTS_I4 VTS_I4 VTS_I4,
                 textColor, bandColor, size, position, enabled);
}

long CPaneluxctrl1::GetWindowState(long windowId)
{
    long result = 0;
    InvokeHelper(panelux::kGridGetWindowState, DISPATCH_METHOD, VT_I4, &result, VTS_I4, windowId);
    return result;
}

long CPaneluxctrl1::GetWindowTaskIndex(long windowId)
{
    long result = -1;
    InvokeHelper(panelux::kGridGetWindowTaskIndex, DISPATCH_METHOD, VT_I4, &result, VTS_I4, windowId);
    return result;
}

void CPaneluxctrl1::SetOwner(long owner)
{
    InvokeHelper(panelux::kGridSetOwner, DISPATCH_METHOD, VT_EMPTY, nullptr, VTS_I4, owner);
}

// Here -1 means no control, which keeps it apart from a height of 0.
long CPaneluxctrl1::GetCaptionHeight(long windowId)
{
    long result = -1;
    InvokeHelper(panelux::kGridGetCaptionHeight, DISPATCH_METHOD, VT_I4, &result, VTS_I4, windowId);
    return m_hWnd != nullptr ? result : -1;
}

void CPaneluxctrl1::SetZoomMode(long mode)
{
    InvokeHelper(panelux::kGridSetZoomMode, DISPATCH_METHOD, VT_EMPTY, nullptr, VTS_I4, mode);
}

// `on` sits between longs but has a type of its own, so VTS_BOOL has to stay second in the string.
long CPaneluxctrl1::SetOriginalRatio(long index, BOOL on, long width, long height)
{
    long result = 0;
    InvokeHelper(panelux::kGridSetOriginalRatio, DISPATCH_METHOD, VT_I4, &result, VTS_I4 VTS_BOOL VTS_I4 VTS_I4, index,
                 on, width, height);
    return result;
}

long CPaneluxctrl1::GetOriginalRatio(long index)
{
    long result = 0;
    InvokeHelper(panelux::kGridGetOriginalRatio, DISPATCH_METHOD, VT_I4, &result, VTS_I4, index);
    return result;
}
