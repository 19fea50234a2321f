#include "ProfileFuzzEntry.h"

#include "win/Profile.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwctype>
#include <string>
#include <utility>
#include <vector>

namespace {

// The names of a double-NUL list, as the name-list calls give them.
std::vector<std::wstring> ProfileFuzzNames(const wchar_t* list)
{
    std::vector<std::wstring> names;
    for (const wchar_t* at = list; *at != L'\0'; at += std::wcslen(at) + 1)
        names.emplace_back(at);
    return names;
}

// A folder of this process's own for the file under test.
const std::string& ProfileFuzzFile()
{
    static const std::string path = [] {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && *base == '/' ? base : "/tmp") + "/vela-profile-fuzz-XXXXXX";
        if (!mkdtemp(pattern.data()))
            std::abort();
        return pattern + "/fuzz.ini";
    }();
    return path;
}

// Every value of every section as the key reader gives it; the other readers go over the same.
struct ProfileFuzzReading {
    std::vector<std::pair<std::wstring, std::wstring>> values;  // "section\nkey", value
};

ProfileFuzzReading ReadEveryValue(const wchar_t* file)
{
    ProfileFuzzReading reading;
    static wchar_t list[1 << 16];
    static wchar_t value[4096];
    // A small buffer cuts lists and values as the rules say; any size must stay inside it.
    wchar_t small[5];
    GetPrivateProfileSectionNamesW(small, 5, file);
    GetPrivateProfileSectionNamesW(list, sizeof list / sizeof *list, file);
    for (const std::wstring& section : ProfileFuzzNames(list)) {
        static wchar_t keys[1 << 16];
        GetPrivateProfileStringW(section.c_str(), nullptr, L"", keys, sizeof keys / sizeof *keys, file);
        GetPrivateProfileSectionW(section.c_str(), value, sizeof value / sizeof *value, file);
        GetPrivateProfileStringW(section.c_str(), nullptr, L"", small, 5, file);
        const ProfileSectionValues oneLook = ReadPrivateProfileSectionValuesW(section.c_str(), file);
        for (const std::wstring& key : ProfileFuzzNames(keys)) {
            const DWORD length =
                GetPrivateProfileStringW(section.c_str(), key.c_str(), L"-", value, sizeof value / sizeof *value, file);
            if (length >= sizeof value / sizeof *value || value[length] != L'\0')
                __builtin_trap();
            GetPrivateProfileStringW(section.c_str(), key.c_str(), L"", small, 5, file);
            GetPrivateProfileIntW(section.c_str(), key.c_str(), 7, file);
            oneLook.Find(key);
            reading.values.emplace_back(section + L"\n" + key, value);
        }
    }
    return reading;
}

// Section names match without case: the written key's section is any "fuzz".
bool InFuzzSection(const std::wstring& name)
{
    if (name.size() < 5 || name[4] != L'\n')
        return false;
    for (int i = 0; i < 4; ++i)
        if (static_cast<wchar_t>(std::towlower(name[i])) != L"fuzz"[i])
            return false;
    return true;
}

}  // namespace

int ProfileFuzzOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string& path = ProfileFuzzFile();
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (!out)
        std::abort();
    std::fwrite(data, 1, size, out);
    std::fclose(out);
    const std::wstring file(path.begin(), path.end());

    const ProfileFuzzReading before = ReadEveryValue(file.c_str());
    // A written key keeps every other line: each value read before reads the same after.
    if (!WritePrivateProfileStringW(L"Fuzz", L"Written", L"value", file.c_str()))
        return 0;
    wchar_t written[16];
    GetPrivateProfileStringW(L"Fuzz", L"Written", L"", written, 16, file.c_str());
    if (std::wcscmp(written, L"value") != 0)
        __builtin_trap();
    const ProfileFuzzReading after = ReadEveryValue(file.c_str());
    for (const auto& [name, value] : before.values) {
        if (InFuzzSection(name))
            continue;
        bool found = false;
        for (const auto& [otherName, otherValue] : after.values)
            if (otherName == name) {
                found = otherValue == value;
                break;
            }
        if (!found)
            __builtin_trap();
    }
    return 0;
}
