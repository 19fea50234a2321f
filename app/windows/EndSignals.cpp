/*
 * Joins the signal handler to a window through a pipe and a thread, because little more than a
 * write is allowed inside a handler. The handler writes the signal's number as one byte, and the
 * thread turns each byte into a posted message. A zero byte, which is no signal's number, ends the
 * thread. The handlers are installed after the pipe and thread exist and taken away before these
 * end.
 */
#include "EndSignals.h"

#include "win/User.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <thread>
#include <unistd.h>

namespace {

constexpr int kEndSignals[] = {SIGTERM, SIGINT, SIGHUP};

std::atomic<int> signalsTaken{0};
int wakeFds[2] = {-1, -1};
std::thread watcher;

void OnEndSignal(int number)
{
    if (signalsTaken.fetch_add(1) > 0) {
        // The closing itself is what did not end: the second signal ends the program at once.
        std::signal(number, SIG_DFL);
        // The signal is blocked while its own handler runs, so the default action strikes when the
        // handler returns.
        std::raise(number);
        return;
    }
    // The write may change errno, which the interrupted code could be about to read.
    const int saved = errno;
    const char byte = static_cast<char>(number);
    [[maybe_unused]] ssize_t written = ::write(wakeFds[1], &byte, 1);
    errno = saved;
}

}  // namespace

void StartEndSignals(HWND window, UINT message)
{
    // A second start while the watcher runs does nothing; without a pipe the signals keep their
    // present handling.
    if (watcher.joinable() || ::pipe2(wakeFds, O_CLOEXEC) != 0)
        return;
    signalsTaken = 0;
    watcher = std::thread([window, message, readFd = wakeFds[0]] {
        char byte = 0;
        for (;;) {
            const ssize_t got = ::read(readFd, &byte, 1);
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0 || byte == 0)
                return;
            ::PostMessageW(window, message, static_cast<WPARAM>(static_cast<unsigned char>(byte)), 0);
        }
    });
    struct sigaction action {};
    action.sa_handler = &OnEndSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int number : kEndSignals)
        ::sigaction(number, &action, nullptr);
}

void StopEndSignals()
{
    if (!watcher.joinable())
        return;
    // A signal from here on ends the program as it would any other.
    for (int number : kEndSignals)
        std::signal(number, SIG_DFL);
    const char stop = 0;
    [[maybe_unused]] ssize_t written = ::write(wakeFds[1], &stop, 1);
    watcher.join();
    ::close(wakeFds[0]);
    ::close(wakeFds[1]);
    wakeFds[0] = wakeFds[1] = -1;
}
