/*
 * Copies the login's server and user out as ANSI or wide texts; the ANSI form leaves both outputs
 * untouched and returns false while the user name is empty.
 */
#include "users/LoginIdentity.h"

#include "win/Text.h"

namespace {

std::string AnsiText(const CString& text)
{
    // The first call only measures. Passing the length explicitly keeps the NUL out of the count,
    // and an empty text gives 0 and skips the conversion.
    const int count = WideCharToMultiByte(CP_ACP, 0, text, text.GetLength(), nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(count > 0 ? count : 0), '\0');
    if (count > 0)
        WideCharToMultiByte(CP_ACP, 0, text, text.GetLength(), out.data(), count, nullptr, nullptr);
    return out;
}

}  // namespace

bool LoginIdentityText(const LoginIdentity& login, std::string& serverAddress, std::string& userName)
{
    if (login.userName.IsEmpty())
        return false;
    serverAddress = AnsiText(login.serverAddress);
    userName = AnsiText(login.userName);
    return true;
}

void LoginIdentityWide(const LoginIdentity& login, std::wstring& serverAddress, std::wstring& userName)
{
    serverAddress = login.serverAddress.GetString();
    userName = login.userName.GetString();
}
