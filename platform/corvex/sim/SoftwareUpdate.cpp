/*
 * Turns the "[Update]" section of an ini file into a list of files with sizes and an outcome, and
 * shares the total time out among those files by size. ReadUpdatePackage clamps the numbers it
 * reads, and FileMs relies on those limits for its arithmetic. A package without files ends up
 * with nothing to offer, whatever result the file asks for.
 */
#include "SoftwareUpdate.h"

#include <algorithm>
#include <cstdlib>

#include "win/Profile.h"

namespace corvex {

std::int64_t UpdatePackage::TotalBytes() const
{
    std::int64_t total = 0;
    for (const UpdateFile& file : files)
        total += file.bytes;
    return total;
}

std::uint32_t UpdatePackage::FileMs(std::size_t index) const
{
    const std::int64_t total = TotalBytes();
    // Sizes that are all 0 end here too, before the division by total.
    if (index >= files.size() || total <= 0)
        return 1;
    // Sizes are held below 2^40 and seconds to an hour, so the product stays inside 64 bits.
    const std::int64_t ms = static_cast<std::int64_t>(seconds) * 1000 * files[index].bytes / total;
    // With 10 seconds and files of 5242880 and 24576 bytes the shares are 9953 and 46 ms: each is
    // rounded down.
    return static_cast<std::uint32_t>(std::max<std::int64_t>(ms, 1));
}

UpdatePackage ReadUpdatePackage(const std::string& iniPath)
{
    UpdatePackage package;
    const char* path = iniPath.c_str();
    char text[512] = {};
    GetPrivateProfileStringA("Update", "Result", "", text, sizeof text, path);
    const std::string result = text;
    package.result = result == "success" ? UpdatePackage::Result::Success
                     : result == "fail"  ? UpdatePackage::Result::Fail
                                         : UpdatePackage::Result::None;
    const int seconds = static_cast<int>(GetPrivateProfileIntA("Update", "Seconds", 10, path));
    package.seconds = std::clamp(seconds, 1, 3600);
    // The first absent or empty number ends the list: with only File1 and File3 present, File1
    // alone is read.
    for (std::size_t number = 1; number <= kUpdateFileLimit; ++number) {
        const std::string key = "File" + std::to_string(number);
        text[0] = '\0';
        GetPrivateProfileStringA("Update", key.c_str(), "", text, sizeof text, path);
        if (text[0] == '\0')
            break;
        const std::string entry = text;
        // The last comma splits the entry, so a name may contain commas; without one the size
        // stays 0.
        const std::size_t comma = entry.rfind(',');
        UpdateFile file;
        file.name = entry.substr(0, std::min<std::size_t>(comma, 255));
        if (comma != std::string::npos)
            file.bytes =
                std::clamp<long long>(std::strtoll(entry.c_str() + comma + 1, nullptr, 10), 0, (1LL << 40) - 1);
        if (!file.name.empty())
            package.files.push_back(file);
    }
    if (package.files.empty())
        package.result = UpdatePackage::Result::None;
    return package;
}

}  // namespace corvex
