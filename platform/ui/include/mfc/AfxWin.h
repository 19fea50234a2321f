#pragma once
// The MFC face of the window system, drawing and controls, in one include.

#include "mfc/Afx.h"
#include "win/WindowsUI.h"
#if __has_include("mfc/GdiObjects.h")
#include "mfc/GdiObjects.h"
#endif
#if __has_include("mfc/Wnd.h")
#include "mfc/Wnd.h"
#endif
#if __has_include("mfc/Dialog.h")
#include "mfc/Dialog.h"
#endif
#if __has_include("mfc/WinApp.h")
#include "mfc/WinApp.h"
#endif
#if __has_include("mfc/DocView.h")
#include "mfc/DocView.h"
#endif
#if __has_include("mfc/Controls.h")
#include "mfc/Controls.h"
#endif
#if __has_include("mfc/OleControl.h")
#include "mfc/OleControl.h"
#endif
