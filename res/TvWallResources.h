#pragma once
// The resources of the TV-wall windows: the TV-wall window (dialog 365), its decoder plan
// assignment dialog (368) and the send-to-VMS dialog (205). Registered once, by the first of them
// that is created.

#include "win/Types.h"

constexpr UINT IDD_TVWALL_DIALOG = 365;
constexpr int IDC_TVWALL_TREE = 1351;

constexpr UINT IDD_NVD_PLAN_DIALOG = 368;
constexpr int IDC_NVD_PLAN_LIST = 1286;
constexpr int IDC_NVD_ASSIGNED_LIST = 1350;
constexpr int IDC_NVD_ADD = 145;
constexpr int IDC_NVD_REMOVE = 1228;
constexpr int IDC_NVD_PROMPT = 1089;

constexpr UINT IDD_SEND_TO_VMS_DIALOG = 205;
constexpr int IDC_VMS_OK = 1152;
constexpr int IDC_VMS_CANCEL = 1153;
constexpr int IDC_VMS_LINE = 1154;
constexpr int IDC_VMS_SAVE = 1155;
constexpr int IDC_VMS_MODEL_LABEL = 1156;
constexpr int IDC_VMS_MODEL = 1157;
constexpr int IDC_VMS_REPLACE = 1158;
constexpr int IDC_VMS_ROUND = 1159;
constexpr int IDC_VMS_SYNCHRO = 1160;
constexpr int IDC_VMS_INTERVAL = 1162;
constexpr int IDC_VMS_CURRENT_WND = 1163;
constexpr int IDC_VMS_SHOWN_WND = 1164;
constexpr int IDC_VMS_ALL_WND = 1165;
constexpr int IDC_VMS_WALL = 1166;
constexpr int IDC_VMS_WALL_LABEL = 1167;
constexpr int IDC_VMS_METHOD_GROUP = 1169;
constexpr int IDC_VMS_INTERVAL_LABEL = 1170;
constexpr int IDC_VMS_TYPE_GROUP = 1171;
constexpr int IDC_VMS_DELETE = 1172;

void RegisterTvWallResources();
