// sitegen: writes the Site.xml of a large site into a folder, for the program's administration store
// and the simulated site. The folder otherwise needs the demonstration site's Users.xml and
// Simulator.ini (dist/admin).
//   sitegen --out FOLDER [--devices N] [--channels N] [--departments N] [--inputs N]

#include "SiteGenerator.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

bool ReadCount(const char* text, int& out)
{
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || value < 0 || value > 10000000)
        return false;
    out = static_cast<int>(value);
    return true;
}

int Usage()
{
    std::fprintf(stderr, "usage: sitegen --out FOLDER [--devices N] [--channels N] [--departments N] [--inputs N]\n"
                         "  defaults: 10000 devices, 100000 channels, 100 departments, 2 alarm inputs a device\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    GeneratedSite site;
    std::string folder;
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        if (i + 1 >= argc)
            return Usage();
        const char* value = argv[++i];
        bool ok = true;
        if (option == "--out")
            folder = value;
        else if (option == "--devices")
            ok = ReadCount(value, site.devices);
        else if (option == "--channels")
            ok = ReadCount(value, site.channels);
        else if (option == "--departments")
            ok = ReadCount(value, site.departments);
        else if (option == "--inputs")
            ok = ReadCount(value, site.alarmInputs);
        else
            ok = false;
        if (!ok)
            return Usage();
    }
    if (folder.empty())
        return Usage();
    std::string error;
    if (!WriteGeneratedSite(folder, site, &error)) {
        std::fprintf(stderr, "sitegen: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
