#pragma once
// The decoder plan files ("<address>_vmsplan.vVms", one per decoder), the decoder plan store they
// are read into and written from, and the per-user VMS server file. Readers take attributes by
// position, whatever their names, as the decoders' own tools write them.

#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "win/Sync.h"

class XMLMonitorScheme;
class COrganizationCache;
class CFLDevice;
class TiXmlElement;

// One linked channel of one window of one task of one plan, for one decoder.
struct tagVmsPlanItem {
    std::int32_t id;  // plan id x 1000 + task id
    char name[64];    // plan name
    char startTime[16];
    char endTime[16];
    std::int32_t screenId;
    std::int32_t windowNum;
    std::int32_t windowIndex;  // 0-based
    std::int32_t devId;
    char manul[64];  // the channel device's kind code
    char ip[64];
    std::int32_t port;
    char user[64];
    char password[64];
    std::int32_t channel;
    std::int32_t elapseTime;
};

// One VMS server of the per-user server file.
struct tagVmsServer {
    char ip[64];
    std::int32_t port;
    char text1[64];
    char text2[64];
    char text3[64];
    std::int32_t number1;  // the second value of the last login
    std::int32_t number2;
    std::int32_t loginId;  // 0 or less: not logged in
};

using VmsPlanList = std::list<std::unique_ptr<tagVmsPlanItem>>;

// Every decoder's plan entries, by decoder address, in insertion order.
class CDecoderPlanStore {
public:
    CDecoderPlanStore() { InitializeCriticalSection(&decoderPlanLock); }
    ~CDecoderPlanStore() { DeleteCriticalSection(&decoderPlanLock); }
    CDecoderPlanStore(const CDecoderPlanStore&) = delete;
    CDecoderPlanStore& operator=(const CDecoderPlanStore&) = delete;

    // A copy of one decoder's entries, taken under the lock.
    std::vector<tagVmsPlanItem> Entries(const std::string& address);

    CRITICAL_SECTION decoderPlanLock;
    std::map<std::string, VmsPlanList> decoderPlans;  // changed under decoderPlanLock
};

// Files larger than this are refused unread.
constexpr long long kVmsFileLimit = 64ll * 1024 * 1024;
// Paths are built in buffers of this size by the decoders' tools: longer ones are refused.
constexpr std::size_t kVmsPathLimit = 256;

// "<folder><address>_vmsplan.vVms" (folder ends with a separator), the address made safe for a
// file name; empty when the path would not fit kVmsPathLimit.
std::string DecoderPlanPath(const std::string& folder, const std::string& address);
// "<folder><server>_<user><extension>", both names made safe; empty when too long.
std::string VmsUserFilePath(const std::string& folder, const std::string& server, const std::string& user,
                            const char* extension);

// The three texts of a new file: the declaration, the root's opening and closing tags.
extern const char kVmsFileSkeleton[];
// Writes the skeleton (owner-readable only, through a temporary file); false on failure.
bool WriteVmsSkeleton(const std::string& path);
// Writes text to path through a temporary file renamed over the old one; owner-readable only.
bool WriteVmsFileAtomically(const std::string& path, const std::string& text);

// Replaces a decoder's entries by its file's; 0, or -1 (entries unchanged) when the file is
// missing, too large or not XML.
int ParseVmsPlanXml(CDecoderPlanStore& store, const std::string& address, const std::string& path);
// Rewrites a decoder's file from the store: 0, -1 when the file has no root (nothing written),
// -2 when it cannot be written.
int WriteVmsPlanFile(CDecoderPlanStore& store, const std::string& address, const std::string& path, int port,
                     int screenCount);
// The plans present in a decoder's entries (plan id -> name), one per distinct name; 0.
int GetDecoderPlans(CDecoderPlanStore& store, const std::string& address, std::map<int, std::string>& out);
// Finds an organisation device by its id text, or null.
using VmsDeviceLookup = std::function<CFLDevice*(const char* deviceId)>;
// Appends the entries of one plan of the monitor plan, for the channels whose device the lookup
// finds; returns how many were appended.
int AppendPlanEntries(CDecoderPlanStore& store, const std::string& address, int planId, XMLMonitorScheme& plan,
                      const VmsDeviceLookup& findDevice);
int AppendPlanEntries(CDecoderPlanStore& store, const std::string& address, int planId, XMLMonitorScheme& plan,
                      COrganizationCache& cache);
void RemovePlanEntries(CDecoderPlanStore& store, const std::string& address, int planId);

// Reads the server file into out (0), creating the skeleton when the file is missing or empty;
// -1 and out untouched when the file cannot be read or made.
int ReadVmsServerFile(const std::string& path, std::vector<tagVmsServer>& out);

// The value of a number attribute: optional sign and the leading decimal digits, 0 otherwise;
// clamped to int.
int VmsNumber(const char* text);
// The n-th attribute (1-based) of an element, whatever its name; null when it has fewer.
const char* AttributeAt(const TiXmlElement* element, int n);
// VmsNumber of the n-th attribute.
int NumberAt(const TiXmlElement* element, int n);
// n - 1 and n + 1 that stay inside int for any value read from a file.
int VmsLess(int n);
int VmsMore(int n);
