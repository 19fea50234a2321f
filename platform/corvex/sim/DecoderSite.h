#pragma once
// The site's network video decoders: each keeps its window count, a play state per window and
// the tasks of the last task message it received, and answers the state query. A task's time
// slices follow the platform clock's local time of day.

#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace corvex {

struct DecoderWindow {
    int nPlay = 0;
    int nShow = 0;
    int nState = 1;       // 0 plan running, 1 nothing, 2 manual channel, 4 plan paused
    std::string address;  // of the device shown by hand or for an alarm
    int channel = 0;
};

struct DecoderTask {
    int windowCount = 0;
    long long startSecond = 0;  // of the local day
    long long endSecond = 0;
};

class DecoderSite {
public:
    // Hands a message to a decoder whose window count starts at windows: 0, or -1 for a text
    // that is not a message the decoder knows.
    int Receive(const std::string& decoderId, int windows, const std::string& text, long long localSecondOfDay);
    // The state reply of the decoder, as its JSON text.
    std::string StateReply(const std::string& decoderId, int windows, long long localSecondOfDay);
    // The administration library set the decoder's layout.
    void SetWindowCount(const std::string& decoderId, int windows);
    // Every message received since the site was made, in order; count for one decoder.
    int MessageCount(const std::string& decoderId) const;
    bool Message(const std::string& decoderId, int index, std::string& text) const;
    // -1 when the decoder never took a message, else its window count; fills window when in range.
    int Window(const std::string& decoderId, int index, DecoderWindow& window) const;
    void Clear();

private:
    struct Decoder {
        int windows = 0;
        std::vector<DecoderWindow> state;
        std::vector<DecoderTask> tasks;
        bool planRunning = false;
        bool paused = false;
        std::vector<std::string> journal;
    };
    Decoder& DecoderLocked(const std::string& decoderId, int windows);
    void Resize(Decoder& decoder, int windows);
    // Windows of the task current at that time run the plan; the others show nothing of it.
    void FollowPlanLocked(Decoder& decoder, long long localSecondOfDay);

    mutable std::mutex lock;
    std::map<std::string, Decoder> decoders;  // guarded by lock
};

}  // namespace corvex
