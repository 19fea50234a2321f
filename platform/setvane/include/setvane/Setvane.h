#pragma once
// The outside administration library as the program links it: the store of devices, users and
// system parameters under the program's "admin" folder, the user check at login, and the
// administration pages. Every call but Initialize and Open takes the handle Open gave; an unknown
// handle fails with -1. Texts are 8-bit (UTF-8 here).

#include <cstdint>

#include "setvane/AdminRecords.h"
#include "win/Types.h"

struct MSG;
struct VelaSQLiteConnection;

using VELA_CONFIG_HANDLE = void*;

// Message types of the library's notices, as the program handles them.
constexpr int VELA_CONFIG_MSG_DEVICE_RECORD = 1;   // one AdminDeviceRecord
constexpr int VELA_CONFIG_MSG_MAP_CHANGED = 4;
constexpr int VELA_CONFIG_MSG_TVWALL_CHANGED = 5;
constexpr int VELA_CONFIG_MSG_DEVICE_LIST = 7;     // consecutive AdminDeviceRecords
constexpr int VELA_CONFIG_MSG_LAN_SEARCH = 8;      // a device kind code text
constexpr int VELA_CONFIG_MSG_RECORD_PLAN_DONE = 9;
constexpr int VELA_CONFIG_MSG_VIDEO_CHANGED = 10;

// Called on the GUI thread from inside the library's windows and calls.
using VelaConfigMsgCallback = void (*)(VELA_CONFIG_HANDLE handle, int type, const void* data, int size, void* user);
// The translation of an English key; the text stays valid until the next call on the same thread.
using VelaConfigTranslateText = const wchar_t* (*)(const wchar_t* text);
using VelaConfigTranslateDialog = void (*)(HWND dialog);

// Administration pages of Vela_Config_Show.
constexpr int VELA_CONFIG_PAGE_DEVICE = 0;
constexpr int VELA_CONFIG_PAGE_USER = 1;
constexpr int VELA_CONFIG_PAGE_EMAP = 2;
constexpr int VELA_CONFIG_PAGE_SYSTEM = 3;
constexpr int VELA_CONFIG_PAGE_RECORD_PLAN = 4;
constexpr int VELA_CONFIG_PAGE_ALARM_RECORD_PLAN = 5;
constexpr int VELA_CONFIG_PAGE_NVD = 6;

int Vela_Config_Initialize(int languageCode);
// Fills *handle; negative on failure.
int Vela_Config_Open(VELA_CONFIG_HANDLE* handle);
int Vela_Config_Close(VELA_CONFIG_HANDLE handle);
int Vela_Config_SetSQLite(VELA_CONFIG_HANDLE handle, VelaSQLiteConnection* database);
// The "admin" folder; the store is read from it here. Negative when it cannot be read:
// VELA_CONFIG_STORE_MISSING when a file is not there, VELA_CONFIG_STORE_DAMAGED when one is there
// but cannot be read (Vela_Config_GetUnreadableFile names it).
constexpr int VELA_CONFIG_STORE_MISSING = -1;
constexpr int VELA_CONFIG_STORE_DAMAGED = -2;
int Vela_Config_SetPath(VELA_CONFIG_HANDLE handle, const char* adminFolder);
int Vela_Config_SetMsgCallback(VELA_CONFIG_HANDLE handle, VelaConfigMsgCallback callback, void* user);
int Vela_Config_SetCSCharCallback(VELA_CONFIG_HANDLE handle, VelaConfigTranslateText translateText,
                                  VelaConfigTranslateDialog translateDialog);
// record points to an AdminSystemParam (284 bytes).
int Vela_Config_GetSystemParam(VELA_CONFIG_HANDLE handle, void* record);
// The devices a LAN search found (size bytes of LanDeviceEntry); the device page offers them.
// Returns the number of entries taken.
int Vela_Config_GetDevInfo(VELA_CONFIG_HANDLE handle, int kind, const void* entries, int size);
// Non-zero when the message belonged to one of the library's windows and was handled.
int Vela_Config_PreTranslateMessage(VELA_CONFIG_HANDLE handle, MSG* message);
// 0 accepts; -10 no such user, -9 wrong password, -8 locked, -7 the user id is not valid.
// 0, or a UserCheck code; -11 when the store's files could not be read.
int Vela_Config_IsCheckUser(VELA_CONFIG_HANDLE handle, const char* userName, const char* password);
// The path of the store file that could not be read or parsed (empty when the store is readable);
// its length, or -1.
int Vela_Config_GetUnreadableFile(VELA_CONFIG_HANDLE handle, char* buffer, int size);
// The user's devices as *count AdminDeviceRecords in *records (freed with Vela_Config_FreeBuffer)
// and the user's level (0 system, 1 administrator, 2 operator). Makes the user the logged-in one.
int Vela_Config_SetLoginUser(VELA_CONFIG_HANDLE handle, const char* userName, BYTE** records, int* count,
                             int* level);
int Vela_Config_FreeBuffer(VELA_CONFIG_HANDLE handle, BYTE* records, int count);
// Kind 1: an AdminDeviceRecord carrying the device-logic library's login answer.
int Vela_Config_SetInfo(VELA_CONFIG_HANDLE handle, int kind, const void* data, int size);
// Seven 32-bit values the program grants the logged-in user's administration pages.
int Vela_Config_SetUserRight(VELA_CONFIG_HANDLE handle, const std::int32_t* values);
// Shows an administration page as the library's own window at (x, y).
int Vela_Config_Show(VELA_CONFIG_HANDLE handle, int x, int y, int width, int height, int page);
// Shows the library's window for one device (its decimal number).
int Vela_Config_RemoteDvr(VELA_CONFIG_HANDLE handle, const char* deviceId);
// 0 or more accepted; -9 wrong old password, -5 a missing argument, -6 a new password that cannot
// be kept, -1 nobody logged in or the store could not be written.
int Vela_Config_ModifyUserPassword(VELA_CONFIG_HANDLE handle, const char* oldPassword, const char* newPassword);
// A decoder's window count; a null decoder keeps the counts given so far in the store.
int Vela_Config_SetNVDWindow(VELA_CONFIG_HANDLE handle, const char* decoderId, int windows);
int Vela_Config_SetMapPath(VELA_CONFIG_HANDLE handle, const char* iconFolder, const char* iconNames);
