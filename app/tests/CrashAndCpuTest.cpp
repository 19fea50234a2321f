#include "CpuSampler.h"
#include "CrashDump.h"

#include "win/Files.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <fcntl.h>
#include <unistd.h>

namespace {

std::string ReadAll(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

std::string NoticeFile()
{
    return NativePath(CrashDumpPath().GetString()) + ".notice";
}

int noticeFile = -1;

// Shown inside the fatal signal's handler, so with async-signal-safe calls only: the file is opened
// before the crash, and the text (plain ASCII in English) is written a character at a time.
void WriteNotice(const wchar_t* text)
{
    for (; *text != L'\0'; ++text) {
        const char c = static_cast<char>(*text);
        if (write(noticeFile, &c, 1) != 1)
            return;
    }
}

// The sanitizer would report the write instead of letting it crash as the test wants.
[[noreturn]] __attribute__((no_sanitize("undefined"))) void CrashOnPurpose()
{
    noticeFile = open(NoticeFile().c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    InstallCrashFilter();
    SetCrashNoticeFunction(WriteNotice);
    volatile int* nowhere = nullptr;
    *nowhere = 1;
    std::abort();
}

} // namespace

TEST(CrashDump, CrashingChildReplacesTheOldDumpAndShowsTheNotice)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::string dump = NativePath(CrashDumpPath().GetString());
    ASSERT_EQ(dump.substr(dump.size() - 14), "/app_tests.dmp");
    std::ofstream(dump) << "stale dump of an earlier run";
    std::filesystem::remove(NoticeFile());

    EXPECT_EXIT(CrashOnPurpose(), ::testing::KilledBySignal(SIGSEGV), "");

    const std::string written = ReadAll(dump);
    EXPECT_FALSE(written.empty());
    EXPECT_EQ(written.find("stale dump"), std::string::npos);
    EXPECT_EQ(ReadAll(NoticeFile()), "The System program has been abnomal");
    std::filesystem::remove(dump);
    std::filesystem::remove(NoticeFile());
}

namespace {

// A scripted system: each query answers from the current step.
struct Step {
    std::int64_t idle;
    std::int64_t time;
    int processors;
    bool fails;
};
const Step* currentStep = nullptr;

int processorQueries = 0;

NTSTATUS FakeQuery(SYSTEM_INFORMATION_CLASS infoClass, PVOID info, ULONG, PULONG)
{
    if (currentStep->fails)
        return STATUS_UNSUCCESSFUL;
    switch (infoClass) {
    case SystemBasicInformation:
        ++processorQueries;
        static_cast<SYSTEM_BASIC_INFORMATION*>(info)->NumberOfProcessors = static_cast<CHAR>(currentStep->processors);
        break;
    case SystemTimeOfDayInformation:
        static_cast<SYSTEM_TIMEOFDAY_INFORMATION*>(info)->CurrentTime = currentStep->time;
        break;
    case SystemPerformanceInformation:
        static_cast<SYSTEM_PERFORMANCE_INFORMATION*>(info)->IdleTime = currentStep->idle;
        break;
    default:
        return STATUS_INVALID_INFO_CLASS;
    }
    return STATUS_SUCCESS;
}

} // namespace

TEST(CpuSampler, UsageComesFromIdleTimeOverElapsedTimePerProcessor)
{
    CpuUsageState state;
    EXPECT_EQ(SampleCpuUsage(state), -1);

    state.query = FakeQuery;
    processorQueries = 0;
    const Step steps[] = {
        {1000, 10000, 0, false},   // baseline only
        {6000, 20000, 0, false},   // no processor count yet: unchanged
        {11000, 30000, 2, false},  // idle 5000 of 10000 on 2 processors: 75 %
        {12000, 30000, 2, false},  // no time passed: idle 0, 100 %
        {0, 0, 2, true},           // failed query keeps the value
        {32000, 40000, 4, false},  // the count once known is kept: idle 20000 of 10000 on 2, 0 %
    };
    const int expected[] = {0, 0, 75, 100, 100, 0};
    const int results[] = {0, 0, 0, 0, -1, 0};
    for (std::size_t i = 0; i < std::size(steps); ++i) {
        currentStep = &steps[i];
        EXPECT_EQ(SampleCpuUsage(state), results[i]) << i;
        EXPECT_EQ(state.latestUsage, expected[i]) << i;
    }
    // Asked until a sample gave it, then never again.
    EXPECT_EQ(processorQueries, 3);
}

TEST(CpuSampler, ListKeepsTheLast23SamplesOldestFirst)
{
    CpuUsageState state;
    for (int i = 1; i <= 30; ++i) {
        state.latestUsage = i;
        PushCpuSample(state);
    }
    ASSERT_EQ(state.sampleCount, 23);
    for (int i = 0; i < 23; ++i)
        EXPECT_EQ(state.samples[i], 8 + i);
}

TEST(CpuSampler, RealSystemGivesAPercentage)
{
    CpuUsageState state;
    state.query = NtQuerySystemInformation;
    ASSERT_EQ(SampleCpuUsage(state), 0);
    EXPECT_EQ(state.latestUsage, 0);
    ASSERT_EQ(SampleCpuUsage(state), 0);
    EXPECT_GE(state.latestUsage, 0);
    EXPECT_LE(state.latestUsage, 100);
}
