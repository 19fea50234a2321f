#pragma once
// The program registers the video grid's control file at start; the tests of the windows that
// hold the grid do the same, once, from the program folder their target names (VELA_PROGRAM_DIR).

#include <gtest/gtest.h>

#include "win/Library.h"

inline void RegisterGridControl()
{
    static const bool registered = [] {
        HMODULE library = LoadLibraryW(VELA_PROGRAM_DIR L"/ocx/Panelux.ocx");
        if (library == nullptr)
            return false;
        auto entry = reinterpret_cast<long (*)()>(GetProcAddress(library, "DllRegisterServer"));
        return entry != nullptr && entry() >= 0;
    }();
    ASSERT_TRUE(registered);
}
