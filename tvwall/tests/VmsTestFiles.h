/*
 * Creates a fresh folder under the system's temporary directory and deletes it with everything in
 * it when the object goes.
 */
#pragma once
// A private folder per test for the VMS files, and small readers of what was written.

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

class VmsTestFolder {
public:
    VmsTestFolder()
    {
        // The process id parts parallel test runs and the counter parts folders within one run;
        // leftovers under the same name are removed first.
        folder = std::filesystem::temp_directory_path() /
                 ("tvwall-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
    }
    ~VmsTestFolder() { std::filesystem::remove_all(folder); }

    std::string Path(const std::string& name) const { return (folder / name).string(); }
    std::string Write(const std::string& name, const std::string& text) const
    {
        // The temporary stream closes at the end of this statement, so the text is in the file
        // before the path is returned.
        std::ofstream(folder / name, std::ios::binary) << text;
        return Path(name);
    }
    static std::string Read(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    std::filesystem::path folder;

private:
    static inline int counter = 0;
};
