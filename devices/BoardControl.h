#pragma once
// The serial control keyboard: one object owns the port; its reader thread cuts the byte stream
// into frames that start with 0xA8 and hands each whole frame to the application's callback, and
// after an hour without a frame reports the silence as a frame of length 0.
//
// Frame: 0xA8, two header bytes, payload length L (0..127), L payload bytes, one trailing byte.

#include <cstdint>

#include "model/LockSection.h"
#include "model/ThreadBase.h"
#include "win/Types.h"

class CComm;

class CBoardControl : public ThreadBase {
public:
    // Runs on the reader thread inside the object's lock: it may take its own locks after this
    // one but must not call back into the object.
    using FrameCallback = void (*)(const BYTE* frame, int length);

    static constexpr int kBufferSize = 1024;
    static constexpr BYTE kStartByte = 0xA8;
    static constexpr DWORD kSilenceMs = 3600000;

    static CBoardControl* GetInstance();
    static void DeleteInstance();

    ~CBoardControl() override;

    // Opens or re-opens the port and sets its line: 0 done, -1 the port would not open, -2 the
    // line settings were refused. Starts the reader when it is not running.
    int OpenPort(int port, int baud, int parity, int byteSize, int stopBits);
    void SetFrameCallback(FrameCallback callback);
    // The port object, null until the first OpenPort; for listing the machine's ports.
    CComm* PortObject();
    int PortNumber();

    std::int32_t Run() override;

protected:
    CBoardControl();
    // One step of the reader: 0 go on, 1 go on after an idle pause, negative the reader ends.
    int Step();

private:
    void ClearReceive();
    void TakeBytes(int count);
    void Resync();

    CLockSection lock;
    CComm* port = nullptr;                // guarded by lock
    int portNumber = 0;                   // guarded by lock
    BYTE buffer[kBufferSize] = {};        // guarded by lock
    int held = 0;                         // guarded by lock
    int wanted = 1;                       // guarded by lock
    FrameCallback frameCallback = nullptr;  // guarded by lock
    DWORD lastFrameTime = 0;              // guarded by lock
};
