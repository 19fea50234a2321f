#pragma once
// Codes of the command and event records exchanged with the device-logic library, and of the
// program's own notices that travel through the same queue. A request and the event that answers
// it carry the same code.

// Login, organisation and users.
constexpr int LOGIC_CMD_LOGIN = 101;
constexpr int LOGIC_CMD_ORGANIZATION_READY = 103;
constexpr int LOGIC_CMD_USER_DELETED = 104;

// Live video and recording.
constexpr int LOGIC_CMD_OPEN_VIDEO = 201;
constexpr int LOGIC_CMD_TASK_SWITCH = 202;
constexpr int LOGIC_CMD_CLOSE_VIDEO = 203;
constexpr int LOGIC_CMD_START_LOCAL_RECORD = 206;
constexpr int LOGIC_CMD_STOP_LOCAL_RECORD = 207;
constexpr int LOGIC_CMD_STREAM_STATUS = 209;
constexpr int LOGIC_CMD_START_TALK_RECORD = 210;
constexpr int LOGIC_CMD_TALK_WITH_VIDEO = 211;
constexpr int LOGIC_CMD_START_PLAN_RECORD = 212;
constexpr int LOGIC_CMD_STOP_PLAN_RECORD = 213;
constexpr int LOGIC_CMD_VIDEO_CONFIG_CHANGED = 214;
constexpr int LOGIC_CMD_STORAGE_FULL = 215;
constexpr int LOGIC_CMD_START_ZOOM = 216;
constexpr int LOGIC_CMD_UPDATE_ZOOM = 217;

// Maps.
constexpr int LOGIC_CMD_MAP_DOWNLOAD = 301;
constexpr int LOGIC_CMD_MAP_PICTURE = 302;
constexpr int LOGIC_CMD_MAP_RESULT = 303;
constexpr int LOGIC_CMD_MAP_CONFIG_CHANGED = 304;

// Devices, users and update.
constexpr int LOGIC_CMD_DEVICE_LIST_CHANGED = 402;
constexpr int LOGIC_CMD_DEVICE_STATE = 403;
constexpr int LOGIC_CMD_SERVER_STATE = 404;
constexpr int LOGIC_CMD_ALARM_HOST_STATE = 405;
constexpr int LOGIC_CMD_CHANGE_PASSWORD = 408;
constexpr int LOGIC_CMD_DEVICE_NOTICE = 409;
constexpr int LOGIC_CMD_SOFTWARE_UPDATE = 410;
constexpr int LOGIC_CMD_UPDATE_PROGRESS = 411;
constexpr int LOGIC_CMD_IDMS_STATE = 413;
constexpr int LOGIC_CMD_REBOOT_DEVICE = 416;
constexpr int LOGIC_CMD_GET_DEVICE_TIME = 417;
constexpr int LOGIC_CMD_TIME_SYNC = 418;
constexpr int LOGIC_CMD_ADMIN_DEVICE_LOGIN = 420;
constexpr int LOGIC_CMD_DEVICE_STATUS = 421;
constexpr int LOGIC_CMD_DEVICE_INFO_LIST = 423;

// Record search, playback, download and slices.
constexpr int LOGIC_CMD_QUERY_RECORDS = 501;
constexpr int LOGIC_CMD_START_PLAYBACK = 502;
constexpr int LOGIC_CMD_PAUSE_PLAYBACK = 503;
constexpr int LOGIC_CMD_STOP_PLAYBACK = 504;
constexpr int LOGIC_CMD_SEEK_PLAYBACK = 505;
constexpr int LOGIC_CMD_PLAYBACK_POS = 506;
constexpr int LOGIC_CMD_START_CLIP_RECORD = 507;
constexpr int LOGIC_CMD_STOP_CLIP_RECORD = 508;
constexpr int LOGIC_CMD_START_DOWNLOAD = 509;
constexpr int LOGIC_CMD_STOP_DOWNLOAD = 510;
constexpr int LOGIC_CMD_DOWNLOAD_PROGRESS = 511;
constexpr int LOGIC_CMD_PLAYBACK_NOTICE = 512;
// Slice analysis: open a record at a slice's begin in a slice window (513, answered by 515), end
// the slice work of one or every slice window (514), show a slice window's picture in a zoom
// window (516) and take it out again (517, answered by event 517).
constexpr int LOGIC_CMD_OPEN_SLICE = 513;
constexpr int LOGIC_CMD_END_SLICES = 514;
constexpr int LOGIC_CMD_SLICE_OPENED = 515;
constexpr int LOGIC_CMD_SHOW_SLICE_ZOOM = 516;
constexpr int LOGIC_CMD_HIDE_SLICE_ZOOM = 517;
constexpr int LOGIC_CMD_RETARGET_PLAYBACK = 518;
constexpr int LOGIC_CMD_ROOM_PLAYBACK = 519;

// PTZ.
constexpr int LOGIC_CMD_PTZ_MOVE = 601;
constexpr int LOGIC_CMD_PTZ_LENS = 602;
constexpr int LOGIC_CMD_PTZ_EXTENDED = 603;
constexpr int LOGIC_CMD_PRESET_LIST = 604;
constexpr int LOGIC_CMD_CRUISE_CONFIG = 605;
constexpr int LOGIC_CMD_CRUISE_RESULT = 606;
constexpr int LOGIC_CMD_PTZ_PARAMETER = 607;
constexpr int LOGIC_CMD_SWITCH_OUTPUT = 608;

// Voice talk.
constexpr int LOGIC_CMD_START_TALK = 701;
constexpr int LOGIC_CMD_STOP_TALK = 702;
constexpr int LOGIC_CMD_STOP_TALK_RECORD = 703;
constexpr int LOGIC_CMD_TALK_NO_VIDEO = 704;

// Alarms.
constexpr int LOGIC_CMD_DEVICE_ALARM = 801;
constexpr int LOGIC_CMD_ALARM_CENTRE_LINKAGE = 802;
constexpr int LOGIC_CMD_ALARM_HOST_ALARM = 803;
constexpr int LOGIC_CMD_ALARM_REPORT = 804;
constexpr int LOGIC_CMD_ALARM_VERIFY = 805;
constexpr int LOGIC_CMD_ARM_STATE = 806;
constexpr int LOGIC_CMD_IDMS_ALARM = 807;
constexpr int LOGIC_CMD_ALARM_CENTRE_NOTICE = 808;

// TV wall, VMS and Tunnel messages.
constexpr int LOGIC_CMD_VMS_SEND = 901;
constexpr int LOGIC_CMD_SEND_TO_MATRIX = 902;
constexpr int LOGIC_CMD_TVWALL_DATA = 903;
constexpr int LOGIC_CMD_TVWALL_PICTURE = 904;
constexpr int LOGIC_CMD_TVWALL_CHANGED = 905;
constexpr int LOGIC_CMD_TUNNEL_MESSAGE = 906;
constexpr int LOGIC_CMD_VMS_TALK = 907;
constexpr int LOGIC_CMD_TVWALL_CONFIG_CHANGED = 908;

// Operation-log entries (requests only).
constexpr int LOGIC_CMD_LOG_OPEN_TASK = 1001;
constexpr int LOGIC_CMD_LOG_STOP_TASK = 1002;
constexpr int LOGIC_CMD_LOG_PAUSE_TASK = 1003;
constexpr int LOGIC_CMD_LOG_RENEW_TASK = 1004;
constexpr int LOGIC_CMD_LOG_START_PLAN = 1005;
constexpr int LOGIC_CMD_LOG_STOP_PLAN = 1006;
constexpr int LOGIC_CMD_LOG_NEW_PLAN = 1007;
constexpr int LOGIC_CMD_LOG_MODIFY_PLAN = 1008;
constexpr int LOGIC_CMD_LOG_DELETE_PLAN = 1009;
constexpr int LOGIC_CMD_LOG_NEW_TASK = 1010;
constexpr int LOGIC_CMD_LOG_MODIFY_TASK = 1011;
constexpr int LOGIC_CMD_LOG_DELETE_TASK = 1012;
constexpr int LOGIC_CMD_LOG_NEW_ALARM_CONFIG = 1013;
constexpr int LOGIC_CMD_LOG_MODIFY_ALARM_CONFIG = 1014;
constexpr int LOGIC_CMD_LOG_DELETE_ALARM_CONFIG = 1015;
constexpr int LOGIC_CMD_LOG_START_ALARM_CONFIG = 1016;
constexpr int LOGIC_CMD_LOG_STOP_ALARM_CONFIG = 1017;
constexpr int LOGIC_CMD_LOG_NEW_ALARM_PLAN = 1018;
constexpr int LOGIC_CMD_LOG_MODIFY_ALARM_PLAN = 1019;
constexpr int LOGIC_CMD_LOG_DELETE_ALARM_PLAN = 1020;
constexpr int LOGIC_CMD_LOG_START_ALARM_PLAN = 1021;
constexpr int LOGIC_CMD_LOG_STOP_ALARM_PLAN = 1022;
constexpr int LOGIC_CMD_LOG_MODIFY_GLOBAL = 1023;
constexpr int LOGIC_CMD_LOG_MODIFY_RELATE = 1024;
constexpr int LOGIC_CMD_LOG_LOGIN = 1026;
constexpr int LOGIC_CMD_LOG_LOGOUT = 1027;
constexpr int LOGIC_CMD_LOG_START_REALPLAY = 1028;
constexpr int LOGIC_CMD_LOG_STOP_REALPLAY = 1029;
constexpr int LOGIC_CMD_LOG_START_PLAYBACK = 1030;
constexpr int LOGIC_CMD_LOG_STOP_PLAYBACK = 1031;
constexpr int LOGIC_CMD_LOG_START_TALK = 1032;
constexpr int LOGIC_CMD_LOG_STOP_TALK = 1033;
constexpr int LOGIC_CMD_LOG_ALARM = 1034;
constexpr int LOGIC_CMD_LOG_ALARM_CONFIRM = 1035;
constexpr int LOGIC_CMD_LOG_ARM_STATE = 1036;
constexpr int LOGIC_CMD_LOG_RECORD_QUERY = 1037;
constexpr int LOGIC_CMD_LOG_CAPTURE_PICTURE = 1038;
constexpr int LOGIC_CMD_LOG_START_RECORD = 1039;
constexpr int LOGIC_CMD_LOG_STOP_RECORD = 1040;
constexpr int LOGIC_CMD_LOG_ALARM_CENTRE = 1041;

// Face detection: 1101 starts it on a channel (its answer carries the detection value), 1102
// stops it, 1103 reports one detected face.
constexpr int LOGIC_CMD_FACE_DETECT_START = 1101;
constexpr int LOGIC_CMD_FACE_DETECT_STOP = 1102;
constexpr int LOGIC_CMD_FACE_RESULT = 1103;

// The program's own notices; never sent to the library.
constexpr int LOGIC_CMD_RUNNER_TEXT = 1524;
constexpr int LOGIC_CMD_ALARM_TREE_LOADED = 1525;
constexpr int LOGIC_CMD_ALARM_TASKS_SAVED = 1526;
constexpr int LOGIC_CMD_ALARM_ARMING_APPLIED = 1527;
constexpr int LOGIC_CMD_ALARM_GLOBAL_SAVED = 1528;
constexpr int LOGIC_CMD_ALARM_GLOBAL_LOADED = 1529;
constexpr int LOGIC_CMD_ALARM_CONFIG_STATE = 1530;
constexpr int LOGIC_CMD_ALARM_RELATIONS_SAVED = 1531;
constexpr int LOGIC_CMD_ALARM_RELATIONS_LOADED = 1532;
constexpr int LOGIC_CMD_ALARM_EVENT = 1536;
constexpr int LOGIC_CMD_ALARM_LINKAGE_STEP = 1537;
constexpr int LOGIC_CMD_ALARM_STATE_CHANGED = 1538;
constexpr int LOGIC_CMD_ALARM_REPORT_EMPTY = 1539;
constexpr int LOGIC_CMD_ALARM_PLANS_LOADED = 1540;
constexpr int LOGIC_CMD_ALARM_PLANS_SAVED = 1541;
constexpr int LOGIC_CMD_ALARM_PLAN_STATE = 1542;
constexpr int LOGIC_CMD_ALARM_NOTICE = 1543;
constexpr int LOGIC_CMD_ALARM_SOURCE_UPDATE = 1544;
constexpr int LOGIC_CMD_ALARM_LINKAGE_REPORT = 1545;
constexpr int LOGIC_CMD_ALARM_CMD7_DONE = 1547;
constexpr int LOGIC_CMD_ALARM_CMD33_DONE = 1548;
constexpr int LOGIC_CMD_ALARM_RELATION_EVENT = 1549;
constexpr int LOGIC_CMD_ALARM_PACKAGE_IMPORTED = 1550;
constexpr int LOGIC_CMD_ALARM_LINKAGE_DONE = 1551;
constexpr int LOGIC_CMD_ALARM_LINKAGE_LAST = 1552;
// The day split of a local recording could not make the day folder.
constexpr int LOGIC_CMD_LOCAL_RECORD_PATH_WRONG = 1553;

// An event of the library handled like 301.
constexpr int LOGIC_CMD_EXTENDED_NOTICE = 1000401;

// The alarm engine names two of its notices differently.
constexpr int LOGIC_CMD_ALARM_TASKS_LOADED = LOGIC_CMD_ALARM_TREE_LOADED;
constexpr int LOGIC_CMD_ALARM_TASK_SHOW = LOGIC_CMD_ALARM_RELATION_EVENT;
