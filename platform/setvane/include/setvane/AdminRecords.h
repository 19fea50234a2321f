#pragma once
// Fixed-size records of the administration store that cross into the program and on into the
// device-logic library. Texts are 8-bit (UTF-8 here), zero-terminated inside their fields.

#include <cstddef>
#include <cstdint>

// The part of a device record the device-logic library logs in with; it travels on its own
// through ICorvex::SetDeviceEntry, so everything the library needs to reach the device is here.
struct AdminDeviceLogin {
    std::int32_t deviceNumber;
    char address[64];
    std::int32_t port;
    char userName[32];
    char password[32];
    std::int32_t deviceKind;    // kind code number: "dahua" 1, "hik" 2, ...
    std::int32_t channelCount;
    char deviceType[16];        // "DVR", "NVR", "IPC", "NVD", ...
    char protocol[16];          // kind code text
    char name[32];
    std::int32_t alarmInputs;
    std::int32_t alarmOutputs;
    std::uint8_t reserved[40];
    // The last four bytes of the device record: the device-logic library's login result.
    std::int32_t loginResult;
};
static_assert(sizeof(AdminDeviceLogin) == 260);
static_assert(offsetof(AdminDeviceLogin, loginResult) == 256);
static_assert(offsetof(AdminDeviceLogin, address) == 4);
static_assert(offsetof(AdminDeviceLogin, port) == 68);
static_assert(offsetof(AdminDeviceLogin, deviceKind) == 136);
static_assert(offsetof(AdminDeviceLogin, name) == 176);

// One device as the store hands it to the program: the program reads only the number, the address,
// the two values at 260 and 264, the user and password texts, the two session values at 400 and
// 2452 and the result at 4760, and passes the login part at 4504 on to the device-logic library.
struct AdminDeviceRecord {
    std::int32_t deviceNumber;
    char address[256];
    std::int32_t port;
    std::int32_t deviceKind;
    char userName[64];
    char password[64];
    std::int32_t channelCount;
    std::int32_t sessionValue1;    // set from the device-logic library's login answer
    char name[64];
    char deviceType[32];
    char protocol[64];
    char model[32];
    char description[256];
    std::int32_t departmentId;
    std::int32_t alarmInputs;
    std::int32_t alarmOutputs;
    std::uint8_t reserved1[1588];
    std::int32_t sessionValue2;
    std::uint8_t reserved2[2048];
    AdminDeviceLogin login;
};
static_assert(sizeof(AdminDeviceRecord) == 4764);
static_assert(offsetof(AdminDeviceRecord, address) == 4);
static_assert(offsetof(AdminDeviceRecord, port) == 260);
static_assert(offsetof(AdminDeviceRecord, deviceKind) == 264);
static_assert(offsetof(AdminDeviceRecord, userName) == 268);
static_assert(offsetof(AdminDeviceRecord, password) == 332);
static_assert(offsetof(AdminDeviceRecord, sessionValue1) == 400);
static_assert(offsetof(AdminDeviceRecord, sessionValue2) == 2452);
static_assert(offsetof(AdminDeviceRecord, login) == 4504);
static_assert(offsetof(AdminDeviceRecord, login) + offsetof(AdminDeviceLogin, loginResult) == 4760);

// The system parameters: the mode word and six platform server entries.
struct AdminSystemParam {
    std::int32_t mode;             // 1 enables the server entries
    std::uint8_t unused1[8];
    char serverAddress[6][32];
    std::int32_t serverFirst[6];
    std::int32_t serverSecond[6];
    std::uint8_t unused2[32];
};
static_assert(sizeof(AdminSystemParam) == 284);
static_assert(offsetof(AdminSystemParam, serverAddress) == 12);
static_assert(offsetof(AdminSystemParam, serverFirst) == 204);
static_assert(offsetof(AdminSystemParam, serverSecond) == 228);
static_assert(offsetof(AdminSystemParam, unused2) == 252);

// One device found by the LAN search of the device-logic library, handed to the store unchanged.
struct LanDeviceEntry {
    std::int32_t deviceKind;
    char address[64];
    std::int32_t port;
    char macAddress[32];
    char model[32];
    char name[32];
    std::int32_t channelCount;
    std::uint8_t reserved[24];
};
static_assert(sizeof(LanDeviceEntry) == 196);

