#include "devices/BoardControl.h"

#include <cstring>

#include "serivo/Comm.h"
#include "win/Time.h"

namespace {
CBoardControl* instance = nullptr;  // GUI thread only
}

CBoardControl* CBoardControl::GetInstance()
{
    if (instance == nullptr)
        instance = new CBoardControl();
    return instance;
}

void CBoardControl::DeleteInstance()
{
    delete instance;
    instance = nullptr;
}

CBoardControl::CBoardControl() = default;

CBoardControl::~CBoardControl()
{
    StopThread();
    {
        CLockGuard hold(lock);
        if (port != nullptr) {
            port->CloseComm();
            CComm::removeComObject(portNumber);
        }
        port = nullptr;
        portNumber = 0;
    }
    lock.Teardown();
}

void CBoardControl::SetFrameCallback(FrameCallback callback)
{
    CLockGuard hold(lock);
    frameCallback = callback;
}

CComm* CBoardControl::PortObject()
{
    CLockGuard hold(lock);
    return port;
}

int CBoardControl::PortNumber()
{
    CLockGuard hold(lock);
    return portNumber;
}

void CBoardControl::ClearReceive()
{
    std::memset(buffer, 0, sizeof(buffer));
    held = 0;
    wanted = 1;
}

int CBoardControl::OpenPort(int portNo, int baud, int parity, int byteSize, int stopBits)
{
    CLockGuard hold(lock);
    // A reader that ended on an open or read failure would leave the keyboard dead while this
    // call reports success.
    if (!IsRunning())
        Start();
    if (port != nullptr) {
        // A frame half read from the old line would swallow the start of the next one.
        ClearReceive();
        if (portNo == portNumber) {
            if (!port->isOpen() && port->OpenComm() == 0)
                return -1;
            return port->SetComm(baud, parity, byteSize, stopBits) != 0 ? 0 : -2;
        }
        port->CloseComm();
        CComm::removeComObject(portNumber);
        port = nullptr;
        portNumber = 0;
    }
    port = CComm::getComObject(portNo);
    if (port == nullptr || port->OpenComm() == 0)
        return -1;
    if (port->SetComm(baud, parity, byteSize, stopBits) == 0)
        return -2;
    portNumber = portNo;
    return 0;
}

std::int32_t CBoardControl::Run()
{
    const int result = Step();
    // The pause is taken outside the lock, so that OpenPort never waits for an idle reader.
    if (result == 1)
        PauseFor(10);
    return result < 0 ? result : 0;
}

void CBoardControl::Resync()
{
    // The start byte was not a frame's: look for the next one among the bytes already taken.
    int next = 1;
    while (next < held && buffer[next] != kStartByte)
        ++next;
    const int kept = held - next;
    std::memmove(buffer, buffer + next, static_cast<std::size_t>(kept));
    std::memset(buffer + kept, 0, static_cast<std::size_t>(kBufferSize - kept));
    held = kept;
    wanted = kept == 0 ? 1 : 4 - kept;
}

void CBoardControl::TakeBytes(int count)
{
    held += count;
    wanted -= count;
    if (wanted > 0)
        return;
    if (held == 1) {
        if (buffer[0] == kStartByte)
            wanted = 3;
        else
            ClearReceive();
        return;
    }
    if (held == 4) {
        const int length = static_cast<std::int8_t>(buffer[3]);
        if (length < 0) {
            Resync();
            return;
        }
        wanted = length + 1;
        return;
    }
    if (frameCallback != nullptr)
        frameCallback(buffer, held);
    // 0 means no frame yet.
    const DWORD now = GetTickCount();
    lastFrameTime = now != 0 ? now : 1;
    ClearReceive();
}

int CBoardControl::Step()
{
    CLockGuard hold(lock);
    if (port == nullptr)
        return 1;
    if (held + wanted >= kBufferSize) {
        ClearReceive();
        return 0;
    }
    if (!port->isOpen() && port->OpenComm() == 0)
        return -1;
    int count = wanted;
    if (port->ReadComm(reinterpret_cast<char*>(buffer + held), &count) == 0)
        return -3;
    if (count <= 0) {
        if (lastFrameTime != 0 && static_cast<DWORD>(GetTickCount() - lastFrameTime) > kSilenceMs &&
            frameCallback != nullptr)
            frameCallback(buffer, 0);
        return 1;
    }
    TakeBytes(count);
    return 0;
}
