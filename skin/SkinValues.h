#pragma once
// The value forms of the skin INI files: "400,300" points, "255,0,0" colours (red first) and
// "10,20,110,44" rectangles. Missing or malformed parts read as 0.

#include "mfc/CString.h"
#include "win/Types.h"

// A decimal integer as the C runtime reads it: leading blanks, one sign, digits up to the first
// other character; 0 without digits. Values beyond the int range are clamped.
int ParseSkinInt(const CString& value);

void ParseSkinPoint(const CString& value, int& x, int& y);
COLORREF ParseSkinColor(const CString& value);
RECT ParseSkinRect(const CString& value);

// A value of a skin INI file as the skin classes read it: at most 63 characters, empty when the
// key is missing.
CString ReadSkinString(LPCWSTR section, LPCWSTR key, const CString& iniPath);
// The key's leading decimal number; 0 when missing or malformed.
int ReadSkinInt(LPCWSTR section, LPCWSTR key, const CString& iniPath);
