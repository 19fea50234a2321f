#pragma once
// The local database library: one connection per database file, holding the local configuration
// record, the last login and the operation log. Results: 0 or more succeeded (the select calls
// give a row count), negative failed.

#include <cstddef>
#include <cstdint>

// The local configuration record, stored and handed back unchanged. Texts are 8-bit, NUL-terminated.
struct tagLocalConfig {
    char startScreen[36];
    std::int32_t treeLevel;
    std::int32_t monitors[4];        // main, playback, e-map, alarm centre
    std::int32_t autoTaskIndex;
    char autoTaskName[64];
    std::int32_t startFullScreen;
    std::int32_t readOnly;
    char recordPath[512];
    char picturePath[512];
    char talkPath[512];
    char downloadPath[512];
    std::int32_t recordMinutes;
    std::int32_t talkRecord;
    std::int32_t windowToolbar;
    std::int32_t mapDeviceNames;
    std::int32_t mapFullShow;
    std::int32_t logCount;
    std::int32_t transportMode;
    std::int32_t playbackBeforeMinutes;
    std::int32_t timeInterval;
    std::int32_t timeBound;
    std::int32_t stateSwitches[5];   // VideoRecord, Detect, Cover, Lose, External
    std::int32_t reserved;
    std::int32_t osdPosition;
    std::int32_t osdTextSize;
    std::int32_t osdDisabled;
    char osdBkColor[256];            // "%x" of the colour value
    char osdTextColor[256];
    std::int32_t serial[5];          // port, baud rate, parity, data bits, stop bits
};
static_assert(sizeof(tagLocalConfig) == 2788);
static_assert(offsetof(tagLocalConfig, treeLevel) == 36);
static_assert(offsetof(tagLocalConfig, monitors) == 40);
static_assert(offsetof(tagLocalConfig, autoTaskIndex) == 56);
static_assert(offsetof(tagLocalConfig, autoTaskName) == 60);
static_assert(offsetof(tagLocalConfig, startFullScreen) == 124);
static_assert(offsetof(tagLocalConfig, readOnly) == 128);
static_assert(offsetof(tagLocalConfig, recordPath) == 132);
static_assert(offsetof(tagLocalConfig, picturePath) == 644);
static_assert(offsetof(tagLocalConfig, talkPath) == 1156);
static_assert(offsetof(tagLocalConfig, downloadPath) == 1668);
static_assert(offsetof(tagLocalConfig, recordMinutes) == 2180);
static_assert(offsetof(tagLocalConfig, logCount) == 2200);
static_assert(offsetof(tagLocalConfig, transportMode) == 2204);
static_assert(offsetof(tagLocalConfig, playbackBeforeMinutes) == 2208);
static_assert(offsetof(tagLocalConfig, stateSwitches) == 2220);
static_assert(offsetof(tagLocalConfig, reserved) == 2240);
static_assert(offsetof(tagLocalConfig, osdPosition) == 2244);
static_assert(offsetof(tagLocalConfig, osdBkColor) == 2256);
static_assert(offsetof(tagLocalConfig, osdTextColor) == 2512);
static_assert(offsetof(tagLocalConfig, serial) == 2768);

// The last login.
struct tagLoginData {
    std::int32_t rememberPassword;
    std::int32_t autoLogin;
    char userName[64];
    char password[256];  // encoded as hexadecimal digits; empty when not remembered
};
static_assert(sizeof(tagLoginData) == 328);
static_assert(offsetof(tagLoginData, userName) == 8);
static_assert(offsetof(tagLoginData, password) == 72);

// One operation-log row; as a query, the range, user, object and language fields are the filter.
struct tagLogData {
    char time[32];          // "YYYY-MM-DD hh:mm:ss"
    char details[256];
    char operation[32];
    char result[256];
    std::int32_t category;
    std::int32_t type;
    char objectId[64];
    std::int32_t objectKind;
    char user[64];
    std::int32_t language;
    char rangeBegin[32];
    char rangeEnd[32];
};
static_assert(sizeof(tagLogData) == 784);
static_assert(offsetof(tagLogData, details) == 32);
static_assert(offsetof(tagLogData, operation) == 288);
static_assert(offsetof(tagLogData, result) == 320);
static_assert(offsetof(tagLogData, category) == 576);
static_assert(offsetof(tagLogData, type) == 580);
static_assert(offsetof(tagLogData, objectId) == 584);
static_assert(offsetof(tagLogData, objectKind) == 648);
static_assert(offsetof(tagLogData, user) == 652);
static_assert(offsetof(tagLogData, language) == 716);
static_assert(offsetof(tagLogData, rangeBegin) == 720);
static_assert(offsetof(tagLogData, rangeEnd) == 752);

struct VelaSQLiteConnection;
using VELA_SQLITE_HANDLE = VelaSQLiteConnection*;

// Notices of the library; code -1 reports that a connection was closed.
using VelaSQLiteMsgCallback = void (*)(VELA_SQLITE_HANDLE handle, int code, int a, int b, void* user);

int vela_SQLite_Initialize();
int vela_SQLite_UnInitialize();
// The database is opened by its full path; a relative path is refused, since the program's
// current directory changes while it runs.
int vela_SQLite_Connect(const char* path, VELA_SQLITE_HANDLE* handle);
// 1 when there is no database at path yet (no file, or an empty one): Connect makes it, holding
// no rows. 0 otherwise. Nothing is written.
int vela_SQLite_IsNew(const char* path);
int vela_SQLite_CreateTab(VELA_SQLITE_HANDLE handle);
int vela_SQLite_SetMsgCallback(VELA_SQLITE_HANDLE handle, VelaSQLiteMsgCallback callback, void* user);
int vela_SQLite_DisConnect(VELA_SQLITE_HANDLE handle);
// A consistent copy of the open database written to path as a whole, owner-only file (what is still
// in the write-ahead log included), for the configuration export. 0 on success; on failure the file
// at path is left as it was.
int vela_SQLite_SnapshotTo(VELA_SQLITE_HANDLE handle, const char* path);
// The same copy of the database file at from, read through a read-only connection: rows another
// program still keeps in its write-ahead log are in it. Nothing is written to from.
int vela_SQLite_SnapshotFile(const char* from, const char* to);
// Whether the file at path is an SQLite database whose integrity check answers "ok": 0 when it is,
// negative for a missing, damaged or foreign file. Opened read-only; nothing is written to it.
int vela_SQLite_CheckFile(const char* path);

// 1 with the stored record, 0 when none is stored.
int vela_SQLite_SelectLocalConfigData(VELA_SQLITE_HANDLE handle, tagLocalConfig* record);
int vela_SQLite_AddLocalConfigData(VELA_SQLITE_HANDLE handle, const tagLocalConfig* record);
// 1 with the stored record, 0 when none is stored.
int vela_SQLite_SelectLoginData(VELA_SQLITE_HANDLE handle, tagLoginData* record);
int vela_SQLite_AddLoginData(VELA_SQLITE_HANDLE handle, const tagLoginData* record);
// With retried non-zero, the writes that follow are ones the caller tries again when they fail:
// a database held by another program makes them wait only briefly, so the GUI thread is not held
// for the whole busy wait. 0 gives the writes that follow the whole wait again.
int vela_SQLite_SetRetriedWrites(VELA_SQLITE_HANDLE handle, int retried);

int vela_SQLite_AddLogData(VELA_SQLITE_HANDLE handle, const tagLogData* row);
// Stores count rows in one transaction: all of them (the result is count) or none (negative).
int vela_SQLite_AddLogDataBatch(VELA_SQLITE_HANDLE handle, const tagLogData* rows, int count);
// With maxRows 0 and no buffer: the number of rows matching the query. Otherwise fills up to
// maxRows rows, the newest that match, oldest first, and gives the number filled.
int vela_SQLite_SelectLogData(VELA_SQLITE_HANDLE handle, const tagLogData* query, int maxRows, tagLogData* rows);
// Deletes the rows whose time lies in the row's range (both ends included).
int vela_SQLite_DelLogRangeData(VELA_SQLITE_HANDLE handle, const tagLogData* range);
