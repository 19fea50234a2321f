#pragma once
// The resources of PTZ control: the remote keypad (dialog 153), the PTZ panel (dialog 160), the
// preset list (dialog 161) and the cruise editor (dialog 171). Registered on first use.

#include "win/Types.h"

constexpr UINT IDD_REMOTE_KEYPAD = 153;
constexpr UINT IDD_PTZ_CONTROL = 160;
constexpr UINT IDD_SET_PRESET = 161;
constexpr UINT IDD_CRUISE = 171;

// The keypad's keys: "Exit" and the 29 keys that send a key code.
constexpr int IDC_REMOTE_EXIT = 1065;
constexpr int IDC_REMOTE_FIRST_KEY = 1066;
constexpr int IDC_REMOTE_LAST_KEY = 1094;

// The PTZ panel's controls. Both skins create the upper ones with the same ids.
constexpr int IDC_PTZ_UP = 1306;
constexpr int IDC_PTZ_LEFT_UP = 1307;
constexpr int IDC_PTZ_LEFT = 1308;
constexpr int IDC_PTZ_RIGHT = 1309;
constexpr int IDC_PTZ_LEFT_DOWN = 1410;
constexpr int IDC_PTZ_DOWN = 1411;
constexpr int IDC_PTZ_RIGHT_DOWN = 1412;
constexpr int IDC_PTZ_RIGHT_UP = 1413;
constexpr int IDC_PTZ_SIMULATE = 1414;
constexpr int IDC_PTZ_SIT = 1415;
constexpr int IDC_PTZ_ADD_ZOOM = 1416;
constexpr int IDC_PTZ_ADD_FOCUS = 1417;
constexpr int IDC_PTZ_REDUCE_ZOOM = 1419;
constexpr int IDC_PTZ_REDUCE_FOCUS = 1420;
constexpr int IDC_PTZ_ADD_IRIS = 1421;
constexpr int IDC_PTZ_REDUCE_IRIS = 1422;
constexpr int IDC_PTZ_SPEED = 1424;
constexpr int IDC_PTZ_MOVE_TO = 1425;
constexpr int IDC_PTZ_PRESET_SET = 1426;
constexpr int IDC_PTZ_TOUR = 1427;
constexpr int IDC_PTZ_CRUISE_SET = 1428;
constexpr int IDC_PTZ_LIGHT_ON = 1429;
constexpr int IDC_PTZ_LIGHT_OFF = 1430;
constexpr int IDC_PTZ_AUX1_ON = 1431;
constexpr int IDC_PTZ_AUX1_OFF = 1432;
constexpr int IDC_PTZ_AUX2_ON = 1433;
constexpr int IDC_PTZ_AUX2_OFF = 1434;
constexpr int IDC_PTZ_SWITCH = 1435;
constexpr int IDC_PTZ_PRESET_COMBO = 1455;
constexpr int IDC_PTZ_CRUISE_COMBO = 1477;
constexpr int IDC_PTZ_GROUP_PRESET = 5010;
constexpr int IDC_PTZ_GROUP_TOUR = 5011;
constexpr int IDC_PTZ_GROUP_AUX = 5012;
// Buttons of the compiled-in table that are never shown.
constexpr int IDC_PTZ_AUTO_TOUR = 145;
constexpr int IDC_PTZ_LINE_SCAN = 1245;
constexpr int IDC_PTZ_DESIGN_SCAN = 1228;

// The preset list.
constexpr int IDC_PRESET_SET = 1436;
constexpr int IDC_PRESET_DELETE = 1437;
constexpr int IDC_PRESET_NUMBER = 1438;
constexpr int IDC_PRESET_LIST = 1439;
constexpr int IDC_PRESET_NAME = 1440;

// The cruise editor.
constexpr int IDC_CRUISE_POINTS = 1028;
constexpr int IDC_CRUISE_PRESETS = 1029;
constexpr int IDC_CRUISE_ADD = 1202;
constexpr int IDC_CRUISE_REMOVE = 1205;
constexpr int IDC_CRUISE_PRESET_LABEL = 1207;
constexpr int IDC_CRUISE_POINTS_LABEL = 1209;
constexpr int IDC_CRUISE_SAVE = 1211;
constexpr int IDC_CRUISE_CANCEL = 1212;
constexpr int IDC_CRUISE_EXIT = 1213;
constexpr int IDC_CRUISE_UP = 1214;
constexpr int IDC_CRUISE_DOWN = 1215;
constexpr int IDC_CRUISE_NEW = 1225;
constexpr int IDC_CRUISE_MODIFY = 1226;
constexpr int IDC_CRUISE_DELETE = 1227;
constexpr int IDC_CRUISE_NAME_EDIT = 1504;
constexpr int IDC_CRUISE_NAMES = 1505;

void RegisterPtzResources();
