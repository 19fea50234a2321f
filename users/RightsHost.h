#pragma once
// What the rights dialog needs of the application: the translator, the logged-in user's rights
// buffer, the login's server and user, the program folder, and the tool bar that applies the
// rights. The dialog never reaches the application any other way.

#include "users/LocalConfig.h"

#include <string>

class IRightsHost {
public:
    virtual std::wstring TranslateText(const wchar_t* key) = 0;
    // The application's local values, whose rights buffer the dialog edits.
    virtual LocalSettings& Settings() = 0;
    // The program folder, ending with a separator.
    virtual std::wstring ProgramFolder() = 0;
    // Server address and user name of the current login.
    virtual void GetUserAndServer(std::wstring& server, std::wstring& user) = 0;
    // Enables or disables the tool bar, its menus and the windows that depend on the rights.
    virtual void ApplyUserRights() = 0;

protected:
    ~IRightsHost() = default;
};
