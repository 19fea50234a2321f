#include "InitLanguage.h"
#include "Translate.h"

#include "DisplayFileLog.h"
#include "win/Files.h"
#include "win/Profile.h"
#include "win/Text.h"
#include "win/User.h"

#include <algorithm>
#include <cwctype>
#include <iterator>

namespace {

constexpr const wchar_t* kLanguageNames[] = {
    L"Chinese", L"English", L"Italian", L"Turkish", L"spanish",
    L"Chinese_Traditional", L"Portuguese", L"Poland", L"Russian", L"korea",
};

// Names keep at most the characters their fixed fields held.
constexpr int kShortField = 63;
// A translation keeps at most this many characters, as the buffer it was read into held.
constexpr std::size_t kLongestText = 599;

constexpr const wchar_t* kEnglish = L"English";

CString Cut(const CString& text, int length)
{
    return text.GetLength() > length ? text.Left(length) : text;
}

CString ReadProfile(LPCWSTR section, LPCWSTR key, LPCWSTR file, DWORD size)
{
    std::wstring buffer(size, L'\0');
    const DWORD length = GetPrivateProfileStringW(section, key, L"", buffer.data(), size, file);
    return CString(buffer.c_str(), static_cast<int>(length));
}

CString InfoField(const ProfileSectionValues& info, LPCWSTR key)
{
    const std::wstring* value = info.Find(key);
    return value == nullptr ? CString() : Cut(CString(value->c_str(), static_cast<int>(value->size())), kShortField);
}

bool AllDigits(const CString& text)
{
    if (text.IsEmpty())
        return false;
    for (int i = 0; i < text.GetLength(); ++i)
        if (!std::iswdigit(text[i]))
            return false;
    return true;
}

// A file's names lose their outer blanks, so a key's words are found without them ("Chrominance ").
CString TextOf(const ProfileSectionValues& strings, LPCTSTR key)
{
    std::wstring_view name(key);
    name.remove_prefix(std::min(name.find_first_not_of(L' '), name.size()));
    name.remove_suffix(name.size() - std::min(name.find_last_not_of(L' ') + 1, name.size()));
    const std::wstring* text = strings.Find(name);
    if (text == nullptr)
        return CString();
    return CString(text->c_str(), static_cast<int>(std::min<std::size_t>(text->size(), kLongestText)));
}

CInitLanguage* instance = nullptr;

} // namespace

const wchar_t* LanguageNameByNumber(int number)
{
    if (number < 1 || number > static_cast<int>(std::size(kLanguageNames)))
        return nullptr;
    return kLanguageNames[number - 1];
}

CInitLanguage* CInitLanguage::GetInstance()
{
    if (instance == nullptr)
        instance = new CInitLanguage;
    return instance;
}

void CInitLanguage::ReleaseInstance()
{
    delete instance;
    instance = nullptr;
}

CInitLanguage::~CInitLanguage() = default;

int CInitLanguage::Init(const CString& base)
{
    basePath = base;
    languages.clear();
    interfaces.clear();
    currentInterface = nullptr;
    ScanLanguages();
    ScanInterfaces();
    return 1;
}

int CInitLanguage::SelectLanguage(int number)
{
    if (const wchar_t* name = LanguageNameByNumber(number)) {
        language = name;
        return 1;
    }
    const CString configPath = basePath + L"VSoft_Config.ini";
    const CString value = ReadProfile(interfaceRoot, L"Solution", configPath, 256);
    // A number outside the table (or nothing) means English; any other text names a language file.
    language = value.IsEmpty() || AllDigits(value) ? CString(L"English") : value;
    return 1;
}

int CInitLanguage::GetLanguageId() const
{
    for (int number = 1; number <= static_cast<int>(std::size(kLanguageNames)); ++number)
        if (language.CompareNoCase(kLanguageNames[number - 1]) == 0)
            return number;
    return 1;
}

CString Translate(const wchar_t* key)
{
    return CInitLanguage::GetInstance()->TranslateText(key);
}

CString CInitLanguage::TranslateText(LPCTSTR key) const
{
    if (key == nullptr)
        return CString();
    std::lock_guard guard(textsLock);
    // Windows translate their texts at events: the file and the disk are asked once per key. The
    // count is taken before the reads, so that a write meanwhile makes the next call read again.
    const unsigned long writes = ProfileWriteCount();
    if (writes != textsWrites || basePath != textsBase || language != textsLanguage) {
        texts.clear();
        strings.reset();
        englishStrings.reset();
        textsWrites = writes;
        textsBase = basePath;
        textsLanguage = language;
    }
    if (auto known = texts.find(std::wstring_view(key)); known != texts.end())
        return known->second;
    // The whole section is taken at the first key: a window asks for dozens of keys as it is made.
    const CString file = LanguageFile(language);
    if (!strings) {
        strings = std::make_unique<ProfileSectionValues>(ReadPrivateProfileSectionValuesW(L"String", file));
        if (!language.IsEmpty() && !strings->FileFound())
            LogUnreadableDisplayFile(file);
    }
    CString value = TextOf(*strings, key);
    // A language without a text for the key, or without its file, shows the English words: a key
    // is no word to anybody.
    if (value.IsEmpty() && language.CompareNoCase(kEnglish) != 0) {
        if (!englishStrings) {
            const CString english = LanguageFile(kEnglish);
            englishStrings =
                std::make_unique<ProfileSectionValues>(ReadPrivateProfileSectionValuesW(L"String", english));
            if (!englishStrings->FileFound())
                LogUnreadableDisplayFile(english);
        }
        value = TextOf(*englishStrings, key);
    }
    if (value.IsEmpty()) {
        untranslated.insert(key);
        value = key;
    } else {
        value.Replace(L'#', L' ');
    }
    texts.emplace(key, value);
    return value;
}

CString CInitLanguage::WordsFile() const
{
    const CString own = LanguageFile(language);
    return GetFileAttributesW(own) != INVALID_FILE_ATTRIBUTES ? own : LanguageFile(kEnglish);
}

CString CInitLanguage::LanguageFile(const CString& name) const
{
    CString file;
    file.Format(L"%sLanguage\\%s.ini", basePath.GetString(), name.GetString());
    return file;
}

void CInitLanguage::ScanLanguages()
{
    WIN32_FIND_DATAW found;
    const CString pattern = basePath + L"Language\\*.ini";
    HANDLE find = FindFirstFileW(pattern, &found);
    if (find == INVALID_HANDLE_VALUE)
        return;
    do {
        if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
            AddLanguage(found.cFileName);
    } while (FindNextFileW(find, &found));
    FindClose(find);
}

void CInitLanguage::AddLanguage(const CString& fileName)
{
    // Only [Info] is read here, and only as far as it goes: the list names every language file,
    // while the start reads the words of one.
    const ProfileSectionValues info = ReadPrivateProfileSectionValuesW(L"Info", basePath + L"Language\\" + fileName);
    const CString name = InfoField(info, L"Language");
    if (name.IsEmpty())
        return;
    auto entry = std::make_unique<_LANGUAGE_TYPE>();
    entry->fileName = Cut(L"Language\\" + fileName, kShortField);
    entry->language = name;
    entry->author = InfoField(info, L"Author");
    languages.push_back(std::move(entry));
}

// Lists the folders directly, without making them the current directory: other threads may
// already rely on relative paths.
void CInitLanguage::ScanInterfaces()
{
    for (const auto& entry : languages) {
        CString folder;
        folder.Format(L"%s%s\\%s", basePath.GetString(), interfaceRoot.GetString(), entry->language.GetString());
        WIN32_FIND_DATAW found;
        HANDLE find = FindFirstFileW(folder + L"\\*", &found);
        if (find == INVALID_HANDLE_VALUE)
            continue;
        do {
            const CString name = found.cFileName;
            if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 && name != L"." && name != L"..")
                AddInterface(entry.get(), name);
        } while (FindNextFileW(find, &found));
        FindClose(find);
    }
}

void CInitLanguage::AddInterface(_LANGUAGE_TYPE* entry, const CString& folderName)
{
    CString relative;
    relative.Format(L"%s\\%s\\%s", interfaceRoot.GetString(), entry->language.GetString(), folderName.GetString());
    const CString config = basePath + relative + L"\\Config.ini";
    if (GetFileAttributesW(config) == INVALID_FILE_ATTRIBUTES)
        return;
    auto item = std::make_unique<_INTERFACE_TYPE>();
    item->configPath = config;
    item->folderName = Cut(folderName, kShortField);
    item->relativeFolder = relative;
    item->language = entry;
    interfaces.push_back(std::move(item));
}

namespace {

CString WindowText(HWND window)
{
    const int length = GetWindowTextLengthW(window);
    if (length <= 0)
        return CString();
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    const int copied = GetWindowTextW(window, text.data(), length + 1);
    return CString(text.c_str(), copied > 0 ? copied : 0);
}

// What the operator types stays as typed.
bool KeepsItsText(HWND window)
{
    wchar_t className[64] = {};
    GetClassNameW(window, className, 64);
    return _wcsicmp(className, L"Edit") == 0 || _wcsicmp(className, L"ComboBox") == 0;
}

} // namespace

std::set<std::wstring> CInitLanguage::UntranslatedKeys() const
{
    std::lock_guard guard(textsLock);
    return untranslated;
}

void CInitLanguage::TranslateDialog(HWND window) const
{
    if (window == nullptr || !IsWindow(window))
        return;
    const CString caption = WindowText(window);
    if (!caption.IsEmpty())
        SetWindowTextW(window, TranslateText(caption).GetString());
    for (HWND child = GetWindow(window, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
        if (KeepsItsText(child))
            continue;
        const CString text = WindowText(child);
        if (!text.IsEmpty())
            SetWindowTextW(child, TranslateText(text).GetString());
    }
}
