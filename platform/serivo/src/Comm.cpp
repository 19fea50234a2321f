/*
 * Drives serial terminals through termios, with one object per port number. Two kinds of lock are
 * at work: registryLock guards the map of objects and the ini path, each object's own lock guards
 * its descriptor, and no function here holds both at once. A port number is turned into a path
 * afresh at each open and each listing, so a changed ini file takes effect at the next OpenComm
 * that finds the port closed. SetComm and ReadComm need an open descriptor and return 0 without
 * one.
 */
#include "serivo/Comm.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <memory>

#include "win/Files.h"
#include "win/Profile.h"

namespace {

std::mutex registryLock;
std::map<int, std::unique_ptr<CComm>> registry;  // guarded by registryLock
std::string iniOverride;                         // guarded by registryLock

constexpr int kMaxPort = 255;

// Takes registryLock, which is not recursive, so code that already holds it must not call this.
std::string IniPath()
{
    {
        std::lock_guard<std::mutex> hold(registryLock);
        if (!iniOverride.empty())
            return iniOverride;
    }
    char module[4096] = {};
    DWORD length = GetModuleFileNameA(nullptr, module, sizeof(module));
    std::string folder(module, length);
    std::size_t slash = folder.find_last_of('/');
    folder = slash == std::string::npos ? std::string(".") : folder.substr(0, slash);
    return folder + "/Serivo.ini";
}

// Writes *out only on an exact match: 9601 finds no row and leaves it alone.
bool BaudConstant(int baud, speed_t* out)
{
    static constexpr struct {
        int baud;
        speed_t value;
    } kRates[] = {{50, B50},         {75, B75},         {110, B110},       {134, B134},
                  {150, B150},       {200, B200},       {300, B300},       {600, B600},
                  {1200, B1200},     {1800, B1800},     {2400, B2400},     {4800, B4800},
                  {9600, B9600},     {19200, B19200},   {38400, B38400},   {57600, B57600},
                  {115200, B115200}, {230400, B230400}, {460800, B460800}, {921600, B921600}};
    for (const auto& rate : kRates)
        if (rate.baud == baud) {
            *out = rate.value;
            return true;
        }
    return false;
}

}  // namespace

void SerivoSetIniPath(const std::string& path)
{
    std::lock_guard<std::mutex> hold(registryLock);
    iniOverride = path;
}

std::string SerivoDevicePath(int port)
{
    const std::string fallback = "/dev/ttyS" + std::to_string(port - 1);
    const std::string key = "COM" + std::to_string(port);
    char value[1024] = {};
    GetPrivateProfileStringA("Ports", key.c_str(), fallback.c_str(), value, sizeof(value), IniPath().c_str());
    // A key that is present but empty also falls back, so port 3 then gives /dev/ttyS2.
    return value[0] != 0 ? std::string(value) : fallback;
}

CComm* CComm::getComObject(int port)
{
    if (port < 1 || port > kMaxPort)
        return nullptr;
    std::lock_guard<std::mutex> hold(registryLock);
    // The first use of a port makes an empty slot, filled just below; later calls return the same
    // pointer.
    auto& slot = registry[port];
    if (!slot)
        slot.reset(new CComm(port));
    return slot.get();
}

void CComm::removeComObject(int port)
{
    // Declared outside the locked block so that the destructor, which takes the port's own lock
    // and closes the device, runs after registryLock is released. Pointers that callers still keep
    // for this port dangle from then on.
    std::unique_ptr<CComm> removed;
    {
        std::lock_guard<std::mutex> hold(registryLock);
        auto found = registry.find(port);
        if (found == registry.end())
            return;
        removed = std::move(found->second);
        registry.erase(found);
    }
}

CComm::CComm(int port) : port(port) {}

CComm::~CComm()
{
    CloseComm();
}

std::string CComm::DevicePath() const
{
    return SerivoDevicePath(port);
}

int CComm::OpenComm()
{
    // Resolved before the port's lock is taken, because the lookup takes registryLock.
    const std::string path = DevicePath();
    std::lock_guard<std::mutex> hold(lock);
    if (fd >= 0)
        return 1;
    // O_NONBLOCK keeps the open from waiting for a carrier and later reads from blocking;
    // O_CLOEXEC closes the line in programs started by exec.
    int opened = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (opened < 0)
        return 0;
    termios line{};
    if (!::isatty(opened) || ::tcgetattr(opened, &line) != 0 || ::ioctl(opened, TIOCEXCL) != 0) {
        ::close(opened);
        return 0;
    }
    ::cfmakeraw(&line);
    // CLOCAL ignores the modem control lines; CREAD turns the receiver on.
    line.c_cflag |= CLOCAL | CREAD;
    line.c_cc[VMIN] = 0;
    line.c_cc[VTIME] = 0;
    if (::tcsetattr(opened, TCSANOW, &line) != 0) {
        ::close(opened);
        return 0;
    }
    // Stored only after every step has succeeded, so isOpen never reports a half-configured line.
    fd = opened;
    return 1;
}

bool CComm::isOpen()
{
    std::lock_guard<std::mutex> hold(lock);
    return fd >= 0;
}

int CComm::SetComm(int baud, int parity, int byteSize, int stopBits)
{
    speed_t speed = 0;
    if (!BaudConstant(baud, &speed) || parity < 0 || parity > 4 || byteSize < 5 || byteSize > 8 ||
        (stopBits != 0 && stopBits != 2))
        return 0;
    std::lock_guard<std::mutex> hold(lock);
    termios line{};
    if (fd < 0 || ::tcgetattr(fd, &line) != 0)
        return 0;
    ::cfsetispeed(&line, speed);
    ::cfsetospeed(&line, speed);
    static constexpr tcflag_t kSizes[] = {CS5, CS6, CS7, CS8};
    // The old size, parity and stop bits are cleared first, or they would mix with the new ones.
    // Size 8, parity 4 and stop bits 2 end as CS8, PARENB, CMSPAR and CSTOPB.
    line.c_cflag &= ~(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB);
    line.c_cflag |= kSizes[byteSize - 5];
    switch (parity) {
    case 1: line.c_cflag |= PARENB | PARODD; break;
    case 2: line.c_cflag |= PARENB; break;
    case 3: line.c_cflag |= PARENB | PARODD | CMSPAR; break;
    case 4: line.c_cflag |= PARENB | CMSPAR; break;
    default: break;
    }
    if (stopBits == 2)
        line.c_cflag |= CSTOPB;
    return ::tcsetattr(fd, TCSANOW, &line) == 0 ? 1 : 0;
}

int CComm::ReadComm(char* buffer, int* count)
{
    if (count == nullptr)
        return 0;
    // The capacity is saved before *count is zeroed, so every failure below leaves 0 there.
    const int room = *count;
    *count = 0;
    std::lock_guard<std::mutex> hold(lock);
    if (fd < 0 || buffer == nullptr || room < 0)
        return 0;
    // Answered here because a read of zero bytes returns 0, which would look like the end of the
    // line.
    if (room == 0)
        return 1;
    ssize_t got = ::read(fd, buffer, static_cast<std::size_t>(room));
    if (got > 0) {
        *count = static_cast<int>(got);
        return 1;
    }
    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
        return 1;
    if (got < 0)
        return 0;  // EIO and the like: the line is gone
    // With O_NONBLOCK an empty queue is EAGAIN, so 0 is the end of the line: a hang-up, unless
    // the terminal says otherwise.
    pollfd watch{fd, POLLIN, 0};
    return ::poll(&watch, 1, 0) >= 0 && (watch.revents & (POLLHUP | POLLERR | POLLNVAL)) == 0 ? 1 : 0;
}

void CComm::CloseComm()
{
    std::lock_guard<std::mutex> hold(lock);
    if (fd >= 0)
        ::close(fd);
    // Marks the port closed, so a second call or the destructor cannot close a descriptor number
    // reused elsewhere.
    fd = -1;
}

int CComm::WnumerateSerialPorts(int* ports, int room)
{
    if (ports == nullptr || room <= 0)
        return 0;
    int written = 0;
    for (int n = 1; n <= kMaxPort && written < room; ++n) {
        struct stat info {};
        // Devices are looked at but not opened, so a port held by another program is listed too.
        if (::stat(SerivoDevicePath(n).c_str(), &info) == 0 && S_ISCHR(info.st_mode))
            ports[written++] = n;
    }
    return written;
}
