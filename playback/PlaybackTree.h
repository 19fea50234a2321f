#pragma once
// The organisation tree the playback module's pages share in shape: each page fills it with its own
// device kinds and stream mask, and keeps it current from the same notices.

#include "devices/MyTreeCtrl.h"

struct NMHDR;

// The tree's tool tip for the item the notice names.
void ShowPlaybackTreeInfoTip(CMyTreeCtrl& tree, NMHDR* notify, LRESULT* result);
// The whole tree again from the organisation, after a device-list change.
void FillPlaybackTree(CMyTreeCtrl& tree, int kinds, int streamMask);
// One device's item after its state changed.
void RefreshPlaybackTreeDevice(CMyTreeCtrl& tree, int kinds, int streamMask, const char* deviceId);
// Every device's channel icons.
void RefreshPlaybackTreeIcons(CMyTreeCtrl& tree, int streamMask);
