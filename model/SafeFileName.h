#pragma once
// File names built from names the operator or a server gives (server addresses, user names).

#include "mfc/CString.h"

// The text with every character that may not stand in a file name, or would leave the folder,
// replaced by "_"; "." and ".." become "_" and "__".
CString SafeFileNamePart(const CString& text);
