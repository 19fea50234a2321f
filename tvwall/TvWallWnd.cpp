/*
 * Shows one TV wall as a picture with a clickable child window over each screen, and turns the
 * marked screens into a saved send model. SyncWalls copies the shared walls and makes the icons.
 * LoadWall then shows a wall at once when its picture file is there; otherwise it asks for the
 * file and OnPictureDownloaded finishes the work. Both ways end in LayoutScreens, which places the
 * icons and decides which are enabled and marked. GetSelectedScreens and SaveModel read the choice
 * back from the icons themselves. currentWallId is the wall shown, pendingWallId the last one
 * LoadWall had to look up.
 */
#include "TvWallWnd.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "SendToVmsHost.h"
#include "SendtoVMSDlg.h"
#include "corvex/Corvex.h"
#include "corvex/LogicCodes.h"
#include "corvex/LogicCommand.h"
#include "cximage/ximage.h"
#include "model/FLServer.h"
#include "model/OrganizationCache.h"
#include "model/XMLMonitorScheme.h"
#include "win/Files.h"
#include "win/Gdi.h"
#include "win/User.h"
#include "win/Utf.h"

// ---- the screen icon ----

namespace {

constexpr wchar_t kScreenIconClass[] = L"VelaTvWallScreen";

// One per icon window, allocated in WM_CREATE, reached through the window's user data and freed in
// WM_NCDESTROY.
struct ScreenIconState {
    BYTE selected = 0;
    int number = 0;
    // Zero means that a click is not reported to the parent.
    UINT notifyMessage = 0;
};

// Null for a null handle and for an icon whose state is not yet made or already freed, so the
// functions below do nothing on such icons. Pass only windows of the screen icon class: the user
// data of another window would be cast to a state it does not hold.
ScreenIconState* IconState(HWND icon)
{
    return icon != nullptr ? reinterpret_cast<ScreenIconState*>(::GetWindowLongPtrW(icon, GWLP_USERDATA)) : nullptr;
}

void RedrawParent(HWND icon)
{
    ::InvalidateRect(icon, nullptr, FALSE);
    if (HWND parent = ::GetParent(icon))
        ::InvalidateRect(parent, nullptr, FALSE);
}

void PaintScreenIcon(HWND icon, const ScreenIconState& state)
{
    PAINTSTRUCT paint;
    HDC dc = ::BeginPaint(icon, &paint);
    RECT client;
    ::GetClientRect(icon, &client);
    const bool enabled = ::IsWindowEnabled(icon) != FALSE;
    // Disabled screens look dark; chosen ones carry a green frame and a mark in the corner.
    const COLORREF fill = enabled ? RGB(32, 48, 72) : RGB(70, 70, 70);
    HBRUSH back = ::CreateSolidBrush(fill);
    ::FillRect(dc, &client, back);
    ::DeleteObject(back);
    const COLORREF frameColour = state.selected ? RGB(0, 200, 0) : (enabled ? RGB(200, 200, 200) : RGB(110, 110, 110));
    HBRUSH frame = ::CreateSolidBrush(frameColour);
    // FrameRect draws a border one unit wide, so the thicker frame of a chosen screen is built
    // from three rectangles, each one pixel further in.
    const int thickness = state.selected ? 3 : 1;
    for (int i = 0; i < thickness; ++i) {
        RECT edge{client.left + i, client.top + i, client.right - i, client.bottom - i};
        ::FrameRect(dc, &edge, frame);
    }
    if (state.selected) {
        // The mark is a quarter of the shorter side, at least 4 pixels, set inside the frame of 3.
        // An icon of 80 x 60 gets side 15 and a mark from x 62 to 77 and y 3 to 18.
        const int side = std::max(4, std::min<int>(client.right, client.bottom) / 4);
        RECT mark{client.right - side - 3, client.top + 3, client.right - 3, client.top + side + 3};
        ::FillRect(dc, &mark, frame);
    }
    ::DeleteObject(frame);
    // Screen numbers count from 0, the operator sees them from 1.
    const std::wstring text = std::to_wstring(state.number + 1);
    ::SetBkMode(dc, TRANSPARENT);
    ::SetTextColor(dc, enabled ? RGB(255, 255, 255) : RGB(160, 160, 160));
    ::DrawTextW(dc, text.c_str(), -1, &client, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    ::EndPaint(icon, &paint);
}

LRESULT CALLBACK ScreenIconProc(HWND icon, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CREATE:
        ::SetWindowLongPtrW(icon, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(new ScreenIconState));
        return 0;
    // The last message a window gets. The pointer is cleared after the delete, so the default
    // handling below cannot meet freed state.
    case WM_NCDESTROY:
        delete IconState(icon);
        ::SetWindowLongPtrW(icon, GWLP_USERDATA, 0);
        break;
    // Claims the background as erased: painting fills the whole client area, and erasing before it
    // would only flicker.
    case WM_ERASEBKGND:
        return 1;
    case WM_PAINT:
        if (ScreenIconState* state = IconState(icon)) {
            PaintScreenIcon(icon, *state);
            return 0;
        }
        // Without a state the default procedure has to handle the message, because it validates
        // the area; otherwise WM_PAINT would come again and again.
        break;
    // The colours depend on the enabled state, so each change of it needs a repaint.
    case WM_ENABLE:
        ::InvalidateRect(icon, nullptr, FALSE);
        return 0;
    case WM_LBUTTONDOWN:
        // The system gives a disabled window no mouse input; the check also covers a message that
        // is sent directly.
        if (ScreenIconState* state = IconState(icon); state != nullptr && ::IsWindowEnabled(icon)) {
            SetScreenIconSelected(icon, state->selected ? 0 : 1);
            // The new mark is read before the message goes out and the state is not used
            // afterwards, so the parent's handler sees the finished change.
            if (state->notifyMessage != 0)
                ::SendMessageW(::GetParent(icon), state->notifyMessage, static_cast<WPARAM>(::GetDlgCtrlID(icon)),
                               state->selected);
        }
        return 0;
    default:
        break;
    }
    return ::DefWindowProcW(icon, message, wParam, lParam);
}

void RegisterScreenIconClass()
{
    // A static initialised by a lambda runs once per process, however many icons are made. If the
    // registration fails, creating the icon yields null, which IconState accepts.
    static const bool registered = [] {
        WNDCLASSW type{};
        type.lpfnWndProc = &ScreenIconProc;
        type.hCursor = ::LoadCursorW(nullptr, IDC_HAND);
        type.lpszClassName = kScreenIconClass;
        return ::RegisterClassW(&type) != 0;
    }();
    (void)registered;
}

}  // namespace

HWND CreateScreenIcon(HWND parent, UINT id, UINT notifyMessage)
{
    RegisterScreenIconClass();
    // The icon starts hidden, disabled and one pixel large. LayoutScreens gives it its place and
    // decides whether it can be used.
    HWND icon = ::CreateWindowExW(0, kScreenIconClass, L"", WS_CHILD | WS_DISABLED, 0, 0, 1, 1, parent,
                                  reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)), nullptr, nullptr);
    // WM_CREATE has already run inside CreateWindowExW, so the state exists here unless the window
    // could not be made.
    if (ScreenIconState* state = IconState(icon))
        state->notifyMessage = notifyMessage;
    return icon;
}

// Setting the mark from code does not notify the parent; only a click does.
void SetScreenIconSelected(HWND icon, int selected)
{
    if (ScreenIconState* state = IconState(icon)) {
        state->selected = selected != 0 ? 1 : 0;
        RedrawParent(icon);
    }
}

void SetScreenIconNumber(HWND icon, int number)
{
    if (ScreenIconState* state = IconState(icon)) {
        state->number = number;
        RedrawParent(icon);
    }
}

bool IsScreenIconSelected(HWND icon)
{
    const ScreenIconState* state = IconState(icon);
    return state != nullptr && state->selected != 0;
}

int ScreenIconNumber(HWND icon)
{
    const ScreenIconState* state = IconState(icon);
    return state != nullptr ? state->number : -1;
}

// ---- helpers ----

std::string GetFileExtension(const std::string& path)
{
    const std::size_t dot = path.rfind('.');
    return dot == std::string::npos ? std::string() : path.substr(dot + 1);
}

// The smaller of the two ratios makes the whole picture fit. A picture of 1600 x 900 in a client
// of 800 x 600 has ratios 0.5 and 0.67, so the scale is 0.5, the size 800 x 450, left 0 and top
// 75. An empty picture or client gives a fit of zeros, which also keeps the division away from
// zero.
TvWallFit FitTvWallPicture(const RECT& client, int pictureWidth, int pictureHeight)
{
    TvWallFit fit;
    const int cw = client.right - client.left;
    const int ch = client.bottom - client.top;
    if (pictureWidth <= 0 || pictureHeight <= 0 || cw <= 0 || ch <= 0)
        return fit;
    fit.scale = std::min(static_cast<double>(cw) / pictureWidth, static_cast<double>(ch) / pictureHeight);
    fit.left = static_cast<int>((cw - pictureWidth * fit.scale) * 0.5 + client.left);
    fit.top = static_cast<int>((ch - pictureHeight * fit.scale) * 0.5 + client.top);
    fit.width = static_cast<int>(pictureWidth * fit.scale);
    fit.height = static_cast<int>(pictureHeight * fit.scale);
    return fit;
}

bool IsScreenUsable(ISendToVmsHost& host, const tagTvWallScreen& screen)
{
    COrganizationCache* cache = host.Organization();
    const std::string serverId(FieldText(screen.serverId));
    CFLServer* server = cache != nullptr ? cache->FindServer(serverId.c_str()) : nullptr;
    if (server == nullptr)
        return false;
    ICorvex* corvex = host.Corvex();
    int state = 0;
    // A failed query counts the same as a server that is off line.
    if (corvex == nullptr || corvex->GetServerOnlineState(serverId.c_str(), &state) != 0 || state == 0)
        return false;
    // Flag 10 lists the server for the user, block 6 grants its outputs one by one.
    return server->rights.Flag(10) != 0 && server->rights.IsChannelGranted(6, screen.number);
}

// ---- the window ----

BEGIN_MESSAGE_MAP(CTvWallWnd, CWnd)
ON_WM_CREATE()
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_WM_DESTROY()
END_MESSAGE_MAP()

CTvWallWnd::CTvWallWnd(ISendToVmsHost& host, CSendtoVMSDlg& owner) : host(host), owner(owner)
{}

// The window has to go here, while this is still a CTvWallWnd: OnDestroy then runs with the walls
// and the host reference intact. In the base class destructor those members would be gone.
CTvWallWnd::~CTvWallWnd()
{
    DeletePicture();
    if (GetSafeHwnd() != nullptr)
        DestroyWindow();
}

BOOL CTvWallWnd::Create(CWnd* parent, const RECT& place)
{
    // A change of size moves the centred picture, so the class repaints the whole window on it.
    // WS_CLIPCHILDREN below keeps the picture from being drawn over the icons.
    const LPCWSTR type = AfxRegisterWndClass(CS_HREDRAW | CS_VREDRAW, ::LoadCursorW(nullptr, IDC_ARROW));
    return CWnd::Create(type, L"TvWall", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, place, parent, IDC_TVWALL_PICTURE);
}

int CTvWallWnd::OnCreate(LPCREATESTRUCT cs)
{
    if (CWnd::OnCreate(cs) == -1)
        return -1;
    host.SetPictureWindow(this);
    std::string folder = host.ProgramFolder();
    if (!folder.empty() && folder.back() != '/' && folder.back() != '\\')
        folder += '\\';
    pictureFolder = folder + "vms";
    // The overload with an error code does not throw. A folder that cannot be made shows up later
    // as a picture that is not there.
    std::error_code error;
    std::filesystem::create_directories(NativePath(pictureFolder.c_str()), error);
    return 0;
}

void CTvWallWnd::OnDestroy()
{
    // The host must not keep a pointer to a window that is going away.
    host.SetPictureWindow(nullptr);
    DestroyIcons();
    CWnd::OnDestroy();
}

void CTvWallWnd::DestroyIcons()
{
    for (auto& [id, wall] : walls)
        for (tagTvWallScreen& screen : wall.screens)
            if (screen.icon != nullptr) {
                ::DestroyWindow(screen.icon);
                // Cleared handles make a second call harmless, as when OnDestroy follows a
                // SyncWalls that made no icons.
                screen.icon = nullptr;
            }
}

void CTvWallWnd::SyncWalls()
{
    // The icons go before the map is replaced, since the map holds the only handles to them.
    DestroyIcons();
    walls = SharedTvWalls();
    currentWallId = -1;
    // The ids run on over all walls, so no two icons share one, and they start well above the id
    // of the picture window itself.
    UINT id = 100;
    for (auto& [wallId, wall] : walls)
        for (tagTvWallScreen& screen : wall.screens) {
            screen.icon = GetSafeHwnd() != nullptr ? CreateScreenIcon(GetSafeHwnd(), id++) : nullptr;
            SetScreenIconNumber(screen.icon, screen.number);
        }
}

std::string CTvWallWnd::PicturePath(const tagTvWallRecord& wall) const
{
    return pictureFolder + "\\" + wall.picture;
}

// Picture and size are reset together, so a missing picture also yields an empty fit.
void CTvWallWnd::DeletePicture()
{
    if (picture != nullptr) {
        ::DeleteObject(picture);
        picture = nullptr;
    }
    pictureSize = SIZE{};
}

bool CTvWallWnd::LoadPicture(const std::string& path)
{
    std::string extension = GetFileExtension(path);
    if (extension.empty())
        return false;
    // The extension selects the image type, so "JPG" and "jpg" have to come out alike. The
    // unsigned char matters because tolower is undefined for negative values.
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // The old bitmap is released before the new file is tried, so after a failure no picture is
    // held.
    DeletePicture();
    const std::wstring wide = Utf8ToWide(path);
    CxImage image(wide.c_str(), CxImage::GetTypeIdFromName(Utf8ToWide(extension).c_str()));
    if (image.IsValid()) {
        picture = image.MakeBitmap();
        if (picture != nullptr)
            pictureSize = SIZE{static_cast<LONG>(image.GetWidth()), static_cast<LONG>(image.GetHeight())};
    }
    image.DestroyFrames();
    image.Destroy();
    return picture != nullptr;
}

void CTvWallWnd::LoadWall(int wallId, XMLSend* model)
{
    // The wall is already shown: only the model may differ, so the screens are laid out again
    // without reading the picture file a second time.
    if (wallId == currentWallId && wallId != -1) {
        currentModelId = model != nullptr ? model->id : 0;
        LayoutScreens();
        return;
    }
    // Set before the file is looked for, because RequestPicture sends this id and
    // OnPictureDownloaded compares the answer with it.
    pendingWallId = wallId;
    auto found = walls.find(wallId);
    if (found == walls.end())
        return;
    const std::string path = PicturePath(found->second);
    if (!std::filesystem::is_regular_file(NativePath(path.c_str()))) {
        RequestPicture(found->second.picture);
        return;
    }
    if (LoadPicture(path)) {
        currentModelId = model != nullptr ? model->id : 0;
        currentWallId = wallId;
        LayoutScreens();
    } else {
        // The file is there but cannot be decoded, so it is asked for anew.
        RequestPicture(found->second.picture);
    }
}

void CTvWallWnd::RequestPicture(const std::string& pictureName)
{
    ICorvex* corvex = host.Corvex();
    if (corvex == nullptr)
        return;
    LogicCommand record = MakeLogicCommand(LOGIC_CMD_TVWALL_PICTURE);
    record.kind = pendingWallId;
    record.value = 1;
    record.channel = 10;
    record.part1 = kTvWallPictureKind;
    // Both texts have 256 bytes in the library's layout: a cut destination would name another
    // file, so a request that does not fit is not made.
    const std::string source = "//" + pictureName + "|//" + pictureName;
    const std::string destination = pictureFolder + "\\" + pictureName;
    // The limit leaves one byte for the terminator. The source holds the name twice plus 5
    // characters, so a name of 125 bytes gives 255 and just fits, while one of 126 does not.
    if (source.size() > 255 || destination.size() > 255) {
        std::fprintf(stderr, "tv wall: the picture \"%s\" has too long a path to be asked for\n", pictureName.c_str());
        return;
    }
    CopyFixedText(record.deviceId, sizeof record.deviceId, source.c_str());
    CopyFixedText(record.secondText, 256, destination.c_str());
    corvex->PostCommand(&record);
}

// The box is modal: the call returns only when the operator has closed it, and messages are still
// dispatched meanwhile.
void CTvWallWnd::Warn(const wchar_t* key)
{
    MessageBox(host.Translate(key), host.Translate(L"System Prompt"), MB_OK | MB_ICONEXCLAMATION);
}

void CTvWallWnd::OnPictureDownloaded(int wallId, int result)
{
    // An answer for a wall asked for before the last request changes nothing, a failed one included.
    if (wallId != pendingWallId)
        return;
    if (result != 0) {
        Warn(L"Fail to download pic!");
        owner.ReturnToConfirmedWall();
        return;
    }
    auto found = walls.find(wallId);
    // The walls were replaced between request and answer and this one is gone, so there is nothing
    // to draw, but the choice is still confirmed.
    if (found == walls.end()) {
        owner.ConfirmChosenWall();
        return;
    }
    const std::string path = PicturePath(found->second);
    // Success was reported, yet the file is missing or unreadable. Unlike LoadWall this does not
    // ask again, which could otherwise go round without end.
    if (!std::filesystem::is_regular_file(NativePath(path.c_str())) || !LoadPicture(path)) {
        Warn(L"The pic is not exist!");
        owner.ReturnToConfirmedWall();
        return;
    }
    currentWallId = wallId;
    LayoutScreens();
    owner.ConfirmChosenWall();
}

void CTvWallWnd::LayoutScreens()
{
    // Icons exist for every wall at once, so all are hidden first and only those of the current
    // wall come back.
    for (auto& [id, wall] : walls)
        for (tagTvWallScreen& screen : wall.screens)
            if (screen.icon != nullptr)
                ::ShowWindow(screen.icon, SW_HIDE);
    auto found = walls.find(currentWallId);
    if (found == walls.end())
        return;
    tagTvWallRecord& wall = found->second;
    RECT client{};
    GetClientRect(&client);
    const TvWallFit fit = FitTvWallPicture(client, pictureSize.cx, pictureSize.cy);
    XMLSend* model = currentModelId != 0 ? host.VmsPlan().FindSendById(currentModelId) : nullptr;
    // A model made for another wall must not mark screens here, even where server and number
    // happen to agree.
    if (model != nullptr && model->tvid != wall.id)
        model = nullptr;
    for (tagTvWallScreen& screen : wall.screens) {
        if (screen.icon == nullptr)
            continue;
        // Uses the same fit as OnPaint, so the icons stay over their screens. With scale 0.5 and
        // top 75, a screen at 400, 200 of 200 x 100 lands at 200, 175 with 100 x 50. MoveWindow
        // does not repaint; the redraw at the end does it for all.
        if (picture != nullptr) {
            ::MoveWindow(screen.icon, static_cast<int>(fit.left + screen.x * fit.scale),
                         static_cast<int>(fit.top + screen.y * fit.scale), static_cast<int>(screen.width * fit.scale),
                         static_cast<int>(screen.height * fit.scale), FALSE);
            ::ShowWindow(screen.icon, SW_SHOW);
        }
        // Each layout starts from unmarked and disabled, so marks the operator set by clicking are
        // lost and only the model's screens are marked again. A screen that is not usable stays in
        // this state.
        SetScreenIconSelected(screen.icon, 0);
        ::EnableWindow(screen.icon, FALSE);
        if (!IsScreenUsable(host, screen))
            continue;
        if (model != nullptr)
            for (XMLServerRef* entry = model->FirstServer(); entry != nullptr; entry = model->NextServer())
                if (std::strncmp(entry->serverid, screen.serverId, sizeof screen.serverId) == 0 &&
                    entry->num == screen.number) {
                    SetScreenIconSelected(screen.icon, 1);
                    break;
                }
        ::EnableWindow(screen.icon, TRUE);
    }
    ::RedrawWindow(GetSafeHwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
}

void CTvWallWnd::UpdateIconStates()
{
    auto found = walls.find(currentWallId);
    // Without the organisation every screen would count as unusable, so the icons are left as they
    // are.
    if (found == walls.end() || host.Organization() == nullptr)
        return;
    bool changed = false;
    for (tagTvWallScreen& screen : found->second.screens) {
        if (screen.icon == nullptr)
            continue;
        // The same rule as the layout: a screen of an unknown, off-line or ungranted server stays
        // out of reach.
        const bool usable = IsScreenUsable(host, screen);
        const bool enabled = ::IsWindowEnabled(screen.icon) != FALSE;
        // Only the enabled state changes, the mark stays. A chosen screen whose server drops out
        // is skipped by GetSelectedScreens and SaveModel, and counts again once the server is
        // back.
        if (usable != enabled) {
            ::EnableWindow(screen.icon, usable ? TRUE : FALSE);
            changed = true;
        }
    }
    if (changed)
        ::RedrawWindow(GetSafeHwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
}

void CTvWallWnd::GetSelectedScreens(std::vector<tagTvWallScreen>& out) const
{
    out.clear();
    auto found = walls.find(currentWallId);
    if (found == walls.end())
        return;
    for (const tagTvWallScreen& screen : found->second.screens)
        if (screen.icon != nullptr && IsScreenIconSelected(screen.icon) && ::IsWindowEnabled(screen.icon))
            out.push_back(screen);
}

void CTvWallWnd::SaveModel(const CString& name)
{
    auto found = walls.find(currentWallId);
    if (found == walls.end())
        return;
    const SendOptions options = owner.GetSendOptions();
    XMLMonitorScheme& plan = host.VmsPlan();
    XMLSend* model = plan.AddSend(WideToUtf8(name.GetString()).c_str(), options.windowType, options.method,
                                  options.interval, currentWallId);
    if (model == nullptr)
        return;
    // Counts the saved screens without gaps, apart from their own numbers: chosen screens 0, 3 and
    // 5 are stored with positions 0, 1 and 2.
    std::uint32_t n = 0;
    for (const tagTvWallScreen& screen : found->second.screens)
        if (screen.icon != nullptr && IsScreenIconSelected(screen.icon) && ::IsWindowEnabled(screen.icon))
            model->AddServer(std::string(FieldText(screen.serverId)).c_str(), n++, screen.number);
    owner.OnModelSaved(host.SaveVmsPlan());
}

BOOL CTvWallWnd::OnEraseBkgnd(CDC*)
{
    return TRUE;
}

void CTvWallWnd::OnPaint()
{
    // Must be constructed even when there is no picture, since it validates the area and so ends
    // the paint request.
    CPaintDC dc(this);
    if (picture == nullptr)
        return;
    RECT client{};
    GetClientRect(&client);
    const int width = client.right - client.left;
    const int height = client.bottom - client.top;
    HDC target = dc.GetSafeHdc();
    // All drawing goes to a bitmap in memory and reaches the window in one copy, so the white
    // margin never flashes through the picture.
    HDC memory = ::CreateCompatibleDC(target);
    HBITMAP canvas = ::CreateCompatibleBitmap(target, width, height);
    HGDIOBJ oldCanvas = ::SelectObject(memory, canvas);
    HBRUSH white = static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH));
    ::FillRect(memory, &client, white);
    const TvWallFit fit = FitTvWallPicture(client, pictureSize.cx, pictureSize.cy);
    HDC source = ::CreateCompatibleDC(target);
    // A bitmap can be selected into only one device context at a time, so the picture is taken out
    // again below. Setting HALFTONE requires the brush origin to be set afterwards, hence the
    // order of the next calls.
    HGDIOBJ oldPicture = ::SelectObject(source, picture);
    ::SetStretchBltMode(memory, HALFTONE);
    ::SetBrushOrgEx(memory, 0, 0, nullptr);
    ::StretchBlt(memory, fit.left, fit.top, fit.width, fit.height, source, 0, 0, pictureSize.cx, pictureSize.cy,
                 SRCCOPY);
    ::SelectObject(source, oldPicture);
    ::DeleteDC(source);
    ::BitBlt(target, 0, 0, width, height, memory, 0, 0, SRCCOPY);
    ::SelectObject(memory, oldCanvas);
    ::DeleteObject(canvas);
    ::DeleteDC(memory);
}
