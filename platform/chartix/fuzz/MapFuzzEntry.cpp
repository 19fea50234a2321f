/*
 * Parses the input bytes as a map document and traps when the parent and child indices of an
 * accepted one do not fit together. A refused document simply ends the run.
 */
#include "MapFuzzEntry.h"

#include "MapDocument.h"

#include <string>

int MapFuzzOneInput(const std::uint8_t* data, std::size_t size)
{
    chartix::MapDocument document;
    const std::string text(reinterpret_cast<const char*>(data), size);
    if (document.Parse(text) != 0)
        return 0;
    // Whatever was read must hang together: parents before children, children inside the list.
    const auto& maps = document.Maps();
    for (std::size_t i = 0; i < maps.size(); ++i) {
        // The cast keeps the comparison signed, so the -1 of a top-level map passes.
        if (maps[i].parent >= static_cast<int>(i))
            __builtin_trap();
        for (int child : maps[i].children)
            if (child <= static_cast<int>(i) || child >= static_cast<int>(maps.size()))
                __builtin_trap();
        document.IndexOf(maps[i].id);
    }
    return 0;
}
