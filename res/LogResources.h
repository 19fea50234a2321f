#pragma once
// The resources of the operation log: the log window (dialog 152) and its device picker pane
// (dialog 216). Registered once at start.

#include "win/Types.h"

constexpr UINT IDD_LOG_DIALOG = 152;
constexpr UINT IDD_LOG_TREE_DIALOG = 216;

// Controls of the log window.
constexpr int IDC_LOG_CLEAN = 145;
constexpr int IDC_LOG_CLEAR = 146;
constexpr int IDC_LOG_QUERY = 147;
constexpr int IDC_LOG_DELETE_ONE = 148;
constexpr int IDC_LOG_EXPORT = 149;
constexpr int IDC_LOG_LIST = 1078;
constexpr int IDC_LOG_TAB = 1079;
constexpr int IDC_LOG_START_TIME = 1084;
constexpr int IDC_LOG_END_TIME = 1085;
constexpr int IDC_LOG_START_DATE = 1095;
constexpr int IDC_LOG_END_DATE = 1096;
constexpr int IDC_LOG_TYPE_COMBO = 1117;
constexpr int IDC_LOG_DEVICE_EDIT = 1118;
constexpr int IDC_LOG_USER_COMBO = 1119;
constexpr int IDC_LOG_START_LABEL = 1291;
constexpr int IDC_LOG_END_LABEL = 1292;
constexpr int IDC_LOG_TYPE_LABEL = 1293;
constexpr int IDC_LOG_DEVICE_LABEL = 1294;
constexpr int IDC_LOG_USER_LABEL = 1295;
constexpr int IDC_LOG_TYPE_TREE = 1299;
// The picker pane's organisation tree.
constexpr int IDC_LOG_PICKER_TREE = 1239;

void RegisterLogResources();
