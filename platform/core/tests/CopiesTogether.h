#pragma once
// Copies of a program started at the same moment (a double click twice): forked processes that
// wait on a pipe and all go when it closes, so that their work overlaps as much as it can.

#include <cerrno>
#include <functional>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace copies_together {

// Runs work(copy) in each of `copies` processes released together; true when every copy's work
// returned true (and the copy ended normally).
inline bool Run(int copies, const std::function<bool(int copy)>& work)
{
    int start[2];
    if (::pipe(start) != 0)
        return false;
    std::vector<pid_t> children;
    bool all = true;
    for (int copy = 0; copy < copies; ++copy) {
        const pid_t child = ::fork();
        if (child < 0) {
            all = false;
            break;
        }
        if (child == 0) {
            ::close(start[1]);
            char byte;
            while (::read(start[0], &byte, 1) < 0 && errno == EINTR) {
            }
            ::_exit(work(copy) ? 0 : 1);
        }
        children.push_back(child);
    }
    ::close(start[0]);
    ::close(start[1]);
    for (pid_t child : children) {
        int status = 0;
        all = ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0 && all;
    }
    return all;
}

}  // namespace copies_together
