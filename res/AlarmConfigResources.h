#pragma once
// The templates of the alarm configuration dialogs: the alarm task dialog (112) with its iDms
// kind chooser (246), the alarm plan dialog (119), the global alarm settings (113), the relation
// editor (114) with its alarm-type chooser (195), linked-camera editors (196, 199, 115) and output
// editor (200), and the alarm output list (175). Registered once, by the first dialog that is
// created.

#include "win/Types.h"

constexpr UINT IDD_CONFIG_ALARM = 112;
constexpr UINT IDD_GLOBAL_ALARM = 113;
constexpr UINT IDD_RELATE_ALARM = 114;
constexpr UINT IDD_ALARM_RELATE_CHANNEL = 115;
constexpr UINT IDD_ALARM_PLAN = 119;
constexpr UINT IDD_ALARM_OUT = 175;
constexpr UINT IDD_RESELECT_TYPE = 195;
constexpr UINT IDD_RELATE_CHANNEL = 196;
constexpr UINT IDD_RELATE_CHANNEL_TREE = 199;
constexpr UINT IDD_ALARM_OUT_CONFIG = 200;
constexpr UINT IDD_CONFIG_IDMS = 246;

// The alarm task dialog.
constexpr int IDC_ALARMTASK_NEW = 145;
constexpr int IDC_ALARMTASK_COMBO = 1028;
constexpr int IDC_ALARMTASK_NAME_EDIT = 1136;
constexpr int IDC_ALARMTASK_TREE = 1021;
constexpr int IDC_ALARMTASK_LIST = 1015;
constexpr int IDC_ALARMTASK_MODIFY = 1034;
constexpr int IDC_ALARMTASK_DELETE = 1029;
constexpr int IDC_ALARMTASK_ADD = 1030;
constexpr int IDC_ALARMTASK_REMOVE = 1031;
constexpr int IDC_ALARMTASK_SAVE = 1037;
constexpr int IDC_ALARMTASK_CANCEL = 1035;
constexpr int IDC_ALARMTASK_EXIT = 1036;

// The alarm plan dialog.
constexpr int IDC_ALARMPLAN_ENTRIES = 1076;
constexpr int IDC_ALARMPLAN_TASKS = 1077;
constexpr int IDC_ALARMPLAN_NEW = 1078;
constexpr int IDC_ALARMPLAN_MODIFY = 1079;
constexpr int IDC_ALARMPLAN_DELETE = 1080;
constexpr int IDC_ALARMPLAN_SAVE = 1081;
constexpr int IDC_ALARMPLAN_EXIT = 1082;
constexpr int IDC_ALARMPLAN_COMBO = 1083;
constexpr int IDC_ALARMPLAN_CANCEL = 1084;
constexpr int IDC_ALARMPLAN_NAME_EDIT = 1137;
constexpr int IDC_ALARMPLAN_ADD = 145;
constexpr int IDC_ALARMPLAN_REMOVE = 1228;

// The global alarm settings.
constexpr int IDC_GLOBAL_TABS = 1126;
constexpr int IDC_GLOBAL_AUDIO = 1041;
constexpr int IDC_GLOBAL_SOUND_FILE = 1042;
constexpr int IDC_GLOBAL_BROWSE = 1043;
constexpr int IDC_GLOBAL_AUDITION = 1044;
constexpr int IDC_GLOBAL_AUDIO_SPAN = 1045;
constexpr int IDC_GLOBAL_AUDIO_FIXED = 1056;
constexpr int IDC_GLOBAL_AUDIO_SECONDS = 1058;
constexpr int IDC_GLOBAL_VIDEO = 1046;
constexpr int IDC_GLOBAL_VIDEO_SPAN = 1047;
constexpr int IDC_GLOBAL_VIDEO_FIXED = 1055;
constexpr int IDC_GLOBAL_VIDEO_SECONDS = 1057;
constexpr int IDC_GLOBAL_ASSIST = 1048;
constexpr int IDC_GLOBAL_ASSIST_SPAN = 1049;
constexpr int IDC_GLOBAL_ASSIST_FIXED = 1050;
constexpr int IDC_GLOBAL_ASSIST_SECONDS = 1051;
constexpr int IDC_GLOBAL_REPORT = 1052;
constexpr int IDC_GLOBAL_SAVE = 1053;
constexpr int IDC_GLOBAL_POPUP = 1054;
constexpr int IDC_GLOBAL_OK = 1059;
constexpr int IDC_GLOBAL_EXIT = 1061;
constexpr int IDC_GLOBAL_MAP = 1062;
constexpr int IDC_GLOBAL_OUTPUT = 1063;
constexpr int IDC_GLOBAL_RECORD = 1244;
constexpr int IDC_GLOBAL_RECORD_MINUTES = 1317;
constexpr int IDC_GLOBAL_WALL_COMBO = 1178;
constexpr int IDC_GLOBAL_WALL_LABEL = 1179;
constexpr int IDC_GLOBAL_WALL_GROUP = 1180;
// The window-count buttons 1, 4, 9, 16, 25 and 36.
constexpr int IDC_GLOBAL_SPLIT_FIRST = 4744;

// The iDms kind chooser.
constexpr int IDC_IDMS_LIST = 1297;
constexpr int IDC_IDMS_OK = 145;
constexpr int IDC_IDMS_CANCEL = 146;

// The relation editor.
constexpr int IDC_RELATE_TREE = 1021;
constexpr int IDC_RELATE_LIST = 1015;
constexpr int IDC_RELATE_ADD = 145;
constexpr int IDC_RELATE_DELETE = 1065;
constexpr int IDC_RELATE_SAVE = 1063;
constexpr int IDC_RELATE_OK = 1036;
constexpr int IDC_RELATE_EXIT = 1064;

// The linked-camera editor and its channel tree.
constexpr int IDC_RELATE_CHANNEL_LIST = 1130;
constexpr int IDC_RELATE_CHANNEL_OK = 145;
constexpr int IDC_RELATE_CHANNEL_CANCEL = 146;
constexpr int IDC_RELATE_CHANNEL_TREE = 1135;

// The second linked-camera picker.
constexpr int IDC_PICKER_LIST = 1067;
constexpr int IDC_PICKER_TREE = 1068;
constexpr int IDC_PICKER_OK = 1069;
constexpr int IDC_PICKER_ADD = 1070;
constexpr int IDC_PICKER_REMOVE = 145;
constexpr int IDC_PICKER_EXIT = 1036;

// The output editor of a relation.
constexpr int IDC_OUTCFG_OK = 1140;
constexpr int IDC_OUTCFG_CANCEL = 1141;
constexpr int IDC_OUTCFG_TABS = 1142;
constexpr int IDC_OUTCFG_ADD = 1143;
constexpr int IDC_OUTCFG_DELETE = 1144;
constexpr int IDC_OUTCFG_TTS_LIST = 1139;
constexpr int IDC_OUTCFG_SEND_LIST = 1145;
constexpr int IDC_OUTCFG_WALL_LABEL = 1185;
constexpr int IDC_OUTCFG_WALL_COMBO = 1186;
constexpr int IDC_OUTCFG_WINDOW_LABEL = 1328;
constexpr int IDC_OUTCFG_WINDOW = 1329;
constexpr int IDC_OUTCFG_SECOND_LABEL = 1332;
constexpr int IDC_OUTCFG_SECOND = 1333;
// The CDS boxes made at load: 1207 + n.
constexpr int IDC_OUTCFG_FIRST_CDS = 1207;

// The alarm output list.
constexpr int IDC_ALARMOUT_LIST = 1089;
constexpr int IDC_ALARMOUT_ADD = 145;
constexpr int IDC_ALARMOUT_DELETE = 146;
constexpr int IDC_ALARMOUT_SAVE = 147;
constexpr int IDC_ALARMOUT_QUIT = 148;

// The alarm-type chooser.
constexpr int IDC_TYPE_DETECT = 1128;
constexpr int IDC_TYPE_COVER = 1077;
constexpr int IDC_TYPE_LOSE = 1078;
constexpr int IDC_TYPE_DISCONNECT = 1081;
constexpr int IDC_TYPE_HOST = 1080;
constexpr int IDC_TYPE_EXTERNAL = 1079;
constexpr int IDC_TYPE_OK = 1228;
constexpr int IDC_TYPE_CANCEL = 146;

void RegisterAlarmConfigResources();
