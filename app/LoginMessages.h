#pragma once
// What other parts send to the login dialog, without the dialog's skin classes.

#include "win/Types.h"

// WM_USER + 304: the answer to the login command; wParam is the result.
constexpr UINT WM_LOGIN_RESULT = 0x0400 + 304;
