/*
 * Covers starting programs through the Windows calls: a command line is split into arguments, the
 * program is started, and its handle is waited on, asked for the exit code and closed. The
 * children are real, so sh and sleep must be found on PATH. Requests for explorer take another
 * way: they go to xdg-open or, while recording is on, into a list that the test takes out. PATH
 * and the recording switch belong to the whole process, so the tests that change them put them
 * back.
 */
#include "win/Files.h"
#include "win/Process.h"
#include "win/Sync.h"
#include "win/Threads.h"
#include "win/Utf.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;

TEST(Process, SplitsCommandLinesByTheWindowsRules)
{
    // Backslashes are plain characters unless they run up to a quote: then each pair gives one
    // backslash, and one left over makes the quote literal. So a\\"b c" gives a\b c, while a\"b
    // gives a"b. Inside quotes a doubled quote gives one quote, an empty pair is an empty
    // argument, and a missing closing quote ends with the line.
    struct Case {
        const wchar_t* line;
        std::vector<std::wstring> expected;
    } cases[] = {
        {L"prog a b", {L"prog", L"a", L"b"}},
        {L"  prog   \"a b\"  c ", {L"prog", L"a b", L"c"}},
        {L"\"C:\\Program Files\\x.exe\" -i", {L"C:\\Program Files\\x.exe", L"-i"}},
        {L"C:\\dir\\x.exe a\\\\b", {L"C:\\dir\\x.exe", L"a\\\\b"}},
        {L"p a\\\"b", {L"p", L"a\"b"}},
        {L"p a\\\\\"b c\"", {L"p", L"a\\b c"}},
        {L"p \"a\"\"b\"", {L"p", L"a\"b"}},
        {L"p \"\"", {L"p", L""}},
        {L"p \"unterminated arg", {L"p", L"unterminated arg"}},
        {L"", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SplitCommandLine(c.line), c.expected) << c.line;
}

TEST(Process, CreateProcessPassesQuotedArgumentsAndReportsTheExitCode)
{
    char pattern[] = "/tmp/vela-process-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    std::string root = pattern;
    std::string out = root + "/args.txt";
    // The word sh after the script fills $0, so "$@" holds just the three arguments that follow.
    // The script prints each with a '|' behind it, which shows where one ends, and leaves with 7
    // so that the exit code can be told from a plain success.
    std::wstring line = L"sh -c \"printf '%s|' \\\"$@\\\" > " + Utf8ToWide(out) +
                        L"; exit 7\" sh \"two words\" say\\\"hi \"semi;colon $HOME\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    // No program name is given, so it is taken from the first word of the line. The line is passed
    // through data() because CreateProcessW asks for a buffer it may write to.
    ASSERT_TRUE(CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info));
    EXPECT_EQ(WaitForSingleObject(info.hProcess, INFINITE), WAIT_OBJECT_0);
    DWORD code = 0;
    EXPECT_TRUE(GetExitCodeProcess(info.hProcess, &code));
    EXPECT_EQ(code, 7u);
    // The handle still answers for the process after its end, until it is closed.
    EXPECT_EQ(GetProcessId(info.hProcess), info.dwProcessId);
    EXPECT_TRUE(CloseHandle(info.hThread));
    EXPECT_TRUE(CloseHandle(info.hProcess));
    std::ifstream in(out);
    std::stringstream text;
    text << in.rdbuf();
    // Nothing went through a shell: quotes grouped, ';' and '$' stayed literal.
    EXPECT_EQ(text.str(), "two words|say\"hi|semi;colon $HOME|");
    fs::remove_all(root);
}

TEST(Process, TerminateProcessEndsItWithTheGivenCode)
{
    // It sleeps far longer than the test needs, so the first look at the exit code finds it
    // running.
    std::wstring line = L"sleep 30";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    ASSERT_TRUE(CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info));
    DWORD code = 0;
    EXPECT_TRUE(GetExitCodeProcess(info.hProcess, &code));
    EXPECT_EQ(code, STILL_ACTIVE);
    EXPECT_TRUE(TerminateProcess(info.hProcess, 42));
    // The wait comes before the exit code is read again, since ending a process need not be
    // finished when TerminateProcess returns.
    EXPECT_EQ(WaitForSingleObject(info.hProcess, INFINITE), WAIT_OBJECT_0);
    EXPECT_TRUE(GetExitCodeProcess(info.hProcess, &code));
    EXPECT_EQ(code, 42u);
    // A process that has already ended cannot be ended again, and the code 42 is not replaced.
    EXPECT_FALSE(TerminateProcess(info.hProcess, 1));
    CloseHandle(info.hThread);
    CloseHandle(info.hProcess);
}

TEST(Process, MissingProgramsFailWithWindowsErrors)
{
    std::wstring missing = L"no-such-program-anywhere.exe arg";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    EXPECT_FALSE(CreateProcessW(nullptr, missing.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info));
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    // These two calls report failure through their return value: WinExec succeeds above 31 and
    // ShellExecuteW above 32, with error codes below.
    EXPECT_EQ(WinExec("/no/such/folder/prog.exe", 1), ERROR_PATH_NOT_FOUND);
    EXPECT_LE(reinterpret_cast<INT_PTR>(ShellExecuteW(nullptr, L"open", L"/no/such/file.exe", nullptr, nullptr, 1)), 32);
}

TEST(Process, ExplorerSelectOpensTheContainingFolderWithXdgOpen)
{
    char pattern[] = "/tmp/vela-explorer-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    std::string root = pattern;
    fs::create_directories(root + "/bin");
    fs::create_directories(root + "/Pic/Day");
    std::ofstream(root + "/Pic/Day/shot.bmp") << "x";
    // This small script comes first on PATH and is run in place of the desktop's xdg-open; it
    // writes its first argument to opened.txt. The temporary stream closes at once, so the script
    // is complete before it is made executable and run.
    std::ofstream(root + "/bin/xdg-open") << "#!/bin/sh\nprintf '%s' \"$1\" > " << root << "/opened.txt\n";
    fs::permissions(root + "/bin/xdg-open", fs::perms::owner_all);
    // Copied into a string, because the pointer from getenv may not outlive the setenv below.
    std::string savedPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    setenv("PATH", (root + "/bin:" + savedPath).c_str(), 1);

    // The path mixes separators, doubles one and has the wrong case. What reaches xdg-open must be
    // the real folder, /Pic/Day, without the file name.
    std::wstring parameters = L"/n,/select, " + Utf8ToWide(root) + L"\\pic\\\\day\\SHOT.bmp";
    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof info;
    // With this flag the call hands back the process handle. The test needs it to wait until the
    // script has written its file, and has to close it.
    info.fMask = SEE_MASK_NOCLOSEPROCESS;
    info.lpFile = L"explorer";
    info.lpParameters = parameters.c_str();
    ASSERT_TRUE(ShellExecuteExW(&info));
    ASSERT_NE(info.hProcess, nullptr);
    EXPECT_EQ(WaitForSingleObject(info.hProcess, INFINITE), WAIT_OBJECT_0);
    CloseHandle(info.hProcess);
    std::ifstream in(root + "/opened.txt");
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), root + "/Pic/Day");

    // Without xdg-open nothing happens, and nothing fails.
    setenv("PATH", "/nonexistent", 1);
    std::string command = "explorer /n,/select, " + root + "\\Pic\\Day\\shot.bmp";
    EXPECT_GT(WinExec(command.c_str(), 1), 31u);
    setenv("PATH", savedPath.c_str(), 1);
    fs::remove_all(root);
}

TEST(Process, RecordedExplorerRequestsKeepThePathAndOpenNothing)
{
    // While recording is on, a request is kept with its path as written, even a Windows path that
    // does not exist here. A /select request and a plain folder differ in the select flag, and
    // taking the list empties it.
    PlatformRecordExplorerRequests(true);
    EXPECT_GT(WinExec("explorer /n,/select, C:\\Pic\\a b.bmp", 1), 31u);
    EXPECT_GT(reinterpret_cast<INT_PTR>(ShellExecuteW(nullptr, L"open", L"explorer", L"/tmp", nullptr, 1)), 32);
    std::vector<ExplorerRequest> requests = PlatformTakeExplorerRequests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].path, L"C:\\Pic\\a b.bmp");
    EXPECT_TRUE(requests[0].select);
    EXPECT_EQ(requests[1].path, L"/tmp");
    EXPECT_FALSE(requests[1].select);
    EXPECT_TRUE(PlatformTakeExplorerRequests().empty());
    PlatformRecordExplorerRequests(false);
}

}  // namespace
