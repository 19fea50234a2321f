#include "RememberedLogins.h"

#include "corvex/LogicCommand.h"

#include "win/Files.h"
#include "win/Profile.h"
#include "win/Utf.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <string>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr const wchar_t* kSection = L"Login_Info";

CString ReadValue(const CString& iniPath, const wchar_t* key)
{
    std::wstring buffer(4096, L'\0');
    const DWORD length = GetPrivateProfileStringW(kSection, key, L"", buffer.data(),
                                                  static_cast<DWORD>(buffer.size()), iniPath.GetString());
    return CString(buffer.c_str(), static_cast<int>(length));
}

// A value counts as present with 1 to 255 characters.
bool IsPresent(const CString& value)
{
    return value.GetLength() >= 1 && value.GetLength() <= 255;
}

void WriteValue(const CString& iniPath, const wchar_t* key, const CString& value)
{
    WritePrivateProfileStringW(kSection, key, value.GetString(), iniPath.GetString());
}

CString NumberedKey(const wchar_t* stem, int number)
{
    CString key;
    key.Format(L"%s%d", stem, number);
    return key;
}

CString FromRecordText(const char* field, std::size_t size)
{
    return CString(Utf8ToWide(std::string(field, strnlen(field, size))).c_str());
}

// The hexadecimal value of the text, or 0 when it does not start with a hexadecimal digit.
unsigned HexValue(const std::wstring& piece)
{
    unsigned value = 0;
    if (swscanf(piece.c_str(), L"%x", &value) != 1)
        return 0;
    return value;
}

// The file holds user names and may hold passwords: nobody but the owner reads it.
void KeepOwnerOnly(const CString& iniPath)
{
    const std::string native = NativePath(iniPath.GetString());
    const int fd = ::open(native.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0)
        ::close(fd);
    else
        ::chmod(native.c_str(), 0600);
}

} // namespace

CString EncodePassword(const CString& plain)
{
    const std::u16string units = WideToUtf16(plain.GetString());
    std::wstring encoded;
    for (char16_t unit : units) {
        wchar_t piece[8] = {};
        if (unit < 0x100)
            swprintf(piece, 8, L"%02x", static_cast<unsigned>(unit));
        else
            swprintf(piece, 8, L"u%04x", static_cast<unsigned>(unit));
        encoded += piece;
    }
    return CString(encoded.c_str());
}

CString DecodePassword(const CString& encoded)
{
    const std::wstring text = encoded.GetString();
    std::u16string units;
    std::size_t i = 0;
    while (i < text.size()) {
        std::size_t width = 2;
        std::size_t start = i;
        if (text[i] == L'u') {
            width = 4;
            start = i + 1;
        }
        const std::wstring piece = text.substr(start, width);
        units.push_back(static_cast<char16_t>(HexValue(piece) & 0xFFFF));
        i = start + width;
    }
    // A zero code ended the text where it was kept as a C string.
    const std::size_t end = units.find(u'\0');
    if (end != std::u16string::npos)
        units.resize(end);
    return CString(Utf16ToWide(units).c_str());
}

const wchar_t* RememberedLoginRefusal(const CString& userName, const CString& password)
{
    if (userName.GetLength() > kRememberedNameMax)
        return L"User Name is too long!";
    if (password.GetLength() > kRememberedPasswordMax ||
        EncodePassword(password).GetLength() > static_cast<int>(sizeof(tagLoginData::password) - 1))
        return L"Password is too long!";
    return nullptr;
}

RememberedLoginState LoadRememberedLogins(const CString& iniPath, VELA_SQLITE_HANDLE database)
{
    RememberedLoginState state;
    KeepOwnerOnly(iniPath);
    state.loadFlag = static_cast<int>(GetPrivateProfileIntW(kSection, L"Load", 0, iniPath.GetString())) != 0;
    // Only a set flag is worn out: writing "0" where nothing asked for the login would cost the
    // start a durable write of the file before the dialog shows.
    if (state.loadFlag)
        WriteValue(iniPath, L"Load", L"0");

    tagLoginData record;
    std::memset(&record, 0, sizeof(record));
    if (database != nullptr && vela_SQLite_SelectLoginData(database, &record) > 0) {
        state.haveRecord = true;
        state.rememberPassword = record.rememberPassword;
        state.autoLogin = record.autoLogin;
    }

    if (state.loadFlag) {
        const CString name = ReadValue(iniPath, L"UserName");
        if (IsPresent(name))
            state.userName = name;
        state.comboItems.push_back(state.userName);
        state.comboSelection = 0;
        const CString password = ReadValue(iniPath, L"Password");
        if (IsPresent(password))
            state.password = DecodePassword(password);
    } else if (state.haveRecord) {
        state.userName = FromRecordText(record.userName, sizeof(record.userName));
        const int count = static_cast<int>(GetPrivateProfileIntW(kSection, L"UserNum", 0, iniPath.GetString()));
        for (int k = 1; k <= count && k <= 10000; ++k) {
            const CString name = ReadValue(iniPath, NumberedKey(L"UserName", k));
            state.comboItems.push_back(name);
            if (name == state.userName)
                state.comboSelection = k - 1;
            state.rememberedUsers.emplace(name, ReadValue(iniPath, NumberedKey(L"Password", k)));
        }
        if (state.rememberPassword != 0)
            state.password = DecodePassword(FromRecordText(record.password, sizeof(record.password)));
    }

    if (state.loadFlag) {
        const CString monitorState = ReadValue(iniPath, L"State");
        if (IsPresent(monitorState)) {
            state.haveState = true;
            state.monitorState = static_cast<int>(std::wcstol(monitorState.GetString(), nullptr, 10));
        }
    }
    return state;
}

std::optional<tagLoginData> SaveRememberedLogin(const CString& iniPath, VELA_SQLITE_HANDLE database,
                                                const CString& userName, const CString& password, int rememberPassword,
                                                int autoLogin)
{
    tagLoginData record;
    std::memset(&record, 0, sizeof(record));
    record.rememberPassword = rememberPassword;
    record.autoLogin = autoLogin;
    CopyFixedText(record.userName, WideToUtf8(userName.GetString()));

    KeepOwnerOnly(iniPath);
    // The password is kept only when the operator asked for it; the automatic login reads it then.
    const CString encoded = rememberPassword != 0 ? EncodePassword(password) : CString();
    // The keys go to the file together, in one durable write: one each kept the main window
    // waiting for five.
    std::vector<std::pair<std::wstring, std::wstring>> keys{{L"UserName", userName.GetString()},
                                                            {L"Password", encoded.GetString()}};

    // The user's slot is the one whose name the file holds; the user combo may show fewer users
    // (after the one-shot automatic login it holds only the user who logged in).
    const int count = std::max(0, static_cast<int>(GetPrivateProfileIntW(kSection, L"UserNum", 0, iniPath.GetString())));
    int slot = 0;
    for (int k = 1; k <= count && k <= 10000; ++k) {
        if (ReadValue(iniPath, NumberedKey(L"UserName", k)) == userName) {
            slot = k;
            break;
        }
    }
    if (slot == 0) {
        slot = count + 1;
        keys.emplace_back(NumberedKey(L"UserName", slot).GetString(), userName.GetString());
        CString number;
        number.Format(L"%d", slot);
        keys.emplace_back(L"UserNum", number.GetString());
    }
    if (rememberPassword != 0)
        CopyFixedText(record.password, WideToUtf8(encoded.GetString()));
    keys.emplace_back(NumberedKey(L"Password", slot).GetString(), encoded.GetString());
    WritePrivateProfileKeysW(kSection, keys, iniPath.GetString());
    if (database != nullptr && vela_SQLite_AddLoginData(database, &record) != 0)
        return record;
    return std::nullopt;
}
