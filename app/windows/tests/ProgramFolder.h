#pragma once
// A fresh program folder for tests that start the built OVS200 as its own process.

#include "../../tests/TempFolder.h"

#include <filesystem>

namespace {

namespace fs = std::filesystem;

inline const fs::path kBuiltProgram = fs::path(VELA_PROGRAM_DIR);

inline void CopyTree(const fs::path& from, const fs::path& to)
{
    if (!fs::exists(from))
        return;
    fs::create_directories(to);
    fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
}

// The program folder of a fresh installation: the shipped defaults of dist/ and what the build
// makes (the program, its control files and vendor libraries, generated skins and icons); no
// database, no packs, no "admin\\Pic" or "admin\\xml".
inline void Install(const TempFolder& folder, bool withSplash)
{
    const fs::path root = folder.Native();
    CopyTree(fs::path(VELA_SOURCE_DIR) / "dist", root);
    fs::copy_file(kBuiltProgram / "OVS200", root / "OVS200");
    for (const auto& entry : fs::directory_iterator(kBuiltProgram))
        if (entry.path().extension() == ".so")
            fs::copy_file(entry.path(), root / entry.path().filename());
    for (const char* generated : {"Interface", "bmp", "res", "Icon", "ocx"})
        CopyTree(kBuiltProgram / generated, root / generated);
    if (withSplash)
        CopyTree(kBuiltProgram / "LoginWait", root / "LoginWait");
}

} // namespace
