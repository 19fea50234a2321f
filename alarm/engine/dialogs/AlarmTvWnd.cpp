/*
 * Shows the picture of a TV wall scaled into the window and lays one icon window over each screen,
 * through which screens are chosen. ShowWall loads the wall's picture from the local folder or
 * requests it from the host; in the second case OnPictureDownloaded finishes the job, and both
 * ways end in LayoutScreenIcons. Icon messages are mapped back by icon id to a wall and a screen
 * key and handed to OnIconNotice or OnIconCurrent. CAlarmTvWnd keeps a window count per chosen
 * screen, CAlarmOutTvWnd a set of chosen screens. Both key their choices by server and output, not
 * by wall, so an output that stands on several walls shares one choice.
 */
#include "alarm/engine/dialogs/AlarmTvWnd.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "corvex/LogicCodes.h"
#include "corvex/LogicCommand.h"
#include "cximage/ximage.h"
#include "model/FLDevice.h"
#include "model/FLServer.h"
#include "model/OrganizationCache.h"
#include "skin/SkinServices.h"
#include "win/Files.h"
#include "win/Utf.h"

namespace {

// Screens in key order, as the icons are laid out.
std::vector<const tagTvWallScreen*> ScreensByKey(const tagTvWallRecord& wall)
{
    // The pointers lead into wall.screens and hold only as long as that list is not changed.
    std::vector<const tagTvWallScreen*> screens;
    for (const tagTvWallScreen& screen : wall.screens)
        screens.push_back(&screen);
    // The keys are compared as text, not as numbers: "1|10" comes before "1|2".
    std::sort(screens.begin(), screens.end(), [](const tagTvWallScreen* a, const tagTvWallScreen* b) {
        return BuildScreenKey(a->serverId, a->number) < BuildScreenKey(b->serverId, b->number);
    });
    return screens;
}

}  // namespace

// Maps a screen from picture coordinates to the window with the same fit that OnPaint draws with.
// Each product is cut to a whole number before it is added: with scale 0.5 and fit.left 10, a
// screen at x 101 and width 75 runs from 10 + 50 = 60 to 60 + 37 = 97.
CRect FittedScreenRect(const TvWallFit& fit, const tagTvWallScreen& screen)
{
    const int left = fit.left + static_cast<int>(fit.scale * screen.x);
    const int top = fit.top + static_cast<int>(fit.scale * screen.y);
    return CRect(left, top, left + static_cast<int>(fit.scale * screen.width),
                 top + static_cast<int>(fit.scale * screen.height));
}

// Names a screen by server number and output. The server id goes through atoi, so "007" with
// output 2 gives "7|2", the same text SetChosenScreens builds from a numeric devid; the two
// formats have to stay alike or stored choices no longer match their screens. Two ints and the bar
// always fit into the 32 characters.
std::string BuildScreenKey(const char* serverId, int output)
{
    char key[32];
    std::snprintf(key, sizeof key, "%d|%d", std::atoi(std::string(FieldText(serverId, 32)).c_str()), output);
    return key;
}

// ---- the picture window ----

namespace {

// The icon shows its number plus one: a screen shows its output counted from 1, a chosen screen
// of the global settings its window count.
void ShowScreenNumber(HWND icon, const tagTvWallScreen& screen)
{
    SetScreenIconNumber(icon, screen.number);
}

void ShowWindowCount(HWND icon, int count)
{
    // Takes one off to offset the one the icon adds: a count of 4 is passed as 3 and appears as 4.
    SetScreenIconNumber(icon, count - 1);
}

}  // namespace

BEGIN_MESSAGE_MAP(CTvPictureWnd, CWnd)
ON_WM_PAINT()
ON_MESSAGE(WM_TVPICTURE_NOTIFY, &CTvPictureWnd::OnIconNotify)
ON_MESSAGE(WM_TVPICTURE_NOTIFY2, &CTvPictureWnd::OnIconNotify2)
END_MESSAGE_MAP()

CTvPictureWnd::~CTvPictureWnd()
{
    // The icons are child windows of this one, so they are destroyed first, while their handles
    // are still valid. The bitmap is a plain GDI handle that nothing else here frees.
    DestroyIcons();
    if (picture != nullptr)
        DeleteObject(picture);
    if (GetSafeHwnd() != nullptr)
        DestroyWindow();
}

BOOL CTvPictureWnd::Create(CWnd* parent, IAlarmConfigHost* configHost, ITvPictureOwner* pictureOwner)
{
    host = configHost;
    owner = pictureOwner;
    // "vms" is appended without a separator, so the program folder has to end with one. Without a
    // host the path is relative to the current directory.
    pictureFolder = CString(host != nullptr ? host->ProgramFolder().c_str() : L"") + L"vms";
    if (GetFileAttributesW(pictureFolder) == INVALID_FILE_ATTRIBUTES)
        CreateDirectoryW(pictureFolder, nullptr);
    return CWnd::Create(AfxRegisterWndClass(0), L"", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, CRect(0, 0, 0, 0), parent,
                        1);
}

// Clears the handles and the id table together. nextIconId is not set back, so a late message from
// a destroyed icon finds no entry in iconScreens instead of hitting a newer icon.
void CTvPictureWnd::DestroyIcons()
{
    for (auto& [where, icon] : icons)
        if (::IsWindow(icon))
            ::DestroyWindow(icon);
    icons.clear();
    iconScreens.clear();
}

void CTvPictureWnd::SetWalls(const std::map<int, tagTvWallRecord>& source)
{
    // The old icons belong to screens of the old walls and have to go before the records are
    // replaced.
    DestroyIcons();
    walls = source;
    // The copied records bring along the icon handles of their source; this window keeps its own
    // in the icons map.
    for (auto& [id, wall] : walls)
        for (tagTvWallScreen& screen : wall.screens)
            screen.icon = nullptr;
}

CString CTvPictureWnd::PicturePath(const std::string& file) const
{
    return pictureFolder + L"\\" + CString(Utf8ToWide(file).c_str());
}

// Takes the image type from the file extension. A name without one fails before the present
// picture is touched; a later failure leaves no picture and a size of 0 by 0, so OnPaint draws
// nothing and LayoutScreenIcons shows no icons.
bool CTvPictureWnd::LoadPictureBitmap(const CString& path)
{
    const std::wstring text(path.GetString());
    const std::string extension = GetFileExtension(WideToUtf8(text));
    if (extension.empty())
        return false;
    const DWORD type = CxImage::GetTypeIdFromName(Utf8ToWide(extension).c_str());
    if (picture != nullptr) {
        DeleteObject(picture);
        picture = nullptr;
    }
    pictureWidth = pictureHeight = 0;
    CxImage image;
    if (!image.Load(text.c_str(), type) || !image.IsValid())
        return false;
    picture = image.MakeBitmap();
    if (picture == nullptr)
        return false;
    pictureWidth = static_cast<int>(image.GetWidth());
    pictureHeight = static_cast<int>(image.GetHeight());
    return true;
}

void CTvPictureWnd::OnPaint()
{
    // Constructed even when there is nothing to draw, because it validates the window; without it
    // WM_PAINT would keep coming.
    CPaintDC dc(this);
    if (picture == nullptr)
        return;
    CRect client;
    GetClientRect(&client);
    CDC memory;
    memory.CreateCompatibleDC(&dc);
    CBitmap canvas;
    // Background and picture are composed in memory and copied over in one step, so the white fill
    // never flashes on the screen.
    canvas.CreateCompatibleBitmap(&dc, client.Width(), client.Height());
    CBitmap* oldCanvas = memory.SelectObject(&canvas);
    memory.FillSolidRect(client, RGB(255, 255, 255));
    CDC source;
    source.CreateCompatibleDC(&dc);
    HGDIOBJ oldPicture = ::SelectObject(source.m_hDC, picture);
    memory.SetStretchBltMode(HALFTONE);
    // Windows asks for the brush origin to be set after switching to HALFTONE, or the brush
    // pattern may be misaligned.
    memory.SetBrushOrg(0, 0);
    const TvWallFit fit = FitTvWallPicture(client, pictureWidth, pictureHeight);
    memory.StretchBlt(fit.left, fit.top, fit.width, fit.height, &source, 0, 0, pictureWidth, pictureHeight, SRCCOPY);
    ::SelectObject(source.m_hDC, oldPicture);
    dc.BitBlt(0, 0, client.Width(), client.Height(), &memory, 0, 0, SRCCOPY);
    // The old bitmap goes back into the memory DC before canvas is destroyed, since a bitmap
    // cannot be deleted while it is selected.
    memory.SelectObject(oldCanvas);
}

// The result points into walls and is valid until the next SetWalls; null when the wall or the key
// is unknown.
const tagTvWallScreen* CTvPictureWnd::FindScreen(int wallId, const std::string& key) const
{
    auto wall = walls.find(wallId);
    if (wall == walls.end())
        return nullptr;
    for (const tagTvWallScreen& screen : wall->second.screens)
        if (BuildScreenKey(screen.serverId, screen.number) == key)
            return &screen;
    return nullptr;
}

HWND CTvPictureWnd::Icon(int wallId, const std::string& key) const
{
    auto found = icons.find({wallId, key});
    return found != icons.end() ? found->second : nullptr;
}

void CTvPictureWnd::LayoutScreenIcons()
{
    // The map keeps the icons of walls shown earlier, so all are hidden first and only those of
    // the shown wall come back.
    for (auto& [where, icon] : icons)
        ::ShowWindow(icon, SW_HIDE);
    auto wall = walls.find(shownWall);
    if (wall == walls.end() || picture == nullptr || GetSafeHwnd() == nullptr)
        return;
    CRect client;
    GetClientRect(&client);
    const TvWallFit fit = FitTvWallPicture(client, pictureWidth, pictureHeight);
    COrganizationCache* cache = host != nullptr ? host->OrganizationCache() : nullptr;
    for (const tagTvWallScreen* screen : ScreensByKey(wall->second)) {
        const std::string key = BuildScreenKey(screen->serverId, screen->number);
        // Creates an empty slot on first use and refers to it, so the handle assigned below is
        // stored in the map at once.
        HWND& icon = icons[{shownWall, key}];
        if (icon == nullptr) {
            const UINT id = nextIconId++;
            icon = CreateScreenIcon(GetSafeHwnd(), id, WM_TVPICTURE_NOTIFY);
            // The empty slot is taken out again, or GetChosenScreens would count this screen as
            // laid out.
            if (icon == nullptr) {
                icons.erase({shownWall, key});
                continue;
            }
            iconScreens[id] = {shownWall, key};
        }
        const CRect place = FittedScreenRect(fit, *screen);
        ::MoveWindow(icon, place.left, place.top, place.Width(), place.Height(), FALSE);
        ::ShowWindow(icon, SW_SHOW);
        // Each pass starts the icon unselected, numbered by its output and disabled; only a usable
        // screen is enabled again and gets its choice back from the stored keys.
        SetScreenIconSelected(icon, 0);
        ShowScreenNumber(icon, *screen);
        ::EnableWindow(icon, FALSE);
        // Only a screen of a known, on-line server whose output may be used can be chosen.
        const std::string serverId(FieldText(screen->serverId, sizeof screen->serverId));
        CFLServer* server = cache != nullptr ? cache->FindServer(serverId.c_str()) : nullptr;
        // The range check on the output number stands before the rights lookup because that number
        // is the index into the block.
        const bool usable = server != nullptr && cache->GetServerState(serverId.c_str()) != 0 && screen->number >= 0 &&
                            screen->number < kTvWallScreenNumbers &&
                            server->rights.blocks[RIGHT_BLOCK_SERVER - 1][screen->number] != 0;
        if (!usable)
            continue;
        ::EnableWindow(icon, TRUE);
        if (IsKeyChosen(key)) {
            SetScreenIconSelected(icon, 1);
            // A screen that is chosen but has no positive number here keeps showing its output
            // number.
            if (KeyNumber(key) > 0)
                ShowWindowCount(icon, KeyNumber(key));
        }
    }
    Invalidate();
}

void CTvPictureWnd::RequestPicture(const std::string& file)
{
    if (host == nullptr)
        return;
    LogicCommand request = MakeLogicCommand(LOGIC_CMD_TVWALL_PICTURE);
    // The wall's id travels with the request; OnPictureDownloaded compares the reported wall with
    // requestedWall.
    request.kind = requestedWall;
    request.value = 1;
    request.channel = 10;
    request.part1 = kind;
    // Both source paths are the file under an empty base: "//<file>|//<file>".
    const std::string sources = "//" + file + "|//" + file;
    CopyFixedText(request.deviceId, sources);
    // The target is the path that ShowWall and OnPictureDownloaded load from, so a picture fetched
    // once is found locally the next time.
    CopyFixedText(request.secondText, 256, WideToUtf8(PicturePath(file).GetString()));
    host->PostLogicCommand(request);
}

void CTvPictureWnd::OnPictureDownloaded(int wallId, int failed)
{
    if (failed != 0) {
        SkinPrompt(this, L"Fail to download pic!", MB_OK | MB_ICONWARNING);
        if (owner != nullptr)
            owner->RestoreWallLine();
        return;
    }
    // The user may have moved on to another wall while the file was on its way; a late report then
    // leaves the display alone.
    if (wallId != requestedWall)
        return;
    auto wall = walls.find(wallId);
    if (wall == walls.end()) {
        if (owner != nullptr)
            owner->ConfirmWallLine();
        return;
    }
    const CString path = PicturePath(wall->second.picture);
    if (GetFileAttributesW(path) == INVALID_FILE_ATTRIBUTES || !LoadPictureBitmap(path)) {
        SkinPrompt(this, L"The pic is not exist!", MB_OK | MB_ICONWARNING);
        if (owner != nullptr)
            owner->RestoreWallLine();
        return;
    }
    // Set only after the bitmap has loaded, because LayoutScreenIcons takes both the wall and the
    // picture size from the members.
    shownWall = wallId;
    LayoutScreenIcons();
    if (owner != nullptr)
        owner->ConfirmWallLine();
}

LRESULT CTvPictureWnd::OnIconNotify(WPARAM id, LPARAM chosen)
{
    auto screen = iconScreens.find(static_cast<UINT>(id));
    // Drops messages of unknown icons and of screens no longer in the records.
    // CAlarmOutTvWnd::OnIconNotice relies on this and uses the FindScreen result without testing
    // it.
    if (screen == iconScreens.end() || FindScreen(screen->second.first, screen->second.second) == nullptr)
        return 0;
    // A copy: the notice may lay the icons out again.
    const std::pair<int, std::string> where = screen->second;
    OnIconNotice(where.first, where.second, chosen != 0);
    return 0;
}

LRESULT CTvPictureWnd::OnIconNotify2(WPARAM id, LPARAM)
{
    auto screen = iconScreens.find(static_cast<UINT>(id));
    if (screen == iconScreens.end() || FindScreen(screen->second.first, screen->second.second) == nullptr)
        return 0;
    const std::pair<int, std::string> where = screen->second;
    OnIconCurrent(where.first, where.second);
    return 0;
}

// ---- the global settings' picture ----

void CAlarmTvWnd::ShowWall(int wallId)
{
    // The wall is already on display, so its picture is kept and only the icons are brought up to
    // date, for instance after SetChosenScreens has destroyed them.
    if (wallId == shownWall && wallId >= 0) {
        LayoutScreenIcons();
        return;
    }
    // Set before the picture is looked for, so that RequestPicture sends this id and reports for
    // an earlier wall no longer match.
    requestedWall = wallId;
    auto wall = walls.find(wallId);
    if (wall == walls.end())
        return;
    const CString path = PicturePath(wall->second.picture);
    if (GetFileAttributesW(path) == INVALID_FILE_ATTRIBUTES || !LoadPictureBitmap(path)) {
        RequestPicture(wall->second.picture);
        return;
    }
    shownWall = wallId;
    LayoutScreenIcons();
}

// Gives the window count of a chosen screen and -1 for one not chosen.
int CAlarmTvWnd::KeyNumber(const std::string& key) const
{
    auto found = splitMap.find(key);
    return found != splitMap.end() ? found->second : -1;
}

void CAlarmTvWnd::OnIconNotice(int wallId, const std::string& key, bool chosen)
{
    HWND icon = Icon(wallId, key);
    // A newly chosen screen starts with 4 windows and becomes the one the split buttons act on.
    // For output 2 of server 7, splitMap["7|2"] becomes 4 and the icon shows 4; when the choice is
    // taken back the entry goes and the icon shows 3 again, its output counted from 1.
    if (chosen) {
        currentScreen = {wallId, key};
        if (owner != nullptr)
            owner->MarkSplitButton(4);
        splitMap[key] = 4;
        ShowWindowCount(icon, 4);
        return;
    }
    splitMap.erase(key);
    if (owner != nullptr)
        owner->ClearSplitButtons();
    if (const tagTvWallScreen* screen = FindScreen(wallId, key))
        ShowScreenNumber(icon, *screen);
}

// Makes the screen the target of SetScreenSplit. The buttons follow it only when it is chosen;
// otherwise they stay as they are.
void CAlarmTvWnd::OnIconCurrent(int wallId, const std::string& key)
{
    currentScreen = {wallId, key};
    HWND icon = Icon(wallId, key);
    auto count = splitMap.find(key);
    if (icon != nullptr && IsScreenIconSelected(icon) && count != splitMap.end() && owner != nullptr)
        owner->MarkSplitButton(count->second);
}

// Changes the count of the current screen and its icon. Does nothing unless that icon exists, is
// selected and has a count, so a split button can never choose a screen by itself.
void CAlarmTvWnd::SetScreenSplit(int count)
{
    HWND icon = Icon(currentScreen.first, currentScreen.second);
    auto held = splitMap.find(currentScreen.second);
    if (icon == nullptr || !IsScreenIconSelected(icon) || held == splitMap.end())
        return;
    held->second = count;
    ShowWindowCount(icon, count);
}

void CAlarmTvWnd::GetChosenScreens(std::vector<tagAlarmTv>& screens) const
{
    screens.clear();
    // One output may stand on several walls: it is one target, taken once.
    std::set<std::string> taken;
    // The result follows the wall ids and, within a wall, the order of its records. A stored count
    // whose key stands on no wall yields no entry.
    for (const auto& [id, wall] : walls)
        for (const tagTvWallScreen& screen : wall.screens) {
            const std::string key = BuildScreenKey(screen.serverId, screen.number);
            auto count = splitMap.find(key);
            if (count == splitMap.end() || taken.count(key) != 0)
                continue;
            // A screen whose icons were laid out counts when one of them is chosen and enabled;
            // one not shown since the screens were loaded stays as it was stored rather than
            // being dropped unseen.
            bool laidOut = false;
            bool chosen = false;
            // Looks at the icons of all walls, since the same output may have been laid out on
            // several; one chosen and enabled icon is enough.
            for (const auto& [where, icon] : icons)
                if (where.second == key) {
                    laidOut = true;
                    chosen = chosen || (IsScreenIconSelected(icon) && ::IsWindowEnabled(icon));
                }
            if (laidOut && !chosen)
                continue;
            taken.insert(key);
            tagAlarmTv tv;
            tv.devid = std::atoi(std::string(FieldText(screen.serverId, sizeof screen.serverId)).c_str());
            tv.chlindex = screen.number;
            tv.wndnum = count->second;
            screens.push_back(tv);
        }
}

void CAlarmTvWnd::SetChosenScreens(const std::vector<tagAlarmTv>& screens)
{
    // Icons of an earlier showing would outvote the screens loaded now.
    DestroyIcons();
    splitMap.clear();
    // The key has to match BuildScreenKey. When a target occurs twice, the later window count
    // wins.
    for (const tagAlarmTv& tv : screens) {
        char key[32];
        std::snprintf(key, sizeof key, "%d|%d", tv.devid, tv.chlindex);
        splitMap[key] = tv.wndnum;
    }
}

// ---- the output editor's picture ----

void CAlarmOutTvWnd::OnIconNotice(int wallId, const std::string& key, bool isChosen)
{
    // Choices are kept by screen key alone: taking back the choice on one wall removes it for the
    // output as a whole, and choosing it again elsewhere keeps the entry already there.
    if (!isChosen) {
        chosen.erase(key);
        return;
    }
    if (chosen.count(key) != 0)
        return;
    const tagTvWallScreen* screen = FindScreen(wallId, key);
    tagChosenScreen entry;
    entry.serverId = std::atoi(std::string(FieldText(screen->serverId, sizeof screen->serverId)).c_str());
    entry.output = screen->number;
    chosen[key] = entry;
}

// Compares the keys only. With equal sizes, one direction is enough: chosen {7|0, 7|1} against
// saved {7|0, 7|2} fails at 7|1, and if each chosen key is saved, no saved key can be left over.
bool CAlarmOutTvWnd::IsSelectionChanged() const
{
    if (chosen.size() != saved.size())
        return true;
    for (const auto& [key, screen] : chosen)
        if (saved.count(key) == 0)
            return true;
    return false;
}
