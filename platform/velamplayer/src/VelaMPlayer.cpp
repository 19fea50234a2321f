/*
 * Turns the calls of CVelaMPlayer, each naming a port by number, into calls on PlayPort objects
 * kept in one table for the process. A call looks its port up under the table's lock, then runs on
 * it with that lock released, holding a shared pointer so that a delete on another thread can't
 * destroy the port under it. An unknown number yields the call's failure value. Deleting a port
 * frees its number at once, and the port itself ends there or, while its AVI conversion is still
 * finishing, later on the reaper thread.
 */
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
    // The event must exist before the thread starts, because Reap waits on it at once. It resets
    // itself, so several signals that arrive before the reaper waits again count as one wake.
    PortTable()
    {
        reaperWake = CreateEventW(nullptr, FALSE, FALSE, nullptr);
        reaper = PlatformCreateThread([this] { return Reap(); }, 0, 0, nullptr);
    }

    // Gives the lowest free number, or -1 when all 64 are taken. With ports 0, 1 and 2 open,
    // deleting 1 makes the next call return 1, even if the old port 1 is still retiring.
    long Create(int type, VelaDecodeCallback decoded, void* user)
    {
        std::lock_guard<std::mutex> guard(lock);
        for (long id = 0; id < kMaxPorts; ++id) {
            if (ports.count(id) == 0) {
                // The idle action runs on the port's own thread, so it only signals. Ending the
                // port there would make that thread join itself.
                ports[id] = std::make_shared<PlayPort>(id, type, decoded, user, [this] { SetEvent(reaperWake); });
                return id;
            }
        }
        return -1;
    }

    // Returns a shared pointer, not a reference into the map, so the port stays alive for the
    // caller after Delete has erased the entry. Null for an unknown number.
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
            // Moved out before the erase, so that erasing the entry doesn't run the port's
            // destructor while the lock is held.
            port = std::move(it->second);
            ports.erase(it);
            if (port->Finishing()) {
                retired.push_back(std::move(port));
                // The reaper looks at the list at least once after the port has joined it. If the
                // conversion is still running then, the port stays listed until a later wake.
                SetEvent(reaperWake);
                return true;
            }
        }
        // If a call on another thread still holds the port, this only drops one reference, and the
        // port ends when that call returns.
        port.reset();  // joins its thread outside the lock
        return true;
    }

private:
    // Never returns, which is why the table is never destroyed. One wake may stand for several
    // finished ports, so each pass goes through the whole retired list and leaves those still
    // converting for the next.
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
            // The ports end here, after the lock is released. Their destructors join threads, and
            // other ports' calls would otherwise wait for that in Find.
            done.clear();
        }
    }

    std::mutex lock;
    std::map<long, std::shared_ptr<PlayPort>> ports;     // guarded by lock
    // Ports that have lost their number. Only the reaper takes them out again.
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

namespace {

// Runs action on a live port; an unknown or released port gives failure and nothing else.
template <class Result, class Action>
Result OnPort(long port, Result failure, Action action)
{
    // This reference lasts until action has returned, which keeps the port alive through the whole
    // call.
    std::shared_ptr<velamplayer::PlayPort> found = Ports().Find(port);
    return found ? action(*found) : failure;
}

}  // namespace

CVelaMPlayer* CVelaMPlayer::Instance(bool create)
{
    static std::once_flag made;
    static CVelaMPlayer* instance = nullptr;
    // Without create this only reports what exists, so it returns null until some caller has asked
    // for creation. Callers racing to create get the same object.
    if (create)
        std::call_once(made, [] {
            instance = new CVelaMPlayer();
            // Builds the table along with the player, so the reaper thread is running before the
            // first port is made.
            Ports();
        });
    return instance;
}

// Returns a number from 0 to 63, or -1 when no number is free. The last argument is ignored.
long CVelaMPlayer::CreateVelaDChannel(VelaPlay_Dev_Type type, VelaDecodeCallback decoded, void* user, int)
{
    return Ports().Create(static_cast<int>(type), decoded, user);
}

BOOL CVelaMPlayer::DelVelaDChannel(long port)
{
    // TRUE also covers a port that has merely retired, so it doesn't mean that the converted file
    // is complete.
    return Ports().Delete(port) ? TRUE : FALSE;
}

BOOL CVelaMPlayer::OpenFile(long port, const char* path, VelaFileCallback indexed, void* indexedUser,
                            VelaFileCallback ended, void* endedUser)
{
    return OnPort(port, FALSE, [&](velamplayer::PlayPort& p) -> BOOL {
        // A null or empty path is refused before NativePath sees it, with the same FALSE as an
        // unknown port.
        if (path == nullptr || *path == '\0')
            return FALSE;
        return p.OpenFile(NativePath(path), indexed, indexedUser, ended, endedUser) ? TRUE : FALSE;
    });
}

BOOL CVelaMPlayer::CloseFile(long port)
{
    return OnPort(port, FALSE, [&](velamplayer::PlayPort& p) -> BOOL {
        return p.CloseFile() ? TRUE : FALSE;
    });
}

BOOL CVelaMPlayer::StartPlay(long port, HWND window)
{
    return OnPort(port, FALSE, [&](velamplayer::PlayPort& p) -> BOOL {
        return p.StartPlay(window) ? TRUE : FALSE;
    });
}

BOOL CVelaMPlayer::StopPlay(long port)
{
    return OnPort(port, FALSE, [&](velamplayer::PlayPort& p) -> BOOL {
        return p.StopPlay() ? TRUE : FALSE;
    });
}

BOOL CVelaMPlayer::Pause(long port, int pause)
{
    return OnPort(port, FALSE, [&](velamplayer::PlayPort& p) -> BOOL {
        // Zero resumes and any other value pauses, negative ones included.
        return p.Pause(pause != 0) ? TRUE : FALSE;
    });
}

BOOL CVelaMPlayer::Fast(long port, int* step)
{
    return OnPort(port, FALSE, [&](velamplayer::PlayPort& p) -> BOOL {
        return p.Fast(step) ? TRUE : FALSE;
    });
}

BOOL CVelaMPlayer::Slow(long port, int* step)
{
    return OnPort(port, FALSE, [&](velamplayer::PlayPort& p) -> BOOL {
        return p.Slow(step) ? TRUE : FALSE;
    });
}

BOOL CVelaMPlayer::PlayOneByOne(long port)
{
    return OnPort(port, FALSE, [&](velamplayer::PlayPort& p) -> BOOL {
        return p.StepForward() ? TRUE : FALSE;
    });
}

BOOL CVelaMPlayer::PlayOneByOneBack(long port)
{
    return OnPort(port, FALSE, [&](velamplayer::PlayPort& p) -> BOOL {
        return p.StepBack() ? TRUE : FALSE;
    });
}

BOOL CVelaMPlayer::SetPlayPos(long port, float position)
{
    return OnPort(port, FALSE, [&](velamplayer::PlayPort& p) -> BOOL {
        return p.SetPosition(position) ? TRUE : FALSE;
    });
}

float CVelaMPlayer::GetPlayPos(long port)
{
    // An unknown port gives -1, which can't be mistaken for the position at the start, 0.
    return OnPort(port, -1.0f, [&](velamplayer::PlayPort& p) -> float {
        return p.Position();
    });
}

DWORD CVelaMPlayer::GetPlayedTime(long port)
{
    // The failure value also fixes the result type of OnPort, so it is written DWORD{0}; a bare 0
    // would make it int. Callers can't tell an unknown port from zero seconds played.
    return OnPort(port, DWORD{0}, [&](velamplayer::PlayPort& p) -> DWORD {
        return p.PlayedSeconds();
    });
}

DWORD CVelaMPlayer::GetFileTime(long port)
{
    return OnPort(port, DWORD{0}, [&](velamplayer::PlayPort& p) -> DWORD {
        return p.FileSeconds();
    });
}

DWORD CVelaMPlayer::GetCurrentFrameNum(long port)
{
    return OnPort(port, DWORD{0}, [&](velamplayer::PlayPort& p) -> DWORD {
        return p.CurrentFrame();
    });
}

DWORD CVelaMPlayer::GetFileTotalFrames(long port)
{
    return OnPort(port, DWORD{0}, [&](velamplayer::PlayPort& p) -> DWORD {
        return p.TotalFrames();
    });
}

BOOL CVelaMPlayer::SetVolume(long port, WORD volume)
{
    return OnPort(port, FALSE, [&](velamplayer::PlayPort& p) -> BOOL {
        return p.SetVolume(volume) ? TRUE : FALSE;
    });
}

WORD CVelaMPlayer::GetVolume(long port)
{
    return OnPort(port, WORD{0}, [&](velamplayer::PlayPort& p) -> WORD {
        return p.Volume();
    });
}

BOOL CVelaMPlayer::PlaySoundShare(long port)
{
    return OnPort(port, FALSE, [&](velamplayer::PlayPort& p) -> BOOL {
        return p.SetSound(true) ? TRUE : FALSE;
    });
}

BOOL CVelaMPlayer::StopSoundShare(long port)
{
    return OnPort(port, FALSE, [&](velamplayer::PlayPort& p) -> BOOL {
        return p.SetSound(false) ? TRUE : FALSE;
    });
}

BOOL CVelaMPlayer::CapturePicture(long port, const char* path, int picType)
{
    return OnPort(port, FALSE, [&](velamplayer::PlayPort& p) -> BOOL {
        // BMP is the only picture type accepted; another type fails before the port is asked.
        if (path == nullptr || *path == '\0' || picType != VELA_PIC_BMP)
            return FALSE;
        return p.Capture(NativePath(path)) ? TRUE : FALSE;
    });
}

BOOL CVelaMPlayer::SetWndRect(long port, HWND window, const RECT* rect, int flag)
{
    return OnPort(port, FALSE, [&](velamplayer::PlayPort& p) -> BOOL {
        return p.SetZoom(window, rect, flag != 0) ? TRUE : FALSE;
    });
}

// The data pointer is ignored, so null will do. Only the buffer size reaches the port.
BOOL CVelaMPlayer::OpenStream(long port, const BYTE*, DWORD bufferSize)
{
    return OnPort(port, FALSE, [&](velamplayer::PlayPort& p) -> BOOL {
        return p.OpenStream(bufferSize) ? TRUE : FALSE;
    });
}

BOOL CVelaMPlayer::InputData(long port, const BYTE* data, DWORD size)
{
    return OnPort(port, FALSE, [&](velamplayer::PlayPort& p) -> BOOL {
        return p.Input(data, size) ? TRUE : FALSE;
    });
}

BOOL CVelaMPlayer::CloseStream(long port)
{
    return OnPort(port, FALSE, [&](velamplayer::PlayPort& p) -> BOOL {
        return p.CloseStream() ? TRUE : FALSE;
    });
}

BOOL CVelaMPlayer::StartAVIResizeConvert(long port, const char* path, long width, long height)
{
    return OnPort(port, FALSE, [&](velamplayer::PlayPort& p) -> BOOL {
        if (path == nullptr || *path == '\0')
            return FALSE;
        return p.StartConvert(NativePath(path), width, height) ? TRUE : FALSE;
    });
}

// Asks for the end of the conversion. The port may still be finishing the file afterwards, and
// deleting it in that state retires it.
BOOL CVelaMPlayer::StopAVIResizeConvert(long port)
{
    return OnPort(port, FALSE, [&](velamplayer::PlayPort& p) -> BOOL {
        return p.StopConvert() ? TRUE : FALSE;
    });
}
