#pragma once
// The plug-ins' diagnostics: "[KVNNET]" lines on the standard error stream. With the threshold
// that SDK_Init sets (4) and the default print switch (2), only "Error" messages are printed.

#include "model/LockSection.h"

#include <cstdint>

enum LogLevel : std::int32_t {
    LOG_ALL = 0,
    LOG_DEBUG = 1,
    LOG_INFO = 2,
    LOG_WARN = 3,
    LOG_ERROR = 4,
    LOG_FATAL = 5,
    LOG_OFF = 6,
};

class Logger {
public:
    static Logger* GetInstance();

    void SetLevel(std::int32_t level);
    static void SetPrintSwitch(std::int32_t value);

    // Every message is Lock then Write on the same thread: Lock enters the logger's lock and
    // records the message's level and source, Write prints (when allowed) and always leaves it.
    void Lock(std::int32_t level, const char* sourceFile, std::int32_t line);
    virtual void Write(const char* format, ...) __attribute__((format(printf, 2, 3)));

    Logger(const Logger&) = delete;
    Logger& operator=(const Logger&) = delete;

protected:
    Logger() = default;
    virtual ~Logger() = default;

private:
    std::int32_t threshold = 0;  // guarded by lock
    const char* file = nullptr;  // guarded by lock
    std::int32_t fileLine = 0;   // guarded by lock
    std::int32_t messageLevel = 0;  // guarded by lock
    CLockSection lock;
};

#define KVN_LOG(level, ...)                                            \
    do {                                                               \
        Logger::GetInstance()->Lock((level), __FILE__, __LINE__);      \
        Logger::GetInstance()->Write(__VA_ARGS__);                     \
    } while (0)
