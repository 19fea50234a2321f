#pragma once
// The resources of the workstation settings: the local settings dialog (dialog 144). Registered
// when the dialog is first made.

#include "win/Types.h"

constexpr UINT IDD_LOCAL_SET_DIALOG = 144;

// Buttons of every page and the page tabs.
constexpr int IDC_LOCAL_SAVE = 1211;
constexpr int IDC_LOCAL_CANCEL = 1212;
constexpr int IDC_LOCAL_RETURN = 1256;
constexpr int IDC_LOCAL_TAB = 1215;

// "RecordConfig": the four folders (label, edit, browse, default), record time, talk recording.
constexpr int IDC_LOCAL_RECORD_LABEL = 1235;
constexpr int IDC_LOCAL_PICTURE_LABEL = 1236;
constexpr int IDC_LOCAL_TALK_LABEL = 1249;
constexpr int IDC_LOCAL_DOWNLOAD_LABEL = 1251;
constexpr int IDC_LOCAL_RECORD_PATH = 1242;
constexpr int IDC_LOCAL_PICTURE_PATH = 1243;
constexpr int IDC_LOCAL_TALK_PATH = 1250;
constexpr int IDC_LOCAL_DOWNLOAD_PATH = 1252;
constexpr int IDC_LOCAL_RECORD_BROWSE = 2007;
constexpr int IDC_LOCAL_PICTURE_BROWSE = 2006;
constexpr int IDC_LOCAL_TALK_BROWSE = 2008;
constexpr int IDC_LOCAL_DOWNLOAD_BROWSE = 2009;
constexpr int IDC_LOCAL_RECORD_DEFAULT = 145;
constexpr int IDC_LOCAL_PICTURE_DEFAULT = 146;
constexpr int IDC_LOCAL_TALK_DEFAULT = 147;
constexpr int IDC_LOCAL_DOWNLOAD_DEFAULT = 148;
constexpr int IDC_LOCAL_RECORD_TIME_LABEL = 1216;
constexpr int IDC_LOCAL_RECORD_TIME = 1038;
constexpr int IDC_LOCAL_RECORD_TIME_UNIT = 1219;
constexpr int IDC_LOCAL_TALK_RECORD_LABEL = 1247;
constexpr int IDC_LOCAL_TALK_RECORD = 1078;

// "DisplayConfig".
constexpr int IDC_LOCAL_TOOLBAR_LABEL = 1248;
constexpr int IDC_LOCAL_TOOLBAR = 1079;
constexpr int IDC_LOCAL_DEVICE_NAMES_LABEL = 1240;
constexpr int IDC_LOCAL_DEVICE_NAMES = 1076;
constexpr int IDC_LOCAL_MAP_SHOW_LABEL = 1125;
constexpr int IDC_LOCAL_FULL_SHOW = 1077;
constexpr int IDC_LOCAL_LOG_COUNT_LABEL = 1217;
constexpr int IDC_LOCAL_LOG_COUNT = 1040;
constexpr int IDC_LOCAL_LOG_COUNT_UNIT = 1220;
constexpr int IDC_LOCAL_PROTOCOL_NOW = 1237;
constexpr int IDC_LOCAL_PROTOCOL_LABEL = 1238;
constexpr int IDC_LOCAL_PROTOCOL = 1244;

// "SystemConfig".
constexpr int IDC_LOCAL_START_SCREEN_LABEL = 1234;
constexpr int IDC_LOCAL_START_SCREEN = 1239;
constexpr int IDC_LOCAL_TREE_LEVEL_LABEL = 1241;
constexpr int IDC_LOCAL_TREE_LEVEL = 1041;
constexpr int IDC_LOCAL_TREE_LEVEL_INFO = 1221;
constexpr int IDC_LOCAL_PAGES_LABEL = 1253;
constexpr int IDC_LOCAL_MANAGE_PAGE_LABEL = 1255;
constexpr int IDC_LOCAL_MANAGE_PAGE = 1254;
constexpr int IDC_LOCAL_PLAYBACK_PAGE_LABEL = 1257;
constexpr int IDC_LOCAL_PLAYBACK_PAGE = 1260;
constexpr int IDC_LOCAL_MAP_PAGE_LABEL = 1258;
constexpr int IDC_LOCAL_MAP_PAGE = 1261;
constexpr int IDC_LOCAL_ALARM_PAGE_LABEL = 1259;
constexpr int IDC_LOCAL_ALARM_PAGE = 1262;
constexpr int IDC_LOCAL_AUTO_TASK_LABEL = 1245;
constexpr int IDC_LOCAL_AUTO_TASK = 1246;
constexpr int IDC_LOCAL_SYSTEM_STYLE_LABEL = 1218;
constexpr int IDC_LOCAL_START_FULL_SCREEN = 1074;
constexpr int IDC_LOCAL_START_UP = 1075;

// "Others".
constexpr int IDC_LOCAL_PLAYBACK_BEFORE_LABEL = 1266;
constexpr int IDC_LOCAL_PLAYBACK_BEFORE = 1264;
constexpr int IDC_LOCAL_PLAYBACK_BEFORE_UNIT = 1267;
constexpr int IDC_LOCAL_INTERVAL_LABEL = 1268;
constexpr int IDC_LOCAL_INTERVAL = 1269;
constexpr int IDC_LOCAL_INTERVAL_UNIT = 1270;
constexpr int IDC_LOCAL_BOUND_LABEL = 1271;
constexpr int IDC_LOCAL_BOUND = 1272;
constexpr int IDC_LOCAL_BOUND_UNIT = 1273;
constexpr int IDC_LOCAL_STATE_LABEL = 1274;
constexpr int IDC_LOCAL_STATE_RECORD = 1080;  // then Detect, Cover, Lose, External
constexpr int IDC_LOCAL_LANGUAGE_LABEL = 1276;
constexpr int IDC_LOCAL_LANGUAGE = 1275;

// "ScreenOut": the on-screen display of the video panes.
constexpr int IDC_LOCAL_OSD_BACK_LABEL = 1300;
constexpr int IDC_LOCAL_OSD_BACK = 149;
constexpr int IDC_LOCAL_OSD_TEXT_LABEL = 1301;
constexpr int IDC_LOCAL_OSD_TEXT = 150;
constexpr int IDC_LOCAL_OSD_SIZE_LABEL = 1302;
constexpr int IDC_LOCAL_OSD_SIZE = 1093;  // Big, Middle, Small
constexpr int IDC_LOCAL_OSD_POSITION_LABEL = 1303;
constexpr int IDC_LOCAL_OSD_POSITION = 1096;  // LeftU, LeftD, Mid, RightU, RightD
constexpr int IDC_LOCAL_OSD_ENABLE_LABEL = 1304;
constexpr int IDC_LOCAL_OSD_ENABLE = 1101;  // Enable, Disable

// The serial keyboard: labels 1305..1309, lists port, baud rate, parity, data bits, stop bits.
constexpr int IDC_LOCAL_SERIAL_LABEL = 1305;
constexpr int IDC_LOCAL_SERIAL_PORT = 1106;
constexpr int IDC_LOCAL_SERIAL_BAUD = 1107;
constexpr int IDC_LOCAL_SERIAL_PARITY = 1108;
constexpr int IDC_LOCAL_SERIAL_BYTE_SIZE = 1109;
constexpr int IDC_LOCAL_SERIAL_STOP_BITS = 1110;

// "About".
constexpr int IDC_LOCAL_VERSION = 1311;

void RegisterLocalSetResources();

// The rights dialog (dialog 214): the tree of rights and its buttons.
constexpr UINT IDD_LICENSED_TO_DIALOG = 214;
constexpr int IDC_LICENSED_TREE = 1233;
constexpr int IDC_LICENSED_SELECT_ALL = 145;

void RegisterLicensedToResources();

// The unlock dialog (dialog 148): title, prompt, password edit and its two buttons.
constexpr UINT IDD_UNLOCK_DIALOG = 148;
constexpr int IDC_UNLOCK_OK = 1062;
constexpr int IDC_UNLOCK_CANCEL = 1063;
constexpr int IDC_UNLOCK_EDIT = 1064;
constexpr int IDC_UNLOCK_TITLE = 1065;
constexpr int IDC_UNLOCK_PROMPT = 1066;

// The password dialog (dialog 149): old, new and repeated password, OK and Cancel.
constexpr UINT IDD_PASSWORD_DIALOG = 149;
constexpr int IDC_PASSWORD_OLD = 1076;
constexpr int IDC_PASSWORD_NEW = 1077;
constexpr int IDC_PASSWORD_COPY = 1078;
constexpr int IDC_PASSWORD_OK = 145;
constexpr int IDC_PASSWORD_CANCEL = 146;

void RegisterLockResources();
