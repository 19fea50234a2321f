/*
 * Reads and writes a pack of named data blocks. For reading, Open maps the file and ReadNextEntry
 * walks it from front to back, with position as the cursor and size as the limit. For writing,
 * Open starts a file through the writer, WriteEntry appends to it, and Close flushes it and
 * commits it. One object does one or the other at a time, and Open begins by closing what was open
 * before.
 */
#include "BitmapPackFile.h"

#include "win/Files.h"

#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace {

constexpr BYTE kMagic[4] = {0x73, 0x64, 0x2E, 0x2E};

// Assembles the value byte by byte, lowest byte first, because a name of odd length leaves the
// next field unaligned. The bytes 05 01 00 00 give 0x105 = 261. With the top bit set the result is
// negative, which ReadNextEntry refuses.
std::int32_t ReadInt32(const BYTE* at)
{
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i)
        value = (value << 8) | at[i];
    return static_cast<std::int32_t>(value);
}

// A length of 0 succeeds without touching data, so a null pointer is allowed for an empty part.
bool WriteAll(std::FILE* file, const void* data, DWORD length)
{
    return length == 0 || std::fwrite(data, 1, length, file) == length;
}

bool WriteInt32(std::FILE* file, std::int32_t value)
{
    BYTE bytes[4];
    for (int i = 0; i < 4; ++i)
        bytes[i] = static_cast<BYTE>(static_cast<std::uint32_t>(value) >> (8 * i));
    return WriteAll(file, bytes, 4);
}

} // namespace

// A pack still open for writing is put in place here too, and the result is lost. Call Close to
// learn it, or Abandon beforehand to drop the pack.
CBitmapPackFile::~CBitmapPackFile()
{
    Close();
}

BOOL CBitmapPackFile::Open(const CString& path, BOOL reading)
{
    Close();
    forReading = reading;
    const DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE;
    if (!reading) {
        if (!writer.Open(NativePath(path.GetString())) || !WriteAll(writer.File(), kMagic, sizeof(kMagic))) {
            writer.Abandon();
            return FALSE;
        }
        forReading = FALSE;
        return TRUE;
    }

    file = CreateFileW(path, GENERIC_READ, share, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        file = nullptr;
        return FALSE;
    }
    DWORD high = 0;
    const DWORD low = GetFileSize(file, &high);
    // Lengths and positions of the format are 32-bit.
    if (low == INVALID_FILE_SIZE || high != 0 || low < sizeof(kMagic)) {
        Close();
        return FALSE;
    }
    size = low;
    // The size check above also rules out an empty file, which cannot be mapped.
    mapping = CreateFileMappingW(file, nullptr, PAGE_READONLY, 0, 0, nullptr);
    if (mapping != nullptr)
        view = static_cast<const BYTE*>(MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0));
    if (view == nullptr || std::memcmp(view, kMagic, sizeof(kMagic)) != 0) {
        Close();
        return FALSE;
    }
    position = sizeof(kMagic);
    forReading = TRUE;
    return TRUE;
}

BOOL CBitmapPackFile::ReadNextEntry(int& nameLength, int& dataLength, const char*& name, const BYTE*& data)
{
    if (view == nullptr || position > size)
        return FALSE;
    DWORD remaining = size - position;
    if (remaining < 8)
        return FALSE;
    // An entry needs at least 8 bytes for its two length fields. At position 4, a name of 6 bytes
    // with its NUL and 100 bytes of data put the data at 4 + 4 + 6 + 4 = 18 and the next entry at
    // 118.
    const std::int32_t n = ReadInt32(view + position);
    if (n < 0 || static_cast<DWORD>(n) > remaining - 4)
        return FALSE;
    const char* entryName = reinterpret_cast<const char*>(view + position + 4);
    // Readers take the name as a NUL-terminated text: one without its NUL would run past the entry.
    if (n > 0 && std::memchr(entryName, '\0', static_cast<std::size_t>(n)) == nullptr)
        return FALSE;
    position += 4 + static_cast<DWORD>(n);

    remaining = size - position;
    if (remaining < 4)
        return FALSE;
    const std::int32_t d = ReadInt32(view + position);
    if (d < 0 || static_cast<DWORD>(d) > remaining - 4)
        return FALSE;
    nameLength = n;
    dataLength = d;
    name = n > 0 ? entryName : "";
    data = view + position + 4;
    position += 4 + static_cast<DWORD>(d);
    return TRUE;
}

BOOL CBitmapPackFile::WriteEntry(const char* entryName, int nameLength, const void* entryData, int dataLength)
{
    // The name length must count the NUL: it is not checked here, but ReadNextEntry refuses a name
    // without one.
    std::FILE* out = writer.File();
    if (out == nullptr || forReading || nameLength < 0 || dataLength < 0)
        return FALSE;
    if (entryName == nullptr)
        nameLength = 0;
    if (entryData == nullptr)
        dataLength = 0;
    const long start = std::ftell(out);
    if (start < 0)
        return FALSE;
    const bool written = WriteInt32(out, nameLength) && WriteAll(out, entryName, static_cast<DWORD>(nameLength)) &&
                         WriteInt32(out, dataLength) && WriteAll(out, entryData, static_cast<DWORD>(dataLength));
    if (!written) {
        // The next entry overwrites the failed one.
        std::clearerr(out);
        std::fseek(out, start, SEEK_SET);
        return FALSE;
    }
    return TRUE;
}

BOOL CBitmapPackFile::Close()
{
    // Cut what a failed last entry left past the position, then put the pack in place.
    BOOL placed = TRUE;
    // The order counts: buffered bytes must reach the file before it is cut at the position, and
    // only a file that passed both steps is committed. A full disk may show up only at this flush,
    // after WriteEntry has returned TRUE.
    if (std::FILE* out = writer.File()) {
        const long end = std::ftell(out);
        placed = end >= 0 && std::fflush(out) == 0 && ::ftruncate(fileno(out), end) == 0 && writer.Commit();
        writer.Abandon();
    }
    if (view != nullptr)
        UnmapViewOfFile(view);
    if (mapping != nullptr)
        CloseHandle(mapping);
    if (file != nullptr)
        CloseHandle(file);
    view = nullptr;
    mapping = nullptr;
    file = nullptr;
    position = 0;
    size = 0;
    forReading = FALSE;
    return placed;
}
