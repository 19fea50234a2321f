/*
 * Carries the map window's requests to the Chartix control as OLE automation calls, keeping no
 * state here between them. A method that returns a value presets its answer and lets the call
 * overwrite it, so the preset comes back when there is no window. The arguments are untyped: the
 * VTS string must name the C++ arguments in the same order and width, or the control reads wrong
 * values. Create has to succeed before the other calls can reach the control.
 */
#include "Chartix.h"

#include "win/Ole.h"

namespace {

// {427AF273-818C-4708-8842-8398B5400755}
constexpr CLSID kChartixClsid = {0x427AF273, 0x818C, 0x4708, {0x88, 0x42, 0x83, 0x98, 0xB5, 0x40, 0x07, 0x55}};

}  // namespace

BOOL CChartix::Create(LPCTSTR windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return CreateControl(kChartixClsid, windowName, style, rect, parent, id);
}

// Presets -1, unlike the other calls, so a missing control is told apart from a 0 that the control
// returned. A null path is passed as an empty string.
long CChartix::OpenMap(LPCTSTR path)
{
    long result = -1;
    if (GetSafeHwnd() != nullptr)
        InvokeHelper(3, DISPATCH_METHOD, VT_I4, &result, VTS_BSTR, path != nullptr ? path : L"");
    return result;
}

long CChartix::LocateObject(long layer, LPCTSTR id)
{
    long result = 0;
    if (GetSafeHwnd() != nullptr)
        InvokeHelper(4, DISPATCH_METHOD, VT_I4, &result, VTS_I4 VTS_BSTR, layer, id);
    return result;
}

long CChartix::StartFlash(long layer, LPCTSTR id, long look, long reserved)
{
    long result = 0;
    if (GetSafeHwnd() != nullptr)
        InvokeHelper(5, DISPATCH_METHOD, VT_I4, &result, VTS_I4 VTS_BSTR VTS_I4 VTS_I4, layer, id, look, reserved);
    return result;
}

long CChartix::StopFlash(long handle, LPCTSTR image)
{
    long result = 0;
    if (GetSafeHwnd() != nullptr)
        InvokeHelper(6, DISPATCH_METHOD, VT_I4, &result, VTS_I4 VTS_BSTR, handle, image);
    return result;
}

// Map ids travel as 16-bit values here: an id of 40000 cast to short by the caller would arrive as
// -25536.
short CChartix::ShowMap(short mapId, short flag)
{
    short result = 0;
    if (GetSafeHwnd() != nullptr)
        InvokeHelper(7, DISPATCH_METHOD, VT_I2, &result, VTS_I2 VTS_I2, mapId, flag);
    return result;
}

// The folder is a property of the control, so it is put with SetProperty and leaves no answer to
// check.
void CChartix::SetFolder(LPCTSTR folder)
{
    if (GetSafeHwnd() != nullptr)
        SetProperty(8, VT_BSTR, folder);
}

// The control writes x and y through the pointers. Without a window they keep the caller's values,
// so set them first and test the answer before using them.
short CChartix::GetObjectPos(LPCTSTR id, short* x, short* y, short reserved)
{
    short result = 0;
    if (GetSafeHwnd() != nullptr)
        InvokeHelper(9, DISPATCH_METHOD, VT_I2, &result, VTS_BSTR VTS_PI2 VTS_PI2 VTS_I2, id, x, y, reserved);
    return result;
}

short CChartix::EnableCamera(LPCTSTR id, short valid)
{
    short result = 0;
    if (GetSafeHwnd() != nullptr)
        InvokeHelper(10, DISPATCH_METHOD, VT_I2, &result, VTS_BSTR VTS_I2, id, valid);
    return result;
}

short CChartix::EnableSubMap(short mapId, short valid)
{
    short result = 0;
    if (GetSafeHwnd() != nullptr)
        InvokeHelper(11, DISPATCH_METHOD, VT_I2, &result, VTS_I2 VTS_I2, mapId, valid);
    return result;
}

short CChartix::EnableAlarmDevice(LPCTSTR id, short valid)
{
    short result = 0;
    if (GetSafeHwnd() != nullptr)
        InvokeHelper(12, DISPATCH_METHOD, VT_I2, &result, VTS_BSTR VTS_I2, id, valid);
    return result;
}

long CChartix::RedrawMap(long a, long b)
{
    long result = 0;
    if (GetSafeHwnd() != nullptr)
        InvokeHelper(14, DISPATCH_METHOD, VT_I4, &result, VTS_I4 VTS_I4, a, b);
    return result;
}

long CChartix::SetObjectState(long layer, LPCTSTR id, long state)
{
    long result = 0;
    if (GetSafeHwnd() != nullptr)
        InvokeHelper(15, DISPATCH_METHOD, VT_I4, &result, VTS_I4 VTS_BSTR VTS_I4, layer, id, state);
    return result;
}

void CChartix::ShowDeviceNames(long show)
{
    if (GetSafeHwnd() != nullptr)
        InvokeHelper(18, DISPATCH_METHOD, VT_EMPTY, nullptr, VTS_I4, show);
}

void CChartix::SetIconList(LPCTSTR iconFolder, LPCTSTR names)
{
    if (GetSafeHwnd() != nullptr)
        InvokeHelper(19, DISPATCH_METHOD, VT_EMPTY, nullptr, VTS_BSTR VTS_BSTR, iconFolder, names);
}

void CChartix::SetFullShow(long on)
{
    if (GetSafeHwnd() != nullptr)
        InvokeHelper(20, DISPATCH_METHOD, VT_EMPTY, nullptr, VTS_I4, on);
}

void CChartix::SetFullScreen(BOOL on)
{
    if (GetSafeHwnd() != nullptr)
        InvokeHelper(21, DISPATCH_METHOD, VT_EMPTY, nullptr, VTS_BOOL, on);
}
