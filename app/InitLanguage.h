#pragma once
// The one translator of the program: keys are looked up in the current language's file
// "Language\<name>.ini", section "String", then in the English file; a key neither file gives a
// text shows as it is.

#include "mfc/CString.h"
#include "win/Profile.h"
#include "win/Types.h"

#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

struct _LANGUAGE_TYPE {
    CString fileName;  // "Language\<file>"
    CString language;  // [Info] Language
    CString author;    // [Info] Author
};

struct _INTERFACE_TYPE {
    CString configPath;      // "<folder>\Config.ini"
    CString folderName;
    CString relativeFolder;  // "<interface root>\<language>\<folder>"
    _LANGUAGE_TYPE* language;
};

class CInitLanguage {
public:
    static CInitLanguage* GetInstance();
    // Deletes the one instance at program exit.
    static void ReleaseInstance();

    virtual ~CInitLanguage();

    // base: the program folder, ending with a separator.
    int Init(const CString& base);
    int SelectLanguage(int number);
    int GetLanguageId() const;

    // The file's answers are kept, misses too, until the language or the folder changes or this
    // program writes a profile file.
    CString TranslateText(LPCTSTR key) const;
    // The window's caption and the texts of its direct children, edit and combo boxes left alone.
    void TranslateDialog(HWND window) const;
    // The keys asked for so far that neither the language's file nor the English one gives a text,
    // shown as they are.
    std::set<std::wstring> UntranslatedKeys() const;

    // The file the words come from: the language's own, or the English one when it has none.
    CString WordsFile() const;

    const CString& GetLanguage() const { return language; }
    const std::vector<std::unique_ptr<_LANGUAGE_TYPE>>& GetLanguages() const { return languages; }
    const std::vector<std::unique_ptr<_INTERFACE_TYPE>>& GetInterfaces() const { return interfaces; }

    CString basePath;
    CString language;
    CString interfaceRoot;

private:
    void ScanLanguages();
    void AddLanguage(const CString& fileName);
    void ScanInterfaces();
    void AddInterface(_LANGUAGE_TYPE* entry, const CString& folderName);
    CString LanguageFile(const CString& name) const;

    std::vector<std::unique_ptr<_LANGUAGE_TYPE>> languages;
    std::vector<std::unique_ptr<_INTERFACE_TYPE>> interfaces;
    _INTERFACE_TYPE* currentInterface = nullptr;

    struct KeyHash {
        using is_transparent = void;
        std::size_t operator()(std::wstring_view key) const { return std::hash<std::wstring_view>{}(key); }
    };
    // What the language file gave each key asked so far, and what it was read under. Guarded by
    // textsLock, as is untranslated.
    mutable std::mutex textsLock;
    mutable std::unordered_map<std::wstring, CString, KeyHash, std::equal_to<>> texts;
    mutable CString textsBase;
    mutable CString textsLanguage;
    mutable unsigned long textsWrites = 0;
    mutable std::set<std::wstring> untranslated;
    // The language file's [String] section, taken at the first key asked after texts were cleared.
    mutable std::unique_ptr<ProfileSectionValues> strings;
    // The English file's, taken at the first key the language's file leaves without a text.
    mutable std::unique_ptr<ProfileSectionValues> englishStrings;
};

// The language names by number 1..10 ("Solution" of section "Interface").
const wchar_t* LanguageNameByNumber(int number);
