// The TV walls of the site's VMS servers, from the site file: the walls of the servers the user
// sees go out as a small "TvWalls" text (per "Wall" its id, name and picture, per "Screen" its
// server, output and rectangle). Their pictures live in the "vms" folder beside the site's files;
// the library copies one to the path the program names, which must be a plain file name of the
// same name inside a folder called "vms", and answers with the wall, the result and the asking
// window's kind.

#include <cstring>
#include <filesystem>
#include <string>

#include "Simulator.h"
#include "win/Files.h"
#include "win/XmlText.h"

namespace corvex {

void CorvexSimulator::HandleTvWallData()
{
    std::string text = "<TvWalls>";
    {
        std::lock_guard<std::mutex> guard(lock);
        CountRequestLocked(LOGIC_CMD_TVWALL_DATA);
        for (const setvane::ServerInfo& server : store.Site().servers) {
            if (server.serverType != "VMS" || FindObjectLocked("Server", server.id) == nullptr)
                continue;
            for (const setvane::WallInfo& wall : server.walls) {
                text += "<Wall id=\"" + std::to_string(wall.id) + "\" name=\"" + EscapeXmlText(wall.name) +
                        "\" picture=\"" + EscapeXmlText(wall.picture) + "\">";
                for (const setvane::WallScreenInfo& screen : wall.screens)
                    text += "<Screen server=\"" + EscapeXmlText(server.id) + "\" output=\"" +
                            std::to_string(screen.output) + "\" x=\"" + std::to_string(screen.x) + "\" y=\"" +
                            std::to_string(screen.y) + "\" width=\"" + std::to_string(screen.width) + "\" height=\"" +
                            std::to_string(screen.height) + "\"/>";
                text += "</Wall>";
            }
        }
    }
    text += "</TvWalls>";
    LogicCommand answer = MakeLogicCommand(LOGIC_CMD_TVWALL_DATA);
    void* block = NewMemory(static_cast<int>(text.size() + 1));
    if (block == nullptr) {
        answer.value = -1;
    } else {
        std::memcpy(block, text.c_str(), text.size() + 1);
        AttachHeapPart(answer.part1, block);
    }
    Deliver({answer}, {});
}

void CorvexSimulator::HandleTvWallPicture(const LogicCommand& record)
{
    std::string folder;
    {
        std::lock_guard<std::mutex> guard(lock);
        CountRequestLocked(LOGIC_CMD_TVWALL_PICTURE);
        folder = adminFolder;
    }
    // The sources at +48 ("//" + name, "|", "//" + name) and the destination at +304, 256 bytes each.
    std::string source = Text(record.deviceId, 256);
    source = source.substr(0, source.find('|'));
    const std::string name = source.rfind("//", 0) == 0 ? source.substr(2) : source;
    const std::filesystem::path target(NativePath(Text(record.secondText, 256).c_str()));
    LogicCommand answer = MakeLogicCommand(LOGIC_CMD_TVWALL_PICTURE);
    answer.kind = record.kind;
    answer.value = -1;
    answer.part1 = record.part1;
    const std::filesystem::path picture = std::filesystem::path(folder) / "vms" / name;
    std::error_code error;
    if (!folder.empty() && IsPlainFileName(name) && target.filename() == name &&
        target.parent_path().filename() == "vms" && std::filesystem::is_regular_file(picture, error)) {
        std::filesystem::copy_file(picture, target, std::filesystem::copy_options::overwrite_existing, error);
        if (!error)
            answer.value = 0;
    }
    Deliver({answer}, {});
}

}  // namespace corvex
