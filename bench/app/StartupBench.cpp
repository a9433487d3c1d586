// Time from process start to the first frame shown: the built program is spawned offscreen
// and the clock stops when it logs "First frame shown" (after the first frame is presented).
// Shutting down is not counted.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

// Runs the program once; the seconds until its first frame, or < 0 when it never showed one.
double TimeToFirstFrame(const std::vector<std::string>& args) {
    int out[2];
    if (pipe(out) != 0) return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDERR_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    double seconds = -1;
    if (rc == 0) {
        std::string seen;
        char buf[4096];
        ssize_t n;
        while ((n = read(out[0], buf, sizeof buf)) > 0) {
            seen.append(buf, size_t(n));
            if (seen.find("First frame shown") != std::string::npos) {
                seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
                break;
            }
        }
        while (read(out[0], buf, sizeof buf) > 0) {
        }
        int status = 0;
        waitpid(pid, &status, 0);
    }
    close(out[0]);
    return seconds;
}

void BM_ProcessStartToFirstFrame(benchmark::State& state, std::string screen) {
    const fs::path data = fs::temp_directory_path() / ("bt-bench-start-" + std::to_string(getpid()));
    const std::vector<std::string> args = {BT_BUBBLETRACK_EXE, "--offscreen", "--frames",   "1",
                                           "--screen",         screen,        "--data-dir", data.string()};
    for (auto _ : state) {
        const double s = TimeToFirstFrame(args);
        if (s < 0) {
            state.SkipWithError("the program showed no frame (no offscreen GL context?)");
            break;
        }
        state.SetIterationTime(s);
    }
    std::error_code ec;
    fs::remove_all(data, ec);
}

BENCHMARK_CAPTURE(BM_ProcessStartToFirstFrame, phone_1080x1920, std::string("1080x1920"))
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);

}  // namespace
