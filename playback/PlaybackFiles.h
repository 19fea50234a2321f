#pragma once
// Where the playback page puts its clip recordings and snapshots: day folders under the folder
// of the local settings and the login's user, files named after department, device and channel
// and the time.

#include "mfc/CString.h"

#include <ctime>
#include <string>

class COrganizationCache;

// True when the folder is there or has just been made.
bool PlaybackFolderReady(const CString& path);

// <root>\<user>\<YYYYMMDD> of the local date of now, each folder made when missing; false when
// the root is empty or a folder can neither be found nor made.
bool PreparePlaybackDayFolder(const CString& root, const CString& user, std::time_t now, CString& dayFolder);

// <department>(<id>)_<device>(<id>)_<channel>(<number>)_<HHMMSS><extension>; a camera ("IPC")
// names itself with "(0)" in the channel part. Empty when the device, its department or (for
// other devices) its channel is not in the organisation.
CString PlaybackFileName(COrganizationCache& cache, const char* deviceId, int channel, std::time_t now,
                         const wchar_t* extension);

// The full path in the library's 8-bit form; empty when it does not fit the 1024-byte field of
// the request, which is never cut.
std::string RequestPath(const CString& path);
