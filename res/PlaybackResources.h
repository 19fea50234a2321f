#pragma once
// The resources of the playback module: the playback page (dialog 103), the month calendar
// (dialog 106), the hour-and-minute bar (dialog 107), the module's window (dialog 110) and the
// page's full-screen tool bar (dialog 245). Registered by each window before it is created.

#include "win/Types.h"

constexpr UINT IDD_PLAYBACK_PAGE = 103;
constexpr UINT IDD_PLAYBACK_MONTH = 106;
constexpr UINT IDD_PLAYBACK_TIME_BAR = 107;
constexpr UINT IDD_PLAYBACK_MODULE = 110;
constexpr UINT IDD_PLAYBACK_TOOL_BAR = 245;
constexpr UINT IDD_PLAYBACK_ZOOM = 315;
constexpr UINT IDD_LOCAL_FILE_ZOOM = 322;

// Controls of the playback page's template.
constexpr int IDC_PLAYBACK_GRID = 1002;
constexpr int IDC_PLAYBACK_TREE = 1257;
constexpr int IDC_PLAYBACK_LIST = 1258;
constexpr int IDC_PLAYBACK_SOURCE_LABEL = 1289;
constexpr int IDC_PLAYBACK_TYPE_LABEL = 1290;
constexpr int IDC_PLAYBACK_CARD_LABEL = 1352;

void RegisterPlaybackResources();
