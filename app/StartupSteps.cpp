/*
 * Reports the start-up steps on the splash and registers ActiveX control files. RegisterOcxFile
 * shows nothing itself: it returns the failure text, which ShowOcxFailure puts in a message box,
 * so the two can run on different threads.
 */
#include "StartupSteps.h"

#include "InitLanguage.h"

#include "splash/Splash.h"
#include "win/Dialogs.h"
#include "win/Library.h"
#include "win/Utf.h"

#include <string>

namespace {

constexpr const wchar_t* kSplashSteps[10] = {
    L"Load Config",      L"Load Bmp",        L"Load ActiveX",  L"Create Main Window", L"Create Ptz part",
    L"Create PlayBack part", L"Create Map part", L"Create Alarm part", L"Create Task part", L"Create VideoMonitor",
};

} // namespace

void ShowSplashStep(int step)
{
    if (step < 0 || step > 9)
        return;
    const CString text = CInitLanguage::GetInstance()->TranslateText(kSplashSteps[step]);
    std::string narrow = WideToUtf8(text.GetString());
    // The splash gets at most 1023 bytes of UTF-8; Utf8PrefixLength picks the length to cut at.
    if (narrow.size() > 1023)
        narrow.resize(Utf8PrefixLength(narrow, 1023));
    SetSplashText(narrow.c_str());
    SetSplashProgress(10);
}

std::wstring RegisterOcxFile(const wchar_t* path)
{
    // A std::wstring must not be built from a null pointer, so null becomes an empty name.
    const std::wstring file = path != nullptr ? path : L"";
    HMODULE library = LoadLibraryW(file.c_str());
    if (library == nullptr)
        return file + L" can't   be   import! ";
    using RegisterServer = long (*)();
    auto entry = reinterpret_cast<RegisterServer>(GetProcAddress(library, "DllRegisterServer"));
    // Never called through a missing entry; the library stays loaded, as before.
    if (entry == nullptr)
        return file + L"DllRegisterServer   Failed！";
    // Only a negative HRESULT is a failure: S_FALSE (1) counts as registered, like S_OK (0).
    if (entry() < 0) {
        FreeLibrary(library);
        return file + L"DllRegisterServer   Failed！";
    }
    return std::wstring();
}

void ShowOcxFailure(const std::wstring& text)
{
    if (text.empty())
        return;
    const CString caption = CInitLanguage::GetInstance()->TranslateText(L"System Prompt");
    MessageBoxW(nullptr, text.c_str(), caption.GetString(), MB_ICONEXCLAMATION);
}
