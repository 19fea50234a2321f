/*
 * Runs the Windows module calls against real shared objects: load by name or path, look up an
 * export, ask for the file name, free, and check the code GetLastError leaves. The plugin
 * libVelaTestPlugin.so has to lie beside the test executable, since one test loads it by its bare
 * name and another copies it from there. System names such as ntdll and dbghelp are looked up by
 * the same calls.
 */
#include "win/Crash.h"
#include "win/Files.h"
#include "win/Library.h"
#include "win/System.h"
#include "win/Utf.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

// Cuts the running program's own path at its last '/', so that path has to come with forward
// slashes. The result has no slash at its end; callers add one.
std::string ExecutableFolder()
{
    wchar_t path[MAX_PATH];
    DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::string text = WideToUtf8(std::wstring(path, length));
    return text.substr(0, text.find_last_of('/'));
}

using Answer = int (*)(int);

TEST(Library, BareDllNameFindsTheSharedObjectBesideTheExecutable)
{
    HMODULE module = LoadLibraryW(L"VelaTestPlugin.dll");
    ASSERT_NE(module, nullptr) << LastLibraryLoadError();
    auto answer = reinterpret_cast<Answer>(GetProcAddress(module, "PluginAnswer"));
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(answer(20), 41);
    EXPECT_EQ(GetProcAddress(module, "NoSuchExport"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_PROC_NOT_FOUND);
    // The handle is found without regard to case. It adds no reference: after one load, the first
    // FreeLibrary below succeeds and the second already fails.
    EXPECT_EQ(GetModuleHandleW(L"velatestplugin.DLL"), module);

    wchar_t path[MAX_PATH];
    DWORD length = GetModuleFileNameW(module, path, MAX_PATH);
    EXPECT_EQ(WideToUtf8(std::wstring(path, length)), ExecutableFolder() + "/libVelaTestPlugin.so");
    EXPECT_TRUE(FreeLibrary(module));
    EXPECT_FALSE(FreeLibrary(module));
    EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
}

TEST(Library, ControlPathWithBackslashesAndOtherCaseLoads)
{
    char pattern[] = "/tmp/vela-library-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    std::string root = pattern;
    fs::create_directory(root + "/ocx");
    fs::copy_file(ExecutableFolder() + "/libVelaTestPlugin.so", root + "/ocx/Panelux.ocx");
    // Separators, the folder's case and the file's case all differ from what is on disk
    // (ocx/Panelux.ocx), so the path has to be matched part by part.
    HMODULE module = LoadLibraryW(Utf8ToWide(root + "\\OCX\\panelux.OCX").c_str());
    ASSERT_NE(module, nullptr) << LastLibraryLoadError();
    using Register = long (*)();
    auto registerServer = reinterpret_cast<Register>(GetProcAddress(module, "DllRegisterServer"));
    ASSERT_NE(registerServer, nullptr);
    EXPECT_EQ(registerServer(), 0);
    FreeLibrary(module);

    // The stream is a temporary that closes at the end of the statement, so the text is on disk
    // before the load. A file that exists but cannot be loaded gives another error than a missing
    // one.
    std::ofstream(root + "/ocx/Broken.ocx") << "not a shared object";
    EXPECT_EQ(LoadLibraryW(Utf8ToWide(root + "\\ocx\\Broken.ocx").c_str()), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_BAD_EXE_FORMAT);
    EXPECT_EQ(LoadLibraryW(Utf8ToWide(root + "\\ocx\\Missing.ocx").c_str()), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
    EXPECT_EQ(LoadLibraryW(L"NoSuchLibraryAnywhere.dll"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
    fs::remove_all(root);
}

TEST(Library, SystemStandInsAnswerByName)
{
    auto query = reinterpret_cast<PFN_NtQuerySystemInformation>(
        GetProcAddress(GetModuleHandleW(L"ntdll"), "NtQuerySystemInformation"));
    ASSERT_NE(query, nullptr);
    unsigned char basic[44] = {};
    ASSERT_EQ(query(SystemBasicInformation, basic, sizeof basic, nullptr), STATUS_SUCCESS);
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    EXPECT_EQ(basic[40], info.dwNumberOfProcessors);

    HMODULE dbghelp = LoadLibraryW(L"dbghelp");
    ASSERT_NE(dbghelp, nullptr);
    // The lookup has to give the very function this program is linked with, so both ways of
    // calling it are the same.
    EXPECT_EQ(reinterpret_cast<PFN_MiniDumpWriteDump>(GetProcAddress(dbghelp, "MiniDumpWriteDump")), &MiniDumpWriteDump);
    EXPECT_TRUE(FreeLibrary(dbghelp));
}

TEST(Library, ModuleFileNameFollowsTheWindowsBufferRules)
{
    wchar_t full[MAX_PATH];
    DWORD length = GetModuleFileNameW(nullptr, full, MAX_PATH);
    ASSERT_GT(length, 4u);
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
    wchar_t small[4];
    // Room for 4 holds 3 characters and the terminator. The return value is then the buffer size
    // itself, which is how a caller tells a cut path from a whole one.
    EXPECT_EQ(GetModuleFileNameW(nullptr, small, 4), 4u);
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    EXPECT_EQ(std::wstring(small), std::wstring(full, 3));
}

}  // namespace
