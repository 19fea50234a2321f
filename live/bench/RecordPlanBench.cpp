// Loading a record plan of 10,000 channels (7 days of 6 periods each), against the XML parser
// reading the same file alone: the plan reader should add little to the parse.

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include <tinyxml.h>

#include "live/RecordPlanFile.h"

namespace {

const std::string& PlanFile()
{
    // The function-local static runs the lambda on the first call alone, so both benchmarks read
    // one and the same file. The stream is closed as the lambda returns, before a caller can see
    // the path, and the process id in the name keeps simultaneous runs apart.
    static const std::string path = [] {
        const std::string file =
            (std::filesystem::temp_directory_path() / ("recordplan-bench-" + std::to_string(::getpid()) + ".xml"))
                .string();
        std::ofstream out(file, std::ios::binary);
        out << "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<RecordScheme Value=\"1\">\n";
        for (int channel = 0; channel < 10000; ++channel) {
            // Sixteen channels go to a device: channel 17 becomes DeviceNum 1001, ChannelNum 2. No
            // pair occurs twice, which LoadPlans relies on when it expects one map entry for each
            // of the 10,000 channels.
            out << "  <RecordTaskInfo DeviceNum=\"" << 1000 + channel / 16 << "\" ChannelNum=\"" << channel % 16 + 1
                << "\">\n";
            for (int day = 0; day < 7; ++day) {
                out << "    <WeekDayInfo Name=\"d\" Day=\"" << day << "\">\n";
                // Period 5 runs from 20:00 to 22:59. An hour stays free after each period, so none
                // of them touch.
                for (int period = 0; period < 6; ++period)
                    out << "      <PeriodList Index=\"" << period << "\" StartHour=\"" << period * 4
                        << "\" StartMinute=\"0\" EndHour=\"" << period * 4 + 2 << "\" EndMinute=\"59\" />\n";
                out << "    </WeekDayInfo>\n";
            }
            out << "  </RecordTaskInfo>\n";
        }
        out << "</RecordScheme>\n";
        return file;
    }();
    return path;
}

void ParseOnly(benchmark::State& state)
{
    for (auto _ : state) {
        TiXmlDocument document;
        benchmark::DoNotOptimize(document.LoadFile(PlanFile().c_str()));
    }
}
BENCHMARK(ParseOnly)->Unit(benchmark::kMillisecond);

void LoadPlans(benchmark::State& state)
{
    for (auto _ : state) {
        RecordPlanMap plans;
        benchmark::DoNotOptimize(LoadRecordPlanFile(PlanFile().c_str(), plans));
        if (plans.size() != 10000)
            state.SkipWithError("not every plan was read");
    }
}
BENCHMARK(LoadPlans)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
