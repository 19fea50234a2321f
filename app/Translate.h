#pragma once
// The texts the application shows, in the program's language.

#include "mfc/CString.h"

// The translation of an English key: the key itself when the language file has none.
CString Translate(const wchar_t* key);
