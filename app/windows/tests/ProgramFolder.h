#pragma once
// A fresh program folder for tests that start the built OVS200 as its own process, and the start
// of the program in it.

#include "../../tests/TempFolder.h"
#include "win/Profile.h"

#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;

inline const fs::path kBuiltProgram = fs::path(VELA_PROGRAM_DIR);

inline void CopyTree(const fs::path& from, const fs::path& to)
{
    if (!fs::exists(from))
        return;
    fs::create_directories(to);
    fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
}

// The program folder of a fresh installation: the shipped defaults of dist/ and what the build
// makes (the program, its control files and vendor libraries, generated skins and icons); no
// database, no packs, no "admin\\Pic" or "admin\\xml".
inline void Install(const TempFolder& folder, bool withSplash)
{
    const fs::path root = folder.Native();
    CopyTree(fs::path(VELA_SOURCE_DIR) / "dist", root);
    fs::copy_file(kBuiltProgram / "OVS200", root / "OVS200");
    for (const auto& entry : fs::directory_iterator(kBuiltProgram))
        if (entry.path().extension() == ".so")
            fs::copy_file(entry.path(), root / entry.path().filename());
    for (const char* generated : {"Interface", "bmp", "res", "Icon", "ocx", "admin/vms", "admin/map"})
        CopyTree(kBuiltProgram / generated, root / generated);
    if (withSplash)
        CopyTree(kBuiltProgram / "LoginWait", root / "LoginWait");
}

// The demonstration site at the pace of a window tour, which waits for each of these: the front
// door's alarm 10 s after connecting instead of 40 (the tour's visits before it take about a
// second), recordings downloaded at 20 times real time instead of 8 (a minute still takes three
// of the site's ticks, so the tour sees the row running), the program update in 2 s instead of 10.
// The site's other alarms come an hour after connecting: a slow build's tour takes minutes, and an
// alarm's centre coming to the front mid-tour stands over the pages it visits.
inline void SiteAtTourPace(const TempFolder& folder)
{
    const std::string site = (folder.Native() / "admin" / "Simulator.ini").string();
    std::ifstream text(site);
    std::string section;
    std::vector<std::pair<std::string, std::string>> firstAlarms;
    for (std::string line; std::getline(text, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.size() > 2 && line.front() == '[' && line.back() == ']')
            section = line.substr(1, line.size() - 2);
        else if (const std::string key = line.substr(0, line.find('='));
                 key.size() < line.size() && key.rfind("Alarm", 0) == 0 && key.size() >= 10 &&
                 key.compare(key.size() - 5, 5, "First") == 0)
            firstAlarms.emplace_back(section, key);  // AlarmFirst, Alarm2First, ...
    }
    for (const auto& [object, key] : firstAlarms)
        WritePrivateProfileStringA(object.c_str(), key.c_str(), "3600", site.c_str());
    WritePrivateProfileStringA("Device 1001", "AlarmFirst", "10", site.c_str());
    WritePrivateProfileStringA("Site", "DownloadSpeed", "20", site.c_str());
    WritePrivateProfileStringA("Update", "Seconds", "2", site.c_str());
}

// In the forked child: becomes the program of the folder with the arguments; 127 when it cannot.
[[noreturn]] inline void ExecProgram(const TempFolder& folder, const std::vector<std::string>& arguments)
{
    std::vector<std::string> all{(folder.Native() / "OVS200").string()};
    all.insert(all.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& argument : all)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
}

// Runs the program headless in its folder and waits for it; its exit status, or -1 when it did
// not end by itself. Its output is dropped, its errors go to the file when one is named. A
// program that hangs is stopped by the test's time limit.
inline int RunProgram(const TempFolder& folder, const std::vector<std::string>& arguments, const fs::path& errors = {})
{
    const pid_t child = fork();
    if (child == 0) {
        if (chdir(folder.Native().c_str()) != 0 || !std::freopen("/dev/null", "w", stdout))
            _exit(126);
        if (!errors.empty() && std::freopen(errors.c_str(), "w", stderr) == nullptr)
            _exit(125);
        setenv("VELA_UI_BACKEND", "headless", 1);
        ExecProgram(folder, arguments);
    }
    int status = 0;
    if (waitpid(child, &status, 0) != child)
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Starts the program of the folder on an X display and returns at once with its pid; its errors go
// to the folder's stderr.txt.
inline pid_t StartOnDisplay(const TempFolder& folder, const std::string& display,
                            const std::vector<std::string>& arguments)
{
    const pid_t child = fork();
    if (child == 0) {
        const std::string err = (folder.Native() / "stderr.txt").string();
        prctl(PR_SET_PDEATHSIG, SIGKILL);  // never outlives a killed test
        if (chdir(folder.Native().c_str()) != 0 || !std::freopen(err.c_str(), "w", stderr))
            _exit(126);
        setenv("DISPLAY", display.c_str(), 1);
        unsetenv("VELA_UI_BACKEND");
        // Every click says where it went (in stderr.txt), for a failure's message.
        setenv("VELA_TRACE_INPUT", "1", 1);
        ExecProgram(folder, arguments);
    }
    return child;
}

} // namespace
