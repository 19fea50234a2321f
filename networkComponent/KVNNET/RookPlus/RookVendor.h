#pragma once
// The control client library, bound by name the first time an export needs it. A library that is
// missing or lacks a function gives no table, and every export that needs it fails with its code.

#include "vendor/RookDev.h"

// The file name the library is asked for; KVNNET_VENDOR_DIR, when set, is the only folder looked
// in (tests point it elsewhere), otherwise the plug-in's own folder and then the loader's search.
constexpr const char* kRookVendorLibrary = "tmControlClient.dll";

struct RookVendorTable {
    decltype(&RookDev_CreateContext) createContext;
    decltype(&RookDev_DestroyContext) destroyContext;
    decltype(&RookDev_Connect) connect;
    decltype(&RookDev_Disconnect) disconnect;
    decltype(&RookDev_SetConnectionCallback) setConnectionCallback;
    decltype(&RookDev_SetStreamCallback) setStreamCallback;
    decltype(&RookDev_SetStreamBufferTime) setStreamBufferTime;
    decltype(&RookDev_SetTimeout) setTimeout;
    decltype(&RookDev_SetAutoReconnect) setAutoReconnect;
    decltype(&RookDev_OpenStream) openStream;
    decltype(&RookDev_CloseStream) closeStream;
    decltype(&RookDev_RequestKeyFrame) requestKeyFrame;
    decltype(&RookDev_OpenPtz) openPtz;
    decltype(&RookDev_PtzCommand) ptzCommand;
    decltype(&RookDev_StartTalk) startTalk;
    decltype(&RookDev_StopTalk) stopTalk;
    decltype(&RookDev_GetConfig) getConfig;
    decltype(&RookDev_SetConfig) setConfig;
    decltype(&RookDev_SaveConfig) saveConfig;
    decltype(&RookDev_SetDiscoveryCallback) setDiscoveryCallback;
    decltype(&RookDev_StartDiscovery) startDiscovery;
    decltype(&RookDev_RefreshDiscovery) refreshDiscovery;
    decltype(&RookDev_StopDiscovery) stopDiscovery;
    decltype(&RookDev_GetLastError) getLastError;
};

// The bound table, loading the library on the first call that finds it; null while it cannot be had.
const RookVendorTable* RookVendor();
