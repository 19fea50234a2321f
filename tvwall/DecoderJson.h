#pragma once
// The JSON texts that command network video decoders: the task message built from a decoder's
// plan file, the control message for one decoder window, the state query and its reply.
// Texts are printed compactly, members in ascending key order, 8-bit bytes copied unchanged,
// with one line feed at the end.

#include <cstddef>
#include <cstdint>
#include <string>

// The decoders' message buffers: a message must leave room for its terminating zero.
constexpr std::size_t kVmsMessageSize = 81920;
constexpr std::size_t kVmsReplySize = 102400;
constexpr int kVmsStateEntries = 32;

struct tagVmsChannelState {
    std::int32_t nPlay;
    std::int32_t nShow;
    std::int32_t nState;  // 0 plan running, 1 or negative none, 2 manual channel, 4 plan paused
};

// Entry i describes decoder window i + 1.
struct tagVmsDecoderState {
    std::int32_t nChnCount;
    std::int32_t nChannel;
    tagVmsChannelState entries[kVmsStateEntries];
};

// The "nSplitType" code of a layout of n windows (the window index + 1).
int VmsSplitType(int n);

// Each builder writes the text with its zero into buffer (size bytes) and returns its length; a
// text that does not fit, or a plan file that cannot be read, leaves the buffer untouched and
// gives -1.
int BuildVmsTaskJson(const std::string& planPath, char* buffer, std::size_t size = kVmsMessageSize);
int BuildVmsControlJson(const char* user, const char* password, int command, const char* address, int port,
                        const char* kind, int windowIndex, int channel, char* buffer,
                        std::size_t size = kVmsMessageSize);
int BuildVmsStateQueryJson(char* buffer, std::size_t size = kVmsMessageSize);

// Reads a reply into state; false (state unchanged) when the text is not a JSON object. At most
// kVmsStateEntries entries are read; values that are not integers read as 0.
bool ParseVmsStateReply(const char* reply, tagVmsDecoderState& state);
