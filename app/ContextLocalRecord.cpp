/*
 * Answers what the recording splitter asks about streams and names from the context's organisation
 * cache, and passes its commands and its path notice on to the context. Names read from the device
 * tree go through NodeText before they can become part of a file name.
 */
#include "ContextLocalRecord.h"

#include <cstring>

#include "CoreContext.h"
#include "corvex/LogicCodes.h"
#include "corvex/LogicCommand.h"
#include "model/SafeFileName.h"
#include "win/Utf.h"

namespace {

// A name part of a recording's file name: never a separator or a character a file name cannot hold.
template <std::size_t N>
std::string NodeText(const char (&field)[N])
{
    // The read stops at N bytes, so a field filled to its last byte, with no terminator, is still
    // taken correctly.
    const std::string text(field, strnlen(field, N));
    return WideToUtf8(SafeFileNamePart(CString(Utf8ToWide(text).c_str())).GetString());
}

}  // namespace

int ContextLocalRecordHost::GetWindowStreams(int windowId, std::vector<LogicStreamInfo>& out)
{
    return context.OrganizationCache().GetWindowStreams(windowId, out);
}

bool ContextLocalRecordHost::GetRecordNames(const char* deviceId, int channel, LocalRecordNames& names)
{
    const std::unique_ptr<CFLDevice> device = context.OrganizationCache().CopyDevice(deviceId);
    const std::unique_ptr<CFLDepartment> department = context.OrganizationCache().CopyDeviceDepartment(deviceId);
    if (device == nullptr || department == nullptr)
        return false;
    names.departmentLabel = NodeText(department->name);
    names.departmentId = department->departmentId;
    names.deviceName = NodeText(device->name);
    names.deviceType = std::string(device->deviceType, strnlen(device->deviceType, sizeof device->deviceType));
    // An "IPC" device succeeds here without a channel lookup; channelName and channelNumber keep
    // whatever the caller had in them.
    if (names.deviceType == "IPC")
        return true;
    CFLChannel* node = context.OrganizationCache().FindDeviceChannel(device.get(), channel);
    // The department and device fields are already filled by now, so false can come with partly
    // written names.
    if (node == nullptr)
        return false;
    names.channelName = NodeText(node->name);
    names.channelNumber = node->number;
    return true;
}

void ContextLocalRecordHost::PostCommand(const LogicCommand& record)
{
    context.PostLogicCommand(record);
}

void ContextLocalRecordHost::PostPathNotice()
{
    context.MessageWindow().PushMessage(MakeLogicCommand(LOGIC_CMD_LOCAL_RECORD_PATH_WRONG));
}
