#pragma once
// The map control in a window: it opens a map document, draws one map's picture with the cameras,
// alarm devices and sub-map links placed on it, flashes and locates objects, and turns mouse and
// key input into the control's events, raised on the GUI thread through the host's event sink.
// The operations are those of the control's dispatch interface, named as the host calls them.

#include <cstddef>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "MapDocument.h"
#include "win/Gdi.h"
#include "win/MemoryCanvas.h"
#include "win/User.h"

namespace chartix {

// Size of the tool-tip buffer the control hands with event 10; the host writes at most this many
// bytes, the terminator included.
constexpr int kTipBufferSize = 1024;
// Layer of the alarm devices; every other layer names cameras.
constexpr int kAlarmLayer = 6;

// The map record whose handle event 12 carries: the map id at byte 4 and the picture's file name
// at byte 136.
struct MapRecord {
    int reserved = 0;
    int mapId = 0;
    char title[128] = {};
    char image[128] = {};
};
static_assert(offsetof(MapRecord, mapId) == 4);
static_assert(offsetof(MapRecord, image) == 136);

// The control's events by dispatch id.
class IChartixEvents {
public:
    virtual void CameraSelected(long cameraId, const std::string& deviceId) = 0;                      // 1
    virtual void SubMapSelected(long mapId, long flag) = 0;                                           // 2
    virtual void CameraDblClicked(long cameraId, const std::string& deviceId) = 0;                    // 3
    virtual void PictureNeeded(long mapId, const std::string& root, const std::string& picture) = 0;  // 4
    virtual void MapSelected(short mapId, short reserved) = 0;                                        // 5
    virtual void KeyDown(short* key, short shift) = 0;                                                // -602
    virtual void AlarmDeviceSelected(const std::string& id, short type, unsigned long reserved) = 0;  // 8
    virtual void CameraRightClicked(const std::string& deviceId, long x, long cameraId) = 0;          // 9
    virtual void ObjectTipNeeded(const std::string& key, long type, long index, char* buffer) = 0;    // 10
    virtual void FlashEnded(long handle, long objectId) = 0;                                          // 11
    // The record's handle in the platform's handle table, valid during the call.
    virtual void MapPictureNeeded(long recordHandle, long mode) = 0;            // 12
    virtual void FullScreenRequested() = 0;                                     // 13
    virtual void DeviceKindQuery(const std::string& deviceId, long* kind) = 0;  // 14

protected:
    ~IChartixEvents() = default;
};

class ChartixControl {
public:
    static std::unique_ptr<ChartixControl> Create(HWND parent, const RECT& rect, UINT id);
    static ChartixControl* FromWindow(HWND window);
    ~ChartixControl();
    ChartixControl(const ChartixControl&) = delete;
    ChartixControl& operator=(const ChartixControl&) = delete;

    HWND Window() const { return window; }
    void SetEventSink(IChartixEvents* sink) { events = sink; }

    // The dispatch operations.
    long OpenMap(const std::wstring& path);
    long LocateObject(long layer, const std::wstring& id);
    long StartFlash(long layer, const std::wstring& id, long look, long reserved);
    long StopFlash(long handle, const std::wstring& image);
    short ShowMap(short mapId, short flag);
    void SetFolder(const std::wstring& folder);
    const std::wstring& Folder() const { return folder; }
    short GetObjectPos(const std::wstring& id, short* x, short* y, short reserved);
    short EnableCamera(const std::wstring& id, short valid);
    short EnableSubMap(short mapId, short valid);
    short EnableAlarmDevice(const std::wstring& id, short valid);
    long RedrawMap(long, long);
    long SetObjectState(long layer, const std::wstring& id, long state);
    void ShowDeviceNames(long show);
    void SetIconList(const std::wstring& iconFolder, const std::wstring& names);
    void SetFullShow(long on);
    void SetFullScreen(bool on);

    // What the control shows, for its tests and its host's.
    int CurrentMap() const { return currentMap >= 0 ? document.Maps()[currentMap].id : -1; }
    enum class PictureState { None, Shown, Waiting, Failed };
    PictureState CurrentPictureState() const;
    bool IsFlashing(long handle) const { return flashes.count(handle) != 0; }
    std::size_t FlashCount() const { return flashes.size(); }
    bool FullScreen() const { return fullScreen; }
    const std::string& TipText() const { return tipText; }
    // The client rectangle of an object on the current map; empty when it is not shown there.
    RECT ObjectRect(const std::wstring& id, bool alarmDevice) const;
    RECT LinkRect(int mapId) const;
    // Draws the whole client area as WM_PAINT would.
    void Draw(HDC dc, const RECT& update);

private:
    struct Picture {
        MemoryCanvas image;
        bool failed = false;
        bool waiting = false;
    };
    struct Flash {
        bool alarmDevice = false;
        std::string id;
    };
    enum class HitKind { None, Camera, AlarmDevice, Link };
    struct Hit {
        HitKind kind = HitKind::None;
        int index = -1;  // camera, alarm device or child map index
    };

    ChartixControl() = default;
    static LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam);

    void ShowMapIndex(int index, int mode, bool fromLink);
    void LoadPicture(int index);
    // Picture to client coordinates and back.
    double Scale() const;
    POINT Origin() const;
    POINT ToClient(POINT picture) const;
    RECT IconRect(POINT picture, int half) const;
    Hit HitTest(POINT client) const;
    void InvalidateObject(bool alarmDevice, const std::string& id);
    void OnFlashTick();
    void OnMouseMove(POINT point);
    void ClampPan();
    long AskDeviceKind(const std::string& deviceId);
    HICON HostIcon(const std::string& hostType);

    void DrawPicture(HDC dc, const RECT& client, const RECT& update);
    void DrawObjects(HDC dc, const RECT& update);
    void DrawCamera(HDC dc, const MapCamera& camera, bool hidden);
    void DrawAlarmDevice(HDC dc, const MapAlarmDevice& device, bool hidden);
    void DrawLink(HDC dc, const MapPicture& child);
    void DrawName(HDC dc, const RECT& icon, const std::string& name);
    void DrawTip(HDC dc);

    HWND window = nullptr;
    IChartixEvents* events = nullptr;
    MapDocument document;
    std::map<int, Picture> pictures;  // by map index
    int currentMap = -1;
    std::wstring folder;
    std::wstring iconFolder;
    std::map<std::string, HICON> hostIcons;
    bool showNames = true;
    bool fullShow = false;
    bool fullScreen = false;
    POINT pan{};
    bool dragging = false;
    POINT dragFrom{};
    POINT panFrom{};

    std::set<std::string> disabledCameras;
    std::set<std::string> disabledAlarmDevices;
    std::set<int> disabledMaps;
    std::map<std::string, long> cameraStates;
    std::map<std::string, long> alarmStates;
    std::map<std::string, long> deviceKinds;

    std::map<long, Flash> flashes;
    long nextFlash = 1;
    bool flashPhase = false;
    std::string locatedId;
    bool locatedAlarm = false;

    Hit hover;
    std::string tipText;
    POINT tipAt{};
};

}  // namespace chartix
