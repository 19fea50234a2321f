// The TV walls of the site's VMS servers: their pictures live in the "vms" folder beside the
// site's files; the library copies one to the path the program names, which must be a plain file
// name of the same name inside a folder called "vms", and answers with the wall, the result and
// the asking window's kind.

#include <cstring>
#include <filesystem>
#include <string>

#include "Simulator.h"
#include "win/Files.h"

namespace corvex {
namespace {

std::string BoundedText(const char* field, std::size_t size) { return std::string(field, strnlen(field, size)); }

bool PlainName(const std::string& name)
{
    return !name.empty() && name.find('/') == std::string::npos && name.find('\\') == std::string::npos &&
           name.find("..") == std::string::npos && name.find(':') == std::string::npos;
}

}  // namespace

void CorvexSimulator::HandleTvWallPicture(const LogicCommand& record)
{
    std::string folder;
    {
        std::lock_guard<std::mutex> guard(lock);
        CountRequestLocked(LOGIC_CMD_TVWALL_PICTURE);
        folder = adminFolder;
    }
    // The sources at +48 ("//" + name, "|", "//" + name) and the destination at +304, 256 bytes each.
    std::string source = BoundedText(record.deviceId, 256);
    source = source.substr(0, source.find('|'));
    const std::string name = source.rfind("//", 0) == 0 ? source.substr(2) : source;
    const std::filesystem::path target(NativePath(BoundedText(record.secondText, 256).c_str()));
    LogicCommand answer = MakeLogicCommand(LOGIC_CMD_TVWALL_PICTURE);
    answer.kind = record.kind;
    answer.value = -1;
    answer.part1 = record.part1;
    const std::filesystem::path picture = std::filesystem::path(folder) / "vms" / name;
    std::error_code error;
    if (!folder.empty() && PlainName(name) && target.filename() == name && target.parent_path().filename() == "vms" &&
        std::filesystem::is_regular_file(picture, error)) {
        std::filesystem::copy_file(picture, target, std::filesystem::copy_options::overwrite_existing, error);
        if (!error)
            answer.value = 0;
    }
    Deliver({answer}, {});
}

}  // namespace corvex
