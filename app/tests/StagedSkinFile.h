#pragma once
// Puts a skin file of the built program folder where the program under test looks for it: the
// "Interface" folder beside the test program. Each test that opens a skinned window stages its own
// files: a test must not depend on another test program having left them there. Put in place whole,
// since test processes run side by side and read it meanwhile.

#include "ModulePath.h"
#include "win/Files.h"

#include <unistd.h>

#include <filesystem>
#include <string>

inline void StageSkinFile(const char* name)
{
    namespace fs = std::filesystem;
    const fs::path interface = fs::path(NativePath(GetModulePathInfo().folder.GetString())) / "Interface";
    fs::create_directories(interface);
    const fs::path staged = interface / (std::string(name) + "." + std::to_string(::getpid()));
    fs::copy_file(fs::path(VELA_PROGRAM_DIR) / "Interface" / name, staged, fs::copy_options::overwrite_existing);
    fs::rename(staged, interface / name);
}
