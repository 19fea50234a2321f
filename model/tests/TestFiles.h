/*
 * Ties a temporary folder to the lifetime of one object: the constructor creates it, Write and
 * Path give out file paths inside it, and the destructor deletes it with its contents, so those
 * paths are dead afterwards.
 */
#pragma once
// Scratch files for the document tests, in a folder of their own that is removed afterwards.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <unistd.h>

class ScratchFolder {
public:
    ScratchFolder()
    {
        // The test info is null outside a running test, so build this object inside a test body.
        // Suite, test name and process id keep parallel runs apart.
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        folder = std::filesystem::temp_directory_path() /
                 ("vela-model-" + std::string(info->test_suite_name()) + "-" + info->name() + "-" +
                  std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
    }
    ~ScratchFolder() { std::filesystem::remove_all(folder); }

    std::string Write(const std::string& name, const std::string& text) const
    {
        std::string path = Path(name);
        // The temporary stream closes at the semicolon, so the text is on disk before the path is
        // returned.
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    std::string Path(const std::string& name) const { return (folder / name).string(); }
    // The folder as a wide path ending with a separator.
    std::wstring Wide() const { return folder.wstring() + L"/"; }
    static std::string Read(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    static std::string Fixture(const std::string& name) { return std::string(VELA_FIXTURES) + "/" + name; }

private:
    std::filesystem::path folder;
};
