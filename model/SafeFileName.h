#pragma once
// File names built from names the operator or a server gives (server addresses, user names), and
// paths as the operator reads them.

#include "mfc/CString.h"

// The text with every character that may not stand in a file name, or would leave the folder,
// replaced by "_"; "." and ".." become "_" and "__".
CString SafeFileNamePart(const CString& text);

// Every separator of the path the kind it starts with, so that a file named below the program
// folder ("/opt/ovs/bin/" and "log\\admin.lts") reads as one path.
CString ShownPath(const CString& path);
