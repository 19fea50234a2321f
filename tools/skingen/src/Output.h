#pragma once
// Writing the generated files into the program folder.

#include "Render.h"

#include <string>
#include <vector>

namespace skingen {

// Lists what the last run wrote, one relative path a line; the build's output of the tool.
inline constexpr const char* kManifestName = ".skingen-manifest";

struct WriteReport {
    int written = 0;
    int unchanged = 0;
    int removed = 0;
    bool packRemoved = false;
    std::vector<std::string> errors;
};

std::vector<std::uint8_t> FileBytes(const GeneratedFile& file);

// Writes each file whose bytes differ from what is on disk, removes the files an earlier run
// wrote that this one no longer does, and removes the stale "Bmp.ini" pack when any skin bitmap
// changed (the program rebuilds the pack only when it is missing).
WriteReport WriteFiles(const std::vector<GeneratedFile>& files, const std::string& programFolder);

} // namespace skingen
