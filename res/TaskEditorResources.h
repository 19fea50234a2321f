#pragma once
// The resources of the monitoring-task editors: the task editor (dialog 140) with its dwell menu
// (192) and the plan editor (dialog 141). Registered once, by the first editor that is created.

#include "win/Types.h"

constexpr UINT IDD_TASK_DIALOG = 140;
constexpr UINT IDR_TASK_MENU = 192;

// Controls of the task editor.
constexpr int IDC_TASK_CLEAR = 145;
constexpr int IDC_TASK_ADD = 1202;
constexpr int IDC_TASK_NAME_LABEL = 1203;
constexpr int IDC_TASK_COMBO = 1204;
constexpr int IDC_TASK_REMOVE = 1205;
constexpr int IDC_TASK_LAYOUT = 1206;
constexpr int IDC_TASK_TREE_LABEL = 1207;
constexpr int IDC_TASK_TREE = 1208;
constexpr int IDC_TASK_TABS_LABEL = 1209;
constexpr int IDC_TASK_TABS = 1210;
constexpr int IDC_TASK_SAVE = 1211;
constexpr int IDC_TASK_CANCEL = 1212;
constexpr int IDC_TASK_EXIT = 1213;
constexpr int IDC_TASK_UP = 1214;
constexpr int IDC_TASK_DOWN = 1215;
constexpr int IDC_TASK_NAME_EDIT = 1216;
constexpr int IDC_TASK_NEW = 1225;
constexpr int IDC_TASK_MODIFY = 1226;
constexpr int IDC_TASK_DELETE = 1227;
constexpr int IDC_TASK_DEFAULT = 1228;
constexpr int IDC_TASK_LIST = 1233;
// The dwell menu's items.
constexpr UINT ID_TASK_DWELL_WINDOW = 32819;
constexpr UINT ID_TASK_DWELL_ALL = 32820;

constexpr UINT IDD_PLAN_DIALOG = 141;

// Controls of the plan editor; it shares the ids of New, Mod, Del, >>, <<, Up, Down, Save,
// Cancel and Exit with the task editor.
constexpr int IDC_PLAN_CLEAR = 146;
constexpr int IDC_PLAN_NAME_LABEL = 1217;
constexpr int IDC_PLAN_COMBO = 1218;
constexpr int IDC_PLAN_TASKS = 1219;
constexpr int IDC_PLAN_TASKS_LABEL = 1220;
constexpr int IDC_PLAN_ENTRIES = 1221;
constexpr int IDC_PLAN_NAME_EDIT = 1222;
constexpr int IDC_PLAN_ENTRIES_LABEL = 1224;

// The running-tasks panel: a child of the main working dialog with its two lists.
constexpr UINT IDD_MONITOR_DIALOG = 243;
constexpr int IDC_MONITOR_TASKS = 1287;
constexpr int IDC_MONITOR_PLANS = 1288;

// The task and plan picker of a plan-file import.
constexpr UINT IDD_SELECT_TASK_DIALOG = 212;
constexpr int IDC_SELECT_OK = 1212;
constexpr int IDC_SELECT_TASKS_HEADING = 1213;
constexpr int IDC_SELECT_PLANS_HEADING = 1214;
constexpr int IDC_SELECT_FIRST_TASK_BOX = 4750;
constexpr int IDC_SELECT_FIRST_PLAN_BOX = 4846;

// The save-as-task dialog of the main view and the save-as-model dialog of the TV-wall send dialog.
constexpr UINT IDD_SAVE_TO_TASK_DIALOG = 1504;
constexpr int IDC_SAVE_TASK_CANCEL = 1503;
constexpr int IDC_SAVE_TASK_SAVE = 1505;
constexpr int IDC_SAVE_TASK_NAME = 1506;
constexpr UINT IDD_SAVE_TO_VMS_DIALOG = 206;
constexpr int IDC_SAVE_VMS_OK = 145;
constexpr int IDC_SAVE_VMS_NAME = 1163;

void RegisterTaskEditorResources();
