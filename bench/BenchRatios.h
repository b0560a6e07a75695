#pragma once

// What the Google Benchmark programs here share: the console table, with each benchmark's CPU time kept
// (its median when repeated) for the ratios a program prints after the table, and running the
// benchmarks with their repetitions interleaved.

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <unistd.h>
#include <vector>

class TRatioReporter : public benchmark::ConsoleReporter {
public:
    TRatioReporter()
        : benchmark::ConsoleReporter(isatty(STDOUT_FILENO) ? OO_Color : OO_None) {}

    void ReportRuns(const std::vector<Run>& aRuns) override {
        benchmark::ConsoleReporter::ReportRuns(aRuns);
        for (const Run& run : aRuns) {
            const bool single = run.run_type == Run::RT_Iteration && run.repetitions <= 1;
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (!run.error_occurred && (single || median))
                mCpuTimes[run.run_name.function_name] = run.GetAdjustedCPUTime();
        }
    }

protected:
    // The CPU time of the benchmark aFunctionName in its unit; 0 when it did not run or failed.
    double CpuTime(const std::string& aFunctionName) const {
        const auto found = mCpuTimes.find(aFunctionName);
        return found == mCpuTimes.end() ? 0 : found->second;
    }

private:
    std::map<std::string, double> mCpuTimes;
};

// Runs the benchmarks the command line selects, reported through aReporter; main's exit code. The
// repetitions of all the benchmarks run in a random order unless the command line says otherwise, so
// that a machine that gets busier or quieter during the run weighs on both sides of a ratio alike.
inline int RunBenchmarksInterleaved(int aArgc, char** aArgv, benchmark::BenchmarkReporter& aReporter) {
    std::vector<char*> arguments(aArgv, aArgv + aArgc);
    char interleave[] = "--benchmark_enable_random_interleaving=true";
    arguments.insert(arguments.begin() + 1, interleave);
    int count = static_cast<int>(arguments.size());
    arguments.push_back(nullptr);
    benchmark::Initialize(&count, arguments.data());
    if (benchmark::ReportUnrecognizedArguments(count, arguments.data()))
        return 1;
    benchmark::RunSpecifiedBenchmarks(&aReporter);
    benchmark::Shutdown();
    return 0;
}
