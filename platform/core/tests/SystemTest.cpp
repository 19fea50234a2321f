/*
 * Exercises the Windows-style system calls for display metrics, host naming, pinned host
 * addresses, processor times and memory. Where the machine decides the answer, a result is checked
 * against a second source, such as another call or /proc/stat, instead of a fixed number. The
 * installed display metrics provider outlives a call, so the test that replaces it also puts the
 * default back. The failure paths are covered too: short buffers, unknown classes, malformed files
 * and an unset structure size.
 */
#include "win/System.h"

#include <gtest/gtest.h>

#include <vector>

#include <fstream>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

TEST(System, MetricsComeFromTheInstalledProvider)
{
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1920);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 1080);
    RECT area{};
    ASSERT_TRUE(SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0));
    EXPECT_EQ(area.right, 1920);
    EXPECT_EQ(area.bottom, 1080);

    SetDisplayMetricsProvider([] {
        DisplayMetrics metrics;
        metrics.screenWidth = 1280;
        metrics.screenHeight = 1024;
        metrics.workArea = {0, 0, 1280, 984};
        // Left, top, right, bottom: a second monitor to the left of the primary gives a negative
        // origin, and the width is 1280 - (-1280) = 2560.
        metrics.virtualScreen = {-1280, 0, 1280, 1024};
        metrics.monitorCount = 2;
        return metrics;
    });
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1280);
    EXPECT_EQ(GetSystemMetrics(SM_XVIRTUALSCREEN), -1280);
    EXPECT_EQ(GetSystemMetrics(SM_CXVIRTUALSCREEN), 2560);
    EXPECT_EQ(GetSystemMetrics(SM_CMONITORS), 2);
    ASSERT_TRUE(SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0));
    EXPECT_EQ(area.bottom, 984);
    // A null provider brings back the default metrics, which keeps the two-monitor setup out of
    // later queries.
    SetDisplayMetricsProvider(nullptr);
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1920);
    EXPECT_EQ(GetSystemMetrics(SM_CXVSCROLL), 17);
    EXPECT_EQ(GetSystemMetrics(9999), 0);
}

TEST(System, LocalHostResolvesToAnIPv4Address)
{
    // Zero-filled and passed one byte short, so the name stays terminated even if it is cut.
    char name[256] = {};
    ASSERT_EQ(gethostname(name, sizeof name - 1), 0);
    hostent* host = gethostbyname(name);
    ASSERT_NE(host, nullptr);
    ASSERT_EQ(host->h_addrtype, AF_INET);
    ASSERT_NE(host->h_addr_list[0], nullptr);
    // Copied into a string at once, because inet_ntoa returns a static buffer that its next call
    // overwrites.
    std::string first = inet_ntoa(*reinterpret_cast<in_addr*>(host->h_addr_list[0]));
    EXPECT_EQ(first, LocalHostIPv4Address());
    EXPECT_NE(inet_addr(first.c_str()), INADDR_NONE);
    // The loopback address comes first only when the host has no other.
    if (first == "127.0.0.1") {
        EXPECT_EQ(host->h_addr_list[1], nullptr);
    }

    wchar_t computer[MAX_COMPUTERNAME_LENGTH + 1];
    DWORD size = MAX_COMPUTERNAME_LENGTH + 1;
    ASSERT_TRUE(GetComputerNameW(computer, &size));
    EXPECT_EQ(size, std::wcslen(computer));
    // Room for the terminator alone, so the call fails and reports the size needed with the
    // terminator, while success reported the length without it: 6 for a six-letter name, then 7.
    DWORD tiny = 1;
    EXPECT_FALSE(GetComputerNameW(computer, &tiny));
    EXPECT_EQ(tiny, size + 1);
}

TEST(System, AHostFileMayPinTheHostAddressOnlyWithAValidIPv4Address)
{
    // A writable array, since mkdtemp replaces the X characters in place.
    char folder[] = "/tmp/vela-host-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string path = std::string(folder) + "/Winsock.ini";
    struct Case {
        const char* text;
        const char* pinned;  // nullptr: nothing pinned
    };
    const Case cases[] = {
        {"[Host]\nAddress=127.0.0.1\n", "127.0.0.1"},
        {"[Host]\r\nAddress = 10.1.2.3 \r\n", "10.1.2.3"},
        {"[Host]\nAddress=\n", nullptr},
        {"[Host]\nAddress=localhost\n", nullptr},
        {"[Host]\nAddress=::1\n", nullptr},
        {"[Host]\nAddress=300.1.1.1\n", nullptr},
        {"[Other]\nAddress=127.0.0.1\n", nullptr},
    };
    for (const Case& c : cases) {
        // Opening with "wb" empties the file left by the previous case and keeps the \r\n of the
        // second one as written.
        FILE* file = std::fopen(path.c_str(), "wb");
        ASSERT_NE(file, nullptr);
        std::fputs(c.text, file);
        std::fclose(file);
        in_addr address{};
        // A marker value that shows whether a rejected file leaves the caller's address untouched.
        address.s_addr = 0x01020304;
        const bool read = ReadPinnedHostAddress(path.c_str(), &address);
        EXPECT_EQ(read, c.pinned != nullptr) << c.text;
        if (c.pinned != nullptr && read) {
            EXPECT_STREQ(inet_ntoa(address), c.pinned) << c.text;
        }
        if (c.pinned == nullptr) {
            EXPECT_EQ(address.s_addr, 0x01020304u) << c.text;
        }
    }
    // Deleted first so that the next read meets a missing file, and so that the folder is empty
    // when it is removed.
    std::remove(path.c_str());
    EXPECT_FALSE(ReadPinnedHostAddress(path.c_str(), nullptr));
    std::remove(folder);
}

TEST(System, CpuQueriesKeepTheWindowsRecordLayouts)
{
    unsigned char day[32] = {};
    ULONG needed = 0;
    // 16 bytes cannot hold the 32-byte record, yet the needed length is still reported.
    EXPECT_EQ(NtQuerySystemInformation(SystemTimeOfDayInformation, day, 16, &needed), STATUS_INFO_LENGTH_MISMATCH);
    EXPECT_EQ(needed, 32u);
    ASSERT_EQ(NtQuerySystemInformation(SystemTimeOfDayInformation, day, sizeof day, nullptr), STATUS_SUCCESS);
    std::int64_t now = 0;
    std::memcpy(&now, day + 8, 8);
    // After 2020-01-01 in 100 ns units since 1601.
    EXPECT_GT(now, 132223104000000000LL);

    unsigned char performance[312] = {};
    ASSERT_EQ(NtQuerySystemInformation(SystemPerformanceInformation, performance, sizeof performance, nullptr),
              STATUS_SUCCESS);
    // Idle time is read here before GetSystemTimes, so the later reading may be equal or larger;
    // kernel time includes idle time.
    std::int64_t idle = 0;
    std::memcpy(&idle, performance, 8);
    FILETIME idleTime, kernelTime, userTime;
    ASSERT_TRUE(GetSystemTimes(&idleTime, &kernelTime, &userTime));
    std::int64_t idleAgain = (static_cast<std::int64_t>(idleTime.dwHighDateTime) << 32) | idleTime.dwLowDateTime;
    std::int64_t kernel = (static_cast<std::int64_t>(kernelTime.dwHighDateTime) << 32) | kernelTime.dwLowDateTime;
    EXPECT_GE(idleAgain, idle);
    EXPECT_GE(kernel, idleAgain);
    EXPECT_EQ(NtQuerySystemInformation(static_cast<SYSTEM_INFORMATION_CLASS>(77), performance, 312, nullptr),
              STATUS_INVALID_INFO_CLASS);

    // One record per processor line of /proc/stat, whose idle times add up to the whole machine's.
    std::ifstream stat("/proc/stat");
    std::string line;
    std::size_t processors = 0;
    // The summary line has a space after "cpu" and is not counted: "cpu ", "cpu0", "cpu1" give 2.
    // The first line with another prefix ends the loop.
    while (std::getline(stat, line) && line.compare(0, 3, "cpu") == 0)
        processors += line[3] != ' ' ? 1 : 0;
    ASSERT_GT(processors, 0u);
    std::vector<unsigned char> perCpu(processors * 48);
    ASSERT_EQ(NtQuerySystemInformation(SystemProcessorPerformanceInformation, perCpu.data(),
                                       static_cast<ULONG>(perCpu.size()), &needed),
              STATUS_SUCCESS);
    EXPECT_EQ(needed, perCpu.size());
    std::int64_t idleSum = 0;
    for (std::size_t i = 0; i < processors; ++i) {
        std::int64_t one = 0;
        // Records are 48 bytes apart and start with the idle time.
        std::memcpy(&one, perCpu.data() + i * 48, 8);
        EXPECT_GT(one, 0) << i;
        idleSum += one;
    }
    // The two readings are taken at different moments, so they agree only within 1%.
    EXPECT_NEAR(static_cast<double>(idleSum), static_cast<double>(idleAgain), static_cast<double>(idleAgain) * 0.01);

    MEMORYSTATUSEX memory{};
    // dwLength is still 0 here; the caller must set it before the call is accepted.
    EXPECT_FALSE(GlobalMemoryStatusEx(&memory));
    memory.dwLength = sizeof memory;
    ASSERT_TRUE(GlobalMemoryStatusEx(&memory));
    EXPECT_GT(memory.ullTotalPhys, 0u);
    EXPECT_LE(memory.ullAvailPhys, memory.ullTotalPhys);
    EXPECT_LE(memory.dwMemoryLoad, 100u);
}

}  // namespace
