/*
 * Simulates the VMS-server client library within the process. The exported functions pass on to
 * one Library object, whose mutex guards the servers, the logins and a queue of pending callbacks.
 * Callbacks are queued under that mutex and run later on the library's own thread, in the order
 * they were queued. Init starts the thread and must come before a login; CleanUp ends it and
 * forgets the logins and servers, so a later Init reads the site again.
 */
#include "orbinet/Orbinet.h"

#include <cstring>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "orbinet/OrbinetSimulator.h"
#include "setvane/AdminStore.h"
#include "win/Files.h"
#include "win/Sync.h"
#include "win/Threads.h"

namespace {

// A VMS server from the site file. Its up flag is not in the file: it starts true, changes through
// SetServerUp and is lost when CleanUp clears the list.
struct SimServer {
    std::string id;
    std::string address;
    int port = 0;  // 0 = any
    // Count of the server's channels in the site, given to the caller as the second value of a
    // login.
    int outputs = 0;
    bool up = true;
};

// Linked to its server by the address text alone, which SetServerUp and NotifyServer compare to
// find a server's logins.
struct Login {
    std::string address;
    unsigned short port = 0;
    VMSNET_DisconnectCallback onDisconnect = nullptr;
    void* disconnectUser = nullptr;
    VMSNET_MessageCallback onMessage = nullptr;
    void* messageUser = nullptr;
};

class Library {
public:
    static Library& Instance()
    {
        static Library library;
        return library;
    }

    // A second Init without a CleanUp between changes nothing and succeeds.
    int Init()
    {
        std::lock_guard<std::mutex> guard(mutex);
        if (initialised)
            return VMSNET_OK;
        // Made before the thread starts, because Deliver waits on it at once.
        wake = CreateEventW(nullptr, FALSE, FALSE, nullptr);
        stopping = false;
        thread = PlatformCreateThread([this] { return Deliver(); }, 0, 0, nullptr);
        initialised = thread != nullptr;
        return initialised ? VMSNET_OK : VMSNET_ERR_NOT_INIT;
    }

    // Must not run on the library's own thread, because it waits for that thread to end. Without
    // an Init before it, it does nothing and succeeds.
    int CleanUp()
    {
        HANDLE ending = nullptr;
        {
            std::lock_guard<std::mutex> guard(mutex);
            if (!initialised)
                return VMSNET_OK;
            initialised = false;
            logins.clear();
            // Set under the lock before the event is signalled, so Deliver sees it on waking and
            // returns without running what is still queued.
            stopping = true;
            ending = thread;
            thread = nullptr;
            SetEvent(wake);
        }
        // Waited for with the mutex released, because Deliver needs the mutex to read stopping.
        WaitForSingleObject(ending, INFINITE);
        CloseHandle(ending);
        std::lock_guard<std::mutex> guard(mutex);
        // Closed only after the thread has ended, since Deliver waits on this event.
        CloseHandle(wake);
        wake = nullptr;
        calls.clear();
        servers.clear();
        serversRead = false;
        return VMSNET_OK;
    }

    // On any failure serverValue is left untouched. The first login after Init also reads the site
    // file, through FindServerLocked.
    int LoginTo(const char* address, unsigned short port, int* serverValue)
    {
        std::lock_guard<std::mutex> guard(mutex);
        if (!initialised)
            return VMSNET_ERR_NOT_INIT;
        if (address == nullptr || address[0] == '\0')
            return VMSNET_ERR_PARAM;
        const SimServer* server = FindServerLocked(address);
        // A server whose site port is 9000 refuses 9001; one with port 0 takes any port.
        if (server == nullptr || !server->up || (server->port != 0 && server->port != port))
            return VMSNET_ERR_CONNECT;
        const int id = nextLoginId++;
        // Handles stay positive: callers keep 0 and below for "not logged in".
        if (nextLoginId <= 0)
            nextLoginId = 1;
        // Both callbacks start null, so nothing is queued for this login until the caller
        // registers one.
        logins[id] = Login{address, port};
        if (serverValue != nullptr)
            *serverValue = server->outputs;
        return id;
    }

    // Queues no disconnect callback: the caller ended the login itself.
    int Logout(int loginId)
    {
        std::lock_guard<std::mutex> guard(mutex);
        if (!initialised)
            return VMSNET_ERR_NOT_INIT;
        return logins.erase(loginId) != 0 ? VMSNET_OK : VMSNET_ERR_NO_LOGIN;
    }

    // Replaces an earlier registration; null turns the callback off.
    int SetDisconnect(int loginId, VMSNET_DisconnectCallback callback, void* user)
    {
        std::lock_guard<std::mutex> guard(mutex);
        auto found = logins.find(loginId);
        if (found == logins.end())
            return VMSNET_ERR_NO_LOGIN;
        found->second.onDisconnect = callback;
        found->second.disconnectUser = user;
        return VMSNET_OK;
    }

    int SetMessage(int loginId, VMSNET_MessageCallback callback, void* user)
    {
        std::lock_guard<std::mutex> guard(mutex);
        auto found = logins.find(loginId);
        if (found == logins.end())
            return VMSNET_ERR_NO_LOGIN;
        found->second.onMessage = callback;
        found->second.messageUser = user;
        // A new listener hears the wall's state first, as a real server greets its clients.
        if (callback != nullptr)
            QueueMessageLocked(loginId, found->second, VMSNET_MSG_WALL_STATE, "{\"state\":\"ready\"}");
        return VMSNET_OK;
    }

    // Going down removes the server's logins at once, though their callbacks run later, so a
    // callback finds its handle already invalid. Coming up restores no login; clients must log in
    // again.
    int SetServerUp(const std::string& address, bool up)
    {
        std::lock_guard<std::mutex> guard(mutex);
        // The pointer leads into servers and holds only while the mutex is held and the list is
        // unchanged.
        SimServer* server = FindServerLocked(address.c_str());
        if (server == nullptr)
            return VMSNET_ERR_PARAM;
        server->up = up;
        if (up)
            return VMSNET_OK;
        for (auto it = logins.begin(); it != logins.end();) {
            if (it->second.address != address) {
                ++it;
                continue;
            }
            // Copied before the erase, because the entry is gone by the time the callback runs.
            // The lambda keeps its own copy, which also keeps the address text alive during the
            // call.
            const Login login = it->second;
            const int id = it->first;
            it = logins.erase(it);
            if (login.onDisconnect != nullptr)
                QueueLocked([login, id] { login.onDisconnect(id, login.address.c_str(), login.port, login.disconnectUser); });
        }
        return VMSNET_OK;
    }

    int SendMessage(int loginId, int type, const std::string& text)
    {
        std::lock_guard<std::mutex> guard(mutex);
        auto found = logins.find(loginId);
        if (found == logins.end())
            return VMSNET_ERR_NO_LOGIN;
        QueueMessageLocked(loginId, found->second, type, text);
        return VMSNET_OK;
    }

    int LoginCount()
    {
        std::lock_guard<std::mutex> guard(mutex);
        return static_cast<int>(logins.size());
    }

    // Tells the logins to the server with that id what changed on its wall.
    void NotifyServer(const std::string& serverId, const std::string& text)
    {
        std::lock_guard<std::mutex> guard(mutex);
        ReadServersLocked();
        for (const SimServer& server : servers) {
            if (server.id != serverId)
                continue;
            for (const auto& [id, login] : logins)
                if (login.address == server.address)
                    QueueMessageLocked(id, login, VMSNET_MSG_WALL_STATE, text);
        }
    }

    // Takes effect at the next reading of the site. Servers already read stay until CleanUp, so
    // set the folder before the first login.
    void SetSiteFolder(const std::string& folder)
    {
        std::lock_guard<std::mutex> guard(mutex);
        siteFolder = folder;
    }

private:
    // The servers are read from the site's file when first asked for, not at Init: the program
    // starts the library with its main window, before the store has read the file, and the
    // file of a large site is megabytes to scan for its few servers.
    void ReadServersLocked()
    {
        if (serversRead || !initialised)
            return;
        // Set before the load, so a failed load leaves an empty list and is not tried again until
        // CleanUp.
        serversRead = true;
        servers.clear();
        std::string folder = siteFolder;
        if (folder.empty()) {
            char path[1024] = {};
            // One byte less than the zeroed buffer keeps the path terminated.
            GetModuleFileNameA(nullptr, path, sizeof path - 1);
            folder = (std::filesystem::path(path).parent_path() / "admin").string();
        }
        setvane::SiteData site;
        if (setvane::LoadSiteServers(folder, site) != setvane::STORE_OK)
            return;
        for (const setvane::ServerInfo& info : site.servers) {
            if (info.serverType != "VMS" || info.address.empty())
                continue;
            SimServer server;
            server.id = info.id;
            server.address = info.address;
            server.outputs = static_cast<int>(info.channels.size());
            // The first entry with this address and a first port above 0 decides; without one the
            // port stays 0.
            for (const auto& entry : site.system.servers)
                if (entry.address == info.address && entry.first > 0) {
                    server.port = entry.first;
                    break;
                }
            servers.push_back(server);
        }
    }

    SimServer* FindServerLocked(const char* address)
    {
        ReadServersLocked();
        for (SimServer& server : servers)
            if (server.address == address)
                return &server;
        return nullptr;
    }

    // Copies the callback, its user value and the text, so a later change to the login does not
    // reach a message already queued.
    void QueueMessageLocked(int loginId, const Login& login, int type, const std::string& text)
    {
        if (login.onMessage == nullptr)
            return;
        VMSNET_MessageCallback callback = login.onMessage;
        void* user = login.messageUser;
        QueueLocked([callback, user, loginId, type, text] {
            callback(loginId, type, text.c_str(), static_cast<int>(text.size()), user);
        });
    }

    void QueueLocked(std::function<void()> call)
    {
        calls.push_back(std::move(call));
        SetEvent(wake);
    }

    // Takes the whole queue at each wake, because several SetEvent calls before a wake count as
    // one.
    DWORD Deliver()
    {
        for (;;) {
            WaitForSingleObject(wake, INFINITE);
            std::deque<std::function<void()>> ready;
            {
                std::lock_guard<std::mutex> guard(mutex);
                if (stopping)
                    return 0;
                ready.swap(calls);
            }
            // Run with the mutex released, so a callback may itself call the library, for example
            // to log out. Calls it queues wait for the next round.
            for (auto& call : ready)
                call();
        }
    }

    // Not recursive: methods ending in Locked expect it held and must not take it again.
    std::mutex mutex;
    // All below guarded by mutex.
    bool initialised = false;
    bool stopping = false;
    std::string siteFolder;
    std::vector<SimServer> servers;
    bool serversRead = false;  // servers holds the file's, as read since the last Init
    std::map<int, Login> logins;
    // Not reset by CleanUp, so handles from before it are not given out again straight away.
    int nextLoginId = 1;
    std::deque<std::function<void()>> calls;
    HANDLE wake = nullptr;
    HANDLE thread = nullptr;
};

}  // namespace

void OrbinetNotifyServer(const std::string& serverId, const std::string& text)
{
    Library::Instance().NotifyServer(serverId, text);
}

int VMSNET_Init()
{
    return Library::Instance().Init();
}

int VMSNET_Login(const char* serverAddress, unsigned short port, int* serverValue)
{
    return Library::Instance().LoginTo(serverAddress, port, serverValue);
}

int VMSNET_Logout(int loginId)
{
    return Library::Instance().Logout(loginId);
}

int VMSNET_CleanUp()
{
    return Library::Instance().CleanUp();
}

int VMSNET_SetDisconnectCallback(int loginId, VMSNET_DisconnectCallback callback, void* user)
{
    return Library::Instance().SetDisconnect(loginId, callback, user);
}

int VMSNET_SetMessageCallback(int loginId, VMSNET_MessageCallback callback, void* user)
{
    return Library::Instance().SetMessage(loginId, callback, user);
}

void OrbinetSetSiteFolder(const std::string& folder)
{
    Library::Instance().SetSiteFolder(folder);
}

int OrbinetSetServerUp(const std::string& address, bool up)
{
    return Library::Instance().SetServerUp(address, up);
}

int OrbinetSendMessage(int loginId, int messageType, const std::string& text)
{
    return Library::Instance().SendMessage(loginId, messageType, text);
}

int OrbinetLoginCount()
{
    return Library::Instance().LoginCount();
}
