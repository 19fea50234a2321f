#pragma once
// Who is logged in, as the program keeps it and as the files named after a login read it.

#include "mfc/CString.h"

#include <string>

// The server and user of the login: empty until the login succeeds, then the same for the rest of
// the run (another user means a restart).
struct LoginIdentity {
    CString serverAddress;
    CString userName;
};

// The login as ANSI texts, as the alarm files are named; false before the login.
bool LoginIdentityText(const LoginIdentity& login, std::string& serverAddress, std::string& userName);
// The login as wide texts, as the operation log and the rights files name it; empty before it.
void LoginIdentityWide(const LoginIdentity& login, std::wstring& serverAddress, std::wstring& userName);
