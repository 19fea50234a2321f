// The decoders of the site: the JSON messages the program sends them and their state replies.

#include <cstring>

#include "Simulator.h"
#include "win/Time.h"

namespace corvex {

namespace {

// Seconds since local midnight by the platform clock: 13:05:09 gives 46800 + 300 + 9 = 47109. If
// the conversion fails, the time counts as midnight.
long long LocalSecondOfDay()
{
    std::tm local{};
    if (!PlatformLocalTime(static_cast<std::time_t>(PlatformClock::NowUnixMs() / 1000), &local))
        return 0;
    return local.tm_hour * 3600LL + local.tm_min * 60LL + local.tm_sec;
}

constexpr std::size_t kMessageLimit = 81920;

}  // namespace

// The window count a decoder starts with: the layout the administration pages saved, else its outputs.
int CorvexSimulator::DecoderWindowsLocked(const std::string& decoderId, bool* online)
{
    // *online asks for more than a link: the device must be of type NVD and have a site object
    // that is up. The count is worked out even when *online ends up false, so callers test the
    // flag first.
    const setvane::DeviceInfo* device = FindDeviceLocked(decoderId);
    const SiteObject* object = FindObjectLocked("Device", decoderId);
    *online = device != nullptr && device->deviceType == "NVD" && object != nullptr && object->Online();
    if (device == nullptr)
        return 0;
    // Zero stands for no saved layout: a device with 4 outputs and no layout starts with 4
    // windows.
    return device->decoderWindows != 0 ? device->decoderWindows : device->outputCount;
}

int CorvexSimulator::SendDecoderText(const char* decoderId, const char* text)
{
    // strnlen stops at the limit, so a text without terminator is not read past it. The longest
    // message accepted is 81919 characters.
    if (decoderId == nullptr || text == nullptr || strnlen(text, kMessageLimit) >= kMessageLimit)
        return -1;
    const std::string id = Text(decoderId, 32);
    bool online = false;
    int windows = 0;
    {
        std::lock_guard<std::mutex> guard(lock);
        windows = DecoderWindowsLocked(id, &online);
    }
    if (!online)
        return -1;
    return decoderSite.Receive(id, windows, text, LocalSecondOfDay());
}

int CorvexSimulator::QueryDecoder(const char* decoderId, const char* request, int requestSize, char* reply,
                                  int replySize)
{
    // Emptied before the checks, so a refused query leaves an empty string in the caller's buffer.
    if (reply != nullptr && replySize > 0)
        reply[0] = '\0';
    if (decoderId == nullptr || request == nullptr || reply == nullptr || replySize <= 0 || requestSize <= 0 ||
        std::strstr(std::string(request, strnlen(request, static_cast<std::size_t>(requestSize))).c_str(),
                    "\"SubType\":\"state\"") == nullptr)
        return -1;
    const std::string id = Text(decoderId, 32);
    bool online = false;
    int windows = 0;
    {
        std::lock_guard<std::mutex> guard(lock);
        windows = DecoderWindowsLocked(id, &online);
    }
    if (!online)
        return -1;
    const std::string text = decoderSite.StateReply(id, windows, LocalSecondOfDay());
    // The terminator needs a byte too: a reply of 100 characters takes a buffer of at least 101,
    // and one that does not fit is refused whole, not cut.
    if (text.size() >= static_cast<std::size_t>(replySize))
        return -1;
    std::memcpy(reply, text.c_str(), text.size() + 1);
    return static_cast<int>(text.size());
}

}  // namespace corvex
