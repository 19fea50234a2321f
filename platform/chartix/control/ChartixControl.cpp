/*
 * Shows a map picture with cameras, alarm devices and links to sub-maps in a child window, and
 * reports clicks, hovering and missing pictures to an event sink. OpenMap loads the document and
 * drops all state tied to the old one; ShowMapIndex then picks a map and loads its picture, or
 * asks the host for it. Objects are kept in picture coordinates, and Scale, Origin and ToClient
 * turn them into client coordinates for both drawing and hit testing. State changes merely
 * invalidate parts of the window; the drawing itself happens in Draw on WM_PAINT.
 */
#include "ChartixControl.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

#include "cximage/ximage.h"
#include "win/Files.h"
#include "win/Handles.h"
#include "win/Utf.h"

namespace chartix {
namespace {

constexpr wchar_t kClassName[] = L"ChartixMap";
constexpr UINT_PTR kFlashTimer = 1;
constexpr UINT_PTR kLocateTimer = 2;
// The phase flips on each tick, so a full cycle of on and off takes 800 ms.
constexpr UINT kFlashMs = 400;
constexpr UINT kLocateMs = 1500;
// Half the side of the square that IconRect builds around an object's centre: 11 gives a box of 22
// pixels. It does not grow or shrink with the picture, since only the centre is scaled.
constexpr int kCameraHalf = 11;
constexpr int kAlarmHalf = 10;
constexpr int kLinkHalf = 12;
// The name below an icon and the located ring reach this far beyond the icon.
constexpr int kNameWidth = 56;
constexpr int kNameHeight = 16;

constexpr COLORREF kBackground = RGB(36, 40, 48);
constexpr COLORREF kOffline = RGB(128, 128, 128);
constexpr COLORREF kDisabled = RGB(176, 178, 182);
constexpr COLORREF kFlash = RGB(255, 40, 40);
constexpr COLORREF kLocated = RGB(255, 220, 40);

// Types other than 2 and 3 share the default blue.
COLORREF LayerColour(int layer)
{
    switch (layer) {
    case 2:
        return RGB(60, 180, 90);
    case 3:
        return RGB(235, 140, 40);
    default:
        return RGB(40, 120, 220);
    }
}

std::string Narrow(const std::wstring& text) { return WideToUtf8(text); }

std::wstring Wide(const std::string& text) { return Utf8ToWide(text); }

void FillBox(HDC dc, const RECT& rect, COLORREF colour)
{
    HBRUSH brush = CreateSolidBrush(colour);
    FillRect(dc, &rect, brush);
    DeleteObject(brush);
}

// Selects a pen and brush for one shape and puts the old ones back when it goes.
class ShapeTools {
public:
    ShapeTools(HDC dc, COLORREF fill, COLORREF outline, int width = 1) : dc(dc)
    {
        pen = CreatePen(PS_SOLID, width, outline);
        brush = CreateSolidBrush(fill);
        oldPen = SelectObject(dc, pen);
        oldBrush = SelectObject(dc, brush);
    }
    ~ShapeTools()
    {
        // The old objects go back first, because GDI does not free a pen or brush properly while
        // it is selected into a device context.
        SelectObject(dc, oldPen);
        SelectObject(dc, oldBrush);
        DeleteObject(pen);
        DeleteObject(brush);
    }
    ShapeTools(const ShapeTools&) = delete;
    ShapeTools& operator=(const ShapeTools&) = delete;

private:
    HDC dc;
    HPEN pen;
    HBRUSH brush;
    HGDIOBJ oldPen;
    HGDIOBJ oldBrush;
};

bool Intersects(const RECT& a, const RECT& b)
{
    // Rectangles that merely share an edge do not intersect, as right and bottom lie outside a
    // RECT.
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// Returns false when the file cannot be opened; an empty file gives true and no bytes. LoadPicture
// relies on this to tell a picture that is still missing from one that is broken.
bool ReadWholeFile(const std::wstring& path, std::vector<BYTE>& bytes)
{
    std::ifstream file(NativePath(path.c_str()), std::ios::binary);
    if (!file)
        return false;
    bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    return true;
}

}  // namespace

std::unique_ptr<ChartixControl> ChartixControl::Create(HWND parent, const RECT& rect, UINT id)
{
    // The class is registered once per process, on the first call, and the result is remembered
    // for later controls.
    static const bool registered = [] {
        WNDCLASSW wc{};
        // Without this style Windows would send no WM_LBUTTONDBLCLK to the control.
        wc.style = CS_DBLCLKS;
        wc.lpfnWndProc = &ChartixControl::WindowProc;
        wc.lpszClassName = kClassName;
        wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        return RegisterClassW(&wc) != 0;
    }();
    if (!registered)
        return nullptr;
    std::unique_ptr<ChartixControl> control(new ChartixControl());
    control->window = CreateWindowExW(0, kClassName, L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP, rect.left, rect.top,
                                      rect.right - rect.left, rect.bottom - rect.top, parent,
                                      reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)), nullptr, nullptr);
    if (control->window == nullptr)
        return nullptr;
    // Set after creation, so messages sent during CreateWindowExW find no control and go to
    // DefWindowProcW. The pointer is not owned by the window; the returned unique_ptr keeps the
    // control alive.
    SetWindowLongPtrW(control->window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(control.get()));
    return control;
}

ChartixControl* ChartixControl::FromWindow(HWND hwnd)
{
    if (hwnd == nullptr || !IsWindow(hwnd))
        return nullptr;
    wchar_t name[32] = {};
    GetClassNameW(hwnd, name, 32);
    // The class name is checked before the user data is read, since another window's user data
    // would not point to a ChartixControl.
    if (std::wcscmp(name, kClassName) != 0)
        return nullptr;
    return reinterpret_cast<ChartixControl*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
}

ChartixControl::~ChartixControl()
{
    pictures.clear();
    for (auto& [type, icon] : hostIcons)
        if (icon != nullptr)
            DestroyIcon(icon);
    if (window != nullptr && IsWindow(window)) {
        // Cleared first, so the messages that DestroyWindow sends go to DefWindowProcW and not
        // into an object that is being destroyed.
        SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        DestroyWindow(window);
    }
}

LRESULT CALLBACK ChartixControl::WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* control = reinterpret_cast<ChartixControl*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (control == nullptr)
        return DefWindowProcW(hwnd, message, wParam, lParam);
    return control->OnMessage(message, wParam, lParam);
}

LRESULT ChartixControl::OnMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The casts to short keep the sign: while the mouse is captured it can be left of or above the
    // window, and a low word of 65535 then means -1.
    const POINT point{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
    switch (message) {
    case WM_ERASEBKGND:
        // Claims the background as erased. Draw covers the whole update area from a buffer, so
        // erasing first would just cause flicker.
        return 1;
    case WM_PAINT: {
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(window, &paint);
        Draw(dc, paint.rcPaint);
        EndPaint(window, &paint);
        return 0;
    }
    case WM_SIZE:
        ClampPan();
        InvalidateRect(window, nullptr, FALSE);
        return 0;
    case WM_TIMER:
        if (wParam == kFlashTimer) {
            OnFlashTick();
        } else if (wParam == kLocateTimer) {
            // Windows timers repeat until killed, and the ring has to vanish once. The id is
            // copied and cleared before the area is invalidated, so the next paint leaves the ring
            // out.
            KillTimer(window, kLocateTimer);
            const std::string id = locatedId;
            locatedId.clear();
            InvalidateObject(locatedAlarm, id);
        }
        return 0;
    case WM_LBUTTONDOWN: {
        SetFocus(window);
        const Hit hit = HitTest(point);
        // With no sink a click on an object does nothing, while a click on an empty place can
        // still start a drag.
        if (events == nullptr && hit.kind != HitKind::None)
            return 0;
        const MapPicture* map = currentMap >= 0 ? &document.Maps()[currentMap] : nullptr;
        if (hit.kind == HitKind::Camera) {
            const MapCamera& camera = map->cameras[hit.index];
            events->CameraSelected(std::strtol(camera.id.c_str(), nullptr, 10), camera.deviceId);
        } else if (hit.kind == HitKind::AlarmDevice) {
            const MapAlarmDevice& device = map->alarmDevices[hit.index];
            events->AlarmDeviceSelected(device.id, static_cast<short>(device.type), 0);
        } else if (hit.kind == HitKind::Link) {
            // For a link the index is a position in document.Maps(), whereas the events carry the
            // map's id. The host hears SubMapSelected before the map changes and MapSelected after
            // it; the sink is tested again because host code has run in between.
            const int child = hit.index;
            const int childId = document.Maps()[child].id;
            events->SubMapSelected(childId, 1);
            ShowMapIndex(child, 1, true);
            if (events != nullptr)
                events->MapSelected(static_cast<short>(childId), 0);
        } else if (!fullShow) {
            // A drag is not started in full show, where the whole picture fits and ClampPan holds
            // the pan at zero.
            dragging = true;
            dragFrom = point;
            panFrom = pan;
            SetCapture(window);
        }
        return 0;
    }
    case WM_MOUSEMOVE:
        if (dragging) {
            // Measured from where the drag began, not from the last move, so clamping on the way
            // adds up no error. Pressed at x 200 with a pan of 100 and moved to 230, the pan
            // becomes 70 and the picture follows the mouse to the right.
            pan.x = panFrom.x - (point.x - dragFrom.x);
            pan.y = panFrom.y - (point.y - dragFrom.y);
            ClampPan();
            InvalidateRect(window, nullptr, FALSE);
        } else {
            OnMouseMove(point);
        }
        return 0;
    case WM_LBUTTONUP:
        if (dragging) {
            dragging = false;
            if (GetCapture() == window)
                ReleaseCapture();
        }
        return 0;
    // Windows sends this in place of the second WM_LBUTTONDOWN, so a double click on a camera
    // raises CameraSelected once and then CameraDblClicked.
    case WM_LBUTTONDBLCLK: {
        const Hit hit = HitTest(point);
        if (events == nullptr)
            return 0;
        if (hit.kind == HitKind::Camera) {
            const MapCamera& camera = document.Maps()[currentMap].cameras[hit.index];
            events->CameraDblClicked(std::strtol(camera.id.c_str(), nullptr, 10), camera.deviceId);
        } else if (hit.kind == HitKind::None) {
            events->FullScreenRequested();
        }
        return 0;
    }
    case WM_RBUTTONDOWN: {
        const Hit hit = HitTest(point);
        if (events != nullptr && hit.kind == HitKind::Camera) {
            const MapCamera& camera = document.Maps()[currentMap].cameras[hit.index];
            events->CameraRightClicked(camera.deviceId, point.x, std::strtol(camera.id.c_str(), nullptr, 10));
        }
        return 0;
    }
    case WM_KEYDOWN:
        if (events != nullptr) {
            short key = static_cast<short>(wParam);
            events->KeyDown(&key, static_cast<short>(GetKeyState(VK_SHIFT) < 0 ? 1 : 0));
        }
        return 0;
    default:
        return DefWindowProcW(window, message, wParam, lParam);
    }
}

long ChartixControl::OpenMap(const std::wstring& path)
{
    // Every flash ends with the document it belonged to.
    std::map<long, Flash> ended;
    // The flashes are moved to a local map, so a handler of FlashEnded that calls StopFlash finds
    // nothing and cannot disturb the loop below.
    ended.swap(flashes);
    if (window != nullptr)
        KillTimer(window, kFlashTimer);
    pictures.clear();
    document.Clear();
    currentMap = -1;
    // These sets and maps are keyed by id, and an id in the next document may be the same as one
    // in the old; left in place, the old state would show on the new object.
    disabledCameras.clear();
    disabledAlarmDevices.clear();
    disabledMaps.clear();
    cameraStates.clear();
    alarmStates.clear();
    deviceKinds.clear();
    locatedId.clear();
    hover = {};
    tipText.clear();
    pan = {};
    // Raised after all state is cleared and before the new document is loaded, so the host sees an
    // empty control during these calls.
    for (const auto& [handle, flash] : ended)
        if (events != nullptr)
            events->FlashEnded(handle, std::strtol(flash.id.c_str(), nullptr, 10));
    long result = 0;
    // An empty path just closes the document: the control stays blank and the result is 0.
    if (!path.empty())
        result = document.Load(path);
    if (window != nullptr)
        InvalidateRect(window, nullptr, FALSE);
    return result;
}

// Returns 0 for an id that the document does not hold. Flag -1 shows the map without reading its
// file or asking the host: a picture already held stays, otherwise the failure placeholder
// appears. Other flags go through the normal loading.
short ChartixControl::ShowMap(short mapId, short flag)
{
    const int index = document.IndexOf(mapId);
    if (index < 0)
        return 0;
    if (flag == -1) {
        Picture& picture = pictures[index];
        if (picture.image.Empty()) {
            picture.failed = true;
            picture.waiting = false;
        }
        if (currentMap != index) {
            currentMap = index;
            pan = {};
        }
        hover = {};
        tipText.clear();
        InvalidateRect(window, nullptr, FALSE);
        return 1;
    }
    ShowMapIndex(index, 4, false);
    return 1;
}

void ChartixControl::ShowMapIndex(int index, int mode, bool fromLink)
{
    if (currentMap != index) {
        currentMap = index;
        pan = {};
    }
    hover = {};
    tipText.clear();
    // A picture already held is used again. An entry without an image, failed or waiting, is
    // dropped and read anew, so the host can store the file and show the map again to make it
    // appear.
    auto found = pictures.find(index);
    if (found == pictures.end() || found->second.image.Empty()) {
        if (found != pictures.end())
            pictures.erase(found);
        LoadPicture(index);
    }
    ClampPan();
    InvalidateRect(window, nullptr, FALSE);
    Picture& picture = pictures[index];
    // Waiting is set when the file could not be opened, and that is the one case in which the host
    // is asked. A picture that failed raises no request.
    if (!picture.waiting || events == nullptr)
        return;
    const MapPicture& map = document.Maps()[index];
    if (fromLink) {
        events->PictureNeeded(map.id, document.Url1(), map.image);
        return;
    }
    // The record is passed to the host as a 32-bit handle and lives just for the length of the
    // call: the handle is released right after it and the record is freed on return. A handler has
    // to copy what it wants to keep.
    auto record = std::make_unique<MapRecord>();
    record->mapId = map.id;
    CopyFixedText(record->title, map.title.c_str());
    CopyFixedText(record->image, map.image.c_str());
    const std::uint32_t handle = PtrToHandle32(record.get());
    events->MapPictureNeeded(static_cast<long>(handle), mode);
    ReleaseHandle32(handle);
}

void ChartixControl::LoadPicture(int index)
{
    Picture& picture = pictures[index];
    const MapPicture& map = document.Maps()[index];
    // The name comes from the document and is joined to the folder below, so anything but a plain
    // file name fails here and is neither read nor asked for.
    if (!IsPlainFileName(map.image)) {
        picture.failed = true;
        return;
    }
    std::wstring path = folder;
    if (!path.empty() && path.back() != L'\\' && path.back() != L'/')
        path += L'\\';
    path += Wide(map.image);
    std::vector<BYTE> bytes;
    // A file that cannot be opened may still arrive, so the picture waits. One that opens but is
    // empty or cannot be decoded has failed.
    if (!ReadWholeFile(path, bytes)) {
        picture.waiting = true;
        return;
    }
    CxImage image;
    if (bytes.empty() || !image.Decode(bytes.data(), static_cast<DWORD>(bytes.size()), CXIMAGE_FORMAT_UNKNOWN)) {
        picture.failed = true;
        return;
    }
    // The picture is decoded once and kept as a bitmap made for the screen, so a repaint just
    // copies pixels. The device context is released whether or not Hold succeeds.
    HDC screen = GetDC(nullptr);
    if (!picture.image.Hold(screen, image.MakeBitmap(screen), static_cast<int>(image.GetWidth()),
                            static_cast<int>(image.GetHeight())))
        picture.failed = true;
    ReleaseDC(nullptr, screen);
}

// Gives None when no map is open or the map has no picture entry yet. An entry without an image
// counts as waiting unless it is marked as failed.
ChartixControl::PictureState ChartixControl::CurrentPictureState() const
{
    if (currentMap < 0)
        return PictureState::None;
    auto found = pictures.find(currentMap);
    if (found == pictures.end())
        return PictureState::None;
    if (!found->second.image.Empty())
        return PictureState::Shown;
    return found->second.failed ? PictureState::Failed : PictureState::Waiting;
}

void ChartixControl::SetFolder(const std::wstring& value) { folder = value; }

// The factor from picture to client pixels: 1 unless full show is on and an image is held. A
// picture of 1600 by 1200 in a client area of 800 by 300 gives 0.5 and 0.25, and the smaller one
// lets all of it fit. The floor of 0.01 keeps the divisions in DrawPicture away from zero when the
// window has no size.
double ChartixControl::Scale() const
{
    auto found = pictures.find(currentMap);
    if (!fullShow || found == pictures.end() || found->second.image.Empty())
        return 1.0;
    RECT client;
    GetClientRect(window, &client);
    const double sx = static_cast<double>(client.right) / found->second.image.Width();
    const double sy = static_cast<double>(client.bottom) / found->second.image.Height();
    return std::max(0.01, std::min(sx, sy));
}

// Finds the client position of the picture's top left corner. Each axis is settled alone: where
// the picture fits it is centred, so a width of 400 in a client width of 1000 starts at 300; where
// it does not, the pan shifts it to the left or up.
POINT ChartixControl::Origin() const
{
    RECT client;
    GetClientRect(window, &client);
    auto found = pictures.find(currentMap);
    if (found == pictures.end() || found->second.image.Empty())
        return POINT{-pan.x, -pan.y};
    const double scale = Scale();
    const int width = static_cast<int>(found->second.image.Width() * scale);
    const int height = static_cast<int>(found->second.image.Height() * scale);
    POINT origin{-pan.x, -pan.y};
    if (width <= client.right)
        origin.x = (client.right - width) / 2;
    if (height <= client.bottom)
        origin.y = (client.bottom - height) / 2;
    return origin;
}

void ChartixControl::ClampPan()
{
    auto found = pictures.find(currentMap);
    if (window == nullptr || found == pictures.end() || found->second.image.Empty() || fullShow) {
        pan = {};
        return;
    }
    RECT client;
    GetClientRect(window, &client);
    // A picture 1600 wide in a client width of 1000 can pan from 0 to 600. For a smaller picture
    // the difference is negative; the inner max turns it into 0, because std::clamp needs its
    // upper bound to be no less than the lower.
    pan.x = std::clamp<LONG>(pan.x, 0, std::max<LONG>(0, found->second.image.Width() - client.right));
    pan.y = std::clamp<LONG>(pan.y, 0, std::max<LONG>(0, found->second.image.Height() - client.bottom));
}

POINT ChartixControl::ToClient(POINT picture) const
{
    const double scale = Scale();
    const POINT origin = Origin();
    // With a scale of 0.5 and an origin of 300, picture x 101 becomes 50.5, which rounds to 51 and
    // lands on 351.
    return POINT{origin.x + static_cast<LONG>(std::lround(picture.x * scale)),
                 origin.y + static_cast<LONG>(std::lround(picture.y * scale))};
}

RECT ChartixControl::IconRect(POINT picture, int half) const
{
    const POINT centre = ToClient(picture);
    return RECT{centre.x - half, centre.y - half, centre.x + half, centre.y + half};
}

// Finds the topmost enabled object under a client point. Disabled objects are passed over, so a
// click reaches what lies beneath them. The index points into the map's own list for cameras and
// alarm devices, but into document.Maps() for links.
ChartixControl::Hit ChartixControl::HitTest(POINT client) const
{
    Hit hit;
    if (currentMap < 0)
        return hit;
    const MapPicture& map = document.Maps()[currentMap];
    auto inside = [&client](const RECT& r) {
        // Right and bottom are outside: a camera centred at x 100 is hit from 89 to 110.
        return client.x >= r.left && client.x < r.right && client.y >= r.top && client.y < r.bottom;
    };
    // Drawn last is on top: cameras, then alarm devices, then links.
    for (int i = static_cast<int>(map.cameras.size()) - 1; i >= 0; --i)
        if (disabledCameras.count(map.cameras[i].id) == 0 && inside(IconRect(map.cameras[i].pos, kCameraHalf)))
            return Hit{HitKind::Camera, i};
    for (int i = static_cast<int>(map.alarmDevices.size()) - 1; i >= 0; --i)
        if (disabledAlarmDevices.count(map.alarmDevices[i].id) == 0 &&
            inside(IconRect(map.alarmDevices[i].pos, kAlarmHalf)))
            return Hit{HitKind::AlarmDevice, i};
    for (int child : map.children) {
        const MapPicture& sub = document.Maps()[child];
        if (disabledMaps.count(sub.id) == 0 && inside(IconRect(sub.linkPos, kLinkHalf)))
            return Hit{HitKind::Link, child};
    }
    return hit;
}

// Looks on the current map alone. An empty rectangle means the object is not there, and callers
// test for it with right <= left.
RECT ChartixControl::ObjectRect(const std::wstring& wideId, bool alarmDevice) const
{
    if (currentMap < 0)
        return RECT{};
    const std::string id = Narrow(wideId);
    const MapPicture& map = document.Maps()[currentMap];
    if (alarmDevice) {
        for (const MapAlarmDevice& device : map.alarmDevices)
            if (device.id == id)
                return IconRect(device.pos, kAlarmHalf);
    } else {
        for (const MapCamera& camera : map.cameras)
            if (camera.id == id)
                return IconRect(camera.pos, kCameraHalf);
    }
    return RECT{};
}

RECT ChartixControl::LinkRect(int mapId) const
{
    const int index = document.IndexOf(mapId);
    // Without the test of currentMap, a map whose parent is also negative would match while no map
    // is open.
    if (index < 0 || document.Maps()[index].parent != currentMap || currentMap < 0)
        return RECT{};
    return IconRect(document.Maps()[index].linkPos, kLinkHalf);
}

void ChartixControl::InvalidateObject(bool alarmDevice, const std::string& id)
{
    RECT rect = ObjectRect(Wide(id), alarmDevice);
    // An object on another map has no rectangle here, so there is nothing to repaint.
    if (rect.right <= rect.left || window == nullptr)
        return;
    // The flash halo, the located ring and the name below.
    const int grow = std::max(kNameWidth - kCameraHalf, 6);
    // With grow at 56 - 11 = 45, the box of a camera reaches 56 pixels to each side of its centre,
    // which is the widest half plate that DrawName makes.
    rect.left -= grow;
    rect.right += grow;
    rect.top -= 6;
    rect.bottom += kNameHeight + 4;
    InvalidateRect(window, &rect, FALSE);
}

// Searches all maps, not just the current one, and stops at the first map that holds the id.
// Returns 0, with the view unchanged, when none does.
long ChartixControl::LocateObject(long layer, const std::wstring& wideId)
{
    const std::string id = Narrow(wideId);
    const bool alarmDevice = layer == kAlarmLayer;
    const auto& maps = document.Maps();
    for (std::size_t i = 0; i < maps.size(); ++i) {
        POINT at{};
        bool found = false;
        if (alarmDevice) {
            for (const MapAlarmDevice& device : maps[i].alarmDevices)
                if (device.id == id) {
                    at = device.pos;
                    found = true;
                }
        } else {
            for (const MapCamera& camera : maps[i].cameras)
                if (camera.id == id) {
                    at = camera.pos;
                    found = true;
                }
        }
        if (!found)
            continue;
        // The map must change before the pan is set: ShowMapIndex resets the pan and loads the
        // image that ClampPan needs for its limits.
        if (currentMap != static_cast<int>(i))
            ShowMapIndex(static_cast<int>(i), 4, false);
        if (!fullShow) {
            RECT client;
            GetClientRect(window, &client);
            // Full show is off here, so the scale is 1 and picture coordinates serve as pan
            // values. An object at x 900 in a client width of 1000 gives a pan of 400 and appears
            // at 500, unless the edge of the picture limits it.
            pan.x = at.x - client.right / 2;
            pan.y = at.y - client.bottom / 2;
            ClampPan();
        }
        locatedId = id;
        locatedAlarm = alarmDevice;
        // Setting a timer that is already running restarts it, so a second call gives its object
        // the full 1500 ms.
        SetTimer(window, kLocateTimer, kLocateMs, nullptr);
        // The whole window is repainted, since the view may have moved and an earlier ring may
        // have to go.
        InvalidateRect(window, nullptr, FALSE);
        return 1;
    }
    return 0;
}

// Accepts an object on any map, so it will flash once its map is shown; an unknown id gives 0.
// Each call gets a handle of its own, and an object that was started twice keeps flashing until
// both handles are stopped.
long ChartixControl::StartFlash(long layer, const std::wstring& wideId, long, long)
{
    const std::string id = Narrow(wideId);
    const bool alarmDevice = layer == kAlarmLayer;
    bool known = false;
    for (const MapPicture& map : document.Maps()) {
        if (alarmDevice)
            known = known || std::any_of(map.alarmDevices.begin(), map.alarmDevices.end(),
                                         [&id](const MapAlarmDevice& d) { return d.id == id; });
        else
            known = known || std::any_of(map.cameras.begin(), map.cameras.end(),
                                         [&id](const MapCamera& c) { return c.id == id; });
    }
    if (!known)
        return 0;
    const long handle = nextFlash++;
    if (nextFlash <= 0)
        nextFlash = 1;
    flashes[handle] = Flash{alarmDevice, id};
    // The first flash alone starts the timer; setting it again for later ones would push back the
    // next tick.
    if (flashes.size() == 1)
        SetTimer(window, kFlashTimer, kFlashMs, nullptr);
    InvalidateObject(alarmDevice, id);
    return handle;
}

long ChartixControl::StopFlash(long handle, const std::wstring&)
{
    auto found = flashes.find(handle);
    if (found == flashes.end())
        return 0;
    // Copied, because erasing the entry ends the life of what the iterator points to, and the id
    // is needed for the repaint. The map shows the object without its halo as soon as its last
    // flash is gone.
    const Flash flash = found->second;
    flashes.erase(found);
    if (flashes.empty())
        KillTimer(window, kFlashTimer);
    InvalidateObject(flash.alarmDevice, flash.id);
    return 1;
}

void ChartixControl::OnFlashTick()
{
    // One phase is shared by all flashes, so they blink in step whenever they were started.
    flashPhase = !flashPhase;
    for (const auto& [handle, flash] : flashes)
        InvalidateObject(flash.alarmDevice, flash.id);
}

short ChartixControl::GetObjectPos(const std::wstring& id, short* x, short* y, short)
{
    // Cameras are tried first, so a camera wins over an alarm device with the same id. The result
    // is the icon's centre in client coordinates and follows the pan and the scale. If neither is
    // on the current map, x and y stay as they were.
    RECT rect = ObjectRect(id, false);
    if (rect.right <= rect.left)
        rect = ObjectRect(id, true);
    if (rect.right <= rect.left)
        return 0;
    if (x != nullptr)
        *x = static_cast<short>((rect.left + rect.right) / 2);
    if (y != nullptr)
        *y = static_cast<short>((rect.top + rect.bottom) / 2);
    return 1;
}

short ChartixControl::EnableCamera(const std::wstring& id, short valid)
{
    // Just the disabled ids are stored, so an object is enabled until told otherwise, and an id
    // the document does not know is accepted too.
    if (valid != 0)
        disabledCameras.erase(Narrow(id));
    else
        disabledCameras.insert(Narrow(id));
    InvalidateObject(false, Narrow(id));
    return 1;
}

short ChartixControl::EnableSubMap(short mapId, short valid)
{
    if (valid != 0)
        disabledMaps.erase(mapId);
    else
        disabledMaps.insert(mapId);
    if (window != nullptr)
        InvalidateRect(window, nullptr, FALSE);
    return 1;
}

short ChartixControl::EnableAlarmDevice(const std::wstring& id, short valid)
{
    if (valid != 0)
        disabledAlarmDevices.erase(Narrow(id));
    else
        disabledAlarmDevices.insert(Narrow(id));
    InvalidateObject(true, Narrow(id));
    return 1;
}

long ChartixControl::RedrawMap(long, long)
{
    // Marks the window as dirty and returns; the drawing follows with the next WM_PAINT.
    if (window != nullptr)
        InvalidateRect(window, nullptr, FALSE);
    return 1;
}

long ChartixControl::SetObjectState(long layer, const std::wstring& wideId, long state)
{
    const std::string id = Narrow(wideId);
    auto& states = layer == kAlarmLayer ? alarmStates : cameraStates;
    auto found = states.find(id);
    // A state that is reported again unchanged ends here without a repaint. The map of states also
    // keeps ids from maps that are not shown, so their state is right when they appear.
    if (found != states.end() && found->second == state)
        return 1;
    states[id] = state;
    InvalidateObject(layer == kAlarmLayer, id);
    return 1;
}

void ChartixControl::ShowDeviceNames(long show)
{
    showNames = show != 0;
    RedrawMap(0, 0);
}

void ChartixControl::SetIconList(const std::wstring& folderOfIcons, const std::wstring&)
{
    // The names say which host types the document uses; each icon is read when first drawn.
    iconFolder = folderOfIcons;
    // The cached icons came from the old folder, and LoadImageW made them without sharing, so they
    // have to be destroyed here before the cache is emptied.
    for (auto& [type, icon] : hostIcons)
        if (icon != nullptr)
            DestroyIcon(icon);
    hostIcons.clear();
    RedrawMap(0, 0);
}

// Loads the icon for a host type once; type "A1" is read from "Host_A1.ico" in the icon folder.
HICON ChartixControl::HostIcon(const std::string& hostType)
{
    auto found = hostIcons.find(hostType);
    if (found != hostIcons.end())
        return found->second;
    HICON icon = nullptr;
    if (!iconFolder.empty() && IsPlainFileName(hostType)) {
        std::wstring path = iconFolder;
        if (path.back() != L'\\' && path.back() != L'/')
            path += L'\\';
        path += L"Host_" + Wide(hostType) + L".ico";
        icon = static_cast<HICON>(LoadImageW(nullptr, path.c_str(), IMAGE_ICON, 16, 16, LR_LOADFROMFILE));
    }
    // A null icon is cached as well, so a file that is missing is not looked for again at every
    // paint. SetIconList empties the cache and so allows a new try.
    hostIcons[hostType] = icon;
    return icon;
}

void ChartixControl::SetFullShow(long on)
{
    fullShow = on != 0;
    // Full show needs no pan, and leaving it starts again from the top left corner or the centred
    // position.
    pan = {};
    RedrawMap(0, 0);
}

void ChartixControl::SetFullScreen(bool on)
{
    fullScreen = on;
    RedrawMap(0, 0);
}

// DrawCamera calls this while painting, so the answer is kept until the next OpenMap and the host
// is not asked again at each repaint. A kind that the sink leaves alone stays 0.
long ChartixControl::AskDeviceKind(const std::string& deviceId)
{
    auto found = deviceKinds.find(deviceId);
    if (found != deviceKinds.end())
        return found->second;
    long kind = 0;
    if (events != nullptr)
        events->DeviceKindQuery(deviceId, &kind);
    deviceKinds[deviceId] = kind;
    return kind;
}

void ChartixControl::OnMouseMove(POINT point)
{
    const Hit hit = HitTest(point);
    // The host is asked for a tip when the object under the mouse changes, not on every move
    // within one icon. The tip therefore stays where the mouse entered.
    if (hit.kind == hover.kind && hit.index == hover.index)
        return;
    hover = hit;
    tipText.clear();
    if (hit.kind != HitKind::None && hit.kind != HitKind::Link && events != nullptr) {
        const MapPicture& map = document.Maps()[currentMap];
        std::vector<char> buffer(kTipBufferSize, '\0');
        if (hit.kind == HitKind::Camera) {
            const MapCamera& camera = map.cameras[hit.index];
            events->ObjectTipNeeded(camera.id, 5, std::strtol(camera.id.c_str(), nullptr, 10), buffer.data());
        } else {
            const MapAlarmDevice& device = map.alarmDevices[hit.index];
            events->ObjectTipNeeded(device.id, 6, device.type, buffer.data());
        }
        // The buffer starts as zeros, so an untouched one gives no tip. The last byte is forced to
        // zero so that a text filling the whole buffer still ends.
        buffer.back() = '\0';
        tipText = buffer.data();
        tipAt = point;
    } else if (hit.kind == HitKind::Link) {
        tipText = document.Maps()[hit.index].title;
        tipAt = point;
    }
    InvalidateRect(window, nullptr, FALSE);
}

void ChartixControl::Draw(HDC target, const RECT& update)
{
    RECT client;
    GetClientRect(window, &client);
    RECT area{};
    IntersectRect(&area, &update, &client);
    const int width = area.right - area.left;
    const int height = area.bottom - area.top;
    if (width <= 0 || height <= 0)
        return;
    // Only the update rectangle is drawn, into a buffer of its size.
    HDC dc = CreateCompatibleDC(target);
    HBITMAP buffer = CreateCompatibleBitmap(target, width, height);
    HGDIOBJ old = SelectObject(dc, buffer);
    // Lets the drawing methods work in client coordinates although the buffer starts at the corner
    // of the area: with area.left at 300, client x 310 lands in column 10.
    SetViewportOrgEx(dc, -area.left, -area.top, nullptr);
    // Later layers cover earlier ones: the picture, the objects, and the tip on top.
    DrawPicture(dc, client, area);
    DrawObjects(dc, area);
    DrawTip(dc);
    // The shift must be undone before the copy, as the source position 0, 0 would otherwise be
    // moved too.
    SetViewportOrgEx(dc, 0, 0, nullptr);
    BitBlt(target, area.left, area.top, width, height, dc, 0, 0, SRCCOPY);
    // The buffer has to be deselected before it can be deleted.
    SelectObject(dc, old);
    DeleteObject(buffer);
    DeleteDC(dc);
}

void ChartixControl::DrawPicture(HDC dc, const RECT& client, const RECT& update)
{
    FillBox(dc, update, kBackground);
    auto found = pictures.find(currentMap);
    // With no map open, or no entry for it, the background fill is all there is to show.
    if (currentMap < 0 || found == pictures.end())
        return;
    const Picture& picture = found->second;
    if (picture.image.Empty()) {
        // The waiting and failure placeholders.
        RECT box{client.right / 2 - 150, client.bottom / 2 - 40, client.right / 2 + 150, client.bottom / 2 + 40};
        {
            ShapeTools tools(dc, RGB(56, 60, 70), picture.failed ? RGB(220, 70, 60) : RGB(150, 156, 168), 2);
            Rectangle(dc, box.left, box.top, box.right, box.bottom);
        }
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, picture.failed ? RGB(255, 120, 110) : RGB(220, 224, 232));
        const wchar_t* text = picture.failed ? L"Map picture unavailable" : L"Waiting for the map picture...";
        DrawTextW(dc, text, -1, &box, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        return;
    }
    const double scale = Scale();
    const POINT origin = Origin();
    const RECT shown{origin.x, origin.y, origin.x + static_cast<LONG>(picture.image.Width() * scale),
                     origin.y + static_cast<LONG>(picture.image.Height() * scale)};
    RECT part{};
    if (!IntersectRect(&part, &shown, &update))
        return;
    // At full size the part is copied pixel for pixel, which needs no rounding.
    if (scale == 1.0) {
        BitBlt(dc, part.left, part.top, part.right - part.left, part.bottom - part.top, picture.image.Dc(),
               part.left - origin.x, part.top - origin.y, SRCCOPY);
        return;
    }
    // The source rectangle behind the part, widened by a pixel so the edges stay continuous.
    const int sx = std::max(0, static_cast<int>(std::floor((part.left - origin.x) / scale)));
    // At a scale of 0.5 with the origin at 0, a part from 101 to 201 takes source pixels 202 up to
    // 403. The max and min hold the range inside the picture.
    const int sy = std::max(0, static_cast<int>(std::floor((part.top - origin.y) / scale)));
    const int ex = std::min(picture.image.Width(), static_cast<int>(std::ceil((part.right - origin.x) / scale)) + 1);
    const int ey = std::min(picture.image.Height(), static_cast<int>(std::ceil((part.bottom - origin.y) / scale)) + 1);
    // The target is worked out back from the whole source pixels, not taken from the part, so a
    // small update lines up with what is already on the screen. It may reach past the part, where
    // the buffer cuts it off.
    const int dx = origin.x + static_cast<int>(std::lround(sx * scale));
    const int dy = origin.y + static_cast<int>(std::lround(sy * scale));
    const int dw = static_cast<int>(std::lround((ex - sx) * scale));
    const int dh = static_cast<int>(std::lround((ey - sy) * scale));
    SetStretchBltMode(dc, COLORONCOLOR);
    StretchBlt(dc, dx, dy, dw, dh, picture.image.Dc(), sx, sy, ex - sx, ey - sy, SRCCOPY);
}

void ChartixControl::DrawObjects(HDC dc, const RECT& update)
{
    if (currentMap < 0)
        return;
    const MapPicture& map = document.Maps()[currentMap];
    // An icon can lie outside the update area while its name, halo or ring reaches into it. The
    // test uses a box widened by 56 and raised by 24 pixels on each side, so such an object is
    // drawn again.
    auto near = [&update](RECT r) {
        InflateRect(&r, kNameWidth, kNameHeight + 8);
        return Intersects(r, update);
    };
    // Gathered into sets, so several flashes on one object count once.
    std::set<std::string> flashingCameras;
    std::set<std::string> flashingAlarms;
    for (const auto& [handle, flash] : flashes)
        (flash.alarmDevice ? flashingAlarms : flashingCameras).insert(flash.id);
    // Links, then alarm devices, then cameras: HitTest searches the kinds in the reverse order,
    // and the two must be changed together for a click to reach what the user sees on top.
    for (int child : map.children) {
        const MapPicture& sub = document.Maps()[child];
        if (near(IconRect(sub.linkPos, kLinkHalf)))
            DrawLink(dc, sub);
    }
    for (const MapAlarmDevice& device : map.alarmDevices)
        if (near(IconRect(device.pos, kAlarmHalf)))
            DrawAlarmDevice(dc, device, flashPhase && flashingAlarms.count(device.id) != 0);
    for (const MapCamera& camera : map.cameras)
        if (near(IconRect(camera.pos, kCameraHalf)))
            DrawCamera(dc, camera, flashPhase && flashingCameras.count(camera.id) != 0);
}

void ChartixControl::DrawName(HDC dc, const RECT& icon, const std::string& name)
{
    if (!showNames || name.empty())
        return;
    const std::wstring text = Wide(name);
    // A dark plate under the name keeps it readable on light and dark pictures alike.
    RECT measure{0, 0, 2 * kNameWidth, kNameHeight};
    DrawTextW(dc, text.c_str(), -1, &measure, DT_CALCRECT | DT_SINGLELINE);
    // Half the text width plus 3 pixels of margin, at most 56. A text 70 wide gets a plate of 76;
    // one 200 wide gets 112 and is cut with an ellipsis.
    const int half = std::min<int>(kNameWidth, (measure.right - measure.left) / 2 + 3);
    const int centre = (icon.left + icon.right) / 2;
    RECT box{centre - half, icon.bottom + 2, centre + half, icon.bottom + kNameHeight};
    FillBox(dc, box, RGB(28, 32, 40));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(255, 255, 255));
    DrawTextW(dc, text.c_str(), -1, &box, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS);
}

void ChartixControl::DrawCamera(HDC dc, const MapCamera& camera, bool flashOn)
{
    const RECT icon = IconRect(camera.pos, kCameraHalf);
    const bool disabled = disabledCameras.count(camera.id) != 0;
    auto state = cameraStates.find(camera.id);
    const bool offline = state != cameraStates.end() && state->second == 2;
    // Disabled wins over offline, and offline over the colour of the type. A flash in its on phase
    // then covers all three.
    COLORREF fill = disabled ? kDisabled : offline ? kOffline : LayerColour(camera.type);
    if (flashOn)
        fill = kFlash;
    const POINT c{(icon.left + icon.right) / 2, (icon.top + icon.bottom) / 2};
    if (flashOn) {
        ShapeTools halo(dc, RGB(255, 120, 100), kFlash, 2);
        Ellipse(dc, c.x - kCameraHalf - 5, c.y - kCameraHalf - 5, c.x + kCameraHalf + 5, c.y + kCameraHalf + 5);
    }
    // The ring is a filled disc, so it has to be drawn before the camera itself. It is one pixel
    // smaller in radius than the flash halo, whose rim stays visible around it.
    if (!locatedId.empty() && !locatedAlarm && locatedId == camera.id) {
        ShapeTools ring(dc, kLocated, RGB(120, 90, 0), 1);
        Ellipse(dc, c.x - kCameraHalf - 4, c.y - kCameraHalf - 4, c.x + kCameraHalf + 4, c.y + kCameraHalf + 4);
    }
    // The lens wedge points where the camera looks.
    const double angle = camera.direction * 3.14159265358979 / 180.0;
    // The direction is in degrees, counted anticlockwise from the right. The sine is negated
    // because y grows downwards: at 90 degrees the unit vector is (0, -1), and the look points up.
    const double ux = std::cos(angle);
    const double uy = -std::sin(angle);
    // Turns a distance along the look and one across it into a client point. At 90 degrees, at(11,
    // -6) gives a point 6 to the left of the centre and 11 above it.
    auto at = [&c, ux, uy](double along, double across) {
        return POINT{c.x + static_cast<LONG>(std::lround(ux * along - uy * across)),
                     c.y + static_cast<LONG>(std::lround(uy * along + ux * across))};
    };
    {
        ShapeTools tools(dc, fill, RGB(20, 24, 30), 1);
        const POINT wedge[3] = {at(3, 0), at(kCameraHalf, -6), at(kCameraHalf, 6)};
        Polygon(dc, wedge, 3);
        // The kind is not asked for a disabled camera, which gets the round body like all kinds
        // other than 2.
        if (!disabled && AskDeviceKind(camera.deviceId) == 2) {
            // A bullet camera: a body along its look.
            const POINT body[4] = {at(-8, -4), at(4, -4), at(4, 4), at(-8, 4)};
            Polygon(dc, body, 4);
        } else {
            Ellipse(dc, c.x - 7, c.y - 7, c.x + 7, c.y + 7);
        }
    }
    // The red stroke marks an enabled camera as offline even while a flash has replaced its grey
    // fill.
    if (offline && !disabled) {
        ShapeTools cross(dc, RGB(0, 0, 0), RGB(220, 40, 40), 2);
        MoveToEx(dc, icon.left + 3, icon.bottom - 3, nullptr);
        LineTo(dc, icon.right - 3, icon.top + 3);
    }
    DrawName(dc, icon, camera.title);
}

void ChartixControl::DrawAlarmDevice(HDC dc, const MapAlarmDevice& device, bool flashOn)
{
    const RECT icon = IconRect(device.pos, kAlarmHalf);
    const bool disabled = disabledAlarmDevices.count(device.id) != 0;
    auto state = alarmStates.find(device.id);
    const bool offline = state != alarmStates.end() && state->second == 2;
    const POINT c{(icon.left + icon.right) / 2, (icon.top + icon.bottom) / 2};
    if (flashOn) {
        ShapeTools halo(dc, RGB(255, 120, 100), kFlash, 2);
        Ellipse(dc, c.x - kAlarmHalf - 5, c.y - kAlarmHalf - 5, c.x + kAlarmHalf + 5, c.y + kAlarmHalf + 5);
    }
    if (!locatedId.empty() && locatedAlarm && locatedId == device.id) {
        ShapeTools ring(dc, kLocated, RGB(120, 90, 0), 1);
        Ellipse(dc, c.x - kAlarmHalf - 4, c.y - kAlarmHalf - 4, c.x + kAlarmHalf + 4, c.y + kAlarmHalf + 4);
    }
    // An icon from the host type's file is used for type 2 alone, and not for a disabled device.
    // When there is none, the device falls back to the diamond.
    HICON hostIcon = device.type == 2 && !disabled ? HostIcon(device.attribute) : nullptr;
    // In the on phase the diamond takes the place of the icon, so the flash alternates between the
    // two.
    if (hostIcon != nullptr && !flashOn) {
        ShapeTools back(dc, offline ? kOffline : RGB(240, 240, 240), RGB(20, 24, 30), 1);
        Rectangle(dc, c.x - 10, c.y - 10, c.x + 10, c.y + 10);
        DrawIconEx(dc, c.x - 8, c.y - 8, hostIcon, 16, 16, 0, nullptr, DI_NORMAL);
    } else {
        // The same order as for cameras: disabled, then offline, then the colour of the type, with
        // the flash above them all.
        COLORREF fill = disabled           ? kDisabled
                        : offline          ? kOffline
                        : device.type == 3 ? RGB(170, 90, 220)
                                           : RGB(240, 150, 30);
        if (flashOn)
            fill = kFlash;
        ShapeTools tools(dc, fill, RGB(20, 24, 30), 1);
        const POINT diamond[4] = {
            {c.x, c.y - kAlarmHalf}, {c.x + kAlarmHalf, c.y}, {c.x, c.y + kAlarmHalf}, {c.x - kAlarmHalf, c.y}};
        Polygon(dc, diamond, 4);
        // Created while the first tools are still selected. The two are destroyed in reverse
        // order, so each puts back exactly what it replaced.
        ShapeTools mark(dc, RGB(255, 255, 255), RGB(255, 255, 255), 1);
        Rectangle(dc, c.x - 1, c.y - 5, c.x + 1, c.y + 2);
        Rectangle(dc, c.x - 1, c.y + 3, c.x + 1, c.y + 5);
    }
    DrawName(dc, icon, device.title);
}

void ChartixControl::DrawLink(HDC dc, const MapPicture& child)
{
    const RECT icon = IconRect(child.linkPos, kLinkHalf);
    const bool disabled = disabledMaps.count(child.id) != 0;
    {
        // The inner block ends the outline's pen and brush before the arrow selects its own.
        ShapeTools tools(dc, disabled ? kDisabled : RGB(250, 250, 250),
                         disabled ? RGB(120, 120, 120) : RGB(30, 90, 200), 2);
        RoundRect(dc, icon.left, icon.top, icon.right, icon.bottom, 6, 6);
    }
    {
        // An arrow into the linked map.
        ShapeTools arrow(dc, disabled ? RGB(120, 120, 120) : RGB(30, 90, 200),
                         disabled ? RGB(120, 120, 120) : RGB(30, 90, 200), 1);
        const POINT c{(icon.left + icon.right) / 2, (icon.top + icon.bottom) / 2};
        const POINT head[3] = {{c.x + 7, c.y}, {c.x - 1, c.y - 7}, {c.x - 1, c.y + 7}};
        Polygon(dc, head, 3);
        Rectangle(dc, c.x - 7, c.y - 3, c.x, c.y + 3);
    }
    DrawName(dc, icon, child.title);
}

void ChartixControl::DrawTip(HDC dc)
{
    if (tipText.empty())
        return;
    const std::wstring text = Wide(tipText);
    RECT measure{0, 0, 400, 0};
    // Measures without drawing; line breaks in the text add to the height, and long lines are not
    // wrapped.
    DrawTextW(dc, text.c_str(), -1, &measure, DT_CALCRECT | DT_LEFT);
    RECT client;
    GetClientRect(window, &client);
    // Starts 14 pixels right of the mouse and 18 below it. The extra 12 and 8 are the margins of 6
    // and 4 on both sides that the inner rectangle takes off again.
    RECT box{tipAt.x + 14, tipAt.y + 18, tipAt.x + 14 + measure.right + 12, tipAt.y + 18 + measure.bottom + 8};
    if (box.right > client.right)
        OffsetRect(&box, client.right - box.right, 0);
    // The box flips above the mouse and does not slide up over it. With the mouse at y 590, a text
    // height of 16 and a client height of 600, the box would run from 608 to 632; it moves up by
    // 50, to 558 and 582.
    if (box.bottom > client.bottom)
        OffsetRect(&box, 0, tipAt.y - 8 - box.bottom);
    {
        ShapeTools tools(dc, RGB(255, 255, 225), RGB(60, 60, 60), 1);
        Rectangle(dc, box.left, box.top, box.right, box.bottom);
    }
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(0, 0, 0));
    RECT inner{box.left + 6, box.top + 4, box.right - 6, box.bottom - 4};
    DrawTextW(dc, text.c_str(), -1, &inner, DT_LEFT);
}

}  // namespace chartix
