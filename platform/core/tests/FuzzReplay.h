#pragma once
// Replays the inputs a fuzzer stopped on, kept in a test folder's fixtures, through its entry;
// every fuzzed part, of the platform or of the system, replays its own folder the same way.

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

// Every file of the folder but the placeholder must go through the entry with 0; answers how
// many went through.
inline int ReplayKeptFuzzInputs(const std::filesystem::path& folder, int (*entry)(const std::uint8_t*, std::size_t))
{
    int replayed = 0;
    for (const auto& file : std::filesystem::directory_iterator(folder)) {
        if (!file.is_regular_file() || file.path().filename() == ".gitkeep")
            continue;
        std::ifstream in(file.path(), std::ios::binary);
        const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        SCOPED_TRACE(file.path().filename().string());
        EXPECT_EQ(entry(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), 0);
        ++replayed;
    }
    return replayed;
}
