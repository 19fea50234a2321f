#pragma once
// System information: display metrics, host name and address, processors, memory and CPU times.

#include "win/LastError.h"
#include "win/Types.h"

#include <arpa/inet.h>
#include <functional>
#include <netdb.h>
#include <netinet/in.h>
#include <string>
#include <unistd.h>

// Display metrics. The window system installs a provider once it knows the screens; until then
// there is one 1920x1080 screen whose work area is the whole screen.
struct DisplayMetrics {
    int screenWidth = 1920;
    int screenHeight = 1080;
    RECT workArea{0, 0, 1920, 1080};
    RECT virtualScreen{0, 0, 1920, 1080};
    int monitorCount = 1;
};
// A null provider restores the default screen. The provider may be called from any thread.
void SetDisplayMetricsProvider(std::function<DisplayMetrics()> provider);
DisplayMetrics CurrentDisplayMetrics();

constexpr int SM_CXSCREEN = 0;
constexpr int SM_CYSCREEN = 1;
constexpr int SM_CXVSCROLL = 2;
constexpr int SM_CYHSCROLL = 3;
constexpr int SM_CYCAPTION = 4;
constexpr int SM_CXBORDER = 5;
constexpr int SM_CYBORDER = 6;
constexpr int SM_CXDLGFRAME = 7;
constexpr int SM_CXFIXEDFRAME = 7;
constexpr int SM_CYDLGFRAME = 8;
constexpr int SM_CYFIXEDFRAME = 8;
constexpr int SM_CYVTHUMB = 9;
constexpr int SM_CXHTHUMB = 10;
constexpr int SM_CXICON = 11;
constexpr int SM_CYICON = 12;
constexpr int SM_CXCURSOR = 13;
constexpr int SM_CYCURSOR = 14;
constexpr int SM_CYMENU = 15;
constexpr int SM_CXFULLSCREEN = 16;
constexpr int SM_CYFULLSCREEN = 17;
constexpr int SM_MOUSEPRESENT = 19;
constexpr int SM_CYVSCROLL = 20;
constexpr int SM_CXHSCROLL = 21;
constexpr int SM_SWAPBUTTON = 23;
constexpr int SM_CXMIN = 28;
constexpr int SM_CYMIN = 29;
constexpr int SM_CXSIZE = 30;
constexpr int SM_CYSIZE = 31;
constexpr int SM_CXFRAME = 32;
constexpr int SM_CXSIZEFRAME = 32;
constexpr int SM_CYFRAME = 33;
constexpr int SM_CYSIZEFRAME = 33;
constexpr int SM_CXMINTRACK = 34;
constexpr int SM_CYMINTRACK = 35;
constexpr int SM_CXDOUBLECLK = 36;
constexpr int SM_CYDOUBLECLK = 37;
constexpr int SM_CXEDGE = 45;
constexpr int SM_CYEDGE = 46;
constexpr int SM_CXSMICON = 49;
constexpr int SM_CYSMICON = 50;
constexpr int SM_CYSMCAPTION = 51;
constexpr int SM_CXMAXIMIZED = 61;
constexpr int SM_CYMAXIMIZED = 62;
constexpr int SM_CXDRAG = 68;
constexpr int SM_CYDRAG = 69;
constexpr int SM_XVIRTUALSCREEN = 76;
constexpr int SM_YVIRTUALSCREEN = 77;
constexpr int SM_CXVIRTUALSCREEN = 78;
constexpr int SM_CYVIRTUALSCREEN = 79;
constexpr int SM_CMONITORS = 80;
constexpr int SM_REMOTESESSION = 0x1000;

// Screen sizes come from the provider; frame, scroll-bar and icon sizes are those of the classic
// Windows theme the skins were drawn against. Unknown indexes give 0, as on Windows.
int GetSystemMetrics(int index);

constexpr UINT SPI_GETWORKAREA = 0x0030;
// Only SPI_GETWORKAREA is answered; anything else fails with ERROR_INVALID_PARAMETER.
BOOL SystemParametersInfoW(UINT action, UINT uiParam, PVOID pvParam, UINT winIni);
inline BOOL SystemParametersInfo(UINT action, UINT uiParam, PVOID pvParam, UINT winIni)
{
    return SystemParametersInfoW(action, uiParam, pvParam, winIni);
}

// The computer's name: the host name's first label in capitals, at most 15 characters.
constexpr DWORD MAX_COMPUTERNAME_LENGTH = 15;
constexpr DWORD ERROR_BUFFER_OVERFLOW = 111;
BOOL GetComputerNameW(LPWSTR buffer, LPDWORD size);
BOOL GetComputerNameA(LPSTR buffer, LPDWORD size);
inline BOOL GetComputerName(LPWSTR buffer, LPDWORD size) { return GetComputerNameW(buffer, size); }

// Winsock's host functions are the C library's (gethostname, inet_ntoa, inet_addr), except that
// gethostbyname of this host's own name (or an empty name) answers with the host's IPv4 addresses,
// the first one not a loopback address, instead of what /etc/hosts says (often 127.0.1.1).
// With no such address the answer is 127.0.0.1. A "Winsock.ini" beside the executable may pin the
// address the host answers with first ([Host] Address=, dotted IPv4): the demonstration's files are
// named after its server address, which must then be the same on every machine.
hostent* PlatformGetHostByName(const char* name);
// Reads the pinned address of such a file; false when the file, the key or a valid address is missing.
bool ReadPinnedHostAddress(const char* iniPath, in_addr* address);
#define gethostbyname(name) PlatformGetHostByName(name)
// The first IPv4 address of this host as dotted text, "127.0.0.1" when it has none.
std::string LocalHostIPv4Address();

struct WSADATA {
    WORD wVersion;
    WORD wHighVersion;
    char szDescription[257];
    char szSystemStatus[129];
    unsigned short iMaxSockets;
    unsigned short iMaxUdpDg;
    char* lpVendorInfo;
};
using LPWSADATA = WSADATA*;
// Sockets need no start-up here; both succeed.
int WSAStartup(WORD version, LPWSADATA data);
int WSACleanup();

struct SYSTEM_INFO {
    WORD wProcessorArchitecture;
    WORD wReserved;
    DWORD dwPageSize;
    LPVOID lpMinimumApplicationAddress;
    LPVOID lpMaximumApplicationAddress;
    DWORD_PTR dwActiveProcessorMask;
    DWORD dwNumberOfProcessors;
    DWORD dwProcessorType;
    DWORD dwAllocationGranularity;
    WORD wProcessorLevel;
    WORD wProcessorRevision;
};
using LPSYSTEM_INFO = SYSTEM_INFO*;
constexpr WORD PROCESSOR_ARCHITECTURE_AMD64 = 9;
void GetSystemInfo(LPSYSTEM_INFO info);
void GetNativeSystemInfo(LPSYSTEM_INFO info);

struct MEMORYSTATUSEX {
    DWORD dwLength;
    DWORD dwMemoryLoad;
    ULONGLONG ullTotalPhys;
    ULONGLONG ullAvailPhys;
    ULONGLONG ullTotalPageFile;
    ULONGLONG ullAvailPageFile;
    ULONGLONG ullTotalVirtual;
    ULONGLONG ullAvailVirtual;
    ULONGLONG ullAvailExtendedVirtual;
};
using LPMEMORYSTATUSEX = MEMORYSTATUSEX*;
// dwLength must be sizeof(MEMORYSTATUSEX).
BOOL GlobalMemoryStatusEx(LPMEMORYSTATUSEX status);

// CPU times since boot in 100 ns units, summed over the processors; kernel time includes idle
// time, as on Windows. Read from /proc/stat.
BOOL GetSystemTimes(LPFILETIME idleTime, LPFILETIME kernelTime, LPFILETIME userTime);

// The system-information query of "ntdll" (also found through GetProcAddress). Records keep the
// 32-bit Windows layouts the callers read by offset.
using NTSTATUS = LONG;
constexpr NTSTATUS STATUS_SUCCESS = 0;
constexpr NTSTATUS STATUS_INVALID_INFO_CLASS = static_cast<NTSTATUS>(0xC0000003u);
constexpr NTSTATUS STATUS_INFO_LENGTH_MISMATCH = static_cast<NTSTATUS>(0xC0000004u);
constexpr NTSTATUS STATUS_ACCESS_VIOLATION = static_cast<NTSTATUS>(0xC0000005u);
constexpr NTSTATUS STATUS_UNSUCCESSFUL = static_cast<NTSTATUS>(0xC0000001u);

// A fixed underlying type: callers pass class numbers this stand-in does not know.
enum SYSTEM_INFORMATION_CLASS : int {
    SystemBasicInformation = 0,
    SystemPerformanceInformation = 2,
    SystemTimeOfDayInformation = 3,
    SystemProcessorPerformanceInformation = 8,
};

#pragma pack(push, 4)
struct SYSTEM_BASIC_INFORMATION {
    UINT32 Reserved;
    UINT32 TimerResolution;
    UINT32 PageSize;
    UINT32 NumberOfPhysicalPages;
    UINT32 LowestPhysicalPageNumber;
    UINT32 HighestPhysicalPageNumber;
    UINT32 AllocationGranularity;
    UINT32 MinimumUserModeAddress;
    UINT32 MaximumUserModeAddress;
    UINT32 ActiveProcessorsAffinityMask;
    CHAR NumberOfProcessors;
};
struct SYSTEM_TIMEOFDAY_INFORMATION {
    LONGLONG BootTime;
    LONGLONG CurrentTime;
    LONGLONG TimeZoneBias;
    UINT32 TimeZoneId;
    UINT32 Reserved;
};
// Only IdleTime is filled; the other counters of the 312-byte record stay 0.
struct SYSTEM_PERFORMANCE_INFORMATION {
    LONGLONG IdleTime;
    BYTE Other[304];
};
#pragma pack(pop)
struct SYSTEM_PROCESSOR_PERFORMANCE_INFORMATION {
    LONGLONG IdleTime;
    LONGLONG KernelTime;
    LONGLONG UserTime;
    LONGLONG DpcTime;
    LONGLONG InterruptTime;
    UINT32 InterruptCount;
    UINT32 Reserved;
};
static_assert(sizeof(SYSTEM_BASIC_INFORMATION) == 44 && offsetof(SYSTEM_BASIC_INFORMATION, NumberOfProcessors) == 40);
static_assert(sizeof(SYSTEM_TIMEOFDAY_INFORMATION) == 32 && offsetof(SYSTEM_TIMEOFDAY_INFORMATION, CurrentTime) == 8);
static_assert(sizeof(SYSTEM_PERFORMANCE_INFORMATION) == 312);
static_assert(sizeof(SYSTEM_PROCESSOR_PERFORMANCE_INFORMATION) == 48);

// Times are those of the real system clock, not the platform's virtual clock, because the idle
// counters they are compared with are real. A buffer smaller than the record fails with
// STATUS_INFO_LENGTH_MISMATCH and the needed size in *returnLength.
NTSTATUS NtQuerySystemInformation(SYSTEM_INFORMATION_CLASS infoClass, PVOID info, ULONG length, PULONG returnLength);
using PFN_NtQuerySystemInformation = NTSTATUS (*)(SYSTEM_INFORMATION_CLASS, PVOID, ULONG, PULONG);
