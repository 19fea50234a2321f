/*
 * Declares the C interface, the binary blocks and the test hooks of a client SDK built around
 * numbered contexts. A context is created with a kind, and the calls for connecting, streaming,
 * PTZ, talk, configuration and discovery then take that number as their first argument. Results
 * that arrive later come through callbacks registered on the context with a user value that is
 * handed back. The blocks are packed to 4 bytes and their layout is pinned by compile-time checks,
 * so both sides of the interface agree on each checked offset.
 */
#pragma once
// Stand-in of the context-based control client SDK under the fourth plug-in, which loads it by
// name on first use. Every login, stream, talk, PTZ command and LAN search is a context of its own.

#include "win/Types.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// C linkage keeps the exported names unmangled, so they can be looked up by plain name; it also
// means these functions cannot be overloaded. Default visibility keeps them exported even when the
// build hides symbols.
#define ROOKDEV_API extern "C" __attribute__((visibility("default")))

#pragma pack(push, 4)

struct RookDevConnectBlock {
    std::uint32_t size;
    char address[32];
    std::int32_t port;
    char user[32];
    char password[32];
    std::int32_t one;
    std::uint8_t reserved[128];
};

// The four single bytes after password fill offsets 136 to 139, so word1 starts at 140 without
// padding. Removing or adding one would shift streamType or the fields after it.
struct RookDevStreamBlock {
    std::uint32_t size;
    char address[32];
    char text2[32];
    std::int32_t port;
    char user[32];
    char password[32];
    std::uint8_t zero0;
    std::uint8_t streamType;
    std::uint8_t zero1;
    std::uint8_t three;
    std::int32_t word1;
    std::int32_t timeoutMs;
    std::int32_t word2;
};

// Passed to the stream callback for each frame. A callback that needs the bytes later must copy
// them before it returns, as the buffer handle is not valid afterwards.
struct RookDevFrameBlock {
    std::uint32_t size;
    std::uint8_t frameType;  // 2 stream header, 1 video, 0 audio
    std::uint8_t reserved0[3];
    std::uint32_t frameIndex;
    // Packing puts this 8-byte field at offset 12. With natural alignment it would move to 16,
    // data would land at 52 instead of 48, and the size would grow from 56 to 64.
    std::uint64_t timestamp;
    std::uint8_t reserved1[28];
    std::uint32_t data;  // handle of the data buffer, live for the duration of the call
    std::uint32_t length;
};

struct RookDevConfigRequest {
    std::int32_t command;
    std::int32_t zero;
    std::uint16_t channel;
    std::uint16_t reserved;
    // A 32-bit handle, not a pointer, which keeps the block at 24 bytes in a 64-bit process too;
    // an 8-byte pointer would make it 28.
    std::uint32_t buffer;  // handle of the caller's buffer
    std::int32_t size;
    std::int32_t capacity;
};

// The address starts at the odd offset 107, which is fine for characters. Its 25 bytes end at 132,
// where mask begins, and the reserved bytes after mask bring model to the aligned offset 188.
struct RookDevLanEntry {
    std::uint8_t reserved0[107];
    char address[25];
    char mask[32];
    std::uint8_t reserved1[24];
    std::int32_t model;
    std::uint16_t port;
    std::uint8_t reserved2[22];
};

#pragma pack(pop)

// These checks stop the build when a field is added, resized or moved. For this block the sum is 4
// + 32 + 4 + 32 + 32 + 4 + 128 = 236. Change a number here only together with the code on both
// sides of the interface.
static_assert(sizeof(RookDevConnectBlock) == 236);
static_assert(offsetof(RookDevConnectBlock, address) == 4 && offsetof(RookDevConnectBlock, port) == 36);
static_assert(offsetof(RookDevConnectBlock, user) == 40 && offsetof(RookDevConnectBlock, password) == 72);
static_assert(offsetof(RookDevConnectBlock, one) == 104);
static_assert(sizeof(RookDevStreamBlock) == 152);
static_assert(offsetof(RookDevStreamBlock, port) == 68 && offsetof(RookDevStreamBlock, user) == 72);
static_assert(offsetof(RookDevStreamBlock, password) == 104 && offsetof(RookDevStreamBlock, streamType) == 137);
static_assert(offsetof(RookDevStreamBlock, three) == 139 && offsetof(RookDevStreamBlock, timeoutMs) == 144);
static_assert(sizeof(RookDevFrameBlock) == 56);
static_assert(offsetof(RookDevFrameBlock, frameType) == 4 && offsetof(RookDevFrameBlock, data) == 48);
static_assert(offsetof(RookDevFrameBlock, length) == 52);
static_assert(sizeof(RookDevConfigRequest) == 24);
static_assert(sizeof(RookDevLanEntry) == 216);
static_assert(offsetof(RookDevLanEntry, address) == 107 && offsetof(RookDevLanEntry, mask) == 132);
static_assert(offsetof(RookDevLanEntry, model) == 188 && offsetof(RookDevLanEntry, port) == 192);

// Context kinds.
constexpr std::int32_t ROOKDEV_CONTEXT_CONTROL = 0;
// The kinds are not consecutive (0, 1, 3 and 5), so use the names and do not count through them.
constexpr std::int32_t ROOKDEV_CONTEXT_SEARCH = 1;
constexpr std::int32_t ROOKDEV_CONTEXT_TALK = 3;
constexpr std::int32_t ROOKDEV_CONTEXT_STREAM = 5;

constexpr std::int32_t ROOKDEV_CONFIG_CHANNEL_TITLE = 260;
constexpr std::size_t ROOKDEV_CHANNEL_TITLE_SIZE = 1192;

// Only the header and video types have names here; audio is type 0 in the frame block.
constexpr std::uint8_t ROOKDEV_FRAME_HEADER = 2;
constexpr std::uint8_t ROOKDEV_FRAME_VIDEO = 1;
constexpr std::size_t ROOKDEV_HEADER_SIZE = 326;

constexpr std::int32_t ROOKDEV_ERROR_NETWORK = 0x0101;
constexpr std::int32_t ROOKDEV_ERROR_LOGIN = 0x0102;
constexpr std::int32_t ROOKDEV_ERROR_CONTEXT = 0x0103;
constexpr std::int32_t ROOKDEV_ERROR_ARGUMENT = 0x0104;

using RookDevContext = std::uint32_t;
using RookDevConnectionCallback = BOOL (*)(RookDevContext context, std::int32_t state, DWORD user, DWORD reserved);
using RookDevStreamCallback = std::int32_t (*)(RookDevContext context, RookDevFrameBlock* frame, DWORD user);
using RookDevDiscoveryCallback = BOOL (*)(const RookDevLanEntry* entry, DWORD user);

ROOKDEV_API RookDevContext RookDev_CreateContext(std::int32_t kind);
ROOKDEV_API std::int32_t RookDev_DestroyContext(RookDevContext context);
ROOKDEV_API std::int32_t RookDev_Connect(RookDevContext context, const RookDevConnectBlock* block, BOOL async);
ROOKDEV_API std::int32_t RookDev_Disconnect(RookDevContext context);
ROOKDEV_API std::int32_t RookDev_SetConnectionCallback(RookDevContext context, RookDevConnectionCallback callback,
                                                       DWORD user);
ROOKDEV_API std::int32_t RookDev_SetStreamCallback(RookDevContext context, RookDevStreamCallback callback, DWORD user);
ROOKDEV_API std::int32_t RookDev_SetStreamBufferTime(RookDevContext context, std::int32_t milliseconds);
ROOKDEV_API std::int32_t RookDev_SetTimeout(RookDevContext context, std::int32_t milliseconds);
ROOKDEV_API std::int32_t RookDev_SetAutoReconnect(RookDevContext context, BOOL reconnect);
ROOKDEV_API std::int32_t RookDev_OpenStream(RookDevContext context, const RookDevStreamBlock* block, HWND window);
ROOKDEV_API std::int32_t RookDev_CloseStream(RookDevContext context);
ROOKDEV_API std::int32_t RookDev_RequestKeyFrame(RookDevContext context);
ROOKDEV_API std::int32_t RookDev_OpenPtz(RookDevContext context, std::int32_t channel, std::int32_t reserved);
ROOKDEV_API std::int32_t RookDev_PtzCommand(RookDevContext context, std::int32_t command, BYTE stop,
                                            std::int32_t speed);
ROOKDEV_API std::int32_t RookDev_StartTalk(RookDevContext context, std::int32_t reserved);
ROOKDEV_API std::int32_t RookDev_StopTalk(RookDevContext context);
ROOKDEV_API std::int32_t RookDev_GetConfig(RookDevContext context, RookDevConfigRequest* request);
ROOKDEV_API std::int32_t RookDev_SetConfig(RookDevContext context, RookDevConfigRequest* request);
ROOKDEV_API std::int32_t RookDev_SaveConfig(RookDevContext context);
// The discovery callback gets just the entry and the user value, not the context, so a caller
// running several searches has to tell them apart through user.
ROOKDEV_API std::int32_t RookDev_SetDiscoveryCallback(RookDevContext context, RookDevDiscoveryCallback callback,
                                                      DWORD user);
ROOKDEV_API std::int32_t RookDev_StartDiscovery(RookDevContext context);
// Asks the LAN again; the answers arrive through the discovery callback on the SDK's thread.
ROOKDEV_API std::int32_t RookDev_RefreshDiscovery(RookDevContext context);
ROOKDEV_API std::int32_t RookDev_StopDiscovery(RookDevContext context);
ROOKDEV_API std::int32_t RookDev_GetLastError();

namespace vendor_sim {
// Forward declarations are enough because the hooks return references; a test that uses the
// objects must include the header that defines them.
class TestDouble;
class SimDevice;
}

// The test side of the stand-in. Journal and script names are the function names without prefix.
namespace rookdev_test {
__attribute__((visibility("default"))) vendor_sim::TestDouble& Double();
__attribute__((visibility("default"))) vendor_sim::SimDevice& Device();
__attribute__((visibility("default"))) void Reset();
// Contexts made and not yet ended.
__attribute__((visibility("default"))) std::size_t LiveContexts();
__attribute__((visibility("default"))) bool IsStreaming(RookDevContext context);
__attribute__((visibility("default"))) void FireConnectionState(RookDevContext context, std::int32_t state);
// Whether a device answers a second time once all have answered (which ends a search at once).
__attribute__((visibility("default"))) void SetDiscoveryRepeats(bool repeats);
// Raw answers instead of the simulated LAN.
__attribute__((visibility("default"))) void SetDiscoveryAnswers(std::vector<RookDevLanEntry> entries);
}  // namespace rookdev_test
