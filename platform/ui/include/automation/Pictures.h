#pragma once
// Pictures read back for tests that compare what a window showed.

#include "win/Types.h"

#include <string>
#include <vector>

namespace vela::automation {

// A PNG picture (one Session::Screenshot wrote, or a program's own) with its size and its pixels
// row by row; false when it cannot be read.
bool ReadPicture(const std::string& nativePath, int& width, int& height, std::vector<COLORREF>& pixels);

}  // namespace vela::automation
