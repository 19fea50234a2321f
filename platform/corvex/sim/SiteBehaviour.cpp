#include "SiteBehaviour.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string_view>
#include <unordered_set>
#include <utility>

#include "corvex/iDmsAlarmKinds.h"
#include "win/Profile.h"
#include "win/Utf.h"

namespace corvex {
namespace {

// One section's keys, taken from the file in one look: a login reads some twenty keys of each of
// its objects' sections, and a key asked for on its own looked the file up again each time.
class SectionKeys {
public:
    SectionKeys(const std::string& path, const std::string& section)
        : values(ReadPrivateProfileSectionValuesW(Utf8ToWide(section).c_str(), Utf8ToWide(path).c_str()))
    {}

    // The value as GetPrivateProfileStringA gives it into a buffer of size bytes; "" when absent.
    std::string Text(const char* key, std::size_t size) const
    {
        const std::wstring* value = values.Find(Utf8ToWide(key));
        if (value == nullptr)
            return {};
        std::string text = WideToUtf8(*value);
        if (text.size() >= size)
            text.resize(Utf8PrefixLength(text, size - 1));
        return text;
    }

    int Int(const char* key, int fallback, int low, int high) const
    {
        const std::string text = Text(key, 64);
        if (text.empty())
            return fallback;
        char* end = nullptr;
        long value = std::strtol(text.c_str(), &end, 10);
        if (end == text.c_str())
            return fallback;
        return static_cast<int>(std::clamp<long>(value, low, high));
    }

private:
    ProfileSectionValues values;
};

void ReadPtz(const SectionKeys& keys, ObjectBehaviour& b)
{
    const std::string ptz = keys.Text("Ptz", 512);
    if (ptz == "all") {
        b.ptzAll = true;
    } else {
        const char* at = ptz.c_str();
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
        const std::string text = keys.Text(key.c_str(), 256);
        if (text.empty())
            continue;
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
AlarmSchedule ReadAlarmSchedule(const SectionKeys& keys, const std::string& prefix, bool idms)
{
    auto read = [&](const char* key, int fallback, int low, int high) {
        return keys.Int((prefix + key).c_str(), fallback, low, high);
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

const ObjectBehaviour& SiteBehaviour::Of(const std::string& section) const
{
    static const ObjectBehaviour none;
    if (auto it = objects.find(section); it != objects.end())
        return it->second;
    auto kind = kinds.find(section.substr(0, section.find(' ')));
    return kind == kinds.end() ? none : kind->second;
}

SiteBehaviour ReadSiteBehaviour(const std::string& iniPath, const std::vector<std::string>& sections)
{
    SiteBehaviour site;
    const SectionKeys siteKeys(iniPath, "Site");
    const int lively = siteKeys.Int("Lively", 1, 0, 2);
    site.lively = lively != 0;
    site.pace = lively == 2 ? 5 : 1;
    site.frameRate = siteKeys.Int("FrameRate", 25, 1, 60);
    site.loginDelayMs = siteKeys.Int("LoginDelay", 300, 0, 60000);
    site.connectDelayMs = siteKeys.Int("ConnectDelay", 800, 0, 60000);
    site.recordDays = siteKeys.Int("RecordDays", 31, 1, 366);
    site.downloadSpeed = siteKeys.Int("DownloadSpeed", 8, 1, 1000);
    site.platformStore = siteKeys.Text("PlatformStore", 1024);
    // A large site names ten thousand objects and the file describes a few: the others take the
    // defaults of their kind, read once instead of some twenty keys for each, and kept once.
    const FileSections file(iniPath);
    for (const std::string& section : sections) {
        const std::string kind = section.substr(0, section.find(' '));
        const bool described = file.Has(section);
        if (!described && site.kinds.count(kind) != 0)
            continue;
        const SectionKeys keys(iniPath, section);
        ObjectBehaviour b;
        b.online = keys.Int("Online", 1, 0, 1) != 0;
        b.dropEverySec = keys.Int("DropEvery", 0, 0, kDay);
        b.dropForSec = keys.Int("DropFor", 20, 1, kDay);
        const bool idms = section.rfind("IDms ", 0) == 0;
        b.alarm = ReadAlarmSchedule(keys, "Alarm", idms);
        b.second = ReadAlarmSchedule(keys, "Alarm2", idms);
        b.diskFull = keys.Int("DiskFull", 0, 0, 1) != 0;
        b.transport = keys.Int("Transport", 1, 0, 9);
        b.clockOffsetSec = keys.Int("ClockOffset", 0, -kDay * 366, kDay * 366);
        if (section.rfind("Device ", 0) == 0)
            ReadPtz(keys, b);
        if (described)
            site.objects[section] = std::move(b);
        else
            site.kinds.emplace(kind, std::move(b));
    }
    return site;
}

}  // namespace corvex
