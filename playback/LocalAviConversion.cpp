/*
 * Converts queued recordings one after another by pushing their bytes through a player stream port
 * while the player writes the AVI. Queue fills the list, StartNext calls SetUp until a file holds
 * the port, and Tick moves that file through its phases until it tears the port down and starts
 * the next. Decoded frames come back on the player's thread through OnAviFrame, which finds the
 * object by token and calls FrameDecoded. Both threads share port, started and target, so these
 * are written before the token or the port makes them visible, and cleared only after the token is
 * withdrawn.
 */
#include "LocalAviConversion.h"

#include "LocalRecordTail.h"
#include "velamplayer/VelaMPlayer.h"
#include "win/Files.h"
#include "win/Utf.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>

namespace {

constexpr std::size_t kBlockBytes = 524288;
constexpr DWORD kStreamBuffer = 0x100000;
constexpr std::size_t kTargetField = 512;
// Ticks to wait for a first picture after the end of the file: 50 ticks of 100 ms are about 5
// seconds.
constexpr int kFirstFrameTicks = 50;

CVelaMPlayer* Player()
{
    return CVelaMPlayer::Instance(true);
}

// The player's thread names a conversion by the token it was set up with. A port that is
// finishing its AVI after it was released still decodes what it was fed, so a token is withdrawn
// before its port is stopped: those late frames then reach no conversion, neither the next file's
// nor one that is gone.
std::mutex registryLock;
std::map<std::uintptr_t, CLocalAviConversion*> registry;
// Counts up before each use, so the first token is 1, 0 can mean "no token", and a late frame's
// token does not match a newer file.
std::uintptr_t lastToken = 0;

void OnAviFrame(HWND, const BYTE*, long, const VELA_FRAME_INFO* info, void* user, int)
{
    if (info == nullptr)
        return;
    // Held through FrameDecoded as well as the lookup: once Withdraw has returned, no frame is
    // still working on the object.
    std::lock_guard<std::mutex> guard(registryLock);
    const auto found = registry.find(reinterpret_cast<std::uintptr_t>(user));
    if (found != registry.end())
        found->second->FrameDecoded(info->width, info->height, info->frameType);
}

bool EndsWith(const std::wstring& text, const wchar_t* end)
{
    const std::size_t length = std::wcslen(end);
    return text.size() >= length && text.compare(text.size() - length, length, end) == 0;
}

}  // namespace

CLocalAviConversion::CLocalAviConversion() : block(kBlockBytes, 0)
{}

CLocalAviConversion::~CLocalAviConversion()
{
    Cancel();
}

std::wstring CLocalAviConversion::TargetOf(const std::wstring& path)
{
    // The comparison is exact, so "a.dad" gives "a.avi" while "a.DAD" gives an empty name.
    if (!EndsWith(path, L".dad"))
        return {};
    return path.substr(0, path.size() - 4) + L".avi";
}

void CLocalAviConversion::Queue(const std::vector<std::wstring>& paths)
{
    for (const std::wstring& path : paths)
        if (!TargetOf(path).empty() && path != sourcePath &&
            std::find(pending.begin(), pending.end(), path) == pending.end())
            pending.push_back(path);
    if (port.load() < 0)
        StartNext();
}

void CLocalAviConversion::StartNext()
{
    // SetUp's answer is not needed here: a failed file leaves the port negative, and the loop goes
    // on to the next one.
    while (port.load() < 0 && !pending.empty()) {
        const std::wstring next = pending.front();
        pending.pop_front();
        SetUp(next);
    }
}

bool CLocalAviConversion::SetUp(const std::wstring& path)
{
    const std::string bytes = WideToUtf8(TargetOf(path));
    if (bytes.empty() || bytes.size() >= kTargetField)
        return false;
    target = bytes;
    started.store(0);
    sourcePath = path;
    CVelaMPlayer* player = Player();
    std::int32_t recordKind = 0;
    const int kind = PlayKindOfTail(ReadRecordTail(path, recordKind), recordKind);
    const auto type = static_cast<VelaPlay_Dev_Type>(PlayerTypeOfRecordKind(kind));
    {
        std::lock_guard<std::mutex> guard(registryLock);
        token = ++lastToken;
        registry[token] = this;
    }
    // From here each failure undoes just the steps that succeeded, newest first, and Release
    // withdraws the token.
    const long opened = player->CreateVelaDChannel(type, &OnAviFrame, reinterpret_cast<void*>(token), 0);
    if (opened < 0) {
        Release();
        return false;
    }
    if (!player->OpenStream(opened, nullptr, kStreamBuffer)) {
        player->DelVelaDChannel(opened);
        Release();
        return false;
    }
    if (!player->StartPlay(opened, nullptr)) {
        player->CloseStream(opened);
        player->DelVelaDChannel(opened);
        Release();
        return false;
    }
    // Read only: the download itself is never written to.
    source = _wfopen(path.c_str(), L"rb");
    if (source != nullptr && std::fseek(source, 0, SEEK_END) == 0) {
        size = std::ftell(source);
        std::fseek(source, 0, SEEK_SET);
    }
    // An empty file is refused here, which also keeps size from being zero when Tick divides by
    // it.
    if (source == nullptr || size <= 0) {
        player->StopPlay(opened);
        player->CloseStream(opened);
        player->DelVelaDChannel(opened);
        Release();
        return false;
    }
    phase = kFirstFeed;
    bytesRead = 0;
    blockLength = 0;
    // Stored last, because FrameDecoded ignores frames while the port is negative.
    port.store(opened);
    return true;
}

void CLocalAviConversion::FrameDecoded(int width, int height, int frameType)
{
    const long converting = port.load();
    // One writer per file. If the start fails, started stays 0 and the next video frame tries
    // again.
    if (frameType < 3 || started.load() != 0 || converting < 0)
        return;
    if (Player()->StartAVIResizeConvert(converting, target.c_str(), width, height))
        started.store(1);
}

int CLocalAviConversion::Tick()
{
    const long converting = port.load();
    if (converting < 0 || source == nullptr)
        return -1;
    CVelaMPlayer* player = Player();
    int percent = -1;
    if (phase == kReadNext) {
        std::fill(block.begin(), block.end(), 0);
        const std::size_t n = std::fread(block.data(), 1, block.size(), source);
        blockLength = n;
        // A read error also gives 0 bytes and finishes the file like its real end.
        if (n == 0) {
            phase = kEndOfFile;
        } else {
            bytesRead += static_cast<std::int64_t>(n);
            // For a file of 1310720 bytes the three reads answer 40, 80 and 100.
            percent = static_cast<int>(bytesRead * 100 / size);
        }
    }
    // The first tick after set-up has read nothing and offers a length of 0; once that is
    // accepted, reading begins.
    if (phase != kEndOfFile) {
        // A block the stream cannot take now is offered again at the next tick.
        phase = player->InputData(converting, block.data(), static_cast<DWORD>(blockLength)) ? kReadNext : kFeedAgain;
        return percent;
    }
    // The writer starts with the first decoded picture: a short file may be read to its end
    // before the player has decoded it, and stopping then would leave no AVI at all.
    if (started.load() == 0 && endWaits < kFirstFrameTicks) {
        // The phase stays kEndOfFile, so the following ticks neither read nor feed and come
        // straight back to this wait.
        ++endWaits;
        return percent;
    }
    std::fclose(source);
    source = nullptr;
    Withdraw();
    player->StopAVIResizeConvert(converting);
    player->StopPlay(converting);
    player->CloseStream(converting);
    player->DelVelaDChannel(converting);
    // Must come before StartNext, which does nothing while the port is still set.
    Release();
    StartNext();
    return percent;
}

void CLocalAviConversion::Cancel()
{
    pending.clear();
    Withdraw();
    const long converting = port.load();
    if (converting >= 0) {
        CVelaMPlayer* player = Player();
        if (started.load() != 0)
            player->StopAVIResizeConvert(converting);
        player->StopPlay(converting);
        player->CloseStream(converting);
        player->DelVelaDChannel(converting);
    }
    if (source != nullptr)
        std::fclose(source);
    source = nullptr;
    Release();
}

void CLocalAviConversion::Withdraw()
{
    std::lock_guard<std::mutex> guard(registryLock);
    if (token != 0)
        registry.erase(token);
    token = 0;
}

void CLocalAviConversion::Release()
{
    // Does nothing when the token is already 0. It goes first so that target is not cleared under
    // a frame that is reading it.
    Withdraw();
    port.store(-1);
    started.store(0);
    size = 0;
    bytesRead = 0;
    phase = kFirstFeed;
    blockLength = 0;
    endWaits = 0;
    target.clear();
    sourcePath.clear();
    std::fill(block.begin(), block.end(), 0);
}
