/*
 * Wraps one C stream, with write modes routed through a writer whose result is settled only in
 * Close. Open refuses a second file while one is open, and the calls on a closed object return -1.
 * A short write or failed seek sets ioFailed, which Close hands on before it commits.
 */
#include "alarm/engine/FileInOut.h"

#include <cstdio>

#include "win/Files.h"
#include "win/Utf.h"

CFileInOut::~CFileInOut()
{
    CFileInOut::Close();
}

bool CFileInOut::Open(const wchar_t* path, const wchar_t* mode)
{
    if (file != nullptr || path == nullptr || mode == nullptr)
        return false;
    const std::string native = NativePath(path);
    const std::string modeText = WideToUtf8(mode);
    ioFailed = false;
    if (!modeText.empty() && modeText[0] == 'w') {
        if (!writer.Open(native))
            return false;
        file = writer.File();
        return true;
    }
    file = std::fopen(native.c_str(), modeText.c_str());
    return file != nullptr;
}

void CFileInOut::Close()
{
    if (file == nullptr)
        return;
    // Only write modes open the writer, so here the stream came from fopen and is closed directly.
    if (!writer.IsOpen()) {
        std::fclose(file);
        file = nullptr;
        return;
    }
    file = nullptr;
    // Marked before Commit, so that the writer knows of the failure when it decides.
    if (ioFailed)
        writer.MarkFailed();
    commitFailed = !writer.Commit();
}

int CFileInOut::Write(const void* buffer, int count)
{
    if (file == nullptr)
        return -1;
    if (count <= 0 || buffer == nullptr)
        return 0;
    const std::size_t written = std::fwrite(buffer, 1, static_cast<std::size_t>(count), file);
    if (written != static_cast<std::size_t>(count))
        ioFailed = true;
    return static_cast<int>(written);
}

int CFileInOut::Read(void* buffer, int count)
{
    if (file == nullptr)
        return -1;
    if (count <= 0 || buffer == nullptr)
        return 0;
    return static_cast<int>(std::fread(buffer, 1, static_cast<std::size_t>(count), file));
}

int CFileInOut::Seek(long offset, int origin)
{
    if (file == nullptr)
        return -1;
    const int result = std::fseek(file, offset, origin);
    if (result != 0)
        ioFailed = true;
    return result;
}

int CFileInOut::Tell()
{
    if (file == nullptr)
        return -1;
    const long position = std::ftell(file);
    // A position above 2147483647 does not fit the int result.
    if (position < 0 || position > 0x7FFFFFFFL)
        return -1;
    return static_cast<int>(position);
}
