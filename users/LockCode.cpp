/*
 * Turns a lock code into its stored form, checks typed text against that form and writes it to the
 * configuration file. IsHash and DecodeDigitPairs decide which form a value has. WriteLockCode
 * goes through LockCodeForWriting, so a value of unknown form stops before the file is touched.
 */
#include "users/LockCode.h"

#include "setvane/PasswordHash.h"
#include "win/Profile.h"
#include "win/Utf.h"

#include <cwctype>
#include <optional>

namespace {

constexpr wchar_t kHashPrefix[] = L"pbkdf2-sha256$";

bool IsHash(const CString& stored)
{
    return std::wstring_view(stored.GetString()).rfind(kHashPrefix, 0) == 0;
}

// The code of an old value of hexadecimal digit pairs; none when the value is not of that form.
std::optional<CString> DecodeDigitPairs(const CString& stored)
{
    const int length = stored.GetLength();
    if (length == 0 || length % 2 != 0)
        return std::nullopt;
    CString code;
    // "3132" gives "12"; one bad pair rejects the whole value.
    for (int i = 0; i < length; i += 2) {
        // Both digits are tested first because wcstoul stops quietly at a bad one: "1g" would pass
        // as 1.
        if (!std::iswxdigit(stored[i]) || !std::iswxdigit(stored[i + 1]))
            return std::nullopt;
        const unsigned value = static_cast<unsigned>(std::wcstoul(stored.Mid(i, 2).GetString(), nullptr, 16));
        if (value == 0)
            return std::nullopt;
        code += static_cast<wchar_t>(value);
    }
    return code;
}

}  // namespace

CString HashLockCode(const CString& code)
{
    if (code.IsEmpty())
        return CString();
    return CString(Utf8ToWide(setvane::HashPassword(WideToUtf8(code.GetString()))).c_str());
}

bool LockCodeMatches(const CString& stored, const CString& typed)
{
    if (IsHash(stored))
        return setvane::VerifyPassword(WideToUtf8(typed.GetString()), WideToUtf8(stored.GetString())) ==
               setvane::PasswordCheck::Match;
    // An empty stored value decodes to none, so with no code set nothing matches, not even empty
    // typed text.
    const std::optional<CString> old = DecodeDigitPairs(stored);
    return old.has_value() && *old == typed;
}

bool LockCodeForWriting(const CString& stored, CString& written)
{
    if (stored.IsEmpty() || IsHash(stored)) {
        written = stored;
        return true;
    }
    if (const std::optional<CString> old = DecodeDigitPairs(stored)) {
        written = HashLockCode(*old);
        return true;
    }
    return false;
}

bool WriteLockCode(const CString& configPath, const CString& stored)
{
    CString written;
    if (!LockCodeForWriting(stored, written))
        return false;
    return WritePrivateProfileStringW(L"Ex", L"License", written, configPath) != FALSE;
}
