/*
 * Carries out one decoder command of the device tree. The decoder's fields are copied into
 * strings, the command selects a builder from DecoderJson and the values it gets, and the text
 * goes out through ICorvex. The builder's result decides only the return value, not whether
 * something is sent.
 */
#include "DecoderMenu.h"

#include <cstring>
#include <vector>

#include "DecoderJson.h"
#include "VmsPlanFiles.h"
#include "corvex/Corvex.h"
#include "devices/DeviceTreeDlg.h"
#include "model/FLDevice.h"
#include "win/Utf.h"

int RunDecoderMenuCommand(ICorvex* corvex, CDecoderPlanStore& store, const std::string& planPath, UINT command,
                          const CFLDevice& decoder, int channel)
{
    if (corvex == nullptr || std::strncmp(decoder.deviceType, "NVD", sizeof decoder.deviceType) != 0)
        return -1;
    const std::string address(FieldText(decoder.address));
    const std::string user(FieldText(decoder.userName));
    const std::string password(FieldText(decoder.password));
    const std::string kind(FieldText(decoder.protocol));
    // Zero-filled, so a builder that fails and leaves it untouched yields an empty text. Its
    // length must match the builders' default size, which the calls below rely on.
    std::vector<char> message(kVmsMessageSize, '\0');
    int built = -1;
    switch (command) {
    case ID_TREE_START_PLAN:
        built = BuildVmsTaskJson(planPath, message.data());
        break;
    case ID_TREE_STOP_PLAN:
        WriteVmsPlanFile(store, address, planPath, decoder.port, 1);
        built = BuildVmsControlJson("", "", 6, "", 0, "", 0, 0, message.data());
        break;
    case ID_TREE_STOP_ALL_MANUAL:
        built = BuildVmsControlJson(user.c_str(), password.c_str(), 9, address.c_str(), decoder.port, kind.c_str(), 0,
                                    0, message.data());
        break;
    // The channel is passed as the window index, so it ends up in both "nChn" and "nWindowIndex".
    case ID_TREE_STOP_CHANNEL:
        built = BuildVmsControlJson(user.c_str(), password.c_str(), 8, address.c_str(), decoder.port, kind.c_str(),
                                    channel, 0, message.data());
        break;
    case ID_TREE_SINGLE_WINDOW:
        built = BuildVmsControlJson("", "", 0, "", 0, "", 0, channel, message.data());
        break;
    case ID_TREE_MULTI_WINDOW:
        // The builder counts one window more than the index: 16 outputs pass 15 and give split
        // code 5.
        built = BuildVmsControlJson("", "", 0, "", 0, "", decoder.outputCount - 1, 0, message.data());
        break;
    default:
        return -1;
    }
    // A plan file that gives no message still sends the empty text, as the decoder expects one.
    corvex->SendDecoderText(decoder.deviceId, message.data());
    return built >= 0 ? 0 : -1;
}
