#pragma once
// The one translator of the program: English keys are looked up in the current language's file
// "Language\<name>.ini", section "String"; a missing key shows the key itself.

#include "mfc/CString.h"
#include "win/Types.h"

#include <memory>
#include <mutex>
#include <set>
#include <string>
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

    CString TranslateText(LPCTSTR key) const;
    // The window's caption and the texts of its direct children, edit and combo boxes left alone.
    void TranslateDialog(HWND window) const;
    // The keys asked for so far that the language's file gives no text, shown as they are.
    std::set<std::wstring> UntranslatedKeys() const;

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

    std::vector<std::unique_ptr<_LANGUAGE_TYPE>> languages;
    std::vector<std::unique_ptr<_INTERFACE_TYPE>> interfaces;
    _INTERFACE_TYPE* currentInterface = nullptr;
    mutable std::mutex untranslatedLock;
    mutable std::set<std::wstring> untranslated;  // guarded by untranslatedLock
};

// The language names by number 1..10 ("Solution" of section "Interface").
const wchar_t* LanguageNameByNumber(int number);
