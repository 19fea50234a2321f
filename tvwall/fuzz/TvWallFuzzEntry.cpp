/*
 * Turns one raw input into calls on one reader: the first byte modulo 4 picks it, and the
 * remaining bytes are its text, passed directly or through a scratch file that is removed before
 * the case ends. The records filled are locals, made anew for each input.
 */
#include "TvWallFuzzEntry.h"

#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tvwall/DecoderJson.h"
#include "tvwall/TvWallRecords.h"
#include "tvwall/VmsPlanFiles.h"

namespace {

std::string ScratchFile(const std::string& text)
{
    // The process id keeps fuzzers running side by side off each other's file; within a process
    // the next input overwrites it.
    const std::string path = "/tmp/tvwall-fuzz-" + std::to_string(::getpid()) + ".vVms";
    if (FILE* file = std::fopen(path.c_str(), "wb")) {
        std::fwrite(text.data(), 1, text.size(), file);
        std::fclose(file);
    }
    return path;
}

}  // namespace

int TvWallFuzzOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    switch (data[0] % 4) {
    case 0: {
        tagVmsDecoderState state{};
        ParseVmsStateReply(text.c_str(), state);
        break;
    }
    case 1: {
        const std::string path = ScratchFile(text);
        CDecoderPlanStore store;
        ParseVmsPlanXml(store, "192.0.2.31", path);
        std::map<int, std::string> plans;
        GetDecoderPlans(store, "192.0.2.31", plans);
        std::vector<char> message(kVmsMessageSize, '\0');
        BuildVmsTaskJson(path, message.data());
        WriteVmsPlanFile(store, "192.0.2.31", path, 37777, 1);
        // Built a second time because the file now holds what the store wrote back, not the raw
        // input.
        BuildVmsTaskJson(path, message.data());
        std::remove(path.c_str());
        break;
    }
    case 2: {
        const std::string path = ScratchFile(text);
        std::vector<tagVmsServer> servers;
        ReadVmsServerFile(path, servers);
        std::remove(path.c_str());
        break;
    }
    default: {
        std::map<int, tagTvWallRecord> walls;
        ParseTvWallText(text.c_str(), walls);
        break;
    }
    }
    return 0;
}
