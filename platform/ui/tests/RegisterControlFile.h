#pragma once
// The program registers its control files at start; the tests of the windows that hold a control do
// the same, once per file, from the program folder their target names (VELA_PROGRAM_DIR).

#include <gtest/gtest.h>

#include "win/Library.h"

#include <set>
#include <string>

inline void RegisterControlFile(const std::wstring& name)
{
    static std::set<std::wstring> registered;
    if (registered.count(name) != 0)
        return;
    HMODULE library = LoadLibraryW((VELA_PROGRAM_DIR L"/ocx/" + name).c_str());
    ASSERT_NE(library, nullptr) << "no control file " << std::string(name.begin(), name.end());
    auto entry = reinterpret_cast<long (*)()>(GetProcAddress(library, "DllRegisterServer"));
    ASSERT_TRUE(entry != nullptr && entry() >= 0);
    registered.insert(name);
}
