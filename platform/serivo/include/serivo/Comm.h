#pragma once
// Serivo's serial port. Port n is the device named by key "COM<n>" of section [Ports] of
// "Serivo.ini" in the program folder, /dev/ttyS<n-1> when the key is absent. One object per port
// number lives in the library until removeComObject; every call on it is thread-safe.

#include <mutex>
#include <string>

class CComm {
public:
    // The library's object for a port number (1..255); null for any other number.
    static CComm* getComObject(int port);
    static void removeComObject(int port);

    // Opens the device without making it the controlling terminal, exclusively and raw.
    // Non-zero when open; zero for a missing path, a path that is no terminal, no permission or
    // a device that another program holds.
    int OpenComm();
    bool isOpen();
    // Baud rate, parity (0 none, 1 odd, 2 even, 3 mark, 4 space), byte size 5..8 and stop bits
    // (0 one, 2 two). Non-zero when the line took them; zero, line unchanged, for what the
    // terminal cannot do (an unlisted rate, one and a half stop bits) or a closed port.
    int SetComm(int baud, int parity, int byteSize, int stopBits);
    // Never waits: reads at most *count bytes and sets *count to the number read, 0 when none came.
    // Zero on a closed port, a hang-up or a read error (*count is then 0).
    int ReadComm(char* buffer, int* count);
    void CloseComm();
    // Writes the numbers of the ports whose device exists, ascending, up to room; returns the
    // count written.
    int WnumerateSerialPorts(int* ports, int room);

    // The device path the port number stands for.
    std::string DevicePath() const;

    ~CComm();

private:
    explicit CComm(int port);
    CComm(const CComm&) = delete;
    CComm& operator=(const CComm&) = delete;

    const int port;
    std::mutex lock;
    int fd = -1;  // guarded by lock
};

// Where the library reads "Serivo.ini"; empty restores the program folder's file. For tests and
// hosts that keep their settings elsewhere.
void SerivoSetIniPath(const std::string& path);
std::string SerivoDevicePath(int port);
