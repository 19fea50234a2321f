#pragma once
// A fresh folder per test, removed afterwards; Path() ends with a separator like the program folder.
// A run killed before its end (a time limit, Ctrl+C) cannot remove its own: the next folder made
// sweeps those whose process is gone.

#include "mfc/CString.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <system_error>

class TempFolder {
public:
    explicit TempFolder(const std::string& tag = {})
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "-" + info->name() + tag;
        // A parameterised test's name ("Name/0") would make a folder inside one that stays behind.
        std::replace(name.begin(), name.end(), '/', '-');
        const auto temp = std::filesystem::temp_directory_path();
        SweepLeftBehind(temp);
        root = temp / (std::string(kPrefix) + std::to_string(::getpid()) + "-" + name);
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(root);
    }
    ~TempFolder() { std::filesystem::remove_all(root); }

    CString Path() const { return CString((root.wstring() + L"/").c_str()); }
    std::filesystem::path Native(const std::string& relative = {}) const { return root / relative; }

    void Write(const std::string& relative, const std::string& bytes) const
    {
        const auto path = root / relative;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    std::string Read(const std::string& relative) const
    {
        std::ifstream file(root / relative, std::ios::binary);
        return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    }

    std::filesystem::path root;

private:
    static constexpr std::string_view kPrefix = "appcore-";

    // Folders "appcore-<pid>-..." of processes that no longer run.
    static void SweepLeftBehind(const std::filesystem::path& temp)
    {
        std::error_code error;
        for (std::filesystem::directory_iterator it(temp, error), end; !error && it != end; it.increment(error)) {
            const std::string file = it->path().filename().string();
            if (file.rfind(kPrefix, 0) != 0)
                continue;
            const auto dash = file.find('-', kPrefix.size());
            const std::string digits = file.substr(kPrefix.size(), dash - kPrefix.size());
            if (dash == std::string::npos || digits.empty() || digits.size() > 9 ||
                digits.find_first_not_of("0123456789") != std::string::npos)
                continue;
            const pid_t pid = static_cast<pid_t>(std::stol(digits));
            if (pid <= 0 || pid == ::getpid() || ::kill(pid, 0) == 0 || errno != ESRCH)
                continue;
            std::error_code ignored;
            std::filesystem::remove_all(it->path(), ignored);
        }
    }
};
