#include "velamplayer/VelaMPlayer.h"

#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "PlayPort.h"
#include "win/Files.h"
#include "win/Sync.h"
#include "win/Threads.h"

namespace velamplayer {
namespace {

constexpr long kMaxPorts = 64;

// The ports of the process. A port whose conversion is finishing when it is deleted retires: its
// number is free at once, and the reaper ends it when its file is complete.
class PortTable {
public:
    PortTable()
    {
        reaperWake = CreateEventW(nullptr, FALSE, FALSE, nullptr);
        reaper = PlatformCreateThread([this] { return Reap(); }, 0, 0, nullptr);
    }

    long Create(int type, VelaDecodeCallback decoded, void* user)
    {
        std::lock_guard<std::mutex> guard(lock);
        for (long id = 0; id < kMaxPorts; ++id) {
            if (ports.count(id) == 0) {
                ports[id] = std::make_shared<PlayPort>(id, type, decoded, user, [this] { SetEvent(reaperWake); });
                return id;
            }
        }
        return -1;
    }

    std::shared_ptr<PlayPort> Find(long id)
    {
        std::lock_guard<std::mutex> guard(lock);
        auto it = ports.find(id);
        return it == ports.end() ? nullptr : it->second;
    }

    bool Delete(long id)
    {
        std::shared_ptr<PlayPort> port;
        {
            std::lock_guard<std::mutex> guard(lock);
            auto it = ports.find(id);
            if (it == ports.end())
                return false;
            port = std::move(it->second);
            ports.erase(it);
            if (port->Finishing()) {
                retired.push_back(std::move(port));
                SetEvent(reaperWake);
                return true;
            }
        }
        port.reset();  // joins its thread outside the lock
        return true;
    }

private:
    DWORD Reap()
    {
        for (;;) {
            WaitForSingleObject(reaperWake, INFINITE);
            std::vector<std::shared_ptr<PlayPort>> done;
            {
                std::lock_guard<std::mutex> guard(lock);
                for (auto it = retired.begin(); it != retired.end();) {
                    if (!(*it)->Finishing()) {
                        done.push_back(std::move(*it));
                        it = retired.erase(it);
                    } else {
                        ++it;
                    }
                }
            }
            done.clear();
        }
    }

    std::mutex lock;
    std::map<long, std::shared_ptr<PlayPort>> ports;     // guarded by lock
    std::vector<std::shared_ptr<PlayPort>> retired;      // guarded by lock
    HANDLE reaperWake = nullptr;
    HANDLE reaper = nullptr;
};

PortTable& Ports()
{
    // Lives as long as the process: its reaper may still be finishing a conversion at exit.
    static PortTable* table = new PortTable();
    return *table;
}

}  // namespace
}  // namespace velamplayer

using velamplayer::Ports;

CVelaMPlayer* CVelaMPlayer::Instance(bool create)
{
    static std::once_flag made;
    static CVelaMPlayer* instance = nullptr;
    if (create)
        std::call_once(made, [] {
            instance = new CVelaMPlayer();
            Ports();
        });
    return instance;
}

long CVelaMPlayer::CreateVelaDChannel(VelaPlay_Dev_Type type, VelaDecodeCallback decoded, void* user, int)
{
    return Ports().Create(static_cast<int>(type), decoded, user);
}

BOOL CVelaMPlayer::DelVelaDChannel(long port)
{
    return Ports().Delete(port) ? TRUE : FALSE;
}

#define VELA_PORT_OR(failure)                        \
    std::shared_ptr<velamplayer::PlayPort> p = Ports().Find(port); \
    if (!p)                                          \
        return failure

BOOL CVelaMPlayer::OpenFile(long port, const char* path, VelaFileCallback indexed, void* indexedUser,
                            VelaFileCallback ended, void* endedUser)
{
    VELA_PORT_OR(FALSE);
    if (path == nullptr || *path == '\0')
        return FALSE;
    return p->OpenFile(NativePath(path), indexed, indexedUser, ended, endedUser) ? TRUE : FALSE;
}

BOOL CVelaMPlayer::CloseFile(long port)
{
    VELA_PORT_OR(FALSE);
    return p->CloseFile() ? TRUE : FALSE;
}

BOOL CVelaMPlayer::StartPlay(long port, HWND window)
{
    VELA_PORT_OR(FALSE);
    return p->StartPlay(window) ? TRUE : FALSE;
}

BOOL CVelaMPlayer::StopPlay(long port)
{
    VELA_PORT_OR(FALSE);
    return p->StopPlay() ? TRUE : FALSE;
}

BOOL CVelaMPlayer::Pause(long port, int pause)
{
    VELA_PORT_OR(FALSE);
    return p->Pause(pause != 0) ? TRUE : FALSE;
}

BOOL CVelaMPlayer::Fast(long port, int* step)
{
    VELA_PORT_OR(FALSE);
    return p->Fast(step) ? TRUE : FALSE;
}

BOOL CVelaMPlayer::Slow(long port, int* step)
{
    VELA_PORT_OR(FALSE);
    return p->Slow(step) ? TRUE : FALSE;
}

BOOL CVelaMPlayer::PlayOneByOne(long port)
{
    VELA_PORT_OR(FALSE);
    return p->StepForward() ? TRUE : FALSE;
}

BOOL CVelaMPlayer::PlayOneByOneBack(long port)
{
    VELA_PORT_OR(FALSE);
    return p->StepBack() ? TRUE : FALSE;
}

BOOL CVelaMPlayer::SetPlayPos(long port, float position)
{
    VELA_PORT_OR(FALSE);
    return p->SetPosition(position) ? TRUE : FALSE;
}

float CVelaMPlayer::GetPlayPos(long port)
{
    VELA_PORT_OR(-1.0f);
    return p->Position();
}

DWORD CVelaMPlayer::GetPlayedTime(long port)
{
    VELA_PORT_OR(0);
    return p->PlayedSeconds();
}

DWORD CVelaMPlayer::GetFileTime(long port)
{
    VELA_PORT_OR(0);
    return p->FileSeconds();
}

DWORD CVelaMPlayer::GetCurrentFrameNum(long port)
{
    VELA_PORT_OR(0);
    return p->CurrentFrame();
}

DWORD CVelaMPlayer::GetFileTotalFrames(long port)
{
    VELA_PORT_OR(0);
    return p->TotalFrames();
}

BOOL CVelaMPlayer::SetVolume(long port, WORD volume)
{
    VELA_PORT_OR(FALSE);
    return p->SetVolume(volume) ? TRUE : FALSE;
}

WORD CVelaMPlayer::GetVolume(long port)
{
    VELA_PORT_OR(0);
    return p->Volume();
}

BOOL CVelaMPlayer::PlaySoundShare(long port)
{
    VELA_PORT_OR(FALSE);
    return p->SetSound(true) ? TRUE : FALSE;
}

BOOL CVelaMPlayer::StopSoundShare(long port)
{
    VELA_PORT_OR(FALSE);
    return p->SetSound(false) ? TRUE : FALSE;
}

BOOL CVelaMPlayer::CapturePicture(long port, const char* path, int picType)
{
    VELA_PORT_OR(FALSE);
    if (path == nullptr || *path == '\0' || picType != VELA_PIC_BMP)
        return FALSE;
    return p->Capture(NativePath(path)) ? TRUE : FALSE;
}

BOOL CVelaMPlayer::SetWndRect(long port, HWND window, const RECT* rect, int flag)
{
    VELA_PORT_OR(FALSE);
    return p->SetZoom(window, rect, flag != 0) ? TRUE : FALSE;
}

BOOL CVelaMPlayer::OpenStream(long port, const BYTE*, DWORD bufferSize)
{
    VELA_PORT_OR(FALSE);
    return p->OpenStream(bufferSize) ? TRUE : FALSE;
}

BOOL CVelaMPlayer::InputData(long port, const BYTE* data, DWORD size)
{
    VELA_PORT_OR(FALSE);
    return p->Input(data, size) ? TRUE : FALSE;
}

BOOL CVelaMPlayer::CloseStream(long port)
{
    VELA_PORT_OR(FALSE);
    return p->CloseStream() ? TRUE : FALSE;
}

BOOL CVelaMPlayer::StartAVIResizeConvert(long port, const char* path, long width, long height)
{
    VELA_PORT_OR(FALSE);
    if (path == nullptr || *path == '\0')
        return FALSE;
    return p->StartConvert(NativePath(path), width, height) ? TRUE : FALSE;
}

BOOL CVelaMPlayer::StopAVIResizeConvert(long port)
{
    VELA_PORT_OR(FALSE);
    return p->StopConvert() ? TRUE : FALSE;
}
