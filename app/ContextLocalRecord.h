#pragma once
// The day splitter of local recording as the application runs it: the pane's streams and the
// file's names come from the context's organisation cache (copies, since the splitter has its own
// thread), its commands go to the device-logic library, and a day folder that cannot be made is
// told to the operator through the event queue, on the GUI thread.

#include "live/LocalRecordSplitter.h"

class CCoreContext;

class ContextLocalRecordHost final : public ILocalRecordHost {
public:
    explicit ContextLocalRecordHost(CCoreContext& context) : context(context) {}

    int GetWindowStreams(int windowId, std::vector<LogicStreamInfo>& out) override;
    bool GetRecordNames(const char* deviceId, int channel, LocalRecordNames& names) override;
    void PostCommand(const LogicCommand& record) override;
    void PostPathNotice() override;

private:
    CCoreContext& context;
};
