// The map tree: loading the document, building the tree of what the user may see, the objects'
// on-line looks, the tree's mouse handling, the search with its history, the map control's
// questions (tool tips, device kinds) and the look-ups from a channel to the map.

#include "PictureDlg.h"

#include "corvex/LogicCommand.h"

#include "model/FLAlarmHost.h"
#include "model/FLChannel.h"
#include "model/FLDevice.h"
#include "model/FLiDms.h"
#include "model/OrganizationCache.h"
#include "panelux/PaneluxGrid.h"
#include "win/Files.h"
#include "win/Utf.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>

namespace {

// Loads the map document into maps and the map control, then mirrors it as a tree of what the user
// may see. Building fills three structures together: tree items whose data are raw pointers into
// maps, itemKinds telling which type each pointer has, and searchIndex with the shown texts. State
// refresh, mouse handling, search and selection all work from these, so they must be emptied
// whenever maps is cleared. The host type icon table has to be built before the tree, and object
// states can be refreshed only after it.
constexpr int kItemMap = 1;
constexpr int kItemCamera = 2;
constexpr int kItemAlarmDevice = 6;
constexpr int kImageMap = 46;
constexpr int kImageAlarmInput = 50;
constexpr int kImageHostInput = 51;
// A host type's image is this number plus its place in hostTypeOrder.
constexpr int kFirstHostTypeImage = 61;

// A record's text field: names from the organisation may fill their field without a zero.
template <std::size_t N>
CString Wide(const char (&field)[N])
{
    return CString(Utf8ToWide(FieldText(field)).c_str());
}

// MakeLower changes the string in place, so a copy is folded and the shown text keeps its case.
CString Folded(const CString& text)
{
    CString folded = text;
    folded.MakeLower();
    return folded;
}

void AppendLine(std::string& text, const char* label, std::string_view value)
{
    text += label;
    text += value;
    text += "\r\n";
}

std::string Narrow(const CString& text)
{
    return std::string(CStringA(text).GetString());
}

}  // namespace

// Without a cache, or with an unknown device, the camera counts as an ordinary one.
bool CPictureDlg::IsIpcCamera(const XMLCamera& camera)
{
    COrganizationCache* cache = host.OrganizationCache();
    CFLDevice* device = cache != nullptr ? cache->FindDevice(camera.deviceid) : nullptr;
    return device != nullptr && device->IsCamera();
}

// Images come in threes: the base for on-line, the next with video running, the third for any
// device state other than 1. A type 2 camera thus uses 52, 53 and 54. An off-line device wins over
// running video, and a camera device wins over the camera's own type.
int CPictureDlg::CameraImage(const XMLCamera& camera, int deviceState, int videoState)
{
    int base = 47;
    if (IsIpcCamera(camera))
        base = 58;
    else if (camera.type == 2)
        base = 52;
    else if (camera.type == 3)
        base = 55;
    if (deviceState != 1)
        return base + 2;
    return videoState > 0 ? base + 1 : base;
}

// Search results and the item shown last are tree handles, so they are dropped together with the
// items they point to. The search history is plain text and stays.
void CPictureDlg::ClearTree()
{
    searchText.Empty();
    searchResults.clear();
    resultCursor = 0;
    lastShownItem = nullptr;
    searchIndex.clear();
    if (mapTree.GetSafeHwnd() != nullptr)
        mapTree.DeleteAllItems();
    itemKinds.clear();
}

// Does nothing and returns 0 when there is no file or a document is already loaded; callers that
// want a fresh load reset loaded first. -1 means that maps or the control could not take the
// document.
int CPictureDlg::LoadMapDocument()
{
    if (!std::filesystem::exists(NativePath(mapXmlPath.GetString())) || loaded != 0)
        return 0;
    // Set before parsing, so a document that fails is not tried again until the flag is reset, as
    // SaveDownloadedMapXml does.
    loaded = 1;
    if (videoPane.GetSafeHwnd() != nullptr) {
        videoPane.InvokeHelper(panelux::kGridSetWindowIdle, DISPATCH_METHOD, VT_EMPTY, nullptr, VTS_I4 VTS_BOOL, 0L,
                               TRUE);
        videoPane.InvokeHelper(panelux::kGridRefreshWindow, DISPATCH_METHOD, VT_EMPTY, nullptr, VTS_I4, 0L);
    }
    // Handles, kinds and picture requests belong to the old document. Kinds left over would make
    // StartCameraFlash add to a flash that no longer runs, and ids left over would suppress
    // picture requests for the new maps.
    alarmDeviceFlashes.clear();
    cameraKinds.clear();
    cameraFlashes.clear();
    otherMapDownloads.clear();
    openingMapDownloads.clear();
    picturesInFlight.clear();
    ClearTree();
    maps.Clear();

    mapControl.OpenMap(L"");
    if (maps.LoadFile(NativePath(mapXmlPath.GetString()).c_str()) < 0)
        return -1;
    // If the control refuses the document, maps is emptied too, so the two do not disagree.
    // Without a control window only maps is filled, and ShowDocumentInWindow opens the file in the
    // control later.
    if (mapControl.GetSafeHwnd() != nullptr && mapControl.OpenMap(mapXmlPath) < 0) {
        maps.Clear();
        return -1;
    }
    // Has to run before BuildMapTree, which picks the images of host inputs from this table, and
    // before the names are handed out, as their order is the icon order.
    BuildHostTypeIconMap();
    const CString iconFolder = host.ProgramFolder() + L"Icon\\";
    const CString names = HostTypeNames();
    mapControl.SetIconList(iconFolder, names);
    host.LoadHostTypeIcons(iconFolder, names);
    host.SetAdminMapPath(CStringA(iconFolder).GetString(), CStringA(names).GetString());
    // Without its window the map keeps the document: the tree is filled when the window is made.
    if (GetSafeHwnd() == nullptr)
        return 0;
    BuildMapTree();
    RefreshObjectStates(false, "", 0, -1);
    return 0;
}

// Joins the types in index order, for example "A|B" for A at 0 and B at 1. No types give an empty
// string.
CString CPictureDlg::HostTypeNames() const
{
    CString names;
    for (std::size_t i = 0; i < hostTypeOrder.size(); ++i)
        names += (i == 0 ? CString() : CString(L"|")) + hostTypeOrder[i];
    return names;
}

// The document loaded before the window was made, as its load would have shown it in the window.
void CPictureDlg::ShowDocumentInWindow()
{
    // maps and the host type table are already filled by LoadMapDocument, so only the steps that
    // need a window are made up here. If the control cannot open the file, maps is dropped and no
    // tree is built.
    if (mapControl.OpenMap(mapXmlPath) < 0) {
        maps.Clear();
        return;
    }
    mapControl.SetIconList(host.ProgramFolder() + L"Icon\\", HostTypeNames());
    BuildMapTree();
    RefreshObjectStates(false, "", 0, -1);
}

// Numbers the distinct attributes of type 2 devices in the order they are first met, each map's
// own devices before those of its sub-maps. Attributes X, Y, X give X index 0 and Y index 1, hence
// images 61 and 62.
void CPictureDlg::BuildHostTypeIconMap()
{
    hostTypeIcons.clear();
    hostTypeOrder.clear();
    std::function<void(XMLImage*)> walk = [&](XMLImage* map) {
        for (XMLAlarmDev* device = map->FirstAlarmDev(); device != nullptr; device = map->NextAlarmDev())
            if (device->type == 2 && device->attribute[0] != '\0' &&
                hostTypeIcons.count(Wide(device->attribute)) == 0) {
                hostTypeIcons[Wide(device->attribute)] = static_cast<int>(hostTypeOrder.size());
                hostTypeOrder.push_back(Wide(device->attribute));
            }
        // NextSubMap takes no argument, so the map object itself keeps the position. Listing the
        // sub-maps first makes the recursion independent of it.
        std::vector<XMLImage*> subs;
        for (XMLImage* sub = map->FirstSubMap(); sub != nullptr; sub = map->NextSubMap())
            subs.push_back(sub);
        for (XMLImage* sub : subs)
            walk(sub);
    };
    std::vector<XMLImage*> tops;
    for (XMLImage* map = maps.FirstMap(); map != nullptr; map = maps.NextMap())
        tops.push_back(map);
    for (XMLImage* map : tops)
        walk(map);
}

// Does nothing without a window. It adds to the tree and the indexes and does not empty them, so
// the callers have to start from an empty tree.
void CPictureDlg::BuildMapTree()
{
    if (GetSafeHwnd() == nullptr)
        return;
    CloseMapVideo();
    std::vector<XMLImage*> tops;
    for (XMLImage* map = maps.FirstMap(); map != nullptr; map = maps.NextMap())
        tops.push_back(map);
    for (XMLImage* map : tops) {
        HTREEITEM item = mapTree.InsertItem(Wide(map->title), kImageMap, kImageMap, TVI_ROOT, TVI_LAST);
        mapTree.SetItemData(item, reinterpret_cast<DWORD_PTR>(map));
        // The map's item is inserted first because its children need a parent, and removed again
        // when nothing below it may be seen. No child can be left in itemKinds or searchIndex
        // then, since any added child would have made the result 0.
        if (AddMapChildren(map, item) == -1) {
            mapTree.DeleteItem(item);
            mapControl.EnableSubMap(static_cast<short>(map->id), 0);
            continue;
        }
        searchIndex.push_back({kItemMap, item, Wide(map->title)});
        itemKinds[item] = kItemMap;
        mapControl.EnableSubMap(static_cast<short>(map->id), 1);
    }
    // Opens the first map that stayed in the tree; if none did, the control is not told to show
    // any.
    HTREEITEM first = mapTree.GetRootItem();
    if (first != nullptr)
        mapControl.ShowMap(static_cast<short>(reinterpret_cast<XMLImage*>(mapTree.GetItemData(first))->id), 0);
}

// Returns 0 as soon as one object at any depth got an item, and -1 if none did, in which case the
// caller removes the parent. Objects without an item are also disabled on the map control, so tree
// and map agree.
int CPictureDlg::AddMapChildren(XMLImage* map, HTREEITEM parent)
{
    int result = -1;
    COrganizationCache* cache = host.OrganizationCache();
    ICorvex* corvex = host.Corvex();
    std::vector<XMLCamera*> cameras;
    for (XMLCamera* camera = map->FirstCamera(); camera != nullptr; camera = map->NextCamera())
        cameras.push_back(camera);
    for (XMLCamera* camera : cameras) {
        // A camera's id is its channel's id in the cache. The device is the channel's parent, or,
        // if that fails, the one named by the camera's own device id.
        CFLChannel* channel = cache != nullptr ? cache->FindChannelById(std::atoi(camera->id)) : nullptr;
        CFLDevice* device = nullptr;
        if (channel != nullptr)
            device = dynamic_cast<CFLDevice*>(cache->GetParentNode(channel));
        if (device == nullptr && cache != nullptr)
            device = cache->FindDevice(camera->deviceid);
        bool viewable = false;
        CString text;
        if (device != nullptr) {
            const bool ipc = device->IsCamera();
            // A camera device is shown under the device's name, any other camera under its
            // channel's name.
            text = Wide(ipc || channel == nullptr ? device->name : channel->name);
            // The device must be listed. Unless it is a camera device, its channel must also be
            // known and granted for live view.
            viewable =
                device->rights.Flag(RIGHT_FLAG_LISTED) != 0 &&
                (ipc || (channel != nullptr && device->rights.IsChannelGranted(RIGHT_BLOCK_LIVE, channel->number)));
            // The alarms the library knows now start their flashes.
            const int number = ipc ? 1 : channel != nullptr ? channel->number : 0;
            // Kind 2 is left out because it is the alarm input kind, which is asked for the alarm
            // devices further down. Stopping releases one kind only, so a flash held by another
            // kind goes on.
            for (int kind = 1; kind <= 6 && corvex != nullptr; ++kind) {
                if (kind == 2)
                    continue;
                // Starts at 0, so a query that writes nothing counts as no alarm.
                BYTE active = 0;
                corvex->GetAlarmActive(device->deviceId, number, kind, &active, 1);
                if (active != 0)
                    StartCameraFlash(camera, kind);
                else
                    StopCameraFlash(camera, kind);
            }
        }
        if (!viewable) {
            mapControl.EnableCamera(Wide(camera->id), 0);
            continue;
        }
        // Inserted with the on-line look without video; the callers of BuildMapTree run
        // RefreshObjectStates afterwards to set the real one.
        const int image = CameraImage(*camera, 1, 0);
        HTREEITEM item = mapTree.InsertItem(text, image, image, parent, TVI_LAST);
        mapTree.SetItemData(item, reinterpret_cast<DWORD_PTR>(camera));
        searchIndex.push_back({kItemCamera, item, text});
        itemKinds[item] = kItemCamera;
        mapControl.EnableCamera(Wide(camera->id), 1);
        result = 0;
    }

    std::vector<XMLAlarmDev*> devices;
    for (XMLAlarmDev* device = map->FirstAlarmDev(); device != nullptr; device = map->NextAlarmDev())
        devices.push_back(device);
    // The type decides where the object is looked up: 2 in the alarm hosts, 3 in the iDms devices,
    // anything else in the ordinary devices. known means the owner was found and is enough for the
    // flash; viewable is also needed for a tree item.
    for (XMLAlarmDev* alarm : devices) {
        bool known = false;
        bool viewable = false;
        CString text;
        int image = kImageAlarmInput;
        if (cache != nullptr && alarm->type == 2) {
            if (CFLAlarmHost* alarmHost = cache->FindAlarmHost(alarm->deviceid)) {
                known = true;
                CFLHostChannel* zone = cache->FindHostChannel(alarmHost, alarm->channelIndex);
                viewable = zone != nullptr && alarmHost->rights.IsChannelGranted(1, alarm->channelIndex);
                if (zone != nullptr)
                    text = Wide(zone->name);
                auto icon = hostTypeIcons.find(Wide(alarm->attribute));
                // A type with index 2 gets image 63; an attribute missing from the table gets the
                // general host input image.
                image = icon != hostTypeIcons.end() ? kFirstHostTypeImage + icon->second : kImageHostInput;
            }
        } else if (cache != nullptr && alarm->type == 3) {
            if (CFLiDms* idms = cache->FindIDms(alarm->deviceid)) {
                known = true;
                CFLiDmsChannel* channel = cache->FindIDmsChannel(idms, alarm->channelIndex);
                viewable = idms->rights.flag != 0 && channel != nullptr;
                if (channel != nullptr)
                    text = Wide(channel->name);
            }
        } else if (cache != nullptr) {
            if (CFLDevice* device = cache->FindDevice(alarm->deviceid)) {
                known = true;
                CFLAlarm* input = cache->FindDeviceAlarm(device, alarm->channelIndex);
                viewable = input != nullptr;
                if (input != nullptr)
                    text = Wide(input->name);
            }
        }
        if (!known) {
            mapControl.EnableAlarmDevice(Wide(alarm->id), 0);
            continue;
        }
        if (corvex != nullptr) {
            BYTE active = 0;
            // Asks for the alarm input kind and passes the object's type along, since one loop
            // serves all three sorts of owner.
            corvex->GetAlarmActive(alarm->deviceid, alarm->channelIndex, 2, &active, alarm->type);
            if (active != 0)
                StartAlarmDeviceFlash(alarm);
            else
                StopAlarmDeviceFlash(alarm);
        }
        if (!viewable) {
            mapControl.EnableAlarmDevice(Wide(alarm->id), 0);
            continue;
        }
        HTREEITEM item = mapTree.InsertItem(text, image, image, parent, TVI_LAST);
        mapTree.SetItemData(item, reinterpret_cast<DWORD_PTR>(alarm));
        mapControl.EnableAlarmDevice(Wide(alarm->id), 1);
        searchIndex.push_back({kItemAlarmDevice, item, text});
        itemKinds[item] = kItemAlarmDevice;
        result = 0;
    }

    // Sub-maps come last, so they stand below the cameras and alarm devices of their parent in the
    // tree.
    std::vector<XMLImage*> subs;
    for (XMLImage* sub = map->FirstSubMap(); sub != nullptr; sub = map->NextSubMap())
        subs.push_back(sub);
    for (XMLImage* sub : subs) {
        HTREEITEM item = mapTree.InsertItem(Wide(sub->title), kImageMap, kImageMap, parent, TVI_LAST);
        mapTree.SetItemData(item, reinterpret_cast<DWORD_PTR>(sub));
        // The same rule as for the top maps: a sub-map with nothing to see loses its item and does
        // not count for the parent's result.
        if (AddMapChildren(sub, item) == -1) {
            mapTree.DeleteItem(item);
            mapControl.EnableSubMap(static_cast<short>(sub->id), 0);
            continue;
        }
        searchIndex.push_back({kItemMap, item, Wide(sub->title)});
        itemKinds[item] = kItemMap;
        mapControl.EnableSubMap(static_cast<short>(sub->id), 1);
        result = 0;
    }
    return result;
}

// objectType 0 refreshes everything, 1 the devices' cameras and inputs, 2 alarm hosts and 3 iDms
// channels. With oneDevice only objects of deviceId are touched, and idmsChannel narrows type 3
// objects further. A full refresh passes false, an empty id, 0 and -1.
void CPictureDlg::RefreshObjectStates(bool oneDevice, const char* deviceId, int objectType, int idmsChannel)
{
    COrganizationCache* cache = host.OrganizationCache();
    if (cache == nullptr)
        return;
    const std::string wanted = deviceId != nullptr ? deviceId : "";
    for (const auto& [item, kind] : itemKinds) {
        if (kind == kItemCamera && objectType != 2 && objectType != 3) {
            auto* camera = reinterpret_cast<XMLCamera*>(mapTree.GetItemData(item));
            if (camera == nullptr || (oneDevice && wanted != camera->deviceid))
                continue;
            CFLDevice* device = cache->FindDevice(camera->deviceid);
            if (device == nullptr)
                continue;
            const int state = cache->GetDeviceState(camera->deviceid);
            // The control takes 0 for on-line and 2 for every other state.
            const long look = state == 1 ? 0 : 2;
            mapControl.SetObjectState(1, Wide(camera->id), look);
            CFLChannel* channel = cache->FindChannelById(std::atoi(camera->id));
            // A camera device is asked under number 0 and others under their channel number. -1
            // marks an unknown channel, for which no stream is asked and video counts as off.
            const int number = device->IsCamera() ? 0 : channel != nullptr ? channel->number : -1;
            const int video = number < 0 ? 0 : cache->GetChannelStreamState(2, number, camera->deviceid);
            const int image = CameraImage(*camera, state, video);
            mapTree.SetItemImage(item, image, image);
        } else if (kind == kItemAlarmDevice) {
            auto* alarm = reinterpret_cast<XMLAlarmDev*>(mapTree.GetItemData(item));
            if (alarm == nullptr || (oneDevice && wanted != alarm->deviceid))
                continue;
            // Stays -1 when objectType does not concern this object, and the check at the end then
            // leaves its look alone.
            int state = -1;
            if (alarm->type != 2 && alarm->type != 3) {
                // A device's alarm input shares the device's look, with its cameras.
                if (objectType == 0 || objectType == 1)
                    state = cache->GetDeviceState(alarm->deviceid);
            } else if (alarm->type == 2 && (objectType == 0 || objectType == 2)) {
                state = cache->GetAlarmHostState(alarm->deviceid);
            } else if (alarm->type == 3 && (objectType == 0 || objectType == 3)) {
                // Each iDms channel has a state of its own, so a change of one channel must not
                // touch its siblings.
                if (oneDevice && idmsChannel != alarm->channelIndex)
                    continue;
                state = cache->GetIDmsState(alarm->deviceid, alarm->channelIndex);
            }
            // Only a definite 0 or 1 reaches the control; any other answer keeps the look as it
            // was.
            if (state == 0 || state == 1)
                mapControl.SetObjectState(6, Wide(alarm->id), state == 1 ? 0 : 2);
        }
    }
}

// Finding objects and their items.

XMLCamera* CPictureDlg::FindCameraInMaps(const char* cameraId)
{
    return maps.FindCameraById(cameraId);
}

XMLImage* CPictureDlg::FindMapById(int mapId)
{
    return maps.FindMap(mapId);
}

// Scans all items and compares raw pointers, with the kind checked first. Null comes back for an
// object that has no item, such as one the user may not see.
HTREEITEM CPictureDlg::FindItemOf(int kind, const void* object)
{
    if (object == nullptr)
        return nullptr;
    for (const auto& [item, itemKind] : itemKinds)
        if (itemKind == kind && reinterpret_cast<const void*>(mapTree.GetItemData(item)) == object)
            return item;
    return nullptr;
}

// Accepting null lets the callers chain their look-ups unchecked: an object without an item is
// simply not selected.
void CPictureDlg::SelectItem(HTREEITEM item)
{
    if (item == nullptr)
        return;
    mapTree.SelectItem(item);
    // TVGN_FIRSTVISIBLE scrolls the item to the top of the view, as far as the length of the tree
    // allows.
    mapTree.Select(item, TVGN_FIRSTVISIBLE);
    mapTree.SelectItem(item);
}

void CPictureDlg::SelectCameraInTree(const char* cameraId)
{
    SelectItem(FindItemOf(kItemCamera, FindCameraInMaps(cameraId)));
}

void CPictureDlg::SelectMapInTree(int mapId)
{
    SelectItem(FindItemOf(kItemMap, FindMapById(mapId)));
}

void CPictureDlg::SelectAlarmDeviceInTree(const char* alarmDeviceId)
{
    XMLAlarmDev* found = nullptr;
    // Asks one map after the other and stops at the first that knows the id.
    for (XMLImage* map = maps.FirstMap(); map != nullptr && found == nullptr; map = maps.NextMap())
        found = map->FindAlarmDevById(alarmDeviceId);
    SelectItem(FindItemOf(kItemAlarmDevice, found));
}

XMLCamera* CPictureDlg::FindCameraOnMaps(const char* deviceId, int channel)
{
    COrganizationCache* cache = host.OrganizationCache();
    CFLDevice* device = cache != nullptr && deviceId != nullptr ? cache->FindDevice(deviceId) : nullptr;
    if (device == nullptr)
        return nullptr;
    // Camera devices stand in the maps under channel 0, so the caller's channel is ignored for
    // them.
    return maps.FindCamera(deviceId, device->IsCamera() ? 0 : channel);
}

// True means that the camera is on a map. It is located there even if the tree has no item to
// select for it.
bool CPictureDlg::GoToCamera(const char* deviceId, int channel)
{
    XMLCamera* camera = FindCameraOnMaps(deviceId, channel);
    if (camera == nullptr)
        return false;
    SelectItem(FindItemOf(kItemCamera, camera));
    mapControl.LocateObject(camera->type, Wide(camera->id));
    mapControl.RedrawMap(0, 0);
    return true;
}

// Tree mouse handling.

void CPictureDlg::ShowTreeItemLikeClick(HTREEITEM item)
{
    // The item data is an untyped pointer and only itemKinds tells what it points to, so an item
    // without an entry must not be cast.
    auto found = itemKinds.find(item);
    if (found == itemKinds.end())
        return;
    if (found->second == kItemCamera) {
        mapControl.LocateObject(1, Wide(reinterpret_cast<XMLCamera*>(mapTree.GetItemData(item))->id));
    } else if (found->second == kItemAlarmDevice) {
        mapControl.LocateObject(6, Wide(reinterpret_cast<XMLAlarmDev*>(mapTree.GetItemData(item))->id));
    } else {
        mapControl.ShowMap(static_cast<short>(reinterpret_cast<XMLImage*>(mapTree.GetItemData(item))->id), 0);
        mapTree.Expand(item, TVE_EXPAND);
    }
}

void CPictureDlg::OnTreeClick(NMHDR*, LRESULT* result)
{
    *result = 0;
    CPoint cursor;
    ::GetCursorPos(&cursor);
    // GetCursorPos gives screen coordinates, while HitTest expects those of the tree's client
    // area.
    mapTree.ScreenToClient(&cursor);
    UINT flags = 0;
    HTREEITEM item = mapTree.HitTest(cursor, &flags);
    auto found = itemKinds.find(item);
    if (item == nullptr || found == itemKinds.end())
        return;
    if (found->second == kItemCamera) {
        mapControl.LocateObject(1, Wide(reinterpret_cast<XMLCamera*>(mapTree.GetItemData(item))->id));
        mapTree.SelectItem(item);
        mapTree.SelectItem(item);
    } else if (found->second == kItemAlarmDevice) {
        mapControl.LocateObject(6, Wide(reinterpret_cast<XMLAlarmDev*>(mapTree.GetItemData(item))->id));
        mapTree.SelectItem(item);
    } else {
        mapControl.ShowMap(static_cast<short>(reinterpret_cast<XMLImage*>(mapTree.GetItemData(item))->id), 0);
        // A click on the expand button shows the map, but the tree toggles the branch itself, so
        // neither selection nor expansion is touched here.
        if ((flags & TVHT_ONITEMBUTTON) == 0) {
            mapTree.SelectItem(item);
            mapTree.Expand(item, TVE_EXPAND);
        }
    }
}

void CPictureDlg::OnTreeDblClk(NMHDR*, LRESULT* result)
{
    *result = 0;
    // Works from the selected item, not from a hit test at the cursor.
    HTREEITEM item = mapTree.GetSelectedItem();
    auto found = itemKinds.find(item);
    if (item == nullptr || found == itemKinds.end())
        return;
    if (found->second == kItemMap) {
        mapControl.ShowMap(static_cast<short>(reinterpret_cast<XMLImage*>(mapTree.GetItemData(item))->id), 0);
        RefreshObjectStates(false, "", 0, -1);
    } else if (found->second == kItemCamera) {
        auto* camera = reinterpret_cast<XMLCamera*>(mapTree.GetItemData(item));
        // Shows the map holding the camera before locating the camera on it. The parent can be
        // cast without asking itemKinds because AddMapChildren puts cameras only under map items.
        if (HTREEITEM parent = mapTree.GetParentItem(item))
            if (auto* map = reinterpret_cast<XMLImage*>(mapTree.GetItemData(parent))) {
                mapControl.ShowMap(static_cast<short>(map->id), 0);
                RefreshObjectStates(false, "", 0, -1);
            }
        mapControl.LocateObject(0, Wide(camera->id));
        OpenCameraVideo(std::atoi(camera->id), camera->deviceid);
    }
}

void CPictureDlg::OnTreeRClick(NMHDR*, LRESULT* result)
{
    *result = 0;
    CPoint cursor;
    ::GetCursorPos(&cursor);
    // Both forms are needed: the hit test takes client coordinates, the popup menu below takes
    // screen coordinates.
    CPoint local = cursor;
    mapTree.ScreenToClient(&local);
    UINT flags = 0;
    HTREEITEM item = mapTree.HitTest(local, &flags);
    // Stored before the item is checked, so a click beside the items resets it to null instead of
    // keeping an older one.
    lastRightClicked = item;
    rightClickOnButton = (flags & TVHT_ONITEMBUTTON) != 0;
    auto found = itemKinds.find(item);
    if (item == nullptr || found == itemKinds.end())
        return;
    // Alarm devices are located and selected but get no popup menu.
    if (found->second == kItemAlarmDevice) {
        mapControl.LocateObject(6, Wide(reinterpret_cast<XMLAlarmDev*>(mapTree.GetItemData(item))->id));
        mapTree.SelectItem(item);
        return;
    }
    if (found->second == kItemCamera) {
        mapControl.LocateObject(1, Wide(reinterpret_cast<XMLCamera*>(mapTree.GetItemData(item))->id));
        mapTree.SelectItem(item);
    } else {
        mapControl.ShowMap(static_cast<short>(reinterpret_cast<XMLImage*>(mapTree.GetItemData(item))->id), 0);
        if (!rightClickOnButton) {
            mapTree.SelectItem(item);
            mapTree.Expand(item, TVE_EXPAND);
        }
    }
    if (CMenu* popup = picMenu.GetSubMenu(0))
        popup->TrackPopupMenu(TPM_LEFTALIGN, cursor.x, cursor.y, this);
}

// Search.

void CPictureDlg::OnSearch()
{
    CString text;
    if (skin.searchCombo.GetSafeHwnd() != nullptr)
        skin.searchCombo.GetWindowText(text);
    text.Trim();
    if (text.IsEmpty()) {
        MessageBox(host.Translate(L"Can't find next!"), host.Translate(L"System Prompt"), MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    // A changed text starts a new search; the same text again keeps the results and steps on to
    // the next one.
    if (text != searchText) {
        searchText = text;
        searchResults.clear();
        resultCursor = 0;
        lastShownItem = nullptr;
        const CString wanted = Folded(text);
        // Matches any part of the shown text without regard to case. A map is indexed after its
        // children, so hits inside a map come before the map itself.
        for (const tagMapSearchItem& entry : searchIndex)
            if (Folded(entry.text).Find(wanted) >= 0)
                searchResults.push_back(entry.item);
    }
    if (searchResults.empty()) {
        MessageBox(host.Translate(L"Can't find next!"), host.Translate(L"System Prompt"), MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    // The cursor points behind the last item shown, so it wraps here: with three results it goes
    // 0, 1, 2 and then from 3 back to 0.
    if (resultCursor >= searchResults.size())
        resultCursor = 0;
    // With several hits, the item shown last is stepped over so that a search moves on visibly.
    if (searchResults.size() > 1 && searchResults[resultCursor] == lastShownItem)
        resultCursor = (resultCursor + 1) % searchResults.size();
    HTREEITEM item = searchResults[resultCursor];
    ShowTreeItemLikeClick(item);
    SelectItem(item);
    lastShownItem = item;
    ++resultCursor;

    // Reached only by searches with a hit. A text already in the list keeps its place, and the
    // eleventh new one pushes out the oldest. The comparison respects case, so "Door" and "door"
    // are two entries.
    if (std::find(searchHistory.begin(), searchHistory.end(), text) == searchHistory.end()) {
        searchHistory.push_back(text);
        while (searchHistory.size() > 10)
            searchHistory.pop_front();
    }
    FillSearchHistory();
}

void CPictureDlg::FillSearchHistory()
{
    if (skin.searchCombo.GetSafeHwnd() == nullptr)
        return;
    skin.searchCombo.ResetContent();
    for (const CString& entry : searchHistory)
        skin.searchCombo.AddString(entry);
    // ResetContent empties the edit field along with the list, so the current search text has to
    // be put back.
    skin.searchCombo.SetWindowText(searchText);
}

void CPictureDlg::OnSearchDropDown()
{
    if (skin.searchCombo.GetSafeHwnd() == nullptr)
        return;
    CClientDC dc(&skin.searchCombo);
    CFont* font = skin.searchCombo.GetFont();
    // A new device context starts with the system font; without the combo's own font the widths
    // would be measured wrongly.
    CFont* old = font != nullptr ? dc.SelectObject(font) : nullptr;
    int widest = 0;
    for (const CString& entry : searchHistory)
        widest = std::max(widest, static_cast<int>(dc.GetTextExtent(entry).cx));
    // Adds room for the vertical scroll bar and one digit's width as a margin.
    widest += GetSystemMetrics(SM_CXVSCROLL) + dc.GetTextExtent(CString(L"0")).cx;
    if (old != nullptr)
        dc.SelectObject(old);
    skin.searchCombo.SetDroppedWidth(static_cast<UINT>(widest));
}

// The map control's questions.

void CPictureDlg::GetObjectTip(const char* key, long type, long index, char* buffer, int bufferSize)
{
    if (buffer == nullptr || bufferSize <= 0)
        return;
    // Set first, so every early return below leaves a valid empty tip.
    buffer[0] = '\0';
    COrganizationCache* cache = host.OrganizationCache();
    if (cache == nullptr || key == nullptr)
        return;
    std::string text;
    auto label = [this](const wchar_t* key) { return Narrow(host.Translate(key)); };
    auto deviceLines = [&](CFLDevice* device) {
        AppendLine(text, label(L"Device Name:").c_str(), FieldText(device->name));
        AppendLine(text, label(L"IP:").c_str(), FieldText(device->address));
        AppendLine(text, label(L"Device Type:").c_str(), FieldText(device->deviceType));
    };
    // Counts characters without the closing zero. The short answers for types 1 to 4 narrow it
    // further: a 256-byte buffer gives 255, but at most 31 for a name and 63 for an address.
    std::size_t limit = static_cast<std::size_t>(bufferSize) - 1;
    if (type == 5) {
        // A camera: its key is the camera's id.
        XMLCamera* camera = FindCameraInMaps(key);
        CFLDevice* device = camera != nullptr ? cache->FindDevice(camera->deviceid) : nullptr;
        if (device == nullptr)
            return;
        // A camera device gets no channel line; for the others it is left out only if the channel
        // is unknown.
        if (!device->IsCamera())
            if (CFLChannel* channel = cache->FindChannelById(std::atoi(camera->id)))
                AppendLine(text, label(L"Device Channel:").c_str(), FieldText(channel->name));
        deviceLines(device);
    } else if (type == 6) {
        XMLAlarmDev* alarm = nullptr;
        for (XMLImage* map = maps.FirstMap(); map != nullptr && alarm == nullptr; map = maps.NextMap())
            alarm = map->FindAlarmDevById(key);
        if (alarm == nullptr)
            return;
        // In all three cases an unknown owner leaves the tip empty, while an unknown zone, channel
        // or input still yields its line with no value.
        if (alarm->type == 2) {
            CFLAlarmHost* alarmHost = cache->FindAlarmHost(alarm->deviceid);
            CFLHostChannel* zone =
                alarmHost != nullptr ? cache->FindHostChannel(alarmHost, alarm->channelIndex) : nullptr;
            if (alarmHost == nullptr)
                return;
            AppendLine(text, label(L"Device Channel:").c_str(),
                       zone != nullptr ? FieldText(zone->name) : std::string_view());
            AppendLine(text, label(L"Device Name:").c_str(), FieldText(alarmHost->name));
            AppendLine(text, label(L"IP:").c_str(), FieldText(alarmHost->extraText2));
            AppendLine(text, label(L"Device Type:").c_str(), "HOST");
        } else if (alarm->type == 3) {
            CFLiDms* idms = cache->FindIDms(alarm->deviceid);
            CFLiDmsChannel* channel = idms != nullptr ? cache->FindIDmsChannel(idms, alarm->channelIndex) : nullptr;
            if (idms == nullptr)
                return;
            AppendLine(text, label(L"Device Channel:").c_str(),
                       channel != nullptr ? FieldText(channel->name) : std::string_view());
            int pending = 0;
            // The same kinds that AlarmTypeToKind produces for types 7 to 31, both ends included:
            // 9, 12, 2 and 2 codes, so 25 queries are summed.
            const int ranges[][2] = {{100, 108}, {200, 211}, {300, 301}, {400, 401}};
            for (const auto& range : ranges)
                for (int code = range[0]; code <= range[1]; ++code)
                    pending += host.PendingIDmsAlarms(alarm->deviceid, alarm->channelIndex, code);
            AppendLine(text, label(L"The Number of not deal with alarm").c_str(), std::to_string(pending));
            AppendLine(text, label(L"Device Name:").c_str(), FieldText(idms->name));
            AppendLine(text, label(L"IP:").c_str(), "");
            AppendLine(text, label(L"Device Type:").c_str(), "IDMS");
        } else {
            CFLDevice* device = cache->FindDevice(alarm->deviceid);
            CFLAlarm* input = device != nullptr ? cache->FindDeviceAlarm(device, alarm->channelIndex) : nullptr;
            if (device == nullptr)
                return;
            AppendLine(text, label(L"Device Channel:").c_str(),
                       input != nullptr ? FieldText(input->name) : std::string_view());
            deviceLines(device);
        }
    } else if (type >= 1 && type <= 4) {
        // For these types the key is a device id, not the id of an object on the map.
        CFLDevice* device = cache->FindDevice(key);
        if (type == 1 && device != nullptr) {
            // For type 1 the index is a channel id, not the channel's number on its device.
            CFLChannel* channel = cache->FindChannelById(static_cast<int>(index));
            text = device->IsCamera() ? FieldText(device->name) : channel != nullptr ? FieldText(channel->name) : "";
            limit = std::min<std::size_t>(limit, 31);
        } else if (type == 2) {
            // The key may belong to a device, an alarm host or an iDms device; they are tried in
            // this order and the first owner found decides, even if it has no such input.
            if (device != nullptr) {
                if (CFLAlarm* input = cache->FindDeviceAlarm(device, static_cast<int>(index)))
                    text = FieldText(input->name);
            } else if (CFLAlarmHost* alarmHost = cache->FindAlarmHost(key)) {
                if (CFLHostChannel* zone = cache->FindHostChannel(alarmHost, static_cast<int>(index)))
                    text = FieldText(zone->name);
            } else if (CFLiDms* idms = cache->FindIDms(key)) {
                if (CFLiDmsChannel* channel = cache->FindIDmsChannel(idms, static_cast<int>(index)))
                    text = FieldText(channel->name);
            }
            limit = std::min<std::size_t>(limit, 31);
        } else if (type == 3 || type == 4) {
            // Both types answer with the address, but only type 4 also looks among the alarm
            // hosts.
            if (device != nullptr)
                text = FieldText(device->address);
            else if (CFLAlarmHost* alarmHost = type == 4 ? cache->FindAlarmHost(key) : nullptr)
                text = FieldText(alarmHost->extraText2);
            limit = std::min<std::size_t>(limit, 63);
        }
    }
    // Within the buffer the control handed over, cut at a character boundary.
    CopyFixedText(buffer, limit + 1, text);
}

// Writes 2 for a camera device and 1 for any other. For an unknown device the caller's value stays
// untouched, so it should hold a default beforehand.
void CPictureDlg::OnQueryDeviceKind(const char* deviceId, long* kind)
{
    COrganizationCache* cache = host.OrganizationCache();
    CFLDevice* device = cache != nullptr && deviceId != nullptr ? cache->FindDevice(deviceId) : nullptr;
    if (device == nullptr || kind == nullptr)
        return;
    *kind = device->IsCamera() ? 2 : 1;
}
