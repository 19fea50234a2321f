#pragma once
// The MFC face of the platform core (strings, collections, files, time, threads), in one include.

#include "win/Windows.h"
#if __has_include("mfc/CString.h")
#include "mfc/CString.h"
#endif
#if __has_include("mfc/Collections.h")
#include "mfc/Collections.h"
#endif
#if __has_include("mfc/CFile.h")
#include "mfc/CFile.h"
#endif
#if __has_include("mfc/CTime.h")
#include "mfc/CTime.h"
#endif
#if __has_include("mfc/SyncObjects.h")
#include "mfc/SyncObjects.h"
#endif
#if __has_include("mfc/WinThread.h")
#include "mfc/WinThread.h"
#endif
