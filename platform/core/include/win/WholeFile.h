#pragma once
// The one way a whole file is written. The bytes go to a temporary file beside the target, which is
// flushed, synced (unless the file need only appear whole) and closed with its result checked, then
// renamed over the target: a kill, a full
// disk or an I/O error at any moment leaves either the old file or the new one, never an empty or a
// torn one. A write that failed reports it, keeps the old file and leaves errno telling why.
//
// Paths are native (UTF-8, '/'); the overloads taking a wide path accept the Windows-shaped paths of
// Files.h. A target that is read-only (no write bits) is refused with EACCES, as Windows would.

#include <cstdio>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

// How the new file's permissions are chosen.
enum class WholeFileMode {
    KeepOrDefault,  // the old file's mode, or 0666 less the umask for a new file
    OwnerOnly,      // 0600 always: passwords and keys
};

// Whether the new file must outlast a crash of the machine (synced before and after its rename) or
// need only appear whole: a picture of the screen taken for a look at it is not worth a wait for a
// busy disk, which held the window it was taken of for up to a second.
enum class WholeFileSync {
    Durable,
    AppearWhole,
};

// Writes text as the file's whole content.
bool WriteWholeFile(const std::string& path, std::string_view bytes, WholeFileMode mode = WholeFileMode::KeepOrDefault);
bool WriteWholeFile(const wchar_t* path, std::string_view bytes, WholeFileMode mode = WholeFileMode::KeepOrDefault);
inline bool WriteWholeFile(const std::string& path, std::span<const std::uint8_t> bytes,
                           WholeFileMode mode = WholeFileMode::KeepOrDefault)
{
    return WriteWholeFile(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), mode);
}

// Writes through a printer handed the temporary file; the printer returns false when it could not
// print everything, which fails the save.
bool WriteWholeFile(const std::string& path, const std::function<bool(std::FILE*)>& print,
                    WholeFileMode mode = WholeFileMode::KeepOrDefault, WholeFileSync sync = WholeFileSync::Durable);

// For writers that fill a file piece by piece over several calls: Open makes the temporary file,
// File() is where the pieces go, Commit puts it in place. Destroyed or re-opened without a Commit,
// the temporary file is removed and the target left as it was.
class WholeFileWriter {
public:
    WholeFileWriter() = default;
    ~WholeFileWriter();
    WholeFileWriter(const WholeFileWriter&) = delete;
    WholeFileWriter& operator=(const WholeFileWriter&) = delete;

    bool Open(const std::string& path, WholeFileMode mode = WholeFileMode::KeepOrDefault);
    std::FILE* File() const { return file; }
    bool IsOpen() const { return file != nullptr; }
    // A write that the caller found to have failed: Commit will fail and keep the old file.
    void MarkFailed() { failed = true; }
    bool Commit(WholeFileSync sync = WholeFileSync::Durable);
    void Abandon();

private:
    std::FILE* file = nullptr;
    std::string target;
    std::string temporary;
    unsigned modeBits = 0;
    bool failed = false;
};
