/*
 * Answers Win32 system queries with values taken from Linux: /proc, sysconf, sysinfo, the network
 * interfaces and the host name. Helpers in the unnamed namespaces collect the raw values, and the
 * public functions convert them to Win32 units, structures and error codes. Screen sizes come
 * instead from a provider that is installed at run time and kept in one locked state. Processor
 * times have a single parser, which serves both GetSystemTimes and NtQuerySystemInformation, so
 * the two split idle, kernel and user time alike.
 */
#include "win/System.h"

#include "win/Profile.h"
#include "win/Utf.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <fstream>
#include <ifaddrs.h>
#include <mutex>
#include <net/if.h>
#include <sys/sysinfo.h>
#include <unistd.h>
#include <vector>

#undef gethostbyname

namespace {

struct MetricsState {
    std::mutex lock;
    std::function<DisplayMetrics()> provider; // guarded by lock
};

MetricsState& Metrics()
{
    // Allocated once and never freed, so it can still be used while static objects are being
    // destroyed at exit.
    static MetricsState* state = new MetricsState;
    return *state;
}

int Width(const RECT& rect)
{
    return rect.right - rect.left;
}

int Height(const RECT& rect)
{
    return rect.bottom - rect.top;
}

// 100-ns intervals between 1601-01-01 and 1970-01-01.
constexpr std::int64_t kUnixEpochAsFileTime = 116444736000000000LL;

// Times in clock ticks. The fields stand in the column order of a processor line in /proc/stat,
// and ReadCpuTimes fills them by position, so they must not be reordered.
struct CpuTimes {
    std::uint64_t user = 0, nice = 0, system = 0, idle = 0, iowait = 0, irq = 0, softirq = 0, steal = 0;
};

// The start of /proc/stat up to the end of its processor lines, read with plain reads: the CPU meter
// samples it twice a second, and the file goes on for thousands of interrupt counters after them.
std::string ReadProcStatHead()
{
    std::string text;
    const int fd = ::open("/proc/stat", O_RDONLY | O_CLOEXEC);
    // The empty text makes ReadCpuTimes report failure.
    if (fd < 0)
        return text;
    char buffer[4096];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got <= 0)
            break;
        const std::size_t from = text.size();
        text.append(buffer, static_cast<std::size_t>(got));
        // Done once the processor lines are followed by the start of another line.
        bool done = false;
        // Starting one character before the new data looks again at a newline that ended the
        // previous chunk, whose following characters have only now arrived. Three characters after
        // a newline are needed to tell whether the line starts with "cpu".
        for (std::size_t at = text.find('\n', from > 0 ? from - 1 : 0); at != std::string::npos && !done;
             at = text.find('\n', at + 1))
            done = at + 4 <= text.size() && text.compare(at + 1, 3, "cpu") != 0;
        if (done)
            break;
    }
    ::close(fd);
    return text;
}

// The aggregate line and each processor's line of /proc/stat.
bool ReadCpuTimes(std::vector<CpuTimes>* perCpu, CpuTimes* total)
{
    const std::string text = ReadProcStatHead();
    bool found = false;
    // The processor lines come first, so the first line of another kind ends the loop. The size
    // test must precede compare, because line can be one past the end of the text after a last
    // line without a newline.
    for (std::size_t line = 0; line < text.size() && text.compare(line, 3, "cpu") == 0;) {
        const std::size_t end = std::min(text.find('\n', line), text.size());
        const std::string fields = text.substr(line, end - line);
        const char* at = fields.c_str() + 3;
        // "cpu " with a space is the sum over the processors, while "cpu0" is a single one.
        const bool aggregate = *at == ' ';
        // Steps over the processor number, which strtoull would otherwise take for the first
        // value.
        while (*at != '\0' && *at != ' ')
            ++at;
        std::uint64_t values[8] = {};
        for (std::uint64_t& value : values) {
            char* next = nullptr;
            value = std::strtoull(at, &next, 10);
            // No digits were left: a line with fewer than eight columns leaves the remaining
            // values at zero.
            if (next == at)
                break;
            at = next;
        }
        const CpuTimes times{values[0], values[1], values[2], values[3], values[4], values[5], values[6], values[7]};
        if (aggregate) {
            if (total)
                *total = times;
            found = true;
        } else if (perCpu) {
            perCpu->push_back(times);
        }
        line = end + 1;
    }
    // True only if the aggregate line was seen, even when the caller asked just for the single
    // processors.
    return found;
}

std::int64_t TicksTo100ns(std::uint64_t ticks)
{
    // With 100 ticks a second one tick is 100,000 units, so 250 ticks give 25,000,000, which is
    // 2.5 seconds. The rate falls back to 100 if sysconf cannot tell it.
    long perSecond = sysconf(_SC_CLK_TCK);
    if (perSecond <= 0)
        perSecond = 100;
    return static_cast<std::int64_t>(ticks * (10000000ULL / static_cast<std::uint64_t>(perSecond)));
}

FILETIME ToFileTime(std::int64_t value)
{
    FILETIME out;
    // Splits the value into 32-bit halves: 0x100000005 becomes low 5 and high 1.
    out.dwLowDateTime = static_cast<DWORD>(static_cast<std::uint64_t>(value) & 0xFFFFFFFFu);
    out.dwHighDateTime = static_cast<DWORD>(static_cast<std::uint64_t>(value) >> 32);
    return out;
}

std::int64_t RealNowAsFileTime()
{
    struct timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    // A second holds 10,000,000 units and a unit 100 ns, so 1 s and 500 ns after the start of 1970
    // adds 10,000,005.
    return kUnixEpochAsFileTime + static_cast<std::int64_t>(now.tv_sec) * 10000000LL + now.tv_nsec / 100;
}

// The boot time does not move: read once.
std::int64_t BootTimeAsFileTime()
{
    static const std::int64_t bootTime = [] {
        std::ifstream stat("/proc/stat");
        std::string key;
        std::int64_t seconds = 0;
        // Reads word by word until the "btime" key, whose value is in seconds since 1970. If the
        // key is not found, seconds stays 0 and the result is the start of 1970.
        while (stat >> key) {
            if (key == "btime") {
                stat >> seconds;
                break;
            }
        }
        return kUnixEpochAsFileTime + seconds * 10000000LL;
    }();
    return bootTime;
}

std::string ProgramFolderHostFile()
{
    char path[4096] = {};
    // readlink does not terminate the path, so its length is passed on to the string. A program at
    // /opt/app/run gives /opt/app/Winsock.ini.
    ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0)
        return std::string();
    std::string folder(path, static_cast<std::size_t>(length));
    std::size_t slash = folder.find_last_of('/');
    return slash == std::string::npos ? std::string() : folder.substr(0, slash) + "/Winsock.ini";
}

// Lists the pinned address first, then those of the other interfaces, and loopback last. The
// result is never empty, which LocalHostIPv4Address relies on when it takes the front element.
std::vector<in_addr> HostIPv4Addresses()
{
    std::vector<in_addr> outside, loopback;
    in_addr pinned;
    const std::string hostFile = ProgramFolderHostFile();
    if (!hostFile.empty() && ReadPinnedHostAddress(hostFile.c_str(), &pinned))
        outside.push_back(pinned);
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) == 0) {
        for (ifaddrs* entry = list; entry; entry = entry->ifa_next) {
            // An interface can have no address at all, so the pointer is tested before the family.
            // Only AF_INET entries may be read as sockaddr_in below.
            if (!entry->ifa_addr || entry->ifa_addr->sa_family != AF_INET || !(entry->ifa_flags & IFF_UP))
                continue;
            in_addr address = reinterpret_cast<sockaddr_in*>(entry->ifa_addr)->sin_addr;
            // Skips an interface whose address already stands at the front, as happens when the
            // pinned address is also one of this machine's own.
            if (!outside.empty() && outside.front().s_addr == address.s_addr)
                continue;
            ((entry->ifa_flags & IFF_LOOPBACK) ? loopback : outside).push_back(address);
        }
        freeifaddrs(list);
    }
    if (loopback.empty()) {
        in_addr local;
        local.s_addr = htonl(INADDR_LOOPBACK);
        loopback.push_back(local);
    }
    outside.insert(outside.end(), loopback.begin(), loopback.end());
    return outside;
}

std::string HostName()
{
    // The last byte is held back from gethostname, so the name stays terminated even if it is cut
    // short.
    char name[256] = {};
    if (gethostname(name, sizeof name - 1) != 0)
        return {};
    return name;
}

}  // namespace

void SetDisplayMetricsProvider(std::function<DisplayMetrics()> provider)
{
    std::lock_guard guard(Metrics().lock);
    Metrics().provider = std::move(provider);
}

DisplayMetrics CurrentDisplayMetrics()
{
    std::function<DisplayMetrics()> provider;
    {
        // Only the copy is made under the lock. The provider runs after it is released, so it may
        // be slow or install another provider without a deadlock. With none installed the caller
        // gets a default DisplayMetrics.
        std::lock_guard guard(Metrics().lock);
        provider = Metrics().provider;
    }
    return provider ? provider() : DisplayMetrics{};
}

// Metrics that depend on the display are computed in the switch, and the rest are looked up in the
// fixed table. An unknown index gives 0, which is also a genuine value for some entries, such as
// SM_SWAPBUTTON.
int GetSystemMetrics(int index)
{
    struct Fixed {
        int index;
        int value;
    };
    static constexpr Fixed kTheme[] = {
        {SM_CXVSCROLL, 17}, {SM_CYHSCROLL, 17}, {SM_CYCAPTION, 23}, {SM_CXBORDER, 1}, {SM_CYBORDER, 1},
        {SM_CXFIXEDFRAME, 3}, {SM_CYFIXEDFRAME, 3}, {SM_CYVTHUMB, 17}, {SM_CXHTHUMB, 17}, {SM_CXICON, 32},
        {SM_CYICON, 32}, {SM_CXCURSOR, 32}, {SM_CYCURSOR, 32}, {SM_CYMENU, 20}, {SM_MOUSEPRESENT, 1},
        {SM_CYVSCROLL, 17}, {SM_CXHSCROLL, 17}, {SM_SWAPBUTTON, 0}, {SM_CXMIN, 136}, {SM_CYMIN, 39},
        {SM_CXSIZE, 36}, {SM_CYSIZE, 22}, {SM_CXFRAME, 4}, {SM_CYFRAME, 4}, {SM_CXMINTRACK, 136},
        {SM_CYMINTRACK, 39}, {SM_CXDOUBLECLK, 4}, {SM_CYDOUBLECLK, 4}, {SM_CXEDGE, 2}, {SM_CYEDGE, 2},
        {SM_CXSMICON, 16}, {SM_CYSMICON, 16}, {SM_CYSMCAPTION, 19}, {SM_CXDRAG, 4}, {SM_CYDRAG, 4},
        {SM_REMOTESESSION, 0},
    };
    DisplayMetrics display = CurrentDisplayMetrics();
    switch (index) {
    case SM_CXSCREEN: return display.screenWidth;
    case SM_CYSCREEN: return display.screenHeight;
    case SM_CXFULLSCREEN: return Width(display.workArea);
    // The 23 is the caption height, the same as SM_CYCAPTION in the table, and the two must change
    // together. A work area 1040 high gives 1017.
    case SM_CYFULLSCREEN: return Height(display.workArea) - 23;
    // A maximized window reaches 8 pixels past the work area on each side, so a width of 1920
    // gives 1936.
    case SM_CXMAXIMIZED: return Width(display.workArea) + 2 * 8;
    case SM_CYMAXIMIZED: return Height(display.workArea) + 2 * 8;
    case SM_XVIRTUALSCREEN: return display.virtualScreen.left;
    case SM_YVIRTUALSCREEN: return display.virtualScreen.top;
    case SM_CXVIRTUALSCREEN: return Width(display.virtualScreen);
    case SM_CYVIRTUALSCREEN: return Height(display.virtualScreen);
    case SM_CMONITORS: return display.monitorCount;
    default: break;
    }
    for (const Fixed& entry : kTheme) {
        if (entry.index == index)
            return entry.value;
    }
    return 0;
}

BOOL SystemParametersInfoW(UINT action, UINT, PVOID pvParam, UINT)
{
    // The work area is the only parameter supported. Other actions, and a null target, fail with
    // ERROR_INVALID_PARAMETER.
    if (action == SPI_GETWORKAREA && pvParam != nullptr) {
        *static_cast<RECT*>(pvParam) = CurrentDisplayMetrics().workArea;
        return TRUE;
    }
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
}

namespace {

std::string ComputerName()
{
    std::string name = HostName();
    // Keeps the part before the first dot, or the whole name if it has none, then cuts it to the
    // Win32 limit and puts it in capitals. With a limit of 15, "longhostname-office.lan" becomes
    // "LONGHOSTNAME-OF".
    name = name.substr(0, name.find('.'));
    if (name.size() > MAX_COMPUTERNAME_LENGTH)
        name.resize(MAX_COMPUTERNAME_LENGTH);
    // The cast to unsigned char is needed because toupper is undefined for negative values, which
    // bytes above 127 would be where char is signed.
    for (char& c : name)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return name;
}

}  // namespace

BOOL GetComputerNameW(LPWSTR buffer, LPDWORD size)
{
    if (size == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::wstring name = Utf8ToWide(ComputerName());
    // On failure size receives the room needed with the terminator, on success the length without
    // it. For "OFFICE" that is 7 and 6. A null buffer therefore serves to ask for the size.
    if (buffer == nullptr || name.size() + 1 > *size) {
        *size = static_cast<DWORD>(name.size() + 1);
        SetLastError(ERROR_BUFFER_OVERFLOW);
        return FALSE;
    }
    std::copy(name.begin(), name.end(), buffer);
    buffer[name.size()] = 0;
    *size = static_cast<DWORD>(name.size());
    return TRUE;
}

BOOL GetComputerNameA(LPSTR buffer, LPDWORD size)
{
    if (size == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::string name = ComputerName();
    // The same size rules as in GetComputerNameW, but counted in bytes of the UTF-8 name.
    if (buffer == nullptr || name.size() + 1 > *size) {
        *size = static_cast<DWORD>(name.size() + 1);
        SetLastError(ERROR_BUFFER_OVERFLOW);
        return FALSE;
    }
    std::memcpy(buffer, name.c_str(), name.size() + 1);
    *size = static_cast<DWORD>(name.size());
    return TRUE;
}

hostent* PlatformGetHostByName(const char* name)
{
    std::string own = HostName();
    // A null or empty name means this machine, as does its own name in any letter case. Other
    // names go to the C library.
    bool self = name == nullptr || *name == 0 || strcasecmp(name, own.c_str()) == 0;
    if (!self)
        return ::gethostbyname(name);
    // Per-thread storage, like the C library's static result but safe between threads.
    thread_local std::string storedName;
    thread_local std::vector<in_addr> addresses;
    thread_local std::vector<char*> addressList;
    thread_local char* noAliases[1] = {nullptr};
    thread_local hostent entry;
    storedName = own;
    // Must be filled before the pointers are taken: addressList points into this vector, and
    // assigning to it may move its storage. The result is therefore good only until the thread's
    // next query for its own name.
    addresses = HostIPv4Addresses();
    addressList.clear();
    for (in_addr& address : addresses)
        addressList.push_back(reinterpret_cast<char*>(&address));
    // Callers walk the list up to this null pointer.
    addressList.push_back(nullptr);
    entry.h_name = storedName.data();
    entry.h_aliases = noAliases;
    entry.h_addrtype = AF_INET;
    entry.h_length = sizeof(in_addr);
    entry.h_addr_list = addressList.data();
    return &entry;
}

bool ReadPinnedHostAddress(const char* iniPath, in_addr* address)
{
    char text[64] = {};
    GetPrivateProfileStringA("Host", "Address", "", text, sizeof text, iniPath);
    in_addr parsed;
    // A missing entry or text that is not a dotted IPv4 address returns false and leaves the
    // caller's address untouched.
    if (text[0] == 0 || inet_pton(AF_INET, text, &parsed) != 1)
        return false;
    *address = parsed;
    return true;
}

std::string LocalHostIPv4Address()
{
    // The front is the pinned address if there is one, otherwise that of the first outside
    // interface, and loopback only as a last resort.
    in_addr first = HostIPv4Addresses().front();
    char text[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &first, text, sizeof text);
    return text;
}

int WSAStartup(WORD version, LPWSADATA data)
{
    if (data) {
        std::memset(data, 0, sizeof *data);
        // The requested version is echoed back without a check, so startup succeeds for every
        // version.
        data->wVersion = version;
        data->wHighVersion = MAKEWORD(2, 2);
        std::strcpy(data->szDescription, "Sockets");
        std::strcpy(data->szSystemStatus, "Running");
    }
    return 0;
}

int WSACleanup()
{
    // WSAStartup keeps no state or count, so there is nothing to undo and the calls need not be
    // paired.
    return 0;
}

void GetSystemInfo(LPSYSTEM_INFO info)
{
    if (info == nullptr)
        return;
    std::memset(info, 0, sizeof *info);
    long processors = sysconf(_SC_NPROCESSORS_ONLN);
    info->wProcessorArchitecture = PROCESSOR_ARCHITECTURE_AMD64;
    info->dwPageSize = static_cast<DWORD>(sysconf(_SC_PAGESIZE));
    info->lpMinimumApplicationAddress = reinterpret_cast<LPVOID>(0x10000);
    info->lpMaximumApplicationAddress = reinterpret_cast<LPVOID>(0x7FFFFFFEFFFFULL);
    // sysconf gives -1 on failure. At least one processor is reported, so callers can divide by
    // the count.
    info->dwNumberOfProcessors = processors > 0 ? static_cast<DWORD>(processors) : 1;
    // One bit for each processor: 4 give 0xF. Shifting a 64-bit value by 64 is undefined, so from
    // 64 processors on the full mask is used.
    info->dwActiveProcessorMask = info->dwNumberOfProcessors >= 64 ? ~DWORD_PTR(0)
                                                                   : ((DWORD_PTR(1) << info->dwNumberOfProcessors) - 1);
    info->dwProcessorType = 8664;
    info->dwAllocationGranularity = 65536;
    info->wProcessorLevel = 6;
}

void GetNativeSystemInfo(LPSYSTEM_INFO info)
{
    GetSystemInfo(info);
}

BOOL GlobalMemoryStatusEx(LPMEMORYSTATUSEX status)
{
    // The caller must set dwLength before the call, as in Win32.
    if (status == nullptr || status->dwLength != sizeof(MEMORYSTATUSEX)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    struct sysinfo info;
    if (sysinfo(&info) != 0) {
        SetLastError(ERROR_INVALID_FUNCTION);
        return FALSE;
    }
    // sysinfo counts memory in blocks of mem_unit bytes. A unit of zero is taken as single bytes.
    std::uint64_t unit = info.mem_unit ? info.mem_unit : 1;
    std::uint64_t total = info.totalram * unit;
    // A fallback for when /proc/meminfo has no MemAvailable line. That figure is preferred because
    // it also includes cache the kernel can reclaim.
    std::uint64_t available = (info.freeram + info.bufferram) * unit;
    std::ifstream meminfo("/proc/meminfo");
    std::string key;
    std::uint64_t kilobytes = 0;
    while (meminfo >> key >> kilobytes) {
        // Drops the rest of the line, normally the "kB" unit, so that the next read starts at a
        // key. "MemAvailable: 2048 kB" gives 2,097,152 bytes.
        meminfo.ignore(64, '\n');
        if (key == "MemAvailable:") {
            available = kilobytes * 1024;
            break;
        }
    }
    // The two figures come from different sources. Without this limit the unsigned load
    // calculation below could wrap around.
    available = std::min(available, total);
    status->ullTotalPhys = total;
    status->ullAvailPhys = available;
    // The page file figures are physical memory plus swap, in total and available.
    status->ullTotalPageFile = total + info.totalswap * unit;
    status->ullAvailPageFile = available + info.freeswap * unit;
    status->ullTotalVirtual = 0x7FFFFFFE0000ULL;
    status->ullAvailVirtual = 0x7FFFFFFE0000ULL;
    status->ullAvailExtendedVirtual = 0;
    // With 2 of 8 GB available the load is 100 - 25 = 75. The available share is rounded down, so
    // the load is rounded up.
    status->dwMemoryLoad = total ? static_cast<DWORD>(100 - available * 100 / total) : 0;
    return TRUE;
}

BOOL GetSystemTimes(LPFILETIME idleTime, LPFILETIME kernelTime, LPFILETIME userTime)
{
    CpuTimes total;
    if (!ReadCpuTimes(nullptr, &total)) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return FALSE;
    }
    // Time spent waiting for I/O counts as idle, since the processor does no work during it.
    std::int64_t idle = TicksTo100ns(total.idle + total.iowait);
    if (idleTime)
        *idleTime = ToFileTime(idle);
    // Win32 kernel time includes idle time, so callers get the busy time as kernel plus user minus
    // idle. With 70 idle, 10 system and 20 user ticks, kernel is 80 and busy is 80 + 20 - 70 = 30.
    if (kernelTime)
        *kernelTime = ToFileTime(idle + TicksTo100ns(total.system + total.irq + total.softirq + total.steal));
    if (userTime)
        *userTime = ToFileTime(TicksTo100ns(total.user + total.nice));
    return TRUE;
}

NTSTATUS NtQuerySystemInformation(SYSTEM_INFORMATION_CLASS infoClass, PVOID info, ULONG length, PULONG returnLength)
{
    // Checks the caller's buffer and clears it. The required size is reported before any check, so
    // a call with length 0 can ask for it. STATUS_SUCCESS is zero, so the tests below return on
    // any other status.
    auto needs = [&](ULONG size) {
        if (returnLength)
            *returnLength = size;
        if (length < size)
            return STATUS_INFO_LENGTH_MISMATCH;
        if (info == nullptr)
            return STATUS_ACCESS_VIOLATION;
        std::memset(info, 0, size);
        return STATUS_SUCCESS;
    };
    switch (infoClass) {
    case SystemBasicInformation: {
        if (NTSTATUS status = needs(sizeof(SYSTEM_BASIC_INFORMATION)))
            return status;
        SYSTEM_INFO system;
        GetSystemInfo(&system);
        auto* basic = static_cast<SYSTEM_BASIC_INFORMATION*>(info);
        basic->TimerResolution = 156250;
        basic->PageSize = system.dwPageSize;
        // The field has 32 bits, so larger page counts are capped instead of wrapping.
        basic->NumberOfPhysicalPages = static_cast<UINT32>(
            std::min<long>(sysconf(_SC_PHYS_PAGES), 0xFFFFFFFFL));
        basic->LowestPhysicalPageNumber = 1;
        basic->HighestPhysicalPageNumber = basic->NumberOfPhysicalPages;
        basic->AllocationGranularity = system.dwAllocationGranularity;
        basic->MinimumUserModeAddress = 0x10000;
        basic->MaximumUserModeAddress = 0x7FFEFFFF;
        basic->ActiveProcessorsAffinityMask = static_cast<UINT32>(system.dwActiveProcessorMask);
        // CHAR is signed and holds no more than 127.
        basic->NumberOfProcessors = static_cast<CHAR>(std::min<DWORD>(system.dwNumberOfProcessors, 127));
        return STATUS_SUCCESS;
    }
    case SystemTimeOfDayInformation: {
        if (NTSTATUS status = needs(sizeof(SYSTEM_TIMEOFDAY_INFORMATION)))
            return status;
        auto* day = static_cast<SYSTEM_TIMEOFDAY_INFORMATION*>(info);
        day->BootTime = BootTimeAsFileTime();
        day->CurrentTime = RealNowAsFileTime();
        std::time_t now = std::time(nullptr);
        std::tm local{};
        localtime_r(&now, &local);
        // tm_gmtoff is positive east of UTC while the Windows bias is positive west of it, hence
        // the minus. UTC+1 gives -36,000,000,000.
        day->TimeZoneBias = -static_cast<LONGLONG>(local.tm_gmtoff) * 10000000LL;
        return STATUS_SUCCESS;
    }
    case SystemPerformanceInformation: {
        CpuTimes total;
        // Read before the buffer is checked, so if the times are unavailable the call fails
        // without setting returnLength.
        if (!ReadCpuTimes(nullptr, &total))
            return STATUS_UNSUCCESSFUL;
        if (NTSTATUS status = needs(sizeof(SYSTEM_PERFORMANCE_INFORMATION)))
            return status;
        // The only field filled here. The others keep the zeros written by needs.
        static_cast<SYSTEM_PERFORMANCE_INFORMATION*>(info)->IdleTime = TicksTo100ns(total.idle + total.iowait);
        return STATUS_SUCCESS;
    }
    case SystemProcessorPerformanceInformation: {
        std::vector<CpuTimes> perCpu;
        if (!ReadCpuTimes(&perCpu, nullptr) || perCpu.empty())
            return STATUS_UNSUCCESSFUL;
        // One record for each processor line just read, so the required size follows the number of
        // processors.
        ULONG size = static_cast<ULONG>(perCpu.size() * sizeof(SYSTEM_PROCESSOR_PERFORMANCE_INFORMATION));
        if (NTSTATUS status = needs(size))
            return status;
        auto* records = static_cast<SYSTEM_PROCESSOR_PERFORMANCE_INFORMATION*>(info);
        for (std::size_t i = 0; i < perCpu.size(); ++i) {
            const CpuTimes& cpu = perCpu[i];
            records[i].IdleTime = TicksTo100ns(cpu.idle + cpu.iowait);
            // Includes idle time, as in GetSystemTimes. The interrupt and DPC times below are
            // parts of this figure, not additions to it.
            records[i].KernelTime = records[i].IdleTime + TicksTo100ns(cpu.system + cpu.irq + cpu.softirq + cpu.steal);
            records[i].UserTime = TicksTo100ns(cpu.user + cpu.nice);
            records[i].InterruptTime = TicksTo100ns(cpu.irq);
            records[i].DpcTime = TicksTo100ns(cpu.softirq);
        }
        return STATUS_SUCCESS;
    }
    }
    // Reached for classes without a case above, and leaves both info and returnLength untouched.
    return STATUS_INVALID_INFO_CLASS;
}
