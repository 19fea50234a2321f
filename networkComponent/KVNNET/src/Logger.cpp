/*
 * Formats diagnostics into a fixed buffer and prints them as single lines, holding one lock from
 * Lock until Write ends so that the recorded level belongs to the message being written. The print
 * switch is atomic because its static setter has no logger whose lock it could take.
 */
#include "Logger.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

std::atomic<std::int32_t> g_printSwitch{2};
constexpr std::size_t kMessageBufferSize = 512;

}  // namespace

Logger* Logger::GetInstance()
{
    // Lives until the process ends: vendor threads may still log while the library unloads.
    static Logger* instance = new Logger();
    return instance;
}

void Logger::SetLevel(std::int32_t level)
{
    CLockGuard guard(lock);
    threshold = level;
}

void Logger::SetPrintSwitch(std::int32_t value)
{
    g_printSwitch.store(value);
}

void Logger::Lock(std::int32_t level, const char* sourceFile, std::int32_t line)
{
    lock.Enter();
    messageLevel = level;
    file = sourceFile;
    fileLine = line;
}

void Logger::Write(const char* format, ...)
{
    if (messageLevel >= threshold && messageLevel == LOG_ERROR && g_printSwitch.load() == 2) {
        char buffer[kMessageBufferSize];
        std::memset(buffer, 0, sizeof buffer);
        va_list args;
        va_start(args, format);
        // Longer text is cut to 511 characters, leaving room for the terminator.
        std::vsnprintf(buffer, sizeof buffer, format, args);
        va_end(args);
        std::fprintf(stderr, "[KVNNET]%s\n", buffer);
        std::fflush(stderr);
    }
    lock.Leave();
}
