// The video-grid control in its own file, "ocx/Panelux.ocx", as the program loads and registers
// it at start: its dispatch table over the control's operations, and its events fired to the
// host's site.

#include <memory>
#include <string>

#include "PaneluxControl.h"
#include "panelux/PaneluxGrid.h"
#include "win/Ole.h"

namespace {

// {56405723-8E20-404C-B2DA-3CFE65D9D1A3}
constexpr CLSID kPaneluxClsid = {0x56405723, 0x8E20, 0x404C, {0xB2, 0xDA, 0x3C, 0xFE, 0x65, 0xD9, 0xD1, 0xA3}};

// Joins the host's dispatch calls to a PaneluxControl and the control's events to the host's sink.
// A call enters through Invoke, is looked up by id in the shared map and ends in one of the
// private forwarders. Events come back through the private IPaneluxEvents overrides, which fire
// them at the sink given on creation.
class PaneluxOcx final : public IOleControl, private panelux::IPaneluxEvents {
public:
    // A constructor has no result to return, so a failed Create leaves control null. GetWindow
    // then answers null, which is how CreatePanelux learns of the failure.
    explicit PaneluxOcx(const OleControlCreate& create) : events(create.events)
    {
        control = panelux::PaneluxControl::Create(create.parent, create.rect, create.id);
        if (control == nullptr)
            return;
        // The sink is attached once the control exists, so events can reach the host only from
        // this point on.
        control->SetEventSink(this);
        // Create receives the parent, rectangle and id but not the style, so a host that asked for
        // a hidden control has it hidden here.
        if ((create.style & WS_VISIBLE) == 0)
            ShowWindow(control->Window(), SW_HIDE);
    }

    HWND GetWindow() const override { return control != nullptr ? control->Window() : nullptr; }

    HRESULT Invoke(DISPID id, WORD flags, OleArgs args, VARIANT* result) override
    {
        // This one check covers all the forwarders below, which use control without testing it. A
        // new way into them needs the same check.
        if (control == nullptr)
            return E_UNEXPECTED;
        return Map().Invoke(*this, id, flags, args, result);
    }

private:
    using Self = PaneluxOcx;
    // The map holds member pointers and no object, so all instances can share it; Invoke passes
    // the instance for each call.
    static const OleDispatchMap<Self>& Map()
    {
        // A function-local static is built on the first call and once only. An operation needs
        // both an entry here and an id in GridDispid, since hosts call by number.
        static const auto map = OleDispatchMap<Self>()
                                    .Method(panelux::kGridSetSplitCount, &Self::SetSplitCount)
                                    .Method(panelux::kGridEnlargeWindow, &Self::EnlargeWindow)
                                    .Method(panelux::kGridGetCurrentWindow, &Self::GetCurrentWindow)
                                    .Method(panelux::kGridSetCurrentWindow, &Self::SetCurrentWindow)
                                    .Method(panelux::kGridGetWindowHandle, &Self::GetWindowHandle)
                                    .Method(panelux::kGridSetBackColor, &Self::SetBackColor)
                                    .Method(panelux::kGridSetWindowIdle, &Self::SetWindowIdle)
                                    .Method(panelux::kGridIsPtzPositionMode, &Self::IsPtzPositionMode)
                                    .Method(panelux::kGridInit, &Self::Init)
                                    .Method(panelux::kGridSetPtzPositionMode, &Self::SetPtzPositionMode)
                                    .Method(panelux::kGridRefreshWindow, &Self::RefreshWindow)
                                    .Method(panelux::kGridSetPtzSimulateMode, &Self::SetPtzSimulateMode)
                                    .Method(panelux::kGridSetPtzSimulateSpeed, &Self::SetPtzSimulateSpeed)
                                    .Method(panelux::kGridIsPtzSimulateMode, &Self::IsPtzSimulateMode)
                                    .Method(panelux::kGridShowWindowText, &Self::ShowWindowText)
                                    .Method(panelux::kGridEnablePaneSwap, &Self::EnablePaneSwap)
                                    .Method(panelux::kGridSetWindowStatus, &Self::SetWindowStatus)
                                    .Method(panelux::kGridGetWindowIndex, &Self::GetWindowIndex)
                                    .Method(panelux::kGridSetMaxScreen, &Self::SetMaxScreen)
                                    .Method(panelux::kGridArrangeWindows, &Self::ArrangeWindows)
                                    .Method(panelux::kGridGetArrangedWidth, &Self::GetArrangedWidth)
                                    .Method(panelux::kGridGetArrangedHeight, &Self::GetArrangedHeight)
                                    .Method(panelux::kGridSetWindowCaption, &Self::SetWindowCaption)
                                    .Method(panelux::kGridSetOsdStyle, &Self::SetOsdStyle)
                                    .Method(panelux::kGridGetWindowState, &Self::GetWindowState)
                                    .Method(panelux::kGridGetWindowTaskIndex, &Self::GetWindowTaskIndex)
                                    .Method(panelux::kGridSetOwner, &Self::SetOwner)
                                    .Method(panelux::kGridGetCaptionHeight, &Self::GetCaptionHeight)
                                    .Method(panelux::kGridSetZoomMode, &Self::SetZoomMode)
                                    .Method(panelux::kGridSetOriginalRatio, &Self::SetOriginalRatio)
                                    .Method(panelux::kGridGetOriginalRatio, &Self::GetOriginalRatio);
        return map;
    }

    // The forwarders from here on keep no state. Their signatures carry the automation types of
    // the host's call, so changing a parameter type changes what the host has to send.
    BOOL SetSplitCount(LONG count) { return control->SetSplitCount(count); }
    BOOL EnlargeWindow(BOOL on) { return control->EnlargeWindow(on); }
    LONG GetCurrentWindow() { return control->GetCurrentWindow(); }
    BOOL SetCurrentWindow(LONG index) { return control->SetCurrentWindow(index); }
    // The link between the two ways of naming a pane: operations with an index parameter take its
    // place in the grid, those with windowId take the handle obtained here. Both are LONG, so the
    // compiler will not notice a mix-up.
    LONG GetWindowHandle(LONG index) { return control->GetWindowHandle(index); }
    BOOL SetBackColor(ULONG color) { return control->SetBackColor(color); }
    void SetWindowIdle(LONG index, BOOL idle) { control->SetWindowIdle(index, idle); }
    SHORT IsPtzPositionMode(LONG index) { return control->IsPtzPositionMode(index); }
    LONG Init(std::wstring text) { return control->Init(text); }
    void SetPtzPositionMode(LONG index, SHORT on) { control->SetPtzPositionMode(index, on); }
    void RefreshWindow(LONG index) { control->RefreshWindow(index); }
    void SetPtzSimulateMode(LONG index, SHORT on) { control->SetPtzSimulateMode(index, on); }
    void SetPtzSimulateSpeed(SHORT speed) { control->SetPtzSimulateSpeed(speed); }
    SHORT IsPtzSimulateMode(LONG index) { return control->IsPtzSimulateMode(index); }
    void ShowWindowText(LONG index, std::wstring text) { control->ShowWindowText(index, text); }
    void EnablePaneSwap(BOOL on) { control->EnablePaneSwap(on); }
    void SetWindowStatus(LONG windowId, LONG kind, LONG value, BOOL on)
    {
        control->SetWindowStatus(windowId, kind, value, on);
    }
    // The reverse of GetWindowHandle, for a host that holds a handle and needs an index.
    LONG GetWindowIndex(LONG windowId) { return control->GetWindowIndex(windowId); }
    void SetMaxScreen(LONG count) { control->SetMaxScreen(count); }
    void ArrangeWindows() { control->ArrangeWindows(); }
    LONG GetArrangedWidth() { return control->GetArrangedWidth(); }
    LONG GetArrangedHeight() { return control->GetArrangedHeight(); }
    void SetWindowCaption(LONG windowId, std::wstring caption, BOOL named)
    {
        control->SetWindowCaption(windowId, caption, named);
    }
    void SetOsdStyle(LONG textColor, LONG bandColor, LONG size, LONG position, LONG enabled)
    {
        control->SetOsdStyle(textColor, bandColor, size, position, enabled);
    }
    LONG GetWindowState(LONG windowId) { return control->GetWindowState(windowId); }
    LONG GetWindowTaskIndex(LONG windowId) { return control->GetWindowTaskIndex(windowId); }
    // The owner arrives as a 32-bit value, which may be only part of an address, so it must not be
    // turned back into a pointer.
    void SetOwner(LONG owner) { control->SetOwner(owner); }
    LONG GetCaptionHeight(LONG windowId) { return control->GetCaptionHeight(windowId); }
    void SetZoomMode(LONG mode) { control->SetZoomMode(mode); }
    LONG SetOriginalRatio(LONG index, BOOL on, LONG width, LONG height)
    {
        return control->SetOriginalRatio(index, on, width, height);
    }
    LONG GetOriginalRatio(LONG index) { return control->GetOriginalRatio(index); }

    // Stock events use the standard DISPID numbers and carry no arguments, so a host that wants
    // the pane has to ask for it.
    void OnClick() override { OleFireEvent(events, DISPID_CLICK, VTS_NONE); }
    void OnDblClick() override { OleFireEvent(events, DISPID_DBLCLICK, VTS_NONE); }
    void OnMouseMove(short pane, short shift, long x, long y) override
    {
        // The VTS list must match the arguments in number, order and width: two 16-bit values,
        // then two 32-bit ones.
        OleFireEvent(events, DISPID_MOUSEMOVE, VTS_I2 VTS_I2 VTS_I4 VTS_I4, pane, shift, x, y);
    }
    void OnRightClick(long pane, long x, long y) override
    {
        OleFireEvent(events, panelux::kGridEventRightClick, VTS_I4 VTS_I4 VTS_I4, pane, x, y);
    }
    void OnPanesExchanged(long first, long second) override
    {
        OleFireEvent(events, panelux::kGridEventPanesSwapped, VTS_I4 VTS_I4, first, second);
    }
    // The corners are passed on unsorted, so x2 may be smaller than x1 and y2 smaller than y1.
    void OnZoomRect(long pane, long x1, long y1, long x2, long y2, short flag) override
    {
        OleFireEvent(events, panelux::kGridEventZoomRect, VTS_I4 VTS_I4 VTS_I4 VTS_I4 VTS_I4 VTS_I2, pane, x1, y1, x2,
                     y2, flag);
    }
    void OnKey(long* keyCode, long pane) override
    {
        // VTS_PI4 stands for a pointer to a 4-byte integer, while long can be 8 bytes wide. The
        // host therefore works on a LONG copy, and whatever it leaves there is written back for
        // the caller; an untouched code returns unchanged.
        LONG code = static_cast<LONG>(*keyCode);
        OleFireEvent(events, panelux::kGridEventKey, VTS_PI4 VTS_I4, &code, pane);
        *keyCode = code;
    }
    // Operation 0 ends a movement, so it is forwarded like any direction; a host that never
    // received it would keep the camera moving.
    void OnPtzGesture(long pane, short operation, short speed) override
    {
        OleFireEvent(events, panelux::kGridEventPtzGesture, VTS_I4 VTS_I2 VTS_I2, pane, operation, speed);
    }

    // The sink is borrowed: it is not deleted here and has to outlive this object.
    IOleEventSink* events = nullptr;
    // Members are destroyed in reverse order, so the control goes first, while events still holds
    // its value.
    std::unique_ptr<panelux::PaneluxControl> control;
};

// The factory handed to OleRegisterControl; the caller owns what it returns.
std::unique_ptr<IOleControl> CreatePanelux(const OleControlCreate& create)
{
    auto control = std::make_unique<PaneluxOcx>(create);
    // Without a window the half-built object is destroyed on return and the caller gets null
    // instead of a control whose every call would fail.
    if (control->GetWindow() == nullptr)
        return nullptr;
    return control;
}

}  // namespace

// Exported with C linkage and default visibility so that a loader can find it by its plain name.
// It registers the factory under kPaneluxClsid, which has to stay equal to the text form in
// kPaneluxClassId that hosts use, and hands the registration's result back to the caller.
extern "C" __attribute__((visibility("default"))) long DllRegisterServer()
{
    return OleRegisterControl(kPaneluxClsid, &CreatePanelux);
}
