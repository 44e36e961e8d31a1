// How long the player waits for the game: from starting `ddz` to the first presented frame of
// the hall's sign-in panel, headless. The program runs as a child process, so the time holds
// loading the program and its libraries, the GL context, the director, the preloaded
// textures and sheets, the hall's scene file and its first frame; the clock stops when the
// child prints "first-frame" (--signal-first-frame) and the child is then ended with SIGTERM.
//
// One benchmark iteration starts the program ten times and reports their median (the figure
// to hold under 400 ms in a release build) as the iteration's time, with the fastest and
// slowest as counters. The child's per-user directories are a fresh directory of its own.

#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/FirstFrameTimer.h"

extern char** environ;

namespace {

constexpr int kStarts = 10;

// Seconds from spawning ddz to its "first-frame" line; negative on failure.
double startToSignInPanel(const std::string& home) {
    std::vector<std::string> variables = {
        "XDG_DATA_HOME=" + home + "/data", "XDG_CONFIG_HOME=" + home + "/config",
        "XDG_CACHE_HOME=" + home + "/cache", "ALSOFT_DRIVERS=null", "DDZ_WINDOW=0"};
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string variable = *entry;
        if (variable.rfind("XDG_", 0) != 0 && variable.rfind("DDZ_WINDOW=", 0) != 0 &&
            variable.rfind("ALSOFT_DRIVERS=", 0) != 0) {
            variables.push_back(variable);
        }
    }
    std::vector<char*> envp;
    for (std::string& variable : variables) envp.push_back(variable.data());
    envp.push_back(nullptr);
    return bench_support::secondsToFirstFrame(
        {DDZ_PROGRAM, "--headless", "--frames", "1000000", "--signal-first-frame"}, envp.data(),
        bench_support::AfterFirstFrame::end);
}

void BM_StartToSignInPanelHeadless(benchmark::State& state) {
    std::string home = (std::filesystem::temp_directory_path() / "ddz-bench-XXXXXX").string();
    if (mkdtemp(home.data()) == nullptr) {
        state.SkipWithError("no scratch directory");
        return;
    }
    for (auto _ : state) {
        std::vector<double> times;
        for (int i = 0; i < kStarts; ++i) {
            const double seconds = startToSignInPanel(home);
            if (seconds < 0) break;
            times.push_back(seconds);
        }
        if (times.size() != static_cast<size_t>(kStarts)) {
            state.SkipWithError("ddz did not present the sign-in panel");
            break;
        }
        std::sort(times.begin(), times.end());
        const double median = (times[kStarts / 2 - 1] + times[kStarts / 2]) / 2;
        state.SetIterationTime(median);
        state.counters["fastest_ms"] = times.front() * 1000.0;
        state.counters["slowest_ms"] = times.back() * 1000.0;
    }
    std::error_code ignored;
    std::filesystem::remove_all(home, ignored);
}
BENCHMARK(BM_StartToSignInPanelHeadless)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace
