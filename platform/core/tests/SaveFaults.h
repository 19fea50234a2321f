#pragma once
// Faults during a save, made real: a process saving a file over and over killed at random moments,
// and a file system with no room left. Each runs in a child process, so the test process keeps its
// own mounts, limits and state.

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <sched.h>
#include <string>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace save_faults {

struct KillResult {
    int kills = 0;
    int whole = 0;  // kills after which the file held one whole version
};

// save(n) writes version n of a file, isWhole() tells whether the file holds one version whole. The
// child saves versions 0, 1, 2 ... and reports each save on a pipe; the parent lets it finish one to
// three saves, yields a random number of times and kills it with SIGKILL, so the kill lands at some
// moment of a save. The file must be there, whole, before the first kill.
inline KillResult KillDuringSaves(int kills, const std::function<void(int)>& save, const std::function<bool()>& isWhole,
                                  unsigned seed = 47)
{
    std::mt19937 random(seed);
    KillResult result;
    for (int round = 0; round < kills; ++round) {
        int pipeFds[2];
        if (::pipe(pipeFds) != 0)
            return result;
        pid_t child = ::fork();
        if (child == 0) {
            ::close(pipeFds[0]);
            for (int n = round;; ++n) {
                save(n);
                char done = 1;
                if (::write(pipeFds[1], &done, 1) != 1)
                    ::_exit(1);
            }
        }
        ::close(pipeFds[1]);
        int saves = 1 + static_cast<int>(random() % 3);
        char done;
        while (saves > 0 && ::read(pipeFds[0], &done, 1) == 1)
            --saves;
        for (unsigned yields = random() % 64; yields > 0; --yields)
            ::sched_yield();
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        ::close(pipeFds[0]);
        ++result.kills;
        if (isWhole())
            ++result.whole;
    }
    return result;
}

// Exit codes of the body run on a full disk.
constexpr int kFullDiskPassed = 0;
constexpr int kFullDiskNoRoom = 77;  // neither a small file system nor a file size limit could be had

// Runs body(folder) in a child with folder on a file system of its own (a 256 KiB tmpfs where the
// child may mount one, else an ordinary folder). The body writes what it needs, calls fill() to
// leave no room for more (the tmpfs filled up, or else a file size limit of one byte, which fails
// writes as a full disk does), then tries its save and returns kFullDiskPassed when the save
// reported the failure and the old file stayed. Returns the body's exit code.
inline int OnFullDisk(const std::function<int(const std::string& folder, const std::function<bool()>& fill)>& body)
{
    char pattern[] = "/tmp/vela-full-XXXXXX";
    if (::mkdtemp(pattern) == nullptr)
        return kFullDiskNoRoom;
    const std::string folder = pattern;
    pid_t child = ::fork();
    if (child == 0) {
        bool mounted = ::unshare(CLONE_NEWNS) == 0 &&
                       ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
                       ::mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=256k") == 0;
        auto fill = [&]() {
            if (mounted) {
                std::FILE* filler = std::fopen((folder + "/filler").c_str(), "wb");
                if (filler == nullptr)
                    return false;
                static const char block[4096] = {};
                while (std::fwrite(block, 1, sizeof block, filler) == sizeof block) {
                }
                std::fclose(filler);
                return errno == ENOSPC || errno == 0;
            }
            std::signal(SIGXFSZ, SIG_IGN);
            rlimit limit{1, 1};
            return ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
        };
        ::_exit(body(folder, fill));
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

inline std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Files of the folder besides those named: a save must leave no temporary file behind.
inline int StrayFiles(const std::string& folder, std::initializer_list<std::string> expected)
{
    int stray = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        std::string name = entry.path().filename().string();
        bool known = name == "filler";
        for (const std::string& e : expected)
            known = known || name == e;
        stray += known ? 0 : 1;
    }
    return stray;
}

}  // namespace save_faults
