/*
 * Converts a task of the monitor plan to and from a flat list of channel entries that the editors
 * can change freely, and checks the names they propose. LoadTaskEntries reads the window records
 * and looks the names up in the organisation; WriteTaskEntries puts ids, dwell, preset, stream and
 * node kind back and leaves the names out, as the next load looks them up again. In between, the
 * list helpers pick out a window's entries by the 1-based window number they carry. Names are
 * measured and compared as UTF-8 bytes.
 */
#include "live/TaskChannels.h"

#include <algorithm>
#include <string>

#include "model/FLChannel.h"
#include "model/FLDevice.h"
#include "model/OrganizationCache.h"
#include "model/XMLMonitorScheme.h"
#include "win/Utf.h"

namespace {

// The names shown for a channel reference of a task.
void ResolveNames(COrganizationCache* organization, int channelId, int devType, TaskChannelEntry& entry)
{
    const std::string idText = std::to_string(channelId);
    CFLXmlNode* parent = nullptr;
    CFLXmlNode* node = nullptr;
    if (organization == nullptr || organization->FindNodeAndParent(idText.c_str(), devType, &parent, &node) != 1 ||
        node == nullptr) {
        entry.deviceName = entry.channelName = CString(Utf8ToWide(idText).c_str());
        return;
    }
    // A node that is neither a channel nor a camera device matches no branch, so both names stay
    // empty.
    if (node->GetNodeType() == FL_NODE_CHANNEL) {
        auto* channel = static_cast<CFLChannel*>(node);
        entry.channelName = TaskFieldText(channel->name, sizeof channel->name);
        // A channel whose parent is not a device keeps an empty device name.
        if (parent != nullptr && parent->GetNodeType() == FL_NODE_DEVICE) {
            auto* device = static_cast<CFLDevice*>(parent);
            entry.deviceName = TaskFieldText(device->name, sizeof device->name);
        }
    } else if (node->GetNodeType() == FL_NODE_DEVICE && static_cast<CFLDevice*>(node)->IsCamera()) {
        auto* device = static_cast<CFLDevice*>(node);
        entry.deviceName = entry.channelName = TaskFieldText(device->name, sizeof device->name);
    }
}

}  // namespace

CString TaskFieldText(const char* field, std::size_t size)
{
    return CString(Utf8ToWide(FieldText(field, size)).c_str());
}

// The texts are matched to the fields of NameMessages by position: quote, empty, tooLong, taken.
const NameMessages kTaskNameMessages{L"Task name can't use maohao!", L"You must input task name!",
                                     L"The task name is too long!", L"This task exists!"};
const NameMessages kPlanNameMessages{L"Plan name can't use maohao!", L"You must input project name!",
                                     L"The project name is too long!", L"This Project exists!"};
const NameMessages kModelNameMessages{L"Model name can't use maohao!", L"You must input Model name!",
                                      L"The Model name is too long!", L"This Model exists!"};

std::vector<TaskChannelEntry> LoadTaskEntries(XMLTask& task, COrganizationCache* organization)
{
    std::vector<TaskChannelEntry> entries;
    const int count = std::clamp(static_cast<int>(task.windowCount), 0, kTaskMaxWindows);
    for (int w = 1; w <= count; ++w) {
        XMLWindow* window = task.windows[w - 1];
        if (window == nullptr)
            continue;
        for (XMLChannel* channel = window->FirstChannel(); channel != nullptr; channel = window->NextChannel()) {
            TaskChannelEntry entry;
            entry.window = w;
            entry.channelId = static_cast<int>(channel->id);
            entry.dwell = static_cast<int>(channel->timeSpan);
            entry.subStream = channel->subStream;
            // A preset stored as the bit pattern of -1 fails this range test and becomes -1 again.
            entry.preset =
                channel->presetPos >= 1 && channel->presetPos <= 128 ? static_cast<int>(channel->presetPos) : -1;
            entry.nodeKind = channel->devType;
            ResolveNames(organization, entry.channelId, channel->devType, entry);
            entries.push_back(entry);
        }
    }
    return entries;
}

void WriteTaskEntries(XMLTask& task, const std::vector<TaskChannelEntry>& entries)
{
    // Empties the records beyond the current count as well, so channels of a larger former layout
    // do not linger.
    for (XMLWindow* window : task.windows)
        if (window != nullptr)
            window->ClearChannels();
    const int count = std::min(static_cast<int>(task.windowCount), kTaskMaxWindows);
    for (const TaskChannelEntry& entry : entries) {
        if (entry.window < 1 || entry.window > count)
            continue;
        XMLWindow* window = task.windows[entry.window - 1];
        if (window == nullptr)
            continue;
        // A preset of -1 is stored as its 32-bit pattern, which every reader takes for "none".
        window->AddChannel(static_cast<std::uint32_t>(entry.channelId), entry.subStream,
                           static_cast<std::uint32_t>(entry.dwell), static_cast<std::uint32_t>(entry.preset),
                           entry.nodeKind);
    }
}

std::vector<TaskChannelEntry> WindowEntries(const std::vector<TaskChannelEntry>& entries, int window)
{
    std::vector<TaskChannelEntry> rows;
    for (const TaskChannelEntry& entry : entries)
        if (entry.window == window)
            rows.push_back(entry);
    return rows;
}

// The new rows go to the end of the list: with entries of windows 1, 2, 1, replacing window 1 by
// two rows gives 2, 1, 1. rows must be a different list from entries, which changes while rows is
// being read.
void ReplaceWindowEntries(std::vector<TaskChannelEntry>& entries, int window, const std::vector<TaskChannelEntry>& rows)
{
    std::erase_if(entries, [window](const TaskChannelEntry& entry) { return entry.window == window; });
    for (TaskChannelEntry row : rows) {
        row.window = window;
        entries.push_back(row);
    }
}

bool WindowHasChannel(const std::vector<TaskChannelEntry>& entries, int window, int channelId)
{
    return std::any_of(entries.begin(), entries.end(), [&](const TaskChannelEntry& entry) {
        return entry.window == window && entry.channelId == channelId;
    });
}

std::vector<TaskChannelEntry> DistributeChannels(std::vector<TaskChannelEntry>& entries, int windowCount,
                                                 const CString& deviceName, const std::vector<DefaultChannel>& channels)
{
    std::vector<TaskChannelEntry> added;
    if (windowCount < 1)
        return added;
    int k = 0;
    for (const DefaultChannel& channel : channels) {
        const int window = k % windowCount + 1;
        // Counted before the duplicate test, so a skipped channel still uses up its turn. With 4
        // windows, channels 0 to 5 are meant for windows 1, 2, 3, 4, 1, 2 whatever those hold
        // already.
        ++k;
        if (WindowHasChannel(entries, window, channel.channelId))
            continue;
        TaskChannelEntry entry;
        entry.window = window;
        entry.deviceName = deviceName;
        entry.channelName = channel.channelName;
        entry.channelId = channel.channelId;
        // Added at once, so the duplicate test also sees the channels placed earlier in this run.
        entries.push_back(entry);
        added.push_back(entry);
    }
    return added;
}

void TrimLeadingSpaces(CString& text)
{
    text.TrimLeft(L' ');
}

std::string SchemeName(const CString& name)
{
    return WideToUtf8(name.GetString());
}

const wchar_t* CheckSchemeName(const CString& name, const std::function<bool(const std::string&)>& taken,
                               const NameMessages& messages)
{
    if (name.Find(L'"') >= 0)
        return messages.quote;
    if (name.IsEmpty())
        return messages.empty;
    // The limit counts bytes, not characters: 21 characters of three bytes make 63 and pass, 22
    // make 66 and are refused.
    const std::string bytes = SchemeName(name);
    if (bytes.size() > kSchemeNameMaxBytes)
        return messages.tooLong;
    // An empty taken skips this test.
    if (taken && taken(bytes))
        return messages.taken;
    return nullptr;
}

// With prefix1 and prefix2 in use the result is prefix3. taken must be callable here, and the loop
// ends only when it returns false.
CString SuggestNumberedName(const CString& prefix, const std::function<bool(const std::string&)>& taken)
{
    for (int n = 1;; ++n) {
        CString name;
        name.Format(L"%s%d", prefix.GetString(), n);
        if (!taken(SchemeName(name)))
            return name;
    }
}

// The position of the walk is kept in the scheme, so calling this from inside another walk over
// the same tasks would disturb that walk.
int CountTasks(XMLMonitorScheme& scheme)
{
    int count = 0;
    for (XMLTask* task = scheme.FirstTask(); task != nullptr; task = scheme.NextTask())
        ++count;
    return count;
}

int CountProjects(XMLMonitorScheme& scheme)
{
    int count = 0;
    for (XMLProject* project = scheme.FirstProject(); project != nullptr; project = scheme.NextProject())
        ++count;
    return count;
}
