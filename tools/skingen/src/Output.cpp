/*
 * Encodes generated files to bytes and brings a folder into line with them, touching only what
 * differs. WriteFiles loads the previous manifest as the set of stale candidates, strikes out each
 * name that is generated again, deletes what is left and writes the new manifest last. A file that
 * cannot be written adds a message to the report and the run goes on with the next one.
 */
#include "Output.h"

#include "gdi/Dib.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

namespace skingen {

namespace fs = std::filesystem;

namespace {

// A file that is missing or cannot be opened counts as different, so the caller goes on to write
// it.
bool SameContent(const fs::path& path, const std::vector<std::uint8_t>& bytes)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    // The extra parentheses round the first iterator keep this from being parsed as a function
    // declaration.
    const std::vector<std::uint8_t> old((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return old == bytes;
}

// Written beside the target and renamed over it, so a reader never sees half a file.
bool WriteWhole(const fs::path& path, const std::vector<std::uint8_t>& bytes, std::string& error)
{
    std::error_code ec;
    // The result is not checked here: if the folder is still absent, opening the temporary file
    // fails and that is reported below.
    fs::create_directories(path.parent_path(), ec);
    const fs::path temp = path.string() + ".tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        if (!out) {
            error = "cannot write " + temp.string();
            fs::remove(temp, ec);
            return false;
        }
    }
    // The inner block has closed the stream by now; Windows would refuse to rename a file that is
    // still open.
    fs::rename(temp, path, ec);
    if (ec) {
        error = "cannot replace " + path.string() + ": " + ec.message();
        fs::remove(temp, ec);
        return false;
    }
    return true;
}

// A missing manifest yields an empty set, so a first run removes nothing.
std::set<std::string> ReadManifest(const fs::path& path)
{
    std::set<std::string> names;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        // Only plain names under the three skin folders are ever removed.
        const bool ours = line.rfind("bmp/", 0) == 0 || line.rfind("LoginWait/", 0) == 0 ||
                          line.rfind("Interface/", 0) == 0;
        // The second search starts after the first slash: "bmp/a.bmp" is kept, "bmp/x/a.bmp" is
        // dropped.
        if (ours && line.find("..") == std::string::npos && line.find('/', line.find('/') + 1) == std::string::npos)
            names.insert(line);
    }
    return names;
}

} // namespace

std::vector<std::uint8_t> FileBytes(const GeneratedFile& file)
{
    // A non-empty image wins and the text is then ignored.
    if (!file.image.IsEmpty())
        return vela::ui::EncodeBmp(file.image, 24);
    return std::vector<std::uint8_t>(file.text.begin(), file.text.end());
}

WriteReport WriteFiles(const std::vector<GeneratedFile>& files, const std::string& programFolder)
{
    WriteReport report;
    const fs::path root(programFolder);
    const fs::path manifestPath = root / kManifestName;
    std::set<std::string> stale = ReadManifest(manifestPath);
    bool bitmapsChanged = false;
    std::string manifest;
    for (const GeneratedFile& file : files) {
        // Struck out before the write is tried, so a file whose write fails keeps its old copy
        // instead of being deleted as stale.
        stale.erase(file.relativePath);
        manifest += file.relativePath + "\n";
        const fs::path path = root / file.relativePath;
        const std::vector<std::uint8_t> bytes = FileBytes(file);
        if (SameContent(path, bytes)) {
            ++report.unchanged;
            continue;
        }
        std::string error;
        if (!WriteWhole(path, bytes, error)) {
            report.errors.push_back(error);
            continue;
        }
        ++report.written;
        if (file.relativePath.rfind("bmp/", 0) == 0)
            bitmapsChanged = true;
    }
    for (const std::string& name : stale) {
        std::error_code ec;
        // False when the file was already gone, so only real deletions are counted.
        if (fs::remove(root / name, ec)) {
            ++report.removed;
            if (name.rfind("bmp/", 0) == 0)
                bitmapsChanged = true;
        }
    }
    if (bitmapsChanged) {
        std::error_code ec;
        report.packRemoved = fs::remove(root / "Bmp.ini", ec);
    }
    std::string error;
    // Written without the SameContent check, so the manifest gets a new timestamp even when no
    // other file changed.
    if (!WriteWhole(manifestPath, std::vector<std::uint8_t>(manifest.begin(), manifest.end()), error))
        report.errors.push_back(error);
    return report;
}

} // namespace skingen
