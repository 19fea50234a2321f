/*
 * Splits an input into a selector byte and a text for one of two simulated receivers; the
 * decoder's site is built anew for each input.
 */
#include "SimFuzzEntry.h"

#include <string>
#include <vector>

#include "DecoderSite.h"
#include "orbinet/OrbinetSimulator.h"

namespace {

constexpr int kWallScreens = 64;

void DecoderMessage(const std::string& text)
{
    corvex::DecoderSite site;
    // Twice, so that the second message meets the state the first one left.
    for (long long second : {3600LL, 86399LL}) {
        site.Receive("1007", 4, text, second);
        site.StateReply("1007", 4, second);
    }
    corvex::DecoderWindow window;
    // The return value is the window count, so this first query bounds the loop below.
    const int count = site.Window("1007", 0, window);
    for (int i = 0; i < count; ++i)
        site.Window("1007", i, window);
    std::string kept;
    for (int i = 0; i < site.MessageCount("1007"); ++i)
        site.Message("1007", i, kept);
    site.SetWindowCount("1007", 1);
    site.StateReply("1007", 1, 0);
}

void VmsOperation(const std::string& text)
{
    OrbinetTakeVmsOperation("5001", text);
    for (int screen = 0; screen < kWallScreens; ++screen)
        for (const OrbinetScreenWindow& window : OrbinetScreenWindows("5001", screen))
            for (const std::string& channel : window.channels)
                (void)channel.size();
    // The screens belong to no local object here, so they are cleared before the next input.
    OrbinetClearScreens();
}

}  // namespace

int SimFuzzOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    // The explicit length keeps zero bytes inside the text; a one-byte input gives an empty text.
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    // Only parity counts: 2 selects the decoder like 0, 7 the VMS server like 1.
    if (data[0] % 2 == 0)
        DecoderMessage(text);
    else
        VmsOperation(text);
    return 0;
}
