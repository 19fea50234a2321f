#pragma once
// A private copy of an "admin" folder for each test, so that nothing the tests write reaches the
// shipped data.

#include <unistd.h>

#include <filesystem>
#include <string>

class TempAdminFolder {
public:
    explicit TempAdminFolder(const std::string& source = std::string(VELA_SOURCE_DIR) + "/dist/admin")
    {
        path = std::filesystem::temp_directory_path() /
               ("setvane-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        std::filesystem::remove_all(path);
        std::filesystem::create_directories(path);
        for (const char* name : {"Site.xml", "Users.xml"})
            std::filesystem::copy_file(source + "/" + name, path / name);
    }
    ~TempAdminFolder() { std::filesystem::remove_all(path); }

    std::string Path() const { return path.string(); }
    std::string File(const char* name) const { return (path / name).string(); }

private:
    static inline int counter = 0;
    std::filesystem::path path;
};
