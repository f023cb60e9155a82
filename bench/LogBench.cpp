#include "base/Log.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

// Throughput of the logger: a written line (formatted, flushed to "logs/log.log"), a line below the reporting
// level (one comparison), and written lines from four threads at once (one file lock). Each run writes into a
// fresh temporary folder that is removed afterwards.

namespace {

std::filesystem::path previousFolder;
std::filesystem::path benchFolder;

void enterTempFolder(const benchmark::State&)
{
    std::error_code ec;
    previousFolder = std::filesystem::current_path(ec);
    std::string pattern = (std::filesystem::temp_directory_path(ec) / "tarnvel_logbench_XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        std::perror("LogBench: mkdtemp");
        std::exit(1);
    }
    benchFolder = pattern;
    std::filesystem::current_path(benchFolder, ec);
    if (ec) {
        std::fprintf(stderr, "LogBench: cannot enter %s\n", benchFolder.c_str());
        std::exit(1);
    }
    Log::init();
}

void leaveTempFolder(const benchmark::State&)
{
    Log::shutdown();
    std::error_code ec;
    std::filesystem::current_path(previousFolder, ec);
    std::filesystem::remove_all(benchFolder, ec);
}

void BM_LogWrittenLine(benchmark::State& state)
{
    int n = 0;
    for (auto _ : state)
        LOG(L_INFO) << "LogBench::written"
                    << ": line " << ++n << " at " << 1.5f;
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LogWrittenLine)->Setup(enterTempFolder)->Teardown(leaveTempFolder);

void BM_LogSuppressedLine(benchmark::State& state)
{
    const int previousLevel = Log::reportingLevel;
    Log::reportingLevel = L_WARNING;
    int n = 0;
    for (auto _ : state) {
        LOG(L_INFO) << "LogBench::suppressed"
                    << ": line " << ++n << " at " << 1.5f;
        // Read the level again on each pass, as a caller between other work would.
        benchmark::ClobberMemory();
    }
    Log::reportingLevel = previousLevel;
    benchmark::DoNotOptimize(n);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LogSuppressedLine)->Setup(enterTempFolder)->Teardown(leaveTempFolder);

void BM_LogWrittenLineThreads(benchmark::State& state)
{
    int n = 0;
    for (auto _ : state)
        LOG(L_INFO) << "LogBench::threads"
                    << ": thread " << state.thread_index() << " line " << ++n;
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LogWrittenLineThreads)->Threads(4)->UseRealTime()->Setup(enterTempFolder)->Teardown(leaveTempFolder);

} // namespace
