#pragma once
// The VMS-server client library as the program links it. A login gives a handle of 1 or more (a
// negative number on failure) and a second value through its last argument; callbacks come on the
// library's own thread, never inside a call of the caller's.

#include <cstdint>

// (login handle, server address, server port, user value of the registration)
using VMSNET_DisconnectCallback = void (*)(int loginId, const char* serverAddress, unsigned short port, void* user);
// (login handle, message type, message text or null, its length in bytes, user value)
using VMSNET_MessageCallback = void (*)(int loginId, int messageType, const char* data, int length, void* user);

constexpr int VMSNET_OK = 0;
constexpr int VMSNET_ERR_NOT_INIT = -1;
constexpr int VMSNET_ERR_PARAM = -2;
constexpr int VMSNET_ERR_CONNECT = -3;
constexpr int VMSNET_ERR_NO_LOGIN = -4;

// Message types of the simulated server.
constexpr int VMSNET_MSG_WALL_STATE = 1;
constexpr int VMSNET_MSG_TEXT = 2;

int VMSNET_Init();
// The second value is the count of the server's wall outputs.
int VMSNET_Login(const char* serverAddress, unsigned short port, int* serverValue);
int VMSNET_Logout(int loginId);
// Ends every login without calling back and stops the library's thread.
int VMSNET_CleanUp();
int VMSNET_SetDisconnectCallback(int loginId, VMSNET_DisconnectCallback callback, void* user);
int VMSNET_SetMessageCallback(int loginId, VMSNET_MessageCallback callback, void* user);
