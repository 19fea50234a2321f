// The map control in its own file, "ocx/Chartix.ocx", as the program loads and registers it at
// start: its dispatch table over the control's operations, and its events fired to the host's site.

#include <memory>
#include <string>

#include "ChartixControl.h"
#include "win/Ole.h"

namespace {

// {427AF273-818C-4708-8842-8398B5400755}
constexpr CLSID kChartixClsid = {0x427AF273, 0x818C, 0x4708, {0x88, 0x42, 0x83, 0x98, 0xB5, 0x40, 0x07, 0x55}};

// Stands between the host and the map control. Calls come in through Invoke, which picks a thin
// forwarding method from the dispatch map. Events come back through the privately inherited
// IChartixEvents and leave through OleFireEvent.
class ChartixOcx final : public IOleControl, private chartix::IChartixEvents {
public:
    // A constructor has no result to report a failure with, so a failed creation leaves control
    // null. CreateChartix notices that through GetWindow.
    explicit ChartixOcx(const OleControlCreate& create) : events(create.events)
    {
        control = chartix::ChartixControl::Create(create.parent, create.rect, create.id);
        if (control == nullptr)
            return;
        // The sink is set once the control exists, so nothing raised inside Create reaches the
        // host.
        control->SetEventSink(this);
        // Create is not given the style, so a control that should start invisible is hidden
        // afterwards.
        if ((create.style & WS_VISIBLE) == 0)
            ShowWindow(control->Window(), SW_HIDE);
    }

    HWND GetWindow() const override { return control != nullptr ? control->Window() : nullptr; }

    HRESULT Invoke(DISPID id, WORD flags, OleArgs args, VARIANT* result) override
    {
        // This is the one check for a missing control on the way in; the forwarding methods below
        // use the pointer without looking.
        if (control == nullptr)
            return E_UNEXPECTED;
        return Map().Invoke(*this, id, flags, args, result);
    }

private:
    using Self = ChartixOcx;
    static const OleDispatchMap<Self>& Map()
    {
        // Built on the first call and shared by all instances, which works because it holds member
        // pointers and gets the object with each Invoke. The numbers are the ids the host calls
        // by, so they must stay as they are. Id 8 appears twice, once for writing the folder and
        // once for reading it.
        static const auto map = OleDispatchMap<Self>()
                                    .Method(3, &Self::OpenMap)
                                    .Method(4, &Self::LocateObject)
                                    .Method(5, &Self::StartFlash)
                                    .Method(6, &Self::StopFlash)
                                    .Method(7, &Self::ShowMap)
                                    .Put(8, &Self::SetFolder)
                                    .Get(8, &Self::GetFolder)
                                    .Method(9, &Self::GetObjectPos)
                                    .Method(10, &Self::EnableCamera)
                                    .Method(11, &Self::EnableSubMap)
                                    .Method(12, &Self::EnableAlarmDevice)
                                    .Method(14, &Self::RedrawMap)
                                    .Method(15, &Self::SetObjectState)
                                    .Method(18, &Self::ShowDeviceNames)
                                    .Method(19, &Self::SetIconList)
                                    .Method(20, &Self::SetFullShow)
                                    .Method(21, &Self::SetFullScreen);
        return map;
    }

    // A null path becomes an empty text here, while the other methods pass their text pointers on
    // as they come.
    LONG OpenMap(const wchar_t* path) { return control->OpenMap(path != nullptr ? path : L""); }
    LONG LocateObject(LONG layer, const wchar_t* id) { return control->LocateObject(layer, id); }
    LONG StartFlash(LONG layer, const wchar_t* id, LONG look, LONG reserved)
    {
        return control->StartFlash(layer, id, look, reserved);
    }
    LONG StopFlash(LONG handle, const wchar_t* image) { return control->StopFlash(handle, image); }
    SHORT ShowMap(SHORT mapId, SHORT flag) { return control->ShowMap(mapId, flag); }
    void SetFolder(const wchar_t* folder) { control->SetFolder(folder); }
    std::wstring GetFolder() { return control->Folder(); }
    SHORT GetObjectPos(const wchar_t* id, SHORT* x, SHORT* y, SHORT reserved)
    {
        return control->GetObjectPos(id, x, y, reserved);
    }
    SHORT EnableCamera(const wchar_t* id, SHORT valid) { return control->EnableCamera(id, valid); }
    SHORT EnableSubMap(SHORT mapId, SHORT valid) { return control->EnableSubMap(mapId, valid); }
    SHORT EnableAlarmDevice(const wchar_t* id, SHORT valid) { return control->EnableAlarmDevice(id, valid); }
    LONG RedrawMap(LONG a, LONG b) { return control->RedrawMap(a, b); }
    LONG SetObjectState(LONG layer, const wchar_t* id, LONG state) { return control->SetObjectState(layer, id, state); }
    void ShowDeviceNames(LONG show) { control->ShowDeviceNames(show); }
    void SetIconList(const wchar_t* folder, const wchar_t* names) { control->SetIconList(folder, names); }
    void SetFullShow(LONG on) { control->SetFullShow(on); }
    void SetFullScreen(BOOL on) { control->SetFullScreen(on != 0); }

    // Events: texts travel as wide texts, the tool-tip buffer as 8-bit bytes by reference.
    void CameraSelected(long cameraId, const std::string& deviceId) override
    {
        // The VTS list describes the arguments after it, so types, order and number must change
        // together.
        OleFireEvent(events, 1, VTS_I4 VTS_BSTR, cameraId, Wide(deviceId));
    }
    void SubMapSelected(long mapId, long flag) override { OleFireEvent(events, 2, VTS_I4 VTS_I4, mapId, flag); }
    void CameraDblClicked(long cameraId, const std::string& deviceId) override
    {
        OleFireEvent(events, 3, VTS_I4 VTS_BSTR, cameraId, Wide(deviceId));
    }
    void PictureNeeded(long mapId, const std::string& root, const std::string& picture) override
    {
        OleFireEvent(events, 4, VTS_I4 VTS_BSTR VTS_BSTR, mapId, Wide(root), Wide(picture));
    }
    void MapSelected(short mapId, short reserved) override { OleFireEvent(events, 5, VTS_I2 VTS_I2, mapId, reserved); }
    // The key travels by reference, so the host can change it for the control. This event uses the
    // standard key-down id instead of a number from the control's own row.
    void KeyDown(short* key, short shift) override { OleFireEvent(events, DISPID_KEYDOWN, VTS_PI2 VTS_I2, key, shift); }
    void AlarmDeviceSelected(const std::string& id, short type, unsigned long reserved) override
    {
        OleFireEvent(events, 8, VTS_BSTR VTS_I2 VTS_UI4, Wide(id), type, reserved);
    }
    void CameraRightClicked(const std::string& deviceId, long x, long cameraId) override
    {
        OleFireEvent(events, 9, VTS_BSTR VTS_I4 VTS_I4, Wide(deviceId), x, cameraId);
    }
    void ObjectTipNeeded(const std::string& key, long type, long index, char* buffer) override
    {
        // The answer comes back through the buffer, which therefore has to stay valid until the
        // event returns.
        OleFireEvent(events, 10, VTS_BSTR VTS_I4 VTS_I4 VTS_PI1, Wide(key), type, index, buffer);
    }
    void FlashEnded(long handle, long objectId) override { OleFireEvent(events, 11, VTS_I4 VTS_I4, handle, objectId); }
    void MapPictureNeeded(long recordHandle, long mode) override
    {
        // The event has six parameters, but only the first two carry values here; the rest are
        // fixed fillers that keep the call in step with its VTS list.
        OleFireEvent(events, 12, VTS_I4 VTS_I4 VTS_I4 VTS_BSTR VTS_I4 VTS_I4, recordHandle, mode, 0L, L"", 0L, 0L);
    }
    void FullScreenRequested() override { OleFireEvent(events, 13, VTS_NONE); }
    void DeviceKindQuery(const std::string& deviceId, long* kind) override
    {
        // The host answers by writing through kind.
        OleFireEvent(events, 14, VTS_BSTR VTS_PI4, Wide(deviceId), kind);
    }

    // The result is a temporary that lives to the end of the calling statement, thus until
    // OleFireEvent has returned.
    static std::wstring Wide(const std::string& text) { return vela::ole::WideFromNarrow(text.c_str()); }

    // Held but not owned. The control is declared after it and so destroyed first, while this
    // pointer is still there for a late event.
    IOleEventSink* events;
    std::unique_ptr<chartix::ChartixControl> control;
};

// A control without a window is dropped here, so the caller gets null instead of an object that
// answers each Invoke with E_UNEXPECTED.
std::unique_ptr<IOleControl> CreateChartix(const OleControlCreate& create)
{
    auto control = std::make_unique<ChartixOcx>(create);
    if (control->GetWindow() == nullptr)
        return nullptr;
    return control;
}

}  // namespace

// C linkage and default visibility keep the entry point findable by its plain name. It only
// registers the class id with its factory; controls are made later, through CreateChartix.
extern "C" __attribute__((visibility("default"))) long DllRegisterServer()
{
    return OleRegisterControl(kChartixClsid, &CreateChartix);
}
