#pragma once
// The data side of the monitoring-task editors: the working list of a task's channels, loading it
// from a task of the monitor plan and writing it back, the default spread of a device's channels
// over the windows, and the checks and proposals of task and plan names.

#include <functional>
#include <string>
#include <vector>

#include "mfc/CString.h"

class COrganizationCache;
class XMLMonitorScheme;
class XMLTask;

constexpr int kTaskMaxWindows = 64;
constexpr int kTaskMaxRows = 100;
constexpr int kTaskDefaultDwell = 20;

// Node kinds as a task channel stores them in "devType".
constexpr int kTaskNodeDevice = 2;  // a network camera ("IPC") that is its own channel
constexpr int kTaskNodeChannel = 3;

// A name field of the plan's records (UTF-8, cut at the field's end) as the editors show it.
CString TaskFieldText(const char* field, std::size_t size);

// One channel of one window of the task being shown or edited.
struct TaskChannelEntry {
    int window = 1;  // 1-based
    CString deviceName;
    CString channelName;
    int channelId = 0;
    int dwell = kTaskDefaultDwell;
    int preset = -1;  // 1..128, or -1 for none
    int subStream = 0;
    int nodeKind = kTaskNodeChannel;
};

// The entries of a task's windows 1..count. A window record that is missing, or a count above 64,
// gives empty windows; a preset outside 1..128 becomes -1. Names come from the organisation: a
// channel node gives its own and its device's name, an "IPC" device its name twice, an id the
// organisation no longer knows its number for both.
std::vector<TaskChannelEntry> LoadTaskEntries(XMLTask& task, COrganizationCache* organization);

// Writes the entries of windows 1..min(count, 64) into the task's window records, in list order,
// after emptying every record; entries of windows the task has no record for are dropped.
void WriteTaskEntries(XMLTask& task, const std::vector<TaskChannelEntry>& entries);

// The entries of one window, in list order.
std::vector<TaskChannelEntry> WindowEntries(const std::vector<TaskChannelEntry>& entries, int window);
// Replaces the entries of one window by the given ones (the others keep their order).
void ReplaceWindowEntries(std::vector<TaskChannelEntry>& entries, int window,
                          const std::vector<TaskChannelEntry>& rows);
bool WindowHasChannel(const std::vector<TaskChannelEntry>& entries, int window, int channelId);

// One channel of the device that "default" spreads over the windows.
struct DefaultChannel {
    CString channelName;
    int channelId = 0;
};
// Spreads the channels over windows 1..windowCount in turn (channel k to window k mod W + 1),
// skipping those that window already holds. Returns the entries added, in order.
std::vector<TaskChannelEntry> DistributeChannels(std::vector<TaskChannelEntry>& entries, int windowCount,
                                                 const CString& deviceName,
                                                 const std::vector<DefaultChannel>& channels);

// Removes the blanks (U+0020 only) at the start of the text, in place.
void TrimLeadingSpaces(CString& text);

// The four refusals of a name, in the order they are checked.
struct NameMessages {
    const wchar_t* quote;
    const wchar_t* empty;
    const wchar_t* tooLong;
    const wchar_t* taken;
};
extern const NameMessages kTaskNameMessages;
extern const NameMessages kPlanNameMessages;
extern const NameMessages kModelNameMessages;

// Names are kept as 8-bit text of fewer than 64 bytes.
constexpr std::size_t kSchemeNameMaxBytes = 63;
std::string SchemeName(const CString& name);

// The key of the first check the (already trimmed) name fails, or null when it passes; taken says
// whether the name belongs to another item.
const wchar_t* CheckSchemeName(const CString& name, const std::function<bool(const std::string&)>& taken,
                               const NameMessages& messages);

// The prefix followed by the first number from 1 that gives a name nobody uses.
CString SuggestNumberedName(const CString& prefix, const std::function<bool(const std::string&)>& taken);

int CountTasks(XMLMonitorScheme& scheme);
int CountProjects(XMLMonitorScheme& scheme);
