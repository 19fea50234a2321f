/*
 * Fills and refreshes an organisation tree for playback, passing the caller's device kinds and
 * stream mask on together with the playback purpose. The filling and refreshing calls add no items
 * to a tree that has no window.
 */
#include "PlaybackTree.h"

#include "devices/OrganizationTreeFill.h"
#include "model/XmlNames.h"

void ShowPlaybackTreeInfoTip(CMyTreeCtrl& tree, NMHDR* notify, LRESULT* result)
{
    *result = 0;
    auto* tip = reinterpret_cast<NMTVGETINFOTIPW*>(notify);
    CString text;
    // Text is built and written only when the notice brings a buffer with room.
    if (tip->pszText != nullptr && tip->cchTextMax > 0 && tree.BuildItemInfoTip(tip->hItem, text))
        CopyFixedText(tip->pszText, static_cast<std::size_t>(tip->cchTextMax), text.GetString());
}

void FillPlaybackTree(CMyTreeCtrl& tree, int kinds, int streamMask)
{
    // Runs before the window check, so the item maps are emptied even when no fill follows.
    tree.ClearItemMaps();
    if (tree.GetSafeHwnd() == nullptr)
        return;
    FillOrganizationTree(
        {.tree = &tree, .purpose = ORG_TREE_PURPOSE_PLAYBACK, .kinds = kinds, .streamMask = streamMask});
}

void RefreshPlaybackTreeDevice(CMyTreeCtrl& tree, int kinds, int streamMask, const char* deviceId)
{
    if (deviceId != nullptr && tree.GetSafeHwnd() != nullptr)
        RefreshDeviceTreeItem(ORG_TREE_PURPOSE_PLAYBACK, streamMask, kinds, &tree, deviceId);
}

void RefreshPlaybackTreeIcons(CMyTreeCtrl& tree, int streamMask)
{
    if (tree.GetSafeHwnd() == nullptr)
        return;
    RefreshAllDeviceTreeItems(&tree, ORG_TREE_PURPOSE_PLAYBACK, streamMask);
}
