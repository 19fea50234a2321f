#pragma once
// Remembered logins: the user list with optional passwords in section "Login_Info" of
// "VSoft_Config.ini", the last login in the local database, and the one-shot "Load" login.

#include "mfc/CString.h"
#include "ovssqlite/OVSSQLite.h"

#include <map>
#include <optional>
#include <vector>

// The longest user name and password the store keeps; longer ones are refused at login.
constexpr int kRememberedNameMax = 255;
constexpr int kRememberedPasswordMax = 127;

// Passwords are kept as hexadecimal text: a UTF-16 code unit below 0x100 as two lowercase digits
// (the form older files hold), a larger one as "u" and four digits, so that every character
// comes back.
CString EncodePassword(const CString& plain);
// Two digits at a time; "u" takes four. A piece that is not hexadecimal gives code 0.
CString DecodePassword(const CString& encoded);

// The translated-key of the refusal for a login that cannot be remembered whole, or null.
const wchar_t* RememberedLoginRefusal(const CString& userName, const CString& password);

// What the login dialog starts with.
struct RememberedLoginState {
    bool loadFlag = false;          // the one-shot automatic login was asked for
    bool haveRecord = false;        // a last-login record exists
    int rememberPassword = 0;
    int autoLogin = 0;
    CString userName;
    CString password;               // decoded
    bool haveState = false;
    int monitorState = 0;
    std::vector<CString> comboItems;
    int comboSelection = -1;
    std::map<CString, CString> rememberedUsers;  // name -> encoded password; first entry wins
};

// Reads "Load" (and writes it back as "0" at once), the last-login record and the user list.
RememberedLoginState LoadRememberedLogins(const CString& iniPath, VELA_SQLITE_HANDLE database);

// After a successful login: writes "UserName", "Password" (empty unless the password is to be
// remembered), the user's numbered keys and the last-login record. Gives back the record when the
// database did not take it (another program holds it), for a later try.
std::optional<tagLoginData> SaveRememberedLogin(const CString& iniPath, VELA_SQLITE_HANDLE database,
                                                const CString& userName, const CString& password, int rememberPassword,
                                                int autoLogin);
