#include "win/WholeFile.h"

#include "FilesInternal.h"
#include "win/Files.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

std::string FolderOf(const std::string& path)
{
    std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The rename is durable only once the folder's entry is on the disk too; a folder that cannot be
// synced (some file systems refuse) still holds the whole new file.
void SyncFolder(const std::string& folder)
{
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

// A temporary file is named ".<target>.saving-<pid>-XXXXXX". One whose process is gone was left by a
// save that was killed: it is removed at the target's next save. Those of a living process (a save
// running in another thread or program) are left alone.
std::string TemporaryPrefix(const std::string& base) { return "." + base + ".saving-"; }

void RemoveAbandonedTemporaries(const std::string& folder, const std::string& base)
{
    DIR* listing = ::opendir(folder.c_str());
    if (listing == nullptr)
        return;
    const std::string prefix = TemporaryPrefix(base);
    const int error = errno;
    while (const dirent* entry = ::readdir(listing)) {
        const std::string_view name(entry->d_name);
        if (!name.starts_with(prefix))
            continue;
        char* end = nullptr;
        const long pid = std::strtol(entry->d_name + prefix.size(), &end, 10);
        if (end == entry->d_name + prefix.size() || *end != '-' || pid <= 0)
            continue;
        if (::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH)
            ::unlink((folder + "/" + entry->d_name).c_str());
    }
    ::closedir(listing);
    errno = error;
}

}  // namespace

WholeFileWriter::~WholeFileWriter() { Abandon(); }

bool WholeFileWriter::Open(const std::string& path, WholeFileMode mode)
{
    Abandon();
    failed = false;
    if (path.empty()) {
        errno = ENOENT;
        return false;
    }
    struct stat status;
    if (::stat(path.c_str(), &status) == 0) {
        if (S_ISDIR(status.st_mode)) {
            errno = EISDIR;
            return false;
        }
        if ((status.st_mode & 0222) == 0) {
            errno = EACCES;
            return false;
        }
        modeBits = status.st_mode & 07777;
    } else {
        modeBits = 0666 & ~vela_files::ProcessUmask();
    }
    if (mode == WholeFileMode::OwnerOnly)
        modeBits = 0600;
    std::string folder = FolderOf(path);
    std::size_t slash = path.find_last_of('/');
    std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    RemoveAbandonedTemporaries(folder, base);
    std::string pattern = folder + "/" + TemporaryPrefix(base) + std::to_string(::getpid()) + "-XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0)
        return false;
    // Read back too: some writers seek back over what they wrote.
    file = ::fdopen(fd, "w+b");
    if (file == nullptr) {
        int error = errno;
        ::close(fd);
        ::unlink(name.data());
        errno = error;
        return false;
    }
    target = path;
    temporary.assign(name.data());
    return true;
}

bool WholeFileWriter::Commit(WholeFileSync sync)
{
    if (file == nullptr) {
        errno = EBADF;
        return false;
    }
    int error = failed ? EIO : 0;
    auto note = [&error](bool ok) {
        if (!ok && error == 0)
            error = errno != 0 ? errno : EIO;
    };
    note(!failed);
    note(std::ferror(file) == 0);
    note(std::fflush(file) == 0);
    note(::fchmod(fileno(file), modeBits) == 0);
    if (sync == WholeFileSync::Durable)
        note(::fsync(fileno(file)) == 0);
    // The last buffered bytes reach the file system only here: on a full disk this is where a small
    // file fails.
    note(std::fclose(file) == 0);
    file = nullptr;
    if (error == 0 && ::rename(temporary.c_str(), target.c_str()) != 0)
        error = errno;
    if (error != 0) {
        ::unlink(temporary.c_str());
        temporary.clear();
        errno = error;
        return false;
    }
    temporary.clear();
    if (sync == WholeFileSync::Durable)
        SyncFolder(FolderOf(target));
    return true;
}

void WholeFileWriter::Abandon()
{
    if (file != nullptr) {
        std::fclose(file);
        file = nullptr;
    }
    if (!temporary.empty()) {
        int error = errno;
        ::unlink(temporary.c_str());
        errno = error;
        temporary.clear();
    }
}

bool WriteWholeFile(const std::string& path, const std::function<bool(std::FILE*)>& print, WholeFileMode mode,
                    WholeFileSync sync)
{
    WholeFileWriter writer;
    if (!writer.Open(path, mode))
        return false;
    if (!print(writer.File()))
        writer.MarkFailed();
    return writer.Commit(sync);
}

bool WriteWholeFile(const std::string& path, std::string_view bytes, WholeFileMode mode)
{
    return WriteWholeFile(
        path, [bytes](std::FILE* file) { return std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size(); },
        mode);
}

bool WriteWholeFile(const wchar_t* path, std::string_view bytes, WholeFileMode mode)
{
    if (path == nullptr) {
        errno = EINVAL;
        return false;
    }
    return WriteWholeFile(NativePath(path), bytes, mode);
}
