#pragma once
// The program update the simulated site offers, read from "[Update]" of "Simulator.ini":
//
//   [Update]
//   File1=OVS200,5242880      the files in order: name, size in bytes
//   File2=Language/English.ini,24576
//   Seconds=10                how long the whole download takes on the platform clock (1..3600)
//   Result=success            success: every file, then the end; none: nothing newer to fetch;
//                             fail: the download breaks off after half of the files
//
// Without the section, or without files, there is nothing to update.

#include <cstdint>
#include <string>
#include <vector>

namespace corvex {

struct UpdateFile {
    std::string name;
    std::int64_t bytes = 0;
};

struct UpdatePackage {
    enum class Result { Success, None, Fail };
    std::vector<UpdateFile> files;
    int seconds = 10;
    Result result = Result::None;

    std::int64_t TotalBytes() const;
    // How long file `index` takes: its share of the whole time by size, at least 1 ms.
    std::uint32_t FileMs(std::size_t index) const;
    // The number of files fetched before a failing download breaks off.
    std::size_t FilesBeforeFailure() const { return files.size() / 2; }
};

// At most this many files are read; names are cut to 255 bytes.
constexpr std::size_t kUpdateFileLimit = 64;

UpdatePackage ReadUpdatePackage(const std::string& iniPath);

}  // namespace corvex
