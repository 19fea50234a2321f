#pragma once
// The resources of the playback module's local-recording page (dialog 213): its tree, its result
// list, its four date and time pickers and its one-pane video grid, and the result list's pop-up menu 218; the skinned
// controls are made by the page's skin. Registered by the page before it is created.

#include "win/Types.h"

constexpr UINT IDD_LOCAL_FILE_SEARCH = 213;
constexpr UINT IDR_LOCAL_FILE_MENU = 218;

constexpr int IDC_LOCAL_FILE_TREE = 1222;
constexpr int IDC_LOCAL_FILE_LIST = 1223;
constexpr int IDC_LOCAL_START_DATE = 1084;
constexpr int IDC_LOCAL_START_TIME = 1235;
constexpr int IDC_LOCAL_END_DATE = 1088;
constexpr int IDC_LOCAL_END_TIME = 1236;
constexpr int IDC_LOCAL_FILE_GRID = 1002;
constexpr UINT ID_LOCAL_DELETE_FILE = 32834;
constexpr UINT ID_LOCAL_TO_AVI = 32880;

void RegisterLocalFileResources();
