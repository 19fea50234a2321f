#pragma once
// Runs a reader in a child process whose address space leaves little above what it holds: a
// picture too large for that memory must be refused, not abort the program or throw out of it.

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#ifdef VELA_SANITIZED
inline constexpr bool kUnderSanitizer = true;
#else
inline constexpr bool kUnderSanitizer = false;
#endif

// The child runs `readsAny`, which answers whether any picture was read, under a limit of 48 MB
// above what the process holds when it starts; it must answer false and neither throw nor die.
// A sanitizer reserves more address space than any limit leaves: skip there (kUnderSanitizer).
inline void ExpectRefusedUnderMemoryLimit(const std::function<bool()>& readsAny)
{
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        long pages = 0;
        std::FILE* statm = std::fopen("/proc/self/statm", "r");
        if (!statm || std::fscanf(statm, "%ld", &pages) != 1)
            ::_exit(3);
        std::fclose(statm);
        const rlim_t limit = static_cast<rlim_t>(pages) * ::sysconf(_SC_PAGESIZE) + (48u << 20);
        const rlimit memory{limit, limit};
        if (::setrlimit(RLIMIT_AS, &memory) != 0)
            ::_exit(4);
        try {
            if (readsAny())
                ::_exit(1);
        } catch (...) {
            ::_exit(2);
        }
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    EXPECT_EQ(WEXITSTATUS(status), 0)
        << "1: a picture was read that the memory could not hold, 2: its failed allocation left the reader";
}
