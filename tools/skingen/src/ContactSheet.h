#pragma once
// A picture of the whole skin: the windows put together from the generated files as the
// program paints them, then every generated bitmap with its name and size (small ones also
// enlarged), so the theme can be judged by eye.

#include "Render.h"

#include <string>
#include <vector>

namespace skingen {

bool WriteContactSheet(const std::vector<GeneratedFile>& files, const std::string& pngPath, std::string& error);

} // namespace skingen
