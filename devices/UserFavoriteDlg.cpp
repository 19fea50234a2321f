/*
 * Shows the favourites document as a tree and lets the user create, rename, move, delete and open
 * its entries. A tree item carries a pointer to its document item, and itemMap leads back from the
 * document item to the tree item, so document, tree and map have to change together. LoadFavorites
 * fills all three and makes rootItem, which new folders and top-level additions need. Edits go to
 * the document and the tree and are then saved to the file. A double click or a drag onto the live
 * grid ends in OpenFavorite, which finds the node and opens it in the panes.
 */
#include "devices/UserFavoriteDlg.h"

#include "devices/DeviceTreeServices.h"
#include "devices/LiveVideoOpener.h"
#include "devices/UserHistoryDlg.h"
#include "model/FLChannel.h"
#include "model/FLDevice.h"
#include "model/FLOrganization.h"
#include "model/OrganizationCache.h"
#include "devices/OrganizationTreeFill.h"
#include "skin/SkinServices.h"
#include "win/Controls.h"
#include "win/Utf.h"

namespace {

// The position in this array is the icon index of the tree items, and a favourite's favtype is
// used as that index directly. The order must therefore follow the favtype values.
constexpr UINT kIcons[] = {220, 224, 1011, 1005, 1019, 1007, 1008, 1028};

// The buttons are 55 wide and start 56 apart, so the three end at 167, the width of the tree.
// ArrangeControls repeats this spacing in its own numbers.
constexpr FavoritePageButton kButtons[] = {
    {IDC_FAVORITE_NEW_FOLDER, L"CreatFolder", {0, 502, 55, 522}, {0, 17, 55, 37}},
    {IDC_FAVORITE_RENAME, L"Rename", {56, 502, 111, 522}, {56, 17, 111, 37}},
    {IDC_FAVORITE_DELETE, L"Delete", {112, 502, 167, 522}, {112, 17, 167, 37}},
};
constexpr const wchar_t* kButtonBitmaps[4] = {L"FavoriteBg_normal.bmp", L"FavoriteBg_down.bmp", L"FavoriteBg_over.bmp",
                                              L"FavoriteBg_normal.bmp"};

// Left of this the drop means the top level.
constexpr int kTopLevelDropBand = 20;

}  // namespace

// The two mouse handlers matter during a drag: OnTreeBeginDrag captures the mouse, so the messages
// reach this dialog even with the pointer over the tree or the grid.
BEGIN_MESSAGE_MAP(CUserFavoriteDlg, CDialog)
ON_COMMAND(IDC_FAVORITE_NEW_FOLDER, &CUserFavoriteDlg::OnNewFolder)
ON_COMMAND(IDC_FAVORITE_RENAME, &CUserFavoriteDlg::OnRename)
ON_COMMAND(IDC_FAVORITE_DELETE, &CUserFavoriteDlg::OnDelete)
ON_NOTIFY(TVN_BEGINDRAG, IDC_FAVORITE_TREE, &CUserFavoriteDlg::OnTreeBeginDrag)
ON_NOTIFY(TVN_ENDLABELEDIT, IDC_FAVORITE_TREE, &CUserFavoriteDlg::OnTreeEndLabelEdit)
ON_NOTIFY(NM_DBLCLK, IDC_FAVORITE_TREE, &CUserFavoriteDlg::OnTreeDoubleClick)
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONUP()
ON_WM_PAINT()
ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

CUserFavoriteDlg::CUserFavoriteDlg() = default;

// Writes the document once more as the page goes, in addition to the saves made after the edits.
CUserFavoriteDlg::~CUserFavoriteDlg()
{
    file.Save(document);
}

BOOL CUserFavoriteDlg::Create(CWnd* parent)
{
    return CDialog::Create(IDD_USER_FAVORITE, parent);
}

void CUserFavoriteDlg::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_FAVORITE_TREE, tree);
}

BOOL CUserFavoriteDlg::OnInitDialog()
{
    // Must come first: the base call runs DoDataExchange, which binds tree to its control, and the
    // tree is prepared right after.
    CDialog::OnInitDialog();
    TranslateSkinDialog(this);
    PrepareFavoritePageTree(tree, images, kIcons, static_cast<int>(std::size(kIcons)), L"Favorite");
    CreateFavoritePageButtons(this, kButtons, buttons.data(), static_cast<int>(buttons.size()), kButtonBitmaps);
    return TRUE;
}

// Null for no item and also for rootItem, which is inserted without data. Callers rely on this: a
// null result stands for the top level or for something that cannot be edited or dragged.
XMLHistoryBase* CUserFavoriteDlg::ItemData(HTREEITEM item) const
{
    return item != nullptr ? reinterpret_cast<XMLHistoryBase*>(const_cast<CMyTreeCtrl&>(tree).GetItemData(item))
                           : nullptr;
}

// Null when the item has no tree item. The top level is not in the map either, so callers use
// rootItem for it.
HTREEITEM CUserFavoriteDlg::ItemOf(XMLHistoryBase* item) const
{
    auto it = itemMap.find(item);
    return it != itemMap.end() ? it->second : nullptr;
}

// State 1 in the cache gives the normal icon; another state, or no cache at all, gives the offline
// one.
int CUserFavoriteDlg::StateIcon(const XMLFavorite& favourite) const
{
    COrganizationCache* cache = GetOrgTreeCache();
    const std::string id(FieldText(favourite.id));
    if (cache != nullptr && cache->GetDeviceState(id.c_str()) == 1)
        return favourite.favtype;
    return OfflineIcon(favourite.favtype);
}

// Adds one tree item for a document item and records it in itemMap; the content of a folder is not
// added here. With stateIcon false a favourite gets the icon of its kind without asking for the
// device's state.
HTREEITEM CUserFavoriteDlg::InsertDocumentItem(XMLHistoryBase* item, HTREEITEM parent, HTREEITEM after, bool stateIcon)
{
    int icon = kFolderIcon;
    if (item->IsFavorite()) {
        const auto* favourite = static_cast<XMLFavorite*>(item);
        icon = stateIcon ? StateIcon(*favourite) : favourite->favtype;
        // A kind written elsewhere that has no picture of its own shows as a channel.
        if (icon < 0 || icon >= static_cast<int>(std::size(kIcons)))
            icon = 5;
    }
    HTREEITEM treeItem = tree.InsertItem(TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM,
                                         FavoriteLabel(item->name).GetString(), icon, icon, 0, 0,
                                         reinterpret_cast<LPARAM>(item), parent, after);
    if (treeItem != nullptr)
        itemMap[item] = treeItem;
    return treeItem;
}

// Goes down through the folders, placing each folder's children in document order.
void CUserFavoriteDlg::InsertFolderContent(XMLDirectory* folder, HTREEITEM folderItem)
{
    for (XMLHistoryBase* child : folder->Items()) {
        HTREEITEM childItem = InsertDocumentItem(child, folderItem, TVI_LAST, true);
        if (!child->IsFavorite() && childItem != nullptr)
            InsertFolderContent(static_cast<XMLDirectory*>(child), childItem);
    }
    // Expanding comes after the children are in, since a tree control does not expand an item that
    // has none.
    tree.Expand(folderItem, TVE_EXPAND);
}

// The document is loaded even while the page has no window; the tree is then left unfilled.
void CUserFavoriteDlg::LoadFavorites(const CString& programFolder, const CString& user, const CString& server)
{
    file.Load(document, FavoritePagePath(programFolder, L"Favorite", user, server));
    if (tree.GetSafeHwnd() == nullptr)
        return;
    // A second login shows the new document only: the old items were freed by the load.
    itemMap.clear();
    tree.DeleteAllItems();
    rootItem = tree.InsertItem(TranslateSkinText(L"Favorite").GetString(), kRootIcon, kRootIcon);
    for (XMLHistoryBase* item = document.FirstItem(); item != nullptr; item = document.NextItem()) {
        // Top-level favourites start with the plain icon of their kind, while those inside folders
        // get their state at once. UpdateOnlineIcons sets the state of the former.
        HTREEITEM treeItem = InsertDocumentItem(item, rootItem, TVI_LAST, false);
        if (!item->IsFavorite() && treeItem != nullptr)
            InsertFolderContent(static_cast<XMLDirectory*>(item), treeItem);
    }
    tree.Expand(rootItem, TVE_EXPAND);
}

// A null folder means the top level, here and in the other methods that take a folder.
XMLHistoryList& CUserFavoriteDlg::ListOf(XMLDirectory* folder)
{
    return folder != nullptr ? folder->List() : document.List();
}

// Sets the state icons of one device's favourites, or of all devices when deviceId is null.
// Channels of a recorder are stored with the recorder's id, so one call can change several items.
void CUserFavoriteDlg::UpdateOnlineIcons(const char* deviceId)
{
    for (auto& [item, treeItem] : itemMap) {
        if (!item->IsFavorite())
            continue;
        const auto* favourite = static_cast<XMLFavorite*>(item);
        // Favourites of kinds outside this range keep the icon they have.
        if (favourite->favtype < FAV_RECORDER || favourite->favtype > FAV_CHANNEL)
            continue;
        if (deviceId != nullptr && FieldText(favourite->id) != deviceId)
            continue;
        const int icon = StateIcon(*favourite);
        tree.SetItemImage(treeItem, icon, icon);
    }
}

void CUserFavoriteDlg::OnNewFolder()
{
    if (rootItem == nullptr)
        return;
    HTREEITEM selected = tree.GetSelectedItem();
    XMLHistoryBase* item = ItemData(selected);
    XMLDirectory* folder = nullptr;
    // With a folder selected the new one goes inside it, with a favourite selected beside it, and
    // otherwise at the top level.
    if (item != nullptr)
        folder = item->IsFavorite() ? item->parent : static_cast<XMLDirectory*>(item);
    XMLHistoryList& list = ListOf(folder);
    const std::string base = FavoriteName(TranslateSkinText(L"NewFolder").GetString());
    std::string name = base;
    // Names are kept unique within a list because OnDelete removes by name. If "NewFolder" and
    // "NewFolder1" exist, the loop stops at "NewFolder2".
    for (int n = 1; list.ItemExists(name.c_str()); ++n)
        name = base + std::to_string(n);
    XMLDirectory* added = list.AddFolder(name.c_str(), 1);
    if (added == nullptr)
        return;
    HTREEITEM parent = folder != nullptr ? ItemOf(folder) : rootItem;
    InsertDocumentItem(added, parent, TVI_LAST, false);
    tree.Expand(parent, TVE_EXPAND);
    file.Save(document);
}

// Only starts the editing in the tree; the new name is checked and stored in OnTreeEndLabelEdit.
void CUserFavoriteDlg::OnRename()
{
    HTREEITEM selected = tree.GetSelectedItem();
    if (selected != nullptr && selected != rootItem)
        tree.EditLabel(selected);
}

void CUserFavoriteDlg::OnTreeEndLabelEdit(NMHDR* header, LRESULT* result)
{
    *result = 0;
    // The text is null when the user cancels the edit. The result of 0 makes the tree drop the
    // typed text, so an accepted name is set on the item below and a refused one leaves the old
    // label.
    const auto* notice = reinterpret_cast<const NMTVDISPINFOW*>(header);
    XMLHistoryBase* item = ItemData(notice->item.hItem);
    if (item == nullptr || notice->item.hItem == rootItem || notice->item.pszText == nullptr ||
        notice->item.pszText[0] == L'\0')
        return;
    const std::string name = FavoriteName(notice->item.pszText);
    // The document keeps names in a 64-byte field: a longer one would be cut on the way in.
    if (!FavoriteNameFits(name)) {
        SkinPrompt(this, L"The length of name must between 1 - 63!", MB_ICONEXCLAMATION);
        return;
    }
    XMLHistoryBase* same = ListOf(item->parent).FindItem(name.c_str());
    // Finding the item itself is allowed, so confirming an unchanged name raises no message.
    if (same != nullptr && same != item) {
        SkinPrompt(this, L"The same name is exist!", MB_OK);
        return;
    }
    CopyFixedText(item->name, name);
    tree.SetItemText(notice->item.hItem, FavoriteLabel(item->name).GetString());
    file.Save(document);
}

// Takes an item and all below it out of itemMap. It reads the document pointers from the tree, so
// it has to run before the tree items are deleted; otherwise UpdateOnlineIcons would later meet
// entries for items that are gone.
void CUserFavoriteDlg::ForgetSubtree(HTREEITEM item)
{
    for (HTREEITEM child = tree.GetChildItem(item); child != nullptr; child = tree.GetNextSiblingItem(child))
        ForgetSubtree(child);
    if (XMLHistoryBase* data = ItemData(item))
        itemMap.erase(data);
}

void CUserFavoriteDlg::OnDelete()
{
    HTREEITEM selected = tree.GetSelectedItem();
    XMLHistoryBase* item = ItemData(selected);
    if (item == nullptr || selected == rootItem)
        return;
    ForgetSubtree(selected);
    // The tree item goes first: releasing the document item frees what the tree points at.
    tree.DeleteItem(selected);
    // The name is copied because it lies inside the item that RemoveItem is about to release.
    const std::string name(FieldText(item->name));
    ListOf(item->parent).RemoveItem(name.c_str());
    file.Save(document);
}

// Adds one device or channel under target, which must be the tree item of folder. An empty
// givenName is replaced by the node's own name. Nothing is saved here, so that AddToFavorites can
// write the file once for many entries.
void CUserFavoriteDlg::AddEntry(CFLXmlNode* node, const CString& givenName, XMLDirectory* folder, HTREEITEM target)
{
    COrganizationCache* cache = GetOrgTreeCache();
    CFLDevice* device = nullptr;
    std::string name = FavoriteName(givenName);
    int favtype = FAV_CAMERA;
    int chlnum = 0;
    if (node->GetNodeType() == FL_NODE_CHANNEL) {
        // A channel is stored as its device's id plus the channel number, so a channel without an
        // owning device cannot be kept.
        CFLXmlNode* owner = cache != nullptr ? cache->GetParentNode(node) : nullptr;
        if (owner == nullptr || owner->GetNodeType() != FL_NODE_DEVICE)
            return;
        device = static_cast<CFLDevice*>(owner);
        favtype = FAV_CHANNEL;
        chlnum = static_cast<CFLChannel*>(node)->number;
        if (name.empty())
            name = std::string(FieldText(static_cast<CFLChannel*>(node)->name));
    } else if (node->GetNodeType() == FL_NODE_DEVICE) {
        device = static_cast<CFLDevice*>(node);
        if (name.empty())
            name = std::string(FieldText(device->name));
    } else {
        return;
    }
    if (name.empty())
        return;
    const std::string id(FieldText(device->deviceId));
    XMLHistoryList& list = ListOf(folder);
    // A favourite of the same name in this list is overwritten in place and keeps its tree item.
    // If the name belongs to a folder, the folder stays and nothing is added.
    if (XMLHistoryBase* same = list.FindItem(name.c_str()); same != nullptr) {
        HTREEITEM sameItem = ItemOf(same);
        if (!same->IsFavorite() || sameItem == nullptr)
            return;
        auto* favourite = static_cast<XMLFavorite*>(same);
        favourite->favtype = favtype;
        favourite->chlnum = chlnum;
        CopyFixedText(favourite->id, id);
        CopyFixedText(favourite->name, name);
        const int icon = StateIcon(*favourite);
        tree.SetItemText(sameItem, FavoriteLabel(favourite->name).GetString());
        tree.SetItemImage(sameItem, icon, icon);
        return;
    }
    XMLFavorite* added = list.AddFavorite(name.c_str(), favtype, id.c_str(), chlnum);
    if (added == nullptr)
        return;
    InsertDocumentItem(added, target, TVI_LAST, true);
    tree.Expand(target, TVE_EXPAND);
}

// A camera becomes a single entry for the device. Another device becomes one entry per channel, so
// a recorder with 16 channels gives up to 16 favourites.
void CUserFavoriteDlg::AddDeviceEntries(CFLXmlNode* node, XMLDirectory* folder, HTREEITEM target)
{
    auto* device = static_cast<CFLDevice*>(node);
    if (device->IsCamera()) {
        AddEntry(device, CString(), folder, target);
        return;
    }
    // The walk uses a cursor kept in the device. The channels are collected first, so nothing
    // called while adding can disturb the walk.
    std::vector<CFLChannel*> channelsOfDevice;
    if (int key = device->FirstChannelId(); key != -1) {
        for (CFLChannel* c = device->GetChannel(key); c != nullptr && device->IsChannelCursorValid();
             c = device->NextChannel())
            channelsOfDevice.push_back(c);
    }
    for (CFLChannel* channel : channelsOfDevice)
        AddEntry(channel, CString(), folder, target);
}

// Adds the devices of the sub-departments first, then the department's own. No folders are made
// for departments: the entries all go straight into the given folder, where a name met twice
// leaves one favourite with the later device.
void CUserFavoriteDlg::AddDepartmentEntries(CFLXmlNode* department, XMLDirectory* folder, HTREEITEM target)
{
    // Collected before the recursion for the same reason as the channels: the cursor belongs to
    // the department.
    std::vector<CFLXmlNode*> children;
    if (int key = department->FirstDepartmentId(); key != -1) {
        for (CFLDepartment* d = department->GetDepartment(key); d != nullptr && department->IsDepartmentCursorValid();
             d = department->NextDepartment())
            children.push_back(d);
    }
    for (CFLXmlNode* child : children)
        AddDepartmentEntries(child, folder, target);
    std::vector<CFLXmlNode*> devices;
    if (int key = department->FirstDeviceId(); key != -1) {
        for (CFLDevice* d = department->GetDevice(key); d != nullptr && department->IsDeviceCursorValid();
             d = department->NextDevice())
            devices.push_back(d);
    }
    for (CFLXmlNode* device : devices)
        AddDeviceEntries(device, folder, target);
}

// Returns -1 for a null node and 0 otherwise, even when nothing was added, so 0 does not prove
// that an entry exists. The given name is used for a channel; devices and departments take the
// names of their nodes.
int CUserFavoriteDlg::AddToFavorites(CFLXmlNode* node, XMLDirectory* folder, const CString& name)
{
    if (node == nullptr)
        return -1;
    // A folder that has no tree item is refused before the document is touched.
    HTREEITEM target = folder != nullptr ? ItemOf(folder) : rootItem;
    if (target == nullptr)
        return 0;
    switch (node->GetNodeType()) {
    case FL_NODE_ORGANIZATION:
    case FL_NODE_DEPARTMENT:
        AddDepartmentEntries(node, folder, target);
        break;
    case FL_NODE_DEVICE:
        AddDeviceEntries(node, folder, target);
        break;
    case FL_NODE_CHANNEL:
        AddEntry(node, name, folder, target);
        break;
    default:
        return 0;
    }
    file.Save(document);
    return 0;
}

// Does nothing when the favourite's node cannot be found, for instance after the device has left
// the organisation. The history gets an entry only if the opening succeeded.
void CUserFavoriteDlg::OpenFavorite(XMLFavorite* favourite)
{
    if (favourite == nullptr || liveGrid == nullptr)
        return;
    CFLXmlNode* node = ResolveFavorite(*favourite);
    if (node == nullptr)
        return;
    if (OpenNodeInPanes(*liveGrid, steps, node, true, deviceIds, channels) && history != nullptr)
        history->AddNodeEntry(node);
}

void CUserFavoriteDlg::OnTreeDoubleClick(NMHDR*, LRESULT* result)
{
    *result = 0;
    XMLHistoryBase* item = ItemData(tree.GetSelectedItem());
    // A folder is left to the tree's own handling of the double click, which the result of 0
    // permits.
    if (item != nullptr && item->IsFavorite())
        OpenFavorite(static_cast<XMLFavorite*>(item));
}

void CUserFavoriteDlg::OnTreeBeginDrag(NMHDR* header, LRESULT* result)
{
    *result = 0;
    const auto* notice = reinterpret_cast<const NMTREEVIEWW*>(header);
    // The root has no document item, so it cannot be dragged.
    if (ItemData(notice->itemNew.hItem) == nullptr)
        return;
    dragImage = tree.CreateDragImage(notice->itemNew.hItem);
    // Without a picture the drag still works, just with nothing following the pointer. The picture
    // is tied to the desktop window and moved in screen coordinates, so it can leave the page and
    // travel over the grid.
    if (dragImage != nullptr) {
        dragImage->BeginDrag(0, CPoint(0, 0));
        CPoint screen = notice->ptDrag;
        tree.ClientToScreen(&screen);
        CImageList::DragEnter(GetDesktopWindow(), screen);
    }
    SetCapture();
    dragging = true;
    dragItem = notice->itemNew.hItem;
    dropItem = nullptr;
}

// The point is relative to the dialog because of the capture, so it is converted to screen
// coordinates for the picture and to tree coordinates for the hit test.
void CUserFavoriteDlg::OnMouseMove(UINT, CPoint point)
{
    if (!dragging)
        return;
    CPoint screen = point;
    ClientToScreen(&screen);
    if (dragImage != nullptr)
        CImageList::DragMove(screen);
    // The picture is hidden while the tree redraws its drop highlight, so that the two do not
    // paint over each other.
    CImageList::DragShowNolock(FALSE);
    CPoint inTree = screen;
    tree.ScreenToClient(&inTree);
    dropItem = tree.HitTest(inTree);
    // A null dropItem means the top level: at x = 12 the item under the pointer is ignored. Empty
    // space below the items gives null from the hit test as well.
    if (point.x < kTopLevelDropBand)
        dropItem = nullptr;
    tree.SelectDropTarget(dropItem);
    CImageList::DragShowNolock(TRUE);
}

void CUserFavoriteDlg::OnLButtonUp(UINT, CPoint point)
{
    if (dragging)
        EndDrag(point);
}

// Finishes the drag by where the button is released. Inside the tree the item is moved. Outside
// it, a favourite opens in the pane under the pointer, and a folder opens its favourites without
// choosing a pane.
void CUserFavoriteDlg::EndDrag(CPoint point)
{
    if (dragImage != nullptr) {
        CImageList::DragLeave(GetDesktopWindow());
        CImageList::EndDrag();
    }
    dragImage.reset();
    ::ReleaseCapture();
    tree.SelectDropTarget(nullptr);
    CPoint screen = point;
    ClientToScreen(&screen);
    CRect treeRect;
    tree.GetWindowRect(&treeRect);
    XMLHistoryBase* dragged = ItemData(dragItem);
    if (treeRect.PtInRect(screen)) {
        MoveItem(dragItem, dropItem);
    } else if (dragged != nullptr && liveGrid != nullptr) {
        if (dragged->IsFavorite()) {
            const int pane = liveGrid->WindowIndexFromPoint(screen);
            if (pane >= 0) {
                // The pane has to be selected before opening, so that the video goes to the place
                // of the drop.
                liveGrid->SelectWindow(pane);
                OpenFavorite(static_cast<XMLFavorite*>(dragged));
                tree.SelectItem(dragItem);
            }
        } else {
            std::vector<XMLFavorite*> favourites;
            // Only favourites directly in the folder are opened; its sub-folders are passed over.
            for (XMLHistoryBase* child : static_cast<XMLDirectory*>(dragged)->Items())
                if (child->IsFavorite())
                    favourites.push_back(static_cast<XMLFavorite*>(child));
            for (XMLFavorite* favourite : favourites)
                OpenFavorite(favourite);
        }
    }
    dragging = false;
    dragItem = nullptr;
    dropItem = nullptr;
}

// A drop on a folder puts the item at the folder's end, a drop on a favourite puts it right after
// that favourite, and a drop on the root or on nothing puts it at the end of the top level. The
// checks come before the first change, so a refused move leaves document and tree as they were.
void CUserFavoriteDlg::MoveItem(HTREEITEM draggedItem, HTREEITEM targetItem)
{
    XMLHistoryBase* dragged = ItemData(draggedItem);
    if (dragged == nullptr || targetItem == draggedItem)
        return;
    // Keeps a folder out of its own subtree. If A holds B and A is dropped on B, the walk goes
    // from B up to A and stops the move.
    for (HTREEITEM up = targetItem; up != nullptr; up = tree.GetParentItem(up))
        if (up == draggedItem)
            return;
    XMLHistoryBase* target = ItemData(targetItem);
    if (target == nullptr && dragged->parent == nullptr)
        return;
    const std::string name(FieldText(dragged->name));
    XMLDirectory* newFolder = nullptr;
    XMLHistoryBase* after = nullptr;
    if (target != nullptr && !target->IsFavorite()) {
        newFolder = static_cast<XMLDirectory*>(target);
    } else if (target != nullptr) {
        newFolder = target->parent;
        after = target;
    }
    XMLHistoryList& destination = ListOf(newFolder);
    // The name must be free in the destination. The item's own list counts too, so dropping it on
    // a neighbour changes nothing.
    if (destination.ItemExists(name.c_str()))
        return;

    // The document item outlives its tree item: the detached reference is handed to the new place.
    if (ListOf(dragged->parent).DetachItem(dragged) != 1)
        return;
    // The whole subtree is forgotten and rebuilt further down, because tree items cannot be moved,
    // only deleted and inserted. The document items below a folder stay as they are.
    ForgetSubtree(draggedItem);
    tree.DeleteItem(draggedItem);
    HTREEITEM parentItem = newFolder != nullptr ? ItemOf(newFolder) : rootItem;
    HTREEITEM afterItem = after != nullptr ? ItemOf(after) : TVI_LAST;
    // If the place after the target cannot be used, the item is attached at the end instead. Once
    // detached it must be put in one way or the other, or it would belong to no list.
    if (after == nullptr || destination.InsertItemAfter(dragged, after) != 0) {
        destination.AttachItem(dragged);
        afterItem = TVI_LAST;
    }
    HTREEITEM moved = InsertDocumentItem(dragged, parentItem, afterItem != nullptr ? afterItem : TVI_LAST, true);
    if (!dragged->IsFavorite() && moved != nullptr)
        InsertFolderContent(static_cast<XMLDirectory*>(dragged), moved);
    tree.Expand(parentItem, TVE_EXPAND);
    file.Save(document);
}

// Heights are offsets from a base size, and a page without a frame gets 2 pixels more. With
// heightChange 60 and a frame the tree is 485 high and the buttons start at 502, as in the first
// rectangles of kButtons.
void CUserFavoriteDlg::ArrangeControls(int heightChange, BOOL framed)
{
    int h = heightChange;
    if (!framed)
        h += 2;
    if (tree.GetSafeHwnd() != nullptr)
        tree.MoveWindow(0, 0, 167, h + 425);
    for (std::size_t i = 0; i < buttons.size(); ++i)
        if (buttons[i].GetSafeHwnd() != nullptr)
            buttons[i].MoveWindow(static_cast<int>(i) * 56, h + 442, 55, 20);
    // The background is painted to the client height, so it has to be drawn again after a change
    // of size.
    Invalidate();
}

void CUserFavoriteDlg::OnPaint()
{
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    PaintFavoritePage(&dc, client.Height());
}

// Reports the background as erased, because OnPaint draws it; a separate erase before that would
// flicker.
BOOL CUserFavoriteDlg::OnEraseBkgnd(CDC*)
{
    return TRUE;
}
