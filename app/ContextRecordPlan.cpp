/*
 * Keeps one record-plan service for each context, together with the host through which the service
 * reaches that context's cache, commands and flags. Starting builds the pair once, puts the
 * service in the context's slot and then runs it; stopping empties the slot before the pair is
 * destroyed. The map takes no lock, so starts and stops must not overlap.
 */
#include "ContextRecordPlan.h"

#include <map>
#include <memory>
#include <vector>

#include "CoreContext.h"

#include "win/Files.h"

namespace {

class ContextRecordPlanHost final : public IRecordPlanHost {
public:
    explicit ContextRecordPlanHost(CCoreContext& context) : context(context) {}

    void ListDeviceChannelCounts(std::vector<DeviceChannelCount>& out) override
    {
        context.OrganizationCache().ListDeviceChannelCounts(out);
    }
    int QueryChannelStatus(const char* deviceId, int channel, LogicChannelStatus* status) override
    {
        return context.OrganizationCache().GetChannelStreamStatus(deviceId, channel, 1, status);
    }
    int GetDeviceState(const char* deviceId) override { return context.OrganizationCache().GetDeviceState(deviceId); }
    void PostCommand(const LogicCommand& record) override { context.PostLogicCommand(record); }
    bool IsRecordPlanEditing() override { return context.IsRecordPlanEditing(); }
    void SetStorageFull(bool full) override { context.SetDiskSpaceLow(full); }
    bool QueryVolumeSpace(const std::wstring& root, std::uint64_t& freeClusters, std::uint64_t& totalClusters) override
    {
        DWORD sectors = 0, bytes = 0, free = 0, total = 0;
        // On failure both outputs stay untouched. The counts are in clusters, not bytes; the
        // cluster size is dropped.
        if (!GetDiskFreeSpaceW(root.c_str(), &sectors, &bytes, &free, &total))
            return false;
        freeClusters = free;
        totalClusters = total;
        return true;
    }

private:
    CCoreContext& context;
};

// The storage service keeps its "vssconfig.ini" in the working directory the program starts in.
std::wstring StorageConfigPath()
{
    // The size asked for includes the terminator, the length written does not: for "C:\Vela" the
    // calls give 8, then 7. A result not below the buffer size means the text did not fit, and the
    // folder is left empty.
    const DWORD length = GetCurrentDirectoryW(0, nullptr);
    std::wstring folder(length, L'\0');
    const DWORD written = length > 0 ? GetCurrentDirectoryW(length, folder.data()) : 0;
    folder.resize(written < length ? written : 0);
    return folder + L"\\vssconfig.ini";
}

// One service per context: tests make contexts of their own beside the program's.
struct Running {
    // Declared before the service, which holds a bare pointer to it: members are destroyed in
    // reverse order, so the host goes last.
    std::unique_ptr<ContextRecordPlanHost> host;
    std::unique_ptr<RecordPlanService> service;
};
std::map<CCoreContext*, Running> running;

}  // namespace

void StartContextRecordPlans(CCoreContext& context)
{
    Running& entry = running[&context];
    if (entry.service == nullptr) {
        entry.host = std::make_unique<ContextRecordPlanHost>(context);
        entry.service = std::make_unique<RecordPlanService>(
            entry.host.get(), RecordPlanPaths{context.ProgramFolder().GetString(), StorageConfigPath()});
    }
    context.SetRecordPlanService(entry.service.get());
    entry.service->Start();
}

void StopContextRecordPlans(CCoreContext& context)
{
    context.SetRecordPlanService(nullptr);
    running.erase(&context);
}
