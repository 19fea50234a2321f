// The administration store's answers at the size of a large site, each against the administrator's
// in the same run:
// - the devices of an operator granted each of 10,000 devices one by one, asked at every login,
//   against the devices of the administrator, who has all rights and no grant.
// Run: build/rel/bench/setvane_bench --benchmark_repetitions=5

#include "setvane/AdminStore.h"

#include "BenchReference.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

constexpr int kDevices = 10000;

// A site of numbered devices, the administrator and an operator with a grant per device, listed in
// the site's order as the administration pages write them.
setvane::AdminStore& LargeStore()
{
    static setvane::AdminStore store = [] {
        setvane::AdminStore made;
        for (int i = 0; i < kDevices; ++i) {
            setvane::DeviceInfo device;
            device.number = 100000 + i;
            device.name = "Device " + std::to_string(i + 1);
            made.EditSite().AddDevice(device);
        }
        setvane::UserInfo admin;
        admin.name = "admin";
        admin.allRights = true;
        setvane::UserInfo operatorUser;
        operatorUser.name = "operator";
        for (int i = 0; i < kDevices; ++i) {
            setvane::Grant grant;
            grant.kind = "device";
            grant.id = std::to_string(100000 + i);
            operatorUser.grants.push_back(grant);
        }
        made.users = {admin, operatorUser};
        return made;
    }();
    return store;
}

void DevicesOfAnOperatorGrantedEachDevice(benchmark::State& state)
{
    const setvane::AdminStore& store = LargeStore();
    const setvane::UserInfo& admin = *store.FindUser("admin");
    const setvane::UserInfo& operatorUser = *store.FindUser("operator");
    CpuPerIteration work, reference;
    for (auto _ : state) {
        reference.Run([&] { benchmark::DoNotOptimize(store.DevicesOf(admin)); });
        work.Run([&] { benchmark::DoNotOptimize(store.DevicesOf(operatorUser)); });
    }
    if (store.DevicesOf(operatorUser).size() != kDevices) {
        state.SkipWithError("the operator does not see every device");
        return;
    }
    work.Report(state, reference.Median(), "admin");
}
BENCHMARK(DevicesOfAnOperatorGrantedEachDevice)->Iterations(9)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
