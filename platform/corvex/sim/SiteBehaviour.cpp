#include "SiteBehaviour.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string_view>
#include <unordered_set>

#include "corvex/iDmsAlarmKinds.h"
#include "win/Profile.h"
#include "win/Utf.h"

namespace corvex {
namespace {

int ReadInt(const std::string& path, const std::string& section, const char* key, int fallback, int low, int high)
{
    char buffer[64] = {};
    GetPrivateProfileStringA(section.c_str(), key, "", buffer, sizeof buffer, path.c_str());
    if (buffer[0] == '\0')
        return fallback;
    char* end = nullptr;
    long value = std::strtol(buffer, &end, 10);
    if (end == buffer)
        return fallback;
    return static_cast<int>(std::clamp<long>(value, low, high));
}

void ReadPtz(const std::string& path, const std::string& section, ObjectBehaviour& b)
{
    char buffer[512] = {};
    GetPrivateProfileStringA(section.c_str(), "Ptz", "", buffer, sizeof buffer, path.c_str());
    const std::string ptz = buffer;
    if (ptz == "all") {
        b.ptzAll = true;
    } else {
        const char* at = buffer;
        while (*at != '\0') {
            char* end = nullptr;
            const long channel = std::strtol(at, &end, 10);
            if (end == at) {
                ++at;
                continue;
            }
            if (channel >= 0 && channel < 256)
                b.ptzChannels.push_back(static_cast<int>(channel));
            at = end;
        }
    }
    if (!b.ptzAll && b.ptzChannels.empty())
        return;
    for (int number = 1; number <= 128; ++number) {
        const std::string key = "Preset" + std::to_string(number);
        char value[256] = {};
        GetPrivateProfileStringA(section.c_str(), key.c_str(), "", value, sizeof value, path.c_str());
        if (value[0] == '\0')
            continue;
        std::string text = value;
        PresetSpec preset;
        const std::size_t comma = text.find(',');
        preset.name = text.substr(0, std::min<std::size_t>(comma, 31));
        if (comma != std::string::npos) {
            double numbers[3] = {0, 0, 1};
            std::sscanf(text.c_str() + comma + 1, "%lf,%lf,%lf", &numbers[0], &numbers[1], &numbers[2]);
            preset.pan = std::fmod(std::fmod(numbers[0], 360.0) + 360.0, 360.0);
            preset.tilt = std::clamp(numbers[1], -45.0, 45.0);
            preset.zoom = std::clamp(numbers[2], 1.0, 20.0);
        }
        b.presets[number] = preset;
    }
}

constexpr int kDay = 86400;

// The keys of one input, named with the prefix ("Alarm" or "Alarm2").
AlarmSchedule ReadAlarmSchedule(const std::string& path, const std::string& section, const std::string& prefix,
                                bool idms)
{
    auto read = [&](const char* key, int fallback, int low, int high) {
        return ReadInt(path, section, (prefix + key).c_str(), fallback, low, high);
    };
    AlarmSchedule a;
    a.everySec = read("Every", 0, 0, kDay);
    a.input = read("Input", 0, 0, 255);
    if (idms) {
        a.kind = read("Kind", 100, 100, 401);
        if (!IsIdmsAlarmCode(a.kind))
            a.kind = 100;
    } else {
        a.kind = read("Kind", 2, 1, 4);
    }
    a.forSec = read("For", 10, 1, kDay);
    a.firstSec = read("First", -1, 0, kDay);
    a.burst = read("Burst", 1, 1, 20);
    a.burstGapSec = read("BurstGap", 30, 1, kDay);
    return a;
}

// Whether the file has any key under the section.
bool Describes(const std::string& path, const std::string& section)
{
    wchar_t first[4];
    return GetPrivateProfileSectionW(Utf8ToWide(section).c_str(), first, 4, Utf8ToWide(path).c_str()) > 0;
}

bool IsAscii(std::string_view text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

std::string AsciiLower(std::string_view text)
{
    std::string lower(text);
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return lower;
}

// The file's sections, asked for once: asking the file about each of ten thousand objects found
// its path again each time. Names of plain ASCII are kept in lower case, as the file matches
// them; an object whose name is not plain ASCII is asked about on its own.
class FileSections {
public:
    explicit FileSections(const std::string& path) : path(path)
    {
        const std::wstring file = Utf8ToWide(path);
        std::vector<wchar_t> list(4096);
        DWORD length = 0;
        // A list cut short comes back two characters under the buffer's size.
        while ((length = GetPrivateProfileSectionNamesW(list.data(), static_cast<DWORD>(list.size()), file.c_str())) +
                   2 >=
               list.size())
            list.resize(list.size() * 2);
        for (std::size_t at = 0; at < length && list[at] != L'\0';) {
            const std::wstring_view name(list.data() + at);
            const std::string text = WideToUtf8(name);
            if (IsAscii(text))
                asciiNames.insert(AsciiLower(text));
            at += name.size() + 1;
        }
    }

    // Whether the file has the section, as Describes answers it: a section listed with no key
    // is read as one that is not there, and gives the same behaviour.
    bool Has(const std::string& section) const
    {
        if (!IsAscii(section))
            return Describes(path, section);
        return asciiNames.count(AsciiLower(section)) != 0;
    }

private:
    std::string path;
    std::unordered_set<std::string> asciiNames;
};

}  // namespace

bool ObjectBehaviour::IsPtz(int channel) const
{
    return ptzAll || std::find(ptzChannels.begin(), ptzChannels.end(), channel) != ptzChannels.end();
}

bool IsIdmsAlarmCode(int code)
{
    return std::any_of(std::begin(kiDmsAlarmKinds), std::end(kiDmsAlarmKinds),
                       [code](const iDmsAlarmKind& kind) { return kind.code == code; });
}

ObjectBehaviour SiteBehaviour::Of(const std::string& section) const
{
    auto it = objects.find(section);
    return it == objects.end() ? ObjectBehaviour{} : it->second;
}

SiteBehaviour ReadSiteBehaviour(const std::string& iniPath, const std::vector<std::string>& sections)
{
    SiteBehaviour site;
    const int lively = ReadInt(iniPath, "Site", "Lively", 1, 0, 2);
    site.lively = lively != 0;
    site.pace = lively == 2 ? 5 : 1;
    site.frameRate = ReadInt(iniPath, "Site", "FrameRate", 25, 1, 60);
    site.loginDelayMs = ReadInt(iniPath, "Site", "LoginDelay", 300, 0, 60000);
    site.connectDelayMs = ReadInt(iniPath, "Site", "ConnectDelay", 800, 0, 60000);
    site.recordDays = ReadInt(iniPath, "Site", "RecordDays", 31, 1, 366);
    site.downloadSpeed = ReadInt(iniPath, "Site", "DownloadSpeed", 8, 1, 1000);
    char store[1024] = {};
    GetPrivateProfileStringA("Site", "PlatformStore", "", store, sizeof store, iniPath.c_str());
    site.platformStore = store;
    // A large site names ten thousand objects and the file describes a few: the others take the
    // defaults of their kind, read once instead of some twenty keys for each.
    std::map<std::string, ObjectBehaviour> defaults;  // by the section's first word
    const FileSections file(iniPath);
    for (const std::string& section : sections) {
        const std::string kind = section.substr(0, section.find(' '));
        const bool described = file.Has(section);
        if (!described) {
            if (auto known = defaults.find(kind); known != defaults.end()) {
                site.objects[section] = known->second;
                continue;
            }
        }
        ObjectBehaviour b;
        b.online = ReadInt(iniPath, section, "Online", 1, 0, 1) != 0;
        b.dropEverySec = ReadInt(iniPath, section, "DropEvery", 0, 0, kDay);
        b.dropForSec = ReadInt(iniPath, section, "DropFor", 20, 1, kDay);
        const bool idms = section.rfind("IDms ", 0) == 0;
        b.alarm = ReadAlarmSchedule(iniPath, section, "Alarm", idms);
        b.second = ReadAlarmSchedule(iniPath, section, "Alarm2", idms);
        b.diskFull = ReadInt(iniPath, section, "DiskFull", 0, 0, 1) != 0;
        b.transport = ReadInt(iniPath, section, "Transport", 1, 0, 9);
        b.clockOffsetSec = ReadInt(iniPath, section, "ClockOffset", 0, -kDay * 366, kDay * 366);
        if (section.rfind("Device ", 0) == 0)
            ReadPtz(iniPath, section, b);
        site.objects[section] = b;
        if (!described)
            defaults.emplace(kind, b);
    }
    return site;
}

}  // namespace corvex
