#include "Paneluxctrl1.h"

CPaneluxctrl1::~CPaneluxctrl1()
{
    DestroyControl();
}

BOOL CPaneluxctrl1::Create(CWnd* parent, const RECT& rect, UINT id, panelux::IPaneluxEvents* sink)
{
    DestroyControl();
    control = panelux::PaneluxControl::Create(parent != nullptr ? parent->GetSafeHwnd() : nullptr, rect, id);
    if (control == nullptr)
        return FALSE;
    control->SetEventSink(sink);
    Attach(control->Window());
    return TRUE;
}

void CPaneluxctrl1::DestroyControl()
{
    if (m_hWnd != nullptr)
        Detach();
    control.reset();
}

// A grid without its control answers as a grid without panes.
BOOL CPaneluxctrl1::SetSplitCount(long count) { return control ? control->SetSplitCount(count) : FALSE; }
BOOL CPaneluxctrl1::EnlargeWindow(BOOL on) { return control ? control->EnlargeWindow(on) : FALSE; }
long CPaneluxctrl1::GetCurrentWindow() { return control ? control->GetCurrentWindow() : -1; }
BOOL CPaneluxctrl1::SetCurrentWindow(long index) { return control ? control->SetCurrentWindow(index) : FALSE; }
long CPaneluxctrl1::GetWindowHandle(long index) { return control ? control->GetWindowHandle(index) : 0; }
BOOL CPaneluxctrl1::SetBackColor(unsigned long color) { return control ? control->SetBackColor(color) : FALSE; }
void CPaneluxctrl1::SetWindowIdle(long index, BOOL idle) { if (control) control->SetWindowIdle(index, idle); }
short CPaneluxctrl1::IsPtzPositionMode(long index) { return control ? control->IsPtzPositionMode(index) : 0; }
long CPaneluxctrl1::Init(LPCTSTR text) { return control ? control->Init(text != nullptr ? text : L"") : -1; }
void CPaneluxctrl1::SetPtzPositionMode(long index, short on) { if (control) control->SetPtzPositionMode(index, on); }
void CPaneluxctrl1::RefreshWindow(long index) { if (control) control->RefreshWindow(index); }
void CPaneluxctrl1::SetPtzSimulateMode(long index, short on) { if (control) control->SetPtzSimulateMode(index, on); }
void CPaneluxctrl1::SetPtzSimulateSpeed(short speed) { if (control) control->SetPtzSimulateSpeed(speed); }
short CPaneluxctrl1::IsPtzSimulateMode(long index) { return control ? control->IsPtzSimulateMode(index) : 0; }
void CPaneluxctrl1::ShowWindowText(long index, LPCTSTR text)
{
    if (control)
        control->ShowWindowText(index, text != nullptr ? text : L"");
}
void CPaneluxctrl1::EnablePaneSwap(BOOL on) { if (control) control->EnablePaneSwap(on); }
void CPaneluxctrl1::SetWindowStatus(long windowId, long kind, long value, BOOL on)
{
    if (control)
        control->SetWindowStatus(windowId, kind, value, on);
}
long CPaneluxctrl1::GetWindowIndex(long windowId) { return control ? control->GetWindowIndex(windowId) : -1; }
void CPaneluxctrl1::SetMaxScreen(long count) { if (control) control->SetMaxScreen(count); }
void CPaneluxctrl1::ArrangeWindows() { if (control) control->ArrangeWindows(); }
long CPaneluxctrl1::GetArrangedWidth() { return control ? control->GetArrangedWidth() : 0; }
long CPaneluxctrl1::GetArrangedHeight() { return control ? control->GetArrangedHeight() : 0; }
void CPaneluxctrl1::SetWindowCaption(long windowId, LPCTSTR caption, BOOL named)
{
    if (control)
        control->SetWindowCaption(windowId, caption != nullptr ? caption : L"", named);
}
void CPaneluxctrl1::SetOsdStyle(long textColor, long bandColor, long size, long position, long enabled)
{
    if (control)
        control->SetOsdStyle(textColor, bandColor, size, position, enabled);
}
long CPaneluxctrl1::GetWindowState(long windowId) { return control ? control->GetWindowState(windowId) : -1; }
long CPaneluxctrl1::GetWindowTaskIndex(long windowId) { return control ? control->GetWindowTaskIndex(windowId) : -1; }
void CPaneluxctrl1::SetOwner(long long owner) { if (control) control->SetOwner(static_cast<std::intptr_t>(owner)); }
long CPaneluxctrl1::GetCaptionHeight(long windowId) { return control ? control->GetCaptionHeight(windowId) : -1; }
void CPaneluxctrl1::SetZoomMode(long mode) { if (control) control->SetZoomMode(mode); }
long CPaneluxctrl1::SetOriginalRatio(long index, BOOL on, long width, long height)
{
    return control ? control->SetOriginalRatio(index, on, width, height) : 0;
}
long CPaneluxctrl1::GetOriginalRatio(long index) { return control ? control->GetOriginalRatio(index) : 0; }
