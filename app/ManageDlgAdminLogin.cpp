// The administration library's device login test: the library hands a device record, the
// device-logic library tries the login (420), and its answer is written into the record and handed
// back to the library, which shows it on its device page.

#include <cstring>

#include "CoreContext.h"
#include "ManageDlg.h"
#include "corvex/LogicCodes.h"
#include "corvex/LogicCommand.h"
#include "setvane/Setvane.h"

void CManageDlg::OnAdminDeviceRecord(const void* data, int size)
{
    if (data == nullptr || size != static_cast<int>(sizeof(AdminDeviceRecord)))
        return;
    AdminDeviceRecord record;
    std::memcpy(&record, data, sizeof record);
    // One test per device at a time: a second notice before the answer asks nothing more.
    auto [slot, added] = adminDeviceLogins.try_emplace(record.deviceNumber);
    if (!added)
        return;
    slot->second.assign(static_cast<const std::uint8_t*>(data), static_cast<const std::uint8_t*>(data) + size);

    LogicCommand request = MakeLogicCommand(LOGIC_CMD_ADMIN_DEVICE_LOGIN);
    request.kind = record.deviceNumber;
    request.value = record.port;
    request.channel = record.deviceKind;
    // The library's texts need not be terminated: each is taken up to its field's end (the address
    // at most 255 bytes), and the password follows the user's terminator.
    std::memcpy(request.deviceId, record.address, strnlen(record.address, 255));
    const std::size_t user = strnlen(record.userName, sizeof record.userName);
    std::memcpy(request.secondText, record.userName, user);
    std::memcpy(request.secondText + user + 1, record.password, strnlen(record.password, sizeof record.password));
    if (ICorvex* corvex = context.Corvex())
        corvex->PostCommand(&request);
}

void CManageDlg::OnAdminDeviceLoginResult(int deviceNumber, int result, int value1, int value2)
{
    auto pending = adminDeviceLogins.find(deviceNumber);
    if (pending == adminDeviceLogins.end())
        return;
    AdminDeviceRecord record;
    std::memcpy(&record, pending->second.data(), sizeof record);
    adminDeviceLogins.erase(pending);
    record.sessionValue1 = result < 0 ? 0 : value1;
    record.sessionValue2 = result < 0 ? 0 : value2;
    record.login.loginResult = result;
    if (VELA_CONFIG_HANDLE admin = context.SetvaneHandle())
        Vela_Config_SetInfo(admin, 1, &record, sizeof record);
}
