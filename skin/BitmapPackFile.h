#pragma once
// A bitmap pack: many bitmap files in one file, each under its name. The pack starts with the
// magic "sd.."; each entry is {int32 name length, name with its NUL, int32 data length, data}.
// Reading maps the whole file read-only and hands entries out as pointers into the mapping. Writing
// fills a new file beside the pack, which replaces it whole at Close: a program that has the old
// pack mapped keeps reading it, and a kill leaves the old pack.

#include "mfc/CString.h"
#include "win/Types.h"
#include "win/WholeFile.h"

class CBitmapPackFile {
public:
    CBitmapPackFile() = default;
    ~CBitmapPackFile();
    CBitmapPackFile(const CBitmapPackFile&) = delete;
    CBitmapPackFile& operator=(const CBitmapPackFile&) = delete;

    // forReading: map an existing pack and check its magic; otherwise start a new pack with the
    // magic. FALSE leaves the object closed.
    BOOL Open(const CString& path, BOOL forReading);

    // The next entry of a pack open for reading; the pointers stay valid until Close. FALSE at the
    // end and at a damaged entry (a length that is negative or runs past the end, or a name
    // without its terminating NUL).
    BOOL ReadNextEntry(int& nameLength, int& dataLength, const char*& name, const BYTE*& data);
    // After ReadNextEntry gave FALSE: TRUE when every entry was read, FALSE at a damaged one.
    BOOL AtEnd() const { return view != nullptr && position == size; }
    // Where data that ReadNextEntry handed out lies in the file.
    DWORD OffsetOf(const BYTE* data) const { return static_cast<DWORD>(data - view); }

    // Appends an entry to a pack open for writing. A null name or data writes an empty part. On a
    // write failure the file position goes back to the entry's start and FALSE is returned.
    BOOL WriteEntry(const char* name, int nameLength, const void* data, int dataLength);

    // A pack open for writing goes in place here; FALSE when it could not be written whole (the old
    // pack is kept).
    BOOL Close();
    // Drops a pack open for writing: the old pack is kept, and Close puts nothing in its place.
    void Abandon() { writer.Abandon(); }

private:
    HANDLE file = nullptr;
    WholeFileWriter writer;
    HANDLE mapping = nullptr;
    const BYTE* view = nullptr;
    DWORD position = 0;
    DWORD size = 0;
    BOOL forReading = TRUE;
};
