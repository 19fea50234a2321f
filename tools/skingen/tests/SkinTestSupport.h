/*
 * Gives the generator's tests a unique scratch folder tied to an object's lifetime, and reads a
 * bitmap back by its path relative to a folder.
 */
#pragma once

#include "Description.h"
#include "Output.h"
#include "Render.h"

#include "gdi/Dib.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace skingen::test {

class TempFolder {
public:
    TempFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "skingen-XXXXXX").string();
        if (mkdtemp(pattern.data()))
            path_ = pattern;
    }
    ~TempFolder()
    {
        std::error_code ec;
        // An empty path means mkdtemp failed and nothing was created; the error_code overload
        // keeps a failed removal from throwing out of the destructor.
        if (!path_.empty())
            std::filesystem::remove_all(path_, ec);
    }
    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

inline std::optional<vela::ui::DibImage> ReadBitmap(const std::string& folder, const std::string& relative)
{
    return vela::ui::ReadBmpFile(folder + "/" + relative);
}

} // namespace skingen::test
