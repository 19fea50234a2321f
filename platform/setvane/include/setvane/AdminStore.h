#pragma once
// The administration store: the site's organisation (departments, devices with their channels and
// alarm inputs and outputs, servers, alarm hosts, iDms nodes), the users with their rights, and the
// system parameters. It lives as two XML files in the program's "admin" folder, written atomically
// and readable by their owner only, since device passwords must be kept as the devices need them.
// The administration library serves the program from it; the device-logic stand-in reads the same
// files to build the organisation a logged-in user sees.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "setvane/AdminRecords.h"

namespace setvane {

constexpr const char* kSiteFileName = "Site.xml";
constexpr const char* kUsersFileName = "Users.xml";
// Devices carry their rights in 32-entry blocks, so channel and alarm numbers stay below this.
constexpr int kMaxDeviceChannels = 32;

enum StoreResult : int {
    STORE_OK = 0,
    STORE_NO_FILE = -1,
    STORE_MALFORMED = -2,
    STORE_WRITE_FAILED = -3,
};

// Results of a user check, as the program maps them to its texts.
enum UserCheck : int {
    USER_OK = 0,
    USER_NOT_FOUND = -10,
    USER_BAD_PASSWORD = -9,
    USER_LOCKED = -8,
    USER_BAD_ID = -7,
    USER_STORE_UNREADABLE = -11,  // the store's files could not be read: nobody can be checked
};

struct NamedNumber {
    int number = 0;
    std::string name;
};

struct ChannelInfo {
    int number = 0;
    int channelId = 0;
    std::string name;
    std::string channelType;
};

struct DepartmentInfo {
    int id = 0;
    int parentId = 0;  // 0 for a top-level department
    std::string code;
    std::string name;
};

struct DeviceInfo {
    int number = 0;
    int departmentId = 0;
    std::string name;
    std::string deviceType;  // "DVR", "NVR", "IPC", "NVD", ...
    std::string protocol;    // kind code text
    std::string model;
    std::string description;
    std::string address;
    int port = 0;
    std::string userName;
    std::string password;
    int outputCount = 0;     // decoder outputs
    int decoderWindows = 0;  // windows per output of a decoder, as the TV-wall pages set them
    std::vector<ChannelInfo> channels;
    std::vector<NamedNumber> alarmInputs;
    std::vector<NamedNumber> alarmOutputs;
    // Session values the device-logic library's login reported last (kept in memory only).
    int sessionValue1 = 0;
    int sessionValue2 = 0;
    int loginResult = 0;
    // The device page's login test: never asked, asked of the program, or answered (loginResult).
    enum class LoginTest { None, Asked, Answered };
    LoginTest loginTest = LoginTest::None;
};

// A TV wall a VMS server drives: its picture (a file name in the site's "vms" folder) and, per
// screen, the server's output number and the screen's rectangle in picture pixels.
struct WallScreenInfo {
    int output = 0;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

struct WallInfo {
    int id = 0;
    std::string name;
    std::string picture;
    std::vector<WallScreenInfo> screens;
};

struct ServerInfo {
    std::string id;
    int departmentId = 0;
    std::string name;
    std::string serverType;  // "VMS", "CDS", ...
    std::string address;
    std::vector<ChannelInfo> channels;
    std::vector<WallInfo> walls;
};

struct AlarmHostInfo {
    std::string id;
    int departmentId = 0;
    std::string name;
    std::vector<ChannelInfo> zones;
    std::vector<NamedNumber> outputs;
};

struct IdmsChannelInfo {
    int number = 0;
    std::string idText;
    std::string name;
    int linkedChannelId = 0;
};

struct IdmsInfo {
    std::string id;
    int departmentId = 0;
    std::string name;
    std::string idmsType;
    std::vector<IdmsChannelInfo> channels;
};

struct SystemParamInfo {
    int mode = 0;
    struct Server {
        std::string address;
        int first = 0;
        int second = 0;
    } servers[6];
};

// What one user may do with one object; the whole object, all channels of each granted kind.
struct Grant {
    std::string kind;  // "device", "server", "host", "idms"
    std::string id;    // device number in decimal, or the object's id
    bool live = true;
    bool playback = false;
    bool talk = false;
    bool alarms = true;
    // A server grant's outputs the user may use, as decimal numbers separated by commas; empty:
    // every output.
    std::string outputs;
};

// A user's grants in the order they are listed, each found by its object without a walk of the
// list: an operator may hold one per device of a site of thousands, asked device by device at each
// login and again at every stream, playback or talk request. An object listed twice keeps its first
// grant, as the file lists them. A change is made by adding a grant or by assigning a new list,
// which keeps the lookup right.
class GrantList {
public:
    GrantList() = default;
    explicit GrantList(std::vector<Grant> grants);

    void push_back(Grant grant);
    // The grant that holds for the object, or null.
    const Grant* Find(const std::string& kind, const std::string& id) const;

    std::vector<Grant>::const_iterator begin() const { return grants.begin(); }
    std::vector<Grant>::const_iterator end() const { return grants.end(); }
    std::size_t size() const { return grants.size(); }
    bool empty() const { return grants.empty(); }
    const Grant& operator[](std::size_t at) const { return grants[at]; }

private:
    std::vector<Grant> grants;
    // Per kind (a handful of them), the position of the first grant of each id.
    std::vector<std::pair<std::string, std::unordered_map<std::string, std::size_t>>> firstOf;
};

struct UserInfo {
    std::string name;
    std::string passwordHash;
    int level = 2;
    bool locked = false;
    bool allRights = false;
    GrantList grants;
    std::vector<std::int32_t> rightValues;  // the last record the program handed over
};

struct SiteData {
    SystemParamInfo system;
    std::vector<DepartmentInfo> departments;
    std::vector<DeviceInfo> devices;
    std::vector<ServerInfo> servers;
    std::vector<AlarmHostInfo> alarmHosts;
    std::vector<IdmsInfo> idms;

    const DeviceInfo* FindDevice(int number) const;
    DeviceInfo* FindDevice(int number);
    const DepartmentInfo* FindDepartment(int id) const;
    // Appends a device read from the site file, indexed by its number: a site of thousands of
    // devices is looked up per device while it is read and while a session is built.
    void AddDevice(DeviceInfo device);

    // The position in devices of each number added through AddDevice.
    std::unordered_map<int, std::size_t> deviceAt;
};

// Told how many devices a site file lists (one more than the store takes when it lists more)
// before they are read: room for them can be made while they are. A site of hundreds is told on one
// of the threads that read it, as soon as its file's texts that begin as a device's are counted,
// which other elements' texts can make more than it has.
using DevicesListed = std::function<void(std::size_t devices)>;

class AdminStore {
public:
    // Reads both files of the folder (a native path). A missing or malformed file leaves the
    // store empty and gives its error; the files are made owner-only when they are not. listed is
    // told only when the site file is parsed, not when its parse is shared.
    int Load(const std::string& folder, const DevicesListed& listed = {});
    // Writes both files, each through a temporary file renamed over the old one.
    int Save() const;
    const std::string& Folder() const { return folder; }
    // The file the last Load could not read or parse; empty after a good load.
    const std::string& UnreadableFile() const { return unreadableFile; }

    int CheckUser(const std::string& name, const std::string& password) const;
    const UserInfo* FindUser(const std::string& name) const;
    UserInfo* FindUser(const std::string& name);
    // The devices the user may see, in store order.
    std::vector<const DeviceInfo*> DevicesOf(const UserInfo& user) const;
    // The grant of a user on an object: the user's own grant listed for it, else every right for a
    // user with all rights, else none.
    std::optional<Grant> GrantOf(const UserInfo& user, const std::string& kind, const std::string& id) const;
    int SetPassword(const std::string& name, const std::string& newPassword);

    // The site as read. Stores that loaded the same unchanged file (the program's session and the
    // simulated server's login) share one read-only parse of it, as two processes would each have
    // read their own: neither sees the other's edits.
    const SiteData& Site() const { return *site; }
    // The same, kept alive for a reader that goes on after the store is loaded again. An edit
    // (EditSite) changes the site it points at in place.
    std::shared_ptr<const SiteData> SharedSite() const { return site; }
    // The store's own site to change, copied from the shared parse at the first edit.
    SiteData& EditSite();

    std::vector<UserInfo> users;

private:
    std::shared_ptr<const SiteData> site = std::make_shared<const SiteData>();
    std::shared_ptr<SiteData> ownSite;  // site, once edited
    std::string folder;
    std::string unreadableFile;
    bool damaged = false;  // a file was there but could not be read: never written over
};

// Reads only the system parameters and the servers of the site file in the folder (a native
// path), for a client that lists servers: the devices of a large site are skipped unparsed, and a
// file a store has read unchanged since is not read again.
int LoadSiteServers(const std::string& folder, SiteData& out);

// The device record the program receives for one device.
void FillDeviceRecord(const DeviceInfo& device, AdminDeviceRecord& record);
// The same into a record whose bytes are all zero already: only the fields are written, four
// fifths of the record's 4,764 bytes are left as they are.
void FillZeroedDeviceRecord(const DeviceInfo& device, AdminDeviceRecord& record);
int DeviceKindNumber(const std::string& protocol);

// Parsers and printers of the two files, for the store and its tests.
int ParseSite(std::string_view xml, SiteData& out, std::string* error = nullptr, const DevicesListed& listed = {});
int ParseUsers(std::string_view xml, std::vector<UserInfo>& out, std::string* error = nullptr);
std::string PrintSite(const SiteData& site);
std::string PrintUsers(const std::vector<UserInfo>& users);

}  // namespace setvane
