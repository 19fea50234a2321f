#pragma once
// The texts the application shows, in the program's language.

#include "mfc/CString.h"

// The words of a key in the program's language, else in English; the key itself when neither
// language file has them.
CString Translate(const wchar_t* key);
