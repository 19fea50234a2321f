#pragma once
// A fresh folder per test, removed afterwards; Path() ends with a separator like the program folder.

#include "mfc/CString.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

class TempFolder {
public:
    explicit TempFolder(const std::string& tag = {})
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "-" + info->name() + tag;
        // A parameterised test's name ("Name/0") would make a folder inside one that stays behind.
        std::replace(name.begin(), name.end(), '/', '-');
        root = std::filesystem::temp_directory_path() / ("appcore-" + std::to_string(::getpid()) + "-" + name);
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
};
