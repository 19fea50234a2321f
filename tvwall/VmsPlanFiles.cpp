/*
 * Moves decoder plans between a decoder's XML file, the list the store keeps in memory for each
 * decoder address, and the monitor plan that new entries are made from. ParseVmsPlanXml fills a
 * list from a file, AppendPlanEntries and RemovePlanEntries change it plan by plan, and
 * WriteVmsPlanFile writes it into a file that must already have a root element. The lists are
 * touched only under the store's lock, file access happens outside it. Attributes are read by
 * position, so the order in which they are written is part of the format. ReadVmsServerFile
 * separately loads a list of servers.
 */
#include "VmsPlanFiles.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <set>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <tinyxml.h>

#include "model/FLDevice.h"
#include "model/OrganizationCache.h"
#include "model/SafeFileName.h"
#include "model/XMLChannel.h"
#include "model/XMLMonitorScheme.h"
#include "win/Files.h"
#include "win/Time.h"
#include "win/Utf.h"
#include "win/WholeFile.h"
#include "win/XmlText.h"

// WriteVmsPlanFile loads the file before it changes it and fills only a root of this name, so a
// new file has to begin with this text.
const char kVmsFileSkeleton[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<MonitorScheme>\r\n</MonitorScheme>";

namespace {

void LogVmsFile(const char* what, const std::string& path)
{
    std::fprintf(stderr, "vms files: %s: %s\n", what, path.c_str());
}

// Reads a whole file of at most kVmsFileLimit bytes; false when missing, unreadable or too large.
bool ReadBoundedFile(const std::string& path, std::string& text)
{
    const std::string native = NativePath(path.c_str());
    FILE* file = std::fopen(native.c_str(), "rb");
    // A file that cannot be opened returns without a log line; one that opens but is refused is
    // logged.
    if (file == nullptr)
        return false;
    struct stat info {};
    // The size is taken from the open handle, so it belongs to the very file that is read next.
    if (fstat(fileno(file), &info) != 0 || info.st_size > kVmsFileLimit) {
        std::fclose(file);
        LogVmsFile("too large or unreadable, left alone", path);
        return false;
    }
    text.resize(static_cast<std::size_t>(info.st_size));
    const std::size_t got = text.empty() ? 0 : std::fread(text.data(), 1, text.size(), file);
    std::fclose(file);
    // Cuts the text to what was really read, in case the file yields less than its reported size.
    text.resize(got);
    return true;
}

// Loads the document; false when there is no root element.
bool LoadDocument(const std::string& path, TiXmlDocument& document)
{
    std::string text;
    if (!ReadBoundedFile(path, text))
        return false;
    // Checked before parsing, because TinyXML descends by recursion and very deep nesting would
    // use up the stack.
    if (!XmlNestingWithin(text)) {
        LogVmsFile("nested too deep to read", path);
        return false;
    }
    document.Parse(text.c_str(), nullptr, TIXML_ENCODING_LEGACY);
    if (document.Error() || document.RootElement() == nullptr) {
        LogVmsFile("not a readable XML file", path);
        return false;
    }
    return true;
}

// The size comes from the array itself, so a plain pointer does not compile here. A missing
// attribute is copied as an empty text.
template <std::size_t N>
void TextAt(char (&field)[N], const TiXmlElement* element, int n)
{
    const char* value = AttributeAt(element, n);
    CopyFixedText(field, value != nullptr ? value : "");
}

void SetNumber(TiXmlElement* element, const char* name, int value)
{
    element->SetAttribute(name, value);
}

void SetText(TiXmlElement* element, const char* name, const char* field, std::size_t size)
{
    element->SetAttribute(name, std::string(FieldText(field, size)).c_str());
}

// Adds no separator, so the folder must end with one. A path at or over the limit becomes empty,
// and the functions that read or write files take an empty path as a failure.
std::string JoinPath(const std::string& folder, const std::string& name)
{
    std::string path = folder + name;
    return path.size() < kVmsPathLimit ? path : std::string();
}

// Addresses and user names come from outside and end up in file names, so they are passed through
// the file name filter first.
std::string SafePart(const std::string& text)
{
    return WideToUtf8(SafeFileNamePart(CString(Utf8ToWide(text).c_str())).GetString());
}

}  // namespace

// Copies the items themselves, not the pointers, so the caller can walk the result without the
// lock while the list changes. An unknown address gives an empty vector.
std::vector<tagVmsPlanItem> CDecoderPlanStore::Entries(const std::string& address)
{
    std::vector<tagVmsPlanItem> copy;
    EnterCriticalSection(&decoderPlanLock);
    if (auto found = decoderPlans.find(address); found != decoderPlans.end())
        for (const auto& item : found->second)
            copy.push_back(*item);
    LeaveCriticalSection(&decoderPlanLock);
    return copy;
}

// Reads an optional sign and the digits after it, and stops at the first other character: "12ab"
// gives 12, while "abc" and a null pointer give 0. Leading blanks are not skipped. Values outside
// int are clamped to its limits.
int VmsNumber(const char* text)
{
    if (text == nullptr)
        return 0;
    const char* p = text;
    bool negative = false;
    if (*p == '-' || *p == '+')
        negative = *p++ == '-';
    // Digits are added only while the value is within int, so it can grow at most one digit beyond
    // and never overflows the 64 bits. "99999999999" stops growing at 9999999999 and returns
    // INT_MAX.
    long long value = 0;
    for (; *p >= '0' && *p <= '9'; ++p)
        if (value <= INT_MAX)
            value = value * 10 + (*p - '0');
    if (negative)
        value = -value;
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return static_cast<int>(value);
}

// Counts from 1 in the order of the file. Null when the element has fewer attributes, which
// NumberAt turns into 0.
const char* AttributeAt(const TiXmlElement* element, int n)
{
    const TiXmlAttribute* attribute = element->FirstAttribute();
    for (int i = 1; attribute != nullptr && i < n; ++i)
        attribute = attribute->Next();
    return attribute != nullptr ? attribute->Value() : nullptr;
}

int NumberAt(const TiXmlElement* element, int n)
{
    return VmsNumber(AttributeAt(element, n));
}

// Window ids count from 1 in the file and from 0 in memory. This and VmsMore convert between them,
// and stop at the limits of int, where the step would overflow.
int VmsLess(int n)
{
    return n == INT_MIN ? n : n - 1;
}

int VmsMore(int n)
{
    return n == INT_MAX ? n : n + 1;
}

std::string DecoderPlanPath(const std::string& folder, const std::string& address)
{
    return JoinPath(folder, SafePart(address) + "_vmsplan.vVms");
}

std::string VmsUserFilePath(const std::string& folder, const std::string& server, const std::string& user,
                            const char* extension)
{
    return JoinPath(folder, SafePart(server) + "_" + SafePart(user) + extension);
}

bool WriteVmsFileAtomically(const std::string& path, const std::string& text)
{
    // An empty path is what JoinPath returns for one that is too long.
    if (path.empty())
        return false;
    // Decoder files carry device passwords: nobody but the owner reads them.
    if (!WriteWholeFile(NativePath(path.c_str()), text, WholeFileMode::OwnerOnly)) {
        LogVmsFile("cannot be written", path);
        return false;
    }
    return true;
}

bool WriteVmsSkeleton(const std::string& path)
{
    return WriteVmsFileAtomically(path, kVmsFileSkeleton);
}

// Replaces the list of the address with the content of the file and returns 0, or returns -1 with
// the list untouched when the file cannot be loaded. A readable file without a "Tasks" element
// counts as success with no entries.
int ParseVmsPlanXml(CDecoderPlanStore& store, const std::string& address, const std::string& path)
{
    TiXmlDocument document;
    if (path.empty() || !LoadDocument(path, document))
        return -1;
    VmsPlanList entries;
    const TiXmlElement* first = document.RootElement()->FirstChildElement();
    // Only the first child of the root is looked at, and "Tasks" has to be its first child in
    // turn.
    const TiXmlElement* tasks = first != nullptr ? first->FirstChildElement() : nullptr;
    if (tasks != nullptr && std::strcmp(tasks->Value(), "Tasks") == 0) {
        // A task element without attributes keeps the values of the one before it.
        tagVmsPlanItem task{};
        for (const TiXmlElement* t = tasks->FirstChildElement(); t != nullptr; t = t->NextSiblingElement()) {
            if (t->FirstAttribute() != nullptr) {
                // The positions follow the order in which WriteVmsPlanFile sets the attributes:
                // id, startTime, endTime, windowNum, screenId, name.
                task.id = NumberAt(t, 1);
                TextAt(task.startTime, t, 2);
                TextAt(task.endTime, t, 3);
                task.windowNum = NumberAt(t, 4);
                task.screenId = NumberAt(t, 5);
                TextAt(task.name, t, 6);
            }
            // Starts anew for each task. Within a task, a window without attributes keeps the
            // index of the window before it.
            int windowIndex = 0;
            for (const TiXmlElement* w = t->FirstChildElement(); w != nullptr; w = w->NextSiblingElement()) {
                if (std::strcmp(w->Value(), "Window") != 0)
                    continue;
                if (w->FirstAttribute() != nullptr)
                    windowIndex = VmsLess(NumberAt(w, 1));
                for (const TiXmlElement* l = w->FirstChildElement(); l != nullptr; l = l->NextSiblingElement()) {
                    // Unlike a task or a window, a link without attributes inherits nothing and is
                    // left out.
                    if (std::strcmp(l->Value(), "linkChannel") != 0 || l->FirstAttribute() == nullptr)
                        continue;
                    // Each link becomes one flat entry that repeats the data of its task and
                    // window; writing groups the entries again.
                    auto item = std::make_unique<tagVmsPlanItem>(task);
                    item->windowIndex = windowIndex;
                    item->devId = NumberAt(l, 1);
                    TextAt(item->ip, l, 2);
                    item->port = NumberAt(l, 3);
                    TextAt(item->user, l, 4);
                    TextAt(item->password, l, 5);
                    TextAt(item->manul, l, 6);
                    item->channel = NumberAt(l, 7);
                    item->elapseTime = NumberAt(l, 8);
                    entries.push_back(std::move(item));
                }
            }
        }
    }
    // Parsing is finished by now, so the lock covers only the exchange of the list. A known
    // address takes over even an empty result, an unknown one gets a list only when there are
    // entries.
    EnterCriticalSection(&store.decoderPlanLock);
    if (auto found = store.decoderPlans.find(address); found != store.decoderPlans.end())
        found->second = std::move(entries);
    else if (!entries.empty())
        store.decoderPlans[address] = std::move(entries);
    LeaveCriticalSection(&store.decoderPlanLock);
    return 0;
}

// Returns 0, -1 when the file cannot be loaded, and -2 when it cannot be written. The entries are
// read from the store and are not changed.
int WriteVmsPlanFile(CDecoderPlanStore& store, const std::string& address, const std::string& path, int port,
                     int screenCount)
{
    TiXmlDocument document;
    if (path.empty() || !LoadDocument(path, document))
        return -1;
    TiXmlElement* root = document.RootElement();
    if (TiXmlElement* first = root->FirstChildElement())
        root->RemoveChild(first);
    if (std::strcmp(root->Value(), "MonitorScheme") == 0) {
        TiXmlElement* vms = root->LinkEndChild(new TiXmlElement("VMS"))->ToElement();
        vms->SetAttribute("ip", address.c_str());
        SetNumber(vms, "port", port);
        SetNumber(vms, "screenNum", screenCount);
        // Holds only when there are no entries: each entry below sets the interval again, so the
        // elapse time of the last one remains. Setting an attribute a second time keeps its
        // position.
        SetNumber(vms, "interval", 5);
        TiXmlElement* tasks = vms->LinkEndChild(new TiXmlElement("Tasks"))->ToElement();
        SetNumber(tasks, "count", 0);
        // These maps find the element already made for a task or window, so the entries of one
        // task may lie anywhere in the list and still end up under one element.
        std::map<int, TiXmlElement*> taskElements;
        std::map<long long, TiXmlElement*> windowElements;
        // Held while the elements are built, because the entries are read in place; the file is
        // written after its release.
        EnterCriticalSection(&store.decoderPlanLock);
        if (auto found = store.decoderPlans.find(address); found != store.decoderPlans.end()) {
            for (const auto& entry : found->second) {
                const tagVmsPlanItem& e = *entry;
                SetNumber(vms, "interval", e.elapseTime);
                // A reference into the map: assigning to it records the new element for later
                // entries. The task's attributes therefore come from its first entry.
                TiXmlElement*& task = taskElements[e.id];
                if (task == nullptr) {
                    task = tasks->LinkEndChild(new TiXmlElement("Task"))->ToElement();
                    SetNumber(task, "id", e.id);
                    SetText(task, "startTime", e.startTime, sizeof e.startTime);
                    SetText(task, "endTime", e.endTime, sizeof e.endTime);
                    SetNumber(task, "windowNum", e.windowNum);
                    SetNumber(task, "screenId", e.screenId);
                    SetText(task, "name", e.name, sizeof e.name);
                }
                // Task and window share one key: task 3007 with window 2 gives 300702. The product
                // is formed in 64 bits, so a large task id does not overflow.
                TiXmlElement*& window = windowElements[static_cast<long long>(e.id) * 100 + e.windowIndex];
                if (window == nullptr) {
                    window = task->LinkEndChild(new TiXmlElement("Window"))->ToElement();
                    SetNumber(window, "id", VmsMore(e.windowIndex));
                }
                // The order of these attributes must match the positions 1 to 8 that
                // ParseVmsPlanXml reads.
                TiXmlElement* link = window->LinkEndChild(new TiXmlElement("linkChannel"))->ToElement();
                SetNumber(link, "devId", e.devId);
                SetText(link, "ip", e.ip, sizeof e.ip);
                SetNumber(link, "port", e.port);
                SetText(link, "user", e.user, sizeof e.user);
                SetText(link, "password", e.password, sizeof e.password);
                SetText(link, "manul", e.manul, sizeof e.manul);
                SetNumber(link, "channel", e.channel);
                SetNumber(link, "elapseTime", e.elapseTime);
            }
        }
        LeaveCriticalSection(&store.decoderPlanLock);
        // The number of tasks is known only after the entries were grouped, so it replaces the 0
        // set above.
        SetNumber(tasks, "count", static_cast<int>(taskElements.size()));
    }
    TiXmlPrinter printer;
    document.Accept(&printer);
    return WriteVmsFileAtomically(path, printer.Str()) ? 0 : -2;
}

// Maps plan id to plan name. The entry ids hold the plan in the thousands, so an entry 3007 named
// "Day" gives 3 and "Day". A name is taken only once, from the first entry that carries it.
int GetDecoderPlans(CDecoderPlanStore& store, const std::string& address, std::map<int, std::string>& out)
{
    out.clear();
    std::set<std::string> names;
    for (const tagVmsPlanItem& item : store.Entries(address)) {
        std::string name = std::string(FieldText(item.name, sizeof item.name));
        if (names.insert(name).second)
            out[item.id / 1000] = name;
    }
    return 0;
}

namespace {

// Gives the local time of day as "hh:mm:ss". When the conversion fails, the preset values show as
// "-1:-1:-1".
std::string ClockText(std::uint32_t seconds)
{
    const std::time_t when = static_cast<std::time_t>(seconds);
    std::tm local{};
    int hour = -1, minute = -1, second = -1;
    if (PlatformLocalTime(when, &local)) {
        hour = local.tm_hour;
        minute = local.tm_min;
        second = local.tm_sec;
    }
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", hour, minute, second);
    return text;
}

}  // namespace

// Forwards to the version below with a lookup in the cache. The lambda holds a reference, which is
// enough because it is used only during the call.
int AppendPlanEntries(CDecoderPlanStore& store, const std::string& address, int planId, XMLMonitorScheme& plan,
                      COrganizationCache& cache)
{
    return AppendPlanEntries(store, address, planId, plan, [&cache](const char* id) { return cache.FindDevice(id); });
}

int AppendPlanEntries(CDecoderPlanStore& store, const std::string& address, int planId, XMLMonitorScheme& plan,
                      const VmsDeviceLookup& findDevice)
{
    // The new entries are gathered here without the lock and joined to the store's list in one
    // step at the end.
    VmsPlanList added;
    for (XMLProject* project = plan.FirstProject(); project != nullptr; project = plan.NextProject()) {
        if (static_cast<int>(project->id) != planId)
            continue;
        for (XMLITask* entry = project->FirstITask(); entry != nullptr; entry = project->NextITask()) {
            XMLTask* task = plan.FindTaskById(entry->taskId);
            // A plan naming a task the monitor plan no longer holds has nothing to show for it.
            if (task == nullptr)
                continue;
            const std::string start = ClockText(entry->beginTime);
            const std::string end = ClockText(entry->endTime);
            // Bounded twice, since the count stored in the task could exceed the size of the
            // array.
            for (int w = 0; w < task->windowCount && w < XML_MAX_WINDOWS; ++w) {
                XMLWindow* window = task->windows[w];
                if (window == nullptr)
                    continue;
                for (const XMLChannel* channel : window->Channels()) {
                    char number[16];
                    // A channel id holds the device in front and the channel in the last two
                    // digits: 1205 means device 12, looked up as text, and channel 5.
                    std::snprintf(number, sizeof number, "%u", channel->id / 100);
                    // Calling an empty function object would throw, so without a lookup every
                    // device counts as unknown and its channels are skipped.
                    CFLDevice* device = findDevice ? findDevice(number) : nullptr;
                    if (device == nullptr)
                        continue;
                    auto item = std::make_unique<tagVmsPlanItem>();
                    *item = {};
                    // Plan 3 with task 7 gives 3007. RemovePlanEntries and GetDecoderPlans divide
                    // by 1000 to get the plan back, so the three must change together.
                    item->id = planId * 1000 + static_cast<int>(entry->taskId);
                    CopyFixedText(item->name, std::string(FieldText(project->name, sizeof project->name)));
                    CopyFixedText(item->startTime, start);
                    CopyFixedText(item->endTime, end);
                    item->screenId = 1;
                    // The full window count of the task, even when some windows are empty and
                    // bring no entries.
                    item->windowNum = task->windowCount;
                    item->windowIndex = w;
                    item->devId = VmsNumber(device->deviceId);
                    CopyFixedText(item->manul, std::string(FieldText(device->protocol, sizeof device->protocol)));
                    CopyFixedText(item->ip, std::string(FieldText(device->address, sizeof device->address)));
                    item->port = device->port;
                    CopyFixedText(item->user, std::string(FieldText(device->userName, sizeof device->userName)));
                    CopyFixedText(item->password, std::string(FieldText(device->password, sizeof device->password)));
                    item->channel = static_cast<int>(channel->id % 100);
                    item->elapseTime = static_cast<int>(channel->timeSpan);
                    added.push_back(std::move(item));
                }
            }
        }
    }
    // Taken before the splice, which leaves the gathered list empty.
    const int count = static_cast<int>(added.size());
    EnterCriticalSection(&store.decoderPlanLock);
    // Makes the list when the address is new, even if nothing was added.
    VmsPlanList& list = store.decoderPlans[address];
    list.splice(list.end(), added);
    LeaveCriticalSection(&store.decoderPlanLock);
    return count;
}

// Removes each entry whose id divided by 1000 is the plan: plan 3 takes 3000 to 3999 with it. An
// address without a list is left as it is.
void RemovePlanEntries(CDecoderPlanStore& store, const std::string& address, int planId)
{
    EnterCriticalSection(&store.decoderPlanLock);
    if (auto found = store.decoderPlans.find(address); found != store.decoderPlans.end())
        found->second.remove_if([planId](const auto& item) { return item->id / 1000 == planId; });
    LeaveCriticalSection(&store.decoderPlanLock);
}

// Returns 0 with out replaced, or -1 with out unchanged. A missing or empty file is created from
// the skeleton and gives an empty list.
int ReadVmsServerFile(const std::string& path, std::vector<tagVmsServer>& out)
{
    if (path.empty())
        return -1;
    TiXmlDocument document;
    if (!LoadDocument(path, document)) {
        // Only a missing or empty file gets the skeleton: one that holds something unreadable is
        // left for its owner to mend, and the servers stay as they were.
        const std::string native = NativePath(path.c_str());
        struct stat info {};
        if (::stat(native.c_str(), &info) == 0 && info.st_size > 0)
            return -1;
        if (!WriteVmsSkeleton(path) || !LoadDocument(path, document))
            return -1;
    }
    std::vector<tagVmsServer> servers;
    for (const TiXmlElement* e = document.RootElement()->FirstChildElement(); e != nullptr;
         e = e->NextSiblingElement()) {
        // Other elements, and a "VMS" without attributes, are skipped rather than treated as
        // errors.
        if (std::strcmp(e->Value(), "VMS") != 0 || e->FirstAttribute() == nullptr)
            continue;
        tagVmsServer server{};
        TextAt(server.ip, e, 1);
        server.port = NumberAt(e, 2);
        server.number1 = NumberAt(e, 3);
        server.number2 = NumberAt(e, 4);
        TextAt(server.text1, e, 5);
        TextAt(server.text2, e, 6);
        TextAt(server.text3, e, 7);
        servers.push_back(server);
    }
    // Handed over only after the whole file was read, so the caller does not see a half-filled
    // list.
    out = std::move(servers);
    return 0;
}
