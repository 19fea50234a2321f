/*
 * Gives the favourites and history pages their common ground: a per-user XML file, the button bar,
 * background and icons, and the way from a stored entry to live video. An entry is resolved to a
 * node of the organisation cache, and the channels of such a node are queued into the grid's panes
 * from the selected one on. Load has to run before Save, because Save relies on the path and the
 * unreadable flag that Load leaves in the file object.
 */
#include "devices/FavoritePages.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "devices/DeviceTreeServices.h"
#include "devices/LiveVideoOpener.h"
#include "model/FLChannel.h"
#include "model/FLDevice.h"
#include "model/FLOrganization.h"
#include "model/OrganizationCache.h"
#include "devices/OrganizationTreeFill.h"
#include "model/SafeFileName.h"
#include "skin/SkinButton.h"
#include "skin/SkinDraw.h"
#include "skin/SkinServices.h"
#include "win/Files.h"
#include "win/Resources.h"
#include "win/Utf.h"

CString FavoritePagePath(const CString& programFolder, const wchar_t* folderName, const CString& user,
                         const CString& server)
{
    CString folder = programFolder;
    if (!folder.IsEmpty() && folder.Right(1) != L"\\" && folder.Right(1) != L"/")
        folder += L"\\";
    folder += folderName;
    if (::GetFileAttributesW(folder.GetString()) == INVALID_FILE_ATTRIBUTES)
        ::CreateDirectoryW(folder.GetString(), nullptr);
    return folder + L"\\" + SafeFileNamePart(user) + L"_" + SafeFileNamePart(server) + L".xml";
}

void CFavoriteFile::Load(XMLHistory& document, const CString& file)
{
    path = file;
    const std::string native = NativePath(path.GetString());
    // A missing file fails to load too, but it leaves the flag false, so the first Save can create
    // it. Only a file that exists and fails to load blocks saving.
    keepUnreadable = document.LoadFile(native.c_str()) != 0 && ::PathFileExistsW(path.GetString());
    if (keepUnreadable)
        document.Clear();
}

void CFavoriteFile::Save(XMLHistory& document)
{
    if (path.IsEmpty() || keepUnreadable)
        return;
    const std::string native = NativePath(path.GetString());
    if (document.SaveFile(native.c_str()) != 0)
        std::fprintf(stderr, "%s: cannot be saved: %s\n", native.c_str(), std::strerror(errno));
}

bool FavoriteNameFits(const std::string& name)
{
    // Counts UTF-8 bytes, not characters, and keeps one byte for the closing zero: in the 64-byte
    // field 63 bytes fit and 64 do not.
    return !name.empty() && name.size() < sizeof(XMLHistoryBase::name);
}

std::string FavoriteName(const CString& text)
{
    return WideToUtf8(text.GetString());
}

CString FavoriteLabel(const char* name)
{
    // The field's size is passed along because the bare pointer no longer carries it.
    return CString(Utf8ToWide(FieldText(name, sizeof(XMLHistoryBase::name))).c_str());
}

void CreateFavoritePageButtons(CWnd* page, const FavoritePageButton* descs, CxSkinButton* buttons, int count,
                               const wchar_t* const bitmaps[4])
{
    CClientDC dc(page);
    for (int i = 0; i < count; ++i) {
        const FavoritePageButton& desc = descs[i];
        buttons[i].Create(L"", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, desc.place, page, desc.id);
        CBitmap images[4];
        for (int state = 0; state < 4; ++state) {
            HBITMAP cut = nullptr;
            // A skin without this bitmap still yields an image of the same size, so the button
            // gets four images of equal measure.
            if (HBITMAP source = FindSkinBitmap(bitmaps[state]); source != nullptr)
                CutSkinBitmapRect(desc.source, &dc, source, cut);
            else
                cut = ::CreateCompatibleBitmap(dc.m_hDC, desc.source.right - desc.source.left,
                                               desc.source.bottom - desc.source.top);
            if (cut != nullptr)
                images[state].Attach(cut);
        }
        buttons[i].SetBitmaps(&images[0], &images[1], &images[2], &images[3]);
        buttons[i].SetCaption(TranslateSkinText(desc.captionKey).GetString());
        buttons[i].textColor = RGB(255, 255, 255);
    }
}

void PaintFavoritePage(CDC* dc, int height)
{
    auto draw = [dc](const wchar_t* name, int y, int h) {
        HBITMAP bitmap = FindSkinBitmap(name);
        if (bitmap == nullptr || h <= 0)
            return;
        const SIZE size = GetSkinBitmapSize(bitmap);
        HDC memory = ::CreateCompatibleDC(dc->m_hDC);
        // The skin map's bitmap is only borrowed, so it is selected out again before the memory DC
        // goes.
        HGDIOBJ old = ::SelectObject(memory, bitmap);
        ::StretchBlt(dc->m_hDC, 0, y, 167, h, memory, 0, 0, size.cx, size.cy, SRCCOPY);
        ::SelectObject(memory, old);
        ::DeleteDC(memory);
    };
    // With a height of 400 the middle strip fills rows 0 to 360 and the bottom piece the 39 rows
    // from 361 on. At 39 or less the strip has no height and is skipped.
    draw(L"DeviceTree_mid.bmp", 0, height - 39);
    draw(L"DeviceTree_bg.bmp", height - 39, 39);
}

CFLXmlNode* ResolveFavorite(const XMLFavorite& favourite)
{
    COrganizationCache* cache = GetOrgTreeCache();
    if (cache == nullptr)
        return nullptr;
    const std::string id(FieldText(favourite.id));
    if (favourite.favtype == FAV_DEPARTMENT) {
        char* end = nullptr;
        const long number = std::strtol(id.c_str(), &end, 10);
        // An empty id would parse as 0 with nothing left over, hence its own test; "12x" fails
        // because the x remains.
        if (id.empty() || *end != '\0')
            return nullptr;
        return cache->FindDepartment(static_cast<int>(number));
    }
    if (favourite.favtype != FAV_RECORDER && favourite.favtype != FAV_CAMERA && favourite.favtype != FAV_CHANNEL)
        return nullptr;
    CFLDevice* device = cache->FindDevice(id.c_str());
    if (device == nullptr || cache->GetDeviceState(id.c_str()) != 1)
        return nullptr;
    if (favourite.favtype == FAV_CHANNEL)
        return cache->FindDeviceChannel(device, favourite.chlnum);
    return device;
}

bool OpenNodeInPanes(ILiveGridView& grid, ITaskStepSink* steps, CFLXmlNode* node, bool advanceSelection,
                     std::vector<std::wstring>& deviceIds, std::vector<int>& channels)
{
    COrganizationCache* cache = GetOrgTreeCache();
    if (node == nullptr || cache == nullptr)
        return false;
    const int first = grid.GetFirstVisibleWindow();
    const int selected = grid.GetSelectedWindow();
    // Starts at the selected pane unless it lies before the shown page. With first 4, four panes
    // and pane 6 selected, start is 6 and count 2; a selection past the page gives count 0.
    const int start = first < selected ? selected : first;
    const int count = std::max(0, first + grid.GetWindowCount() - start);
    deviceIds.clear();
    channels.clear();
    cache->CollectOpenableChannels(node, deviceIds, channels, count);
    // Panes held by a task are passed over here, so this can return false even when no more than
    // count channels were collected.
    return QueueChannelsInPanes(grid, steps, start, count, deviceIds, channels, 0, advanceSelection);
}

void BuildFavoriteImageList(CImageList& images, const UINT* iconIds, int count)
{
    if (!images.Create(16, 16, ILC_COLOR32 | ILC_MASK, count, 1))
        return;
    HINSTANCE resources = GetModuleHandleForResources();
    for (int i = 0; i < count; ++i) {
        // LoadIconW hands out a shared icon, which must not be destroyed here.
        HICON icon = ::LoadIconW(resources, MAKEINTRESOURCEW(iconIds[i]));
        // A missing icon keeps its place, so that every later index still names its picture.
        if (icon == nullptr || images.Add(icon) < 0)
            images.SetImageCount(static_cast<UINT>(images.GetImageCount() + 1));
    }
}

void PrepareFavoritePageTree(CTreeCtrl& tree, CImageList& images, const UINT* iconIds, int count,
                             const wchar_t* colourName)
{
    BuildFavoriteImageList(images, iconIds, count);
    const std::wstring name = colourName;
    COLORREF colour = 0;
    if (ReadDeviceTreeColour((name + L"TreeCtrlBK").c_str(), colour))
        tree.SetBkColor(colour);
    if (ReadDeviceTreeColour((name + L"TreeCtrlTextColor").c_str(), colour))
        tree.SetTextColor(colour);
    // The control does not own its normal image list, so images has to stay alive as long as the
    // tree uses it.
    tree.SetImageList(&images, TVSIL_NORMAL);
    tree.MoveWindow(0, 6, 221, 391);
}
