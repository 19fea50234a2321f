#pragma once
// One stdio file behind the alarm file classes. A file opened for writing ("w" modes) is written as
// a whole file (win/WholeFile.h) that replaces the old one when it is closed, so a crash or a failed
// write in the middle of a save never loses the configuration that was there.

#include <cstdio>
#include <string>

#include "win/WholeFile.h"

class CFileInOut {
public:
    CFileInOut() = default;
    virtual ~CFileInOut();
    CFileInOut(const CFileInOut&) = delete;
    CFileInOut& operator=(const CFileInOut&) = delete;

    // False when a file is already open or opening fails.
    virtual bool Open(const wchar_t* path, const wchar_t* mode);
    // A written file replaces the old one only when every write and seek succeeded.
    virtual void Close();
    // Bytes written or read; -1 when no file is open.
    virtual int Write(const void* buffer, int count);
    virtual int Read(void* buffer, int count);
    // 0 on success; -1 when no file is open, another non-zero value when the seek failed.
    virtual int Seek(long offset, int origin);
    // The position, -1 when no file is open or it cannot be read.
    virtual int Tell();

    bool IsOpen() const { return file != nullptr; }
    // True when the last Close had to keep the old file because the new one was not written whole.
    bool LastCommitFailed() const { return commitFailed; }

private:
    std::FILE* file = nullptr;  // the file read, or the writer's file while a save runs
    WholeFileWriter writer;
    bool ioFailed = false;
    bool commitFailed = false;
};
