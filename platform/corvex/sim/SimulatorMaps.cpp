// The site's electronic map: the document and pictures live in the "map" folder beside the site's
// files; the library hands the document over in a heap part and copies a picture to the path the
// program names, which must be a plain file name inside a folder called "picture".

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "Simulator.h"
#include "win/Files.h"

namespace corvex {
namespace {

constexpr std::size_t kMaxMapDocumentBytes = 8u * 1024u * 1024u;

}  // namespace

void CorvexSimulator::HandleMapDownload()
{
    std::string folder;
    {
        std::lock_guard<std::mutex> guard(lock);
        CountRequestLocked(LOGIC_CMD_MAP_DOWNLOAD);
        folder = adminFolder;
    }
    LogicCommand answer = MakeLogicCommand(LOGIC_CMD_MAP_DOWNLOAD);
    std::ifstream file(folder + "/map/map.xml", std::ios::binary);
    std::string text;
    if (file)
        text.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    if (folder.empty() || !file || text.empty() || text.size() > kMaxMapDocumentBytes) {
        answer.value = -1;
        Deliver({answer}, {});
        return;
    }
    void* block = NewMemory(static_cast<int>(text.size()));
    std::memcpy(block, text.data(), text.size());
    answer.channel = static_cast<std::int32_t>(text.size());
    AttachHeapPart(answer.part1, block);
    Deliver({answer}, {});
}

void CorvexSimulator::HandleMapPicture(const LogicCommand& record)
{
    std::string folder;
    {
        std::lock_guard<std::mutex> guard(lock);
        CountRequestLocked(LOGIC_CMD_MAP_PICTURE);
        folder = adminFolder;
    }
    // Sources at +52 ("root" + name, "|", second root + name) and the local path at +316.
    const char* bytes = reinterpret_cast<const char*>(&record);
    std::string sources = Text(bytes + 52, 256);
    const std::string local = Text(bytes + 316, 255);
    sources = sources.substr(0, sources.find('|'));
    const std::string name =
        sources.substr(sources.find_last_of('/') == std::string::npos ? 0 : sources.find_last_of('/') + 1);
    LogicCommand answer = MakeLogicCommand(LOGIC_CMD_MAP_PICTURE);
    answer.kind = record.kind;
    answer.value = -1;
    const std::filesystem::path target(NativePath(local.c_str()));
    const std::filesystem::path source = std::filesystem::path(folder) / "map" / name;
    std::error_code error;
    if (!folder.empty() && IsPlainFileName(name) && target.filename() == name &&
        target.parent_path().filename() == "picture" && std::filesystem::is_regular_file(source, error)) {
        std::filesystem::copy_file(source, target, std::filesystem::copy_options::overwrite_existing, error);
        if (!error)
            answer.value = 0;
    }
    Deliver({answer}, {});
}

}  // namespace corvex
