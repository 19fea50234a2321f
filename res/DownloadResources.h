#pragma once
// The resources of the playback module's download page (dialog 111): its tree, its file list,
// the two labels, the two radio buttons and the two time pickers; the skinned controls are made in
// code. Registered by the page before it is created.

#include "win/Types.h"

constexpr UINT IDD_VIDEO_DOWNLOAD = 111;

constexpr int IDC_DOWNLOAD_TREE = 1021;
constexpr int IDC_DOWNLOAD_LIST = 1015;
constexpr int IDC_DOWNLOAD_SOURCE_LABEL = 1291;
constexpr int IDC_DOWNLOAD_TYPE_LABEL = 1292;
constexpr int IDC_DOWNLOAD_START_RADIO = 1086;
constexpr int IDC_DOWNLOAD_END_RADIO = 1087;
constexpr int IDC_DOWNLOAD_START_TIME = 1084;
constexpr int IDC_DOWNLOAD_END_TIME = 1088;

void RegisterDownloadResources();
