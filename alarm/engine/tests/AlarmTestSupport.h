#pragma once
// Shared helpers of the alarm engine tests: a fresh folder per test, little-endian byte builders
// for writing expected file contents by hand, local times and the four lists of an alarm tree.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "alarm/engine/AlarmRecords.h"
#include "win/Time.h"
#include "win/Utf.h"

// Seconds since 1970 of a local time on the platform clock's time zone.
inline std::int64_t LocalSeconds(int year, int month, int day, int hour, int minute, int second)
{
    std::tm fields{};
    fields.tm_year = year - 1900;
    fields.tm_mon = month - 1;
    fields.tm_mday = day;
    fields.tm_hour = hour;
    fields.tm_min = minute;
    fields.tm_sec = second;
    fields.tm_isdst = -1;
    return PlatformMkTime(&fields);
}

struct AlarmLists {
    AlarmTaskMap tasks;
    AlarmPlanMap plans;
    AlarmGlobalList globals;
    AlarmRelateList relates;
};

class AlarmTempFolder {
public:
    AlarmTempFolder()
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        root = std::filesystem::temp_directory_path() /
               ("alarm-" + std::to_string(::getpid()) + "-" + info->test_suite_name() + "-" + info->name());
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(root);
    }
    ~AlarmTempFolder() { std::filesystem::remove_all(root); }

    std::wstring Wide(const std::string& relative) const { return Utf8ToWide((root / relative).string()); }
    std::string Native(const std::string& relative) const { return (root / relative).string(); }

    std::string Read(const std::string& relative) const
    {
        std::ifstream file(root / relative, std::ios::binary);
        return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    }
    void Write(const std::string& relative, const std::string& bytes) const
    {
        std::ofstream(root / relative, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    std::vector<std::string> Files() const
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(root))
            names.push_back(entry.path().filename().string());
        return names;
    }

    std::filesystem::path root;
};

// Bytes of a stored record laid out by hand.
class Bytes {
public:
    explicit Bytes(std::size_t size) : data(size, '\0') {}
    Bytes& Int(std::size_t at, std::int64_t value, int width = 4)
    {
        for (int i = 0; i < width; ++i)
            data[at + static_cast<std::size_t>(i)] = static_cast<char>((static_cast<std::uint64_t>(value) >> (8 * i)) & 0xFF);
        return *this;
    }
    Bytes& Text(std::size_t at, const std::string& text)
    {
        std::memcpy(&data[at], text.data(), text.size());
        return *this;
    }
    std::string data;
};
