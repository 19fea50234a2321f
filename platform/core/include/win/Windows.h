#pragma once
// The Win32 face of the platform core, in one include.

#include "win/Types.h"
#include "win/Handles.h"
#include "win/Utf.h"
#if __has_include("win/Text.h")
#include "win/Text.h"
#endif
#if __has_include("win/Sync.h")
#include "win/Sync.h"
#endif
#if __has_include("win/Threads.h")
#include "win/Threads.h"
#endif
#if __has_include("win/Time.h")
#include "win/Time.h"
#endif
#if __has_include("win/Files.h")
#include "win/Files.h"
#endif
#if __has_include("win/Profile.h")
#include "win/Profile.h"
#endif
#if __has_include("win/Library.h")
#include "win/Library.h"
#endif
#if __has_include("win/Process.h")
#include "win/Process.h"
#endif
#if __has_include("win/System.h")
#include "win/System.h"
#endif
#if __has_include("win/Crash.h")
#include "win/Crash.h"
#endif
