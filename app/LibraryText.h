#pragma once
// Texts handed to the administration and device-logic libraries.

#include "mfc/CString.h"

#include <string>

// 8-bit text of the ANSI code page, as the libraries take it through a 1024-byte buffer: cut at a
// character boundary.
std::string LibraryText(const CString& text);
