// BootWarden -i | -u
//   -i  starts the program at login: an autostart entry for the executable that "ssconfig.ini"
//       [Startup] "path" names, in this program's own folder
//   -u  removes that entry
// Exit status 0 when done, 1 when refused or failed (nothing written), 2 for a wrong command line.

#include "AutostartEntry.h"

#include "win/Profile.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

namespace {

std::string OwnFolder()
{
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string() : self.parent_path().string();
}

int Install(const std::string& entry)
{
    char name[1024] = {};
    // A bare file name: the INI layer keeps it in its profile folder.
    GetPrivateProfileStringA("Startup", "path", "", name, sizeof name, "ssconfig.ini");
    if (!bootwarden::IsBareExecutableName(name)) {
        std::fprintf(stderr, "BootWarden: \"ssconfig.ini\" [Startup] path must name an executable file: \"%s\"\n",
                     name);
        return 1;
    }
    const std::string folder = OwnFolder();
    if (folder.empty()) {
        std::fprintf(stderr, "BootWarden: cannot tell its own folder\n");
        return 1;
    }
    if (!bootwarden::WriteAutostartEntry(entry, bootwarden::AutostartEntryText(folder + "/" + name, folder))) {
        std::fprintf(stderr, "BootWarden: cannot write %s\n", entry.c_str());
        return 1;
    }
    return 0;
}

int Uninstall(const std::string& entry)
{
    std::error_code error;
    std::filesystem::remove(entry, error);
    if (error) {
        std::fprintf(stderr, "BootWarden: cannot remove %s\n", entry.c_str());
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2 || (std::strcmp(argv[1], "-i") != 0 && std::strcmp(argv[1], "-u") != 0)) {
        std::fprintf(stderr, "usage: BootWarden -i | -u\n");
        return 2;
    }
    const std::string entry = bootwarden::AutostartEntryPath();
    if (entry.empty()) {
        std::fprintf(stderr, "BootWarden: neither XDG_CONFIG_HOME nor HOME names a folder\n");
        return 1;
    }
    return std::strcmp(argv[1], "-i") == 0 ? Install(entry) : Uninstall(entry);
}
