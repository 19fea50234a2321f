#pragma once
// The Win32 face of the window system, drawing and controls, in one include.

#include "win/Windows.h"
#if __has_include("win/User.h")
#include "win/User.h"
#endif
#if __has_include("win/Gdi.h")
#include "win/Gdi.h"
#endif
#if __has_include("win/Dialogs.h")
#include "win/Dialogs.h"
#endif
#if __has_include("win/Menus.h")
#include "win/Menus.h"
#endif
#if __has_include("win/Resources.h")
#include "win/Resources.h"
#endif
#if __has_include("win/Controls.h")
#include "win/Controls.h"
#endif
#if __has_include("win/Ole.h")
#include "win/Ole.h"
#endif
